// bench-save IN.pdf OUT.pdf [--password P] [--generate PAGES]
//
// The save road end to end on one file: open through QPDFParser into a
// document model (no widgets), run the page loop to its end on PdfThread,
// then savePdf of the whole model. Prints the load and save times,
// the peak resident memory of this process, and the same for `qpdf IN
// OUT.qpdf.pdf` run once on the same file, with the ratios.
//
// --generate PAGES first writes IN as a document of that many A4 pages, each
// holding 2,000 filled squares, so that a large input needs no download.

#include "bench_load.h"
#include "bench_stats.h"
#include "DocumentSave.h"

#include "DocumentModel.h"
#include "PdfThread.h"
#include "QPDFParser.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <sys/resource.h>

namespace {

bool generate(const QString& path, int pages)
{
    QByteArray content;
    for (int i = 0; i < 2000; ++i) {
        const int x = 10 + (i % 50) * 11, y = 10 + (i / 50) % 70 * 11;
        content += QByteArray::number(x) + ' ' + QByteArray::number(y) + " 8 8 re f\n";
    }
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", QByteArray()};
    QByteArray kids;
    for (int p = 0; p < pages; ++p) {
        const int page = 3 + 2 * p;
        kids += QByteArray::number(page) + " 0 R ";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << >> /Contents " +
                       QByteArray::number(page + 1) + " 0 R >>";
        objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray out = "%PDF-1.4\n";
    QList<qint64> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qint64 xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return f.write(out) == out.size();
}

long childPeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString password;
    int generatePages = 0;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--password") && i + 1 < args.size())
            password = args[++i];
        else if (args[i] == QLatin1String("--generate") && i + 1 < args.size())
            generatePages = args[++i].toInt();
        else
            files << args[i];
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: bench-save IN.pdf OUT.pdf [--password P] [--generate PAGES]\n");
        return 2;
    }
    if (generatePages > 0 && !generate(files[0], generatePages)) {
        std::fprintf(stderr, "bench-save: cannot write %s\n", qPrintable(files[0]));
        return 1;
    }
    qInstallMessageHandler(countMessage);

    // qpdf first, while this process is small: a child's peak memory counts
    // what it inherited before it started qpdf.
    QElapsedTimer timer;
    timer.start();
    const int qpdfStatus = QProcess::execute(QStringLiteral("qpdf"),
                                             {files[0], files[1] + QStringLiteral(".qpdf.pdf")});
    const double qpdfMs = timer.nsecsElapsed() / 1e6;
    const long qpdfPeak = childPeakRssKiB();

    DocumentModel document;
    double loadMs = 0;
    if (!loadWhole(document, files[0], password, loadMs)) {
        std::fprintf(stderr, "bench-save: cannot open %s\n", qPrintable(files[0]));
        return 1;
    }
    const long loadedPeak = peakRssKiB();

    timer.restart();
    file_settings_t options;
    const PdfSaveResult saved = savePdf(document, files[1], options, -1, -1);
    const double saveMs = timer.nsecsElapsed() / 1e6;
    if (!saved.saved) {
        std::fprintf(stderr, "bench-save: save failed: %s\n", qPrintable(saved.error));
        return 1;
    }
    const long ownPeak = peakRssKiB();

    std::printf("pages          %d\n", document.pageCount());
    std::printf("load           %.0f ms, peak %ld KiB\n", loadMs, loadedPeak);
    std::printf("save           %.0f ms\n", saveMs);
    std::printf("open+save      %.0f ms, peak %ld KiB (%ld diagnostics)\n", loadMs + saveMs, ownPeak, g_messages);
    if (qpdfStatus == 0 || qpdfStatus == 3) {
        std::printf("qpdf           %.0f ms, peak %ld KiB\n", qpdfMs, qpdfPeak);
        std::printf("ratio          time %.1fx, memory %.1fx\n", (loadMs + saveMs) / qpdfMs,
                    double(ownPeak) / double(qpdfPeak));
    } else {
        std::printf("qpdf           failed (%d)\n", qpdfStatus);
    }
    return 0;
}
