/*
 * Turns a PDF function object into a function_object record. load_function resolves the object and
 * hands it to loadAt, which fills the input and output counts from /Domain and /Range and then
 * switches on the type to one loader. The type loaders rely on those counts, so they must run
 * after that step. A stitching function goes back through loadAt for each part, sharing one
 * FunctionWalk that limits the recursion. Loaders report failure with -1 and leave a half-built
 * record behind, which loadAt releases. Calculator programs are compiled by a recursive parser
 * into one flat code array.
 */
#include "FunctionLoading.h"

#include "ContentLexer.h"
#include "QPDFParser.h"
#include "ResolvedObject.h"

#include "PdfObject.h"
#include "function.h"
#include "input_bounds.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>

namespace {

PdfParser* readerOf(QPDFParser* loader)
{
    return loader ? loader->reader() : nullptr;
}

// Counters shared by the loads below one load_function call.
struct FunctionWalk {
    int depth = 0;
    int parts = 0;
};

bool loadAt(QPDFParser* loader, function_object** out, PdfObject* object, FunctionWalk& walk);

// Element i of an array as a number (true is 1, anything else 0).
float numberAt(PdfObject* array, int i)
{
    return float(PdfObject::NumberValue(PdfObject::GetArrayItem(array, i)));
}

// The array is flat: [0 1 0 5] with a count of 2 gives {0, 1} and {0, 5}. The caller must have
// checked that count fits the target.
void readPairs(PdfObject* array, float pairs[][2], int count)
{
    for (int i = 0; i < count; ++i) {
        pairs[i][0] = numberAt(array, 2 * i);
        pairs[i][1] = numberAt(array, 2 * i + 1);
    }
}

// Builds each part through loadAt, then reads the limits between the parts. Each part must take
// one input, and they must agree on the number of outputs. On -1, what was allocated stays in f
// for loadAt to release.
int loadStitching(QPDFParser* loader, function_object* f, PdfObject* dict, FunctionWalk& walk)
{
    if (f->m != 1 || dict->GetTag() != PdfTypeDictionary)
        return -1;
    PdfParser* reader = readerOf(loader);
    ResolvedObject functions(reader, GetDictValue(dict, "Functions"));
    const int k = PdfObject::GetArraySize(functions.get());
    if (!PdfObject::IsArray(functions.get()) || k < 1 || k > bounds::kMaxFunctionParts)
        return -1;
    f->funcs = static_cast<function_object**>(std::calloc(size_t(k), sizeof(function_object*)));
    // Only k - 1 bounds are filled. Sizing by k keeps the request above zero bytes when k is 1, as
    // calloc may return null for zero bytes and that would be taken for a failure here.
    f->bounds = static_cast<float*>(std::calloc(size_t(k), sizeof(float)));
    f->stitch_encode = static_cast<float*>(std::calloc(size_t(2 * k), sizeof(float)));
    if (!f->funcs || !f->bounds || !f->stitch_encode)
        return -1;
    f->k = 0;
    int subN = -1;
    for (int i = 0; i < k; ++i) {
        function_object* sub = nullptr;
        {
            ResolvedObject element(reader, PdfObject::GetArrayItem(functions.get(), i));
            if (!element || !loadAt(loader, &sub, element.get(), walk))
                return -1;
        }
        // The part is stored and counted before it is checked, so a rejected one already belongs
        // to f instead of being lost with the local pointer. k therefore counts filled slots only.
        f->funcs[f->k++] = sub;
        if (sub->m != 1 || (subN >= 0 && sub->n != subN))
            return -1;
        subN = sub->n;
    }
    // Without output pairs from /Range the count comes from the parts. With them it must match: a
    // /Range of six numbers means three outputs, so each part needs three.
    if (f->n == 0)
        f->n = subN;
    else if (f->n != subN)
        return -1;
    ResolvedObject boundsArray(reader, GetDictValue(dict, "Bounds"));
    if (!PdfObject::IsArray(boundsArray.get()) || PdfObject::GetArraySize(boundsArray.get()) != k - 1)
        return -1;
    // Bounds may repeat but not decrease: 0.2, 0.5, 0.5 passes, while 0.5, 0.2 fails. With a
    // single part the array must be present and empty.
    for (int i = 0; i < k - 1; ++i) {
        PdfObject* b = PdfObject::GetArrayItem(boundsArray.get(), i);
        if (!b || !b->IsNumber())
            return -1;
        f->bounds[i] = float(PdfObject::NumberValue(b));
        if (i > 0 && f->bounds[i] < f->bounds[i - 1])
            return -1;
    }
    // Two numbers per part, with no default: a missing /Encode fails the load, unlike in a sampled
    // function.
    ResolvedObject encode(reader, GetDictValue(dict, "Encode"));
    if (!PdfObject::IsArray(encode.get()) || PdfObject::GetArraySize(encode.get()) != 2 * k)
        return -1;
    for (int i = 0; i < 2 * k; ++i)
        f->stitch_encode[i] = numberAt(encode.get(), i);
    return 0;
}

// Loads one function at any nesting level. *out is written only on success, so a caller's pointer
// is untouched when this returns false.
bool loadAt(QPDFParser* loader, function_object** out, PdfObject* object, FunctionWalk& walk)
{
    if (!object || !object->IsDictOrStream())
        return false;
    // depth falls again when a function is finished, but parts only grows, so many shallow
    // siblings are limited as well as deep nesting. The outermost function counts as one part.
    if (walk.depth >= bounds::kMaxFunctionNesting || ++walk.parts > bounds::kMaxFunctionParts)
        return false;
    PdfParser* reader = readerOf(loader);
    function_object* f = function_create();
    if (!f)
        return false;
    f->type = pdfTruncToInt(GetDictReal(object, "FunctionType"));
    {
        ResolvedObject domain(reader, GetDictValue(object, "Domain"));
        const int len = PdfObject::GetArraySize(domain.get());
        // Integer division drops an unpaired last number: five entries give two pairs.
        f->m = len / 2;
        if (f->m < FUNCTION_MAX_PUTS)
            readPairs(domain.get(), f->domain, f->m);
        ResolvedObject range(reader, GetDictValue(object, "Range"));
        if (PdfObject::IsArray(range.get())) {
            f->has_range = 1;
            f->n = PdfObject::GetArraySize(range.get()) / 2;
            if (f->n < FUNCTION_MAX_PUTS)
                readPairs(range.get(), f->range, f->n);
        }
    }
    // An oversized count is stored above with its pairs left unread. Refusing it here, before the
    // type loaders run, lets them use m and n as indices into the fixed arrays.
    if (f->m >= FUNCTION_MAX_PUTS || f->n >= FUNCTION_MAX_PUTS) {
        function_release(f);
        return false;
    }
    int result = -1;
    // Only the stitching loader recurses, and it sees the raised depth. All loaders return to this
    // point, so the decrement below always balances it.
    ++walk.depth;
    switch (f->type) {
    case 0: result = load_sampled_function(f, object, loader); break;
    case 2: result = load_exponential_function(f, object, loader); break;
    case 3: result = loadStitching(loader, f, object, walk); break;
    case 4: result = load_postscript_function(loader, f, object); break;
    default: break;
    }
    --walk.depth;
    // An unknown type also ends here, since result starts at -1. This is the one place where a
    // failed loader's partial work is given up.
    if (result < 0) {
        function_release(f);
        return false;
    }
    *out = f;
    return true;
}

} // namespace

