#pragma once
// The application's one top-level window: the form's actions and menus,
// the tool bars, the side panel (tabs "Pages", "Bookmarks", "Attachment",
// "Search") beside the page view, the form-fields message bar, the
// settings, and the blank and new documents.
//
// The window is built once by main, opens the command-line file (or a
// blank page) in its constructor, and writes the settings in its
// destructor. Slots named on_<action>_triggered are connected by name by
// the form. Features of later work (saving files, editing tools, dialogs)
// are reached through their actions, which stay disabled until those
// features exist (see unbuiltActions()).
//
// The window is the controller: its state is private. Others read it
// through accessors and change it through setters that do the whole change
// (setSettings hands the editing settings to the document and its pages);
// the tool bars' controls are found by object name.

#include "FileSettings.h"
#include "KeptProtection.h"
#include "ShellSettings.h"
#include "PdfBookmark.h"
#include "PdfShape.h"
#include "SearchResult.h"
#include "UpdateCheck.h"

#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QRect>
#include <QRgb>
#include <QSet>
#include <QString>

#include <functional>
#include <utility>
#include <optional>

namespace Ui {
class MainWindow;
}

class CredentialStore;
class PasswordOpenDialog;
class LoaderThread;
class PageLoop;
class QEventLoop;
class QAttachment;
class QBookmarksTree;
class Document;
class QAbstractButton;
class QAction;
class QComboBox;
class QDialog;
class QDoubleSpinBox;
class QKeyEvent;
class QtColorComboBox;
class QtFontComboBox;
class QThumbnailsList;
class SearchFormTab;
class SearchLineEdit;
class QGridLayout;
class QLabel;
class QMenu;
class QSpinBox;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class ScrollArea;
class TabWidget;

// What File > New creates: page size in points, page count and the
// contents box (left, top, right, bottom; inclusive).
struct NewDocumentValues {
    int width = 420;
    int height = 595;
    int count = 1;
    QRect contents{0, 0, 420, 595};
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // store: where the two default document passwords live; null means the
    // desktop's credential store.
    MainWindow(QWidget* parent, const QString& programDir, const QString& fileName,
               CredentialStore* store = nullptr);
    ~MainWindow() override;

    // ---- seams for what would block on a person (tests replace them) ----
    // Asks for the values of a new document; false when the user cancels.
    // The default runs the New Page dialog without its Position group.
    using NewDocumentPrompt = std::function<bool(NewDocumentValues*)>;
    void setNewDocumentPrompt(NewDocumentPrompt prompt) { m_newDocumentPrompt = std::move(prompt); }
    // Shows the password prompt of a protected PDF (its message line already
    // names the file) and returns its exec() result; null runs the dialog
    // modally. The entered password is read from the dialog.
    using PasswordPrompt = std::function<int(PasswordOpenDialog*)>;
    void setPasswordPrompt(PasswordPrompt prompt) { m_passwordPrompt = std::move(prompt); }
    // Asks for the file of Save As: given the proposed path and the filter
    // list, returns the chosen path (empty when cancelled) and sets the
    // chosen filter. The default runs QFileDialog::getSaveFileName.
    using SaveAsPrompt =
        std::function<QString(const QString& proposed, const QString& filters, QString* selectedFilter)>;
    void setSaveAsPrompt(SaveAsPrompt prompt) { m_saveAsPrompt = std::move(prompt); }
    // Answers the modified-document question (its text already set): the
    // button clicked, null for Escape. The default runs the box modally.
    using ModifiedPrompt = std::function<QAbstractButton*(QMessageBox*)>;
    void setModifiedPrompt(ModifiedPrompt prompt) { m_modifiedPrompt = std::move(prompt); }
    // Runs the dialog of a page operation, Document Properties, Print or
    // Settings and returns its result; null runs exec().
    using DialogRunner = std::function<int(QDialog*)>;
    void setRunDialog(DialogRunner runner) { m_runDialog = std::move(runner); }
    // How the image tool asks for a file (empty: cancelled); the default
    // runs the Open Image dialog.
    using ImageFilePrompt = std::function<QString(const QString& startPath)>;
    void setImageFilePrompt(ImageFilePrompt prompt) { m_imageFilePrompt = std::move(prompt); }

