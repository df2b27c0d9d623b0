/*
 * Runs page content: tokens from ContentLexer fill the operand fields of the InterpreterState, and
 * each keyword is dispatched with what has been gathered, after which the operands are reset.
 * Arrays and dictionaries are built by two parsers that call each other and share the caller's
 * token buffer. Inline images leave this token path: run_cmd_BI reads their dictionary with the
 * same parser, then takes the raw bytes from the same cursor. A negative result ends the run,
 * while 0 means the content ended or the operator was handled.
 */
#include "ContentRun.h"

#include "ContentLexer.h"
#include "ImageLoading.h"
#include "InterpreterState.h"
#include "MarkedContent.h"
#include "OriginalImageRead.h"
#include "QPDFParser.h"
#include "SplashQPainter.h"

#include "DocumentModel.h"

#include "input_bounds.h"
#include "string_util.h"

#include "PdfLog.h"
#include "PdfDevice.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "pixmap.h"

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// An integer token (an optional sign, then digits) as strtol reads it; the
// common short ones without the library's locale and overflow handling.
long tokenInteger(const char* text)
{
    // The token may be a lone sign, which gives 0, as no digit follows.
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long long v = 0;
    for (int digits = 0; unsigned((unsigned char)*p - '0') <= 9; ++p) {
        // Up to 18 digits cannot overflow a long long. A longer token is read again from its start
        // by strtol, which saturates where this loop would overflow.
        if (++digits > 18)
            return std::strtol(text, nullptr, 10);
        v = v * 10 + (*p - '0');
    }
    return long(negative ? -v : v);
}

float integerValue(const char* text)
{
    long v = tokenInteger(text);
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return float(v);
}

// Serves object numbers, generations and the integers stored in containers. Where long has 64
// bits, 3000000000 becomes 2147483647 and does not wrap.
int integerValue32(const char* text)
{
    long v = tokenInteger(text);
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return int(v);
}

void push(InterpreterState* s, float v)
{
    // A number past the last slot is dropped and the count stays where it is, so the operand array
    // is never overrun.
    if (s->operandCount < kOperandSlots)
        s->operands[s->operandCount++] = v;
}

PdfObject* makeString(const char* bytes, int length)
{
    int n = length;
    return new PdfString(bytes, n);
}

// Integers waiting to see whether an R makes them a reference.
void flushPending(PdfArray* a, std::vector<int>& pending)
{
    for (int v : pending)
        a->Append(new PdfNumber(v));
    pending.clear();
}

// A value token inside an array or dictionary (not a number, not a
// container): a new object, or null when the token is not a value.
PdfObject* simpleValue(int kind, const char* buf, int len)
{
    switch (kind) {
    case TokName: return new PdfName(QString::fromLatin1(buf));
    case TokReal: return new PdfNumber(double(parse_float(buf)));
    case TokString: return makeString(buf, len);
    case TokTrue: return new PdfBoolean(true);
    case TokFalse: return new PdfBoolean(false);
    case TokNull: return new PdfNull;
    default: return nullptr;
    }
}

// Counts one operator against the page's bound: false once the page has run
// bounds::kMaxContentOperators operators (one log line for the page).
bool countOperator(QPDFParser* loader)
{
    if (!loader)
        return true;
    // The count lives in the loader and not in the run, so runs started with the same loader draw
    // on the same allowance.
    QPDFParser::PageWork& work = loader->pageWork;
    if (++work.operators <= bounds::kMaxContentOperators)
        return true;
    if (!work.operatorsLogged) {
        work.operatorsLogged = true;
        pdfLog(("page content runs more than " + QByteArray::number(qint64(bounds::kMaxContentOperators))
                + " operators: the rest is not run").constData());
    }
    return false;
}

} // namespace

