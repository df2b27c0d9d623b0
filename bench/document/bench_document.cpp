// Builds a document of many pages through the loaders' builders (paths, text
// runs in one embedded font, images) the way the loader does: each page's
// objects go into a list of their own and reach the page whole by the
// hand-over (deliverBuilt, then updatePage), into a document model (no
// views). Zooms every page to 150 % and prints how long each step took and
// how much memory the process holds.
//
//   bench-document [pages] [objects-per-page] [font-file]
//
// Defaults: 1000 pages of 200 objects; the font is the system's default
// sans-serif as fontconfig finds it. Runs headless (offscreen) unless a
// platform is chosen.

#include "DocumentModel.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>

#include <cstdio>
#include <cstring>

namespace {

// VmRSS or VmHWM of this process in KiB, from /proc; -1 when unknown.
long procStatusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int objects = argc > 2 ? std::atoi(argv[2]) : 200;
    if (pages <= 0 || objects <= 0) {
        std::fprintf(stderr, "usage: bench-document [pages] [objects-per-page] [font-file]\n");
        return 2;
    }
    const long rssStart = procStatusKiB("VmRSS");

    DocumentModel doc;
    int font = -1;
    if (argc > 3) {
        QFile file(QString::fromLocal8Bit(argv[3]));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            font = doc.addEmbeddedFont(bytes.constData(), int(bytes.size()), "Bench", "Bench", true, 1);
        }
    } else {
        font = doc.addQtFont(QStringLiteral("Bench"), QFont(QStringLiteral("Sans Serif")));
    }

    QElapsedTimer timer;
    timer.start();
    for (int p = 0; p < pages; ++p)
        doc.insertPage(595, 842, 0, 0, 595, 842, -1);
    const qint64 pagesMs = timer.restart();

    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString word = QStringLiteral("Quillmark");
    QList<glyph_pos_t> positions;
    QList<int> ids;
    for (int i = 0; i < word.size(); ++i) {
        glyph_pos_t g;
        g.x = 7.0 * i;
        g.y = 10;
        positions << g;
        ids << (i + 3);
    }
    // One build list for every page, as the loaders keep it.
    QList<PdfShape> built;
    for (int p = 0; p < pages; ++p) {
        DocumentModel::setBuildTarget(p, &built);
        for (int o = 0; o < objects; ++o) {
            const double x = 20 + (o % 20) * 27, y = 20 + (o / 20) * 80;
            switch (o % 10) {
            case 0:  // images
            {
                ImageRun run;
                run.rect = QRectF(x, y, 24, 24);
                run.image = image;
                run.placed = true;
                run.matrix = {24, 0, 0, 24, float(x), float(y)};
                doc.addImage(run, p);
                break;
            }
            case 1:
            case 2:
            case 3:  // text runs
            {
                TextRun run;
                run.lineWidth = 0.3;
                run.matrix = {10, 0, 0, 10, float(x), float(y)};
                run.box = QRect(QPoint(int(x), int(y)), QPoint(int(x) + 60, int(y) + 12));
                run.text = word;
                run.fill = Qt::black;
                run.stroke = Qt::black;
                run.fontIndex = font;
                run.positions = positions;
                run.glyphIds = ids;
                doc.addText(run, p);
                break;
            }
            default: {  // paths
                QPainterPath path;
                path.moveTo(x, y);
                path.lineTo(x + 20, y + 5);
                path.cubicTo(x + 25, y + 10, x + 5, y + 30, x, y + 20);
                path.closeSubpath();
                doc.addPathShape(nullptr, 1.0, -1, path, QPainterPath(), QBrush(Qt::yellow), QPen(Qt::blue), p);
                break;
            }
            }
        }
        DocumentModel::setBuildTarget(p, nullptr);
        doc.deliverBuilt(p, built);
        doc.updatePage(p);
    }
    const qint64 buildMs = timer.restart();
    const long rssBuilt = procStatusKiB("VmRSS");
    for (int p = 0; p < doc.pageCount(); ++p)
        doc.pageModel(p)->applyZoom(1.5);
    const qint64 zoomMs = timer.restart();

    const long rssEnd = procStatusKiB("VmRSS");
    const long peak = procStatusKiB("VmHWM");
    long shapes = 0;
    for (int p = 0; p < doc.pageCount(); ++p)
        shapes += doc.pageModel(p)->shapes.size();
    std::printf("pages %d, objects %ld (%d per page), font %s\n", doc.pageCount(), shapes, objects,
                font >= 0 ? "loaded" : "none");
    std::printf("create pages   %8lld ms\n", static_cast<long long>(pagesMs));
    std::printf("build objects  %8lld ms\n", static_cast<long long>(buildMs));
    std::printf("zoom 150 %%     %8lld ms\n", static_cast<long long>(zoomMs));
    std::printf("memory held    %8ld KiB (%.1f MiB; resident %ld -> %ld KiB, peak %ld KiB)\n",
                rssEnd - rssStart, (rssEnd - rssStart) / 1024.0, rssStart, rssEnd, peak);
    std::printf("held after build %6ld KiB (%.1f MiB, %.0f bytes per object; before the zoom)\n",
                rssBuilt - rssStart, (rssBuilt - rssStart) / 1024.0,
                shapes > 0 ? (rssBuilt - rssStart) * 1024.0 / double(shapes) : 0.0);
    std::printf("per object     %8.0f bytes held (record %zu bytes)\n",
                shapes > 0 ? (rssEnd - rssStart) * 1024.0 / double(shapes) : 0.0, sizeof(PdfShape));
    return 0;
}
