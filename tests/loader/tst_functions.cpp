// PDF functions: the calculator compiled and run, sampled tables with their
// strides, exponential and stitching edges, the dictionaries refused, and a
// Separation space converting through its tint transform.
#include "ColorSpaceLoading.h"
#include "FunctionLoading.h"
#include "ImageFixtures.h"
#include "OnePagePdf.h"
#include "function.h"
#include "process_run.h"

#include <QtTest>

#include <memory>

namespace {

using Values = QList<double>;

// Owns the reference that load_function stores in f and gives it back at scope end, so a test that
// leaves early through a failed QVERIFY still releases it. After a refused load f has to be null.
struct FunctionHolder {
    function_object* f = nullptr;
    ~FunctionHolder() { function_release(f); }
};

// Loads a dictionary (data empty) or a stream of these entries over data.
bool loadFrom(const QByteArray& dict, const QByteArray& data, FunctionHolder& out, bool stream)
{
    // The parsed object dies when this helper returns, before the tests evaluate anything, so a
    // loaded function must not depend on it staying alive.
    std::unique_ptr<PdfObject> object(stream ? static_cast<PdfObject*>(imageStream(dict, data)) : parsePdf(dict));
    // A text that does not parse to an object counts as a refusal as well, so a row expecting
    // false cannot tell the two apart.
    return object && load_function(nullptr, &out.f, object.get());
}

// Runs f on the doubles of a test row through fixed float buffers. Neither in.size() nor n may
// exceed FUNCTION_MAX_PUTS. Both counts are passed on as given, even when they do not fit the
// function, which mismatchedCountsGiveZeros relies on.
Values evaluate(const function_object* f, const Values& in, int n)
{
    float input[FUNCTION_MAX_PUTS] = {};
    for (int i = 0; i < in.size(); ++i)
        input[i] = float(in[i]);
    // Zeroed first, so an output that evalFunction leaves alone reads as 0 and not as stack
    // garbage.
    float output[FUNCTION_MAX_PUTS] = {};
    evalFunction(f, input, int(in.size()), output, n);
    Values out;
    for (int j = 0; j < n; ++j)
        out << output[j];
    return out;
}

// Builds a Domain or Range array with one pair per value: pairs(2, "0 1") gives "[0 1 0 1 ]".
QByteArray pairs(int count, const char* pair)
{
    QByteArray s = "[";
    for (int i = 0; i < count; ++i)
        s += QByteArray(pair) + ' ';
    return s + ']';
}

// Compares within 1e-4, since the values went through float. The Qt macros return only from this
// helper: a mismatch marks the test as failed, but the calling slot goes on.
void compareValues(const Values& got, const Values& want)
{
    // Has to come before the loop, which indexes got by the length of want.
    QCOMPARE(got.size(), want.size());
    for (int j = 0; j < want.size(); ++j)
        QVERIFY2(qAbs(got[j] - want[j]) < 1e-4,
                 qPrintable(QStringLiteral("output %1: %2, expected %3").arg(j).arg(got[j]).arg(want[j])));
}

} // namespace

