#pragma once
// The formatted-text window: a separate top-level window in which the user
// types and formats rich text over a picture of the current page. Its only
// result is a file: Apply prints the text as one PDF page, at 96 dpi without
// margins, so that one pixel of the text (and of the page picture) is 0.75 pt
// on that page; the caller then takes the page's objects into its document.
// The text can also be opened from and saved to HTML files.
//
// Use by a caller that places the text on a page:
//   QTemporaryDir folder;                 // private, owned by the caller
//   QHtmlFormEditor editor;
//   editor.setOutputFolder(folder.path());
//   editor.setPage(pagePicture, pageSizeInPoints);
//   if (fromClipboard) editor.paste();
//   const QString pdf = editor.run();     // empty: nothing to place
//
// The window is application-modal while shown. GUI thread only.

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <QWidget>

class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QTextEditor;
class QToolBar;
namespace Ui {
class QHTMLFormEditor;
}

class QHtmlFormEditor : public QWidget {
    Q_OBJECT
public:
    explicit QHtmlFormEditor(QWidget* parent = nullptr);
    ~QHtmlFormEditor() override;

    // Where Apply prints; the caller sets it before the window is shown.
    QString pdfOutputPath;

    // ---- what the caller uses ----
    // Apply prints to a file of a fixed name in `folder`, a private folder
    // the caller owns and removes.
    void setOutputFolder(const QString& folder);
    // Stores the page picture, hidden until "View current PDF" is checked.
    void setPageImage(const QImage& image);
    // Sizes the window for a page of `pageSize` points and stores its
    // picture (rendered at 96 pixels per inch).
    void setPage(const QImage& picture, const QSizeF& pageSize);
    // The window size for a page of `pageSize` points: 1.33 pixels per
    // point, 80 more pixels in height for the tool bars, each side at most
    // 800.
    static QSize windowSizeForPage(const QSizeF& pageSize);
    // Pastes the clipboard (text or HTML) into the text.
    void paste();
    void centerOnScreen();
    // Shows the window, waits until the user applies or closes it, and
    // returns the path of the PDF that Apply printed: empty when the window
    // was closed without printing. A file left at the path from before is
    // removed first.
    QString run();

    // ---- the commands without their dialogs ----
    // Opens an HTML (or plain text) file: false, with the text unchanged,
    // when it is missing, unreadable or past the size bound. A loaded file
    // counts as modified.
    bool load(const QString& fileName);
    // Writes the text as HTML, ".html" appended unless the name ends in
    // ".htm" or ".html". The file is replaced only once it is written whole;
    // on failure a "Save failed" box says so, and the text stays modified.
    bool saveHtml(const QString& fileName);
    // Prints the text to pdfOutputPath and clears the modified flag: false
    // (flag kept, a box says why) when the file could not be written.
    bool printToPdf();

    QTextEditor* textEditor() const { return m_textEdit; }
    QAction* applyAction() const { return m_actionApply; }
    QAction* boldAction() const { return m_actionBold; }
    QAction* italicAction() const { return m_actionItalic; }
    QAction* underlineAction() const { return m_actionUnderline; }
    QAction* pasteAction() const { return m_actionPaste; }
    QComboBox* sizeCombo() const { return m_comboSize; }
    QFontComboBox* familyCombo() const { return m_comboFont; }
    QString currentFileName() const { return m_fileName; }

public slots:
    void fileOpen();
    // Apply: prints the text and closes the window.
    void fileSave();
    bool fileSaveAs();
    void textBold();
    void textUnderline();
    void textItalic();
    void textFamily(const QString& family);
    void textSize(const QString& pointSize);
    // 0 takes the paragraph out of its list; 1..8 the list styles of the
    // style box (disc, circle, square, decimal, alpha lower and upper, roman
    // lower and upper).
    void textStyle(int styleIndex);
    void textColor();
    void textAlign(QAction* action);
    void currentCharFormatChanged(const QTextCharFormat& format);
    void cursorPositionChanged();
    void clipboardDataChanged();
    void drawSourcePdf();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupToolBars();
    void applyCharFormat(const QTextCharFormat& format);
    void fontChanged(const QFont& font);
    void updateColorIcon(const QColor& color);
    void updateAlignmentActions(Qt::Alignment alignment);
    void setCurrentFileName(const QString& fileName);
    bool maybeSave();

    Ui::QHTMLFormEditor* m_form = nullptr;
    QTextEditor* m_textEdit = nullptr;
    QString m_fileName;

    QAction* m_actionApply = nullptr;
    QAction* m_actionOpen = nullptr;
    QAction* m_actionSaveAs = nullptr;
    QAction* m_actionUndo = nullptr;
    QAction* m_actionRedo = nullptr;
    QAction* m_actionCut = nullptr;
    QAction* m_actionCopy = nullptr;
    QAction* m_actionPaste = nullptr;
    QAction* m_actionBold = nullptr;
    QAction* m_actionItalic = nullptr;
    QAction* m_actionUnderline = nullptr;
    QAction* m_actionAlignLeft = nullptr;
    QAction* m_actionAlignCenter = nullptr;
    QAction* m_actionAlignRight = nullptr;
    QAction* m_actionAlignJustify = nullptr;
    QAction* m_actionTextColor = nullptr;
    QAction* m_actionViewPdf = nullptr;
    QActionGroup* m_alignGroup = nullptr;
    QComboBox* m_comboStyle = nullptr;
    QFontComboBox* m_comboFont = nullptr;
    QComboBox* m_comboSize = nullptr;
};
