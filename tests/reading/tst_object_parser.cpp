// Object parsing over a memory buffer: values, dictionaries, arrays, the
// stream keyword and its line end, stray delimiters, nesting depth, inline
// image dictionaries and references that a memory parser cannot resolve.

#include "PdfObject.h"
#include "PdfParser.h"
#include "PdfTokenizer.h"
#include "input_bounds.h"

#include <QtTest>

#include <memory>

namespace {

std::unique_ptr<PdfParser> parserOver(const QByteArray& text)
{
    return std::make_unique<PdfParser>(text.constData(), int(text.size()));
}

} // namespace

// Qt Test runs the private slots in declaration order as separate test functions;
// streamKeyword_data is not a test itself but supplies the rows for streamKeyword. Every test
// builds its own parser, so no read position carries over between them.
class TestObjectParser : public QObject {
    Q_OBJECT
private slots:
    void values();
    void duplicateKeyAndStrayNumber();
    void strayDelimiters();
    void streamKeyword_data();
    void streamKeyword();
    void inlineImageDict();
    void memoryParserResolvesNothing();
    void deepNestingStops();
};

void TestObjectParser::values()
{
    // One parser reads the whole text, each ParseObject call resuming where the last one ended. A
    // sample added here needs its check at the same place in the sequence, or all later checks
    // look at the wrong object.
    auto p = parserOver("true 12 -3.5 (a\\(b) <4142> /N#41me [1 (x) /y] << /K 5 0 R >> null endobj");
    std::unique_ptr<PdfObject> o(p->ParseObject());
    QCOMPARE(o->GetTag(), int(PdfTypeBoolean));
    o.reset(p->ParseObject());
    QVERIFY(o->IsNumber());
    QCOMPARE(PdfObject::GetReal(o.get()), 12.0);
    o.reset(p->ParseObject());
    QCOMPARE(PdfObject::GetReal(o.get()), -3.5);
    o.reset(p->ParseObject());
    // The C++ literal holds a\(b, so the escaped parenthesis is text and opens no nested level;
    // the next plain ")" ends the string.
    QCOMPARE(PdfObject::GetText(o.get()), QString("a(b"));
    QVERIFY(!static_cast<PdfString*>(o.get())->IsHex());
    o.reset(p->ParseObject());
    // Hex pairs 41 and 42 are the bytes for A and B; IsHex keeps the written form apart from the
    // decoded text.
    QCOMPARE(PdfObject::GetText(o.get()), QString("AB"));
    QVERIFY(static_cast<PdfString*>(o.get())->IsHex());
    o.reset(p->ParseObject());
    QCOMPARE(o->GetTag(), int(PdfTypeName));
    // #41 in a name stands for the byte 0x41, so N#41me reads as NAme.
    QCOMPARE(PdfObject::GetText(o.get()), QString("NAme"));
    o.reset(p->ParseObject());
    QCOMPARE(PdfObject::GetArraySize(o.get()), 3);
    QCOMPARE(static_cast<PdfArray*>(o.get())->GetText(2), QString("y"));
    o.reset(p->ParseObject());
    QCOMPARE(o->GetTag(), int(PdfTypeDictionary));
    PdfObject* ref = GetDictValue(o.get(), "K");
    // The value stays an unresolved reference: 5 0 R yields object number 5, not the object it
    // points to.
    QVERIFY(ref && ref->IsReference());
    QCOMPARE(ref->GetObjectNumber(), 5);
    o.reset(p->ParseObject());
    QCOMPARE(o->GetTag(), -13);   // the keyword null is a literal
    o.reset(p->ParseObject());
    QCOMPARE(o->GetTag(), -13);
    QCOMPARE(static_cast<PdfLiteral*>(o.get())->GetText(), QString("endobj"));
    // Must be registered before the call that logs it; the test also fails if the message never
    // comes. End of input is reported as a null pointer.
    QTest::ignoreMessage(QtDebugMsg, "PdfTokenizer::NextValidToken: Unexpected end of file.");
    QCOMPARE(p->ParseObject(), static_cast<PdfObject*>(nullptr));
}

void TestObjectParser::duplicateKeyAndStrayNumber()
{
    auto p = parserOver("<< /A 1 /A 2 >> << /A 1 2 >> >>");
    std::unique_ptr<PdfObject> o(p->ParseObject());
    // With a repeated key the later value wins: 1 is replaced by 2.
    QCOMPARE(GetDictReal(o.get(), "A"), 2.0);
    o.reset(p->ParseObject());
    QCOMPARE(GetDictReal(o.get(), "A"), 1.0);
    // The number 2 ended the dictionary and was consumed; ">>" is next.
    o.reset(p->ParseObject());
    QCOMPARE(o->GetTag(), -9);
}

