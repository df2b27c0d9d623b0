/*
 * Writes each run and picture straight into the page file as it arrives, turning page units into
 * CSS pixels and adding m_pageOffset, the height of the pages already ended. m_file doubles as the
 * sign that the page is open: while it is null, addText and addImage do nothing. The first failure
 * is kept in m_error, and end uses it to decide between putting the page file in place and
 * discarding it.
 */
#include "HtmlConverter.h"
#include "XmlText.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QUrl>

#include <cmath>

namespace {

// CSS pixels per page unit.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

QByteArray px(double v)
{
    return xmlNumber(v, 2) + "px";
}

// A family name as a quoted CSS string inside an attribute: only letters,
// digits, blanks, "-" and "_" are kept, so nothing in it can end the string
// or the attribute.
QByteArray cssFamily(const QString& family)
{
    // "O'Neil;Sans" becomes "ONeilSans". A name of which nothing is left falls back to Arial, as
    // an empty family would name no font.
    QByteArray out;
    for (QChar c : family)
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            out += QString(c).toUtf8();
    return out.isEmpty() ? QByteArray("Arial") : out;
}

} // namespace

// "out/Page.HTML" gives "out/Page", and "page.htm" gives "page.htm_files".
QString HtmlConverter::imageFolderFor(const QString& htmlPath)
{
    if (htmlPath.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        return htmlPath.left(htmlPath.size() - 5);
    return htmlPath + QStringLiteral("_files");
}

// Keeps the first message only, since later failures may just follow from it. A message set here
// also makes end give up the page file.
void HtmlConverter::fail(const QString& error)
{
    if (m_error.isEmpty())
        m_error = error;
}

bool HtmlConverter::begin(const QString& htmlPath, const QString& title)
{
    // Set before anything can fail, so that end can tell a failed start from one that was not
    // made.
    m_began = true;
    m_imageFolder = imageFolderFor(htmlPath);
    // "my page" becomes "my%20page". Quotes, ampersands and angle brackets are encoded too, so the
    // name can go into the src attributes without further escaping.
    m_folderReference = QUrl::toPercentEncoding(QFileInfo(m_imageFolder).fileName());
    // A folder that exists already is accepted, and pictures of the same name in it are replaced.
    if (!QDir().mkpath(m_imageFolder) || !QFileInfo(m_imageFolder).isDir()) {
        fail(QStringLiteral("Can't create the folder %1").arg(QDir::toNativeSeparators(m_imageFolder)));
        return false;
    }
    m_file = std::make_unique<QSaveFile>(htmlPath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        // The message has to be read before the file object goes. The reset leaves m_file null,
        // which turns later calls into no-ops.
        fail(m_file->errorString());
        m_file.reset();
        return false;
    }
    QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
                      "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
                      "<head>\n    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\n"
                      "    <title>";
    head += xmlEscaped(title) + "</title></head>\n<body>\n";
    // The result of writing isn't checked here or in the calls that follow: QSaveFile remembers a
    // write error, and commit in end then fails.
    m_file->write(head);
    return true;
}

void HtmlConverter::addText(const ExportTextRun& run)
{
    if (!m_file || run.origins.isEmpty())
        return;
    // The root of the determinant is the mean scale of the glyph matrix, whatever its rotation. A
    // font size of 1 with a matrix scaling by 12 gives 12 points, hence 16 pixels.
    const double size = run.fontSize * std::sqrt(std::fabs(run.a * run.d - run.b * run.c)) * kPixelsPerPoint;
    if (!std::isfinite(size) || size <= 0)
        return;
    const QString family = run.fontIndex >= 0 && run.fontIndex < fontFamilies.size() ? fontFamilies[run.fontIndex]
                                                                                     : QStringLiteral("Arial");
    QByteArray style;
    // Weight and slant are read from the family name, anywhere in it and in any case, so
    // "Semibold" counts as bold. The unfiltered name is tested, before cssFamily drops characters.
    if (family.contains(QLatin1String("bold"), Qt::CaseInsensitive))
        style += ";font-weight:bold";
    if (family.contains(QLatin1String("italic"), Qt::CaseInsensitive) ||
        family.contains(QLatin1String("oblique"), Qt::CaseInsensitive))
        style += ";font-style:italic";
    const QColor c = run.colour;
    QByteArray out = "<div style=\"font-size:" + px(size) + ";line-height:" + px(size) + ";color:rgb(" +
                     QByteArray::number(c.red()) + "," + QByteArray::number(c.green()) + "," +
                     QByteArray::number(c.blue()) + ");font-family:'" + cssFamily(family) + "'" + style + "\">\n";
    // The box of a glyph stands on its line: its top one em above the baseline.
    const qsizetype n = std::min(run.origins.size(), run.text.size());
    // Text and origins may differ in length; the shorter one sets the end, so neither is read past
    // it.
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF o = run.origins[i];
        const QByteArray glyph = xmlEscaped(QString(run.text[i]));
        // Blanks draw nothing and can be left out: as the glyphs are placed absolutely, a missing
        // one shifts no other.
        if (glyph.isEmpty() || glyph == " " || !allFinite({o.x(), o.y()}))
            continue;
        // The top lies 0.8 of the size above the baseline: at 20 pixels, a baseline at 100 gives a
        // top of 84. The div around the glyphs is not positioned itself, so these offsets count
        // from the page and not from the run.
        out += "<div style=\"position:absolute;white-space:pre;top:" +
               px(m_pageOffset + o.y() * kPixelsPerPoint - size * 0.8) + ";left:" + px(o.x() * kPixelsPerPoint) +
               "\">" + glyph + "</div>\n";
    }
    out += "</div>\n";
    m_file->write(out);
}

