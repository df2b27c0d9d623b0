#pragma once
// The application object the fuzz targets run in: the offscreen platform,
// as the tests and the inspect tool use, and the log kept quiet.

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
