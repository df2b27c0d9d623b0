#pragma once
// Shared pieces of the shell tests: an in-memory credential store, a
// private settings folder, and a watcher that answers modal boxes.

#include "CredentialStore.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

class MemoryCredentials : public CredentialStore {
public:
    Result read(const QString& entry, QByteArray* secret) override
    {
        if (!entries.contains(entry))
            return Result::NotFound;
        *secret = entries.value(entry);
        return Result::Ok;
    }
    Result write(const QString& entry, const QByteArray& secret) override
    {
        entries.insert(entry, secret);
        return Result::Ok;
    }
    QHash<QString, QByteArray> entries;
};

// Points QSettings (native format, user scope) at a folder of the test's
// own and empties it.
inline void useScratchSettings(const QString& folder)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaray"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmark"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings().clear();
}

// Closes every modal window that appears while it lives, keeping the text
// of message boxes and the class names of what it closed.
class ModalCloser : public QObject {
public:
    ModalCloser()
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            seen << QString::fromLatin1(w->metaObject()->className());
            if (auto* box = qobject_cast<QMessageBox*>(w))
                texts << box->text();
            visibleWhenClosed << w->isVisible();
            w->close();
        });
        timer.start(20);
    }
    QStringList seen;
    QStringList texts;
    QList<bool> visibleWhenClosed;

private:
    QTimer timer;
};
