// A page's annotations: note, markup, file-attachment annotations and every
// other kind but widgets, links and pop-ups become one annotation object
// each plus the objects their appearance draws (none for a hidden one), and
// keep the dictionary they were read from for the save (with their pop-up);
// a drawn-only kind (Square, Ink, Line, FreeText) whose dictionary cannot be
// kept becomes ordinary objects; widgets and links take the form-field road
// (LoaderFormFields.cpp).
//
// Runs on the page loop's thread for a page the loader is still filling;
// attachment rows reach the attachments panel on the GUI thread.

#include "QPDFParser.h"

#include "AnnotationLooks.h"
#include "AttachmentIcons.h"
#include "ContentRun.h"
#include "DeviceConvert.h"
#include "HeldObject.h"
#include "InterpreterState.h"
#include "SplashQPainter.h"
#include "XObjects.h"

#include "DocumentModel.h"
#include "AttachmentsPanel.h"
#include "KeptFace.h"
#include "AsReadDictionary.h"
#include "OriginalImageRead.h"
#include "PdfLog.h"
#include "input_bounds.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>

namespace {

bool isMarkupSubtype(const QString& s)
{
    static const char* const kinds[] = {"Text", "FileAttachment", "Highlight", "Stamp", "StrikeOut",
                                        "Underline", "Squiggly", "Caret"};
    for (const char* k : kinds)
        if (s == QLatin1String(k))
            return true;
    return false;
}

bool isDrawnOnlySubtype(const QString& s)
{
    return s == QLatin1String("Square") || s == QLatin1String("Ink") || s == QLatin1String("Line")
        || s == QLatin1String("FreeText");
}

// /Rect normalised (x0 <= x1, y0 <= y1); zeros when absent.
void normalisedRect(const PdfObject* annotation, float r[4])
{
    GetDictRect(r, annotation, "Rect");
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(r[i]))
            r[i] = 0;
    if (r[0] > r[2])
        std::swap(r[0], r[2]);
    if (r[1] > r[3])
        std::swap(r[1], r[3]);
}

} // namespace

void QPDFParser::readPageAnnotations(int pageIndex)
{
    m_keptFaceObjects = 0;
    HeldObject annots(m_reader->GetPageAnnots(pageIndex));
    PdfArray* list = annots.array();
    if (!list)
        return;
    const int count = list->GetSize();
    if (count > bounds::kMaxPageAnnotations)
        pdfLog("QPDFParser::readPageAnnotations: too many annotations: cut.");
    for (int i = 0; i < count && i < bounds::kMaxPageAnnotations; ++i) {
        PdfObject* entry = list->At(i);
        HeldObject a(m_reader, entry);
        if (!a.isDict())
            continue;
        // An annotation of an optional-content group: its objects are built
        // in it (not drawn while the group is off).
        const OptionalContentPtr group = optionalContentOf(a.entry("OC"));
        DocumentModel::setBuildOptionalContent(group);
        readAnnotation(a.get(), entry && entry->IsReference() ? entry->GetObjectNumber() : 0);
        if (group)
            DocumentModel::setBuildOptionalContent(nullptr);
    }
}

void QPDFParser::readAnnotation(PdfObject* annotation, int number)
{
    const QString subtype = dictName(annotation, "Subtype");
    // A pop-up goes with the annotation it belongs to.
    if (subtype == QLatin1String("Popup"))
        return;
    if (!subtype.isEmpty() && subtype != QLatin1String("Widget") && subtype != QLatin1String("Link")
        && readMarkupAnnotation(annotation, subtype, number))
        return;
    if (isDrawnOnlySubtype(subtype)) {
        m_device->annotKey = -1;
        // A Square, Ink, Line or FreeText appearance is never drawn as a
        // highlight, whatever the previous annotation was.
        m_device->highlightAppearance = 0;
        float r[4];
        normalisedRect(annotation, r);
        const int saved = m_annotationNumber;
        m_annotationNumber = -1;
        if (!runAppearanceStream(annotation, r[0], r[1], r[2], r[3]))
            runAnnotationLook(annotation, subtype);
        m_annotationNumber = saved;
        return;
    }
    readFormField(annotation, number);
}

bool QPDFParser::staysUpright(PdfObject* annotation) const
{
    if (m_rotation == 0)
        return false;
    if ((pdfTruncToInt(GetDictReal(annotation, "F")) & 16) != 0)
        return true;
    // Readers show a note's icon upright on a turned page whatever its flags.
    return dictName(annotation, "Subtype") == QLatin1String("Text");
}