bool load_function(QPDFParser* loader, function_object** out, PdfObject* object)
{
    if (!out)
        return false;
    ResolvedObject resolved(readerOf(loader), object);
    FunctionWalk walk;
    return loadAt(loader, out, resolved.get(), walk);
}

// The reader keeps unused bits between calls, so samples may straddle bytes. With the bytes AB CD
// EF, two 12-bit reads give 0xABC, leaving the low half of CD, and then 0xDEF. count must not
// exceed 32, or the first bits are shifted out.
unsigned read_sample_bits(SampleBitReader& r, int count)
{
    unsigned v = 0;
    for (int i = 0; i < count; ++i) {
        if (r.bitsLeft == 0) {
            r.buffer = r.position < r.length ? r.data[r.position] : 0;
            if (r.position < r.length)
                ++r.position;
            r.bitsLeft = 8;
        }
        --r.bitsLeft;
        v = (v << 1) | ((r.buffer >> r.bitsLeft) & 1u);
    }
    return v;
}

int load_sampled_function(function_object* f, PdfObject* object, QPDFParser* loader)
{
    if (!object || object->GetTag() != PdfTypeStream)
        return -1;
    PdfParser* reader = readerOf(loader);
    ResolvedObject size(reader, GetDictValue(object, "Size"));
    if (!PdfObject::IsArray(size.get()) || PdfObject::GetArraySize(size.get()) != f->m)
        return -1;
    // The table holds n values per grid point: sizes 4 and 3 with three outputs make 36. The limit
    // is tested after each factor, so the product cannot run away before it is refused.
    std::int64_t count = f->n;
    for (int i = 0; i < f->m; ++i) {
        f->size[i] = pdfTruncToInt(PdfObject::NumberValue(PdfObject::GetArrayItem(size.get(), i)));
        // A grid needs at least one sample along every input.
        if (f->size[i] < 1)
            return -1;
        count *= f->size[i];
        if (count > bounds::kMaxFunctionSamples)
            return -1;
    }
    PdfObject* bpsValue = GetDictValue(object, "BitsPerSample");
    if (!bpsValue || !bpsValue->IsNumber())
        return -1;
    f->bps = pdfTruncToInt(PdfObject::NumberValue(bpsValue));
    switch (f->bps) {
    case 1: case 2: case 4: case 8: case 12: case 16: case 24: case 32: break;
    default: return -1;
    }
    ResolvedObject encode(reader, GetDictValue(object, "Encode"));
    const bool encodeGiven = PdfObject::IsArray(encode.get());
    if (encodeGiven && PdfObject::GetArraySize(encode.get()) != 2 * f->m)
        return -1;
    for (int i = 0; i < f->m; ++i) {
        // Without /Encode an input spans its whole grid: a size of 4 gives 0 to 3.
        f->encode[i][0] = encodeGiven ? numberAt(encode.get(), 2 * i) : 0.0f;
        f->encode[i][1] = encodeGiven ? numberAt(encode.get(), 2 * i + 1) : float(f->size[i] - 1);
    }
    ResolvedObject decode(reader, GetDictValue(object, "Decode"));
    const bool decodeGiven = PdfObject::IsArray(decode.get());
    if (decodeGiven && PdfObject::GetArraySize(decode.get()) != 2 * f->n)
        return -1;
    for (int j = 0; j < f->n; ++j) {
        // Without /Decode the outputs use the /Range pairs, which loadAt has already read.
        f->decode[j][0] = decodeGiven ? numberAt(decode.get(), 2 * j) : f->range[j][0];
        f->decode[j][1] = decodeGiven ? numberAt(decode.get(), 2 * j + 1) : f->range[j][1];
    }
    // Each size is at least 1, so this happens only when there are no outputs. The stream's data
    // is then not read.
    if (count < 1)
        return 0;
    QByteArray data;
    static_cast<PdfStream*>(object)->GetData(data);
    if (data.isEmpty())
        return -1;
    // Every sample but the last must lie wholly inside the data: checked
    // before the table is allocated.
    if (std::int64_t(data.size()) * 8 <= (count - 1) * std::int64_t(f->bps))
        return -1;
    f->samples = static_cast<float*>(std::malloc(size_t(count) * sizeof(float)));
    if (!f->samples)
        return -1;
    f->sample_count = count;
    SampleBitReader r;
    r.data = reinterpret_cast<const unsigned char*>(data.constData());
    r.length = data.size();
    // Samples follow one another with no padding between grid rows, so a single reader runs
    // through them all. The values are stored before any decoding; the encode and decode pairs
    // stay beside them in f.
    for (std::int64_t i = 0; i < count; ++i) {
        float v;
        // Each depth is divided by its largest value, so 15 at four bits becomes 1. The 32-bit
        // case divides by 2 to the power 32 in double, and its largest sample still rounds to 1 as
        // a float.
        switch (f->bps) {
        case 1: v = float(read_sample_bits(r, 1)); break;
        case 2: v = float(read_sample_bits(r, 2)) / 3.0f; break;
        case 4: v = float(read_sample_bits(r, 4)) / 15.0f; break;
        case 8: v = float(read_sample_bits(r, 8)) / 255.0f; break;
        case 12: v = float(read_sample_bits(r, 12)) / 4095.0f; break;
        case 16: v = float(read_sample_bits(r, 16)) / 65535.0f; break;
        case 24: v = float(read_sample_bits(r, 24)) / 16777215.0f; break;
        default: v = float(double(read_sample_bits(r, 32)) / 4294967296.0); break;
        }
        f->samples[i] = v;
    }
    return 0;
}

