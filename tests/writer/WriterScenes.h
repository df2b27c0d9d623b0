#pragma once
// Scenes the writer tests write to files: pages of paths in every mode,
// clips, alpha, dashes, a protected file and a PDF/A file, each made by
// calling QPDFWriter directly. Also a reader of the written cross-reference
// table that checks every offset.

#include "QPDFWriter.h"

#include <QBrush>
#include <QByteArray>
#include <QFile>
#include <QPainterPath>
#include <QPen>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <stroke_style.h>

#include <cmath>

inline QString scratchPath(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline StrokeStyle strokeOf(float width, int cap = 0, int join = 0, QList<float> dashes = {}, float phase = 0)
{
    StrokeStyle s;
    s.line_width = width;
    s.start_cap = s.end_cap = s.dash_cap = cap;
    s.line_join = join;
    s.dash_count = int(dashes.size());
    for (int i = 0; i < dashes.size(); ++i)
        s.dashes[i] = dashes[i];
    s.dash_phase = phase;
    return s;
}

inline QPainterPath rectPath(double x, double y, double w, double h)
{
    QPainterPath p;
    p.addRect(x, y, w, h);
    return p;
}

inline QPainterPath starPath(double cx, double cy, double r)
{
    QPainterPath p;
    p.setFillRule(Qt::OddEvenFill);
    for (int i = 0; i < 5; ++i) {
        const double a = (i * 144 - 90) * 3.14159265358979 / 180;
        const QPointF pt(cx + r * std::cos(a), cy + r * std::sin(a));
        i == 0 ? p.moveTo(pt) : p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

// Paths of every mode and both fill rules, with curves.
inline void drawModesPage(QPDFWriter& w)
{
    const StrokeStyle s = strokeOf(4, 1, 1);
    w.drawPath(QBrush(Qt::red), Qt::NoPen, rectPath(40, 40, 120, 80), QPDFWriter::BrushPenPath, false, s);
    w.drawPath(Qt::NoBrush, QPen(Qt::blue), rectPath(200, 40, 120, 80), QPDFWriter::BrushPenPath, false, s);
    w.drawPath(QBrush(Qt::yellow), QPen(Qt::darkGreen), rectPath(360, 40, 120, 80), QPDFWriter::BrushPenPath,
               false, s);
    QPainterPath ellipse;
    ellipse.addEllipse(40, 160, 160, 100);
    w.drawPath(QBrush(Qt::cyan), QPen(Qt::black), ellipse, QPDFWriter::FillPath, false, s);
    w.drawPath(QBrush(Qt::cyan), QPen(Qt::magenta), ellipse.translated(200, 0), QPDFWriter::StrokePath, false, s);
    w.drawPath(QBrush(Qt::green), QPen(Qt::black), starPath(480, 210, 60), QPDFWriter::FillStrokePath, false, s);
    w.drawPath(QBrush(Qt::darkBlue), Qt::NoPen, starPath(120, 360, 70), QPDFWriter::FillPath, false, s);
    QPainterPath winding = starPath(300, 360, 70);
    winding.setFillRule(Qt::WindingFill);
    w.drawPath(QBrush(Qt::darkBlue), Qt::NoPen, winding, QPDFWriter::FillPath, false, s);
    // Nothing paints these; each must still end cleanly.
    w.drawPath(Qt::NoBrush, Qt::NoPen, rectPath(10, 10, 5, 5), QPDFWriter::BrushPenPath, false, s);
    w.drawPath(QBrush(Qt::red), Qt::NoPen, rectPath(10, 10, 5, 5), 9, false, s);
    w.drawPath(QBrush(Qt::gray), Qt::NoPen, rectPath(40, 460, 440, 40), QPDFWriter::BrushPenPath, false, s);
}

// Clipped drawing and transparency on one page (also the pixel check's scene).
inline void drawClipAlphaPage(QPDFWriter& w)
{
    const StrokeStyle s = strokeOf(6, 0, 0);
    // An opaque backdrop, a clipped red square, then a half-transparent blue
    // band inside a clip, then a path after the group with the backdrop's
    // alpha: it must be opaque again.
    w.drawPath(QBrush(QColor(230, 230, 230)), Qt::NoPen, rectPath(20, 20, 360, 360), QPDFWriter::BrushPenPath,
               false, s);
    QPainterPath circle;
    circle.addEllipse(60, 60, 200, 200);
    w.drawPath(Qt::NoBrush, Qt::NoPen, circle, QPDFWriter::ClipPath, false, s);
    w.drawPath(QBrush(Qt::red), Qt::NoPen, rectPath(40, 40, 240, 240), QPDFWriter::BrushPenPath, true, s);
    w.drawPath(Qt::NoBrush, Qt::NoPen, starPath(260, 200, 120), QPDFWriter::ClipPath, false, s);
    w.drawPath(QBrush(QColor(0, 0, 255, 128)), QPen(QColor(0, 128, 0, 128)), rectPath(120, 120, 260, 160),
               QPDFWriter::BrushPenPath, true, s);
    w.drawPath(QBrush(QColor(0, 0, 255, 128)), Qt::NoPen, rectPath(40, 300, 120, 60), QPDFWriter::BrushPenPath,
               false, s);
    w.drawPath(QBrush(QColor(0, 160, 0)), Qt::NoPen, rectPath(200, 300, 160, 60), QPDFWriter::BrushPenPath, false,
               s);
    w.drawPath(QBrush(QColor(255, 128, 0, 64)), QPen(QColor(0, 0, 0, 200)), rectPath(100, 320, 200, 50),
               QPDFWriter::BrushPenPath, false, s);
}

inline void drawDashesPage(QPDFWriter& w)
{
    const QList<QList<float>> patterns = {{}, {6, 3}, {1, 4}, {12, 3, 3, 3}, {5}};
    for (int i = 0; i < patterns.size(); ++i) {
        QPainterPath line;
        line.moveTo(40, 40 + 30 * i);
        line.lineTo(360, 40 + 30 * i);
        line.lineTo(380, 60 + 30 * i);
        w.drawPath(Qt::NoBrush, QPen(Qt::black), line, QPDFWriter::BrushPenPath, false,
                   strokeOf(2 + i, i % 3, i % 3, patterns[i], i));
    }
}

// Writes the named scene; false when the writer reports failure.
//   empty      three empty pages of different sizes, one cropped
//   modes      paths in every mode and fill rule
//   clipalpha  clips and alpha
//   dashes     dash patterns, caps and joins
//   protected  the modes page, user "user", owner "owner", print allowed
//   pdfa       the clip and alpha page with PDF/A metadata
inline bool writeScene(const QString& scene, const QString& path)
{
    const bool empty = scene == QLatin1String("empty");
    QPDFWriter w(path, empty ? 3 : 1);
    w.pdfA = scene == QLatin1String("pdfa");
    w.setTitle(QStringLiteral("Scene %1").arg(scene));
    w.setAuthor(QStringLiteral("Quillmark tests"));
    w.setSubject(QStringLiteral("Writer & scenes <%1>").arg(scene));
    if (scene == QLatin1String("protected")) {
        w.encrypt = true;
        w.userPassword = QStringLiteral("user");
        w.ownerPassword = QStringLiteral("owner");
        w.setPermissions(4 | 0xF00);  // print only
    }
    if (!w.begin(false, false, false)) return false;
    if (empty) {
        w.newPage(0, 0, 420, 595, 0, 0, 420, 595);
        w.newPage(0, 0, 612, 792, 36, 36, 576, 756);
        w.newPage(0, 0, 842, 595, 0, 0, 842, 595);
        return w.end();
    }
    w.newPage(0, 0, 595, 842, 0, 0, 595, 842);
    if (scene == QLatin1String("modes") || scene == QLatin1String("protected"))
        drawModesPage(w);
    else if (scene == QLatin1String("clipalpha") || scene == QLatin1String("pdfa"))
        drawClipAlphaPage(w);
    else if (scene == QLatin1String("dashes"))
        drawDashesPage(w);
    return w.end();
}

inline const QStringList& allScenes()
{
    static const QStringList scenes = {"empty", "modes", "clipalpha", "dashes", "protected", "pdfa"};
    return scenes;
}

// Reads the cross-reference table the trailer's startxref names and checks
// that every in-use entry points at the first digit of its "N 0 obj" line.
// Returns an empty text when all hold, otherwise what was wrong.
inline QString checkXrefOffsets(const QByteArray& pdf, int* inUse = nullptr)
{
    const QRegularExpressionMatch tail =
        QRegularExpression(QStringLiteral("startxref\\n(\\d+)\\n%%EOF\\n$")).match(QString::fromLatin1(pdf));
    if (!tail.hasMatch()) return QStringLiteral("no startxref at the end");
    const qsizetype xref = tail.captured(1).toLongLong();
    if (pdf.mid(xref, 7) != "xref\n0 ") return QStringLiteral("startxref does not point at xref");
    const qsizetype lineEnd = pdf.indexOf('\n', xref + 5);
    const int count = pdf.mid(xref + 7, lineEnd - xref - 7).toInt();
    qsizetype at = lineEnd + 1;
    int used = 0;
    for (int n = 0; n < count; ++n, at += 20) {
        const QByteArray entry = pdf.mid(at, 20);
        if (entry.size() != 20 || entry[10] != ' ' || entry[16] != ' ' || entry[18] != ' ' || entry[19] != '\n')
            return QStringLiteral("entry %1 is not 20 bytes").arg(n);
        if (entry[17] != 'n') continue;
        ++used;
        const qsizetype offset = entry.left(10).toLongLong();
        const QByteArray head = QByteArray::number(n) + " 0 obj\n";
        if (pdf.mid(offset, head.size()) != head)
            return QStringLiteral("object %1: offset %2 holds %3").arg(n).arg(offset).arg(
                QString::fromLatin1(pdf.mid(offset, 12)));
    }
    if (pdf.mid(at, 8) != "trailer\n") return QStringLiteral("no trailer after the table");
    if (inUse) *inUse = used;
    return QString();
}
