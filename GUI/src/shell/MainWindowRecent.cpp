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
    for (QAction* a : m_recentFilesMenu->actions()) {
        if (a != clearRecentAction && !a->isSeparator())
            paths << a->data().toString();
    }
    return paths;
}

void MainWindow::updateRecentFilesMenu()
{
    m_recentFilesMenu->clear();
    clearRecentAction = nullptr;
    QSettings s;
    bool any = false;
    for (int n = 1; n <= kRecentCount; ++n) {
        const QString path = s.value(recentKey(n)).toString();
        if (path.isEmpty())
            continue;
        QString shown = path;
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = m_recentFilesMenu->addAction(shown);
        a->setData(path);
        any = true;
    }
    if (any) {
        m_recentFilesMenu->addSeparator();
        clearRecentAction = m_recentFilesMenu->addAction(tr("Empty recent files list"));
        clearRecentAction->setObjectName(QStringLiteral("clearRecentAction"));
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
        m_recentFilesMenu->clear();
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
        m_messageBox.setWindowTitle(tr("Open failed"));
        m_messageBox.setText(tr("Cannot open file :\n") + path);
        m_messageBox.exec();
        return;
    }
    if (!checToSave())
        return;
    updatingControls = true;
    if (path.toLower().endsWith(QLatin1String("pdf"))) {
        m_isPdfFile = true;
        m_isXpsFile = false;
        openPdfFile(path);
    } else {
        m_isPdfFile = false;
        m_isXpsFile = true;
        openXPSFile(path);
    }
    updatingControls = false;
}