// The length of /C0 sets the number of outputs, or 1 without it, and /C1 must match. The default
// /C1 of 1 serves a single output only, so a longer /C0 needs an explicit /C1.
int load_exponential_function(function_object* f, PdfObject* dict, QPDFParser* loader)
{
    if (f->m != 1 || !dict || dict->GetTag() != PdfTypeDictionary)
        return -1;
    PdfParser* reader = readerOf(loader);
    PdfObject* N = GetDictValue(dict, "N");
    if (!N || !N->IsNumber())
        return -1;
    f->exponent = float(PdfObject::NumberValue(N));
    ResolvedObject c0(reader, GetDictValue(dict, "C0"));
    if (PdfObject::IsArray(c0.get())) {
        f->n = PdfObject::GetArraySize(c0.get());
        if (f->n >= FUNCTION_MAX_PUTS)
            return -1;
        for (int j = 0; j < f->n; ++j)
            f->c0[j] = numberAt(c0.get(), j);
    } else {
        f->n = 1;
        f->c0[0] = 0.0f;
    }
    ResolvedObject c1(reader, GetDictValue(dict, "C1"));
    if (PdfObject::IsArray(c1.get())) {
        if (PdfObject::GetArraySize(c1.get()) != f->n)
            return -1;
        for (int j = 0; j < f->n; ++j)
            f->c1[j] = numberAt(c1.get(), j);
    } else if (f->n == 1) {
        f->c1[0] = 1.0f;
    } else {
        return -1;
    }
    return 0;
}