void TestObjectParser::strayDelimiters()
{
    auto p = parserOver("<< /K [1 2 >> /L 3 >> << /M ] >>");
    QTest::ignoreMessage(QtDebugMsg, "PdfParser::ParseArray: Unexpected '>>'.");
    std::unique_ptr<PdfObject> o(p->ParseObject());
    // The stray ">>" ends the array after 1 and 2 and is consumed with it. The dictionary
    // therefore stays open and still takes /L 3 before its own ">>".
    QCOMPARE(PdfObject::GetArraySize(GetDictValue(o.get(), "K")), 2);
    QCOMPARE(GetDictReal(o.get(), "L"), 3.0);
    QTest::ignoreMessage(QtDebugMsg, "PdfParser::ParseDictionary: Unexpected ']'.");
    o.reset(p->ParseObject());
    // "]" stands where the value of /M should be, so the key is dropped and no entry is stored.
    QCOMPARE(static_cast<PdfDictionary*>(o.get())->GetSize(), 0);
}

void TestObjectParser::streamKeyword_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<int>("skip");
    QTest::newRow("crlf") << QByteArray("\r\n") << 2;
    QTest::newRow("lf") << QByteArray("\n") << 1;
    // A lone carriage return also counts as a line end of one byte.
    QTest::newRow("cr") << QByteArray("\r") << 1;
}

void TestObjectParser::streamKeyword()
{
    QFETCH(QByteArray, lineEnd);
    QFETCH(int, skip);
    const QByteArray head = "<< /Length 3 >>stream";
    auto p = parserOver(head + lineEnd + "abc\nendstream");
    std::unique_ptr<PdfObject> o(p->ParseObject());
    QCOMPARE(o->GetTag(), int(PdfTypeStream));
    auto* s = static_cast<PdfStream*>(o.get());
    // The head is 21 bytes long, so the data starts at 23 after CR LF and at 22 after a single
    // byte.
    QCOMPARE(s->GetDataOffset(), std::int64_t(head.size() + skip));
    QCOMPARE(s->GetInt("Length"), 3);
    // ParseObject only leaves the offset and dictionary; the bytes are read here. /Length 3 stops
    // before the newline in front of endstream, and a wrong offset would shift the three bytes.
    p->ReadStreamData(s);
    QByteArray data;
    s->GetData(data);
    QCOMPARE(data, QByteArray("abc"));
}

void TestObjectParser::inlineImageDict()
{
    auto p = parserOver("/W 10 /H 10 /BPC 8 /CS /G ID xyz");
    std::unique_ptr<PdfDictionary> d(p->ParseInlineImageDict());
    // Four keys come from the text and the fifth is the Subtype added by the parser. The text has
    // no "<<"; ID ends the dictionary.
    QCOMPARE(d->GetSize(), 5);
    QCOMPARE(d->GetName("Subtype"), QString("Image"));
    QCOMPARE(d->GetName("CS"), QString("G"));
}

void TestObjectParser::memoryParserResolvesNothing()
{
    auto p = parserOver("5 0 R");
    std::unique_ptr<PdfObject> ref(p->ParseObject());
    QVERIFY(ref->IsReference());
    QCOMPARE(p->Resolve(ref.get()), static_cast<PdfObject*>(nullptr));
    QCOMPARE(p->GetObject(-1), static_cast<PdfObject*>(nullptr));
    QCOMPARE(p->GetObject(0), static_cast<PdfObject*>(nullptr));
    PdfNumber direct(4.0);
    // A direct object comes back as the same pointer and is not marked caller owned, which matters
    // here because it lives on the stack.
    QCOMPARE(p->Resolve(&direct), static_cast<PdfObject*>(&direct));
    QVERIFY(!direct.IsCallerOwned());
}

void TestObjectParser::deepNestingStops()
{
    const int depth = 100000;
    QByteArray text = QByteArray(depth, '[') + QByteArray(depth, ']') + " 42";
    auto p = parserOver(text);
    QTest::ignoreMessage(QtDebugMsg, "PdfParser::ParseArray: Objects nested too deeply.");
    std::unique_ptr<PdfObject> o(p->ParseObject());
    // The brackets past the bound are passed over in one sweep: the work,
    // counted in bytes the parser took from its source, stays linear.
    const std::int64_t read = p->GetTokenizer()->GetDevice()->BytesRead();
    // The text is 200003 bytes long, so at most 400006 may be read; rescanning the rest at each
    // nesting level would go far beyond that.
    QVERIFY2(read <= 2 * text.size(), qPrintable(QString::number(read)));
    int levels = 0;
    // Follows the first item of each array inwards, counting the outermost array as level 1.
    for (PdfObject* at = o.get(); PdfObject::IsArray(at); at = PdfObject::GetArrayItem(at, 0)) ++levels;
    QCOMPARE(levels, bounds::kMaxObjectNesting + 1);

    // A following top-level parse starts afresh.
    auto q = parserOver(QByteArray(300, '[') + " ] 7");
    QTest::ignoreMessage(QtDebugMsg, "PdfParser::ParseArray: Objects nested too deeply.");
    o.reset(q->ParseObject());
    // Offsets 0 to 299 hold "[", 300 a space and 301 "]", so 302 is just past the bracket and the
    // next object is 7.
    q->GetTokenizer()->Seek(302);
    o.reset(q->ParseObject());
    QVERIFY(o && o->IsNumber());
}

QTEST_APPLESS_MAIN(TestObjectParser)
#include "tst_object_parser.moc"
