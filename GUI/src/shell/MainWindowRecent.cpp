// The Recent Files menu: the last ten files opened, newest first, kept in
// the settings under "recent1" (newest) to "recent10".
//
// Each entry keeps its path in the action's data; the text shown doubles
// every "&" so that a path is never read as a mnemonic. The clearing entry
// is known by its action, not by its (translated) text.

#include "MainWindow.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>

namespace {

constexpr int kRecentCount = 10;

QString recentKey(int n)
{
    return QStringLiteral("recent") + QString::number(n);
}

} // namespace

QStringList MainWindow::recentFiles() const
{
    QStringList paths;
    for (QAction* a : recentFilesMenu->actions()) {
        if (a != clearRecentAction && !a->isSeparator())
            paths << a->data().toString();
    }
    return paths;
}

void MainWindow::updateRecentFilesMenu()
{
    recentFilesMenu->clear();
    clearRecentAction = nullptr;
    QSettings s;
    bool any = false;
    for (int n = 1; n <= kRecentCount; ++n) {
        const QString path = s.value(recentKey(n)).toString();
        if (path.isEmpty())
            continue;
        QString shown = path;
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = recentFilesMenu->addAction(shown);
        a->setData(path);
        any = true;
    }
    if (any) {
        recentFilesMenu->addSeparator();
        clearRecentAction = recentFilesMenu->addAction(tr("Empty recent files list"));
    }
}

void MainWindow::addRecentFile(const QString& path)
{
    QStringList paths = recentFiles();
    paths.removeOne(path);
    paths = paths.mid(0, kRecentCount - 1);
    QSettings s;
    s.setValue(recentKey(1), path);
    for (int i = 0; i < paths.size(); ++i)
        s.setValue(recentKey(i + 2), paths[i]);
    updateRecentFilesMenu();
}

void MainWindow::MenuOpen_triggered(QAction* action)
{
    if (!action)
        return;
    if (action == clearRecentAction) {
        recentFilesMenu->clear();
        clearRecentAction = nullptr;
        QSettings s;
        for (int n = 1; n <= kRecentCount; ++n)
            s.setValue(recentKey(n), QString());
        return;
    }
    const QString path = action->data().toString();
    if (path.isEmpty())
        return;
    if (isHidden())
        show();
    if (!QFile::exists(path)) {
        messageBox.setWindowTitle(tr("Open failed"));
        messageBox.setText(tr("Cannot open file :\n") + path);
        messageBox.exec();
        return;
    }
    if (!checToSave())
        return;
    updatingControls = true;
    if (path.toLower().endsWith(QLatin1String("pdf"))) {
        isPdfFile = true;
        isXpsFile = false;
        openPdfFile(path);
    } else {
        isPdfFile = false;
        isXpsFile = true;
        openXPSFile(path);
    }
    updatingControls = false;
}