namespace {

// Appends one entry at *pc, which moves on only when room was found.
bool emitCode(function_object* f, int* pc, int kind, std::int32_t value)
{
    if (!ps_code_reserve(f, *pc))
        return false;
    f->code[*pc].kind = kind;
    f->code[*pc].i = value;
    ++*pc;
    return true;
}

bool emitReal(function_object* f, int* pc, float value)
{
    if (!ps_code_reserve(f, *pc))
        return false;
    f->code[*pc].kind = PS_CODE_REAL;
    f->code[*pc].f = value;
    ++*pc;
    return true;
}

// Writes an entry at a given index without moving the program counter. It fills the block headers
// that were set aside before their contents were known.
bool put(function_object* f, int index, int kind, std::int32_t value)
{
    if (!ps_code_reserve(f, index))
        return false;
    f->code[index].kind = kind;
    f->code[index].i = value;
    return true;
}

// The position in ps_operator_names is itself the operator code stored in the program, so the
// order of that table must agree with the PS_ constants.
int opcodeOf(const char* word)
{
    for (int i = 0; i < PS_OPERATOR_NAMES; ++i)
        if (std::strcmp(word, ps_operator_names[i]) == 0)
            return i;
    return -1;
}

constexpr int kTokenBuffer = 64;

} // namespace

