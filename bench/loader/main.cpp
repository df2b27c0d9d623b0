// bench-loader FILE.pdf|FILE.xps [--password P] [--repeat N] [--first-page] [--peer]
//
// Opens the file through QPDFParser (or, for a name ending in "xps", the XPS
// loader) into a document model (no views), runs the page loop on its thread
// (the program's own road) and prints pages per
// second, the time to open, from the start of the open to the first page
// handed over and painted, and to load every page, the objects made and the
// peak resident memory. Diagnostics are counted, not printed. With --repeat
// the whole open and load runs N times and the best run is reported.
// Also reported: the font cache's loads and hit rate (PDF), the objects by
// kind with the bytes they hold (the record, glyph lists, text, paths and
// image pixels, counted by capacity; pixels shared by several objects
// counted once), the pictures held once and the objects sharing them (and
// those held apart with the same pixels as another, and the tiny ones), and
// the time spent running Type 3 glyph procedures, decoding images and
// rasterising transparency groups and soft masks.
//
// With --first-page (PDF) only the road to the first page is measured, as
// the window takes it: the open, the page loop started on its thread, page
// 1's objects received on this (GUI) thread and painted into an image by the
// page painter; the loop is then stopped. The best of 3 runs (or of N with
// --repeat) is printed with the open alone, and the first run by itself: it
// pays what a process pays once (fonts, caches), as the window's first open
// does; it is also given by step (the open, page 1 loaded on its thread,
// page 1 painted).
//
// Every run also reports the processor time of the whole process (both
// threads) and the page faults it took, which a busy machine changes far
// less than the wall time.
//
// With --peer, MuPDF's `mutool draw -F stext -o /dev/null FILE` (every page
// read into its text structure) and `mutool draw -r 72 -o /dev/null FILE`
// (every page drawn at 72 dpi) run once first, on page 1 alone with
// --first-page, and the figures are printed beside theirs as ratios.

#include "DocumentFontCache.h"
#include "DocumentModel.h"
#include "PagePaint.h"
#include "PdfThread.h"
#include "QPDFParser.h"
#include "SplashQPainter.h"
#ifdef QUILL_HAVE_XPS
#include "XpsParser.h"
#include "XpsThread.h"
#endif

#include <QGuiApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QMap>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

long g_messages = 0;
void countMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
    ++g_messages;
}

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;   // KiB on Linux
}

// Processor time and page faults of this process so far.
struct ProcessWork {
    double cpuMs = 0;
    long faults = 0;
};

ProcessWork processWork()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return {ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_minflt + usage.ru_majflt};
}

ProcessWork workSince(const ProcessWork& start)
{
    const ProcessWork now = processWork();
    return {now.cpuMs - start.cpuMs, now.faults - start.faults};
}

// One run of a peer program: wall and processor time and its own peak
// memory (spawned without copying this process, so that nothing of ours is
// counted in its figures).
struct PeerRun {
    bool ok = false;
    double ms = 0;
    double cpuMs = 0;
    long peakKiB = 0;
};

PeerRun runPeer(const QStringList& arguments)
{
    PeerRun r;
    std::vector<QByteArray> args{QByteArray("mutool")};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "mutool", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return r;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.ms = timer.nsecsElapsed() / 1e6;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    r.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    r.peakKiB = usage.ru_maxrss;
    return r;
}

// MuPDF on the same file: its text structure (the peer of loading into
// objects) and the pages drawn at 72 dpi; every page, or the first alone.
struct Peers {
    PeerRun stext, draw;
    QString pages;
};

Peers runPeers(const QString& file, bool firstPageOnly)
{
    Peers p;
    p.pages = firstPageOnly ? QStringLiteral("page 1") : QStringLiteral("every page");
    QStringList stext{QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("stext"),
                      QStringLiteral("-o"), QStringLiteral("/dev/null"), file};
    QStringList draw{QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("72"),
                     QStringLiteral("-o"), QStringLiteral("/dev/null"), file};
    if (firstPageOnly) {
        stext << QStringLiteral("1");
        draw << QStringLiteral("1");
    }
    p.stext = runPeer(stext);
    p.draw = runPeer(draw);
    return p;
}