QTransform QPDFParser::pageSpaceToPage() const
{
    QTransform toPage(1, 0, 0, -1, m_contentMatrix.e, m_pageHeight - m_contentMatrix.f);
    if (m_rotation != 0)
        toPage *= pageRotationTransform(m_pageHeight, m_pageWidth, m_rotation);
    return toPage;
}

std::shared_ptr<const AsReadDictionary> QPDFParser::asReadAnnotation(PdfObject* annotation, int number)
{
    QTransform toPage = pageSpaceToPage();
    if (staysUpright(annotation)) {
        // Unturned, its rectangle's upper-left corner where the page puts it.
        float r[4];
        normalisedRect(annotation, r);
        const QPointF corner = toPage.map(QPointF(r[0], r[3]));
        toPage = QTransform(1, 0, 0, -1, corner.x() - r[0], corner.y() + r[3]);
    }
    AsReadDictionaryPtr kept = asReadAnnotationOf(m_reader, annotation, number, toPage);
    if (!kept)
        return nullptr;
    PdfObject* popupEntry = GetDictValue(annotation, "Popup");
    HeldObject popup = HeldObject::link(m_reader, popupEntry);
    if (popup.isDict()) {
        const int popupNumber = popupEntry && popupEntry->IsReference() ? popupEntry->GetObjectNumber() : 0;
        if (AsReadDictionaryPtr p = asReadAnnotationOf(m_reader, popup.get(), popupNumber, toPage)) {
            auto withPopup = std::make_shared<AsReadDictionary>(*kept);
            withPopup->popup = std::move(p);
            kept = std::move(withPopup);
        }
    }
    return kept;
}

bool QPDFParser::readMarkupAnnotation(PdfObject* a, const QString& subtype, int number)
{
    AsReadDictionaryPtr kept = asReadAnnotation(a, number);
    // A kind the editor keeps no record of lives only as read.
    if (!kept && !isMarkupSubtype(subtype))
        return false;
    // Hidden and NoView annotations show nothing: their appearance is kept
    // for the save, never drawn into the page.
    const int flags = pdfTruncToInt(GetDictReal(a, "F"));
    const bool hidden = (flags & (2 | 32)) != 0;
    m_device->highlightAppearance = subtype == QLatin1String("Highlight") ? 1 : 0;
    ++m_annotationNumber;
    float r[4];
    normalisedRect(a, r);
    // Page units, origin top left; a negative MediaBox origin moves the page
    // as it moves the content.
    const double dx = m_contentMatrix.e, dy = m_contentMatrix.f;
    QRectF rect(r[0] + dx, m_pageHeight - (r[3] + dy), r[2] - r[0], r[3] - r[1]);

    bool open = false;
    {
        const HeldObject popup = HeldObject::link(m_reader, GetDictValue(a, "Popup"));
        open = popup.isDict() && GetDictBool(popup.get(), "Open") == 1;
    }

    pdf_field_prop_t rec;
    rec.reset();
    const bool attachment = subtype == QLatin1String("FileAttachment");
    if (subtype == QLatin1String("Text"))
        rec.kind = pdf_field_prop_t::KindFileNote;
    else if (attachment) {
        rec.kind = pdf_field_prop_t::KindAttachment;
        readFileSpec(a, rec);
    } else if (!isMarkupSubtype(subtype)) {
        rec.kind = pdf_field_prop_t::KindMarkup;
    }
    if (!attachment)
        rec.annotFlags = pdfTruncToInt(GetDictReal(a, "F"));
    rec.caption = dictText(a, "Contents");
    rec.fillColor = readColorArray(a, "C");
    // A note without a colour (no /C, or an empty one) shows its icon in
    // the yellow readers give it (AnnotationLooks.h): the window's note,
    // its connector and its editor take that colour too.
    if (subtype == QLatin1String("Text") && rec.fillColor.alpha() == 0)
        rec.fillColor = QColor(Qt::yellow);
    rec.locked = (rec.annotFlags & 128) != 0;
    rec.visible = open;
    // /CA 0 is a fully transparent annotation; only a missing /CA is opaque.
    const PdfObject* ca = GetDictValue(a, "CA");
    rec.opacity = ca && ca->IsNumber() ? qBound(0.0, PdfObject::NumberValue(ca), 1.0) : 1.0;
    rec.author = dictText(a, "T");
    rec.name = dictText(a, "Subj");
    if (rec.name.isEmpty())
        rec.name = dictText(a, "Name");
    rec.subtype = subtype;
    rec.blendMode = dictText(a, "BM");
    rec.creationDate = dictText(a, "CreationDate");
    rec.value = dictText(a, "M");

    PdfShape shape(PdfShape::None, QColor(), QString(), QRectF());
    shape.type = attachment ? PdfShape::Attach
                 : subtype == QLatin1String("Highlight") ? PdfShape::Highlight
                                                         : PdfShape::Popup;
    shape.interactive = true;
    shape.annotKey = m_annotationNumber;
    shape.isContent = false;

    if (attachment) {
        rec.alignment = ++attachmentNumber;
        addAnnotationAttachment(rec);
    }
    if (kept) {
        // The record as loaded, to tell a save what the user changed.
        auto withRecord = std::make_shared<AsReadDictionary>(*kept);
        withRecord->loaded = std::make_shared<const pdf_field_prop_t>(rec);
        rec.asRead = std::move(withRecord);
    }
    shape.props = rec;
    addInteractiveShape(std::move(shape));

    m_device->annotKey = m_annotationNumber;
    // A NoRotate annotation stays upright on a turned page, its upper-left
    // corner where the page puts it.
    const bool upright = staysUpright(a);
    const int turnBack = upright ? m_rotation : 0;
    const bool drawn = !hidden
                       && (runAppearanceStream(a, r[0], r[1], r[2], r[3], turnBack)
                           || runAnnotationLook(a, subtype, turnBack));
    if (upright)
        rect = QRectF(pageSpaceToPage().map(QPointF(r[0], r[3])), rect.size());
    else if (m_rotation != 0)
        rect = pageRotateRect(rect, m_pageHeight, m_pageWidth, m_rotation);
    // The icon stands upright at the annotation's corner as the page shows it.
    if (!drawn && !hidden && attachment)
        addIconShape(attachmentIconPath(rec.name).translated(rect.left(), rect.top()), m_annotationNumber);
    if (m_document)
        m_document->setShapeRectByKey(m_annotationNumber, m_targetIndex, rect.x(), rect.y(), rect.width(),
                                      rect.height());
    return true;
}