void HtmlConverter::addImage(const ExportImage& img)
{
    const QRectF r = img.rect;
    if (!m_file || img.image.isNull() || !allFinite({r.x(), r.y(), r.width(), r.height()}) || r.width() <= 0 ||
        r.height() <= 0)
        return;
    // A slanted picture's own pixel box onto the page, in CSS pixels.
    const double w = img.image.width(), h = img.image.height();
    // Applied from left to right: picture pixels to the unit square, that to the page, and points
    // to CSS pixels. m_pageOffset is not part of it; the top of the div adds it.
    const QTransform m = QTransform::fromScale(1.0 / w, 1.0 / h) * img.placement *
                         QTransform::fromScale(kPixelsPerPoint, kPixelsPerPoint);
    // Checked before the counter moves and the file is made, so a picture that can't be placed
    // leaves nothing behind.
    if (img.slanted && !allFinite({m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}))
        return;
    // Counted through the whole document, not per page, so the names don't collide in the one
    // folder.
    const QString name = QStringLiteral("image_%1.png").arg(++m_imageCounter);
    QSaveFile picture(m_imageFolder + QLatin1Char('/') + name);
    // The order matters: commit is reached only after the picture was written in full, and a
    // QSaveFile destroyed without it discards its data. A failure here fails the whole export.
    if (!picture.open(QIODevice::WriteOnly) || !QImageWriter(&picture, "png").write(img.image) || !picture.commit()) {
        fail(QStringLiteral("Can't save the picture %1").arg(QDir::toNativeSeparators(picture.fileName())));
        return;
    }
    if (img.slanted) {
        // The picture's own pixel box carried onto the page by a transform
        // about the page's corner.
        m_file->write("<div style=\"position:absolute;top:" + px(m_pageOffset) + ";left:0px;width:" + px(w) +
                      ";height:" + px(h) + ";transform-origin:0 0;transform:matrix(" + xmlNumber(m.m11(), 6) + ',' +
                      xmlNumber(m.m12(), 6) + ',' + xmlNumber(m.m21(), 6) + ',' + xmlNumber(m.m22(), 6) + ',' +
                      xmlNumber(m.dx(), 4) + ',' + xmlNumber(m.dy(), 4) + ")\"><img src=\"" + m_folderReference + "/" +
                      name.toLatin1() + "\" alt=\"\" style=\"width:100%;height:100%\" /></div>\n");
        return;
    }
    // An upright picture is simply stretched over its rectangle: a left edge at 72 points lands at
    // 96 pixels.
    m_file->write("<div style=\"position:absolute;top:" + px(m_pageOffset + r.top() * kPixelsPerPoint) +
                  ";left:" + px(r.left() * kPixelsPerPoint) + ";width:" + px(r.width() * kPixelsPerPoint) +
                  ";height:" + px(r.height() * kPixelsPerPoint) + "\"><img src=\"" + m_folderReference + "/" +
                  name.toLatin1() + "\" alt=\"\" style=\"width:100%;height:100%\" /></div>\n");
}

// Must follow the page's last object, because addText and addImage read the offset as they write.
// A page 792 points high moves it on by 1056 pixels; a height that isn't finite and positive
// leaves it where it is.
void HtmlConverter::endPage(double height)
{
    if (std::isfinite(height) && height > 0)
        m_pageOffset += height * kPixelsPerPoint;
}

ExportResult HtmlConverter::end()
{
    ExportResult result;
    if (m_file) {
        m_file->write("</body></html>\n");
        // After an earlier failure the new page is discarded and a page already at the target
        // stays as it was. The error of a failed commit is fetched before the reset destroys the
        // file object.
        if (!m_error.isEmpty())
            m_file->cancelWriting();
        else if (!m_file->commit())
            fail(m_file->errorString());
        m_file.reset();
    }
    // A failed begin has left its own message, so this one covers only an end without a begin.
    if (!m_began)
        fail(QStringLiteral("The export was not started."));
    result.saved = m_error.isEmpty();
    result.error = m_error;
    return result;
}