// Called with the cursor just past the opening bracket. *out is set only on success; on failure
// the partial array is deleted, so the caller has nothing to free.
int parse_content_array(QPDFParser* loader, PdfObject** out, ContentCursor& c, char* buf, int size, int depth)
{
    *out = nullptr;
    if (depth > bounds::kMaxContentOperandNesting) {
        pdfLog("content operand nested too deeply");
        return -1;
    }
    auto* a = new PdfArray;
    std::vector<int> pending;
    for (;;) {
        int kind = 0, len = 0;
        if (ContentLexer::nextToken(c, buf, size, &kind, &len) < 0 || kind == TokEnd)
            break;
        if (kind == TokArrayEnd) {
            flushPending(a, pending);
            *out = a;
            return 0;
        }
        if (kind == TokInteger) {
            pending.push_back(integerValue32(buf));
            continue;
        }
        if (kind == TokR) {
            // For [1 2 0 R 5] the list holds 1, 2, 0 when R arrives: 0 is the generation, 2 the
            // object number, and 1 is appended first as a plain number. An R with fewer than two
            // integers before it fails the array.
            if (pending.size() < 2)
                break;
            const int gen = pending.back();
            pending.pop_back();
            const int num = pending.back();
            pending.pop_back();
            flushPending(a, pending);
            a->Append(new PdfIndirectReference(num, gen));
            continue;
        }
        // Integers still waiting come before this value in the array, so they must be appended
        // before it.
        flushPending(a, pending);
        PdfObject* child = nullptr;
        if (kind == TokArrayStart) {
            // The nested parser overwrites buf, which is harmless because no token text is needed
            // after this point. On failure it leaves child null.
            if (parse_content_array(loader, &child, c, buf, size, depth + 1) < 0) break;
        } else if (kind == TokDictStart) {
            if (parse_content_dict(loader, &child, c, buf, size, depth + 1) < 0) break;
        } else {
            child = simpleValue(kind, buf, len);
            if (!child) break;
        }
        a->Append(child);
    }
    delete a;
    return -1;
}

// Called with the cursor past the opening of the dictionary. Either the closing brackets or the
// keyword ID ends it, which lets run_cmd_BI use it for inline images.
int parse_content_dict(QPDFParser* loader, PdfObject** out, ContentCursor& c, char* buf, int size, int depth)
{
    *out = nullptr;
    if (depth > bounds::kMaxContentOperandNesting) {
        pdfLog("content operand nested too deeply");
        return -1;
    }
    auto* d = new PdfDictionary;
    for (;;) {
        int kind = 0, len = 0;
        if (ContentLexer::nextToken(c, buf, size, &kind, &len) < 0 || kind == TokEnd)
            break;
        if (kind == TokDictEnd || (kind == TokKeyword && qstrcmp(buf, "ID") == 0)) {
            *out = d;
            return 0;
        }
        if (kind != TokName)
            break;
        const QString key = QString::fromLatin1(buf);
        if (ContentLexer::nextToken(c, buf, size, &kind, &len) < 0)
            break;
        PdfObject* value = nullptr;
        if (kind == TokArrayStart) {
            if (parse_content_array(loader, &value, c, buf, size, depth + 1) < 0) break;
        } else if (kind == TokDictStart) {
            if (parse_content_dict(loader, &value, c, buf, size, depth + 1) < 0) break;
        } else if (kind == TokInteger) {
            // Two integers and R make a reference; look ahead without
            // consuming what is not part of it.
            const int first = integerValue32(buf);
            // The look-ahead overwrites buf, which is why the first integer is converted
            // beforehand. The saved position is just behind that integer.
            const int save = c.position;
            int k2 = 0, l2 = 0;
            bool isRef = false;
            int gen = 0;
            if (ContentLexer::nextToken(c, buf, size, &k2, &l2) == 0 && k2 == TokInteger) {
                gen = integerValue32(buf);
                int k3 = 0, l3 = 0;
                if (ContentLexer::nextToken(c, buf, size, &k3, &l3) == 0 && k3 == TokR)
                    isRef = true;
            }
            if (isRef) {
                value = new PdfIndirectReference(first, gen);
            } else {
                // In "/W 10 /H 5" the token after 10 is a name, so the cursor goes back and /H is
                // read again as the next key. In "/W 10 0 R" it stays behind the R.
                c.position = save;
                value = new PdfNumber(first);
            }
        } else {
            value = simpleValue(kind, buf, len);
            // Also reached when the closing brackets or the end of the content follow a key: a key
            // without a value fails the whole dictionary.
            if (!value) break;
        }
        d->Set(key, value);
    }
    delete d;
    return -1;
}

