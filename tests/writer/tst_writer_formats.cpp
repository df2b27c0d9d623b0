// The writer's number formats, string and name forms, and the XMP text.
#include "ByteStream.h"
#include "NumberFormat.h"
#include "PageContentBuffer.h"
#include "PdfStrings.h"
#include "XmpPacket.h"
#include "WriterScenes.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>

#include <QXmlStreamReader>
#include <QtTest>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>

// Checks the exact bytes produced by the writer's number, string, name and XMP helpers, mostly by
// comparing them with literal expected output. Qt Test runs each private slot as a test, and a
// slot ending in _data first fills the table whose rows its namesake then fetches by column name.
// Most tests call one helper directly. The locale test instead draws a whole page twice, and the
// XMP tests build packets and then search or parse them. The tests share no fixture, but the
// locale test changes process-wide state and must put it back.
class WriterFormatsTest : public QObject {
    Q_OBJECT
private slots:
    void coordinateFormat_data();
    void coordinateFormat();
    void coordinateFormatIsTheExactDecimal();
    void generalFormat_data();
    void generalFormat();
    void integersAndHex();
    void formatsIgnoreTheLocale();
    void contentBufferAppends();
    void textStringBytes();
    void namesFromData_data();
    void namesFromData();
    void xmlTextDropsWhatXmlForbids();
    void xmpPacketParses();
    void xmpDatesCarryTheirZone_data();
    void xmpDatesCarryTheirZone();
    void keptXmpClaims_data();
    void keptXmpClaims();
    void xmpOwnPropertiesAsRead_data();
    void xmpOwnPropertiesAsRead();
};

static const double inf = std::numeric_limits<double>::infinity();
// The underscore keeps the name apart from the nan() function that the math headers declare.
static const double nan_ = std::numeric_limits<double>::quiet_NaN();

// The expected texts follow from adding 0.000001, rounding to six decimals and cutting the sixth.
// So -3.25 becomes -3.249999 and then -3.24999, while 1.234565 becomes 1.234566 and then 1.23456.
// The clamp to 4294967295 comes before the offset, which is why the negative limit reads
// -4294967294.99999. Infinities and NaN give a plain zero rather than the clamped limit.
void WriterFormatsTest::coordinateFormat_data()
{
    QTest::addColumn<double>("value");
    // The byte columns need an explicit QByteArray in every row, because Qt Test stores a bare
    // string literal as a QString and the types must match the column.
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("whole") << 12.0 << QByteArray("12.00000 ");
    QTest::newRow("half") << 0.5 << QByteArray("0.50000 ");
    QTest::newRow("negative moves towards zero") << -3.25 << QByteArray("-3.24999 ");
    QTest::newRow("cut, not rounded") << 1.234565 << QByteArray("1.23456 ");
    QTest::newRow("tiny is zero") << 0.000004 << QByteArray("0 ");
    QTest::newRow("zero") << 0.0 << QByteArray("0 ");
    QTest::newRow("+inf") << inf << QByteArray("0 ");
    QTest::newRow("-inf") << -inf << QByteArray("0 ");
    QTest::newRow("nan") << nan_ << QByteArray("0 ");
    QTest::newRow("huge clamped") << 1e300 << QByteArray("4294967295.00000 ");
    QTest::newRow("huge negative clamped") << -1e300 << QByteArray("-4294967294.99999 ");
}

void WriterFormatsTest::coordinateFormat()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    char buffer[kNumberBufferSize];
    QCOMPARE(QByteArray(formatReal(value, buffer)), text);
}

