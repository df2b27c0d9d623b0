// The formatted-text window: construction, tool bars and the formatting
// commands. Files, printing and closing are in QHtmlFormEditorFiles.cpp.
#include "QHtmlFormEditor.h"

#include "QTextEditor.h"
#include "ui_QHtmlFormEditor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QTextCursor>
#include <QTextList>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

// The folder has no slash at its end, so the names given to folderIcon start with one.
const QString kIconFolder = QStringLiteral(":/prefix1/textedit/mac");

QIcon folderIcon(const char* name)
{
    return QIcon(kIconFolder + QLatin1String(name));
}

QPixmap filledPixmap(const QColor& color)
{
    // The same size as the icons of the file tool bar, so the swatch is not scaled there.
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return pixmap;
}

// List styles of the style box, by item index (0 is "Standard": no list).
const QTextListFormat::Style kListStyles[] = {
    QTextListFormat::ListDisc,       QTextListFormat::ListDisc,       QTextListFormat::ListCircle,
    QTextListFormat::ListSquare,     QTextListFormat::ListDecimal,    QTextListFormat::ListLowerAlpha,
    QTextListFormat::ListUpperAlpha, QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperRoman,
};

} // namespace

// The order of the steps matters: the editor and the tool bar actions must exist before the first
// update calls, which use both. After that the document's signals are connected and its current
// state is copied once by hand.
QHtmlFormEditor::QHtmlFormEditor(QWidget* parent)
    : QWidget(parent)
    , m_form(new Ui::QHTMLFormEditor)
{
    m_form->setupUi(this);
    // Takes effect when the window is shown: it then blocks input to the other windows.
    setAttribute(Qt::WA_ShowModal);

    m_textEdit = new QTextEditor(m_form->widget);
    m_form->gridLayout_2->addWidget(m_textEdit, 0, 0, 1, 1);

    setupToolBars();

    connect(m_textEdit, &QTextEdit::currentCharFormatChanged, this, &QHtmlFormEditor::currentCharFormatChanged);
    connect(m_textEdit, &QTextEdit::cursorPositionChanged, this, &QHtmlFormEditor::cursorPositionChanged);
    m_textEdit->setFocus();

    setCurrentFileName(QString());
    // The controls take their first state from the editor here; later changes arrive through the
    // two signals connected above.
    fontChanged(m_textEdit->font());
    updateColorIcon(m_textEdit->textColor());
    updateAlignmentActions(m_textEdit->alignment());

    QTextDocument* document = m_textEdit->document();
    // These connections hang on the document object, not on the editor. Loading other text into
    // the same document keeps them, but giving the editor another document would leave Apply, Undo
    // and Redo following the old one.
    connect(document, &QTextDocument::modificationChanged, m_actionApply, &QAction::setEnabled);
    connect(document, &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
    connect(document, &QTextDocument::undoAvailable, m_actionUndo, &QAction::setEnabled);
    connect(document, &QTextDocument::redoAvailable, m_actionRedo, &QAction::setEnabled);
    // The signals report changes only, so without this first copy the buttons would show a guess
    // until the first edit.
    setWindowModified(document->isModified());
    m_actionApply->setEnabled(document->isModified());
    m_actionUndo->setEnabled(document->isUndoAvailable());
    m_actionRedo->setEnabled(document->isRedoAvailable());

    connect(m_actionUndo, &QAction::triggered, m_textEdit, &QTextEdit::undo);
    connect(m_actionRedo, &QAction::triggered, m_textEdit, &QTextEdit::redo);
    // copyAvailable comes only when a selection appears or goes, and a new editor has none, so
    // both start disabled.
    m_actionCut->setEnabled(false);
    m_actionCopy->setEnabled(false);
    connect(m_actionCut, &QAction::triggered, m_textEdit, &QTextEdit::cut);
    connect(m_actionCopy, &QAction::triggered, m_textEdit, &QTextEdit::copy);
    connect(m_actionPaste, &QAction::triggered, m_textEdit, &QTextEdit::paste);
    connect(m_textEdit, &QTextEdit::copyAvailable, m_actionCut, &QAction::setEnabled);
    connect(m_textEdit, &QTextEdit::copyAvailable, m_actionCopy, &QAction::setEnabled);
    // The clipboard outlives this window; since the window is the receiver, Qt drops the
    // connection when it is destroyed.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &QHtmlFormEditor::clipboardDataChanged);
}

QHtmlFormEditor::~QHtmlFormEditor()
{
    // Frees only the holder of the form's pointers; the widgets are children of the window and go
    // with it.
    delete m_form;
}

void QHtmlFormEditor::setupToolBars()
{
    auto* fileBar = new QToolBar(this);
    fileBar->setWindowTitle(tr("File Actions"));
    fileBar->setIconSize(QSize(16, 16));
    m_form->gridLayout_3->addWidget(fileBar, 0, 0);

    // Each call also appends the action to the file bar, so the order of the calls is the order of
    // the buttons. A low-priority action shows no text in a bar that puts text beside its icons.
    auto makeAction = [this, fileBar](const QIcon& icon, const QString& text, const QKeySequence& key,
                                      bool lowPriority) {
        auto* action = new QAction(icon, text, this);
        action->setShortcut(key);
        if (lowPriority)
            action->setPriority(QAction::LowPriority);
        fileBar->addAction(action);
        return action;
    };

    m_actionApply = makeAction(QIcon(), tr("Apply"), QKeySequence::Save, false);
    connect(m_actionApply, &QAction::triggered, this, &QHtmlFormEditor::fileSave);
    m_actionApply->setEnabled(false);
    m_actionOpen = makeAction(folderIcon("/fileopen.png"), tr("Open..."), QKeySequence::Open, false);
    connect(m_actionOpen, &QAction::triggered, this, &QHtmlFormEditor::fileOpen);
    m_actionSaveAs = makeAction(folderIcon("/save.png"), tr("Save &As..."), QKeySequence(), true);
    connect(m_actionSaveAs, &QAction::triggered, this, &QHtmlFormEditor::fileSaveAs);
    // Undo to Paste are only created here; the constructor connects them to the editor afterwards.
    m_actionUndo = makeAction(folderIcon("/editundo.png"), tr("Undo"), QKeySequence::Undo, false);
    m_actionRedo = makeAction(folderIcon("/editredo.png"), tr("Redo"), QKeySequence::Redo, true);
    m_actionCut = makeAction(folderIcon("/editcut.png"), tr("Cu&t"), QKeySequence::Cut, true);
    m_actionCopy = makeAction(folderIcon("/editcopy.png"), tr("Copy"), QKeySequence::Copy, true);
    m_actionPaste = makeAction(folderIcon("/editpaste.png"), tr("Paste"), QKeySequence::Paste, true);
    // Sets the first state of Paste, so it must come after that action is made: the slot uses the
    // pointer unchecked.
    clipboardDataChanged();

    // An icon of that name in the desktop theme wins; the built-in picture is the fallback.
    m_actionBold = makeAction(QIcon::fromTheme(QStringLiteral("i-format-text-bold"), folderIcon("/textbold.png")),
                              tr("Bold"), QKeySequence(Qt::CTRL | Qt::Key_B), true);
    QFont bold;
    bold.setWeight(QFont::Bold);
    m_actionBold->setFont(bold);
    m_actionBold->setCheckable(true);
    // Bound to triggered, not toggled: fontChanged sets these buttons while the cursor moves, and
    // setChecked does not emit triggered. With toggled, merely moving the cursor would format
    // text. Italic and Underline follow the same rule.
    connect(m_actionBold, &QAction::triggered, this, &QHtmlFormEditor::textBold);
    m_actionItalic = makeAction(folderIcon("/textitalic.png"), tr("Italic"), QKeySequence(Qt::CTRL | Qt::Key_I), true);
    QFont italic;
    italic.setItalic(true);
    m_actionItalic->setFont(italic);
    m_actionItalic->setCheckable(true);
    connect(m_actionItalic, &QAction::triggered, this, &QHtmlFormEditor::textItalic);
    m_actionUnderline =
        makeAction(folderIcon("/textunder.png"), tr("Underline"), QKeySequence(Qt::CTRL | Qt::Key_U), true);
    QFont underline;
    underline.setUnderline(true);
    m_actionUnderline->setFont(underline);
    m_actionUnderline->setCheckable(true);
    connect(m_actionUnderline, &QAction::triggered, this, &QHtmlFormEditor::textUnderline);

    // The alignment buttons read in the direction of the layout.
    m_alignGroup = new QActionGroup(this);
    connect(m_alignGroup, &QActionGroup::triggered, this, &QHtmlFormEditor::textAlign);
    auto makeAlign = [this](const char* icon, const QString& text, const QKeySequence& key) {
        // Having the group as parent is enough to make the action a member of it.
        auto* action = new QAction(folderIcon(icon), text, m_alignGroup);
        action->setShortcut(key);
        action->setCheckable(true);
        action->setPriority(QAction::LowPriority);
        return action;
    };
    // The creation is wrapped in lambdas because the group lists its actions in the order they
    // were created, and addActions below takes over that order. A right-to-left layout therefore
    // creates Right first; Justify comes last in both.
    const auto makeLeft = [&] { m_actionAlignLeft = makeAlign("/textleft.png", tr("Left"), Qt::CTRL | Qt::Key_L); };
    const auto makeCenter = [&] {
        m_actionAlignCenter = makeAlign("/textcenter.png", tr("C&enter"), Qt::CTRL | Qt::Key_E);
    };
    const auto makeRight = [&] {
        m_actionAlignRight = makeAlign("/textright.png", tr("Right"), Qt::CTRL | Qt::Key_R);
    };
    if (QApplication::isLeftToRight()) {
        makeLeft();
        makeCenter();
        makeRight();
    } else {
        makeRight();
        makeCenter();
        makeLeft();
    }
    m_actionAlignJustify = makeAlign("/textjustify.png", tr("Justify"), Qt::CTRL | Qt::Key_J);
    fileBar->addActions(m_alignGroup->actions());

    // Black is only a placeholder; the constructor replaces it with the editor's text colour.
    m_actionTextColor = makeAction(filledPixmap(Qt::black), tr("Color..."), QKeySequence(), false);
    connect(m_actionTextColor, &QAction::triggered, this, &QHtmlFormEditor::textColor);

    auto* formatBar = new QToolBar(this);
    formatBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    formatBar->setWindowTitle(tr("Format Actions"));
    m_form->gridLayout_3->addWidget(formatBar, 1, 0);

    m_comboStyle = new QComboBox(formatBar);
    formatBar->addWidget(m_comboStyle);
    // The order must match kListStyles, as textStyle uses the item index directly: item 4, the
    // decimal list, is kListStyles[4], ListDecimal.
    m_comboStyle->addItems({tr("Standard"), tr("Bullet List (Disc)"), tr("Bullet List (Circle)"),
                            tr("Bullet List (Square)"), tr("Ordered List (Decimal)"),
                            tr("Ordered List (Alpha lower)"), tr("Ordered List (Alpha upper)"),
                            tr("Ordered List (Roman lower)"), tr("Ordered List (Roman upper)")});
    connect(m_comboStyle, &QComboBox::activated, this, &QHtmlFormEditor::textStyle);

    m_comboFont = new QFontComboBox(formatBar);
    m_comboFont->setFixedWidth(150);
    formatBar->addWidget(m_comboFont);
    // The boxes use activated and textActivated, which come only from the user's choice.
    // fontChanged can thus set the font and size boxes without the text being formatted again.
    connect(m_comboFont, &QComboBox::textActivated, this, &QHtmlFormEditor::textFamily);

    m_comboSize = new QComboBox(formatBar);
    m_comboSize->setObjectName(QStringLiteral("comboSize"));
    // Editable so that sizes missing from the list, such as 13 or 10.5, can be typed; textSize
    // checks what arrives.
    m_comboSize->setEditable(true);
    formatBar->addWidget(m_comboSize);
    for (int size : QFontDatabase::standardSizes())
        m_comboSize->addItem(QString::number(size));
    connect(m_comboSize, &QComboBox::textActivated, this, &QHtmlFormEditor::textSize);
    // Needs the list filled above. An application font size that is not in it gives index -1,
    // which leaves no entry chosen.
    m_comboSize->setCurrentIndex(m_comboSize->findText(QString::number(QApplication::font().pointSize())));

    m_actionViewPdf = new QAction(tr("View current PDF"), this);
    m_actionViewPdf->setCheckable(true);
    formatBar->addAction(m_actionViewPdf);
    connect(m_actionViewPdf, &QAction::triggered, this, &QHtmlFormEditor::drawSourcePdf);
}

// ---- what the caller uses ----

void QHtmlFormEditor::setPageImage(const QImage& image)
{
    m_textEdit->setImage(image);
    // The picture is stored but starts hidden, in line with the unchecked state in which the view
    // button is created.
    m_textEdit->setShowImage(false);
}

QSize QHtmlFormEditor::windowSizeForPage(const QSizeF& pageSize)
{
    // The 80 is added before rounding and the limits come last. A page of 300 by 400 gives 399 by
    // 612; one of 595 by 842 gives 791 by 1200, cut to 800. An empty page gives 1 by 80, so the
    // size is never zero.
    const int width = int(std::lround(pageSize.width() * 1.33));
    const int height = int(std::lround(pageSize.height() * 1.33 + 80));
    return QSize(std::clamp(width, 1, 800), std::clamp(height, 1, 800));
}

void QHtmlFormEditor::setPage(const QImage& picture, const QSizeF& pageSize)
{
    resize(windowSizeForPage(pageSize));
    setPageImage(picture);
}

void QHtmlFormEditor::paste()
{
    m_textEdit->paste();
}

void QHtmlFormEditor::centerOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Uses the frame, title bar and borders included, rather than the inner area. right() and
    // bottom() are the last pixels: for an 800 by 600 frame on a 1920 by 1080 screen at the origin
    // the corner is (1919 - 800) / 2 = 559 and (1079 - 600) / 2 = 239.
    const QRect frame = frameGeometry();
    const QRect area = screen->geometry();
    move((area.right() - frame.width()) / 2, (area.bottom() - frame.height()) / 2);
}

