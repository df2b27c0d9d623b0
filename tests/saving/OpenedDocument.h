// A fixture opened the way the window opens a file: a document view over its
// model, the PDF loader on its own thread, every page loaded before the
// constructor returns. result is the loader's open status (0: opened).
#pragma once

#include "DocPage.h"
#include "Document.h"
#include "PdfThread.h"
#include "QPDFParser.h"

#include <QEventLoop>
#include <QString>

struct OpenedDocument {
    Document document {nullptr, 800, 600, QString()};
    QPDFParser loader {nullptr, 0};
    int result = -1;
    explicit OpenedDocument(const QString& file)
    {
        loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);
        loader.setDocument(document.model());
        result = loader.open(file, QString());
        if (result != 0)
            return;
        PdfThread thread;
        QEventLoop loop;
        QObject::connect(&loader, &QPDFParser::Exit, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        thread.startLoading(&loader);
        loop.exec();
        thread.wait();
    }
};

// The index of the page's first text object whose trimmed text is `text`,
// or -1.
inline int findText(const DocPage* page, const QString& text)
{
    const QList<PdfShape>& shapes = page->model().shapes;
    for (int i = 0; i < shapes.size(); ++i)
        if (shapes[i].type == PdfShape::Text && shapes[i].text.trimmed() == text)
            return i;
    return -1;
}