// The coordinate format is the exact six-decimal rounding of x + 0.000001
// with the sixth digit cut; the writer takes an integer road to it. Random
// values at every scale and values on and beside rounding midpoints must give
// the bytes of the exact conversion.
void WriterFormatsTest::coordinateFormatIsTheExactDecimal()
{
    // The reference conversion. It has no clamp and no handling of NaN or infinity, so the values
    // fed to it must be finite and inside the writer's range of about 4294967295 either way.
    auto exact = [](double x) {
        char digits[64];
        // The sum is formed in long double so that, where that type is wider than double, the
        // offset adds as little error of its own as possible before the result is narrowed.
        const long double v = static_cast<long double>(x) + 0.000001L;
        // Without this case small values would print as 0.00000, or with a stray minus sign. For
        // example 0.000004 gives 0.000005 here and must come out as a bare 0.
        if (v > -0.00001L && v < 0.00001L) return QByteArray("0 ");
        const auto r = std::to_chars(digits, digits + sizeof digits, double(v), std::chars_format::fixed, 6);
        // The length less one drops the sixth decimal after rounding has been done, so 1.234566
        // leaves 1.23456. The blank is the separator that the writer puts after each number.
        return QByteArray(digits, int(r.ptr - digits) - 1) + ' ';
    };
    // A fixed seed gives the same values in every run, so a failure can be repeated.
    QRandomGenerator random(20261215);
    QList<double> values;
    for (int i = 0; i < 200000; ++i) {
        // The upper bound is exclusive, so the exponents run from -7 to 9. Magnitudes stay below
        // 1e9, clear of the clamp, and the smallest scales exercise the zero case.
        const double scale = std::pow(10.0, random.bounded(-7, 10));
        values << (random.generateDouble() * 2 - 1) * scale;
    }
    for (int i = 0; i < 20000; ++i) {
        // midpoints of the sixth decimal, before and after the writer's offset
        const double m = (random.bounded(-2000000000, 2000000000) + 0.5) / 1e6;
        // Subtracting 0.000001 gives a value that lands on or beside the midpoint once the writer
        // has added its offset. The two nextafter calls step to the neighbouring doubles on either
        // side, where an integer shortcut is most likely to round the wrong way.
        values << m << m - 0.000001 << std::nextafter(m, 0.0) << std::nextafter(m, 1e10);
    }
    // Hand-picked edges: 0.0000095 becomes 0.0000105 and just escapes the zero case, while
    // -0.0000105 becomes -0.0000095 and falls into it. The next pair sits just inside the clamp
    // limits, and 0.9999995 carries into the integer part to give 1.00000.
    values << 0.0000095 << -0.0000105 << 4294967294.9999995 << -4294967294.9999995 << 0.9999995 << -0.9999985;
    char buffer[kNumberBufferSize];
    for (double x : values) {
        const QByteArray want = exact(x);
        if (QByteArray(formatReal(x, buffer)) != want)
            QFAIL(qPrintable(QString::asprintf("%.17g: ", x) + QString::fromLatin1(formatReal(x, buffer))
                             + " instead of " + QString::fromLatin1(want)));
    }
}

// This format spends nine significant digits, so the decimals shrink as the integer part grows:
// 1.5 has eight, 1234.5 has five and 100000000.5 has none left. Whole values carry no point at
// all. Unlike the coordinate format, infinity is clamped here instead of becoming zero, and
// neither -0.0 nor a tiny negative keeps its sign.
void WriterFormatsTest::generalFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("0") << 0.0 << QByteArray("0 ");
    QTest::newRow("1") << 1.0 << QByteArray("1 ");
    QTest::newRow("0.5") << 0.5 << QByteArray("0.500000000 ");
    QTest::newRow("1.5") << 1.5 << QByteArray("1.50000000 ");
    QTest::newRow("-0.25") << -0.25 << QByteArray("-0.250000000 ");
    QTest::newRow("1234.5") << 1234.5 << QByteArray("1234.50000 ");
    QTest::newRow("0.1") << 0.1 << QByteArray("0.100000000 ");
    QTest::newRow("nine integer digits") << 100000000.5 << QByteArray("100000000 ");
    QTest::newRow("-0.0") << -0.0 << QByteArray("0 ");
    QTest::newRow("tiny negative") << -1e-12 << QByteArray("0 ");
    QTest::newRow("nan") << nan_ << QByteArray("0 ");
    QTest::newRow("inf clamped") << inf << QByteArray("4294967295 ");
    QTest::newRow("beyond 2^32 clamped") << -1e20 << QByteArray("-4294967295 ");
}

void WriterFormatsTest::generalFormat()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    char buffer[kNumberBufferSize];
    QCOMPARE(QByteArray(realToString(value, buffer)), text);
}

