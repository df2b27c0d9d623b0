// Encrypted files made by qpdf (tests/data/security/make.sh): every stream,
// opened with the user and with the owner password, decodes to the bytes
// qpdf gives; wrong passwords fail with exit status 1 and one log line; the
// page boxes and rotations agree with pdfinfo.
#include "hang_bound.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "process_run.h"

namespace {

// Hands kHangMs to each run of the program under test, the same limit that the qpdf and pdfinfo
// runs below get.
Run inspect(const QStringList& args) { return run(QStringLiteral(QUILL_INSPECT), args, kHangMs); }

// The macro expands to a string literal, so it joins with "/security/" before QStringLiteral sees
// it.
QString fixture(const QString& name) { return QStringLiteral(QUILL_TEST_DATA "/security/") + name; }

// Object numbers of every stream in `file`, as qpdf lists them.
QList<int> streamObjects(const QString& file, const QString& password)
{
    // Stream data is left out of the JSON since only the object numbers are needed. The exit
    // status is not looked at here: output that is not the expected JSON ends up as an empty list,
    // which streamsMatchQpdf rejects.
    const Run r = run(QStringLiteral("qpdf"), {QStringLiteral("--password=") + password, QStringLiteral("--json=2"),
                                               QStringLiteral("--json-key=qpdf"), QStringLiteral("--json-stream-data=none"), file},
                      kHangMs);
    QList<int> numbers;
    // In version 2 of qpdf's JSON the "qpdf" member is an array of two: a header with the file's
    // metadata, then the map of objects. Qt returns empty values for missing members, so bad input
    // falls through to an empty map here.
    const QJsonArray top = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("qpdf")).toArray();
    const QJsonObject objects = top.size() > 1 ? top.at(1).toObject() : QJsonObject();
    // Keys look like "obj:12 0 R", from which 12 is captured. The anchors leave out the "trailer"
    // entry, and the literal 0 limits the list to objects of generation 0, so the number alone is
    // enough to name an object later.
    static const QRegularExpression key(QStringLiteral("^obj:(\\d+) 0 R$"));
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const auto m = key.match(it.key());
        // An object with stream data has a "stream" member, while a plain object has a "value"
        // member instead.
        if (m.hasMatch() && it.value().toObject().contains(QStringLiteral("stream"))) numbers << m.captured(1).toInt();
    }
    // The map is ordered by its text keys, which puts "obj:10 0 R" before "obj:2 0 R". Sorting the
    // numbers makes the comparison go up through the file.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