// ---- formatting ----

void QHtmlFormEditor::applyCharFormat(const QTextCharFormat& format)
{
    // Shared by the formatting commands, which fill in only the property they change; the merge
    // leaves the rest of the text's format alone. textCursor returns a copy, so selecting the word
    // under the cursor does not show as a selection in the editor.
    QTextCursor cursor = m_textEdit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    // Sets the format for what is typed next as well; at an empty place, where there is no word to
    // change, this is the part that has an effect.
    m_textEdit->mergeCurrentCharFormat(format);
}

void QHtmlFormEditor::textBold()
{
    // By the time triggered arrives the click has already switched the button, so its checked
    // state is the format wanted. Underline and italic read theirs the same way.
    QTextCharFormat format;
    // Unchecked means the normal weight: weight 0 would ask for the thinnest
    // face the family has.
    format.setFontWeight(m_actionBold->isChecked() ? QFont::Bold : QFont::Normal);
    applyCharFormat(format);
}

void QHtmlFormEditor::textUnderline()
{
    QTextCharFormat format;
    format.setFontUnderline(m_actionUnderline->isChecked());
    applyCharFormat(format);
}

void QHtmlFormEditor::textItalic()
{
    QTextCharFormat format;
    format.setFontItalic(m_actionItalic->isChecked());
    applyCharFormat(format);
}

