/*
 * Turns a colour-space object of a PDF into a record whose to_rgb converts colours. loadObject
 * resolves references and guards the recursion, loadResolved picks the family, and loadIndexed and
 * loadSeparation go back through loadObject for the space they build on. One Walk is passed down
 * the whole recursion, so its limits cover every nested level. The records made here own their
 * private data through free_data, while the device and Lab spaces are shared static records.
 */
#include "ColorSpaceLoading.h"

#include "FunctionLoading.h"
#include "function.h"

#include "QPDFParser.h"
#include "ResolvedObject.h"

#include "PdfLog.h"
#include "PdfObject.h"
#include "input_bounds.h"
#include "memory.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstring>

namespace {

// One load in progress: how deep the nesting is and which indirect objects
// are being loaded, so that a space naming itself ends.
struct Walk {
    // The number of loadObject calls now open; the outermost object is checked at depth 0, its
    // base or alternate at depth 1.
    int depth = 0;
    // Used as a stack of object numbers. Direct objects are not entered, since only a reference
    // can lead back to an object already open.
    QList<int> inProgress;
};

int loadObject(QPDFParser* loader, colorspace** out, PdfObject* object, Walk& walk);
int loadResolved(QPDFParser* loader, colorspace** out, PdfObject* object, Walk& walk);
int loadIndexed(QPDFParser* loader, colorspace** out, PdfObject* array, Walk& walk);
int loadSeparation(QPDFParser* loader, colorspace** out, PdfObject* array, Walk& walk);

PdfParser* readerOf(QPDFParser* loader)
{
    return loader ? loader->reader() : nullptr;
}

void logWithText(const char* text, const QString& name)
{
    pdfLog((QByteArray(text) + name.toLatin1()).constData());
}

// ---- Indexed ----------------------------------------------------------------

void indexed_to_rgb(const colorspace* cs, const float* src, float* rgb)
{
    const auto* d = static_cast<const indexed_data*>(cs->data);
    const float scaled = 255.0f * src[0];
    // NaN is the one value unequal to itself and becomes index 0. The clamp comes before the
    // conversion because turning an out-of-range float into an int is undefined.
    int index = scaled == scaled ? int(std::clamp(scaled, -1.0f, 256.0f)) : 0;
    // With hival 15, an input of 1.0 gives 255 and then 15, so the read below stays inside the
    // lookup. For a base of 3 components, index 2 reads bytes 6 to 8.
    index = std::clamp(index, 0, d->hival);
    const int n = d->base->n;
    float components[COLORSPACE_MAX_COMPONENTS] = {};
    for (int k = 0; k < n && k < COLORSPACE_MAX_COMPONENTS; ++k)
        components[k] = d->lookup[index * n + k] / 255.0f;
    d->base->to_rgb(d->base, components, rgb);
}

// Installed as free_data by loadIndexed. It gives back the base reference and the private data,
// but does not delete the record itself.
void indexed_free(colorspace* cs)
{
    auto* d = static_cast<indexed_data*>(cs->data);
    colorspace_release(d->base);
    delete[] d->lookup;
    delete d;
    cs->data = nullptr;
}

// ---- Separation and DeviceN -------------------------------------------------

// The tint transform maps the components to the alternate space, whose own
// conversion gives RGB.
void separation_to_rgb(const colorspace* cs, const float* src, float* rgb)
{
    const auto* d = static_cast<const separation_data*>(cs->data);
    // Starts at zero, so a component the tint function does not write is 0 and not an undefined
    // value.
    float alt[COLORSPACE_MAX_COMPONENTS] = {};
    evalFunction(d->tint, src, cs->n, alt, d->alternate->n);
    d->alternate->to_rgb(d->alternate, alt, rgb);
}

void separation_free(colorspace* cs)
{
    auto* d = static_cast<separation_data*>(cs->data);
    colorspace_release(d->alternate);
    function_release(d->tint);
    delete d;
    cs->data = nullptr;
}

// ---- dispatch ---------------------------------------------------------------

colorspace* byName(const QString& text)
{
    // A bare Pattern name has no underlying space to give, so gray stands in for it. No reference
    // is counted for these static records.
    if (text == "Pattern" || text == "G" || text == "DeviceGray")
        return colorspace_device_gray;
    if (text == "RGB" || text == "DeviceRGB")
        return colorspace_device_rgb;
    if (text == "CMYK" || text == "DeviceCMYK")
        return colorspace_device_cmyk;
    return nullptr;
}

// Expects an object already resolved: either a name, looked up by byName, or an array whose first
// item names the family. Anything else fails without touching *out.
int loadResolved(QPDFParser* loader, colorspace** out, PdfObject* object, Walk& walk)
{
    if (!object)
        return -1;
    if (PdfObject::IsNameOrString(object)) {
        const QString text = PdfObject::GetText(object);
        if (colorspace* cs = byName(text)) {
            *out = cs;
            return 0;
        }
        logWithText("unknown colorspace: ", text);
        return -1;
    }
    if (!PdfObject::IsArray(object))
        return -1;
    PdfObject* first = PdfObject::GetArrayItem(object, 0);
    if (!PdfObject::IsNameOrString(first))
        return -1;
    const QString family = PdfObject::GetText(first);
    if (family == "Pattern") {
        PdfObject* under = PdfObject::GetArrayItem(object, 1);
        if (!under) {
            *out = colorspace_device_gray;
            return 0;
        }
        // The underlying space becomes the result itself; the caller cannot tell from *out that a
        // Pattern was around it.
        if (loadObject(loader, out, under, walk) < 0) {
            pdfLog("cannot load pattern colorspace");
            return -1;
        }
        return 0;
    }
    // The calibrated families share the branch of their device family, so the white point and
    // gamma in the array are never read.
    if (family == "G" || family == "DeviceGray" || family == "CalGray") {
        *out = colorspace_device_gray;
        return 0;
    }
    if (family == "RGB" || family == "DeviceRGB" || family == "CalRGB") {
        *out = colorspace_device_rgb;
        return 0;
    }
    if (family == "CMYK" || family == "DeviceCMYK" || family == "CalCMYK") {
        *out = colorspace_device_cmyk;
        return 0;
    }
    // There is one Lab record for all files, so the array's own dictionary is not consulted.
    if (family == "Lab") {
        *out = colorspace_lab;
        return 0;
    }
    if (family == "ICCBased") {
        // The profile is not used: the device space of the same count.
        ResolvedObject profile(readerOf(loader), PdfObject::GetArrayItem(object, 1));
        if (!profile || profile->GetTag() != PdfTypeStream)
            return -1;
        // The component count alone decides: N of 3 gives device RGB, and a count other than 1, 3
        // or 4 fails the load.
        const int n = static_cast<PdfStream*>(profile.get())->GetInt("N");
        colorspace* cs = n == 1 ? colorspace_device_gray
                         : n == 3 ? colorspace_device_rgb
                         : n == 4 ? colorspace_device_cmyk
                                  : nullptr;
        if (!cs)
            return -1;
        *out = cs;
        return 0;
    }
    if (family == "Indexed" || family == "I")
        return loadIndexed(loader, out, object, walk);
    if (family == "Separation" || family == "DeviceN")
        return loadSeparation(loader, out, object, walk);
    return -1;
}

int loadObject(QPDFParser* loader, colorspace** out, PdfObject* object, Walk& walk)
{
    if (!object) {
        pdfLog("Error Load ColorSpace");
        return -1;
    }
    // Checked before the object is resolved, so a chain of nested arrays ends here before the
    // recursion can exhaust the stack.
    if (walk.depth >= bounds::kMaxColorSpaceNesting) {
        pdfLog("colour space nested too deeply");
        pdfLog("Error Load ColorSpace");
        return -1;
    }
    // If object 7 is an Indexed array whose base is 7 0 R, the first call enters 7 and the call
    // for the base finds it and fails. Direct objects get -1 and skip the check.
    const int number = object->IsReference() ? object->GetObjectNumber() : -1;
    if (number >= 0 && walk.inProgress.contains(number)) {
        pdfLog("colour space refers to itself");
        pdfLog("Error Load ColorSpace");
        return -1;
    }
    ResolvedObject resolved(readerOf(loader), object);
    if (!resolved) {
        pdfLog("Error Load ColorSpace");
        return -1;
    }
    ++walk.depth;
    if (number >= 0)
        walk.inProgress.append(number);
    // No return may come between the append and the removal. The number is taken off again so that
    // the same object can be used twice side by side, just not inside itself.
    const int r = loadResolved(loader, out, resolved.get(), walk);
    if (number >= 0)
        walk.inProgress.removeLast();
    --walk.depth;
    if (r < 0)
        pdfLog("Error Load ColorSpace");
    return r;
}

int loadIndexed(QPDFParser* loader, colorspace** out, PdfObject* array, Walk& walk)
{
    colorspace* base = nullptr;
    // The base comes first because its component count sets the size of the lookup.
    if (loadObject(loader, &base, PdfObject::GetArrayItem(array, 1), walk) < 0) {
        pdfLog("cannot load base colorspace");
        return -1;
    }
    PdfObject* hiObject = PdfObject::GetArrayItem(array, 2);
    int hival = hiObject && hiObject->IsNumber() ? PdfObject::GetInt(hiObject) : 0;
    // Keeps the lookup small whatever the file says: 300 becomes 255, and with an RGB base the
    // table is 256 x 3 = 768 bytes.
    hival = std::clamp(hival, 0, 255);
    const int size = (hival + 1) * base->n;
    colorspace* cs = colorspace_create("Indexed", 1);
    if (!cs) {
        colorspace_release(base);
        return -1;
    }
    auto* d = new indexed_data;
    d->base = base;
    d->hival = hival;
    // The trailing parentheses zero the table, so entries the file does not fill have defined
    // values.
    d->lookup = new unsigned char[size_t(size)]();
    cs->data = d;
    cs->to_rgb = indexed_to_rgb;
    // From here on the record owns base and lookup, so the failure further down releases cs alone.
    cs->free_data = indexed_free;

    PdfObject* table = PdfObject::GetArrayItem(array, 3);
    if (table && table->IsString()) {
        int length = 0;
        const char* bytes = static_cast<PdfString*>(table)->GetData(length);
        // A string table is copied only when its length is exactly the size computed above. With
        // any other length the entries stay zero and the space still loads.
        if (length == size && size > 0)
            std::memcpy(d->lookup, bytes, size_t(size));
    } else if (table && table->IsReference()) {
        // At most the lookup's size; a shorter stream leaves zeros.
        if (loader)
            loader->readStreamData(reinterpret_cast<char*>(d->lookup), size, table);
    } else {
        colorspace_release(cs);
        return -1;
    }
    *out = cs;
    return 0;
}

int loadSeparation(QPDFParser* loader, colorspace** out, PdfObject* array, Walk& walk)
{
    // A Separation gives a single name and keeps n at 1; a DeviceN gives an array, one component
    // for each name.
    int n = 1;
    {
        ResolvedObject names(readerOf(loader), PdfObject::GetArrayItem(array, 1));
        if (PdfObject::IsArray(names.get()))
            n = PdfObject::GetArraySize(names.get());
    }
    // The conversion code works on arrays of COLORSPACE_MAX_COMPONENTS floats, so a larger count
    // is refused. An empty name array is refused too.
    if (n > COLORSPACE_MAX_COMPONENTS || n < 1)
        return -1;
    colorspace* alternate = nullptr;
    if (loadObject(loader, &alternate, PdfObject::GetArrayItem(array, 2), walk) < 0)
        return -1;
    function_object* tint = nullptr;
    // load_function reports success with a non-zero result, the reverse of the loaders in this
    // file.
    if (!load_function(loader, &tint, PdfObject::GetArrayItem(array, 3))) {
        pdfLog("cannot load tint transform");
        colorspace_release(alternate);
        return -1;
    }
    // The name follows the count and not the family, so a DeviceN with one name is called
    // "Separation".
    colorspace* cs = colorspace_create(n == 1 ? "Separation" : "DeviceN", n);
    if (!cs) {
        function_release(tint);
        colorspace_release(alternate);
        return -1;
    }
    auto* d = new separation_data;
    // The references held by the two locals move into the record; no further ones are taken, and
    // separation_free gives both back.
    d->alternate = alternate;
    d->tint = tint;
    cs->data = d;
    cs->to_rgb = separation_to_rgb;
    cs->free_data = separation_free;
    *out = cs;
    return 0;
}

} // namespace

int load_colorspace_object(QPDFParser* loader, colorspace** out, PdfObject* object)
{
    Walk walk;
    return loadObject(loader, out, object, walk);
}

// The object's own number is unknown here, so a space that names itself is caught one level later,
// when the same reference turns up a second time.
int load_colorspace(QPDFParser* loader, colorspace** out, PdfObject* object)
{
    Walk walk;
    return loadResolved(loader, out, object, walk);
}

// Goes straight to the Indexed reader without looking at item 0, so the caller must already know
// the family.
int load_indexed_colorspace(QPDFParser* loader, colorspace** out, PdfObject* array)
{
    Walk walk;
    return loadIndexed(loader, out, array, walk);
}

int load_separation_colorspace(QPDFParser* loader, colorspace** out, PdfObject* array)
{
    Walk walk;
    return loadSeparation(loader, out, array, walk);
}

bool colorspace_is_indexed(const colorspace* cs)
{
    // Compares the conversion function, which loadIndexed alone installs, so the answer does not
    // depend on the name string. A null space gives false.
    return cs && cs->to_rgb == indexed_to_rgb;
}
