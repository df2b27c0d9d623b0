/*
 * Implements the PDF object tree and forgiving lookups on it: a missing value or one of the wrong
 * type reads as a default such as null, zero or an empty text. Arrays and dictionaries delete what
 * they hold, and a stream deletes its dictionary and its data device. Pointers from At, Get and
 * DictGet are therefore borrowed, while the Take methods hand ownership to the caller. References
 * are not followed here; a caller resolves a value itself and afterwards passes both pointers to
 * pdfReleaseResolved.
 */
#include "PdfObject.h"

#include "PdfDevice.h"
#include "PdfText.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Drops the fraction toward zero, 2.9 to 2 and -2.9 to -2. NaN and values beyond the int range are
// caught first, because converting them directly is undefined behaviour in C++.
int pdfTruncToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(value);
}

std::int64_t pdfTruncToInt64(double value)
{
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; anything at or beyond it is clamped.
    if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775807.0) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(value);
}

// ---- PdfObject ------------------------------------------------------------

PdfObject::PdfObject(int tag) : m_tag(tag) {}
PdfObject::~PdfObject() = default;

void PdfObject::SetObjectNumber(int number, int generation)
{
    m_objectNumber = number;
    m_generation = generation;
}

bool PdfObject::IsArray(const PdfObject* obj)
{
    return obj && obj->m_tag == PdfTypeArray;
}

bool PdfObject::IsNameOrString(const PdfObject* obj)
{
    return obj && (obj->m_tag == PdfTypeName || obj->m_tag == PdfTypeString);
}

int PdfObject::GetArraySize(const PdfObject* obj)
{
    // The size is 0 for null or a non-array, so a loop over it needs no type check of its own.
    return IsArray(obj) ? static_cast<const PdfArray*>(obj)->GetSize() : 0;
}

PdfObject* PdfObject::GetArrayItem(const PdfObject* obj, int i)
{
    return IsArray(obj) ? static_cast<const PdfArray*>(obj)->At(i) : nullptr;
}

// Strictly for numbers: a boolean gives 0 here, whereas NumberValue turns true into 1.
int PdfObject::GetInt(const PdfObject* obj)
{
    if (!obj || obj->m_tag != PdfTypeNumber) return 0;
    return pdfTruncToInt(static_cast<const PdfNumber*>(obj)->GetValue());
}

double PdfObject::GetReal(const PdfObject* obj)
{
    if (!obj || obj->m_tag != PdfTypeNumber) return 0.0;
    return static_cast<const PdfNumber*>(obj)->GetValue();
}

// Three results: 1 for true, 0 for false, and -1 when the item is absent or not a boolean, so a
// caller can apply its own default.
int PdfObject::GetArrayBool(const PdfObject* obj, int i)
{
    const PdfObject* item = GetArrayItem(obj, i);
    if (!item || item->m_tag != PdfTypeBoolean) return -1;
    return static_cast<const PdfBoolean*>(item)->GetValue() ? 1 : 0;
}

QString PdfObject::GetText(const PdfObject* obj)
{
    if (!obj) return QString();
    if (obj->m_tag == PdfTypeString) return static_cast<const PdfString*>(obj)->GetText();
    if (obj->m_tag == PdfTypeName) return static_cast<const PdfName*>(obj)->GetText();
    return QString();
}

// Lenient reading used for array elements, and through them for rectangles and matrices: true
// counts as 1, and anything but a number or boolean as 0.
double PdfObject::NumberValue(const PdfObject* obj)
{
    if (!obj) return 0.0;
    if (obj->m_tag == PdfTypeNumber) return static_cast<const PdfNumber*>(obj)->GetValue();
    if (obj->m_tag == PdfTypeBoolean) return static_cast<const PdfBoolean*>(obj)->GetValue() ? 1.0 : 0.0;
    return 0.0;
}

// ---- PdfString --------------------------------------------------------------

PdfString::PdfString(const char* bytes, int& length) : PdfObject(PdfTypeString)
{
    if (bytes && length > 0) m_bytes = QByteArray(bytes, length);
    // The decoded text is kept beside the raw bytes, so GetData still returns the string exactly
    // as it was given.
    m_text = pdfTextStringToText(m_bytes);
}

const char* PdfString::GetData(int& length) const
{
    length = int(m_bytes.size());
    // The pointer belongs to this object. Use the returned length rather than a terminator, since
    // the bytes may contain zeros.
    return length ? m_bytes.constData() : "";
}

// ---- PdfArray ---------------------------------------------------------------

PdfArray::~PdfArray()
{
    // Slots emptied by Take are null, and deleting null does nothing.
    qDeleteAll(m_items);
}

PdfObject* PdfArray::At(int i) const
{
    return (i >= 0 && i < m_items.size()) ? m_items[i] : nullptr;
}

double PdfArray::GetNumber(int i) const
{
    return NumberValue(At(i));
}

QString PdfArray::GetText(int i) const
{
    return PdfObject::GetText(At(i));
}

