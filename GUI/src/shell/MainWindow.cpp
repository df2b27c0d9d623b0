// Construction, layout, language change and teardown of the main window.

#include "MainWindow.h"

#include "QAttachment.h"
#include "QBookmarksTree.h"

#include "Document.h"
#include "KeychainStore.h"
#include "NewPageDialog.h"
#include "PageNeighbours.h"
#include "LoaderThread.h"
#include "QThumbnailsList.h"
#include "SearchFormTab.h"
#include "ProductInfo.h"
#include "ScrollArea.h"
#include "StickyNoteDlg.h"
#include "Startup.h"
#include "TabWidget.h"
#include "ui_MainWindow.h"

#include <QCursor>
#include <QFileDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>

// Builds the window in dependency order: the form, the document, the toolbars, the splitter with
// side panel and document pane, then settings and the file to open. A store passed in stays the
// caller's; with a null store the window makes one of its own and deletes it in the destructor.
MainWindow::MainWindow(QWidget* parent, const QString& programDir, const QString& fileName,
                       CredentialStore* store)
    : QMainWindow(parent), ui(new Ui::MainWindow), programDir(programDir), credentials(store)
{
    initShellResources();
    if (!credentials) {
        ownCredentials = new KeychainStore(QString::fromLatin1(g_productName));
        credentials = ownCredentials;
    }
    m_newDocumentPrompt = [](NewDocumentValues* values) {
        NewPageDialog dialog(nullptr);
        dialog.setWindowTitle(tr("Create a new blank PDF"));
        dialog.hidePosition();
        // A cancelled dialog returns before values is written, so the caller's values stay as they
        // were.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        dialog.getDocumentValues(values->width, values->height, values->count, values->contents);
        return true;
    };

    ui->setupUi(this);
    setWindowTitle(QString::fromLatin1(g_productName));

    // Made without a parent; the scroll area takes it over in setWidget below. It has to exist
    // before buildSidePanel, which connects to its model and hands it to the thumbnails and
    // attachments.
    m_document = new Document(nullptr, 600, 800, programDir);
    connect(m_document, &Document::needReloadDoc, this, &MainWindow::needReloadDoc);
    connect(m_document, &Document::pageChange, this, &MainWindow::PageChange);
    connect(m_document, &Document::currentShapeChanged, this, &MainWindow::currentShapeChanged);
    connect(m_document, &Document::isSelectedText, this, &MainWindow::IsSelectedText);
    connect(m_document, &Document::isUnSelected, this, &MainWindow::IsUnSelected);
    connect(m_document, &Document::add_new_control, this, &MainWindow::new_control);
    m_document->setFormPropertiesEditor(
        [this](pdf_field_prop_t& record, const QVector<QString>& names) { editFormProperties(record, names); });
    connect(m_document, &Document::ShowMessage, this, &MainWindow::showMessage);
    connect(m_document, &Document::ShowNote, this, &MainWindow::showNote);
    connect(m_document->model(), &DocumentModel::pagesKeptWhole, this, &MainWindow::pagesKeptWhole);
    connect(m_document, &Document::wheel_event, this, &MainWindow::scrollMouse);
    connect(m_document, &Document::moveDoc, this, &MainWindow::MoveDoc);
    connect(m_document, &Document::searchRes, this, &MainWindow::searchRes);
    connect(m_document, &Document::addClipboardText, this, &MainWindow::addClipboardText);
    // Only real changes mark the document modified; selecting and turning
    // pages do not.
    connect(m_document, &Document::contentChanged, this, [this] { m_modified = true; });
    // The loader reports through endRead, and updateDoc then runs as a slot of this window. As a
    // child of the window the thread object needs no delete of its own.
    m_loaderThread = new LoaderThread(this);
    connect(m_loaderThread, &LoaderThread::endRead, this, &MainWindow::updateDoc);

    createToolbarsMenu();
    createToolBars();
    enabledFontActions(false);
    enabledEditActions(false);
    m_imageFilePrompt = [this](const QString& startPath) {
        QString filter;
        return QFileDialog::getOpenFileName(this, tr("Open Image"), startPath,
                                            tr("Image Files (*.tif *.png *.jpg *.bmp)"), &filter,
                                            QFileDialog::DontResolveSymlinks);
    };

    // Must exist before buildSidePanel, which puts the side tabs in as its first pane. The
    // document pane is added later as the second, and leftTabCurrentChanged relies on that order.
    m_splitter = new QSplitter(ui->centralWidget);
    m_splitter->setObjectName(QStringLiteral("m_splitter"));
    m_splitter->setOrientation(Qt::Horizontal);
    ui->gridLayout->addWidget(m_splitter, 1, 0, 1, 1);

    buildSidePanel();

    scrollArea = new ScrollArea(this);
    scrollArea->setAlignment(Qt::AlignCenter);
    scrollArea->setBackgroundRole(QPalette::Dark);
    scrollArea->setWidget(m_document);
    connect(scrollArea, &ScrollArea::wheel_event, this, &MainWindow::scrollMouse);
    connect(scrollArea, &ScrollArea::scrollBy, this, &MainWindow::scrollBy);
    // Registered outside the window, as is the note window factory below, so the destructor has to
    // reset both; otherwise page code would be left with a pointer to a scroll area that is gone.
    setPageScrollArea(scrollArea);
    // Notes open their window from the object editors.
    setNoteWindowFactory([](QWidget* parent) -> NoteWindow* { return new StickyNoteDlg(parent); });
    scrollArea->setAlignment(Qt::AlignCenter);

    documentPane = new QWidget;
    // Comes before the layout is filled, since it creates msgWindow. The bar goes above the scroll
    // area and starts hidden.
    buildMessageBar();
    documentLayout = new QGridLayout(documentPane);
    documentLayout->setContentsMargins(0, 0, 0, 0);
    documentLayout->setSpacing(0);
    documentLayout->addWidget(msgWindow);
    documentLayout->addWidget(scrollArea);
    msgWindow->hide();
    // Says when the open document's protection is kept (KeptProtection.h).
    m_protectionNote = new QLabel;
    m_protectionNote->setObjectName(QStringLiteral("protectionNote"));
    m_protectionNote->setText(tr("Protected: opened with the user password. The protection is kept; "
                                 "the owner password is needed to change it."));
    // A permanent widget sits at the right end of the status bar and is not covered by temporary
    // messages, so the note stays readable while it is shown.
    statusBar()->addPermanentWidget(m_protectionNote);
    m_protectionNote->hide();
    m_splitter->addWidget(documentPane);
    setCentralWidget(m_splitter);

    // Without this policy Qt does not emit customContextMenuRequested, and the menu below would
    // not open.
    m_thumbnails->setContextMenuPolicy(Qt::CustomContextMenu);
    // Has no parent, so the destructor deletes it. The actions belong to the form and are shared
    // with it: enabling or disabling one there shows here too.
    thumbnailsMenu = new QMenu;
    thumbnailsMenu->addAction(ui->actionEnlarge_Size);
    thumbnailsMenu->addAction(ui->actionReduce_Size);
    thumbnailsMenu->addSeparator();
    thumbnailsMenu->addAction(ui->actionDelete_Page);
    thumbnailsMenu->addAction(ui->actionInsert_Page);
    thumbnailsMenu->addSeparator();
    thumbnailsMenu->addAction(ui->actionImport_Page_s);
    thumbnailsMenu->addAction(ui->actionExport_Page_s);
    connect(m_thumbnails, &QWidget::customContextMenuRequested, this, &MainWindow::showContextMenuForTrl);

    // Features that arrive with later work stay disabled until then.
    for (const QString& name : unbuiltActions()) {
        // A name that matches no action is passed over. The ones found are also remembered in
        // unbuilt, so that they can be told from actions disabled for a passing reason.
        if (QAction* a = findChild<QAction*>(name)) {
            unbuilt.insert(a);
            a->setEnabled(false);
        }
    }

    setUpHelpCommands();
    readSettings();
    checkForUpdates();
    // Comes after the settings are read and the panes, menus and connections are in place, since
    // opening a file may use them all.
    openCommandLineFile(fileName);

    updatingControls = false;
    m_document->setFocus(Qt::OtherFocusReason);
}

