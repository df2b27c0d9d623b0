#pragma once
// The two protection passwords kept in the settings ("pdf_user_pw",
// "pdf_owner_pw").
//
// A setting never holds a password in the clear. The protected form is
// "qk1:" followed by base64 of a random nonce, the password's UTF-8 bytes
// enciphered with an HMAC-SHA256 key stream, and an HMAC-SHA256 tag; the
// key is a random 32-byte secret kept in the desktop's credential store.
// Where no store answers, nothing is written to the settings and a saved
// value lives for the session only.
//
// The older form, written by earlier versions, holds each password
// character followed by one filler character. It is still read; the first
// time it is read it is rewritten in the protected form, and only when the
// store took the key does that replace the older setting.

#include "CredentialStore.h"

#include <QHash>
#include <QString>

class QSettings;

class PasswordStorage {
public:
    explicit PasswordStorage(CredentialStore* store);

    // The password held by setting `name`: this session's value when one was
    // saved, else the setting read in either form (the older form moved to
    // the protected form on the way). Empty when nothing is known.
    QString load(QSettings& settings, const QString& name);

    // Keeps password for the session and writes its protected form to the
    // setting; when no store answers, the setting is left as it is. An
    // empty password is written as an empty setting.
    void save(QSettings& settings, const QString& name, const QString& password);

    // The protected form of password; empty text for an empty password; a
    // null string when no store answers.
    QString encode(const QString& password);

    // The password in stored text of either form. Text in the protected form
    // gives a null string when the key is not to be had or the text does not
    // verify; text in neither form is read as the older form.
    QString decode(const QString& stored);

    static bool isProtectedForm(const QString& stored);
    static QString decodeOlderForm(const QString& stored);

private:
    bool haveKey(bool create);

    CredentialStore* store_;
    QByteArray key_;
    bool storeDown_ = false;  // the store failed once; do not ask again this session
    QHash<QString, QString> session_;
};

// The process-wide storage over the desktop's credential store.
PasswordStorage& storedPasswords();

// The text a setting holds for password (storedPasswords().encode): a null
// string when no credential store answers, in which case nothing is to be
// written.
QString encodeStoredPassword(const QString& password);

// The password held by a setting's text (storedPasswords().decode).
QString decodeStoredPassword(const QString& stored);
