// Stored protection passwords over a fake credential store: the older form
// moves to the protected form only when the store takes the key, a missing
// store writes nothing and keeps the value for the session, and protected
// text never shows the password.
#include "StoredPassword.h"

#include <QSettings>
#include <QtTest>

namespace {

class FakeStore : public CredentialStore {
public:
    bool answers = true;    // false: behaves like a machine without a store
    bool takesWrites = true;
    QHash<QString, QByteArray> entries;
    int writes = 0;

    Result read(const QString& entry, QByteArray* secret) override
    {
        if (!answers) return Result::Unavailable;
        if (!entries.contains(entry)) return Result::NotFound;
        *secret = entries.value(entry);
        return Result::Ok;
    }
    Result write(const QString& entry, const QByteArray& secret) override
    {
        if (!answers || !takesWrites) return Result::Unavailable;
        ++writes;
        entries.insert(entry, secret);
        return Result::Ok;
    }
};

const QString kUser = QStringLiteral("pdf_user_pw");

} // namespace

class TestStoredPassword : public QObject {
    Q_OBJECT
private slots:
    void init();
    void olderForm_data();
    void olderForm();
    void migratesWhenStoreTakesKey();
    void keepsOlderFormWithoutStore_data();
    void keepsOlderFormWithoutStore();
    void saveWithoutStoreWritesNothing();
    void protectedRoundTrip();
    void foreignOrDamagedText();

private:
    QString iniPath() const { return QStringLiteral(QUILL_TEST_TMP "/settings.ini"); }
};

void TestStoredPassword::init()
{
    QFile::remove(iniPath());
}

void TestStoredPassword::olderForm_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::newRow("six characters") << "aXbYcZ" << "abc";
    QTest::newRow("five characters") << "aXbYc" << "abc";
    QTest::newRow("one character") << "q" << "q";
    QTest::newRow("empty") << "" << "";
}

void TestStoredPassword::olderForm()
{
    QFETCH(QString, stored);
    FakeStore store;
    PasswordStorage storage(&store);
    QTEST(storage.decode(stored), "password");
    QCOMPARE(store.writes, 0);  // reading never creates a key
}

void TestStoredPassword::migratesWhenStoreTakesKey()
{
    FakeStore store;
    {
        QSettings settings(iniPath(), QSettings::IniFormat);
        settings.setValue(kUser, QStringLiteral("s.e.c.r.e.t."));
    }
    {
        QSettings settings(iniPath(), QSettings::IniFormat);
        PasswordStorage storage(&store);
        QCOMPARE(storage.load(settings, kUser), QStringLiteral("secret"));
        const QString moved = settings.value(kUser).toString();
        QVERIFY(PasswordStorage::isProtectedForm(moved));
        QVERIFY(!moved.contains(QStringLiteral("secret")));
        QCOMPARE(store.writes, 1);
    }
    // A later session reads the protected form with the stored key.
    QSettings settings(iniPath(), QSettings::IniFormat);
    PasswordStorage next(&store);
    QCOMPARE(next.load(settings, kUser), QStringLiteral("secret"));
    QCOMPARE(store.writes, 1);
}

void TestStoredPassword::keepsOlderFormWithoutStore_data()
{
    QTest::addColumn<bool>("answers");
    QTest::newRow("no store") << false;
    QTest::newRow("store refuses the key") << true;
}

void TestStoredPassword::keepsOlderFormWithoutStore()
{
    QFETCH(bool, answers);
    FakeStore store;
    store.answers = answers;
    store.takesWrites = false;
    QSettings settings(iniPath(), QSettings::IniFormat);
    settings.setValue(kUser, QStringLiteral("p-w-"));
    PasswordStorage storage(&store);
    QCOMPARE(storage.load(settings, kUser), QStringLiteral("pw"));
    // The older setting stays until a move succeeds.
    QCOMPARE(settings.value(kUser).toString(), QStringLiteral("p-w-"));
    QVERIFY(store.entries.isEmpty());

    // Once the store answers in a later session, the move happens.
    store.answers = true;
    store.takesWrites = true;
    PasswordStorage later(&store);
    QCOMPARE(later.load(settings, kUser), QStringLiteral("pw"));
    QVERIFY(PasswordStorage::isProtectedForm(settings.value(kUser).toString()));
}

void TestStoredPassword::saveWithoutStoreWritesNothing()
{
    FakeStore store;
    store.answers = false;
    QSettings settings(iniPath(), QSettings::IniFormat);
    PasswordStorage storage(&store);
    storage.save(settings, kUser, QStringLiteral("topsecret"));
    QVERIFY(!settings.contains(kUser));
    QVERIFY(storage.encode(QStringLiteral("topsecret")).isNull());
    // The value lives for the session.
    QCOMPARE(storage.load(settings, kUser), QStringLiteral("topsecret"));
    PasswordStorage nextSession(&store);
    QCOMPARE(nextSession.load(settings, kUser), QString());
}

void TestStoredPassword::protectedRoundTrip()
{
    FakeStore store;
    QSettings settings(iniPath(), QSettings::IniFormat);
    PasswordStorage storage(&store);
    const QString password = QStringLiteral("p\u00e4ss w\u00f6rd");
    storage.save(settings, kUser, password);
    const QString stored = settings.value(kUser).toString();
    QVERIFY(PasswordStorage::isProtectedForm(stored));
    QVERIFY(!stored.contains(QStringLiteral("ss w")));
    // A fresh nonce each time: equal passwords give different texts.
    QVERIFY(storage.encode(password) != stored);
    PasswordStorage next(&store);
    QCOMPARE(next.decode(stored), password);
    QCOMPARE(next.load(settings, kUser), password);
    // An empty password is stored as an empty setting.
    storage.save(settings, kUser, QString());
    QCOMPARE(settings.value(kUser).toString(), QString());
}

void TestStoredPassword::foreignOrDamagedText()
{
    FakeStore store;
    PasswordStorage storage(&store);
    const QString stored = storage.encode(QStringLiteral("secret"));
    QVERIFY(!stored.isNull());

    // Another key (another user's store) does not verify; neither does a
    // changed character or cut text.
    FakeStore other;
    PasswordStorage stranger(&other);
    QVERIFY(stranger.encode(QStringLiteral("x")).size() > 0);  // gives `other` its own key
    QVERIFY(stranger.decode(stored).isNull());
    QString changed = stored;
    changed[10] = changed[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QVERIFY(storage.decode(changed).isNull());
    QVERIFY(storage.decode(stored.left(20)).isNull());
    // Without a key in the store the text cannot be read, and no key is made.
    FakeStore empty;
    PasswordStorage none(&empty);
    QVERIFY(none.decode(stored).isNull());
    QCOMPARE(empty.writes, 0);
}

QTEST_MAIN(TestStoredPassword)
#include "tst_stored_password.moc"
