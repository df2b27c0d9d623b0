/*
 * Hands a fixed set of records to a QPDFWriter and saves the result as one file. Small builders
 * fill in a record's common values, the scene functions set what differs, and
 * writeInteractiveScene() runs it all: settings, begin(), the pages in order, the outline, the
 * embedded files, end(). Parts written at different times are tied together by name or page
 * number: actions name fields, radio buttons share a field name, and links and outline entries
 * point at pages. Nothing depends on the clock or on chance, so each run passes the same records.
 */
#pragma once
// The interactive scene the writer tests write: three pages of different
// heights holding every form-field kind with actions on several triggers,
// links, a radio group spread over two pages, a text note with its pop-up,
// a highlight, a square and a file attachment; a three-level outline with
// colours, styles, GoTo and URI actions; four embedded files, one of them
// larger than a megabyte. Made by calling QPDFWriter directly, plain or
// protected.

#include "QPDFWriter.h"
#include "WriterScenes.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>

// Page sizes in points: the GoTo tops are converted with the target's own
// height, so the heights differ.
inline constexpr double kScenePageWidth[3] = {595, 612, 420};
// Indexed from 0, while the scene's GoTo actions name pages 1 to 3: goToAction(3, ...) means the
// last entry, 595 points high.
inline constexpr double kScenePageHeight[3] = {842, 792, 595};

inline pdf_action_t sceneAction(const char* kind, const char* trigger)
{
    pdf_action_t a;
    // Index and page start at -1, and callers fill in only what their kind of action needs.
    // QLatin1String copes with plain ASCII keys such as "GoTo" and "Fo", not with UTF-8 text.
    a.index = -1;
    a.page = -1;
    a.kind = QLatin1String(kind);
    a.trigger = QLatin1String(trigger);
    return a;
}

inline pdf_action_t goToAction(int page, int left, int top, int zoom, const char* trigger = "A")
{
    pdf_action_t a = sceneAction("GoTo", trigger);
    a.page = page;
    a.left = left;
    a.top = top;
    a.zoom = zoom;
    return a;
}

inline pdf_action_t uriAction(const QString& uri)
{
    pdf_action_t a = sceneAction("URI", "A");
    a.uri = uri;
    return a;
}

inline pdf_action_t scriptAction(const char* trigger, const QString& script)
{
    pdf_action_t a = sceneAction("JavaScript", trigger);
    a.script = script;
    return a;
}

// A defaulted field record of a kind, at (x, y) from the page's top left.
inline pdf_field_prop_t sceneField(int kind, const QString& name, double x, double y, double w = 120,
                                   double h = 20)
{
    pdf_field_prop_t f;
    // reset() has to come before the assignments, or it would wipe them.
    f.reset();
    f.kind = kind;
    f.name = name;
    f.rect = QRectF(x, y, w, h);
    f.fontName = QStringLiteral("Helvetica");
    f.fontSize = 12;
    f.fieldFlags = 0;
    return f;
}

// Outline entry at `level` with its links left for sceneOutline to fill.
inline pdf_outline_item_t sceneBookmark(int level, const QString& title, int style, int r, int g, int b,
                                        QVector<pdf_action_t> actions)
{
    pdf_outline_item_t item;
    // The title is stored twice, in the item and in its bookmark; a change to one must go to the
    // other.
    item.text = title;
    item.bookmark.level = level;
    item.bookmark.title = title;
    item.bookmark.style = style;
    item.bookmark.red = r;
    item.bookmark.green = g;
    item.bookmark.blue = b;
    item.bookmark.actions = std::move(actions);
    return item;
}

// The pre-order list with firstChild, nextSibling and childCount filled in
// from the levels, as the bookmark panel builds it.
inline QVector<pdf_outline_item_t> linkOutline(QVector<pdf_outline_item_t> items)
{
    for (int i = 0; i < items.size(); ++i) {
        const int level = items[i].bookmark.level;
        // In pre-order a first child directly follows its parent, so looking one entry ahead is
        // enough; -1 means none. An entry that jumps two levels down is not linked as a child.
        items[i].firstChild = i + 1 < items.size() && items[i + 1].bookmark.level == level + 1 ? i + 1 : -1;
        items[i].nextSibling = -1;
        items[i].childCount = 0;
        // The scan ends at the next sibling or at the first shallower entry, so only the item's
        // own subtree is counted, and of that only the direct children. With levels 0,1,2,1,0,0
        // item 0 gets firstChild 1, childCount 2 and nextSibling 4; item 3 gets -1, 0 and -1,
        // because item 4 is shallower.
        for (int j = i + 1; j < items.size() && items[j].bookmark.level >= level; ++j) {
            if (items[j].bookmark.level == level) {
                items[i].nextSibling = j;
                break;
            }
            if (items[j].bookmark.level == level + 1)
                ++items[i].childCount;
        }
    }
    return items;
}

