// XML that tries to exhaust the reader: deep nesting, entity expansion,
// cut-off documents. Each ends with a tree or null, and every tree is
// released whole (the sanitizer tree checks for leaks and overruns).
#include "xml.h"
#include "xml_dump.h"

#include <QtTest>

class TestHostileXml : public QObject {
    Q_OBJECT
private slots:
    void deepNestingParsesAndReleases_data();
    void deepNestingParsesAndReleases();
    void entityExpansionRefused();
    void everyPrefixEnds();
    void wideTree();
};

void TestHostileXml::deepNestingParsesAndReleases_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("closed") << true;
    QTest::newRow("never closed") << false;
}

void TestHostileXml::deepNestingParsesAndReleases()
{
    QFETCH(bool, closed);
    const int depth = 100000;
    QByteArray text = QByteArray("<Canvas a=\"1\">").repeated(depth);
    if (closed)
        text += QByteArray("</Canvas>").repeated(depth);
    xml_node* root = xml_parse(text.constData(), text.size());
    QVERIFY(root);
    int levels = 0;
    const xml_node* deepest = root;
    for (const xml_node* n = root; n; n = n->down) {
        ++levels;
        deepest = n;
    }
    QCOMPARE(levels, depth);
    QCOMPARE(QByteArray(xml_attribute_get(deepest, "a")), QByteArray("1"));
    xml_node_release(root);   // without recursion: no stack overflow
}

void TestHostileXml::entityExpansionRefused()
{
    QByteArray lol = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
    for (int i = 1; i < 10; ++i)
        lol += " <!ENTITY lol" + QByteArray::number(i) + " \"" + QByteArray("&lol;").repeated(10) + "\">\n";
    lol += "]>\n<lolz v=\"&lol9;\"/>";
    QVERIFY(!xml_parse(lol.constData(), lol.size()));

    // Without a declaration an unknown entity is plain text, never expanded.
    const QByteArray plain("<a v=\"&lol9;&#x26;lt;\"/>");
    xml_node* root = xml_parse(plain.constData(), plain.size());
    QCOMPARE(QByteArray(xml_attribute_get(root, "v")), QByteArray("&lol9;&lt;"));
    xml_node_release(root);
}

void TestHostileXml::everyPrefixEnds()
{
    const QByteArray text(
        "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- c --><FixedPage Width=\"816\" "
        "Height='1056' xml:lang=\"en-US\"><Canvas RenderTransform=\"1,0,0,1,0,0\"><Path Data=\"M 1,2 L 3,4 Z\" "
        "Fill=\"#FF000000\"/><![CDATA[ ]]></Canvas><Glyphs UnicodeString=\"&lt;&#233;&amp;\"/></FixedPage>");
    int trees = 0;
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        // A copy of exactly `cut` bytes, so a read past the end is caught.
        QByteArray part(text.constData(), cut);
        xml_node* root = xml_parse(part.constData(), cut);
        trees += root != nullptr;
        xml_node_release(root);
    }
    // A cut right after each complete tag leaves a document that parses.
    QCOMPARE(trees, 7);
    xml_node* whole = xml_parse(text.constData(), text.size());
    QCOMPARE(xmlDump(whole),
             QByteArray("FixedPage[xml:lang=en-US,Height=1056,Width=816](Canvas[RenderTransform=1,0,0,1,0,0]"
                        "(Path[Fill=#FF000000,Data=M 1,2 L 3,4 Z]) Glyphs[UnicodeString=<\xc3\xa9&])"));
    xml_node_release(whole);
}

void TestHostileXml::wideTree()
{
    // Appending a child costs the same however many siblings it has.
    const int count = 200000;
    const QByteArray text = "<a>" + QByteArray("<b x='1' y='2'/>").repeated(count) + "</a>";
    xml_node* root = xml_parse(text.constData(), text.size());
    QVERIFY(root);
    int children = 0;
    for (const xml_node* n = root->down; n; n = n->next)
        ++children;
    QCOMPARE(children, count);
    xml_node_release(root);
}

QTEST_GUILESS_MAIN(TestHostileXml)
#include "tst_hostile_xml.moc"
