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
    updateCheck = new UpdateCheck(ownBuildNumber(), this);
    connect(updateCheck, &UpdateCheck::finished, this, &MainWindow::updateCheckFinished);
    setUpdateHost(QString::fromLatin1(g_updateHost));
}

void MainWindow::setUpdateHost(const QString& host)
{
    updateHost = host;
    const bool site = UpdateCheck::pageUrl(updateHost, QStringLiteral("/"), QString()).isValid();
    for (QAction* a : {ui->actionHelp, ui->actionSuggestions, ui->actionQuillmark_on_the_Web})
        a->setEnabled(site);
    ui->actionCheck_for_Update->setToolTip(site ? QString() : tr("Checking for updates is not set up in this build."));
}

int MainWindow::runUpdateBox(QMessageBox* box)
{
    return updatePrompt ? updatePrompt(box) : box->exec();
}

void MainWindow::checkForUpdates()
{
    if (!UpdateCheck::requestUrl(updateHost).isValid() || (checkUpdates != 1 && checkUpdates != 2))
        return;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QSettings settings;
    bool ok = false;
    qint64 last = settings.value(kLastCheckKey, 0).toLongLong(&ok);
    if (!ok)
        last = 0;
    if (!UpdateCheck::isDue(checkUpdates, now, last))
        return;
    manualUpdateCheck = false;
    if (updateCheck->start(updateHost))
        // Stored before the answer: a check that fails waits a full
        // interval as well.
        settings.setValue(kLastCheckKey, now);
}

void MainWindow::on_actionCheck_for_Update_triggered(bool)
{
    if (!UpdateCheck::requestUrl(updateHost).isValid()) {
        messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        messageBox.setText(tr("Checking for updates is not set up in this build."));
        runUpdateBox(&messageBox);
        return;
    }
    manualUpdateCheck = true;
    // A check already in flight answers this request too.
    updateCheck->start(updateHost);
}

void MainWindow::updateCheckFinished(UpdateCheck::Outcome outcome, int)
{
    lastUpdateOutcome = outcome;
    if (outcome == UpdateCheck::Outcome::NewerBuild) {
        setVisible(true);
        messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        messageBox.setText(tr("New Version Is Available !\nDo you want to Download Now?"));
        messageBox.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        messageBox.setDefaultButton(QMessageBox::Ok);
        if (runUpdateBox(&messageBox) == QMessageBox::Ok)
            openSitePage(QStringLiteral("/free-quillmark.php"),
                         QStringLiteral("-update&x&ver=") + QString::fromLatin1(g_buildNumber));
    } else if (manualUpdateCheck && outcome == UpdateCheck::Outcome::UpToDate) {
        setVisible(true);
        messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        messageBox.setText(tr("Your version already has the last update!"));
        runUpdateBox(&messageBox);
    } else if (manualUpdateCheck) {
        // No answer is not an answer that all is well: say so without a box.
        statusBar()->showMessage(tr("The update server did not answer."), 5000);
    }
    manualUpdateCheck = false;
}

void MainWindow::openSitePage(const QString& path, const QString& query)
{
    const QUrl url = UpdateCheck::pageUrl(updateHost, path, query);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return;
    if (urlOpener)
        urlOpener(url);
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
