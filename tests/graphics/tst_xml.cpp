// The attribute-only XML reader and the part-name functions beside it.
#include "package_part.h"
#include "part_name.h"
#include "xml.h"
#include "xml_dump.h"

#include <QtTest>

#include <cstring>

// Most cases here are table rows: a `_data` slot fills the columns and the slot of the same name
// runs once for each row. Parsed trees are compared as the one-line text from xmlDump, so a
// failure shows the whole tree. The remaining slots build their input by hand because they check
// pointers, byte orders or ownership.
class TestXml : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void utf16();
    void parentsAndRepeatedAttributes();
    void resolve_data();
    void resolve();
    void compareNoCase_data();
    void compareNoCase();
    void partBuffer();
};

// A row with parsed false expects a null root, and its tree column stays empty because it is not
// compared.
void TestXml::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("parsed");       // false: null result
    QTest::addColumn<QByteArray>("tree");

    // Width comes first in the document but last in the dump, since the chain runs backwards. The
    // loose words between the elements leave no node.
    QTest::newRow("elements and attributes")
        << QByteArray("<?xml version=\"1.0\"?>\n<FixedPage Width=\"816\" xml:lang='en'>"
                      "<Path Data=\"M 0,0 L 1,1\"/> text is skipped <Canvas><Glyphs/></Canvas></FixedPage>")
        << true << QByteArray("FixedPage[xml:lang=en,Width=816](Path[Data=M 0,0 L 1,1] Canvas(Glyphs))");
    // Input without an element gives null just as malformed input does, so a caller cannot tell
    // the two apart by the result.
    QTest::newRow("declaration and comment only") << QByteArray("<?xml version=\"1.0\"?><!-- none -->") << false
                                                  << QByteArray();
    // Each attribute read goes to the head of the chain: x=1, y=2, x=2 is listed as x=2, y=2, x=1.
    // The repeat is kept, not treated as an error.
    QTest::newRow("attributes reversed, repeated kept")
        << QByteArray("<e x=\"1\" y = '2'  x=\"2\" />") << true << QByteArray("e[x=2,y=2,x=1]");
    // &#233; becomes the two UTF-8 bytes c3 a9, while &#x41 has no closing semicolon and so stays
    // as written.
    QTest::newRow("entities") << QByteArray("<e v=\"&#233;&lt;&#x41\"/>") << true
                              << QByteArray("e[v=\xc3\xa9<&#x41]");
    // An unknown entity and a lone ampersand pass through unchanged, and &#; with no digits
    // decodes to a NUL byte. The expected literal is split before the A because a hex escape would
    // otherwise take that letter as a further digit.
    QTest::newRow("predefined and numeric entities")
        << QByteArray("<e v=\"&amp;&gt;&apos;&quot;&#x1F600;&#65; &bogus; & &#;x\"/>") << true
        << QByteArray("e[v=&>'\"\xf0\x9f\x98\x80" "A &bogus; & ") + QByteArray(1, '\0') + "x]";
    // Code points end at 0x10FFFF, so 0x110000 is one too high. Both references give U+FFFD, ef bf
    // bd in UTF-8, including the one too large for 32 bits.
    QTest::newRow("code point out of range") << QByteArray("<e v=\"&#x110000;&#99999999999;\"/>") << true
                                             << QByteArray("e[v=\xef\xbf\xbd\xef\xbf\xbd]");
    QTest::newRow("comment, CDATA and instruction skipped")
        << QByteArray("<a><!-- <b/> --><![CDATA[<c/>]]><?pi <d/>?><e/></a>") << true << QByteArray("a(e)");
    // </b> closes the open <a> whatever its name, so c becomes a sibling of a and not its child.
    QTest::newRow("closing name not compared") << QByteArray("<a></b><c/>") << true << QByteArray("a c");
    QTest::newRow("unclosed elements end with the text") << QByteArray("<a><b>") << true << QByteArray("a(b)");
    // With nothing open, a closing tag is passed over and parsing goes on.
    QTest::newRow("stray closing tag at the top") << QByteArray("</x><a/>") << true << QByteArray("a");
    QTest::newRow("name cut to 47") << QByteArray("<") + QByteArray(60, 'n') + "/>" << true << QByteArray(47, 'n');
    QTest::newRow("space after <") << QByteArray("< a />") << true << QByteArray("a");

    // The refusal covers the whole document, so entities declared in a document type are never
    // expanded.
    QTest::newRow("document type refused")
        << QByteArray("<!DOCTYPE a [<!ENTITY e \"x\">]><a v=\"&e;\"/>") << false << QByteArray();
    QTest::newRow("attribute without value") << QByteArray("<a b/>") << false << QByteArray();
    QTest::newRow("attribute without quotes") << QByteArray("<a b=1/>") << false << QByteArray();
    QTest::newRow("unterminated value") << QByteArray("<a b=\"1/>") << false << QByteArray();
    QTest::newRow("unterminated comment") << QByteArray("<a/><!-- x") << false << QByteArray();
    // The section ends only at ]]>, so the single ] before > does not close it.
    QTest::newRow("unterminated CDATA") << QByteArray("<a/><![CDATA[ x ]>") << false << QByteArray();
    QTest::newRow("unterminated instruction") << QByteArray("<?xml <a/>") << false << QByteArray();
    QTest::newRow("name runs into a quote") << QByteArray("<a\"b\"/>") << false << QByteArray();
    QTest::newRow("no name") << QByteArray("<>") << false << QByteArray();
    QTest::newRow("unterminated tag") << QByteArray("<a x=\"1\"") << false << QByteArray();
    // One bad tag makes the whole result null: the elements already read before <d e/> are not
    // handed back.
    QTest::newRow("malformed after good elements") << QByteArray("<a><b/><c></a><d e/>") << false << QByteArray();
}

