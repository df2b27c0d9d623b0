#pragma once
// The document loader: opens one PDF file through PdfParser, adds one empty
// page per PDF page to the Document, and then, in the page loop (run by
// PdfThread), runs each page's content through the interpreter so that its
// drawings become page objects through the rendering device.
//
// One loader serves one road (open, import of pages, one page's content, page
// count) and is deleted by its owner afterwards; a stopped page loop is never
// resumed.
//
// Results: 0 read, 1 a password is needed or wrong, -1 the file cannot be
// read. No password is ever logged.

#include "PdfInfo.h"
#include "geometry.h"

#include <QObject>
#include <QString>
#include <QByteArray>

#include <atomic>

class Document;
class PdfObject;
struct ContentCursor;
class PdfParser;
class SplashQPainter;

class QPDFParser : public QObject {
    Q_OBJECT
public:
    QPDFParser(QObject* parent, int attachmentNumber);
    ~QPDFParser() override;

    // Not owned. Connects the loader's updatePage signal to the document's
    // updatePage (queued when the loop runs on another thread).
    void setDocument(Document* document);
    Document* document() const { return m_document; }
    SplashQPainter* device() const { return m_device; }
    PdfParser* reader() const { return m_reader; }

    // Results as above; a file without pages fails like an unreadable one.
    int open(const QString& fileName, const QString& password);
    // The page loop. Threads: it may run on a worker thread. It never
    // touches a document page: each page's objects are built into a list
    // the loop owns (Document::setBuildTarget), delivered to the document
    // at the page's end (Document::deliverPage), and updatePage(i) is
    // emitted; the page receives them on the GUI thread
    // (Document::updatePage). Exit() is emitted once at the end, finished
    // or stopped; a stopped page is not delivered.
    void loadPages();
    int importPages(const QString& fileName, const QString& password, int from, int to,
                    int insertAfter);
    // Runs page `pageIndex` of the file into the existing document page
    // `targetIndex`: 0, or -1 when the file cannot be read or the page does
    // not exist.
    int importPageContent(const QString& fileName, int pageIndex, int targetIndex);
    // The file's page count, or -1 when it cannot be read (a refused
    // password included).
    int openForPageCount(const QString& fileName, const QString& password);

    // Stops the page loop before the next page, or inside the current
    // page's content run (looked at every few thousand operators). Safe
    // from any thread.
    void abort() { m_abort.store(true); }
    bool aborted() const { return m_abort.load(); }

    // ---- per-page steps ----
    // Geometry of the current source page; with addPage, an empty page is
    // inserted into the document at `index`.
    void setupPage(bool addPage, int index);
    void computePageBox() { setupPage(false, 0); }
    // Runs the page's joined content streams; 0, or -1 when the run was
    // abandoned.
    int loadPageContent(int pageIndex);
    void beginPageRender();
    void endPageRender();

    // ---- stream helpers of the resource loaders ----
    // When obj is a stream, or a reference to one, copies the first `length`
    // bytes of its decoded data into buffer (the rest of the buffer is zeroed
    // when the data is shorter): 0, or -1 for anything else.
    int readStreamData(char* buffer, int length, PdfObject* obj);
    // When obj itself is a stream (references are not followed), fills the
    // cursor with a copy of its decoded data in a new[] array that the
    // cursor's owner frees with delete[]: 0, or -1 for anything else.
    int loadStreamBuffer(ContentCursor& cursor, PdfObject* obj);

    // /Rotate reduced modulo 360 to 0, 90, 180 or 270 (rounded down to a
    // quarter turn).
    static int normaliseRotation(int rotate);

    int attachmentNumber = 0;
    int startPage = 0;
    QString pageMode;
    QString programDir;
    PdfInfo documentInfo;

    // Current page geometry (read by tests and tools).
    double pageWidth() const { return m_pageWidth; }
    double pageHeight() const { return m_pageHeight; }
    int rotation() const { return m_rotation; }
    const float* cropRect() const { return m_crop; }
    // Matrix the content of the current page starts with: a translation that
    // brings a negative MediaBox origin to 0.
    matrix contentMatrix() const { return m_contentMatrix; }

signals:
    void updatePage(int index);
    void Exit();

private:
    // Creates the reader; the open result.
    int createReader(const QString& fileName, const QString& password);

    QString m_fileName;
    int m_annotationNumber = -1;
    int m_startIndex = -1;
    std::atomic<bool> m_abort{false};
    float m_crop[4] = {0, 0, 0, 0};   // left, top, right, bottom
    Document* m_document = nullptr;
    int m_sourceIndex = 0;
    int m_targetIndex = 0;
    int m_rotation = 0;
    PdfParser* m_reader = nullptr;
    QByteArray m_content;
    double m_mediaOrigin[2] = {0, 0};
    double m_pageWidth = 0;
    double m_pageHeight = 0;
    matrix m_contentMatrix = matrix_identity;
    SplashQPainter* m_device = nullptr;
};
