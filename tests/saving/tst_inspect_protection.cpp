// The headless roads that write a PDF keep a protected file's protection as
// the window does. A file protected by qpdf (user password "user", owner
// password "owner", printing only) saved through `quillmark-inspect save`,
// `save --pages` and `pages-edit`, opened with either password: qpdf, given
// the owner password, finds the original's permissions in the copy, and the
// user password still opens it as the user's. A protection that cannot be
// written again (a 40-bit file opened with the user password; revision 5,
// whose owner cannot read the user password) refuses the save and writes
// nothing. `print` prints only what the protection lets the user print.

#include "process_run.h"
#include "scratch_file.h"

#include <QFile>
#include <QtTest>

namespace {

const QString kBase = QStringLiteral(QUILL_TEST_DATA "/security/base.pdf");

QString scratch(const QString& name)
{
    return scratchIn(QStringLiteral("inspect-protection"), name);
}

// base.pdf protected with `method` by qpdf; printing is the one permission
// unless `print` is false (then nothing is allowed that can be withheld).
QString protectedFixture(const QString& method, const QString& user, bool print = true)
{
    const QString out = scratch(method + (user.isEmpty() ? QStringLiteral("-empty") : QString()) +
                                (print ? QStringLiteral("-print.pdf") : QStringLiteral("-none.pdf")));
    if (QFile::exists(out))
        return out;
    QStringList args{QStringLiteral("--allow-weak-crypto"), QStringLiteral("--encrypt"), user, QStringLiteral("owner")};
    if (method == QLatin1String("rc4-40")) {
        args << QStringLiteral("40") << (print ? QStringLiteral("--print=y") : QStringLiteral("--print=n"))
             << QStringLiteral("--modify=n") << QStringLiteral("--extract=n") << QStringLiteral("--annotate=n");
    } else if (method == QLatin1String("aes-256-r5")) {
        args << QStringLiteral("256") << QStringLiteral("--force-R5")
             << (print ? QStringLiteral("--print=full") : QStringLiteral("--print=none"))
             << QStringLiteral("--modify=none") << QStringLiteral("--extract=n") << QStringLiteral("--annotate=n");
    } else {
        args << QStringLiteral("128")
             << (method == QLatin1String("aes-128") ? QStringLiteral("--use-aes=y") : QStringLiteral("--use-aes=n"))
             << (print ? QStringLiteral("--print=full") : QStringLiteral("--print=none"))
             << QStringLiteral("--modify=none") << QStringLiteral("--extract=n") << QStringLiteral("--annotate=n")
             << QStringLiteral("--form=n") << QStringLiteral("--assemble=n");
        // Revision 4 cannot withhold extraction for accessibility.
        if (method == QLatin1String("rc4-128"))
            args << QStringLiteral("--accessibility=n");
    }
    args << QStringLiteral("--") << kBase << out;
    const Run r = run(QStringLiteral("qpdf"), args);
    return r.exitCode == 0 ? out : QString();
}

// qpdf's account of the file opened with `password`: which password it is
// and every permission line.
QStringList protectionSeenBy(const QString& pdf, const QString& password)
{
    const Run r = run(QStringLiteral("qpdf"), {QStringLiteral("--password=") + password,
                                               QStringLiteral("--show-encryption"), pdf});
    QStringList lines;
    for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Supplied password")) || line.endsWith(QLatin1String(": allowed"))
            || line.endsWith(QLatin1String(": not allowed")) || line.startsWith(QLatin1String("File is not encrypted")))
            lines << line;
    }
    return lines;
}

Run inspect(const QString& password, const QStringList& args)
{
    return run(QStringLiteral(QUILL_INSPECT), QStringList{QStringLiteral("--password"), password} + args, 300000);
}

// The command line of each road, writing `out`.
QStringList roadArgs(const QString& road, const QString& in, const QString& out)
{
    if (road == QLatin1String("save"))
        return {QStringLiteral("save"), in, out};
    if (road == QLatin1String("save --pages"))
        return {QStringLiteral("save"), in, out, QStringLiteral("--pages"), QStringLiteral("2-2")};
    return {QStringLiteral("pages-edit"), in, out, QStringLiteral("--rotate"), QStringLiteral("1:90")};
}

} // namespace