int QPDFParser::drawWidgetFace(PdfObject* widget)
{
    const int key = m_annotationNumber + 1;
    m_device->annotKey = key;
    m_device->highlightAppearance = 0;
    float r[4];
    normalisedRect(widget, r);
    const bool drawn = runAppearanceStream(widget, r[0], r[1], r[2], r[3]);
    m_device->annotKey = -1;
    if (!drawn)
        return -1;
    m_annotationNumber = key;
    return key;
}

std::shared_ptr<const KeptFace> QPDFParser::keepButtonStateFaces(PdfObject* widget, const QRectF& box,
                                                                  const QString& onState)
{
    if (onState.isEmpty())
        return nullptr;
    std::shared_ptr<const KeptFace> on = keepWidgetFace(widget, box, onState);
    if (!on)
        return nullptr;
    auto faces = std::make_shared<KeptFace>(*on);
    faces->byState = true;
    if (std::shared_ptr<const KeptFace> off = keepWidgetFace(widget, box, QStringLiteral("Off")))
        faces->offObjects = off->objects;
    return faces;
}

std::shared_ptr<const KeptFace> QPDFParser::keepWidgetFace(PdfObject* widget, const QRectF& box,
                                                           const QString& state)
{
    auto face = std::make_shared<KeptFace>();
    face->box = box;
    bool drawn = false;
    {
        const DocumentModel::DivertedBuild kept(m_targetIndex, &face->objects, m_keptFaceObjects);
        m_device->annotKey = -1;
        m_device->highlightAppearance = 0;
        float r[4];
        normalisedRect(widget, r);
        drawn = runAppearanceStream(widget, r[0], r[1], r[2], r[3], 0, state);
    }
    if (!drawn)
        return nullptr;
    m_keptFaceObjects += int(face->objects.size());
    return face;
}

void QPDFParser::addAnnotationAttachment(const pdf_field_prop_t& rec)
{
    AttachmentsPanel* panel = attachmentsPanel;
    if (!panel)
        return;
    const QString name = rec.fileName, description = rec.caption, date = rec.creationDate;
    const QByteArray data = rec.fileData;
    const int number = rec.alignment;
    auto add = [panel, name, description, date, data, number] {
        panel->addAttachment(name, description, date, attachmentSizeText(data.size()), data, false, number);
    };
    // The panel is a widget: from the loader thread the row is queued to the
    // GUI thread (in reading order); on the GUI thread it is added at once.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        add();
    else
        QMetaObject::invokeMethod(app, add, Qt::QueuedConnection);
}

void QPDFParser::addInteractiveShape(PdfShape&& shape)
{
    if (m_document)
        m_document->addShape(std::move(shape), m_targetIndex);
}