void printPeers(const Peers& p, double ms, double cpuMs, long peakKiB)
{
    if (!p.stext.ok || !p.draw.ok) {
        std::printf("peer: mutool failed or is not installed\n");
        return;
    }
    const QByteArray pages = p.pages.toLatin1();
    std::printf("peer mutool draw -F stext (%s): %.2f ms (%.2f ms processor), peak %ld KiB; "
                "ratio time %.2fx (processor %.2fx), memory %.2fx\n",
                pages.constData(), p.stext.ms, p.stext.cpuMs, p.stext.peakKiB, ms / p.stext.ms,
                p.stext.cpuMs > 0 ? cpuMs / p.stext.cpuMs : 0.0, double(peakKiB) / double(p.stext.peakKiB));
    std::printf("peer mutool draw -r 72 (%s): %.2f ms (%.2f ms processor); ratio time %.2fx (processor %.2fx)\n",
                pages.constData(), p.draw.ms, p.draw.cpuMs, ms / p.draw.ms,
                p.draw.cpuMs > 0 ? cpuMs / p.draw.cpuMs : 0.0);
}

struct KindBytes {
    long count = 0;
    long long bytes = 0;
};

// Glyphs held by text objects and the bytes their lists hold.
struct GlyphBytes {
    long long glyphs = 0;
    long long bytes = 0;
};

// The pictures the objects hold: each picture's pixel bytes and how many
// objects hold it.
struct HeldPicture {
    long long bytes = 0;
    long objects = 0;
    QByteArray content;   // size, format and pixels' digest
    bool tiny = false;    // at most 2 by 2 pixels
};

// Bytes one object holds, by capacity; a picture shared by several objects
// is counted with the first.
long long shapeBytes(const PdfShape& s, QHash<qint64, HeldPicture>& pictures)
{
    long long n = sizeof(PdfShape);
    n += s.glyphPositions.heapBytes() + s.glyphIds.heapBytes();
    n += (long long)s.text.capacity() * 2 + (long long)s.objectId.capacity() * 2;
    n += (long long)(s.unzoomedPath.elementCount() + s.unzoomedClipPath.elementCount())
         * sizeof(QPainterPath::Element);
    if (!s.image.isNull()) {
        HeldPicture& held = pictures[s.image.cacheKey()];
        if (held.objects++ == 0) {
            held.bytes = s.image.sizeInBytes();
            n += held.bytes;
            QCryptographicHash digest(QCryptographicHash::Sha1);
            for (int y = 0; y < s.image.height(); ++y)
                digest.addData(QByteArrayView(reinterpret_cast<const char*>(s.image.constScanLine(y)),
                                              s.image.bytesPerLine()));
            held.content = QByteArray::number(s.image.width()) + 'x' + QByteArray::number(s.image.height()) + ':'
                           + QByteArray::number(int(s.image.format())) + ':' + digest.result();
            held.tiny = s.image.width() <= 2 && s.image.height() <= 2;
        }
    }
    return n;
}

// What sharing saves: the pictures held once, the objects holding them, and
// of those the pictures that more than one object holds.
struct PictureSharing {
    long pictures = 0, objects = 0;
    long long bytes = 0;
    long sharedPictures = 0, sharingObjects = 0;
    long long sharedBytes = 0, bytesIfOwn = 0;
    // Pictures held apart whose pixels are another's, and their bytes; the
    // pictures of at most 2 by 2 pixels.
    long sameContent = 0;
    long long sameContentBytes = 0;
    long tiny = 0;
};