void WriterFormatsTest::integersAndHex()
{
    char buffer[kNumberBufferSize];
    QCOMPARE(QByteArray(intToString(7, buffer)), QByteArray("7 "));
    QCOMPARE(QByteArray(intToString(-12, buffer)), QByteArray("-12 "));
    // The smallest int has no positive counterpart in its own type, so a conversion that simply
    // negates its argument would overflow here.
    QCOMPARE(QByteArray(intToString(std::numeric_limits<int>::min(), buffer)), QByteArray("-2147483648 "));
    // Hex digits are padded to four, in upper case, and unlike the decimal forms carry no trailing
    // blank.
    QCOMPARE(QByteArray(toHexDigits(0, buffer)), QByteArray("0000"));
    QCOMPARE(QByteArray(toHexDigits(48879, buffer)), QByteArray("BEEF"));
    const float m[6] = {0.75f, 0, 0, -0.75f, 0, 842};
    // Each of the six numbers uses the general format and brings its own blank, so the operator
    // follows directly.
    QCOMPARE(formatMatrix(m), QByteArray("0.750000000 0 0 -0.750000000 0 842 cm\n"));
    // fixedSix rounds where the coordinate format cuts: 128/255 is 0.50196078..., which gives
    // 0.501961 and not 0.501960. It also keeps all six decimals for NaN and adds no blank.
    QCOMPARE(fixedSix(128 / 255.0), QByteArray("0.501961"));
    QCOMPARE(fixedSix(nan_), QByteArray("0.000000"));
}

namespace {

// Makes LC_NUMERIC a locale with a decimal comma: an installed one, or
// de_DE compiled into the test's scratch folder. False when neither works.
bool useCommaLocale()
{
    // A successful setlocale does not by itself prove that the decimal point is a comma, so both
    // attempts check the character as well.
    auto comma = [] { return std::localeconv()->decimal_point[0] == ','; };
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && comma()) return true;
    const QString dir = QStringLiteral(QUILL_TEST_TMP "/locales");
    QDir().mkpath(dir);
    // The exit code is not looked at, since the final setlocale shows whether a usable locale came
    // out, also when the tool is not installed.
    QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", dir + "/de_DE.UTF-8"});
    // The C library looks for locales in LOCPATH, so this must be set before the second attempt.
    // The variable stays set for the rest of the process.
    qputenv("LOCPATH", dir.toLocal8Bit());
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && comma();
}

// Draws two scenes and returns the page's raw content, so that two runs can be compared byte for
// byte. The page must be opened after begin and before the scenes draw. The bytes are taken from
// the current page, and the document is not finished here.
QByteArray modesPageContent()
{
    QPDFWriter w(QStringLiteral(QUILL_TEST_TMP "/locale.pdf"), 1);
    w.begin(false, false, false);
    w.newPage(0, 0, 595, 842, 0, 0, 595, 842);
    drawModesPage(w);
    drawDashesPage(w);
    return w.currentPage->data();
}

} // namespace

void WriterFormatsTest::formatsIgnoreTheLocale()
{
    // A process whose numeric locale writes a comma still gets points.
    const QByteArray inC = modesPageContent();
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied into a byte array before the locale is switched.
    const QByteArray old = std::setlocale(LC_NUMERIC, nullptr);
    const bool switched = useCommaLocale();
    char buffer[kNumberBufferSize];
    const QByteArray coordinate = formatReal(2.5, buffer);
    const QByteArray general = realToString(2.5, buffer);
    const QByteArray fixed = fixedSix(2.5);
    const QByteArray inComma = modesPageContent();
    // The old locale comes back before the first check, because a failing check returns from the
    // function at once and would leave the comma in force for later tests.
    std::setlocale(LC_NUMERIC, old.constData());
    QVERIFY2(switched, "no locale with a decimal comma could be made (package locales)");
    QCOMPARE(coordinate, QByteArray("2.50000 "));
    QCOMPARE(general, QByteArray("2.50000000 "));
    QCOMPARE(fixed, QByteArray("2.500000"));
    QCOMPARE(inComma, inC);
}

void WriterFormatsTest::contentBufferAppends()
{
    PageContentBuffer page;
    page.streamImage(100, 50, 12);
    page.streamImage(100, 50, 12);
    // The negative height with an offset of 50 turns the image upside down within its own box: y 0
    // maps to 50 and y 1 to 0. Both draws must appear in full, yet the image number is recorded
    // once.
    QCOMPARE(page.data(), QByteArray("100 0 0 -50 0 50 cm /Im12  Do\n100 0 0 -50 0 50 cm /Im12  Do\n"));
    QCOMPARE(page.images, QVector<int>{12});

    QByteArray target("<<");
    // The stream appends to the array it is given, so the opening brackets survive. A streamed
    // double takes the general format, and coordinate() the five-decimal one.
    ByteStream dict(&target);
    dict << "/W " << 3 << "/X " << 0.5;
    dict.coordinate(1.0);
    QCOMPARE(target, QByteArray("<</W 3 /X 0.500000000 1.00000 "));
}

