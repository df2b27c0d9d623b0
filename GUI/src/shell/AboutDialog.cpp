/*
 * Fills the form with the version, site link and build text once, at construction, and centres the
 * box; after that a language change rewrites the translated texts.
 */
#include "AboutDialog.h"

#include "ProductInfo.h"
#include "Startup.h"
#include "ui_AboutDialog.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), ui(new Ui::AboutDialog)
{
    initShellResources();
    ui->setupUi(this);
    ui->label_3->setText(QString::fromLatin1(g_productVersionText));
    // Escaped because it goes into the markup twice, as link target and as link text.
    const QString site = QString::fromLatin1(g_webSite).toHtmlEscaped();
    ui->label_5->setText(QStringLiteral("<p><a href=\"%1\"><span style=\" text-decoration: underline; "
                                        "color:#0000ff;\">%1</span></a></p>")
                             .arg(site));
    // Without a screen the box stays where Qt puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        move(centredPosition(frameGeometry().size(), g.right(), g.bottom()));
    }
    ui->label_4->setText(QString::fromLatin1(g_buildText));
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

QPoint AboutDialog::centredPosition(const QSize& frame, int screenRight, int screenBottom)
{
    // On a 1920 x 1080 screen right is 1919 and bottom 1079, so a 512 x 220 frame goes to (703,
    // 429).
    return QPoint((screenRight - frame.width()) / 2, (screenBottom - frame.height()) / 2);
}

void AboutDialog::mousePressEvent(QMouseEvent*) {}

void AboutDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(QCoreApplication::translate("AboutDialog", "About"));
        ui->label->setText(QString());
        ui->pushButton->setText(QCoreApplication::translate("AboutDialog", "Ok"));
    }
}