PictureSharing pictureSharing(const QHash<qint64, HeldPicture>& pictures)
{
    PictureSharing r;
    QSet<QByteArray> contents;
    for (const HeldPicture& p : pictures) {
        if (contents.contains(p.content)) {
            ++r.sameContent;
            r.sameContentBytes += p.bytes;
        }
        contents.insert(p.content);
        r.tiny += p.tiny ? 1 : 0;
        ++r.pictures;
        r.objects += p.objects;
        r.bytes += p.bytes;
        r.bytesIfOwn += p.bytes * p.objects;
        if (p.objects > 1) {
            ++r.sharedPictures;
            r.sharingObjects += p.objects;
            r.sharedBytes += p.bytes;
        }
    }
    return r;
}

// The first page as the view shows it at 100 %.
void paintFirstPage(DocumentModel& document)
{
    if (PageModel* page = document.pageModel(0))
        renderPageAtZoom(*page, 1.0, PagePaintSettings());
}

struct Result {
    int status = 0;
    int pages = 0;
    long objects = 0;
    long fontLoads = 0, fontHits = 0, fontFailures = 0;
    QMap<QString, KindBytes> kinds;
    GlyphBytes glyphs;
    PictureSharing pictures;
    DrawingWork drawing;
    double openMs = 0;
    double firstPaintMs = -1;
    double loadMs = 0;
    ProcessWork work;           // open and load
};

