#pragma once
// The application object the fuzz targets run in: a widget application (the
// content target builds a document, whose pages are widgets) on the offscreen
// platform, as the tests and the inspect tool use, and the log kept quiet.

#include <QApplication>
#include <QtGlobal>

#include <cstdlib>

inline void startFuzzApplication(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Millions of inputs each log their complaints: none is of use here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
}