void TestXml::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, parsed);
    QFETCH(QByteArray, tree);
    xml_node* root = xml_parse(text.constData(), text.size());
    QCOMPARE(root != nullptr, parsed);
    if (root) {
        // Values may hold a decoded NUL; compare the dump built from C strings.
        QByteArray expected = tree;
        // The dump stops a value at its NUL, so the expected text drops everything from the NUL up
        // to the closing bracket: "& \0x]" becomes "& ]". This works because the NUL sits in the
        // last attribute listed.
        if (int nul = expected.indexOf('\0'); nul >= 0)
            expected = expected.left(nul) + expected.mid(expected.indexOf(']', nul));
        QCOMPARE(xmlDump(root), expected);
    }
    // root is null in the rows that expect failure, and the release accepts that.
    xml_node_release(root);
}

// The same page is encoded in both byte orders behind a byte order mark, and the result must come
// out as UTF-8 either way.
void TestXml::utf16()
{
    const QString text = QStringLiteral("<Page Name=\"\u00e9t\u00e9\"><Glyphs/></Page>");
    QByteArray le("\xff\xfe", 2), be("\xfe\xff", 2);
    // An ASCII letter contributes a zero byte, so the text cannot be measured as a C string and
    // the length has to be passed along.
    for (QChar c : text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    // The third input has an odd byte at the end, half a UTF-16 unit, which must not spoil the
    // parse.
    for (const QByteArray& bytes : {le, be, le + 'x'}) {
        xml_node* root = xml_parse(bytes.constData(), bytes.size());
        QCOMPARE(xmlDump(root), QByteArray("Page[Name=\xc3\xa9t\xc3\xa9](Glyphs)"));
        xml_node_release(root);
    }
}

// The tree is a with children b and d, c inside b, and e following a at the top.
void TestXml::parentsAndRepeatedAttributes()
{
    const QByteArray text("<a x=\"1\" x=\"2\"><b><c/></b><d/></a><e/>");
    xml_node* root = xml_parse(text.constData(), text.size());
    QVERIFY(root);
    // The lookup returns the last value written, since the later x stands first in the chain.
    // Names match by exact case, so X finds nothing.
    QCOMPARE(QByteArray(xml_attribute_get(root, "x")), QByteArray("2"));
    QVERIFY(!xml_attribute_get(root, "X"));
    QVERIFY(!xml_attribute_get(root, "y"));
    // Top-level nodes have no parent, and that includes the siblings after the first.
    QVERIFY(!root->up);
    QVERIFY(!root->next->up);
    QCOMPARE(root->down->up, root);
    QCOMPARE(root->down->down->up, root->down);
    QCOMPARE(root->down->next->up, root);
    // Releasing a subtree frees it and its following siblings only.
    xml_node* b = root->down;
    // The link must be cut before the release. Otherwise root would still point at freed nodes,
    // and both the dump and the final release would walk into them.
    root->down = nullptr;
    xml_node_release(b);
    QCOMPARE(xmlDump(root), QByteArray("a[x=2,x=1] e"));
    xml_node_release(root);
    xml_node_release(nullptr);
}

// size is the whole output buffer, with the terminating NUL counted in it.
void TestXml::resolve_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("up one folder") << QByteArray("/Documents/1/Pages") << QByteArray("../Resources/font.odttf") << 1024
                                   << QByteArray("/Documents/1/Resources/font.odttf");
    QTest::newRow("rooted name kept") << QByteArray("/Documents/1/Pages") << QByteArray("/Resources/x") << 1024
                                      << QByteArray("/Resources/x");
    // The joined text is "./a/./b//c/..": single dots and the doubled slash vanish, and .. takes c
    // away, leaving a/b.
    QTest::newRow("relative cleaned") << QByteArray(".") << QByteArray("a/./b//c/..") << 1024 << QByteArray("a/b");
    QTest::newRow("leading .. kept when relative") << QByteArray("..") << QByteArray("../x") << 1024
                                                   << QByteArray("../../x");
    // Above the root there is nothing to climb to, so .. disappears, whereas a relative path has
    // to keep it.
    QTest::newRow("leading .. dropped when rooted") << QByteArray("") << QByteArray("/../x") << 1024
                                                    << QByteArray("/x");
    QTest::newRow("base with a trailing slash") << QByteArray("/Documents/1/") << QByteArray("FixedDoc.fdoc") << 1024
                                                << QByteArray("/Documents/1/FixedDoc.fdoc");
    QTest::newRow("dots inside names stay") << QByteArray("/a") << QByteArray("1..fpage") << 1024
                                            << QByteArray("/a/1..fpage");
    // When every component cancels, the result is "." for a relative path and "/" for a rooted
    // one, never an empty string.
    QTest::newRow("empty relative") << QByteArray("a") << QByteArray("..") << 1024 << QByteArray(".");
    QTest::newRow("empty rooted") << QByteArray("") << QByteArray("/a/..") << 1024 << QByteArray("/");
    // Eight bytes hold seven characters and the NUL, which "/abcdef" fills exactly, so the name is
    // lost.
    QTest::newRow("cut to the buffer") << QByteArray("/abcdef") << QByteArray("ghij") << 8 << QByteArray("/abcdef");
    // The joined path is cut to nine characters, "/ab/../..", and only then cleaned, giving "/".
    // Cleaning first would have given "/cd/e", which fits.
    QTest::newRow("cut, then cleaned") << QByteArray("/ab") << QByteArray("../../cd/./e") << 10
                                       << QByteArray("/");
}