void WriterFormatsTest::textStringBytes()
{
    // The literal is split because a hex escape runs on through any hex digits, so the letters a
    // and b would be swallowed by the zero byte before them. The length is given because the text
    // contains zero bytes.
    QCOMPARE(utf16beTextBytes(QStringLiteral("a(b")), QByteArray("\xFE\xFF\x00" "a\x00(\x00" "b", 8));
    QCOMPARE(escapeLiteralBytes(utf16beTextBytes(QStringLiteral("a(b"))),
             QByteArray("\xFE\xFF\x00" "a\x00\\(\x00" "b", 9));
    // The escapes look at every byte, high and low alike.
    QCOMPARE(escapeLiteralBytes(utf16beTextBytes(QString(QChar(0x2829)))), QByteArray("\xFE\xFF\\(\\)"));
    // The low byte of U+010D is 0D, a carriage return. Left raw in a PDF literal string it would
    // be read back as a line feed and change the character.
    QCOMPARE(escapeLiteralBytes(utf16beTextBytes(QString(QChar(0x010D)))), QByteArray("\xFE\xFF\x01\\r"));
    QCOMPARE(upperHex(utf16beTextBytes(QStringLiteral("a(b"))), QByteArray("FEFF006100280062"));
}

// An escape is a number sign and exactly two hex digits, so Option#201 reads as a blank followed
// by the digit 1. The number sign itself must be escaped for the same reason.
void WriterFormatsTest::namesFromData_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << "Helvetica-Bold" << QByteArray("Helvetica-Bold");
    QTest::newRow("blank") << "Option 1" << QByteArray("Option#201");
    QTest::newRow("number sign") << "A#B" << QByteArray("A#23B");
    QTest::newRow("delimiters") << "(a)/[b]%" << QByteArray("#28a#29#2F#5Bb#5D#25");
    // The reader takes each byte of a name as one character: a name whose
    // characters are all single bytes is written as those bytes, so that a
    // name read from a file comes back as it was.
    QTest::newRow("latin-1") << QString::fromUtf8("Ré") << QByteArray("R#E9");
    QTest::newRow("utf-8 bytes read from a file") << QString::fromLatin1("Caf\xC3\xA9") << QByteArray("Caf#C3#A9");
    QTest::newRow("beyond latin-1") << QString::fromUtf8("Ω") << QByteArray("#CE#A9");
    // One character beyond Latin-1 moves the whole name to UTF-8, so é becomes C3 A9 here although
    // it is the single byte E9 when it stands with Latin-1 characters only.
    QTest::newRow("mixed") << QString::fromUtf8("éΩ") << QByteArray("#C3#A9#CE#A9");
}

void WriterFormatsTest::namesFromData()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, written);
    QCOMPARE(pdfNameBytes(name), written);
}

void WriterFormatsTest::xmlTextDropsWhatXmlForbids()
{
    QString text = QStringLiteral("a&b<c>d");
    text += QChar(0x01);
    text += QChar(0x0B);
    text += QChar(0xFFFE);
    text += QChar(0xD800);  // lone surrogate
    text += QStringLiteral("\t\xE9");
    // This character is a surrogate pair in the string and must survive as four UTF-8 bytes,
    // whereas the unpaired surrogate above is dropped.
    text += QString::fromUcs4(U"\U0001F600");
    QCOMPARE(xmlElementText(text), QByteArray("a&amp;b&lt;c&gt;d\t\xC3\xA9\xF0\x9F\x98\x80"));
}