    // Whether fileName is a print hand-over: a name ending in "_printer"
    // that is a regular file (not a link) inside the user's temporary
    // folder and owned by the user. Any other file is opened by its type.
    static bool isPrinterHandOver(const QString& fileName);

    // ---- Help menu: update check and site links (MainWindowHelp.cpp) ----
    // Host of the update server and of the maker's site ("name" or
    // "name:port"; the build's QUILL_UPDATE_HOST at start); empty or not a
    // plain host name: no check is made and the links are off.
    void setUpdateHost(const QString& host);
    QString updateHost() const { return m_updateHost; }
    // The check of the Help menu and of the start (owned by the window).
    UpdateCheck* updateCheck() const { return m_updateCheck; }
    // The last answer handled.
    std::optional<UpdateCheck::Outcome> lastUpdateOutcome() const { return m_lastUpdateOutcome; }
    // Runs the boxes of the update check (the new-version question, the
    // up-to-date and not-set-up messages) and returns the button; null runs
    // exec().
    void setUpdatePrompt(std::function<int(QMessageBox*)> prompt) { m_updatePrompt = std::move(prompt); }
    // Opens a page of the site; null hands it to QDesktopServices.
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_urlOpener = std::move(opener); }
    // The automatic check, when the settings say it is due.
    void checkForUpdates();
    static int ownBuildNumber();

    // The actions whose features are not built yet; they stay disabled.
    static QStringList unbuiltActions();

    // ---- what the window shows --------------------------------------------
    // The form's actions and menus (built from the .ui file).
    const Ui::MainWindow& form() const { return *ui; }
    // The page view and the side panel's views (owned through their Qt
    // parents). The tool bars and their controls are found by object name
    // (the member's name).
    Document* document() const { return m_document; }
    TabWidget* sideTabs() const { return m_sideTabs; }
    QThumbnailsList* thumbnails() const { return m_thumbnails; }
    QBookmarksTree* bookmarksTree() const { return m_bookmarksTree; }
    QAttachment* attachments() const { return m_attachments; }
    SearchFormTab* searchTab() const { return m_searchTab; }
    // The box of the window's error and information messages.
    const QMessageBox& messageBox() const { return m_messageBox; }

    // ---- the open document -------------------------------------------------
    // The file the document was opened from or saved to (empty for a new
    // or blank document, and for a print hand-over).
    QString currentFile() const { return m_currentFile; }
    // The name the document goes by (title, print job, Save As proposal).
    QString documentName() const { return m_documentName; }
    bool isPdfFile() const { return m_isPdfFile; }
    bool isXpsFile() const { return m_isXpsFile; }
    // Whether the document holds changes not saved; set by real changes,
    // cleared by open, new, blank and a successful save.
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    // The file's information, protection and compression choices as the
    // next save writes them. Protection belongs to the document it was set
    // on: every document (opened, new, or the blank one after Close) starts
    // without the window's own protection; a protected file keeps its own
    // (keptProtection).
    const file_settings_t& fileSettings() const { return m_fileSettings; }
    void setFileSettings(const file_settings_t& settings) { m_fileSettings = settings; }
    // A protected file's protection, which every save keeps: opened with the
    // user password only, until the owner password is given in Document
    // Properties; with the owner password, until it is changed there
    // (KeptProtection.h). The status bar says so.
    const std::optional<KeptProtection>& keptProtection() const { return m_keptProtection; }
    // A print hand-over file opened as a modified document without a
    // current file (see isPrinterHandOver), and that file.
    bool isPrinterHandOverOpen() const { return m_printerHandOver; }
    QString printerFile() const { return m_printerFile; }
    // Set while a zoom change is applied: the scrolling it causes leaves the
    // note editors alone.
    bool isZoomFromWheel() const { return m_zoomFromWheel; }

    // ---- settings ------------------------------------------------------------
    const ShellSettings& settings() const { return m_settings; }
    // Takes the settings whole and hands the editing ones to the document
    // and its open pages; nothing is written until writeSettings().
    void setSettings(const ShellSettings& settings);