class TestInspectProtection : public QObject {
    Q_OBJECT
private slots:
    void savedCopyKeepsTheProtection_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("user");      // the file's user password
        QTest::addColumn<QString>("password");  // the one given
        QTest::addColumn<bool>("kept");         // false: the save is refused
        for (const char* road : {"save", "save --pages", "pages-edit"}) {
            for (const char* method : {"rc4-40", "rc4-128", "aes-128"}) {
                for (const char* password : {"user", "owner"}) {
                    // A 40-bit owner entry cannot be carried into the writer's
                    // 128-bit file: only the owner password lets it be saved.
                    const bool kept = QByteArray(method) != "rc4-40" || QByteArray(password) == "owner";
                    QTest::addRow("%s, %s, %s password", road, method, password)
                        << road << method << "user" << password << kept;
                }
            }
            QTest::addRow("%s, rc4-128, empty user password", road) << road << "rc4-128" << "" << "" << true;
            QTest::addRow("%s, rc4-128 with empty user password, owner password", road)
                << road << "rc4-128" << "" << "owner" << true;
            QTest::addRow("%s, aes-256 revision 5, user password", road) << road << "aes-256-r5" << "user"
                                                                         << "user" << false;
            QTest::addRow("%s, aes-256 revision 5, owner password", road) << road << "aes-256-r5" << "user"
                                                                          << "owner" << false;
        }
    }
    void savedCopyKeepsTheProtection()
    {
        QFETCH(QString, road);
        QFETCH(QString, method);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, kept);
        const QString original = protectedFixture(method, user);
        QVERIFY(!original.isEmpty());
        const QString out = scratch(QStringLiteral("saved.pdf"));
        QFile::remove(out);

        const Run r = inspect(password, roadArgs(road, original, out));
        if (!kept) {
            QCOMPARE(r.exitCode, 5);
            QVERIFY2(r.err.contains("password"), r.err.constData());
            QVERIFY(!QFile::exists(out));
            return;
        }
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QStringList asOwner = protectionSeenBy(original, QStringLiteral("owner"));
        QVERIFY(asOwner.contains(QStringLiteral("Supplied password is owner password")));
        QCOMPARE(protectionSeenBy(out, QStringLiteral("owner")), asOwner);
        const QStringList asUser = protectionSeenBy(original, user);
        QVERIFY(asUser.contains(QStringLiteral("Supplied password is user password")));
        QCOMPARE(protectionSeenBy(out, user), asUser);
        QVERIFY(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--password=") + user, out})
                    .exitCode == 0);
    }

    // print writes what a printer would get: allowed with the owner
    // password, or when the file allows printing.
    void printFollowsThePrintPermission_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("printAllowed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("printed");
        for (const char* method : {"rc4-40", "rc4-128", "aes-128"}) {
            QTest::addRow("%s, printing allowed, user password", method) << method << true << "user" << true;
            QTest::addRow("%s, printing withheld, user password", method) << method << false << "user" << false;
            QTest::addRow("%s, printing withheld, owner password", method) << method << false << "owner" << true;
        }
    }
    void printFollowsThePrintPermission()
    {
        QFETCH(QString, method);
        QFETCH(bool, printAllowed);
        QFETCH(QString, password);
        QFETCH(bool, printed);
        const QString original = protectedFixture(method, QStringLiteral("user"), printAllowed);
        QVERIFY(!original.isEmpty());
        const QString out = scratch(QStringLiteral("printed.pdf"));
        QFile::remove(out);
        const Run r = inspect(password, {QStringLiteral("print"), original, out});
        if (printed) {
            QVERIFY2(r.exitCode == 0, r.err.constData());
            QVERIFY(QFile::exists(out));
        } else {
            QCOMPARE(r.exitCode, 5);
            QVERIFY2(r.err.contains("not allow printing"), r.err.constData());
            QVERIFY(!QFile::exists(out));
        }
    }
};

QTEST_GUILESS_MAIN(TestInspectProtection)
#include "tst_inspect_protection.moc"