void WriterFormatsTest::xmpPacketParses()
{
    XmpFields fields;
    // The control character must vanish and the ampersand must be escaped, so the parsed title
    // reads "Title & é".
    fields.title = QString::fromUtf8("T\x01itle & é");
    fields.subject = QStringLiteral("<subject>");
    fields.producer = QStringLiteral("Quillmark - 1.9.20");
    fields.keywords = QStringLiteral("k1, k2");
    fields.created = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    for (const bool claim : {true, false}) {
        fields.pdfaIdentification = claim;
        const QByteArray packet = buildXmpPacket(fields);
        QVERIFY(packet.endsWith("<?xpacket end=\"w\"?>\n"));
        // A line of 100 blanks is looked for because a packet marked writable carries padding,
        // which lets a tool edit it in place.
        QVERIFY(packet.contains(QByteArray(100, ' ') + '\n'));
        QXmlStreamReader xml(packet);
        QStringList texts;
        bool part = false;
        // The loop also ends on a parse error, so hasError has to be asked afterwards. Names are
        // compared without their prefix, and the collected texts follow document order: title,
        // subject, creation date.
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("part")) part = true;
                if (xml.name() == QLatin1String("li") || xml.name() == QLatin1String("CreateDate"))
                    texts << xml.readElementText();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(part, claim);
        QCOMPARE(texts, QStringList({QString::fromUtf8("Title & é"), "<subject>", "2026-03-04T05:06:07Z"}));
    }
}

// An information date as the packet's create date: the zone it was read
// with kept, UTC where it gives none or one past every zone.
void WriterFormatsTest::xmpDatesCarryTheirZone_data()
{
    QTest::addColumn<QString>("pdfDate");
    QTest::addColumn<QByteArray>("xmpDate");
    QTest::newRow("UTC") << "D:20261218035436Z" << QByteArray("2026-12-18T03:54:36Z");
    QTest::newRow("an hour east") << "D:20200102030405+01'00'" << QByteArray("2020-01-02T03:04:05+01:00");
    QTest::newRow("west, half hours") << "D:20200102030405-05'30'" << QByteArray("2020-01-02T03:04:05-05:30");
    QTest::newRow("no zone") << "D:20200102030405" << QByteArray("2020-01-02T03:04:05Z");
    QTest::newRow("the year alone") << "D:2020" << QByteArray("2020-01-01T00:00:00Z");
    // An offset of 20 hours is turned into UTC instead of being written out: 03:04:05 less 20
    // hours is 07:04:05 on the day before.
    QTest::newRow("offset past every zone") << "D:20200102030405+20'00'" << QByteArray("2020-01-01T07:04:05Z");
}

void WriterFormatsTest::xmpDatesCarryTheirZone()
{
    QFETCH(QString, pdfDate);
    QFETCH(QByteArray, xmpDate);
    XmpFields fields;
    fields.created = pdfDateTime(pdfDate);
    // The modification date is set separately in UTC, which shows that the zone of the creation
    // date does not leak into it.
    fields.modified = QDateTime(QDate(2026, 12, 18), QTime(3, 54, 36), Qt::UTC);
    const QByteArray packet = buildXmpPacket(fields);
    QVERIFY2(packet.contains("<xmp:CreateDate>" + xmpDate + "</xmp:CreateDate>"), packet.constData());
    QVERIFY(packet.contains("<xmp:ModifyDate>2026-12-18T03:54:36Z</xmp:ModifyDate>"));
}

// The file's own packet keeps its other properties, but no claim the saved
// file cannot keep: PDF/UA, or a PDF/A level that needs tags.
void WriterFormatsTest::keptXmpClaims_data()
{
    QTest::addColumn<QByteArray>("descriptions");
    QTest::addColumn<bool>("identification");   // the program writes its own claim
    QTest::addColumn<bool>("pdfaKept");
    // The claim is given once as attributes and once as child elements with a lower-case level,
    // since RDF allows both spellings and both must be recognised.
    const QByteArray aAttributes = "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\""
                                   " pdfaid:part=\"2\" pdfaid:conformance=\"A\"/>";
    const QByteArray aElements = "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">"
                                 "<pdfaid:part>3</pdfaid:part><pdfaid:conformance>a</pdfaid:conformance>"
                                 "</rdf:Description>";
    const QByteArray b = "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\""
                         " pdfaid:part=\"2\" pdfaid:conformance=\"B\"/>";
    const QByteArray ua = "<rdf:Description rdf:about=\"\" xmlns:pdfuaid=\"http://www.aiim.org/pdfua/ns/id/\">"
                          "<pdfuaid:part>1</pdfuaid:part></rdf:Description>";
    QTest::newRow("PDF/A-2a attributes and PDF/UA") << aAttributes + ua << false << false;
    QTest::newRow("PDF/A-3a elements") << aElements << false << false;
    QTest::newRow("PDF/A-2b kept") << b + ua << false << true;
    // A level B claim could stay, but here the program writes its own, and keeping the old one
    // would leave two in the packet.
    QTest::newRow("the program's own claim") << b << true << false;
}