public slots:
    void on_actionNew_triggered(bool checked);
    void on_actionOpen_triggered(bool checked);
    void openFile();
    void newPDF();
    void on_actionExit_triggered(bool checked);
    void on_actionAbout_Quillmark_triggered(bool checked);
    void on_actionActual_Size_triggered(bool checked);
    void on_actionFirst_Page_triggered(bool checked);
    void on_actionPrevious_Page_triggered(bool checked);
    void on_actionNext_Page_triggered(bool checked);
    void on_actionLast_Page_triggered(bool checked);
    void on_actionMain_Tool_Bar_triggered(bool checked);
    void on_actionTools_Tool_Bar_triggered(bool checked);
    void on_actionFonts_Tool_Bar_triggered(bool checked);
    void on_actionForm_Fields_triggered(bool checked);
    void on_actionView_Tool_Bar_triggered(bool checked);
    void on_actionSave_As_Image_triggered(bool checked);
    void on_actionSave_as_Docx_triggered(bool checked);
    void on_actionHTML_triggered(bool checked);
    void on_actionCheck_for_Update_triggered(bool checked);
    void updateCheckFinished(UpdateCheck::Outcome outcome, int build);
    void on_actionHelp_triggered(bool checked);
    void on_actionSuggestions_triggered(bool checked);
    void on_actionQuillmark_on_the_Web_triggered(bool checked);
    // File > Print (MainWindowPrint.cpp); the dialog runs through runDialog.
    void on_actionPrint_triggered(bool checked);
    void on_actionSave_triggered(bool checked);
    void on_actionSave_As_triggered(bool checked);
    void on_actionClose_triggered(bool checked);
    void MenuOpen_triggered(QAction* action);

    // ---- tool bars and text formatting -----------------------------------
    void set_line_size(double value);
    void set_font_italic();
    void set_font_bold();
    void font_zoom_in(bool);
    void font_zoom_out(bool);
    void textColor(QColor);
    void textMode(int mode);
    void textFamily(QString);
    void setShapeFontFamily();
    void main_visibilityChanged(bool visible);
    void fonts_visibilityChanged(bool visible);
    void tools_visibilityChanged(bool visible);
    void forms_visibilityChanged(bool visible);
    void view_visibilityChanged(bool visible);
    void on_actionEnlarge_Size_triggered(bool checked);
    void on_actionReduce_Size_triggered(bool checked);

    // ---- editing modes, tools and edit commands ----------------------------
    void on_actionLock_Fields_triggered(bool checked);
    void on_actionEdit_Text_triggered(bool checked);
    void on_actionEdit_Document_triggered(bool checked);
    void on_actionSelect_Text_triggered(bool checked);
    void on_actionAdd_Text_triggered(bool checked);
    void on_actionAdd_Image_triggered(bool checked);
    void on_actionAdd_Check_box_triggered(bool checked);
    void on_actionAdd_Radio_triggered(bool checked);
    void on_actionAdd_Combo_box_triggered(bool checked);
    void on_actionAdd_List_box_triggered(bool checked);
    void on_actionAdd_Form_field_triggered(bool checked);
    void on_actionAddButton_triggered(bool checked);
    void on_actionSignature_Field_triggered(bool checked);
    void on_actionAdd_Link_triggered(bool checked);
    void on_actionAdd_Sticky_Note_triggered(bool checked);
    void on_actionHighlight_Text_triggered(bool checked);
    void on_actionStrikeOut_triggered(bool checked);
    void on_actionUnderline_triggered(bool checked);
    void on_actionUndo_triggered(bool checked);
    void on_actionRedo_triggered(bool checked);
    void on_actionCut_triggered(bool checked);
    void on_actionCopy_triggered(bool checked);
    void on_actionPaste_triggered(bool checked);
    void on_actionSelect_All_triggered(bool checked);
    void on_actionDelete_triggered(bool checked);
    void on_actionBring_To_Front_triggered(bool checked);
    void on_actionSend_to_Back_triggered(bool checked);
    void on_actionHighlight_Fields_triggered(bool on);
    void IsSelectedText();
    void IsUnSelected();
    void currentShapeChanged(const PdfShape& shape);
    void new_control(const PdfShape::Type& type, const QPoint& pos);
    void showMessage(const QString& text);
    // A passing note in the status bar, its lines joined: it takes no
    // keyboard and needs no answer.
    void showNote(const QString& text);
    // The model's pagesKeptWhole: the pages a load kept whole as the file has
    // them (and those it could only cut short) named once, in a box that
    // does not wait for its answer.
    void pagesKeptWhole(const QList<int>& keptWhole, const QList<int>& cutShort);

    // ---- navigation, zoom and scrolling -----------------------------------
    void Spin_valueChanged(int value);
    void zoom_currentIndexChanged(int index);
    void on_actionZoom_In_triggered(bool checked);
    void on_actionZoom_Out_triggered(bool checked);
    void scrollMouse(int delta);
    void MoveDoc(int dx, int dy);
    void scrollBy(int dy);

    // ---- search --------------------------------------------------------------
    void searchAll(QString text, bool caseSensitive);
    void searchRes(const QList<search_st_t> hits);
    void gotoSearchResult(int page, int shapeNo, QString text, bool caseSensitive, int position = -1);
    void findReturnPressed();
    void on_actionFind_triggered(bool checked);
    void on_actionFind_Next_triggered(bool checked);

    void updatePage(int page);
    void updateDoc();
    void needReloadDoc(int page);
    void PageChange();

    void hideMsgWindow();
    void tb_scrollArea_mouseRelease();
    void showContextMenuForTrl(QPoint pos);
    void scrollArea_trl_resizeEvent();
    void leftTabCurrentChanged(int);
    // Bookmark and attachment commands of the side panel
    // (MainWindowSidePanel.cpp).
    void act_bookmark_item_cliked(int page);
    // Add Bookmark: a new bookmark ("untitled", black, plain, going to page
    // 1) edited in the bookmark properties dialog; after OK it becomes the
    // last child of the selected bookmark (or the last top-level one).
    void pb_add_bookmark();
    void pb_delete_bookmark();
    // Bookmark Properties: the dialog edits a copy of the selected
    // bookmark's record; after OK a changed record goes back into it.
    void act_properties_bookmark(pdf_bookmarks bookmark);
    void editingFinishedAttach(QString text, int id);
    void deleteAttach(int id);
    // Page operations and Document Properties (MainWindowPageOps.cpp).
    void on_actionPage_layout_triggered(bool checked);
    void on_actionMove_Pages_triggered(bool checked);
    void on_actionRotate_Pages_triggered(bool checked);
    void on_actionDelete_Page_triggered(bool checked);
    void on_actionInsert_Page_triggered(bool checked);
    void on_actionImport_Page_s_triggered(bool checked);
    void on_actionExport_Page_s_triggered(bool checked);
    void on_actionProperties_triggered(bool checked);
    void on_actionDocument_Info_triggered(bool checked);
    // Settings (MainWindowPreferences.cpp).
    void on_actionPreferences_triggered(bool checked);
    // Formatted text (MainWindowFormattedText.cpp): the editor opened empty,
    // or with the clipboard pasted into it (a page's paste of text or HTML;
    // the text argument is not used, the editor reads the clipboard).
    void on_actionAdd_Formatted_Text_triggered(bool checked);
    void addClipboardText(const QString& text);