void QHtmlFormEditor::textFamily(const QString& family)
{
    QTextCharFormat format;
    // Replaces the whole family list of the text, including any fallback families it named.
    format.setFontFamilies(QStringList{family});
    applyCharFormat(format);
}

void QHtmlFormEditor::textSize(const QString& pointSize)
{
    bool ok = false;
    const double size = pointSize.toDouble(&ok);
    if (!ok || !(size > 0))
        return;
    QTextCharFormat format;
    format.setFontPointSize(size);
    applyCharFormat(format);
}

void QHtmlFormEditor::textStyle(int styleIndex)
{
    QTextCursor cursor = m_textEdit->textCursor();
    if (styleIndex == 0) {
        // The block leaves its list when its format no longer names one; a
        // merge would keep the old list, so the whole format is set.
        QTextBlockFormat plain = cursor.blockFormat();
        plain.setObjectIndex(-1);
        cursor.setBlockFormat(plain);
        return;
    }
    const int count = int(sizeof kListStyles / sizeof kListStyles[0]);
    // An index beyond the table falls back to the disc style instead of reading past its end.
    const QTextListFormat::Style style =
        styleIndex > 0 && styleIndex < count ? kListStyles[styleIndex] : QTextListFormat::ListDisc;

    // Groups the block and list changes into a single undo step.
    cursor.beginEditBlock();
    QTextBlockFormat blockFormat = cursor.blockFormat();
    QTextListFormat listFormat;
    if (QTextList* list = cursor.currentList()) {
        // A block already in a list keeps that list's indent and other settings; only the style is
        // changed below.
        listFormat = list->format();
    } else {
        // The block's indent moves into the list so that it is not counted twice: a block at
        // indent 2 becomes a list at 3 with the block at 0.
        listFormat.setIndent(blockFormat.indent() + 1);
        blockFormat.setIndent(0);
        cursor.setBlockFormat(blockFormat);
    }
    listFormat.setStyle(style);
    // Makes a new list rather than changing the old one, so entries that stay in the old list keep
    // their style.
    cursor.createList(listFormat);
    cursor.endEditBlock();
}