// Builds the four side tabs. They are added in the order Pages, Bookmarks, Attachment, Search, and
// retranslateShell names them by these positions, so a tab put in between needs a change there
// too. Needs m_document and m_splitter.
void MainWindow::buildSidePanel()
{
    m_sideTabs = new TabWidget(m_splitter);
    connect(m_sideTabs, &TabWidget::CurrentIndex, this, &MainWindow::leftTabCurrentChanged);
    m_sideTabs->setMinimumSize(28, 0);
    // The panel starts folded to the 28 pixels of its tab strip; leftTabCurrentChanged lifts this
    // limit before it widens the pane.
    m_sideTabs->setMaximumSize(28, 10000);
    m_sideTabs->setTabPosition(QTabWidget::West);
    m_splitter->addWidget(m_sideTabs);

    m_thumbnails = new QThumbnailsList(nullptr);
    m_thumbnails->setDocument(m_document);
    scrollArea_trl = new ScrollArea(this);
    // Takes over the thumbnails, which were made without a parent.
    scrollArea_trl->setWidget(m_thumbnails);
    m_sideTabs->addTab(scrollArea_trl, tr("Pages"));
    connect(scrollArea_trl, &ScrollArea::MouseRelease, this, &MainWindow::tb_scrollArea_mouseRelease);
    connect(scrollArea_trl, &ScrollArea::setWidth, this, &MainWindow::scrollArea_trl_resizeEvent);

    m_bookmarksTree = new QBookmarksTree;
    m_sideTabs->addTab(m_bookmarksTree, tr("Bookmarks"));
    connect(m_bookmarksTree, &QBookmarksTree::act_item_cliked, this, &MainWindow::act_bookmark_item_cliked);
    connect(m_bookmarksTree, &QBookmarksTree::act_add_bookmark, this, &MainWindow::pb_add_bookmark);
    connect(m_bookmarksTree, &QBookmarksTree::act_delete_bookmark, this, &MainWindow::pb_delete_bookmark);
    connect(m_bookmarksTree, &QBookmarksTree::act_properties_bookmark, this, &MainWindow::act_properties_bookmark);
    // The bookmarks' targets follow their pages through page operations.
    connect(m_document->model(), &DocumentModel::pagesRenumbered, m_bookmarksTree, &QBookmarksTree::retargetPages);
    // So do the opening page and the page labels a save writes.
    connect(m_document->model(), &DocumentModel::pagesRenumbered, this,
            [this](const QVector<int>& newNumbers) { m_fileSettings.followPages(newNumbers, m_document->pageCount()); });

    m_attachments = new QAttachment;
    m_sideTabs->addTab(m_attachments, tr("Attachment"));
    connect(m_attachments, &QAttachment::editingFinishedAttach, this, &MainWindow::editingFinishedAttach);
    connect(m_attachments, &QAttachment::deleteAttach, this, &MainWindow::deleteAttach);
    // Attachments are no page content, so contentChanged does not stand for them; without this
    // connection a change to them alone would not mark the document modified.
    connect(m_attachments, &QAttachment::attachmentsChanged, this, [this] { m_modified = true; });
    m_document->setAttachments(m_attachments);

    m_searchTab = new SearchFormTab(nullptr);
    m_sideTabs->addTab(m_searchTab, tr("Search"));
    connect(m_searchTab, &SearchFormTab::searchAll, this, &MainWindow::searchAll);
    connect(m_searchTab, &SearchFormTab::GotoSearchResult, this, &MainWindow::gotoSearchResult);
    // Hits name pages by index: pages dragged in the thumbnail strip leave none.
    connect(m_document, &Document::pagesMoved, m_searchTab, &SearchFormTab::clearResults);
}

