#pragma once
// The application object the fuzz targets run in, on the offscreen platform
// as the tests and the inspect tool use, with the log kept quiet. The
// document target paints pages through the document views, which are
// widgets: it is built with QUILL_FUZZ_WIDGETS and gets a widget
// application; the other targets need no widget and get a GUI application.

#ifdef QUILL_FUZZ_WIDGETS
#include <QApplication>
using FuzzApplication = QApplication;
#else
#include <QGuiApplication>
using FuzzApplication = QGuiApplication;
#endif
#include <QtGlobal>

#include <cstdlib>

inline void startFuzzApplication(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Millions of inputs each log their complaints: none is of use here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static FuzzApplication* app = new FuzzApplication(*argc, *argv);
    (void)app;
}
