/*
 * Shows an editable note, lets the user drag or resize it, and reports to the outside by signals
 * that carry the shape name given to setValues. The text lives in the edit widget and the other
 * values in members, so getValues gathers both. Mouse events of the window and of its subject and
 * author labels meet in label_mouseMove, which moves or resizes and then brings the title strip
 * back into view. A press withdraws the arrow and the release announces it again with the new
 * geometry.
 */
#include "StickyNoteDlg.h"

#include "CLabel.h"
#include "DialogNotes.h"
#include "VisibleStrip.h"
#include "ui_StickyNoteDlg.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

// Starts in the middle of a rule: the leading " );}" closes the rgba( and the QWidget block that
// setValues opens, so it can only be appended right after the alpha value.
const char* const scrollBarStyle =
    " );}QScrollBar {border: none; background:  qlineargradient(spread:pad, x1:0.381, y1:1, x2:0.420455, y2:0, "
    "stop:0 rgba(75, 75, 75, 255), stop:1 rgba(110, 110, 110, 255)); height: 8px;width: 8px;margin: 0px;}"
    "QScrollBar::handle {background:  qlineargradient(spread:pad, x1:0.381, y1:1, x2:0.420455, y2:0, "
    "stop:0 rgba(75, 75, 75, 255), stop:1 rgba(110, 110, 110, 255)); min-width: 20px; min-height: 20px;}"
    "QScrollBar::add-line,  QScrollBar::sub-line { background: none; border: none;}"
    "QScrollBar::add-page, QScrollBar::sub-page {background: none;}";

QString blackText(const QString& text)
{
    return QStringLiteral("<font color=#000000>") + text + QStringLiteral("</font>");
}

// The corner that resizes instead of moving, in pixels from the far edges.
constexpr int gripSize = 13;

}  // namespace

StickyNoteDlg::StickyNoteDlg(QWidget* parent) : NoteWindow(parent), ui(new Ui::StickyNoteDlg)
{
    ui->setupUi(this);

    m_subjectLabel = new CLabel(ui->frame);
    m_subjectLabel->setObjectName(QStringLiteral("label_subject"));
    m_authorLabel = new CLabel(ui->frame);
    m_authorLabel->setObjectName(QStringLiteral("label_author"));
    m_optionsLabel = new CLabel(ui->frame);
    m_optionsLabel->setObjectName(QStringLiteral("label_options"));
    m_optionsLabel->setCursor(Qt::PointingHandCursor);
    m_optionsLabel->setAutoFillBackground(true);
    m_optionsLabel->setClickable(true);
    m_optionsLabel->setText(blackText(tr("Options")));
    ui->gridLayout->addWidget(m_subjectLabel, 0, 0);
    ui->gridLayout->addWidget(m_authorLabel, 1, 0);
    ui->gridLayout->addWidget(m_optionsLabel, 1, 2, 1, 2);

    // Focus given to the window goes to its text.
    setFocusProxy(ui->plainTextEdit);

    connect(ui->tb_close, &QToolButton::clicked, this, &StickyNoteDlg::accepted);
    connect(m_optionsLabel, &CLabel::clicked, this, &StickyNoteDlg::label_options);
    for (CLabel* label : {m_subjectLabel, m_authorLabel}) {
        connect(label, &CLabel::mouseRelease, this, &StickyNoteDlg::label_mouseRelease);
        // The label reports in its parent's coordinates; the drag works in ours.
        connect(label, &CLabel::mouseMove, this, [this, label](QPoint p) {
            label_mouseMove(label->parentWidget()->mapTo(this, p));
        });
    }
}

// Deleting a label also takes it out of its parent, so the frame does not delete it a second time.
// Deleting ui frees only the struct of pointers; the widgets it names go with the window.
StickyNoteDlg::~StickyNoteDlg()
{
    delete m_optionsLabel;
    delete m_subjectLabel;
    delete m_authorLabel;
    delete ui;
}