public:
    // ---- roads of this window ------------------------------------------
    void initBlankDocument();
    // Formatted text on the current page: the editor window over a picture
    // of the page, waited for; what it prints goes to the page it was opened
    // for (importFormattedText). Returns at once without a current page.
    void runFormattedTextEditor(bool pasteClipboard);
    // Places the objects of the first page of `pdfPath` (the editor's
    // printed page, 1 pt there is 1 pt here) on the page whose id is
    // `pageId`, as one undo step. False, with nothing changed, when no page
    // of the document has that id any more (deleted, or the document closed
    // or replaced) or the file gave no objects.
    bool importFormattedText(const QString& pdfPath, int pageId);
    // Opens a file by its ending ("pdf" or "xps", either case). Any other
    // existing file gives the blank document and the open-error message.
    void openFileByType(const QString& fileName);
    void openPdfFile(const QString& fileName);
    void openXPSFile(const QString& fileName);
    // Stops a running page loop and deletes the loader, PDF or XPS alike. It
    // waits for the loop's Exit() in a local event loop that takes no user
    // input (queued page hand-overs are delivered); a call made while a stop
    // waits returns at once. Pages already handed over stay.
    void stopLoading();
    // True from the start of a page loop until its loader's Exit().
    bool isLoading() const { return !m_loadStopped; }
    // The loader of the open document (a PDF or an XPS loader; null when
    // none) and the one thread that runs its page loop, reused for every
    // file. Both stay the window's.
    PageLoop* loader() const { return m_loader; }
    LoaderThread* loaderThread() const { return m_loaderThread; }
    void enabledDocActions(bool on);
    void enabledEditActions(bool on);
    void enabledFontActions(bool on);
    void enabledUndoRedoActions();
    // Ctrl held (true) or released: the document's multi-selection state,
    // the scroll area's wheel forwarding, the strip's modifier keys.
    void setDocumentModes(bool ctrlHeld);
    // Clears the armed insertion tool of every page (arrow cursor).
    void clearTools();
    // The fonts of the document list, added to the font box by name.
    void fillFontCombo();
    // A loader thread starts (true) or has ended (false) filling the pages:
    // the Document's guard and the actions that must wait for the load.
    void setLoadRunning(bool running);
    // The strip gets one slot per page of the document, loaded as the page.
    void syncThumbnails();
    void readSettings();
    void writeSettings();

    // ---- saving and closing ---------------------------------------------
    // Save and Save As; true when the document was written. On failure the
    // "Save failed" box has said why, the original file is untouched and the
    // document stays modified.
    bool saveDocument();
    bool saveDocumentAs();
    // The modified-document question before the document is replaced or
    // the window closes: true when the caller may go on (nothing to save,
    // saved, or the user chose to close without saving).
    bool checToSave();
    // Lets a running page loop finish, taking no user input meanwhile, so
    // that every page holds its content; then releases the loader.
    void finishLoading();
    // The name a file's backup takes beside it: the name cut at its last dot,
    // "_backup." and the suffix.
    static QString backupName(const QString& path);

    // ---- recent files ---------------------------------------------------
    void updateRecentFilesMenu();
    void addRecentFile(const QString& path);
    // The paths the menu lists, newest first.
    QStringList recentFiles() const;
    // The menu of recent files (it has no Qt parent, so it is not found by
    // name).
    QMenu* recentFilesMenu() const { return m_recentFilesMenu; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Scrolls to the position a zoom change returned. While Ctrl is held
    // the scroll area leaves its contents where they are when its bar
    // moves, so the document is brought to the bar's value here.
    void scrollToZoomedPosition(int position);
    // The common end of the PDF and XPS opening roads: loader becomes the
    // window's one loader (owned) and its page loop starts on the one thread.
    void startPageLoop(PageLoop* loader);
    // The loader's Exit(): the page loop has ended, finished or stopped.
    void pageLoopEnded();
    // The PDF loader's outlineReady(): the bookmark panel fills from the
    // outline the page loop read after the first page.
    void pdfOutlineReady();

    PageLoop* m_loader = nullptr;
    LoaderThread* m_loaderThread = nullptr;
    // True while no page loop is running (set again by the loader's Exit()).
    bool m_loadStopped = true;
    // The local event loop a stop waits in (no user input); null when no
    // stop is waiting. Exit() quits it.
    QEventLoop* m_stopWait = nullptr;
    // Running number of the attachments read from PDF documents, lent to
    // each PDF loader and taken back before it is deleted.
    int m_attachmentSerial = 0;

    void setUpHelpCommands();
    int runUpdateBox(QMessageBox* box);
    void openSitePage(const QString& path, const QString& query);
    void createToolbarsMenu();
    void createToolBars();
    void buildSidePanel();
    void buildMessageBar();
    void retranslateShell();
    void openCommandLineFile(const QString& fileName);
    // The failure road of every open: message, then the blank document.
    void openFailed();
    // Save as Image proposes baseName in the folder it proposed last.
    void proposeExportImageName(const QString& baseName);
    void clearDocument();
    void applyNewDocument(const NewDocumentValues& values);
    void applyEditingSettings();
    bool hasFormFields() const;
    // Writes the document to path through a temporary file beside it, as
    // an XPS package when asXps is set, else as PDF; true when path then
    // holds the new file.
    bool writeDocumentTo(const QString& path, bool asXps);
    // The DOCX and HTML roads: asks for the file (title, filter, ending),
    // waits for the pages and exports through the document.
    void exportDocument(const QString& title, const QString& filter, const QString& ending, bool docx);
    void showSaveFailed(const QString& path, const QString& reason);
    // A document without pages cannot be saved: says so and gives true.
    bool refuseSaveWithoutPages();
    void setActionOn(QAction* action, bool on);
    // The actions that need pages, the page actions and the edit and undo
    // states, computed again from the document.
    void refreshPageActions();
    // Every action reached from the document menus (submenus included).
    QList<QAction*> documentMenuActions() const;
    // The actions that change the page structure or read every page, which
    // wait while a load runs.
    QList<QAction*> loadSensitiveActions() const;
    void setModeChecks(QAction* checked);
    QString untitledName() const;

    // Runs the form-field properties dialog on a control's record (the
    // pages' properties editor); the dialog runs through execDialog.
    void editFormProperties(pdf_field_prop_t& record, const QVector<QString>& otherFieldNames);

    // ---- page operations (MainWindowPageOps.cpp) ------------------------
    int execDialog(QDialog* dialog);
    void showPlainMessage(const QString& text);
    // Lets a running page loop finish; false (with a message) when pages
    // still wait for their content.
    bool settlePages();
    void afterPagesTurnedOrMoved();
    QList<int> selectedPageIndexes() const;
    // The file whose passwords the user typed in Document Properties in
    // this session; stored passwords are never shown.
    std::optional<QString> passwordsTypedFor;
    // The options of the next PDF save: the window's record, with a kept
    // protection in place of its own.
    file_settings_t saveOptions() const;
    // False, with "Save failed" for path, when a kept protection cannot be
    // written again without the owner password.
    bool canKeepProtection(const QString& path);
    void setKeptProtection(std::optional<KeptProtection> kept);
    std::optional<KeptProtection> m_keptProtection;
    // Where a document starts: it has the protection it was opened with,
    // `kept` for a protected file and none otherwise. The window's own
    // protection (the flag and the passwords) is off, after the passwords
    // of the document that ends were remembered (rememberOwnPasswords).
    void startDocumentProtection(std::optional<KeptProtection> kept);
    // The passwords of the open document, when the user protected it
    // himself, become the ones offered to other documents.
    void rememberOwnPasswords();
    // The passwords last given to a document the user protected, kept
    // between runs (StoredPassword.h). Document Properties offers them to a
    // document without protection ("stored password kept"); they protect
    // it only when the user turns protection on there.
    QString m_offeredUserPassword;
    QString m_offeredOwnerPassword;
    QLabel* m_protectionNote = nullptr;

    // ---- seams (see their setters) -------------------------------------
    NewDocumentPrompt m_newDocumentPrompt;
    PasswordPrompt m_passwordPrompt;
    SaveAsPrompt m_saveAsPrompt;
    ModifiedPrompt m_modifiedPrompt;
    DialogRunner m_runDialog;
    ImageFilePrompt m_imageFilePrompt;
    std::function<int(QMessageBox*)> m_updatePrompt;
    std::function<void(const QUrl&)> m_urlOpener;

    // ---- update check ----------------------------------------------------
    QString m_updateHost;
    UpdateCheck* m_updateCheck = nullptr;
    // Set by Check for Update: an up-to-date answer is then shown.
    bool m_manualUpdateCheck = false;
    std::optional<UpdateCheck::Outcome> m_lastUpdateOutcome;

    // ---- the window's parts (built in the constructor) ----------------------
    Ui::MainWindow* ui = nullptr;
    QMessageBox m_messageBox;
    Document* m_document = nullptr;
    ScrollArea* scrollArea = nullptr;
    QSplitter* m_splitter = nullptr;
    TabWidget* m_sideTabs = nullptr;
    ScrollArea* scrollArea_trl = nullptr;
    QThumbnailsList* m_thumbnails = nullptr;
    QMenu* thumbnailsMenu = nullptr;
    QBookmarksTree* m_bookmarksTree = nullptr;
    QAttachment* m_attachments = nullptr;
    SearchFormTab* m_searchTab = nullptr;
    QWidget* documentPane = nullptr;
    QGridLayout* documentLayout = nullptr;
    QWidget* msgWindow = nullptr;
    QToolButton* highlightFieldsButton = nullptr;
    QToolBar* mainToolBar = nullptr;
    QToolBar* viewToolBar = nullptr;
    QToolBar* toolsToolBar = nullptr;
    QToolBar* fontsToolBar = nullptr;
    QToolBar* formFieldsBar = nullptr;
    QToolBar* findToolBar = nullptr;
    QMenu* toolbarsMenu = nullptr;
    QMenu* m_recentFilesMenu = nullptr;
    QAction* clearRecentAction = nullptr;
    QToolButton* openButton = nullptr;
    QComboBox* textModeCombo = nullptr;
    QAction* boldAction = nullptr;
    QAction* italicAction = nullptr;
    QAction* fontGrowAction = nullptr;
    QAction* fontShrinkAction = nullptr;
    QComboBox* zoomCombo = nullptr;
    QSpinBox* pageSpin = nullptr;
    QLabel* pageCountLabel = nullptr;
    QtFontComboBox* fontCombo = nullptr;
    QtColorComboBox* strokeColorCombo = nullptr;
    QtColorComboBox* fontColorCombo = nullptr;
    QDoubleSpinBox* lineWidthSpin = nullptr;
    SearchLineEdit* searchEdit = nullptr;

    // ---- state ---------------------------------------------------------------
    bool m_zoomFromWheel = false;
    // Set while a loader thread fills the pages (from the start of its page
    // loop to its Exit()): page operations, thumbnail moves and search wait.
    bool loadRunning = false;
    // False after Close (or a failed open) until a document is shown: the
    // actions of the document menus are off, shortcuts and tool buttons
    // included.
    bool documentActive = true;
    QString programDir;
    QString m_currentFile;
    QString m_documentName;
    QString openErrorText;
    QString m_printerFile;
    bool m_printerHandOver = false;
    bool m_modified = false;
    bool m_isPdfFile = false;
    bool m_isXpsFile = false;
    bool updatingControls = true;
    file_settings_t m_fileSettings;
    ShellSettings m_settings;

    QSet<QAction*> unbuilt;
    CredentialStore* credentials = nullptr;
    CredentialStore* ownCredentials = nullptr;
};