// Most slots here come in pairs: the slot ending in _data fills a table, and Qt Test runs its
// partner once per row. Column names and types must match the partner's QFETCH lines.
class TstFunctions : public QObject {
    Q_OBJECT
private slots:
    // Calculator programs run with the stack rules: integers stay integers,
    // missing operands read as 0, refused pushes past 99 entries, blocks.
    void calculator_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<Values>("in");
        QTest::addColumn<Values>("out");
        QTest::newRow("int add popped as real") << QByteArray("{ 2 3 add }") << Values{} << Values{5};
        // The quotient has no finite value; the Range of -1000 to 1000 that calculator() declares
        // turns it into 1000.
        QTest::newRow("division by zero clamps to range") << QByteArray("{ 1 0 div }") << Values{} << Values{1000};
        QTest::newRow("pop on empty") << QByteArray("{ pop }") << Values{} << Values{0};
        // The stack holds only 1 and 2 when index asks for the entry three below the top. Nothing
        // is pushed, so the 2 stays on top and becomes the output.
        QTest::newRow("index past depth pushes nothing") << QByteArray("{ 3 index }") << Values{1, 2} << Values{2};
        // Copies the 1 from under the 2, leaving 1 2 1, and add gives 2 + 1 = 3.
        QTest::newRow("index 1") << QByteArray("{ 1 index add }") << Values{1, 2} << Values{3};
        // Inputs arrive as floats, so cvi makes the integer that bitshift works on. A negative
        // count shifts right: 8 by -1 is 4.
        QTest::newRow("bitshift right") << QByteArray("{ cvi -1 bitshift }") << Values{8} << Values{4};
        QTest::newRow("bitshift left") << QByteArray("{ cvi 2 bitshift }") << Values{2} << Values{8};
        QTest::newRow("round up") << QByteArray("{ 1.5 round }") << Values{} << Values{2};
        // Halves go away from zero: 1.5 becomes 2 above and -1.5 becomes -2 here.
        QTest::newRow("round negative") << QByteArray("{ -1.5 round }") << Values{} << Values{-2};
        QTest::newRow("truncate keeps integers") << QByteArray("{ 5 truncate }") << Values{} << Values{5};
        QTest::newRow("truncate real") << QByteArray("{ -2.7 truncate }") << Values{} << Values{-2};
        QTest::newRow("floor and ceiling") << QByteArray("{ 2.5 floor 2.5 ceiling add }") << Values{} << Values{5};
        QTest::newRow("cvi truncates") << QByteArray("{ 2.7 cvi }") << Values{} << Values{2};
        // Division truncates toward zero and the remainder takes the sign of the dividend: -3 + -1
        // = -4. Rounding down instead would give -4 + 1 = -3, so the sum tells the two apart.
        QTest::newRow("idiv and mod") << QByteArray("{ -7 2 idiv -7 2 mod add }") << Values{} << Values{-4};
        QTest::newRow("idiv by zero gives 0") << QByteArray("{ 7 0 idiv }") << Values{} << Values{0};
        // The angle of -1 over 0 is -90 degrees, which is brought into the range from 0 up to 360
        // as 270.
        QTest::newRow("atan in degrees, positive") << QByteArray("{ -1 0 atan }") << Values{} << Values{270};
        QTest::newRow("sin of degrees") << QByteArray("{ 90 sin }") << Values{} << Values{1};
        QTest::newRow("exp and sqrt") << QByteArray("{ 2 3 exp sqrt 8 sqrt sub }") << Values{} << Values{0};
        // add takes the 1, then finds a boolean where a number should be. That operand reads as 0
        // and the boolean stays below, so the top is 1 + 0 = 1.
        QTest::newRow("type mismatch keeps the entry") << QByteArray("{ true 1 add }") << Values{} << Values{1};
        // Only 1 to 99 are kept and the later pushes are dropped, so add gives 98 + 99 = 197. That
        // frees an entry for the 100, and div gives 1.97. Had the last pushes won, the sum would
        // be 239.
        QTest::newRow("120 pushes keep 99") << "{ " + [] {
            QByteArray s;
            for (int i = 1; i <= 120; ++i)
                s += QByteArray::number(i) + ' ';
            return s;
        }() + "add 100 div }" << Values{} << Values{1.97};
        QTest::newRow("ifelse true") << QByteArray("{ dup 0 gt { 1 } { 0 } ifelse add }") << Values{0.5} << Values{1.5};
        QTest::newRow("ifelse false") << QByteArray("{ dup 0 gt { 1 } { 0 } ifelse add }") << Values{-0.5}
                                      << Values{-0.5};
        QTest::newRow("if true") << QByteArray("{ dup 0.5 lt { pop 0 } if }") << Values{0.25} << Values{0};
        QTest::newRow("if false") << QByteArray("{ dup 0.5 lt { pop 0 } if }") << Values{0.75} << Values{0.75};
        // 0.6 passes both tests, so the inner true block replaces it with 3. The values 1 and 2
        // would show a wrong turn at the outer or the inner test.
        QTest::newRow("nested blocks") << QByteArray("{ dup 0 ge { dup 0.5 ge { pop 3 } { pop 2 } ifelse } { pop 1 } ifelse }")
                                       << Values{0.6} << Values{3};
        // The roll turns 1 2 3 into 3 1 2. The rest folds the stack into one number that shows the
        // order: 2 * 10 + 1 = 21, then 21 * 10 + 3 = 213.
        QTest::newRow("roll forward") << QByteArray("{ pop 1 2 3 3 1 roll 10 mul add 10 mul add }") << Values{0}
                                      << Values{213};
        // The roll turns 1 2 3 into 2 3 1, exch makes that 2 1 3, and sub gives 1 - 3 = -2.
        QTest::newRow("roll backward") << QByteArray("{ pop 1 2 3 3 -1 roll exch sub }") << Values{0} << Values{-2};
        // After copy the stack is 1 2 1 2, and three adds sum it to 6.
        QTest::newRow("copy") << QByteArray("{ pop 1 2 2 copy add add add }") << Values{0} << Values{6};
        QTest::newRow("booleans") << QByteArray("{ true false xor false or { 4 } { 5 } ifelse }") << Values{}
                                  << Values{4};
        // The square root of -1 is NaN, which differs even from its own copy, so ne yields true
        // and the first block runs.
        QTest::newRow("ne with NaN is true") << QByteArray("{ -1 sqrt dup ne { 1 } { 0 } ifelse }") << Values{}
                                             << Values{1};
        // An empty program hands its input straight through, so 5000 shows the limit of 1000 at
        // work.
        QTest::newRow("input clamped to domain") << QByteArray("{ }") << Values{5000} << Values{1000};
    }

    void calculator()
    {
        QFETCH(QByteArray, program);
        QFETCH(Values, in);
        QFETCH(Values, out);
        // Domain and Range take their lengths from the row, so the counts declared to the loader
        // are the ones evaluate() passes later.
        const QByteArray domain = in.isEmpty() ? QByteArray("[]") : pairs(int(in.size()), "-1000 1000");
        FunctionHolder h;
        QVERIFY(loadFrom("/FunctionType 4 /Domain " + domain + " /Range " + pairs(int(out.size()), "-1000 1000"),
                         program, h, true));
        compareValues(evaluate(h.f, in, int(out.size())), out);
    }

    // The conditional layout: the twelve entries of the example program.
    void compilesConditionalLayout()
    {
        FunctionHolder h;
        QVERIFY(loadFrom("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1]", "{ dup 0 gt { 1 } { 0 } ifelse }", h,
                         true));
        // Pairs of kind and value, in the order of the compiled array. Read against the program,
        // entries 7 and 8 belong to the true block and 9 and 10 to the false one. The three
        // entries of kind 4 hold indices into this same array: 9 for the false block, 7 for the
        // true block and 11 for what follows both.
        const int want[12][2] = {{3, 11}, {1, 0}, {3, 18}, {3, 41}, {4, 9}, {4, 7},
                                 {4, 11}, {1, 1}, {3, 42}, {1, 0}, {3, 42}, {3, 42}};
        // Keeps the loop from reading past the allocated entries if the program compiled to
        // something shorter.
        QVERIFY(h.f->code_cap >= 12);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(h.f->code[i].kind, want[i][0]);
            QCOMPARE(h.f->code[i].i, want[i][1]);
        }
    }

    void compileRefusals_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<bool>("loads");
        QTest::newRow("xor") << QByteArray("{ 1 2 xor }") << true;
        QTest::newRow("real truncate") << QByteArray("{ 2.7 truncate }") << true;
        // Compilation ends at the brace matching the first one, so what follows it cannot make the
        // load fail.
        QTest::newRow("trailing bytes ignored") << QByteArray("{ 1 } garbage") << true;
        QTest::newRow("name") << QByteArray("{ /x }") << false;
        QTest::newRow("string") << QByteArray("{ (a) }") << false;
        QTest::newRow("array") << QByteArray("{ [1] }") << false;
        QTest::newRow("unknown operator") << QByteArray("{ 1 foo }") << false;
        QTest::newRow("if with two blocks") << QByteArray("{ 1 { 2 } { 3 } if }") << false;
        QTest::newRow("ifelse with one block") << QByteArray("{ true { 2 } ifelse }") << false;
        QTest::newRow("no opening brace") << QByteArray("1 2 add") << false;
        QTest::newRow("unterminated") << QByteArray("{ 1 2 add") << false;
        // Two hundred opening braces and no closing one: the compiler has to come back with a
        // refusal and not recurse without limit.
        QTest::newRow("blocks nested without end") << QByteArray("{ ").repeated(200) << false;
        // The counterpart of the row above: twenty blocks inside one another, properly closed,
        // must still load, so a nesting limit may not be set below that.
        QTest::newRow("deep but bounded") << "{ " + QByteArray("true { ").repeated(20) + QByteArray("} if ").repeated(20) + "}"
                                          << true;
    }

    void compileRefusals()
    {
        QFETCH(QByteArray, program);
        QFETCH(bool, loads);
        FunctionHolder h;
        QCOMPARE(loadFrom("/FunctionType 4 /Domain [0 1] /Range [0 1]", program, h, true), loads);
    }

    // Sampled tables: one, two and three inputs (strides n, n x Size[0],
    // n x Size[0] x Size[1]), clamping at the grid's ends, decode, 12 bits.
    void sampled_data()
    {
        QTest::addColumn<QByteArray>("dict");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<Values>("in");
        QTest::addColumn<Values>("out");
        // One input with two samples, 0 and 255, makes the table the identity on 0 to 1. The rows
        // built on it therefore show the effect of clamping, Decode or Encode directly.
        const QByteArray one = "/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8";
        // The length is given because the first byte is zero, where a plain C string would end.
        const QByteArray ramp("\x00\xff", 2);
        QTest::newRow("one input midway") << one << ramp << Values{0.25} << Values{0.25};
        QTest::newRow("below the domain") << one << ramp << Values{-3} << Values{0};
        QTest::newRow("above the domain") << one << ramp << Values{7} << Values{1};
        QTest::newRow("decode inverts") << one + " /Decode [1 0]" << ramp << Values{0.25} << Values{0.75};
        // Encode maps the input 1 to grid position 0.5, halfway between the samples 0 and 255,
        // hence 0.5.
        QTest::newRow("encode picks a part") << one + " /Encode [0 0.5]" << ramp << Values{1} << Values{0.5};
        // The sample is the top twelve bits of the two bytes, 0xabc = 2748, out of a maximum of
        // 4095. With Size 1 there is no second sample to interpolate with.
        QTest::newRow("twelve bits") << QByteArray("/Domain [0 1] /Range [0 1] /Size [1] /BitsPerSample 12")
                                     << QByteArray("\xab\xc0", 2) << Values{0.5} << Values{2748.0 / 4095.0};
        // The samples are 0 1 in the first row and 1 0 in the second. Halfway along the first
        // input both rows give 0.5, so the second input does not change the result.
        QTest::newRow("two inputs") << QByteArray("/Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample 8")
                                    << QByteArray("\x00\xff\xff\x00", 4) << Values{0.5, 0.25} << Values{0.5};
        // Only the second sample is set. The input 1, 0 finds it when the first input varies
        // fastest; in the other order it would hit the third sample and give 0.
        QTest::newRow("two inputs, first fastest")
            << QByteArray("/Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample 8")
            << QByteArray("\x00\xff\x00\x00", 4) << Values{1, 0} << Values{1};
        // Three inputs of sizes 2, 3 and 4 and two outputs; each output is
        // linear in the grid indices, so interpolation reproduces it only
        // when every stride is right.
        QByteArray grid;
        // The first input is the innermost loop because it varies fastest in the data, and the two
        // outputs of a grid point lie side by side. The values stay within a byte: at most 10 + 40
        // + 90 = 140 and 100 + 5 + 9 = 114.
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 2; ++i) {
                    grid += char(i * 10 + j * 20 + k * 30);
                    grid += char(100 + i * 5 - j * 10 + k * 3);
                }
        // The inputs land on grid positions 0.5, 1.5 and 2.25. The first output is then 5 + 30 +
        // 67.5 = 102.5 and the second 100 + 2.5 - 15 + 6.75 = 94.25, both over 255.
        QTest::newRow("three inputs, strides")
            << QByteArray("/Domain [0 1 0 1 0 1] /Range [0 1 0 1] /Size [2 3 4] /BitsPerSample 8") << grid
            << Values{0.5, 0.75, 0.75} << Values{102.5 / 255.0, (100 + 2.5 - 15 + 6.75) / 255.0};
        // The last grid point, indices 1, 2 and 3, has no neighbour above it in any direction, so
        // the lookup has to stay on the last index.
        QTest::newRow("three inputs, corner")
            << QByteArray("/Domain [0 1 0 1 0 1] /Range [0 1 0 1] /Size [2 3 4] /BitsPerSample 8") << grid
            << Values{1, 1, 1} << Values{140 / 255.0, (100 + 5 - 20 + 9) / 255.0};
    }

    void sampled()
    {
        QFETCH(QByteArray, dict);
        QFETCH(QByteArray, data);
        QFETCH(Values, in);
        QFETCH(Values, out);
        FunctionHolder h;
        QVERIFY(loadFrom("/FunctionType 0 " + dict, data, h, true));
        compareValues(evaluate(h.f, in, int(out.size())), out);
    }

    // Tables refused before anything is read past their data.
    void sampledRefused_data()
    {
        QTest::addColumn<QByteArray>("dict");
        QTest::addColumn<QByteArray>("data");
        // A valid start for most rows, so that the Size or the data added to it is the only reason
        // for the refusal.
        const QByteArray base = "/FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 8 ";
        QTest::newRow("Size 0") << base + "/Size [0]" << QByteArray("\x10\x20");
        QTest::newRow("negative Size") << base + "/Size [-2]" << QByteArray("\x10\x20");
        QTest::newRow("Size of another length") << base + "/Size [2 2]" << QByteArray("\x10\x20");
        QTest::newRow("7 bits per sample") << QByteArray("/FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 7 /Size [2]")
                                           << QByteArray("\x10\x20");
        // A thousand samples of 8 bits need 1000 bytes, and the stream has two.
        QTest::newRow("data too short") << base + "/Size [1000]" << QByteArray("\x10\x20");
        QTest::newRow("empty data") << base + "/Size [2]" << QByteArray();
        // The product is 2 to the power 48. Kept in 32 bits it would wrap to 0 and seem to fit the
        // two bytes of data.
        QTest::newRow("size product overflows")
            << QByteArray("/FunctionType 0 /Domain [0 1 0 1 0 1] /Range [0 1] /BitsPerSample 8 /Size [65536 65536 65536]")
            << QByteArray("\x10\x20");
        // The empty dictionary is a marker: sampledRefused() then loads a dictionary of its own
        // without a stream, as a sampled function has nowhere else to keep its table.
        QTest::newRow("a dictionary, not a stream") << QByteArray() << QByteArray();
    }

    void sampledRefused()
    {
        QFETCH(QByteArray, dict);
        QFETCH(QByteArray, data);
        FunctionHolder h;
        if (dict.isEmpty())
            QVERIFY(!loadFrom("/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8", data, h, false));
        else
            QVERIFY(!loadFrom(dict, data, h, true));
        // A refusal must not leave a half-built function behind in the caller's pointer.
        QVERIFY(!h.f);
    }

    void exponential_data()
    {
        QTest::addColumn<QByteArray>("dict");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<Values>("in");
        QTest::addColumn<Values>("out");
        // An undefined power gives 0 for the output itself, not C0, which would be 0.2 here.
        QTest::newRow("square root of a negative gives zeros")
            << QByteArray("/Domain [-1 1] /N 0.5 /C0 [0.2] /C1 [0.8]") << true << Values{-1} << Values{0};
        // A whole exponent accepts a negative base: 0.2 + 1 * (0.8 - 0.2) = 0.8.
        QTest::newRow("square of -1 gives C1") << QByteArray("/Domain [-1 1] /N 2 /C0 [0.2] /C1 [0.8]") << true
                                               << Values{-1} << Values{0.8};
        QTest::newRow("negative power of 0 gives zeros") << QByteArray("/Domain [0 1] /N -1 /C0 [0.2] /C1 [0.8]")
                                                         << true << Values{0} << Values{0};
        QTest::newRow("defaults 0 and 1") << QByteArray("/Domain [0 1] /N 2") << true << Values{0.5} << Values{0.25};
        QTest::newRow("three outputs") << QByteArray("/Domain [0 1] /N 1 /C0 [0 0 0] /C1 [1 0.5 0]") << true
                                       << Values{0.5} << Values{0.5, 0.25, 0};
        QTest::newRow("range clamps") << QByteArray("/Domain [0 1] /Range [0 0.3] /N 1") << true << Values{0.9}
                                      << Values{0.3};
        // The default C1 has a single number, which does not match the two of C0.
        QTest::newRow("C0 of two without C1") << QByteArray("/Domain [0 1] /N 1 /C0 [0 0]") << false << Values{}
                                              << Values{};
        QTest::newRow("C1 of another length") << QByteArray("/Domain [0 1] /N 1 /C0 [0] /C1 [1 1]") << false
                                              << Values{} << Values{};
        QTest::newRow("no N") << QByteArray("/Domain [0 1] /C0 [0] /C1 [1]") << false << Values{} << Values{};
        QTest::newRow("two inputs") << QByteArray("/Domain [0 1 0 1] /N 1") << false << Values{} << Values{};
        QTest::newRow("64 range numbers") << "/Domain [0 1] /N 1 /Range " + pairs(32, "0 1") << false << Values{}
                                          << Values{};
        QTest::newRow("type 1 refused") << QByteArray("/Domain [0 1] /N 1 /FunctionType 1") << false << Values{}
                                        << Values{};
    }

    void exponential()
    {
        QFETCH(QByteArray, dict);
        QFETCH(bool, loads);
        QFETCH(Values, in);
        QFETCH(Values, out);
        FunctionHolder h;
        // A row that names its own type, such as the type 1 row, must not get a second
        // FunctionType entry in front of it.
        const QByteArray type = dict.contains("/FunctionType") ? QByteArray() : QByteArray("/FunctionType 2 ");
        QCOMPARE(loadFrom(type + dict, QByteArray(), h, false), loads);
        // Refused rows carry no values and leave no function to evaluate.
        if (loads)
            compareValues(evaluate(h.f, in, int(out.size())), out);
    }

    void stitching_data()
    {
        QTest::addColumn<QByteArray>("dict");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<Values>("in");
        QTest::addColumn<Values>("out");
        const QByteArray up = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";
        const QByteArray down = "<< /FunctionType 2 /Domain [0 1] /N 1 /C0 [1] /C1 [0] >>";
        // Rises from 0 to 1 below the bound 0.5 and falls from 1 to 0 above it. Encode stretches
        // either half over the full domain of its function, so 0.25 reaches the first one as 0.5.
        const QByteArray two = "/Domain [0 1] /Functions [" + up + down + "] /Bounds [0.5] /Encode [0 1 0 1]";
        QTest::newRow("first segment") << two << true << Values{0.25} << Values{0.5};
        QTest::newRow("a bound belongs to the segment above") << two << true << Values{0.5} << Values{1};
        QTest::newRow("last segment") << two << true << Values{0.75} << Values{0.5};
        QTest::newRow("clamped to the domain") << two << true << Values{4} << Values{0};
        QTest::newRow("reversed encode") << "/Domain [0 1] /Functions [" + up + "] /Bounds [] /Encode [1 0]" << true
                                         << Values{0.25} << Values{0.75};
        // The middle segment has no width, and mapping an input through it would divide by zero.
        // The input 0.5 goes to the third segment, at whose start the value is 0; the end of the
        // first would give 1.
        QTest::newRow("equal bounds load") << "/Domain [0 1] /Functions [" + up + up + up
                                                  + "] /Bounds [0.5 0.5] /Encode [0 1 0 1 0 1]"
                                           << true << Values{0.5} << Values{0};
        QTest::newRow("decreasing bounds") << "/Domain [0 1] /Functions [" + up + up + up
                                                  + "] /Bounds [0.7 0.3] /Encode [0 1 0 1 0 1]"
                                           << false << Values{} << Values{};
        QTest::newRow("no functions") << QByteArray("/Domain [0 1] /Functions [] /Bounds [] /Encode []") << false
                                      << Values{} << Values{};
        QTest::newRow("short encode") << "/Domain [0 1] /Functions [" + up + "] /Bounds [] /Encode [0]" << false
                                      << Values{} << Values{};
        QTest::newRow("outputs differ") << "/Domain [0 1] /Functions [" + up
                                               + "<< /FunctionType 2 /Domain [0 1] /N 1 /C0 [0 0] /C1 [1 1] >>] "
                                                 "/Bounds [0.5] /Encode [0 1 0 1]"
                                        << false << Values{} << Values{};
        // Range declares two outputs while the stitched function has one.
        QTest::newRow("range must agree") << "/Domain [0 1] /Range [0 1 0 1] /Functions [" + up
                                                 + "] /Bounds [] /Encode [0 1]"
                                          << false << Values{} << Values{};
        QByteArray deep = up;
        // Wraps the function in twelve stitching levels, each valid by itself, so the refusal can
        // come only from the depth.
        for (int i = 0; i < 12; ++i)
            deep = "<< /FunctionType 3 /Domain [0 1] /Functions [" + deep + "] /Bounds [] /Encode [0 1] >>";
        // Cuts the outermost "<< " and " >>" off, since the rows of this table hold bare entries.
        QTest::newRow("nested without end") << deep.mid(3, deep.size() - 6) << false << Values{} << Values{};
    }

    void stitching()
    {
        QFETCH(QByteArray, dict);
        QFETCH(bool, loads);
        QFETCH(Values, in);
        QFETCH(Values, out);
        FunctionHolder h;
        QCOMPARE(loadFrom("/FunctionType 3 " + dict, QByteArray(), h, false), loads);
        if (loads)
            compareValues(evaluate(h.f, in, int(out.size())), out);
    }

    // Counts that do not match the function give zeros.
    void mismatchedCountsGiveZeros()
    {
        // With C0 equal to C1 the function is 0.5 for any input in its domain, so the zeros below
        // can come only from the wrong counts.
        FunctionHolder h;
        QVERIFY(loadFrom("/FunctionType 2 /Domain [0 1] /N 1 /C0 [0.5] /C1 [0.5]", QByteArray(), h, false));
        compareValues(evaluate(h.f, {0.5}, 1), {0.5});
        compareValues(evaluate(h.f, {0.5, 0.5}, 1), {0});
        compareValues(evaluate(h.f, {0.5}, 2), {0, 0});
    }

    // A DeviceN space of four inks converts through its calculator tint
    // transform into CMYK; a Separation through a sampled one into RGB.
    void tintTransforms()
    {
        auto* space = new PdfArray;
        space->Append(new PdfName("DeviceN"));
        space->Append(parsePdf("[/C /M /Y /K]"));
        space->Append(new PdfName("DeviceCMYK"));
        // Swaps cyan and yellow.
        space->Append(imageStream("/FunctionType 4 /Domain " + pairs(4, "0 1") + " /Range " + pairs(4, "0 1"),
                                  "{ 4 1 roll exch 4 -1 roll 4 -2 roll exch 4 2 roll }"));
        // Owns the array until the slot ends, so it outlives the colour space loaded from it, also
        // when a check returns early.
        std::unique_ptr<PdfObject> holder(space);
        colorspace* cs = nullptr;
        // This loader reports success as 0, whereas load_function gives true.
        QCOMPARE(load_colorspace_object(nullptr, &cs, space), 0);
        QCOMPARE(cs->n, 4);
        // The inks go on the stack as C M Y K and the program leaves Y C M K, so 0 0 1 0 comes out
        // as 1 0 0 0.
        const float yellowInk[4] = {0, 0, 1, 0};
        float rgb[3];
        color_convert(cs, yellowInk, colorspace_device_rgb, rgb);
        colorspace_release(cs);
        // Yellow ink swapped to cyan.
        const float cyan[4] = {1, 0, 0, 0};
        float want[3];
        // The expected colour goes through the same CMYK conversion, so the check covers the tint
        // transform and does not fix what RGB value cyan has.
        color_convert(colorspace_device_cmyk, cyan, colorspace_device_rgb, want);
        for (int k = 0; k < 3; ++k)
            QVERIFY2(qAbs(rgb[k] - want[k]) < 0.01f, qPrintable(QStringLiteral("%1 %2 %3").arg(rgb[0]).arg(rgb[1]).arg(rgb[2])));

        auto* sep = new PdfArray;
        sep->Append(new PdfName("Separation"));
        sep->Append(new PdfName("Orange"));
        sep->Append(new PdfName("DeviceRGB"));
        // Two samples of three outputs: white for no ink, and 255 128 0 for full ink. The tint 1
        // below must therefore give 1, 128/255 and 0.
        sep->Append(imageStream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8",
                                QByteArray("\xff\xff\xff\xff\x80\x00", 6)));
        std::unique_ptr<PdfObject> sepHolder(sep);
        QCOMPARE(load_colorspace_object(nullptr, &cs, sep), 0);
        const float full[1] = {1};
        color_convert(cs, full, colorspace_device_rgb, rgb);
        // The checks after this read only rgb, so the space can go first and a failing check
        // leaves no reference behind.
        colorspace_release(cs);
        QVERIFY(qAbs(rgb[0] - 1) < 0.01 && qAbs(rgb[1] - 128 / 255.0) < 0.01 && rgb[2] < 0.01);
    }

    // A stitching function listing itself, used as a tint transform: the
    // load fails (the space with it) and the page still opens and paints
    // the square after it.
    void selfReferenceEnds()
    {
        // Objects are numbered by their place in the list, so the last one is object 5 and names
        // itself as both of its functions. The content fills a square in that space first and a
        // blue one after it.
        const QString file = writePdfObjects("self-function.pdf", {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /ColorSpace << /S [/Separation "
            "/Spot /DeviceRGB 5 0 R] >> >> /Contents 4 0 R >>",
            pdfStreamObject("", "/S cs 1 scn 0 0 50 50 re f 0 0 1 rg 0 0 10 10 re f"),
            "<< /FunctionType 3 /Domain [0 1] /Functions [5 0 R 5 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>",
        });
        // The tool runs as a process of its own, so endless recursion would show up as a bad exit
        // code and not take the test program down.
        const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("objects"), file});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.err.contains("cannot load tint transform"));
        // Opaque blue is the colour of the second square, so finding it shows that the content was
        // run on past the failed colour space.
        QVERIFY(r.out.contains("#0000ffff"));
    }
};

QTEST_MAIN(TstFunctions)
#include "tst_functions.moc"
