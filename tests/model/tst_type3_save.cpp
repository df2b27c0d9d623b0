// Type 3 fonts saved as the file held them. A plain save writes each Type 3
// font's dictionary with its glyph procedures, and each run with the font's
// own codes under its own text matrix: pdftoppm draws the saved page as it
// draws the original (a font drawing in glyph space turned upside down, an
// unused glyph a million units wide, bitmap and vector fonts), pdffonts
// lists the fonts as Type 3 (and nothing else), pdftotext reads the same
// words and pdfimages lists the same pictures. An encrypted save carries
// the font re-encrypted. A file written over in place since it was opened
// no longer gives the font: the save writes it from its traced outlines,
// still a Type 3 font, and the page still reads and draws the same.

#include "DocumentModel.h"
#include "DocumentSave.h"
#include "FileSettings.h"
#include "PageModel.h"
#include "QPDFParser.h"
#include "process_run.h"
#include "render_compare.h"

#include <QtTest>

namespace {

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

// The "type" column of pdffonts, one entry a font.
QStringList fontTypes(const QString& file, const QString& password)
{
    QStringList args;
    if (!password.isEmpty())
        args << QStringLiteral("-upw") << password;
    const QList<QByteArray> lines = run(QStringLiteral("pdffonts"), args << file).out.split('\n');
    QStringList types;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray line = lines[i];
        if (line.size() > 54)
            types.append(QString::fromLatin1(line.mid(37, 17)).trimmed());
    }
    return types;
}

QString words(const QString& file, const QString& password)
{
    QStringList args;
    if (!password.isEmpty())
        args << QStringLiteral("-upw") << password;
    args << file << QStringLiteral("-");
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), args).out).simplified();
}

int pictureCount(const QString& file, const QString& password)
{
    QStringList args{QStringLiteral("-list")};
    if (!password.isEmpty())
        args << QStringLiteral("-upw") << password;
    return int(run(QStringLiteral("pdfimages"), args << file).out.count('\n')) - 2;
}

} // namespace

class TstType3Save : public QObject {
    Q_OBJECT
private slots:
    void savedAsTheFileHeldIt_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("change");    // what happens to the source before the save
        QTest::addColumn<QString>("password");  // the saved file's user password
        QTest::newRow("glyph space upside down") << "type3/flipped-bitmap.pdf" << "" << "";
        QTest::newRow("glyph space upside down, encrypted save") << "type3/flipped-bitmap.pdf" << "" << "secret";
        QTest::newRow("unused glyph a million wide") << "type3/wide-glyph.pdf" << "" << "";
        QTest::newRow("bitmap fonts, numeric names") << "type3/numeric-names.pdf" << "" << "";
        QTest::newRow("fills and strokes") << "type3/vector-font.pdf" << "" << "";
        QTest::newRow("source written over in place") << "type3/flipped-bitmap.pdf" << "write in place" << "";
        QTest::newRow("source written over, vector font") << "type3/vector-font.pdf" << "write in place" << "";
    }

    void savedAsTheFileHeldIt()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, change);
        QFETCH(QString, password);
        const QString original = QStringLiteral(QUILL_TEST_DATA "/") + fixture;
        QVERIFY(QDir().mkpath(QStringLiteral(QUILL_TEST_TMP)));
        const QString source = scratch(QStringLiteral("source.pdf"));
        QFile::remove(source);
        QVERIFY(QFile::copy(original, source));
        QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner));

        DocumentModel model;
        {
            QPDFParser loader(nullptr, 0);
            loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);
            loader.setDocument(&model);
            QCOMPARE(loader.open(source, QString()), 0);
            loader.loadPages();
        }
        QVERIFY(model.pageModel(0)->loaded);
        if (change == QLatin1String("write in place")) {
            // Another program rewrites the file where it lies: every stream's
            // bytes become others.
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            for (qsizetype at = bytes.indexOf("stream\n"); at >= 0; at = bytes.indexOf("stream\n", at + 1)) {
                for (qsizetype k = at + 7; k < bytes.size() && k < at + 17 && bytes[k] != 'e'; ++k)
                    bytes[k] = 'Z';
            }
            QVERIFY(file.seek(0));
            QCOMPARE(file.write(bytes), bytes.size());
        }

        file_settings_t options;
        if (!password.isEmpty()) {
            options.protect = true;
            options.user_pw = password;
        }
        const QString saved = scratch(QStringLiteral("saved.pdf"));
        QFile::remove(saved);
        const PdfSaveResult result = savePdf(model, saved, options, -1, -1);
        QVERIFY2(result.saved, qPrintable(result.error));
        QStringList checkArgs{QStringLiteral("--check")};
        if (!password.isEmpty())
            checkArgs << QStringLiteral("--password=") + password;
        const Run check = run(QStringLiteral("qpdf"), checkArgs << saved);
        QVERIFY2(check.exitCode == 0, check.out.constData());

        const QStringList types = fontTypes(saved, password);
        QVERIFY(!types.isEmpty());
        QVERIFY2(types.count(QStringLiteral("Type 3")) == types.size(), qPrintable(types.join(',')));
        QCOMPARE(words(saved, password), words(original, QString()));
        QCOMPARE(pictureCount(saved, password), pictureCount(original, QString()));
        QVERIFY(QDir().mkpath(scratch(QStringLiteral("before"))) && QDir().mkpath(scratch(QStringLiteral("after"))));
        for (const int dpi : {72, 150}) {
            const QImage before = renderWithPdftoppm(original, 1, dpi, scratch(QStringLiteral("before")));
            const QImage after = renderWithPdftoppm(saved, 1, dpi, scratch(QStringLiteral("after")), password);
            const PixelDifference d = compareGray(before, after);
            // Copied, the glyphs are the same; redrawn from outlines traced
            // on the pixel grid, their edges may move by a fraction of a
            // pixel.
            const double allowed = change.isEmpty() ? 1.0 : 3.0;
            QVERIFY2(d.compared && d.mean <= allowed,
                     qPrintable(QStringLiteral("%1 dpi: %2 %3").arg(dpi).arg(d.mean).arg(d.why)));
        }
    }
};

QTEST_GUILESS_MAIN(TstType3Save)
#include "tst_type3_save.moc"
