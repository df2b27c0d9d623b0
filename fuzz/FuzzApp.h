#pragma once
// The application object the fuzz targets run in, on the offscreen platform
// as the tests and the inspect tool use, with the log kept quiet. No target
// needs a widget: a GUI application serves them all.

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdlib>

inline void startFuzzApplication(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Millions of inputs each log their complaints: none is of use here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
}