// Builds the strip that tells of form fields, with the highlight switch and a close button. It
// only creates the strip; the constructor puts it in the layout and hides it.
void MainWindow::buildMessageBar()
{
    msgWindow = new QWidget;
    msgWindow->setObjectName(QStringLiteral("msgWindow"));
    msgWindow->setFixedHeight(27);
    msgWindow->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 225);"));
    auto* row = new QHBoxLayout(msgWindow);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(tr("    This document contains interactive form fields"));
    row->addWidget(text, 0, Qt::AlignLeft);

    highlightFieldsButton = new QToolButton;
    highlightFieldsButton->setCheckable(true);
    highlightFieldsButton->setFixedSize(105, 19);
    highlightFieldsButton->setText(tr("Highlight Fields"));
    highlightFieldsButton->setStyleSheet(QStringLiteral(
        "QToolButton { border-image: url(:/prefix1/msoffice/h_fields_a.png); }"
        "QToolButton:pressed { border-image: url(:/prefix1/msoffice/h_fields_down.png); }"
        "QToolButton:checked { border-image: url(:/prefix1/msoffice/h_fields_down.png); }"));
    row->addWidget(highlightFieldsButton);
    // The button and View > Highlight Fields are one switch: either one
    // sets the document's highlighting and both show it.
    connect(highlightFieldsButton, &QToolButton::clicked, this, &MainWindow::on_actionHighlight_Fields_triggered);

    auto* close = new QToolButton;
    close->setFixedSize(19, 19);
    close->setStyleSheet(QStringLiteral(
        "QToolButton { border-image: url(:/prefix1/msoffice/x_active.png); }"
        "QToolButton:pressed { border-image: url(:/prefix1/msoffice/x_close.png); }"));
    row->addWidget(close);
    // Hides the bar without deleting it, so it can be shown again.
    connect(close, &QToolButton::clicked, this, &MainWindow::hideMsgWindow);
}