void StickyNoteDlg::setValues(const QColor& colour, const QString& text, const QString& author,
                              const QString& subject, double opacity, bool locked, bool colourEditable,
                              const QString& shapeName)
{
    m_colour = colour;
    m_author = author;
    m_subject = subject;
    m_opacity = opacity;
    m_locked = locked;
    m_colourEditable = colourEditable;
    m_shapeName = shapeName;
    ui->plainTextEdit->setPlainText(text);

    m_authorLabel->setText(blackText(author));
    m_subjectLabel->setText(blackText(subject));

    const QColor rgb = colour.toRgb();
    const QString r = QString::number(rgb.red()), g = QString::number(rgb.green()), b = QString::number(rgb.blue());
    const QString a = QString::number(opacity * 255.0, 'g', 6);
    const QString rgbPrefix = QStringLiteral("rgba(") + r + QStringLiteral(", ") + g + QStringLiteral(", ") + b +
                              QStringLiteral(", ");

    // Alpha 0 lets the window's own colour show through the labels; without it the QWidget rule
    // below would reach them too and paint a half-transparent colour twice.
    const QString labelStyle = QStringLiteral("background-color: ") + rgbPrefix + QStringLiteral("0 );");
    m_authorLabel->setStyleSheet(labelStyle);
    m_subjectLabel->setStyleSheet(labelStyle);
    m_optionsLabel->setStyleSheet(labelStyle);

    setStyleSheet(QStringLiteral("QWidget{ background-color: ") + rgbPrefix + a + QLatin1String(scrollBarStyle));
    // The edit's own sheet overrides the inherited QWidget rule, giving white at the note's
    // opacity: 1.0 becomes alpha 255.
    ui->plainTextEdit->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, ") + a +
                                     QStringLiteral(")"));
    ui->plainTextEdit->setReadOnly(locked);
}

void StickyNoteDlg::getValues(QColor& colour, QString& text, QString& author, QString& subject, double& opacity,
                              bool& locked) const
{
    colour = m_colour;
    text = ui->plainTextEdit->toPlainText();
    author = m_author;
    subject = m_subject;
    opacity = m_opacity;
    locked = m_locked;
}

// Takes the anchor in global coordinates. The first call puts the top-left corner on it; later
// calls add only the anchor's own movement, so an offset the user dragged in is kept: an anchor
// going from (100, 100) to (100, 80) lifts the note by 20 pixels wherever it stands.
void StickyNoteDlg::followAnchor(const QPoint& anchor)
{
    if (!anchored) {
        const QWidget* parent = parentWidget();
        move(parent ? parent->mapFromGlobal(anchor) : anchor);
        anchored = true;
    } else {
        move(pos() + (anchor - lastAnchor));
    }
    lastAnchor = anchor;
    if (arrowShown)
        showArrow();
}

// The lower of the two bottoms in window coordinates, and at least 16 pixels.
int StickyNoteDlg::titleStripHeight() const
{
    const int labelBottom = m_subjectLabel->mapTo(this, QPoint(0, m_subjectLabel->height())).y();
    const int buttonBottom = ui->tb_close->mapTo(this, QPoint(0, ui->tb_close->height())).y();
    return std::max({labelBottom, buttonBottom, 16});
}

void StickyNoteDlg::showArrow()
{
    arrowShown = true;
    emit isNeedDrawArrow(m_shapeName, geometry());
}

// An empty name with a null rectangle means no arrow.
void StickyNoteDlg::hideArrow()
{
    arrowShown = false;
    emit isNeedDrawArrow(QString(), QRect());
}

void StickyNoteDlg::mousePressEvent(QMouseEvent* event)
{
    hideArrow();
    const QPoint p = event->position().toPoint();
    pressX = p.x();
    pressY = p.y();
    pressed = true;
    event->accept();
    const int w = width(), h = height();
    // In a window 200 pixels wide the grip covers x 187 to 199, and the same span at the bottom
    // must match too.
    if (p.x() >= w - gripSize && p.x() <= w - 1 && p.y() >= h - gripSize && p.y() <= h - 1) {
        resizing = true;
        // Keeps the distance from the pointer to the far corner so the size does not jump: pressed
        // at x 190 of 200 the offset is 9, and dragging to 210 gives 210 + 9 + 1 = 220.
        resizeOffsetX = w - 1 - p.x();
        resizeOffsetY = h - 1 - p.y();
    } else {
        resizing = false;
    }
}