inline QVector<pdf_outline_item_t> sceneOutline()
{
    // The strings include hard cases for PDF: parentheses delimit literal strings, Cyrillic does
    // not fit PDFDocEncoding, and the addresses hold a space and a non-ASCII letter.
    return linkOutline({
        sceneBookmark(0, QStringLiteral("Chapter 1"), 2, 255, 0, 0, {goToAction(2, 20, 100, 150)}),
        sceneBookmark(1, QStringLiteral("Section 1.1"), 1, 0, 127, 0, {goToAction(3, 0, 50, 0)}),
        sceneBookmark(2, QStringLiteral("Item 1.1.1"), 3, 0, 0, 255,
                      {uriAction(QStringLiteral("https://example.org/a b(c)"))}),
        sceneBookmark(1, QStringLiteral("Section 1.2"), 0, 0, 0, 0, {goToAction(1, 0, 0, 100)}),
        sceneBookmark(0, QStringLiteral("Chapter 2 (notes)"), 0, 255, 128, 0, {goToAction(3, 10, 10, 0)}),
        sceneBookmark(0, QString::fromUtf8("Глава 3"), 0, 0, 0, 0,
                      {uriAction(QString::fromUtf8("https://example.org/straße"))}),
    });
}

// Deterministic bytes that do not compress much.
inline QByteArray sceneBytes(int size, quint32 seed)
{
    QByteArray out(size, '\0');
    quint32 x = seed;
    for (int i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which is well defined, so a seed gives the same
        // bytes on each platform. Seed 7 gives 1025555898 in the first step, whose top byte is 61.
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly: the
        // lowest byte has a period of only 256.
        out[i] = char(x >> 24);
    }
    return out;
}

inline AttachmentRecord sceneFile(const QString& name, const QString& description, const QByteArray& data,
                                  bool embedded = true)
{
    AttachmentRecord r;
    r.fileName = name;
    r.description = description;
    r.data = data;
    r.isEmbeddedFile = embedded;
    return r;
}

// Four document-level files and, between them, the file of an attachment
// annotation that the embedded-files step leaves out.
inline QVector<AttachmentRecord> sceneFiles()
{
    // The record that is not embedded stands in the middle, so leaving it out must not shift the
    // files after it. The big one has 1200 * 1024 = 1,228,800 bytes, above the 1,048,576 of a
    // megabyte.
    return {
        sceneFile(QStringLiteral("readme.txt"), QStringLiteral("Read me first"), "Hello, attachments.\n"),
        sceneFile(QStringLiteral("big.bin"), QStringLiteral("More than a megabyte"), sceneBytes(1200 * 1024, 7)),
        sceneFile(QStringLiteral("note.txt"), QStringLiteral("page file"), "not embedded", false),
        sceneFile(QString::fromUtf8("résumé (v2).txt"), QString::fromUtf8("Latin-1 name"), "CV\n"),
        sceneFile(QString::fromUtf8("数据.csv"), QString::fromUtf8("wide name"), "a,b\n1,2\n"),
    };
}

inline QByteArray sceneAttachmentData()
{
    // Goes into the FileAttachment annotation through its own record and is separate from the
    // "note.txt" entry in sceneFiles().
    return "Attached to a note on page 2.\n";
}