void TestXml::resolve()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, name);
    QFETCH(int, size);
    QFETCH(QByteArray, expected);
    // Four marker bytes follow the size given to the function, so a write past the end shows up as
    // a changed '#'.
    QByteArray out(size + 4, '#');
    url_resolve(out.data(), base.constData(), name.constData(), std::size_t(size));
    QCOMPARE(QByteArray(out.constData()), expected);
    QCOMPARE(out.mid(size), QByteArray(4, '#'));   // nothing written past the buffer
}

void TestXml::compareNoCase_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("equal ignoring case") << QByteArray("FixedPage") << QByteArray("fixedpage") << 0;
    QTest::newRow("shorter first") << QByteArray("Fixed") << QByteArray("fixedpage") << -1;
    QTest::newRow("later letter") << QByteArray("b") << QByteArray("A") << 1;
    // As a signed char 0xe9 is -23 and sorts before 'a' (97); an unsigned comparison would put it
    // after.
    QTest::newRow("bytes signed") << QByteArray("\xe9") << QByteArray("a") << -1;
}

void TestXml::compareNoCase()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, sign);
    const int r = str_compare_nocase(a.constData(), b.constData());
    // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before comparing.
    QCOMPARE((r > 0) - (r < 0), sign);
}

void TestXml::partBuffer()
{
    part_buffer* part = part_buffer_create("/Documents/1/Pages/1.fpage", 5);
    QVERIFY(part);
    QCOMPARE(QByteArray(part->name), QByteArray("/Documents/1/Pages/1.fpage"));
    QCOMPARE(part->size, 5);
    std::memcpy(part->data, "<a/>x", 5);
    // The five bytes copied fill the part completely, so this zero lies one past its size and ends
    // the data as a C string.
    QCOMPARE(part->data[5], '\0');
    part_buffer_release(part);
    QVERIFY(!part_buffer_create("x", -1));
    part_buffer_release(nullptr);

    // A dictionary list frees its head's tree and base folder.
    const QByteArray text("<ResourceDictionary><SolidColorBrush x:Key=\"b\"/></ResourceDictionary>");
    // calloc leaves the unset fields null, so the second entry has neither a tree nor a base
    // folder of its own.
    auto* head = static_cast<resource_entry*>(std::calloc(1, sizeof(resource_entry)));
    auto* second = static_cast<resource_entry*>(std::calloc(1, sizeof(resource_entry)));
    head->base_xml = xml_parse(text.constData(), text.size());
    head->base_uri = strdup("/Resources/");
    // data points into the tree held by base_xml, so it is valid only as long as that tree is.
    head->data = head->base_xml->down;
    head->name = xml_attribute_get(head->data, "x:Key");
    head->next = second;
    resource_list_release(head);
    resource_list_release(nullptr);
}

QTEST_GUILESS_MAIN(TestXml)
#include "tst_xml.moc"
