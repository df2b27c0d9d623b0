// The text a Type 3 font's codes stand for when no ToUnicode map says it:
// read from the glyph names of the encoding as other readers read them,
// numeric names by their numbers, unknown names by the code itself
// (pdftotext gives the same characters for every row but the last, where it
// gives the control character of the code).
#include "type3_text.h"

#include <QtTest>

namespace {

using Names = QList<QPair<int, QByteArray>>;

} // namespace

class TstType3Names : public QObject {
    Q_OBJECT
private slots:
    void namesGiveText_data()
    {
        QTest::addColumn<Names>("names");
        QTest::addColumn<QString>("text");   // the characters of the codes, in the order given
        // Codes 1, 2, 3 (control characters themselves) named for letters.
        QTest::newRow("letter and decimal number") << Names{{1, "g72"}, {2, "g101"}, {3, "g108"}} << "Hel";
        QTest::newRow("number alone") << Names{{1, "72"}, {2, "101"}} << "He";
        QTest::newRow("two letters and a number") << Names{{1, "ab72"}, {2, "AB101"}} << "He";
        QTest::newRow("a hexadecimal letter makes every number hexadecimal")
            << Names{{1, "a48"}, {2, "a65"}, {3, "a6c"}} << "Hel";
        QTest::newRow("hexadecimal, upper case") << Names{{1, "G48"}, {2, "G6F"}} << "Ho";
        // Numbers that stand for control characters say nothing: the codes,
        // the letters themselves, do.
        QTest::newRow("small numbers, letter codes") << Names{{72, "a1"}, {105, "a2"}} << "Hi";
        QTest::newRow("glyph list names") << Names{{1, "H"}, {2, "eacute"}} << QStringLiteral("H\u00e9");
        QTest::newRow("names of nothing, letter codes") << Names{{72, "glyph1"}, {105, "glyph2"}} << "Hi";
        QTest::newRow("three letters are no prefix") << Names{{72, "abc1"}, {105, "abc2"}} << "Hi";
        QTest::newRow("names of nothing, control codes") << Names{{1, "glyph1"}, {2, "bullet"}}
                                                          << QStringLiteral("\u2022");
    }
    void namesGiveText()
    {
        QFETCH(Names, names);
        QFETCH(QString, text);
        QByteArray table[256];
        for (const auto& n : names)
            table[n.first] = n.second;
        std::uint32_t out[256];
        type3_name_text(table, out);
        QString got;
        for (const auto& n : names) {
            if (out[n.first])
                got += QString::fromUcs4(reinterpret_cast<const char32_t*>(&out[n.first]), 1);
        }
        QCOMPARE(got, text);
        // Codes without a name stand for nothing.
        QCOMPARE(out[0], 0u);
        QCOMPARE(out[200], 0u);
    }
};

QTEST_MAIN(TstType3Names)
#include "tst_type3_names.moc"