int run_content_buffer(QPDFParser* loader, InterpreterState* state, PdfObject* resources, PdfObject* fonts,
                       ContentCursor& cursor)
{
    // Each call has its own buffer, so a run started while another is in progress does not
    // overwrite the outer run's token.
    std::vector<char> buffer(kContentTokenBuffer);
    return run_content_loop(loader, state, resources, fonts, cursor, buffer.data(), int(buffer.size()));
}

int run_content_loop(QPDFParser* loader, InterpreterState* s, PdfObject* resources, PdfObject* fonts,
                     ContentCursor& c, char* buf, int size)
{
    // The run's resources while it runs, the outer run's again after.
    struct ResourcesInForce {
        // The outer pointer is saved when inForce is built, before the assignment below, and the
        // destructor restores it on every return. The marks are declared later and so are closed
        // first, while this run's resources are still in force.
        InterpreterState* state;
        PdfObject* outer;
        ~ResourcesInForce() { state->contentResources = outer; }
    } inForce{s, s->contentResources};
    s->contentResources = resources;
    // Marks the run leaves open end with it.
    const MarksOfRun marks(loader, s);
    // Operands left from before must not reach this run's first operator.
    reset_operands(s);
    int untilStopCheck = kContentStopCheck;
    for (;;) {
        // Looked at before each token, so content that piles up numbers without an operator ends
        // the run.
        if (s->operandCount > kMaxOperands)
            return -1;
        int kind = 0, len = 0;
        if (ContentLexer::nextToken(c, buf, size, &kind, &len) < 0)
            return -1;
        switch (kind) {
        case TokEnd:
        case TokEndstream:
            return 0;
        case TokArrayStart:
        case TokDictStart: {
            PdfObject* obj = nullptr;
            const int r = kind == TokArrayStart ? parse_content_array(loader, &obj, c, buf, size, 1)
                                                : parse_content_dict(loader, &obj, c, buf, size, 1);
            if (r < 0)
                return -1;
            // Only the latest container is kept: one that arrives before the operator replaces the
            // earlier one, which is deleted here.
            if (s->currentObject) {
                s->currentObject->SetCallerOwned(true);
                delete s->currentObject;
            }
            s->currentObject = obj;
            break;
        }
        case TokName:
            // An operator may take two names. For "/Span /P1 BDC" the first moves to tag when the
            // second arrives, leaving tag Span and name P1. The copy takes sizeof tag bytes, so
            // name must be at least as large.
            if (s->name[0])
                memcpy(s->tag, s->name, sizeof s->tag);
            str_copy_bounded(s->name, buf, sizeof s->name);
            break;
        case TokInteger:
            push(s, integerValue(buf));
            break;
        case TokReal:
            push(s, parse_float(buf));
            break;
        case TokString:
            // Short strings go to the fixed buffer and are counted, since they may contain NUL
            // bytes. A longer one becomes currentObject, with stringLength 0.
            if (len <= kMaxShortString) {
                memcpy(s->string, buf, size_t(len));
                s->stringLength = len;
            } else {
                delete s->currentObject;
                s->currentObject = makeString(buf, len);
                s->stringLength = 0;
            }
            break;
        case TokKeyword:
            // Counted before dispatch, so the operator that exceeds the bound is not run.
            if (!countOperator(loader))
                return -1;
            // A stop (Exit, Open) must not wait for the end of a huge page,
            // and a page whose object list is full draws nothing more.
            if (--untilStopCheck <= 0) {
                // The countdown belongs to this run and restarts here, which keeps the two checks
                // below off the path of most operators.
                untilStopCheck = kContentStopCheck;
                if (loader && loader->aborted())
                    return -1;
                if (DocumentModel::buildTargetFull())
                    return -1;
            }
            // The cursor goes along because an operator can consume content itself, as run_cmd_BI
            // does with image data.
            if (dispatch_operator(loader, s, resources, fonts, c, buf) < 0)
                return -1;
            reset_operands(s);
            break;
        default:
            // A token that is neither operand nor operator here, such as a stray closing bracket,
            // a brace, true or null, ends the run.
            return -1;
        }
    }
}

