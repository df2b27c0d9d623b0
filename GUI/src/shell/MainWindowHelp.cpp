// The Help menu: the automatic and on-demand update check and its answer,
// and the three links to the maker's site (user manual, forum, product
// page). The update host of the build names the site; without one there is
// no check and the links are off.

#include "MainWindow.h"
#include "ProductInfo.h"
#include "UpdateCheck.h"
#include "ui_MainWindow.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QSettings>
#include <QStatusBar>

namespace {
const QString kLastCheckKey = QStringLiteral("last_check_update");
}

int MainWindow::ownBuildNumber()
{
    return QByteArray(g_buildNumber).toInt();
}

void MainWindow::setUpHelpCommands()
{
    m_updateCheck = new UpdateCheck(ownBuildNumber(), this);
    connect(m_updateCheck, &UpdateCheck::finished, this, &MainWindow::updateCheckFinished);
    setUpdateHost(QString::fromLatin1(g_updateHost));
}

void MainWindow::setUpdateHost(const QString& host)
{
    m_updateHost = host;
    const bool site = UpdateCheck::pageUrl(m_updateHost, QStringLiteral("/"), QString()).isValid();
    for (QAction* a : {ui->actionHelp, ui->actionSuggestions, ui->actionQuillmark_on_the_Web})
        a->setEnabled(site);
    ui->actionCheck_for_Update->setToolTip(site ? QString() : tr("Checking for updates is not set up in this build."));
}

int MainWindow::runUpdateBox(QMessageBox* box)
{
    return m_updatePrompt ? m_updatePrompt(box) : box->exec();
}

void MainWindow::checkForUpdates()
{
    if (!UpdateCheck::requestUrl(m_updateHost).isValid() ||
        (m_settings.checkUpdates != 1 && m_settings.checkUpdates != 2))
        return;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QSettings settings;
    bool ok = false;
    qint64 last = settings.value(kLastCheckKey, 0).toLongLong(&ok);
    if (!ok)
        last = 0;
    if (!UpdateCheck::isDue(m_settings.checkUpdates, now, last))
        return;
    m_manualUpdateCheck = false;
    if (m_updateCheck->start(m_updateHost))
        // Stored before the answer: a check that fails waits a full
        // interval as well.
        settings.setValue(kLastCheckKey, now);
}

void MainWindow::on_actionCheck_for_Update_triggered(bool)
{
    if (!UpdateCheck::requestUrl(m_updateHost).isValid()) {
        m_messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        m_messageBox.setText(tr("Checking for updates is not set up in this build."));
        runUpdateBox(&m_messageBox);
        return;
    }
    m_manualUpdateCheck = true;
    // A check already in flight answers this request too.
    m_updateCheck->start(m_updateHost);
}

void MainWindow::updateCheckFinished(UpdateCheck::Outcome outcome, int)
{
    m_lastUpdateOutcome = outcome;
    if (outcome == UpdateCheck::Outcome::NewerBuild) {
        setVisible(true);
        m_messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        m_messageBox.setText(tr("New Version Is Available !\nDo you want to Download Now?"));
        m_messageBox.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        m_messageBox.setDefaultButton(QMessageBox::Ok);
        if (runUpdateBox(&m_messageBox) == QMessageBox::Ok)
            openSitePage(QStringLiteral("/free-quillmark.php"),
                         QStringLiteral("-update&x&ver=") + QString::fromLatin1(g_buildNumber));
    } else if (m_manualUpdateCheck && outcome == UpdateCheck::Outcome::UpToDate) {
        setVisible(true);
        m_messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        m_messageBox.setText(tr("Your version already has the last update!"));
        runUpdateBox(&m_messageBox);
    } else if (m_manualUpdateCheck) {
        // No answer is not an answer that all is well: say so without a box.
        statusBar()->showMessage(tr("The update server did not answer."), 5000);
    }
    m_manualUpdateCheck = false;
}

void MainWindow::openSitePage(const QString& path, const QString& query)
{
    const QUrl url = UpdateCheck::pageUrl(m_updateHost, path, query);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return;
    if (m_urlOpener)
        m_urlOpener(url);
    else
        QDesktopServices::openUrl(url);
}

void MainWindow::on_actionHelp_triggered(bool)
{
    openSitePage(QStringLiteral("/doc/Quillmark_Manual.pdf"), QString());
}

void MainWindow::on_actionSuggestions_triggered(bool)
{
    openSitePage(QStringLiteral("/forum/viewforum.php"), QStringLiteral("f=4&ver") + QString::fromLatin1(g_buildNumber));
}

void MainWindow::on_actionQuillmark_on_the_Web_triggered(bool)
{
    openSitePage(QStringLiteral("/quillmark.php"), QStringLiteral("-about&ver=") + QString::fromLatin1(g_buildNumber));
}
