// quillmark-inspect print: loads the file into a document model as the
// editor does and prints it through the page printer (the window's print
// road) to a PDF writer. The writer works at screen resolution, as the
// window's printer does; its paper is the size of the first page printed,
// without margins, so that each sheet is that page. A range reaching past
// the last page is cut as the window's print is.

#include "InspectPrint.h"
#include "InspectLoad.h"

#include "DocumentModel.h"
#include "KeptProtection.h"
#include "PagePaint.h"
#include "PagePrint.h"
#include "PdfParser.h"
#include "QPDFParser.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QScreen>

#include <cstdio>

namespace {

bool parseRange(const QString& text, int* first, int* last)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 2) return false;
    bool ok1 = false, ok2 = false;
    *first = parts[0].toInt(&ok1, 10);
    *last = parts[1].toInt(&ok2, 10);
    return ok1 && ok2 && *first >= 1 && *last >= *first;
}

} // namespace

int inspectPrint(int argc, char** argv, const QStringList& args, const QString& password)
{
    QStringList plain;
    int first = 0, last = 0;
    bool usable = true;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pages") && i + 1 < args.size())
            usable = usable && parseRange(args[++i], &first, &last);
        else if (args[i].startsWith(QLatin1String("--")))
            usable = false;
        else
            plain << args[i];
    }
    if (!usable || plain.size() != 2) {
        std::fprintf(stderr, "usage: quillmark-inspect print FILE OUT.pdf [--pages A-B]\n");
        return 4;
    }
    inspectUseOffscreen();
    QGuiApplication app(argc, argv);
    DocumentModel document;
    QPDFParser loader(nullptr, 0);
    if (const int r = inspectIsXps(plain[0]) ? inspectLoadXps(document, plain[0], nullptr)
                                             : inspectLoad(document, loader, plain[0], password))
        return r;
    // A protected file prints only when its permissions allow it, as in the window.
    if (const auto kept = keptProtectionFor(loader.reader() ? loader.reader()->GetDecryptor() : nullptr, password)) {
        if (!kept->allowsPrinting()) {
            std::fprintf(stderr, "quillmark-inspect: %s\n", kept->printingRefusal().toLocal8Bit().constData());
            return 5;
        }
    }
    const PrintRange range = clampPrintRange(first, last, document.pageCount());
    if (range.isEmpty()) {
        std::fprintf(stderr, "quillmark-inspect: no page to print (the document has %d)\n", document.pageCount());
        return 5;
    }

    // The sheets go to a file beside the target, which replaces the target
    // only when something was printed.
    const QString target = plain[1];
    const QString partial = target + QStringLiteral(".printing");
    QFile::remove(partial);
    {
        QPdfWriter writer(partial);
        writer.setTitle(QFileInfo(plain[0]).fileName());
        if (QScreen* screen = QGuiApplication::primaryScreen())
            writer.setResolution(qRound(screen->logicalDotsPerInch()));
        const PageModel* firstPage = document.pageModel(range.first - 1);
        const QSizeF paper(firstPage->pageWidth, firstPage->pageHeight);
        writer.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        printPages(writer, range, [&document](int index, double zoom) {
            PageModel* page = document.pageModel(index);
            return page && page->loaded ? renderPageAtZoom(*page, zoom, PagePaintSettings(), QImage::Format_ARGB32)
                                        : QImage();
        });
    }
    const bool printed = QFileInfo(partial).size() > 0;
    if (!printed || (QFileInfo::exists(target) && !QFile::remove(target)) || !QFile::rename(partial, target)) {
        QFile::remove(partial);
        std::fprintf(stderr, "quillmark-inspect: cannot write %s\n", target.toLocal8Bit().constData());
        return 5;
    }
    return 0;
}