void QPDFParser::addIconShape(const QPainterPath& icon, int key)
{
    if (m_document)
        m_document->addPathShape(nullptr, 1.0, key, icon, QPainterPath(), QBrush(Qt::yellow), QPen(),
                                 m_targetIndex);
}

bool QPDFParser::runAppearanceStream(PdfObject* annotation, float x0, float y0, float x1, float y1, int turnBack,
                                     const QString& faceState)
{
    HeldObject ap(m_reader, GetDictValue(annotation, "AP"));
    if (!ap.isDictOrStream())
        return false;
    PdfObject* entry = GetDictValue(ap.get(), "N");
    HeldObject states(m_reader, entry);
    if (!faceState.isEmpty()) {
        if (!states.isDict())
            return false;
        entry = states.entry(faceState.toUtf8().constData());
    }
    HeldObject n(m_reader, entry);
    if (n.tag() != PdfTypeStream)
        return false;   // a dictionary of appearance states, or nothing usable
    // The appearance runs as a form XObject: its box clips it, and the form
    // guard stops a form that calls itself or nests past the bound.
    FormXObject* form = nullptr;
    if (load_xobject(this, &form, n.get()) < 0)
        return false;
    if (entry && entry->IsReference())
        form->objectNumber = entry->GetObjectNumber();
    const rect t = rect_transform(form->formMatrix, form->bbox);
    const float tw = t.x1 - t.x0, th = t.y1 - t.y0;
    // A box with no width or height cannot be placed: the appearance is
    // skipped.
    if (!(std::isfinite(tw) && std::isfinite(th)) || tw == 0 || th == 0) {
        drop_xobject(form);
        return false;
    }
    const float sx = (x1 - x0) / tw, sy = (y1 - y0) / th;
    matrix placement = matrix_translation(-t.x0, -t.y0);
    placement = matrix_multiply(placement, matrix_scaling(sx, sy));
    placement = matrix_multiply(placement, matrix_translation(x0, y0));
    if (turnBack != 0) {
        placement = matrix_multiply(placement, matrix_translation(-x0, -y1));
        placement = matrix_multiply(placement, matrix_rotation(float(turnBack)));
        placement = matrix_multiply(placement, matrix_translation(x0, y1));
    }

    // The form's own /Resources are read by the form runner; an appearance
    // without them has none.
    PdfDictionary empty;
    InterpreterState* state = create_interpreter_state(this, m_reader, m_contentMatrix);
    run_form_xobject(this, state, &empty, form, placement);
    destroy_interpreter_state(this, state);
    drop_xobject(form);
    return true;
}

namespace {

// The numbers of an array entry (each resolved); past `room` numbers, or at
// an entry that is not a number, the rest is left out.
QVector<float> numbersOf(PdfParser* reader, PdfObject* value, int& room)
{
    QVector<float> out;
    HeldObject held(reader, value);
    const PdfArray* a = held.array();
    if (!a)
        return out;
    for (int i = 0; i < a->GetSize() && room > 0; ++i, --room) {
        HeldObject item(reader, a->At(i));
        if (!item || !item.get()->IsNumber())
            break;
        const float v = float(PdfObject::NumberValue(item.get()));
        if (!std::isfinite(v))
            break;
        out.append(v);
    }
    return out;
}

} // namespace