// The cases run the inspector as a separate process and judge it by exit status, output and log.
// The expected values come from qpdf, from pdfinfo, or from the fixed lines in the tables.
class TestSecurityFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip raised in initTestCase skips every test of the class, also those that do not call
        // qpdf themselves.
        if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) QSKIP("qpdf is not installed");
    }

    void streamsMatchQpdf_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        for (const char* f : {"rc4-40.pdf", "rc4-128.pdf", "aes-128.pdf", "aes-256-r5.pdf", "rc4-128-empty-user.pdf",
                              "aes-128-clear-metadata.pdf", "mixed-crypt.pdf", "identity-default.pdf"}) {
            // This file opens with an empty user password; the others in the list take "user". All
            // of them take "owner" as the owner password.
            const bool emptyUser = QByteArray(f).contains("empty-user");
            QTest::newRow(qPrintable(QStringLiteral("%1 user").arg(f))) << f << (emptyUser ? QString() : QStringLiteral("user"));
            QTest::newRow(qPrintable(QStringLiteral("%1 owner").arg(f))) << f << QStringLiteral("owner");
        }
        // The unencrypted file is the control: a difference here points at stream decoding and not
        // at decryption.
        QTest::newRow("base.pdf unencrypted") << "base.pdf" << QString();
    }
    // Takes the stream list from qpdf and then compares object by object, so a failure names the
    // first object that differs.
    void streamsMatchQpdf()
    {
        QFETCH(QString, file);
        QFETCH(QString, password);
        const QString path = fixture(file);
        const QList<int> streams = streamObjects(path, password);
        // With an empty list the loop below would compare nothing and the row would pass.
        QVERIFY2(!streams.isEmpty(), "qpdf listed no streams");
        for (int n : streams) {
            // Asks for the data with the stream filters undone, which is also what the inspector's
            // "stream" command is expected to write.
            const Run expected = run(QStringLiteral("qpdf"), {QStringLiteral("--password=") + password, QStringLiteral("--show-object=%1").arg(n),
                                                              QStringLiteral("--filtered-stream-data"), path},
                                     kHangMs);
            // qpdf has an exit status of its own for warnings, so a fixture that merely makes it
            // warn fails here too and never serves as a reference.
            QCOMPARE(expected.exitCode, 0);
            const Run got = inspect({QStringLiteral("--password"), password, QStringLiteral("stream"), path, QString::number(n)});
            // Checked before the bytes, so that a stream which cannot be read shows the program's
            // own log text instead of a bare difference.
            QVERIFY2(got.exitCode == 0, qPrintable(QStringLiteral("object %1: %2").arg(n).arg(QString::fromLatin1(got.err))));
            QVERIFY2(got.out == expected.out, qPrintable(QStringLiteral("object %1 differs").arg(n)));
        }
    }

    void wrongPassword_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        // The file with the empty user password is not in this list, because its "none" row would
        // open it.
        for (const char* f : {"rc4-40.pdf", "rc4-128.pdf", "aes-128.pdf", "aes-256-r5.pdf", "aes-128-clear-metadata.pdf",
                              "mixed-crypt.pdf"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 wrong").arg(f))) << f << QStringLiteral("Xq7-secret");
            QTest::newRow(qPrintable(QStringLiteral("%1 none").arg(f))) << f << QString();
        }
        // This file opens without a password, so the row shows that a password given and found
        // wrong is an error and does not fall back to the empty one. "owne" is "owner" less its
        // last letter, so a check that accepted a prefix would show up as well.
        QTest::newRow("empty-user owner prefix") << "rc4-128-empty-user.pdf" << QStringLiteral("owne");
    }
    void wrongPassword()
    {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QStringList args;
        // An empty password here means that the option is left out altogether, unlike
        // streamsMatchQpdf, which passes it with an empty value.
        if (!password.isEmpty()) args << QStringLiteral("--password") << password;
        args << QStringLiteral("info") << fixture(file);
        const Run r = inspect(args);
        QCOMPARE(r.exitCode, 1);
        // The log is split so that the message has to be a complete line; extra text before or
        // after it on the same line fails the test.
        QVERIFY2(r.err.split('\n').contains("PdfParser::SetupDecryptor: Bad password."), r.err.constData());
        // The password never reaches the output.
        QVERIFY(password.isEmpty() || !r.err.contains(password.toLatin1()));
        // A refused file must not leave a partial report on standard output.
        QVERIFY(r.out.isEmpty());
    }

    // Without /StmF streams are under Identity (in the clear) while /StrF
    // still names the filter of the strings.
    void absentCryptFilterIsIdentity()
    {
        // The password is still needed here: the strings are encrypted even though the streams are
        // not.
        const Run r = inspect({QStringLiteral("--password"), QStringLiteral("user"), QStringLiteral("info"),
                               fixture(QStringLiteral("identity-default.pdf"))});
        QCOMPARE(r.exitCode, 0);
        // The title is a string, so it reads correctly only if it was decrypted with the filter
        // that /StrF names.
        QVERIFY2(r.out.split('\n').contains("Title: Strings under StdCF"), r.out.constData());
        const Run content = inspect({QStringLiteral("--password"), QStringLiteral("user"), QStringLiteral("stream"),
                                     fixture(QStringLiteral("identity-default.pdf")), QStringLiteral("4")});
        QCOMPARE(content.exitCode, 0);
        // Object 4 holds page content. Running a decryption over bytes that are already clear
        // would garble this opening.
        QVERIFY2(content.out.startsWith("BT /F1 18 Tf"), content.out.constData());
    }

    // Revision 6 is not supported: no password opens it, so the reader says
    // so (exit 2) instead of asking for another password.
    void unsupportedRevision_data()
    {
        QTest::addColumn<QString>("password");
        // Both rows expect the same result, since even the right password cannot help with this
        // revision.
        QTest::newRow("right password") << QStringLiteral("user");
        QTest::newRow("no password") << QString();
    }
    void unsupportedRevision()
    {
        QFETCH(QString, password);
        QStringList args;
        if (!password.isEmpty()) args << QStringLiteral("--password") << password;
        args << QStringLiteral("info") << fixture(QStringLiteral("aes-256-r6.pdf"));
        const Run r = inspect(args);
        // Status 2 keeps this apart from the status 1 of wrongPassword, so a caller can tell when
        // asking again is pointless.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("unsupported encryption"), r.err.constData());
        // The two messages exclude each other: a reader that tried the password first and then
        // gave up would fail here.
        QVERIFY2(!r.err.contains("Bad password"), r.err.constData());
    }

    void infoReportsEncryption_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("rc4-40") << "rc4-40.pdf" << QByteArray("Encrypted: yes (R 2, V 1, 40-bit key)");
        QTest::newRow("rc4-128") << "rc4-128.pdf" << QByteArray("Encrypted: yes (R 3, V 2, 128-bit key)");
        QTest::newRow("aes-128") << "aes-128.pdf" << QByteArray("Encrypted: yes (R 4, V 4, 128-bit key)");
        QTest::newRow("aes-256") << "aes-256-r5.pdf" << QByteArray("Encrypted: yes (R 5, V 5, 256-bit key)");
        // The report gives the same line as for aes-128.pdf: revision, version and key length do
        // not show that this file mixes its crypt filters.
        QTest::newRow("mixed") << "mixed-crypt.pdf" << QByteArray("Encrypted: yes (R 4, V 4, 128-bit key)");
        QTest::newRow("plain") << "base.pdf" << QByteArray("Encrypted: no");
    }
    void infoReportsEncryption()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, line);
        // The owner password is passed for base.pdf as well, so the "plain" row also shows that a
        // password for an unencrypted file is ignored and not refused.
        const Run r = inspect({QStringLiteral("--password"), QStringLiteral("owner"), QStringLiteral("info"), fixture(file)});
        QCOMPARE(r.exitCode, 0);
        // The whole line must match, so a wrong key length or revision fails even when "Encrypted:
        // yes" is right.
        QVERIFY2(r.out.split('\n').contains(line), r.out.constData());
    }

    // Boxes and rotation agree with pdfinfo once its display rules are
    // applied: a missing CropBox means the MediaBox, a CropBox is clipped to
    // the MediaBox, and rotation is shown modulo 360.
    void pagesMatchPdfinfo_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::newRow("inherited boxes and rotation") << "pagetree.pdf" << QString();
        QTest::newRow("base") << "base.pdf" << QString();
        QTest::newRow("aes-256 owner") << "aes-256-r5.pdf" << QStringLiteral("owner");
        QTest::newRow("rc4-40 user") << "rc4-40.pdf" << QStringLiteral("user");
    }
    void pagesMatchPdfinfo()
    {
        // This skip covers pagesMatchPdfinfo alone; the other tests need only qpdf.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) QSKIP("pdfinfo is not installed");
        QFETCH(QString, file);
        QFETCH(QString, password);
        const QString path = fixture(file);
        QStringList args{QStringLiteral("pages"), path};
        // Each prepend goes to the front, so the password is put in first and the option second.
        // The result reads --password, password, pages, path.
        if (!password.isEmpty()) args.prepend(password), args.prepend(QStringLiteral("--password"));
        const Run ours = inspect(args);
        QCOMPARE(ours.exitCode, 0);
        // Trimming drops the final newline, which would otherwise add an empty last line. The
        // number of lines is taken as the number of pages, so an extra one would ask pdfinfo for a
        // page too many.
        const QList<QByteArray> lines = ours.out.trimmed().split('\n');

        // With a page range pdfinfo prints the boxes page by page, on lines that start with "Page"
        // and the number, which the patterns below rely on.
        QStringList infoArgs{QStringLiteral("-box"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                             QString::number(lines.size())};
        // pdfinfo has separate options for the owner and the user password, while the inspector
        // takes either through one.
        if (!password.isEmpty())
            infoArgs << (password == QLatin1String("owner") ? QStringLiteral("-opw") : QStringLiteral("-upw")) << password;
        const Run theirs = run(QStringLiteral("pdfinfo"), infoArgs << path, kHangMs);
        QCOMPARE(theirs.exitCode, 0);

        for (const QByteArray& line : lines) {
            // N MediaBox x0 y0 x1 y1 CropBox x0 y0 x1 y1 Rotate r
            const QList<QByteArray> f = line.split(' ');
            // 1 page number, 1 label and 4 numbers, 1 label and 4 numbers, 1 label and 1 angle
            // make 13. The indexes below depend on it: the MediaBox is in 2 to 5, the CropBox in 7
            // to 10 and the rotation in 12.
            QCOMPARE(f.size(), 13);
            const int page = f[0].toInt();
            double media[4], crop[4];
            for (int k = 0; k < 4; ++k) {
                media[k] = f[2 + k].toDouble();
                crop[k] = f[7 + k].toDouble();
            }
            // Four zeros stand for a page without a CropBox, so the MediaBox takes its place
            // before any clipping.
            if (crop[0] == 0 && crop[1] == 0 && crop[2] == 0 && crop[3] == 0) std::copy(media, media + 4, crop);
            // The lower left corner can only move up and right, the upper right one only down and
            // left. With a MediaBox of 0 0 612 792, a CropBox of -10 20 700 500 becomes 0 20 612
            // 500.
            crop[0] = qMax(crop[0], media[0]);
            crop[1] = qMax(crop[1], media[1]);
            crop[2] = qMin(crop[2], media[2]);
            crop[3] = qMin(crop[3], media[3]);
            // The remainder keeps the sign of its left side in C++, so 360 is added before the
            // second one: -90 gives 270, and 450 gives 90.
            const int rotation = ((f[12].toInt() % 360) + 360) % 360;

            auto expectBox = [&](const char* name, const double* box) {
                // The page number must be followed by a blank and the box name, so page 1 does not
                // match the line of page 11. The tolerance of 0.01 below leaves room for the two
                // decimals that pdfinfo prints.
                const QRegularExpression re(QStringLiteral("Page\\s+%1 %2:\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)")
                                                .arg(page).arg(QLatin1String(name)));
                const auto m = re.match(QString::fromLatin1(theirs.out));
                QVERIFY2(m.hasMatch(), name);
                for (int k = 0; k < 4; ++k)
                    QVERIFY2(qAbs(m.captured(k + 1).toDouble() - box[k]) < 0.01,
                             qPrintable(QStringLiteral("page %1 %2").arg(page).arg(QLatin1String(name))));
            };
            expectBox("MediaBox", media);
            expectBox("CropBox", crop);
            const auto rot = QRegularExpression(QStringLiteral("Page\\s+%1 rot:\\s+(\\d+)").arg(page))
                                 .match(QString::fromLatin1(theirs.out));
            QVERIFY(rot.hasMatch());
            QCOMPARE(rot.captured(1).toInt(), rotation);
        }
    }
};

// The runs need no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestSecurityFiles)
#include "tst_security_files.moc"