void StickyNoteDlg::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    label_mouseMove(event->position().toPoint());
}

void StickyNoteDlg::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    label_mouseRelease();
}

// Expects a position in window coordinates. As the window itself moves, the press point is
// subtracted each time: at x 50, pressed at 10 and now at 15, it goes to 55, which puts the
// pointer back over 10.
void StickyNoteDlg::label_mouseMove(QPoint pos)
{
    if (!pressed)
        return;
    if (resizing)
        resize(pos.x() + resizeOffsetX + 1, pos.y() + resizeOffsetY + 1);
    else
        move(pos.x() + x() - pressX, pos.y() + y() - pressY);
    keepTitleStripVisible();
}

void StickyNoteDlg::label_mouseRelease()
{
    showArrow();
    pressed = false;
}

// Returns the areas in the coordinates pos() uses: the parent's, or the desktop's without a
// parent. For a child only the parts of the parent that lie on a screen count, so the list is
// empty when the parent is entirely off screen.
QList<QRect> StickyNoteDlg::visibleAreas() const
{
    QList<QRect> areas;
    const QWidget* parent = parentWidget();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect desktop = screen->availableGeometry();
        if (!parent) {
            areas.append(desktop);
            continue;
        }
        const QRect inParent(parent->mapFromGlobal(desktop.topLeft()), desktop.size());
        const QRect seen = inParent & parent->rect();
        if (!seen.isEmpty())
            areas.append(seen);
    }
    return areas;
}

void StickyNoteDlg::keepTitleStripVisible()
{
    const QList<QRect> areas = visibleAreas();
    if (areas.isEmpty())
        return;
    const int strip = titleStripHeight();
    if (resizing) {
        // Growing past the edge would push the title line out of sight:
        // stop the width at the edge of the area the top-left corner is in.
        for (const QRect& area : areas) {
            if (area.contains(pos()) && x() + width() - 1 > area.right()) {
                // right() is the last pixel inside, hence the + 1: with an area ending at 799 and
                // the note at x 600, the width stops at 200. The minimum width wins over the edge.
                resize(std::max(minimumWidth(), area.right() - x() + 1), height());
                break;
            }
        }
    }
    // geometry() is read after the resize above, so the placement works with the narrowed width.
    const QPoint place = placeWithVisibleStrip(geometry(), strip, areas);
    if (place != pos())
        move(place);
}

void StickyNoteDlg::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    showArrow();
}

// Leaving does not withdraw the arrow; a press or hiding the window does.
void StickyNoteDlg::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
}

void StickyNoteDlg::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    const int w = width(), h = height();
    // Four diagonal strokes mark the resize corner, from 4 to 16 pixels away from it.
    for (int d = 4; d <= 16; d += 4)
        painter.drawLine(w - d, h - 3, w - 3, h - d);
}

void StickyNoteDlg::hideEvent(QHideEvent* event)
{
    event->accept();
    hideArrow();
    emit IsClose(m_shapeName);
}

// Sends isAccept before closing, so a listener can still fetch the values before hideEvent sends
// IsClose.
void StickyNoteDlg::accepted()
{
    emit isAccept(m_shapeName);
    close();
}

void StickyNoteDlg::label_options()
{
    // Without a parent the dialog does not inherit this window's style sheet, whose QWidget rule
    // would colour it as well; it also has to be deleted by hand.
    auto* dialog = new DialogNotes(nullptr);
    dialog->setValues(m_colour, ui->plainTextEdit->toPlainText(), m_author, m_subject, m_opacity, m_locked,
                      m_colourEditable);
    // The edits are kept however the dialog was closed, Escape included.
    dialog->exec();
    QColor colour;
    double opacity = 1.0;
    bool locked = false;
    dialog->getValues(colour, textBuffer, m_author, m_subject, opacity, locked);
    delete dialog;
    // Runs the new values through setValues so that labels, colours and the read-only state follow
    // them; isAccept then reports the change while the note stays open.
    setValues(colour, textBuffer, m_author, m_subject, opacity, locked, m_colourEditable, m_shapeName);
    emit isAccept(m_shapeName);
    pressed = false;
}

void StickyNoteDlg::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(tr("Form"));
        ui->tb_close->setText(QString());
    }
}