void WriterFormatsTest::keptXmpClaims()
{
    QFETCH(QByteArray, descriptions);
    QFETCH(bool, identification);
    QFETCH(bool, pdfaKept);
    const QByteArray packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                              + descriptions
                              + "<rdf:Description rdf:about=\"\" xmlns:quill=\"http://example.org/q/\">"
                                "<quill:Batch>B-4711</quill:Batch></rdf:Description></rdf:RDF></x:xmpmeta>";
    // The unrelated Batch property stands after the claims and must come through untouched. The
    // searches look for bare prefixes, so a leftover namespace declaration would count as well.
    // The two do not disturb each other, as "pdfuaid" does not contain "pdfaid".
    const QByteArray kept = keptXmpProperties(packet, identification);
    QVERIFY2(kept.contains("<quill:Batch>B-4711</quill:Batch>"), kept.constData());
    QVERIFY2(!kept.contains("pdfuaid"), kept.constData());
    QCOMPARE(kept.contains("pdfaid"), pdfaKept);
}

// An own property whose value the document still has stays as the file
// wrote it (with its other languages); a changed one is written anew, once;
// an empty one not at all.
void WriterFormatsTest::xmpOwnPropertiesAsRead_data()
{
    QTest::addColumn<unsigned>("asRead");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QByteArrayList>("present");
    QTest::addColumn<QByteArrayList>("absent");
    QTest::newRow("unchanged") << unsigned(XmpTitle | XmpCreatorTool) << "Report" << "Press"
                               << QByteArrayList{"xml:lang=\"fr\">Rapport</rdf:li>", "<xmp:CreatorTool>Press<"}
                               << QByteArrayList{};
    // With the title's flag missing, the whole old property goes, its French entry included, and
    // only the new default-language text is written.
    QTest::newRow("title changed") << unsigned(XmpCreatorTool) << "New" << "Press"
                                   << QByteArrayList{"xml:lang=\"x-default\">New</rdf:li>", "<xmp:CreatorTool>Press<"}
                                   << QByteArrayList{"Rapport", ">Report<"};
    QTest::newRow("emptied") << 0u << "" << ""
                             << QByteArrayList{}
                             << QByteArrayList{"dc:title", "CreatorTool", "Rapport"};
}

void WriterFormatsTest::xmpOwnPropertiesAsRead()
{
    QFETCH(unsigned, asRead);
    QFETCH(QString, title);
    QFETCH(QString, tool);
    QFETCH(QByteArrayList, present);
    QFETCH(QByteArrayList, absent);
    const QByteArray packet =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt>"
        "<rdf:li xml:lang=\"x-default\">Report</rdf:li><rdf:li xml:lang=\"fr\">Rapport</rdf:li></rdf:Alt></dc:title>"
        "</rdf:Description><rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
        "<xmp:CreatorTool>Press</xmp:CreatorTool></rdf:Description></rdf:RDF></x:xmpmeta>";
    XmpFields fields;
    fields.title = title;
    fields.creator = tool;
    fields.producer = QStringLiteral("Quillmark - 1.9.20");
    fields.created = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    fields.pdfaIdentification = false;
    fields.asRead = asRead;
    // The same flags go to both steps, which divide the work between them: a flagged property is
    // kept from the file's packet, and an unflagged one is dropped there and written by
    // buildXmpPacket. If the two disagreed, a property could appear twice or be lost.
    fields.kept = keptXmpProperties(packet, false, asRead);
    const QByteArray written = buildXmpPacket(fields);
    QXmlStreamReader xml(written);
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Exactly one occurrence is required, so a property both kept and written anew fails just as a
    // missing one does.
    for (const QByteArray& p : present)
        QVERIFY2(written.count(p) == 1, p.constData());
    for (const QByteArray& a : absent)
        QVERIFY2(!written.contains(a), a.constData());
    QCOMPARE(written.count("<dc:title>"), title.isEmpty() ? 0 : 1);
}

// Runs the tests with a core application, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(WriterFormatsTest)
#include "tst_writer_formats.moc"