void QHtmlFormEditor::textColor()
{
    const QColor color = QColorDialog::getColor(m_textEdit->textColor(), this);
    // A cancelled dialog returns an invalid colour; text and icon then stay as they are.
    if (!color.isValid())
        return;
    QTextCharFormat format;
    format.setForeground(color);
    applyCharFormat(format);
    updateColorIcon(color);
}

void QHtmlFormEditor::textAlign(QAction* action)
{
    // Without AlignAbsolute Qt mirrors left and right in right-to-left paragraphs; with it the
    // Left button means the left side everywhere. Centre and justify have no side to fix.
    if (action == m_actionAlignLeft)
        m_textEdit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    else if (action == m_actionAlignCenter)
        m_textEdit->setAlignment(Qt::AlignHCenter);
    else if (action == m_actionAlignRight)
        m_textEdit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    else if (action == m_actionAlignJustify)
        m_textEdit->setAlignment(Qt::AlignJustify);
}

void QHtmlFormEditor::currentCharFormatChanged(const QTextCharFormat& format)
{
    fontChanged(format.font());
    // Text without a colour of its own has an empty brush, whose colour is black, so the icon
    // turns black for it.
    updateColorIcon(format.foreground().color());
}

void QHtmlFormEditor::cursorPositionChanged()
{
    // Alignment belongs to the paragraph and not to the character format, so it is followed
    // through the cursor's position.
    updateAlignmentActions(m_textEdit->alignment());
}