// The array owns obj from here on and deletes it in its destructor, so the same object must not be
// put into two containers.
void PdfArray::Append(PdfObject* obj)
{
    m_items.append(obj);
}

void PdfArray::AppendInt(int value)
{
    m_items.append(new PdfNumber(value));
}

// Leaves a null in the slot instead of closing the gap, so the size and the other indices stay as
// they were. A later At on that index returns null.
PdfObject* PdfArray::Take(int i)
{
    if (i < 0 || i >= m_items.size()) return nullptr;
    PdfObject* obj = m_items[i];
    m_items[i] = nullptr;
    return obj;
}

// Orders the corners so that out holds the smaller x and y, then the larger ones: [100 200 0 50]
// becomes 0, 50, 100, 200. Anything but an array of exactly four items gives all zeros.
void pdfReadRect(const PdfObject* value, float out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0.f;
    if (PdfObject::GetArraySize(value) != 4) return;
    const PdfArray* a = static_cast<const PdfArray*>(value);
    const double a0 = a->GetNumber(0), a1 = a->GetNumber(1), a2 = a->GetNumber(2), a3 = a->GetNumber(3);
    out[0] = float(std::min(a0, a2));
    out[1] = float(std::min(a1, a3));
    out[2] = float(std::max(a0, a2));
    out[3] = float(std::max(a1, a3));
}

// True only when resolving produced a different object that is marked as the caller's. If both
// pointers are equal, the value still belongs to its container, and deleting it would leave a
// dangling entry there.
bool pdfOwnsResolved(const PdfObject* resolved, const PdfObject* original)
{
    return resolved && resolved != original && resolved->IsCallerOwned();
}

// Call this once the resolved value is no longer used, and pass the same original that was
// resolved; with another pointer the ownership test would compare the wrong objects.
void pdfReleaseResolved(PdfObject* resolved, const PdfObject* original)
{
    if (pdfOwnsResolved(resolved, original)) delete resolved;
}

// ---- PdfDictionary ----------------------------------------------------------

namespace {

// Unlike a rectangle, which falls back to zeros, a missing or wrongly sized matrix becomes the
// identity, so applying it changes nothing.
void readMatrix(const PdfObject* value, float out[6])
{
    static const float identity[6] = {1, 0, 0, 1, 0, 0};
    std::copy(identity, identity + 6, out);
    if (PdfObject::GetArraySize(value) != 6) return;
    const PdfArray* a = static_cast<const PdfArray*>(value);
    for (int i = 0; i < 6; ++i) out[i] = float(a->GetNumber(i));
}

// Lets the GetDict functions treat a stream as its dictionary. The result is null for other types
// and for a stream that has no dictionary.
const PdfDictionary* asDict(const PdfObject* obj)
{
    if (!obj) return nullptr;
    if (obj->GetTag() == PdfTypeDictionary) return static_cast<const PdfDictionary*>(obj);
    if (obj->GetTag() == PdfTypeStream) return static_cast<const PdfStream*>(obj)->GetDictionary();
    return nullptr;
}

} // namespace

PdfDictionary::~PdfDictionary()
{
    qDeleteAll(m_entries);
}

PdfObject* PdfDictionary::Get(const char* key, const char* altKey) const
{
    if (GetTag() != PdfTypeDictionary) return nullptr;
    auto it = m_entries.constFind(QString::fromLatin1(key));
    if (it != m_entries.constEnd()) return it.value();
    // The alternative name counts only when the main key is absent. An entry of the wrong type
    // under the main key still wins, and the typed getters then return their default.
    if (altKey && *altKey) {
        it = m_entries.constFind(QString::fromLatin1(altKey));
        if (it != m_entries.constEnd()) return it.value();
    }
    return nullptr;
}

void PdfDictionary::GetRect(const char* key, float out[4]) const { pdfReadRect(Get(key), out); }
void PdfDictionary::GetMatrix(const char* key, float out[6]) const { readMatrix(Get(key), out); }

// Absent, non-boolean and false all read as false; GetDictBool tells the first two from the last.
bool PdfDictionary::GetBool(const char* key) const
{
    const PdfObject* v = Get(key);
    return v && v->GetTag() == PdfTypeBoolean && static_cast<const PdfBoolean*>(v)->GetValue();
}

double PdfDictionary::GetReal(const char* key) const
{
    return PdfObject::GetReal(Get(key));
}

QString PdfDictionary::GetName(const char* key) const
{
    const PdfObject* v = Get(key);
    return (v && v->GetTag() == PdfTypeName) ? static_cast<const PdfName*>(v)->GetText() : QString();
}

QString PdfDictionary::GetText(const char* key) const
{
    return PdfObject::GetText(Get(key));
}

void PdfDictionary::Insert(const PdfName* key, PdfObject* value)
{
    if (key) Set(key->GetText(), value);
}