int read_inline_image_data(ContentCursor& c, QByteArray& out)
{
    out.clear();
    // One separator byte after ID is not image data; a carriage return and line feed together
    // count as one separator.
    if (c.position < c.length) {
        const char first = c.data[c.position++];
        if (first == '\r' && c.position < c.length && c.data[c.position] == '\n')
            ++c.position;
    }
    const int start = c.position;
    for (int i = start; i < c.length; ++i) {
        if (c.data[i] != 'E' || i + 1 >= c.length || c.data[i + 1] != 'I')
            continue;
        const bool atEnd = i + 2 >= c.length;
        const unsigned char next = atEnd ? 0 : (unsigned char)c.data[i + 2];
        // "EI" counts only when white space, a delimiter or the end follows, so "EIx" inside the
        // data is passed over. Whatever precedes the E stays in the data: from "ab", a newline and
        // "EI Q", out holds three bytes and the cursor stops after the I.
        if (atEnd || pdfIsWhite(next) || pdfIsDelimiter(next)) {
            out = QByteArray(c.data + start, i - start);
            c.position = i + 2;
            return int(out.size());
        }
    }
    // No terminator: the data runs to the end of the content.
    out = QByteArray(c.data + start, c.length - start);
    // Leaves the cursor at the end, so the next token is TokEnd and the run finishes normally.
    c.position = c.length;
    return int(out.size());
}

int run_cmd_BI(QPDFParser* loader, InterpreterState* s, PdfObject* resources, ContentCursor& c)
{
    // The dictionary is read as tokens up to the keyword ID; nothing past it
    // is looked at, so a run of BI's costs one pass over the content.
    char buf[1024];
    PdfObject* parsed = nullptr;
    if (parse_content_dict(loader, &parsed, c, buf, int(sizeof buf), 1) < 0)
        return c.position >= c.length ? 0 : -1;   // the content ended inside it: nothing to draw
    auto* dict = static_cast<PdfDictionary*>(parsed);
    // An inline dictionary is not required to say that it describes an image, so the entry is set
    // before the stream is handed on.
    dict->Set("Subtype", new PdfName("Image"));
    QByteArray data;
    read_inline_image_data(c, data);

    PdfStream stream;
    // Neither the dictionary nor the device is deleted in this function; the stream holds both.
    // The dictionary is used again further down, while the stream is still in scope.
    stream.SetDictionary(dict);
    auto* device = new PdfDevice;
    int length = int(data.size());
    if (length > 0)
        device->Write(data.constData(), length);
    // The bytes are written and the device closed before anything reads the stream.
    device->Close();
    stream.SetDevice(device);
    if (loader && loader->reader())
        loader->reader()->GetStreamBytes(&stream);
    pixmap* pix = nullptr;
    if (load_inline_image(loader, &pix, resources, &stream) == 0) {
        // A save writes the image from the bytes the content held.
        SplashQPainter* device = loader ? loader->device() : nullptr;
        // Set only for the duration of show_image and reset straight after, so that a later image
        // cannot pick up these bytes. This device is the painter and hides the PdfDevice of the
        // same name outside the block.
        if (device && pix)
            device->pendingOriginal = inlineOriginalOf(loader, dict, data);
        show_image(loader, s, pix);
        if (device)
            device->pendingOriginal.reset();
        // Gives back the reference obtained from load_inline_image, once show_image has finished
        // with it.
        pixmap_release(pix);
    } else {
        pdfLog("error load inline image");
    }
    // An image that fails to load is logged and left out; returning 0 lets the rest of the content
    // run.
    return 0;
}