inline void writeScenePage1Fields(QPDFWriter& w)
{
    using P = pdf_field_prop_t;
    pdf_field_prop_t text = sceneField(P::KindTextField, QStringLiteral("name"), 50, 50, 200, 22);
    text.value = QStringLiteral("Ada Lovelace");
    text.tooltip = QStringLiteral("Your name");
    text.maxLength = 40;
    text.textColor = QColor(0, 0, 255);
    text.fillColor = QColor(255, 255, 127);
    text.actions = {scriptAction("Fo", QStringLiteral("app.alert('in');")),
                    scriptAction("Bl", QStringLiteral("app.alert('out 100%');"))};
    w.writeFormField(text);

    pdf_field_prop_t button = sceneField(P::KindPushButton, QStringLiteral("send"), 50, 90, 80, 24);
    button.caption = QStringLiteral("Send");
    button.downCaption = QStringLiteral("Sending");
    button.highlightMode = 3;
    pdf_action_t submit = sceneAction("SubmitForm", "A");
    submit.file = QStringLiteral("https://example.org/submit");
    submit.submitFlags = 4;
    submit.fields = {QStringLiteral("name"), QStringLiteral("colour")};
    pdf_action_t hide = sceneAction("Hide", "D");
    hide.hide = true;
    // Refers by name to the signature field, which is written only further down the page. Renaming
    // a field means changing the actions that name it as well.
    hide.fields = {QStringLiteral("sig")};
    pdf_action_t reset = sceneAction("ResetForm", "A");
    reset.resetFlags = 1;
    reset.fields = {QStringLiteral("name")};
    // Two actions share the trigger "A", with others between them. A PDF annotation has a single A
    // entry, and further actions hang on it through Next, so the order submit, then reset matters.
    button.actions = {submit, hide, scriptAction("E", QStringLiteral("enter()")), reset,
                      scriptAction("X", QStringLiteral("leave()"))};
    w.writeFormField(button);

    pdf_field_prop_t check = sceneField(P::KindCheckBox, QStringLiteral("agree"), 50, 130, 16, 16);
    check.checked = true;
    check.exportValue = QStringLiteral("On");
    check.checkChar = QStringLiteral("4");
    check.textColor = QColor(200, 0, 0);
    w.writeFormField(check);

    const char* colours[] = {"Red", "Green", "Blue"};
    // The shared name "colour" makes the buttons one group and the export value tells them apart.
    // They stand at x = 50, 80 and 110, and only "Green" is checked.
    for (int i = 0; i < 3; ++i) {
        pdf_field_prop_t radio = sceneField(P::KindRadioButton, QStringLiteral("colour"), 50 + 30 * i, 160, 16, 16);
        radio.exportValue = QLatin1String(colours[i]);
        radio.checkChar = QStringLiteral("l");
        radio.checked = i == 1;
        // The group's tool tip, carried by a kid other than the first.
        if (i == 1)
            radio.tooltip = QStringLiteral("Pick a colour");
        w.writeFormField(radio);
    }

    pdf_field_prop_t combo = sceneField(P::KindComboBox, QStringLiteral("country"), 50, 200);
    combo.items = {QStringLiteral("France"), QStringLiteral("Deutschland"), QStringLiteral("Italia")};
    // Runs parallel to items: entry 1 shows "Deutschland" and exports "DE". selectedIndex and
    // exportValue below must name the same entry.
    combo.exportValues = {QStringLiteral("FR"), QStringLiteral("DE"), QStringLiteral("Italia")};
    combo.selectedIndex = 1;
    combo.exportValue = QStringLiteral("DE");
    combo.fontName = QStringLiteral("Times");
    w.writeFormField(combo);

    pdf_field_prop_t list = sceneField(P::KindListBox, QStringLiteral("fruit"), 50, 240, 120, 60);
    list.items = {QStringLiteral("Apple"), QStringLiteral("Pear")};
    list.exportValues = list.items;
    // The list box gives its selection in value, where the combo box above uses exportValue; it
    // must agree with selectedIndex.
    list.value = QStringLiteral("Pear");
    list.selectedIndex = 1;
    list.fontName = QStringLiteral("Courier Bold");
    w.writeFormField(list);

    pdf_field_prop_t sig = sceneField(P::KindSignature, QStringLiteral("sig"), 50, 320, 200, 40);
    w.writeFormField(sig);

    // Links have no field name, yet they go through writeFormField() like the real fields.
    pdf_field_prop_t link = sceneField(P::KindLink, QString(), 300, 50, 150, 20);
    link.linkBorderWidth = 1;
    link.borderColor = QColor(0, 0, 255);
    link.highlightMode = 2;
    link.actions = {goToAction(3, 15, 40, 200)};
    w.writeFormField(link);

    pdf_field_prop_t web = sceneField(P::KindLink, QString(), 300, 90, 150, 20);
    // A URI in PDF is limited to ASCII, so the accented letter cannot be stored as it stands.
    web.actions = {uriAction(QString::fromUtf8("https://example.org/café?q=1"))};
    w.writeFormField(web);
}