void QHtmlFormEditor::clipboardDataChanged()
{
    // Without clipboard data to look at, Paste keeps its last state. Content that is neither text
    // nor HTML, such as a bare picture, disables it.
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        m_actionPaste->setEnabled(data->hasText() || data->hasHtml());
}

void QHtmlFormEditor::drawSourcePdf()
{
    m_textEdit->setShowImage(m_actionViewPdf->isChecked());
}

void QHtmlFormEditor::fontChanged(const QFont& font)
{
    // QFontInfo names the family really used on screen, which can differ from the one asked for
    // when that is not installed. A family missing from the box gives index -1 and no entry is
    // chosen.
    m_comboFont->setCurrentIndex(
        m_comboFont->findText(QFontInfo(font).family(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    // A font sized in pixels has the point size -1, which matches no entry, so the box shows none.
    m_comboSize->setCurrentIndex(m_comboSize->findText(QString::number(font.pointSize())));
    // Any weight above normal counts as bold, so a medium face also checks the button.
    m_actionBold->setChecked(font.weight() > QFont::Normal);
    m_actionItalic->setChecked(font.style() != QFont::StyleNormal);
    m_actionUnderline->setChecked(font.underline());
}

void QHtmlFormEditor::updateColorIcon(const QColor& color)
{
    m_actionTextColor->setIcon(filledPixmap(color));
}

void QHtmlFormEditor::updateAlignmentActions(Qt::Alignment alignment)
{
    // Tests single bits, because the value can also carry AlignAbsolute or a vertical part.
    // setChecked does not emit triggered, so showing the alignment never writes it back to the
    // paragraph.
    if (alignment & Qt::AlignLeft)
        m_actionAlignLeft->setChecked(true);
    else if (alignment & Qt::AlignHCenter)
        m_actionAlignCenter->setChecked(true);
    else if (alignment & Qt::AlignRight)
        m_actionAlignRight->setChecked(true);
    else if (alignment & Qt::AlignJustify)
        m_actionAlignJustify->setChecked(true);
}
