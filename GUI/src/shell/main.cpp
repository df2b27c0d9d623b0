// Quillmark: start-up, the one main window, the event loop.

#include "MainWindow.h"
#include "Startup.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    setApplicationIdentity();
    QApplication app(argc, argv);
    forceCNumericLocale();

    const QString programDir = programDirectory();
    const QString fileName = fileArgument(QApplication::arguments());
    initShellResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/new/prefix1/app_icons/app.png")));
    // Installed before the window is built, so that texts its constructor translates can already
    // use it.
    loadTranslation(appTranslator(), programDir);

    // Declared after app and so destroyed before it: widgets must not outlive the application
    // object.
    MainWindow window(nullptr, programDir, fileName);
    window.setVisible(true);
    return QApplication::exec();
}