inline void writeScenePage2(QPDFWriter& w)
{
    using P = pdf_field_prop_t;
    // The radio group goes on across the page break.
    pdf_field_prop_t radio = sceneField(P::KindRadioButton, QStringLiteral("colour"), 50, 40, 16, 16);
    radio.exportValue = QStringLiteral("Other");
    w.writeFormField(radio);

    // A text note with its pop-up open; its icon is a filled square.
    pdf_field_prop_t note;
    note.reset();
    note.kind = P::KindFileNote;
    note.subtype = QStringLiteral("Text");
    note.rect = QRectF(95, 95, 31, 31);   // annotation rectangle 100,100 .. 120,120
    note.author = QStringLiteral("Ada");
    note.name = QStringLiteral("Remark");
    note.caption = QStringLiteral("Look here");
    note.value = QStringLiteral("D:20260101120000Z");
    note.fillColor = QColor(255, 255, 0);
    note.opacity = 1.0;
    note.visible = true;
    // Each annotation here takes three calls in a row: the record, its drawing, then the XObject.
    // The drawing call is not told which annotation it belongs to, so the sequences must not be
    // interleaved.
    w.writeAnnotation(note);
    QPainterPath icon;
    icon.addRect(100, 100, 20, 20);
    w.writeAnnotationAppearance(QBrush(QColor(0, 0, 160)), QPen(Qt::black), icon, QPDFWriter::BrushPenPath, false);
    w.writeAppearanceXObject();

    // A yellow highlight over 200,300 .. 400,320.
    pdf_field_prop_t mark;
    mark.reset();
    mark.kind = P::KindMarkup;
    mark.subtype = QStringLiteral("Highlight");
    // On this page a rect starts 5 points left of and above its shape and is 11 larger each way:
    // 200 by 20 becomes 211 by 31. Move the shape and the rect together.
    mark.rect = QRectF(195, 295, 211, 31);
    mark.author = QStringLiteral("Ada");
    mark.name = QStringLiteral("Highlight");
    mark.caption = QStringLiteral("Important");
    mark.creationDate = QStringLiteral("D:20260102120000Z");
    mark.fillColor = QColor(255, 255, 0);
    mark.opacity = 1.0;
    mark.annotFlags = 4;   // print
    w.writeAnnotation(mark);
    QPainterPath area;
    area.addRect(200, 300, 200, 20);
    w.writeAnnotationAppearance(QBrush(QColor(255, 255, 0)), Qt::NoPen, area, QPDFWriter::BrushPenPath, false);
    w.writeAppearanceXObject();

    pdf_field_prop_t square;
    square.reset();
    square.kind = P::KindMarkup;
    square.subtype = QStringLiteral("Square");
    square.rect = QRectF(295, 395, 111, 61);
    square.fillColor = QColor(255, 0, 0);
    square.opacity = 1.0;
    w.writeAnnotation(square);
    QPainterPath box;
    box.addRect(300, 400, 100, 50);
    // Outline only. Half of the 2-point pen falls outside the path, 1 point, which stays within
    // the margin of the rect.
    w.writeAnnotationAppearance(Qt::NoBrush, QPen(Qt::red, 2), box, QPDFWriter::BrushPenPath, false);
    w.writeAppearanceXObject();

    pdf_field_prop_t file;
    file.reset();
    file.kind = P::KindAttachment;
    file.subtype = QStringLiteral("FileAttachment");
    file.rect = QRectF(45, 495, 31, 31);
    file.name = QStringLiteral("Paperclip");
    file.caption = QStringLiteral("Minutes");
    file.fileName = QStringLiteral("minutes.txt");
    file.fileData = sceneAttachmentData();
    file.fillColor = QColor(Qt::transparent);
    file.opacity = 1.0;
    w.writeAnnotation(file);
    QPainterPath clip;
    clip.addEllipse(50, 500, 20, 20);
    w.writeAnnotationAppearance(QBrush(QColor(0, 128, 255)), Qt::NoPen, clip, QPDFWriter::BrushPenPath, false);
    w.writeAppearanceXObject();
}

// Writes the scene to `path`; protected with the passwords "user" and
// "owner" when asked. True when the file was saved.
inline bool writeInteractiveScene(const QString& path, bool protect)
{
    QPDFWriter w(path, 3);
    // PDF/A allows neither encryption nor JavaScript, and this scene uses scripts and, when asked,
    // encryption.
    w.pdfA = false;
    w.setTitle(QStringLiteral("Interactive scene"));
    if (protect) {
        // Set before begin(), since encryption concerns the strings and streams of the whole file.
        w.encrypt = true;
        w.userPassword = QStringLiteral("user");
        w.ownerPassword = QStringLiteral("owner");
        w.setPermissions(4);
    }
    // All heights are given up front because a link on page 1 targets page 3, whose newPage() call
    // is still to come.
    w.setPageHeights({kScenePageHeight[0], kScenePageHeight[1], kScenePageHeight[2]});
    if (!w.begin(true, true, true))
        return false;
    for (int p = 0; p < 3; ++p) {
        w.newPage(0, 0, float(kScenePageWidth[p]), float(kScenePageHeight[p]), 0, 0, float(kScenePageWidth[p]),
                  float(kScenePageHeight[p]));
        // The third page stays blank; it serves as a target for GoTo actions.
        if (p == 0)
            writeScenePage1Fields(w);
        else if (p == 1)
            writeScenePage2(w);
    }
    // Written after the page loop, when each page that the entries point at has been started.
    QVector<pdf_outline_item_t> outline = sceneOutline();
    w.writeOutlines(outline);
    QVector<AttachmentRecord> files = sceneFiles();
    w.writeEmbeddedFiles(files);
    // The calls since begin() are not checked one by one; the result of end() alone decides what
    // is returned.
    return w.end();
}