// Tears down in a fixed order: loading stops first, so that no load reports into a half-destroyed
// window, and the settings are written while the widgets they may be read from still exist.
MainWindow::~MainWindow()
{
    stopLoading();
    writeSettings();
    // The pages are destroyed after this window's own parts: what they
    // report then (an open in-place edit dropped) must not reach it.
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    // The widgets go with their Qt parents; the page code must not reach
    // the scroll area while the pages are destroyed, nor the window's own
    // widgets (a page that goes with its text editor open says so).
    disconnect(m_document, nullptr, this, nullptr);
    setPageScrollArea(nullptr);
    setNoteWindowFactory(nullptr);
    delete thumbnailsMenu;
    delete m_recentFilesMenu;  // has no parent
    // Frees only the form's table of pointers. The widgets are children of this window and are
    // destroyed after this body, by the base class.
    delete ui;
    // Holds only the store made by the constructor; one passed in by the caller is not deleted.
    delete ownCredentials;
}

QString MainWindow::untitledName() const
{
    return tr("\"untitled\"");
}

// Renews texts set in code, which the form's retranslateUi does not know. Called for each language
// change once the side tabs exist.
void MainWindow::retranslateShell()
{
    if (m_recentFilesMenu)
        m_recentFilesMenu->setTitle(tr("Recent Files"));
    openErrorText = tr("There was an error opening the document !");
    // An open file keeps its name for the save prompt.
    if (m_currentFile.isEmpty())
        m_documentName = untitledName();
    // The numbers are the tab positions given by the order of addTab in buildSidePanel.
    m_sideTabs->setTabText(0, tr("Pages"));
    m_sideTabs->setTabText(1, tr("Bookmarks"));
    m_sideTabs->setTabText(2, tr("Attachment"));
    m_sideTabs->setTabText(3, tr("Search"));
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Qt can deliver a language change while the constructor is still running; before the side
    // tabs exist there is nothing here to rename, and retranslateShell would use a null pointer.
    if (event->type() != QEvent::LanguageChange || !m_sideTabs)
        return;
    // The form empties the window title; keep the one this window shows.
    const QString title = windowTitle();
    retranslateShell();
    ui->retranslateUi(this);
    // Has to follow retranslateUi, which sets the title from the form; put before it, the title
    // saved above would be lost again.
    setWindowTitle(title);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    scrollArea->setAlignment(Qt::AlignCenter);
}

void MainWindow::hideMsgWindow()
{
    msgWindow->hide();
}

void MainWindow::tb_scrollArea_mouseRelease()
{
    m_thumbnails->repaint();
}

void MainWindow::showContextMenuForTrl(QPoint)
{
    // The page operations of the menu wait for a running load.
    if (loadRunning)
        return;
    // Opens at the mouse pointer: the point the signal carries is relative to the thumbnail strip,
    // while exec wants screen coordinates, so the argument is left unused.
    thumbnailsMenu->exec(QCursor::pos());
}

// Fits the strip to a new panel width. Switching resizable on makes the scroll area stretch the
// strip to its viewport; switching it off again lets the strip keep a height of its own, and
// layoutItems then arranges the pages in the new width. The order of the three calls matters.
void MainWindow::scrollArea_trl_resizeEvent()
{
    scrollArea_trl->setWidgetResizable(true);
    scrollArea_trl->setWidgetResizable(false);
    m_thumbnails->layoutItems();
}

// Folds or unfolds the side panel. The tab index is not used: each call flips the state, which is
// read from the pane's present width and not from a flag.
void MainWindow::leftTabCurrentChanged(int)
{
    // Lifts the 28 pixel limit set at construction, or the splitter could not give the pane 250
    // pixels.
    m_sideTabs->setMaximumSize(10000, 10000);
    QList<int> sizes = m_splitter->sizes();
    // Fewer than two panes means the document pane has not been added yet, so there is no width to
    // share.
    if (sizes.size() < 2)
        return;
    const int total = sizes[0] + sizes[1];
    // Slightly above the folded width of 28, so a folded pane still counts as folded when it is a
    // few pixels wider. With panes of 28 and 972 the total is 1000 and the panel opens to 250 and
    // 750; the next call finds 250 and goes back to 28 and 972.
    if (sizes[0] < 32) {
        sizes = {250, total - 250};
        m_sideTabs->setExpanded(true);
    } else {
        sizes = {28, total - 28};
        m_sideTabs->setExpanded(false);
    }
    m_splitter->setSizes(sizes);
}