// The opening brace must already have been consumed. Reading stops at the matching closing brace.
// Nested blocks share the cursor and *pc, so their code lies inline in the same array. Data that
// ends before the brace closes is a failure.
int parse_postscript_function(QPDFParser* loader, function_object* f, ContentCursor& cursor, int* pc, int depth)
{
    if (depth > bounds::kMaxCalculatorNesting)
        return -1;
    char token[kTokenBuffer];
    for (;;) {
        int kind = TokError, length = 0;
        if (ContentLexer::nextToken(cursor, token, kTokenBuffer, &kind, &length) < 0)
            return -1;
        switch (kind) {
        case TokInteger: {
            const long long v = std::strtoll(token, nullptr, 10);
            // Integers beyond 32 bits are held at the limit: 3000000000 becomes 2147483647.
            // strtoll itself saturates on longer digit runs, so those end up at the same limits.
            const std::int32_t clamped = v > 2147483647LL ? 2147483647 : (v < -2147483648LL ? std::int32_t(-2147483647 - 1) : std::int32_t(v));
            if (!emitCode(f, pc, PS_CODE_INT, clamped))
                return -1;
            break;
        }
        case TokReal:
            if (!emitReal(f, pc, std::strtof(token, nullptr)))
                return -1;
            break;
        case TokTrue:
        case TokFalse:
        case TokKeyword: {
            // true and false are looked up by name like any keyword, so they become operators, not
            // constants. An unknown word fails the whole program.
            const int op = opcodeOf(token);
            if (op < 0 || !emitCode(f, pc, PS_CODE_OPERATOR, op))
                return -1;
            break;
        }
        case TokBraceClose:
            // Each block, the outermost included, ends with its own return entry.
            return emitCode(f, pc, PS_CODE_OPERATOR, PS_RETURN) ? 0 : -1;
        case TokBraceOpen: {
            // The keyword comes after its blocks, so four entries are set aside here and filled
            // later: the operator, the start of the second block, the start of the first, and the
            // entry to continue at. For { 1 } if at entry 5, the header is 5 to 8, the block takes
            // 9 and 10, entry 7 holds 9 and entry 8 holds 11.
            const int p = *pc;
            if (!ps_code_reserve(f, p + 3))
                return -1;
            *pc = p + 4;
            const int first = *pc;
            if (parse_postscript_function(loader, f, cursor, pc, depth + 1) < 0)
                return -1;
            if (ContentLexer::nextToken(cursor, token, kTokenBuffer, &kind, &length) < 0)
                return -1;
            int second = -1;
            // With { 1 } { 2 } ifelse at entry 5, the second block starts at 11 and the code after
            // it at 13.
            if (kind == TokBraceOpen) {
                second = *pc;
                if (parse_postscript_function(loader, f, cursor, pc, depth + 1) < 0)
                    return -1;
                if (ContentLexer::nextToken(cursor, token, kTokenBuffer, &kind, &length) < 0)
                    return -1;
            }
            if (kind != TokKeyword)
                return -1;
            // The keyword must suit the number of blocks: if takes exactly one, ifelse exactly
            // two. Any other pairing is refused.
            if (std::strcmp(token, "if") == 0 && second < 0) {
                if (!put(f, p, PS_CODE_OPERATOR, PS_IF) || !put(f, p + 2, PS_CODE_JUMP, first)
                    || !put(f, p + 3, PS_CODE_JUMP, *pc))
                    return -1;
            } else if (std::strcmp(token, "ifelse") == 0 && second >= 0) {
                if (!put(f, p, PS_CODE_OPERATOR, PS_IFELSE) || !put(f, p + 1, PS_CODE_JUMP, second)
                    || !put(f, p + 2, PS_CODE_JUMP, first) || !put(f, p + 3, PS_CODE_JUMP, *pc))
                    return -1;
            } else {
                return -1;
            }
            break;
        }
        default:
            // Names, strings, arrays, dictionaries and the end of the data.
            return -1;
        }
    }
}

// Checks for the opening brace, then compiles from depth 0. The cursor points into data, which
// must outlive the parse. Anything after the outermost closing brace is not read.
int load_postscript_function(QPDFParser* loader, function_object* f, PdfObject* stream)
{
    if (!stream || stream->GetTag() != PdfTypeStream)
        return -1;
    QByteArray data;
    static_cast<PdfStream*>(stream)->GetData(data);
    ContentCursor cursor;
    cursor.data = data.constData();
    cursor.length = int(data.size());
    char token[kTokenBuffer];
    int kind = TokError, length = 0;
    if (ContentLexer::nextToken(cursor, token, kTokenBuffer, &kind, &length) < 0 || kind != TokBraceOpen)
        return -1;
    f->code = nullptr;
    f->code_cap = 0;
    int pc = 0;
    return parse_postscript_function(loader, f, cursor, &pc, 0);
}