Result runOnce(const QString& file, const QString& password)
{
    Result r;
    DocumentModel document;
    QPDFParser loader(nullptr, 0);
    // Fonts and CMaps beside the program, so text is loaded as in the editor.
    loader.programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    loader.setDocument(&document);
    QElapsedTimer timer, sinceOpen;
    const ProcessWork start = processWork();
    timer.start();
    sinceOpen.start();
    r.status = loader.open(file, password);
    r.openMs = timer.nsecsElapsed() / 1e6;
    if (r.status != 0)
        return r;
    PdfThread thread;
    QEventLoop loop;
    QObject::connect(&loader, &QPDFParser::Exit, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // Connected after the document's own hand-over, so page 0 has its
    // objects here; painted as the view would paint it.
    QObject::connect(&loader, &QPDFParser::updatePage, &loop, [&](int i) {
        if (i != 0 || r.firstPaintMs >= 0)
            return;
        paintFirstPage(document);
        r.firstPaintMs = sinceOpen.nsecsElapsed() / 1e6;
    });
    timer.restart();
    thread.startLoading(&loader);
    loop.exec();
    thread.wait();
    r.loadMs = timer.nsecsElapsed() / 1e6;
    r.work = workSince(start);
    r.pages = document.pageCount();
    QHash<qint64, HeldPicture> pictures;
    for (int i = 0; i < r.pages; ++i) {
        const PageModel* page = document.pageModel(i);
        r.objects += page->shapes.size();
        for (const PdfShape& s : page->shapes) {
            KindBytes& k = r.kinds[PdfShape::typeName(s.type)];
            ++k.count;
            k.bytes += shapeBytes(s, pictures);
            r.glyphs.glyphs += s.glyphPositions.size();
            r.glyphs.bytes += s.glyphPositions.heapBytes() + s.glyphIds.heapBytes();
        }
    }
    r.pictures = pictureSharing(pictures);
    if (loader.device())
        r.drawing = loader.device()->work;
    r.fontLoads = loader.fontCache().loads();
    r.fontHits = loader.fontCache().hits();
    r.fontFailures = loader.fontCache().failedLoads();
    return r;
}

struct FirstPage {
    int status = 0;
    double openMs = 0;
    double firstObjectsMs = -1;   // page 1's objects received, before painting
    double firstPaintMs = -1;
    ProcessWork work;           // to the first page painted
};

FirstPage runFirstPage(const QString& file, const QString& password)
{
    FirstPage r;
    DocumentModel document;
    QPDFParser loader(nullptr, 0);
    loader.programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    loader.setDocument(&document);
    QElapsedTimer sinceOpen;
    const ProcessWork start = processWork();
    sinceOpen.start();
    r.status = loader.open(file, password);
    r.openMs = sinceOpen.nsecsElapsed() / 1e6;
    if (r.status != 0)
        return r;
    PdfThread thread;
    QEventLoop loop;
    QObject::connect(&loader, &QPDFParser::Exit, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(&loader, &QPDFParser::updatePage, &loop, [&](int i) {
        if (i != 0 || r.firstPaintMs >= 0)
            return;
        r.firstObjectsMs = sinceOpen.nsecsElapsed() / 1e6;
        paintFirstPage(document);
        r.firstPaintMs = sinceOpen.nsecsElapsed() / 1e6;
        r.work = workSince(start);
        // The rest of the document is not measured.
        thread.stopProcess();
    });
    thread.startLoading(&loader);
    loop.exec();
    thread.wait();
    return r;
}

#ifdef QUILL_HAVE_XPS
Result runOnceXps(const QString& file)
{
    Result r;
    DocumentModel document;
    xpsParser loader(nullptr);
    QElapsedTimer timer, sinceOpen;
    const ProcessWork start = processWork();
    timer.start();
    sinceOpen.start();
    r.status = loader.open(file, &document) ? 0 : 2;
    r.openMs = timer.nsecsElapsed() / 1e6;
    if (r.status != 0)
        return r;
    XpsThread thread;
    QEventLoop loop;
    QObject::connect(&loader, &xpsParser::Exit, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(&loader, &xpsParser::updatePage, &loop, [&](int i) {
        document.updatePage(i);
        if (i != 0 || r.firstPaintMs >= 0)
            return;
        paintFirstPage(document);
        r.firstPaintMs = sinceOpen.nsecsElapsed() / 1e6;
    });
    timer.restart();
    thread.startLoading(&loader);
    loop.exec();
    thread.wait();
    r.loadMs = timer.nsecsElapsed() / 1e6;
    r.work = workSince(start);
    r.pages = document.pageCount();
    for (int i = 0; i < r.pages; ++i)
        r.objects += document.pageModel(i)->shapes.size();
    return r;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString file, password;
    int repeat = 0;
    bool firstPage = false;
    bool peer = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--first-page")) { firstPage = true; continue; }
        if (a == QLatin1String("--peer")) { peer = true; continue; }
        if (a == QLatin1String("--password") && i + 1 < argc) password = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--repeat") && i + 1 < argc) repeat = qMax(1, atoi(argv[++i]));
        else file = a;
    }
    if (file.isEmpty() || (firstPage && file.right(3).toLower() == QLatin1String("xps"))) {
        std::fprintf(stderr, "usage: bench-loader FILE.pdf|FILE.xps [--password P] [--repeat N] [--peer]\n"
                             "       bench-loader FILE.pdf --first-page [--password P] [--repeat N] [--peer]\n");
        return 4;
    }
    // The peer runs before anything of ours is set up: a program started
    // from this process is charged the memory this process holds then.
    const Peers peers = peer ? runPeers(file, firstPage) : Peers();
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(countMessage);
    if (firstPage) {
        const int runs = repeat > 0 ? repeat : 3;
        FirstPage best, first;
        for (int k = 0; k < runs; ++k) {
            const FirstPage r = runFirstPage(file, password);
            if (r.status != 0) {
                std::fprintf(stderr, "bench-loader: open failed (%d)\n", r.status);
                return r.status == 1 ? 1 : 2;
            }
            if (k == 0)
                first = r;
            if (k == 0 || r.firstPaintMs < best.firstPaintMs)
                best = r;
        }
        std::printf("file: %s\n", file.toLocal8Bit().constData());
        std::printf("open: %.2f ms\n", best.openMs);
        std::printf("open to first page painted: %.2f ms (best of %d), %.2f ms processor, %ld page faults\n",
                    best.firstPaintMs, runs, best.work.cpuMs, best.work.faults);
        std::printf("first run: open %.2f ms, first page painted %.2f ms, %.2f ms processor, %ld page faults\n",
                    first.openMs, first.firstPaintMs, first.work.cpuMs, first.work.faults);
        std::printf("first run by step: open %.2f ms, page 1 loaded %.2f ms, painted %.2f ms\n", first.openMs,
                    first.firstObjectsMs - first.openMs, first.firstPaintMs - first.firstObjectsMs);
        std::printf("peak RSS: %ld KiB\n", peakRssKiB());
        if (peer)
            printPeers(peers, best.firstPaintMs, best.work.cpuMs, peakRssKiB());
        return 0;
    }
    repeat = qMax(1, repeat);
    Result best;
    for (int k = 0; k < repeat; ++k) {
#ifdef QUILL_HAVE_XPS
        const Result r = file.right(3).toLower() == QLatin1String("xps") ? runOnceXps(file) : runOnce(file, password);
#else
        const Result r = runOnce(file, password);
#endif
        if (r.status != 0) {
            std::fprintf(stderr, "bench-loader: open failed (%d)\n", r.status);
            return r.status == 1 ? 1 : 2;
        }
        if (k == 0 || r.openMs + r.loadMs < best.openMs + best.loadMs)
            best = r;
    }
    const double seconds = (best.openMs + best.loadMs) / 1000.0;
    std::printf("file: %s\n", file.toLocal8Bit().constData());
    std::printf("pages: %d  objects: %ld  diagnostics: %ld\n", best.pages, best.objects, g_messages);
    std::printf("open: %.2f ms  load: %.2f ms  total: %.2f ms\n", best.openMs, best.loadMs,
                best.openMs + best.loadMs);
    std::printf("processor: %.2f ms (both threads)  page faults: %ld\n", best.work.cpuMs, best.work.faults);
    std::printf("open to first page painted: %.2f ms\n", best.firstPaintMs);
    std::printf("pages/s: %.1f\n", seconds > 0 ? best.pages / seconds : 0.0);
    const long lookups = best.fontLoads + best.fontHits + best.fontFailures;
    std::printf("fonts: %ld loaded, %ld failed, %ld found again (hit rate %.1f%%)\n", best.fontLoads,
                best.fontFailures, best.fontHits, lookups > 0 ? 100.0 * best.fontHits / lookups : 0.0);
    std::printf("object record: %zu bytes, glyphs: %lld holding %.1f bytes each (positions and ids)\n",
                sizeof(PdfShape), best.glyphs.glyphs,
                best.glyphs.glyphs ? double(best.glyphs.bytes) / best.glyphs.glyphs : 0.0);
    for (auto it = best.kinds.cbegin(); it != best.kinds.cend(); ++it)
        std::printf("  %-14s %8ld objects  %10.1f MB  %8.0f bytes/object\n", qPrintable(it.key()), it->count,
                    it->bytes / 1048576.0, it->count ? double(it->bytes) / it->count : 0.0);
    const PictureSharing& p = best.pictures;
    std::printf("pictures: %ld held once, %.1f MB, by %ld objects; %ld of them shared by %ld objects "
                "(%.1f MB held once, %.1f MB if each object held its own copy)\n",
                p.pictures, p.bytes / 1048576.0, p.objects, p.sharedPictures, p.sharingObjects,
                p.sharedBytes / 1048576.0, p.bytesIfOwn / 1048576.0);
    std::printf("pictures held apart with the pixels of another: %ld (%.1f MB); of at most 2x2 pixels: %ld\n",
                p.sameContent, p.sameContentBytes / 1048576.0, p.tiny);
    const DrawingWork& w = best.drawing;
    std::printf("Type 3 procedures: %.2f ms, %ld run, %ld glyphs repeated from an earlier run\n",
                w.type3Nanos / 1e6, w.type3Runs, w.type3Repeats);
    std::printf("image decoding: %.2f ms, %ld images\n", w.imageNanos / 1e6, w.imagesDecoded);
    std::printf("groups and soft masks: %.2f ms rasterising, %ld begun\n", w.groupNanos / 1e6, w.groups);
    std::printf("peak RSS: %ld KiB\n", peakRssKiB());
    if (peer)
        printPeers(peers, best.openMs + best.loadMs, best.work.cpuMs, peakRssKiB());
    return 0;
}
