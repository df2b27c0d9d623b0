#pragma once
// Opening an XPS package into a Document the way the window does: open on
// this thread, the page loop on the XPS loader thread, pages handed over
// here as they are announced. For the XPS reading tests.

#include "hang_bound.h"
#include "DocPage.h"
#include "Document.h"
#include "XpsParser.h"
#include "XpsThread.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

struct XpsLoad {
    std::unique_ptr<Document> document = std::make_unique<Document>(nullptr, 800, 600, QString());
    std::unique_ptr<xpsParser> loader = std::make_unique<xpsParser>(nullptr);
    QList<int> announced;
    bool opened = false;

    // Opens and, when that worked, runs the page loop to its Exit().
    bool load(const QString& file)
    {
        QObject::connect(loader.get(), &xpsParser::updatePage, document.get(), [this](int i) {
            announced << i;
            document->updatePage(i);
        });
        opened = loader->open(file, document->model());
        if (!opened)
            return false;
        XpsThread thread;
        QSignalSpy exits(loader.get(), &xpsParser::Exit);
        thread.startLoading(loader.get());
        // Exit() reaches the spy on the loader thread, possibly before the
        // wait begins.
        if (exits.isEmpty())
            exits.wait(kHangMs);
        thread.wait();
        QCoreApplication::processEvents();
        return exits.size() == 1;
    }

    const QList<PdfShape>& shapes(int page) const { return document->page(page)->model().shapes; }
};
