#pragma once
// Collecting the program's log lines in a test instead of printing them:
// captureLog() in the test's init(), releaseLog() in its cleanup().

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The lines logged since the last captureLog().
inline QStringList g_log;

inline void collectLogLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_log << message;
}

inline void captureLog()
{
    g_log.clear();
    qInstallMessageHandler(collectLogLine);
}

inline void releaseLog()
{
    qInstallMessageHandler(nullptr);
}
