// The objects the loader gives for the ghostscript and hand-written fixtures,
// compared with the committed expectations through quillmark-inspect: counts
// and kinds exact, bounds within 0.5 point, colours exact, pen widths within
// 0.01. Also the exit statuses for a password and an unreadable file.
#include "hang_bound.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

class TstLoaderObjects : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode = -1;
        QByteArray out;
    };

    static Run inspect(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(QUILL_INSPECT), args);
        Run r;
        if (!p.waitForFinished(kHangMs))
            return r;
        r.exitCode = p.exitCode();
        r.out = p.readAllStandardOutput();
        return r;
    }

    static QString data(const QString& name) { return QStringLiteral(QUILL_TEST_DATA "/loader/") + name; }

    static void compareRect(const QJsonValue& got, const QJsonValue& want, const QString& what)
    {
        QVERIFY2(got.isNull() == want.isNull(), qPrintable(what));
        if (want.isNull())
            return;
        const QJsonArray g = got.toArray(), w = want.toArray();
        QCOMPARE(g.size(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(qAbs(g[i].toDouble() - w[i].toDouble()) <= 0.5,
                     qPrintable(what + QString(" %1: %2 vs %3").arg(i).arg(g[i].toDouble()).arg(w[i].toDouble())));
    }

private slots:
    void matchesExpected_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("paths") << "paths.pdf" << "" << "paths.json";
        QTest::newRow("rotated +90") << "rot90.pdf" << "" << "rot90.json";
        QTest::newRow("rotated +270") << "rot270.pdf" << "" << "rot270.json";
        QTest::newRow("landscape") << "landscape.pdf" << "" << "landscape.json";
        QTest::newRow("negative origin") << "negorigin.pdf" << "" << "negorigin.json";
        QTest::newRow("encrypted with password") << "encrypted.pdf" << "secret" << "paths.json";
    }

    void matchesExpected()
    {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QStringList args;
        if (!password.isEmpty())
            args << "--password" << password;
        args << "objects" << data(file);
        const Run r = inspect(args);
        QCOMPARE(r.exitCode, 0);
        QFile f(data("expected/" + expected));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray want = QJsonDocument::fromJson(f.readAll()).object()["pages"].toArray();
        const QJsonArray got = QJsonDocument::fromJson(r.out).object()["pages"].toArray();
        QCOMPARE(got.size(), want.size());
        for (int p = 0; p < want.size(); ++p) {
            const QJsonObject gp = got[p].toObject(), wp = want[p].toObject();
            QCOMPARE(gp["width"].toDouble(), wp["width"].toDouble());
            QCOMPARE(gp["height"].toDouble(), wp["height"].toDouble());
            QCOMPARE(gp["rotation"].toInt(), wp["rotation"].toInt());
            const QJsonArray go = gp["objects"].toArray(), wo = wp["objects"].toArray();
            QCOMPARE(go.size(), wo.size());
            for (int i = 0; i < wo.size(); ++i) {
                const QJsonObject g = go[i].toObject(), w = wo[i].toObject();
                const QString at = QString("page %1 object %2").arg(p + 1).arg(i);
                QCOMPARE(g["kind"].toString(), w["kind"].toString());
                compareRect(g["bounds"], w["bounds"], at + " bounds");
                compareRect(g["clip"], w["clip"], at + " clip");
                QCOMPARE(g["fill"].toString(), w["fill"].toString());
                QCOMPARE(g["stroke"].toString(), w["stroke"].toString());
                QCOMPARE(g["dash"].toString(), w["dash"].toString());
                QCOMPARE(g["evenOdd"].toBool(), w["evenOdd"].toBool());
                QVERIFY2(qAbs(g["penWidth"].toDouble() - w["penWidth"].toDouble()) <= 0.01, qPrintable(at));
            }
        }
    }

    // The turned pages show the portrait page's rectangles turned with them:
    // a quarter turn clockwise maps (x, y) on the page to (y, x) in page
    // pixels, a quarter turn back to (height - y, width - x).
    void rotatedRectangles()
    {
        const auto firstBounds = [](const QByteArray& json) {
            const QJsonObject page = QJsonDocument::fromJson(json).object()["pages"].toArray()[0].toObject();
            const QJsonArray b = page["objects"].toArray()[0].toObject()["bounds"].toArray();
            return QRectF(b[0].toDouble(), b[1].toDouble(), b[2].toDouble(), b[3].toDouble());
        };
        // The gray rectangle: x 50..250, y 700..800 on an A4 page (595 x 842).
        const QRectF upright = firstBounds(inspect({"objects", data("paths.pdf")}).out);
        const QRectF r90 = firstBounds(inspect({"objects", data("rot90.pdf")}).out);
        const QRectF r270 = firstBounds(inspect({"objects", data("rot270.pdf")}).out);
        QCOMPARE(upright, QRectF(50, 42, 200, 100));
        QCOMPARE(r90, QRectF(700, 50, 100, 200));
        QCOMPARE(r270, QRectF(42, 345, 100, 200));
    }

    // A page without any /Resources still runs its content: the three
    // filled rectangles come out, in their colours.
    void pageWithoutResources()
    {
        const Run r = inspect({"objects", data("noresources.pdf")});
        QCOMPARE(r.exitCode, 0);
        const QJsonArray pages = QJsonDocument::fromJson(r.out).object()["pages"].toArray();
        QCOMPARE(pages.size(), 1);
        const QJsonArray objects = pages[0].toObject()["objects"].toArray();
        QCOMPARE(objects.size(), 3);
        QCOMPARE(objects[0].toObject()["fill"].toString(), QString("#0000ffff"));
        QCOMPARE(objects[2].toObject()["fill"].toString(), QString("#ff0000ff"));
    }

    void exitStatuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("encrypted without password") << QStringList{"objects", data("encrypted.pdf")} << 1;
        QTest::newRow("encrypted, wrong password")
            << QStringList{"--password", "nope", "objects", data("encrypted.pdf")} << 1;
        QTest::newRow("text file named .pdf") << QStringList{"objects", data("notpdf.pdf")} << 2;
        QTest::newRow("missing file") << QStringList{"objects", data("no-such-file.pdf")} << 2;
        // Revision 6: unsupported, not a password question.
        QTest::newRow("unsupported encryption")
            << QStringList{"--password", "user", "objects", QStringLiteral(QUILL_TEST_DATA "/security/aes-256-r6.pdf")} << 2;
    }

    void exitStatuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        const Run r = inspect(args);
        QCOMPARE(r.exitCode, status);
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstLoaderObjects)
#include "tst_loader_objects.moc"