// Takes ownership of value. A repeated key replaces and deletes the earlier object, so pointers
// obtained for it before become invalid; setting the same pointer again must not delete it, hence
// the comparison.
void PdfDictionary::Set(const QString& key, PdfObject* value)
{
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        if (it.value() != value) delete it.value();
        it.value() = value;
        return;
    }
    m_entries.insert(key, value);
}

// Removes the entry without deleting its object, which the caller then owns; an unknown key gives
// null.
PdfObject* PdfDictionary::Take(const QString& key)
{
    return m_entries.take(key);
}

// ---- PdfStream --------------------------------------------------------------

PdfStream::~PdfStream()
{
    delete m_dict;
    delete m_data;
}

void PdfStream::SetDictionary(PdfDictionary* dict)
{
    // Passing the dictionary already held keeps it alive; a different one replaces and deletes it.
    if (dict != m_dict) delete m_dict;
    m_dict = dict;
}

PdfDictionary* PdfStream::TakeDictionary()
{
    PdfDictionary* d = m_dict;
    m_dict = nullptr;
    return d;
}

void PdfStream::SetDevice(PdfDevice* device)
{
    // A filter step that leaves data encoded returns its input device, which GetStreamBytes passes
    // straight back here. Without this comparison that device would be deleted and then stored.
    if (device != m_data) delete m_data;
    m_data = device;
}

PdfObject* PdfStream::DictGet(const char* key, const char* altKey) const
{
    if (GetTag() != PdfTypeStream || !m_dict) return nullptr;
    return m_dict->Get(key, altKey);
}

void PdfStream::GetRect(const char* key, float out[4]) const { pdfReadRect(DictGet(key), out); }
void PdfStream::GetMatrix(const char* key, float out[6]) const { readMatrix(DictGet(key), out); }
double PdfStream::GetReal(const char* key) const { return PdfObject::GetReal(DictGet(key)); }
int PdfStream::GetInt(const char* key, const char* altKey) const { return PdfObject::GetInt(DictGet(key, altKey)); }
QString PdfStream::GetText(const char* key) const { return PdfObject::GetText(DictGet(key)); }

// Appends the stream's whole data to out, whatever the device's position was. Without a device,
// out is left untouched.
void PdfStream::GetData(QByteArray& out) const
{
    if (!m_data) return;
    // Read once, into a buffer of its final size: decoded image data runs to
    // hundreds of megabytes, and appending piece by piece copies it again
    // at every growth.
    if (!m_data->IsFileMode()) {
        const QByteArray& held = m_data->Buffer();
        if (out.isEmpty())
            out = held;   // shared, not copied
        else
            out.append(held);
        // Leaves the position at the end, as reading all the data would have done.
        m_data->Seek(m_data->Size());
        return;
    }
    m_data->Seek(0);
    const std::int64_t size = m_data->Size();
    if (size <= 0) return;
    const qsizetype start = out.size();
    out.resize(start + qsizetype(size));
    // One read takes at most INT32_MAX bytes. The resize after it trims out to what really
    // arrived, and a negative result restores its former length.
    const int got = m_data->Read(out.data() + start, int(std::min<std::int64_t>(size, INT32_MAX)));
    out.resize(start + qMax(0, got));
}

void PdfStream::SetOffsets(const QVector<std::int64_t>& offsets)
{
    m_offsets = offsets;
    // Set for an empty list too, so having read no offsets differs from not having read them yet.
    m_offsetsRead = true;
}

// An index outside the list gives -1, which cannot be mistaken for offset 0.
std::int64_t PdfStream::GetObjectOffset(int k) const
{
    return (k >= 0 && k < m_offsets.size()) ? m_offsets[k] : -1;
}

// ---- lookups on a dictionary or a stream ------------------------------------

PdfObject* GetDictValue(const PdfObject* obj, const char* key)
{
    const PdfDictionary* d = asDict(obj);
    return d ? d->Get(key) : nullptr;
}

void GetDictRect(float out[4], const PdfObject* obj, const char* key)
{
    pdfReadRect(GetDictValue(obj, key), out);
}

void GetDictMatrix(float out[6], const PdfObject* obj, const char* key)
{
    readMatrix(GetDictValue(obj, key), out);
}

double GetDictReal(const PdfObject* obj, const char* key)
{
    return PdfObject::GetReal(GetDictValue(obj, key));
}

// Returns 1 or 0 for a boolean and -1 for an absent or differently typed value, as GetArrayBool
// does for arrays.
int GetDictBool(const PdfObject* obj, const char* key)
{
    const PdfObject* v = GetDictValue(obj, key);
    if (!v || v->GetTag() != PdfTypeBoolean) return -1;
    return static_cast<const PdfBoolean*>(v)->GetValue() ? 1 : 0;
}

// Works for names and strings; characters outside Latin-1 do not survive the conversion.
QByteArray GetDictLatin1(const PdfObject* obj, const char* key)
{
    return PdfObject::GetText(GetDictValue(obj, key)).toLatin1();
}