bool QPDFParser::runAnnotationLook(PdfObject* annotation, const QString& subtype, int turnBack)
{
    // Two numbers a point: the points' bound in numbers.
    int room = 2 * bounds::kMaxAnnotationLookPoints;
    AnnotationLookInput in;
    in.subtype = subtype;
    normalisedRect(annotation, in.rect);
    in.color = numbersOf(m_reader, GetDictValue(annotation, "C"), room);
    in.interior = numbersOf(m_reader, GetDictValue(annotation, "IC"), room);
    const QVector<float> inset = numbersOf(m_reader, GetDictValue(annotation, "RD"), room);
    if (inset.size() == 4)
        for (int i = 0; i < 4; ++i)
            in.rectInset[i] = std::max(0.0f, inset[i]);
    HeldObject style(m_reader, GetDictValue(annotation, "BS"));
    const PdfObject* width = style.isDict() ? GetDictValue(style.get(), "W") : nullptr;
    if (width && width->IsNumber()) {
        in.borderWidth = float(PdfObject::NumberValue(width));
    } else {
        const QVector<float> border = numbersOf(m_reader, GetDictValue(annotation, "Border"), room);
        if (border.size() >= 3)
            in.borderWidth = border[2];
    }
    if (!std::isfinite(in.borderWidth) || in.borderWidth < 0)
        in.borderWidth = 0;
    if (style.isDict() && dictName(style.get(), "S") == QLatin1String("D")) {
        in.dash = numbersOf(m_reader, GetDictValue(style.get(), "D"), room);
        if (in.dash.isEmpty())
            in.dash = {3};
        if (std::all_of(in.dash.begin(), in.dash.end(), [](float d) { return d <= 0; }))
            in.dash.clear();
    }
    in.quadPoints = numbersOf(m_reader, GetDictValue(annotation, "QuadPoints"), room);
    in.line = numbersOf(m_reader, GetDictValue(annotation, "L"), room);
    in.vertices = numbersOf(m_reader, GetDictValue(annotation, "Vertices"), room);
    HeldObject inkList(m_reader, GetDictValue(annotation, "InkList"));
    if (const PdfArray* paths = inkList.array())
        for (int i = 0; i < paths->GetSize() && room > 0; ++i)
            in.ink.append(numbersOf(m_reader, paths->At(i), room));

    QByteArray content = annotationLookContent(in);
    if (content.isEmpty())
        return false;
    // Its opacity, as an appearance's graphics state would set it.
    PdfDictionary resources;
    const PdfObject* ca = GetDictValue(annotation, "CA");
    if (ca && ca->IsNumber() && PdfObject::NumberValue(ca) < 1) {
        const double alpha = qBound(0.0, PdfObject::NumberValue(ca), 1.0);
        auto* state = new PdfDictionary;
        state->Set(QStringLiteral("CA"), new PdfNumber(alpha));
        state->Set(QStringLiteral("ca"), new PdfNumber(alpha));
        auto* states = new PdfDictionary;
        states->Set(QStringLiteral("Look"), state);
        resources.Set(QStringLiteral("ExtGState"), states);
        content.prepend("/Look gs\n");
    }
    if (turnBack != 0) {
        // Turned about the rectangle's upper-left corner, as an upright
        // appearance is.
        matrix m = matrix_translation(-in.rect[0], -in.rect[3]);
        m = matrix_multiply(m, matrix_rotation(float(turnBack)));
        m = matrix_multiply(m, matrix_translation(in.rect[0], in.rect[3]));
        content.prepend(QByteArray::number(m.a) + ' ' + QByteArray::number(m.b) + ' ' + QByteArray::number(m.c) + ' '
                        + QByteArray::number(m.d) + ' ' + QByteArray::number(m.e) + ' ' + QByteArray::number(m.f)
                        + " cm\n");
        content = "q\n" + content + "Q\n";
    }
    ContentCursor cursor;
    cursor.data = content.constData();
    cursor.length = int(content.size());
    InterpreterState* state = create_interpreter_state(this, m_reader, m_contentMatrix);
    run_content_buffer(this, state, &resources, nullptr, cursor);
    destroy_interpreter_state(this, state);
    return true;
}

QColor QPDFParser::readColorArray(const PdfObject* dict, const char* key)
{
    QColor c(Qt::transparent);
    HeldObject v(m_reader, GetDictValue(dict, key));
    const PdfArray* a = v.array();
    if (!a)
        return c;
    for (int i = 0; i < a->GetSize(); ++i)
        if (!a->At(i) || !a->At(i)->IsNumber())
            return c;
    auto ch = [a](int i) { return qBound(0, pdfTruncToInt(a->GetNumber(i) * 255), 255); };
    if (a->GetSize() == 1)
        c = QColor(ch(0), ch(0), ch(0), 255);
    else if (a->GetSize() == 3)
        c = QColor(ch(0), ch(1), ch(2), 255);
    else if (a->GetSize() == 4)
        c.setCmyk(ch(0), ch(1), ch(2), ch(3), 255);
    return c;
}

void QPDFParser::readFileSpec(PdfObject* annotation, pdf_field_prop_t& record)
{
    HeldObject fs(m_reader, GetDictValue(annotation, "FS"));
    if (!fs)
        return;
    if (fs.tag() == PdfTypeString) {
        record.fileName = textStringToQString(fs.get());
        return;
    }
    record.fileName = textStringToQString(fs.entry("UF"));
    if (record.fileName.isEmpty())
        record.fileName = textStringToQString(fs.entry("F"));
    HeldObject ef(m_reader, fs.entry("EF"));
    if (!ef.isDict())
        return;
    HeldObject file(m_reader, ef.entry("F"));
    if (file.tag() == PdfTypeStream)
        static_cast<PdfStream*>(file.get())->GetData(record.fileData);
}
