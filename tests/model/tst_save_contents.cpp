// Writing an object's contents to a file: the proposed name, a write that
// replaces the target whole or leaves the folder as it was, and the author
// of new annotations.

#include "AnnotationAuthor.h"
#include "SaveContents.h"

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test pairs each test with the slot of the same name ending in _data and runs it once per row.
// The tests that write to disk make their own QTemporaryDir inside the body, so every row starts
// from an empty folder.
class SaveContentsTest : public QObject {
    Q_OBJECT
private slots:
    void proposedName_data();
    void proposedName();
    void writeReplacesWhole();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void imageRoundTrip_data();
    void imageRoundTrip();
    void failureMessage();
    void author_data();
    void author();
};

void SaveContentsTest::proposedName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("plain") << "photo.png" << "photo.png";
    // Both kinds of slash separate, whatever the platform, and only the part after the last one is
    // kept: "a/..\b/../c.txt" gives "c.txt".
    QTest::newRow("climbing out") << "../../../home/u/.bashrc" << ".bashrc";
    QTest::newRow("climbing out, back slashes") << "..\\..\\Windows\\evil.exe" << "evil.exe";
    QTest::newRow("mixed separators") << "a/..\\b/../c.txt" << "c.txt";
    // Here the last part is itself "..", which names a folder and not a file, so nothing is
    // proposed.
    QTest::newRow("ends in dot dot") << "folder/.." << "";
    QTest::newRow("dot") << "." << "";
    QTest::newRow("dots inside a name stay") << "v1..2.txt" << "v1..2.txt";
    // Only the escape and delete characters go; the printable "[2J" after the escape stays.
    QTest::newRow("control characters") << QString::fromUtf8("re\x1b[2Jport\x7f.pdf") << "re[2Jport.pdf";
    QTest::newRow("empty") << "" << "";
}

void SaveContentsTest::proposedName()
{
    QFETCH(QString, stored);
    QFETCH(QString, proposed);
    QCOMPARE(proposedFileName(stored), proposed);
}

void SaveContentsTest::writeReplacesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bin"));
    // The long write comes first: if the second one did not cut the file to 10 bytes, old x bytes
    // would follow in the read below.
    QVERIFY(writeFileContents(path, QByteArray(100000, 'x')));
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    const QByteArray shorter("\0\1\2 binary", 10);
    QVERIFY(writeFileContents(path, shorter));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), shorter);
    // Hidden entries are listed too, so a temporary file left behind under a dot name fails the
    // test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("a.bin")});
}

void SaveContentsTest::failedWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("target");  // relative to a fresh folder
    QTest::addColumn<bool>("asImage");
    QTest::newRow("missing folder") << "no/such/folder/a.bin" << false;
    QTest::newRow("target is a folder") << "sub" << false;
    QTest::newRow("image onto a folder") << "sub" << true;
    QTest::newRow("empty name") << "" << false;
}

void SaveContentsTest::failedWriteLeavesNothing()
{
    QFETCH(QString, target);
    QFETCH(bool, asImage);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const auto listing = [&] {
        QStringList all;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        // QDirIterator promises no order, so the two listings compare reliably only once sorted.
        all.sort();
        return all;
    };
    const QStringList before = listing();
    // filePath of an empty name would return the folder itself, so the empty row passes an empty
    // path instead.
    const QString path = target.isEmpty() ? QString() : dir.filePath(target);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const bool ok = asImage ? writeImageFile(path, picture, "png") : writeFileContents(path, QByteArray(4096, 'x'));
    QVERIFY(!ok);
    QCOMPARE(listing(), before);
    // The listing holds paths only, and a file put in place of the folder would look the same
    // there.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("sub"))).isDir());
}

void SaveContentsTest::imageRoundTrip_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << QByteArray("png");
    QTest::newRow("bmp") << QByteArray("bmp");
}

void SaveContentsTest::imageRoundTrip()
{
    QFETCH(QByteArray, format);
    QTemporaryDir dir;
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    // One odd pixel in the last column and row makes a flipped picture differ, which a plain fill
    // would hide.
    picture.setPixel(4, 2, qRgb(255, 0, 255));
    const QString path = dir.filePath(QStringLiteral("p.") + QString::fromLatin1(format));
    QVERIFY(writeImageFile(path, picture, format.constData()));
    QImage back(path, format.constData());
    // QImage equality also compares the pixel format, and a reader may choose another than RGB32.
    // Both formats are lossless, so the pixels must match exactly.
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), picture);

    // Nothing to encode: no file.
    const QString none = dir.filePath(QStringLiteral("none.png"));
    QVERIFY(!writeImageFile(none, QImage(), "png"));
    QVERIFY(!QFileInfo::exists(none));
}

void SaveContentsTest::failureMessage()
{
    const QString path = QStringLiteral("/tmp/out/picture.png");
    QCOMPARE(cantSaveMessage(path), QStringLiteral("Can't save to the file:\n/tmp/out/picture.png"));
}

void SaveContentsTest::author_data()
{
    QTest::addColumn<QVariant>("setting");  // invalid: not set
    QTest::addColumn<QByteArray>("user");   // empty: unset
    QTest::addColumn<QString>("author");    // empty: the home folder's name
    QTest::newRow("setting wins") << QVariant("Ann Reader") << QByteArray("bob") << "Ann Reader";
    QTest::newRow("setting trimmed") << QVariant("  Ann  ") << QByteArray("bob") << "Ann";
    QTest::newRow("blank setting") << QVariant("   ") << QByteArray("bob") << "bob";
    QTest::newRow("no setting") << QVariant() << QByteArray("bob") << "bob";
    QTest::newRow("nothing set") << QVariant() << QByteArray() << "";
}

void SaveContentsTest::author()
{
    QFETCH(QVariant, setting);
    QFETCH(QByteArray, user);
    QFETCH(QString, author);
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    // An invalid variant leaves the key out of the file altogether, unlike the blank row, which
    // stores spaces.
    if (setting.isValid())
        settings.setValue(QLatin1String(annotationAuthorKey), setting);

    const QByteArray savedUser = qgetenv("USER");
    // qgetenv gives an empty array for both an unset and an empty variable, so this flag decides
    // how USER is put back.
    const bool hadUser = qEnvironmentVariableIsSet("USER");
    if (user.isEmpty())
        qunsetenv("USER");
    else
        qputenv("USER", user);
    // The result is checked only after USER is restored, since a failing check returns from the
    // function at once and would leave the changed value to later rows.
    const QString result = annotationAuthor(settings);
    if (hadUser)
        qputenv("USER", savedUser);
    else
        qunsetenv("USER");

    QVERIFY(!result.isEmpty());
    QCOMPARE(result, author.isEmpty() ? QDir::home().dirName() : author);
}

QTEST_MAIN(SaveContentsTest)
#include "tst_save_contents.moc"
