/*
 * Evaluates function objects of four types: 0 interpolates in a table of samples, 2 raises the
 * input to a power between two end values, 3 hands the input to one of several sub-functions, and
 * 4 runs a small stack program. evalFunction zeroes the outputs, checks the counts and dispatches
 * on the type, so an evaluator that returns early leaves zeros. Stitching calls evalFunction again
 * for the chosen part, and the stack program runs in ps_run on a stack of typed entries. The other
 * functions create, count and free the objects and grow the code array.
 */
#include "function.h"

#include "memory.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

// In strcmp order. "if" and "ifelse" have no entry here although ps_run executes both as
// operators.
const char* const ps_operator_names[PS_OPERATOR_NAMES] = {
    "abs", "add", "and", "atan", "bitshift", "ceiling", "copy", "cos", "cvi", "cvr",
    "div", "dup", "eq", "exch", "exp", "false", "floor", "ge", "gt", "idiv",
    "index", "le", "ln", "log", "lt", "mod", "mul", "ne", "neg", "not",
    "or", "pop", "roll", "round", "sin", "sqrt", "sub", "true", "truncate", "xor",
};

function_object* function_create()
{
    // calloc leaves the pointers null and the counts zero, so an object can be released at any
    // stage of being filled.
    auto* f = static_cast<function_object*>(std::calloc(1, sizeof(function_object)));
    if (f)
        f->refs = 1;
    return f;
}

function_object* function_retain(function_object* f)
{
    if (f)
        ++f->refs;
    return f;
}

void function_release(function_object* f)
{
    if (!f || --f->refs > 0)
        return;
    // Drops one reference to each part; a part held elsewhere survives. Null entries are accepted,
    // so a partly filled list can be released too.
    if (f->funcs) {
        for (int i = 0; i < f->k; ++i)
            function_release(f->funcs[i]);
    }
    std::free(f->funcs);
    std::free(f->bounds);
    std::free(f->stitch_encode);
    std::free(f->code);
    std::free(f->samples);
    std::free(f);
}

// Makes entry `index` usable, growing the array in steps of 64: from an empty array index 63 gives
// 64 entries and index 64 gives 128. On false the old array and its capacity are unchanged.
bool ps_code_reserve(function_object* f, int index)
{
    if (index < 0)
        return false;
    if (index < f->code_cap)
        return true;
    // Counted in 64 bits so that the additions cannot overflow before the limit is tested.
    std::int64_t cap = f->code_cap;
    while (cap <= index)
        cap += 64;
    if (cap > std::numeric_limits<std::int32_t>::max())
        return false;
    // The result goes into a separate pointer because a failed realloc leaves the old block
    // allocated, and f->code must still own it.
    auto* grown = static_cast<ps_code*>(std::realloc(f->code, size_t(cap) * sizeof(ps_code)));
    if (!grown)
        return false;
    // ps_run may read as far as code_cap, not just as far as the entries written, so the new ones
    // need defined contents.
    std::memset(grown + f->code_cap, 0, size_t(cap - f->code_cap) * sizeof(ps_code));
    f->code = grown;
    f->code_cap = std::int32_t(cap);
    return true;
}

namespace {

// NaN fails both comparisons and comes back unchanged; callers that go on to use the value as an
// index must deal with it.
float clampTo(float v, const float pair[2])
{
    if (v > pair[1])
        return pair[1];
    if (v < pair[0])
        return pair[0];
    return v;
}

// ---- type 0 -----------------------------------------------------------------

struct SampleGrid {
    int lo[FUNCTION_MAX_PUTS];
    int hi[FUNCTION_MAX_PUTS];
    float frac[FUNCTION_MAX_PUTS];
    std::int64_t stride[FUNCTION_MAX_PUTS];
};

// A table shorter than its sizes promise reads as 0 past its end.
float sampleAt(const function_object* f, std::int64_t index)
{
    return index >= 0 && index < f->sample_count ? f->samples[index] : 0.0f;
}

// Interpolates along inputs 0..level, the inputs above fixed at `base`.
float sampled_interpolate(const function_object* f, const SampleGrid& g, int level, std::int64_t base)
{
    // All inputs are fixed now, so base is the index of one sample.
    if (level < 0)
        return sampleAt(f, base);
    const float a = sampled_interpolate(f, g, level - 1, base + g.lo[level] * g.stride[level]);
    // An input exactly on a grid position needs one neighbour only, which halves the work at this
    // level; otherwise m inputs read 2^m samples.
    if (g.hi[level] == g.lo[level])
        return a;
    const float b = sampled_interpolate(f, g, level - 1, base + g.hi[level] * g.stride[level]);
    return a + (b - a) * g.frac[level];
}

// Each input is clamped, mapped to a grid position and split into neighbours and weight. With
// domain 0..1, encode 0..4 and 5 samples, 0.3 maps to 1.2: positions 1 and 2, the upper one
// weighing 0.2.
void function_eval_sampled(const function_object* f, const float* in, float* out)
{
    if (!f->samples)
        return;
    SampleGrid g;
    for (int i = 0; i < f->m; ++i) {
        const float d0 = f->domain[i][0], d1 = f->domain[i][1];
        const float x = clampTo(in[i], f->domain[i]);
        const float e0 = f->encode[i][0], e1 = f->encode[i][1];
        float e = e0;
        // An empty domain would divide by zero; such an input stays at e0.
        if (d1 != d0 && e1 != e0)
            e = e0 + (x - d0) * (e1 - e0) / (d1 - d0);
        const int s = f->size[i] - 1;
        // Written as a negated test so that NaN lands here too and never reaches the conversion to
        // int.
        if (!(e <= float(s))) {   // above the grid, or NaN
            e = float(s);
            g.lo[i] = g.hi[i] = s;
        } else if (e < 0) {
            e = 0;
            g.lo[i] = g.hi[i] = 0;
        } else {
            g.lo[i] = int(std::floor(e));
            g.hi[i] = int(std::ceil(e));
        }
        g.frac[i] = e - std::floor(e);
        // The first input varies fastest and the n outputs of one grid point lie together. Sizes 4
        // by 3 with n = 3 give strides 3 and 12, so point (2, 1) starts at sample 18.
        g.stride[i] = i == 0 ? f->n : g.stride[i - 1] * f->size[i - 1];
    }
    for (int j = 0; j < f->n; ++j) {
        float v;
        // One and two inputs are written out without recursion; the formula is the same as in
        // sampled_interpolate.
        if (f->m == 1) {
            const float a = sampleAt(f, g.lo[0] * g.stride[0] + j);
            const float b = sampleAt(f, g.hi[0] * g.stride[0] + j);
            v = a + (b - a) * g.frac[0];
        } else if (f->m == 2) {
            const std::int64_t r0 = g.lo[1] * g.stride[1] + j, r1 = g.hi[1] * g.stride[1] + j;
            const float a0 = sampleAt(f, r0 + g.lo[0] * g.stride[0]);
            const float b0 = sampleAt(f, r0 + g.hi[0] * g.stride[0]);
            const float a1 = sampleAt(f, r1 + g.lo[0] * g.stride[0]);
            const float b1 = sampleAt(f, r1 + g.hi[0] * g.stride[0]);
            const float top = a0 + (b0 - a0) * g.frac[0];
            const float bottom = a1 + (b1 - a1) * g.frac[0];
            v = top + (bottom - top) * g.frac[1];
        } else {
            // The output number is the starting base, since the outputs of a grid point are
            // consecutive samples.
            v = sampled_interpolate(f, g, f->m - 1, j);
        }
        const float dc0 = f->decode[j][0], dc1 = f->decode[j][1];
        // Decode maps sample value 0 to dc0 and 1 to dc1 before the range is applied.
        out[j] = clampTo(dc1 != dc0 ? dc0 + (dc1 - dc0) * v : dc0, f->range[j]);
    }
}

// ---- type 2 -----------------------------------------------------------------

void function_eval_exponential(const function_object* f, const float* in, float* out)
{
    const float x = clampTo(in[0], f->domain[0]);
    const float N = f->exponent;
    // A fractional power of a negative number and a negative power of zero have no finite real
    // value; the outputs keep their zeros.
    if ((N != std::trunc(N) && x < 0) || (N < 0 && x == 0))
        return;
    const float p = std::pow(x, N);
    for (int j = 0; j < f->n; ++j) {
        // x = 0 gives c0 for a positive exponent and x = 1 gives c1. With c0 0.2, c1 1, exponent 2
        // and x 0.5 the result is 0.2 + 0.8 * 0.25 = 0.4.
        float v = f->c0[j] + (f->c1[j] - f->c0[j]) * p;
        out[j] = f->has_range ? clampTo(v, f->range[j]) : v;
    }
}

// ---- type 3 -----------------------------------------------------------------

void function_eval_stitching(const function_object* f, const float* in, float* out)
{
    // The k parts are separated by k - 1 bounds, the domain supplying the two outer ends. With
    // domain 0..1, bounds 0.25 and 0.5 and x = 0.4, part 1 is chosen with low 0.25 and high 0.5;
    // an encode pair 0..1 then gives t = 0.6.
    if (f->k < 1 || !f->funcs)
        return;
    const float d0 = f->domain[0][0], d1 = f->domain[0][1];
    const float x = clampTo(in[0], f->domain[0]);
    int i;
    float low, high;
    if (f->k - 1 < 1 || x < f->bounds[0]) {
        i = 0;
        low = d0;
        high = f->k == 1 ? d1 : f->bounds[0];
    } else {
        i = f->k - 1;
        // Takes the first part whose upper bound lies above x, so an x equal to a bound belongs to
        // the part on its right. Without such a bound the last part stays chosen.
        for (int b = 1; b <= f->k - 2; ++b) {
            if (f->bounds[b] > x) {
                i = b;
                break;
            }
        }
        low = f->bounds[i - 1];
        high = i == f->k - 1 ? d1 : f->bounds[i];
    }
    const float e0 = f->stitch_encode[2 * i], e1 = f->stitch_encode[2 * i + 1];
    float t = e0;
    // A part of zero width would divide by zero and uses e0. A descending encode pair runs the
    // part backwards.
    if (low != high && e1 != e0)
        t = e0 + (e1 - e0) * (x - low) / (high - low);
    // The call checks that the part takes one input and gives f->n outputs; a part that does not,
    // or a null one, yields zeros.
    evalFunction(f->funcs[i], &t, 1, out, f->n);
}

// ---- type 4 -----------------------------------------------------------------

enum { PS_BOOL = 0, PS_INT = 1, PS_REAL = 2 };
constexpr int kPsStackEntries = 100;
// One less than the array holds, which keeps a spare entry for ps_stack_roll even when the stack
// is full.
constexpr int kPsStackUsable = 99;

// kind tells which union member is valid; booleans are kept in i as 0 or 1.
struct ps_entry {
    std::int32_t kind;
    union {
        std::int32_t i;
        float f;
    };
};

// A push onto a full stack is dropped without a sign to the program. The pop functions below
// answer an empty stack or an unsuitable kind with false or 0 and leave the entry where it is.
struct ps_stack {
    ps_entry e[kPsStackEntries];
    int count = 0;

    bool full() const { return count >= kPsStackUsable; }
    bool topIs(int kind) const { return count > 0 && e[count - 1].kind == kind; }
    bool twoAre(int kind) const { return count > 1 && e[count - 1].kind == kind && e[count - 2].kind == kind; }
    void pushBool(bool v)
    {
        if (full()) return;
        e[count].kind = PS_BOOL;
        e[count++].i = v ? 1 : 0;
    }
    void pushInt(std::int32_t v)
    {
        if (full()) return;
        e[count].kind = PS_INT;
        e[count++].i = v;
    }
    void pushReal(float v)
    {
        if (full()) return;
        e[count].kind = PS_REAL;
        e[count++].f = v;
    }
};

bool ps_stack_pop_bool(ps_stack& s)
{
    if (!s.topIs(PS_BOOL))
        return false;
    return s.e[--s.count].i != 0;
}

// A real operand truncated toward zero, kept inside the integer range.
std::int32_t truncToInt(float v)
{
    // Only NaN differs from itself.
    if (!(v == v))
        return 0;
    // As a float this constant is 2147483648, so the test catches every value too large for the
    // conversion, which would be undefined.
    if (v >= 2147483647.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(v);
}

std::int32_t ps_stack_pop_int(ps_stack& s)
{
    if (s.topIs(PS_INT))
        return s.e[--s.count].i;
    if (s.topIs(PS_REAL))
        return truncToInt(s.e[--s.count].f);
    return 0;
}

float ps_stack_pop_real(ps_stack& s)
{
    if (s.topIs(PS_REAL))
        return s.e[--s.count].f;
    if (s.topIs(PS_INT))
        return float(s.e[--s.count].i);
    return 0.0f;
}

// Repeats the top c entries as a block: a b c with 2 becomes a b c b c. A count that is negative,
// exceeds the stack or does not fit changes nothing.
void ps_stack_copy(ps_stack& s, int c)
{
    if (c < 0 || c > s.count || s.count + c > kPsStackUsable)
        return;
    std::memcpy(&s.e[s.count], &s.e[s.count - c], size_t(c) * sizeof(ps_entry));
    s.count += c;
}

// One step moves the top entry below the other c - 1.
void ps_stack_roll(ps_stack& s, int c, int j)
{
    if (c <= 0 || c > s.count || j == 0)
        return;
    int steps;
    if (j > 0) {
        steps = j % c;
    } else {
        // Negated in 64 bits because the smallest integer has no positive counterpart in 32. Steps
        // downwards become steps upwards: c = 3, j = -1 gives 2 steps.
        const int r = int((-static_cast<std::int64_t>(j)) % c);
        steps = r == 0 ? 0 : c - r;
    }
    ps_entry* base = &s.e[s.count - c];
    for (int k = 0; k < steps; ++k) {
        // The hundredth entry is the working room for the moved value.
        s.e[kPsStackEntries - 1] = base[c - 1];
        // Moves the others up by one before the saved entry goes to the bottom: a b c rolled once
        // is c a b.
        std::memmove(base + 1, base, size_t(c - 1) * sizeof(ps_entry));
        base[0] = s.e[kPsStackEntries - 1];
    }
}

// Signed overflow is undefined in C++, so the arithmetic is done unsigned and wraps.
std::int32_t wrapAdd(std::int32_t a, std::int32_t b) { return std::int32_t(std::uint32_t(a) + std::uint32_t(b)); }
std::int32_t wrapSub(std::int32_t a, std::int32_t b) { return std::int32_t(std::uint32_t(a) - std::uint32_t(b)); }
std::int32_t wrapMul(std::int32_t a, std::int32_t b) { return std::int32_t(std::uint32_t(a) * std::uint32_t(b)); }

// Degrees in one radian: the programs' angles are in degrees, the library functions' in radians.
constexpr float kDegrees = 57.2957795f;

enum class Compare { Eq, Ge, Gt, Le, Lt };

// Two integers are compared as integers, since float cannot tell 16777217 from 16777216. Two
// booleans are compared only for equality; every other mix goes through the real pops, which
// convert integers.
void compare(ps_stack& s, Compare how, bool negate = false)
{
    bool r;
    if (s.twoAre(PS_INT)) {
        // The second operand is on top, so b must be popped first; declarators in one declaration
        // are evaluated from left to right.
        const std::int32_t b = ps_stack_pop_int(s), a = ps_stack_pop_int(s);
        switch (how) {
        case Compare::Eq: r = a == b; break;
        case Compare::Ge: r = a >= b; break;
        case Compare::Gt: r = a > b; break;
        case Compare::Le: r = a <= b; break;
        default: r = a < b; break;
        }
    } else if (how == Compare::Eq && s.twoAre(PS_BOOL)) {
        const bool b = ps_stack_pop_bool(s), a = ps_stack_pop_bool(s);
        r = a == b;
    } else {
        const float b = ps_stack_pop_real(s), a = ps_stack_pop_real(s);
        switch (how) {
        case Compare::Eq: r = a == b; break;
        case Compare::Ge: r = a >= b; break;
        case Compare::Gt: r = a > b; break;
        case Compare::Le: r = a <= b; break;
        default: r = a < b; break;
        }
    }
    s.pushBool(negate ? !r : r);
}

// Runs from pc until the block ends. Literals are pushed and operators work on the shared stack;
// the body of a conditional is run by a nested call on the same code and stack.
void ps_run(const ps_code* code, int cap, ps_stack& s, int pc)
{
    while (pc >= 0 && pc < cap) {
        const ps_code& c = code[pc];
        if (c.kind == PS_CODE_INT) {
            s.pushInt(c.i);
            ++pc;
            continue;
        }
        if (c.kind == PS_CODE_REAL) {
            s.pushReal(c.f);
            ++pc;
            continue;
        }
        // An entry that is neither a literal nor a known operator ends this run. In a nested call
        // control goes back to the conditional that started it.
        if (c.kind != PS_CODE_OPERATOR || c.i < 0 || c.i > PS_IFELSE)
            return;
        switch (c.i) {
        case PS_ABS:
            if (s.topIs(PS_INT)) {
                const std::int32_t v = ps_stack_pop_int(s);
                // The smallest integer has no positive counterpart and stays as it is.
                s.pushInt(v == std::numeric_limits<std::int32_t>::min() ? v : (v < 0 ? -v : v));
            } else {
                s.pushReal(std::fabs(ps_stack_pop_real(s)));
            }
            break;
        case PS_ADD:
            if (s.twoAre(PS_INT)) {
                const std::int32_t b = ps_stack_pop_int(s), a = ps_stack_pop_int(s);
                s.pushInt(wrapAdd(a, b));
            } else {
                const float b = ps_stack_pop_real(s), a = ps_stack_pop_real(s);
                s.pushReal(a + b);
            }
            break;
        case PS_AND:
            if (s.twoAre(PS_INT)) {
                const std::int32_t b = ps_stack_pop_int(s), a = ps_stack_pop_int(s);
                s.pushInt(a & b);
            } else {
                const bool b = ps_stack_pop_bool(s), a = ps_stack_pop_bool(s);
                s.pushBool(a && b);
            }
            break;
        case PS_ATAN: {
            const float b = ps_stack_pop_real(s), a = ps_stack_pop_real(s);
            float r = std::atan2(a, b) * kDegrees;
            // atan2 gives -180 to 180 degrees and the operator 0 to 360: operands -1 and 0 give
            // -90, which becomes 270.
            if (r < 0)
                r += 360.0f;
            s.pushReal(r);
            break;
        }
        case PS_BITSHIFT: {
            const std::int32_t shift = ps_stack_pop_int(s);
            const std::uint32_t v = std::uint32_t(ps_stack_pop_int(s));
            // Shifted as unsigned, so a right shift brings in zeros. The distance is taken modulo
            // 32 because C++ leaves a shift by the full width or more undefined.
            std::uint32_t r = v;
            if (shift > 0)
                r = v << (std::uint32_t(shift) % 32u);
            else if (shift < 0)
                r = v >> (std::uint32_t(-static_cast<std::int64_t>(shift)) % 32u);
            s.pushInt(std::int32_t(r));
            break;
        }
        case PS_CEILING: s.pushReal(std::ceil(ps_stack_pop_real(s))); break;
        // The count is popped while the argument is evaluated, so the copy no longer sees it on
        // the stack.
        case PS_COPY: ps_stack_copy(s, ps_stack_pop_int(s)); break;
        case PS_COS: s.pushReal(std::cos(ps_stack_pop_real(s) / kDegrees)); break;
        // The pop converts and the push gives the entry its new kind: -2.7 becomes the integer -2.
        case PS_CVI: s.pushInt(ps_stack_pop_int(s)); break;
        case PS_CVR: s.pushReal(ps_stack_pop_real(s)); break;
        case PS_DIV: {
            const float b = ps_stack_pop_real(s), a = ps_stack_pop_real(s);
            s.pushReal(a / b);
            break;
        }
        case PS_DUP: ps_stack_copy(s, 1); break;
        case PS_EQ: compare(s, Compare::Eq); break;
        case PS_EXCH: ps_stack_roll(s, 2, 1); break;
        case PS_EXP: {
            const float b = ps_stack_pop_real(s), a = ps_stack_pop_real(s);
            s.pushReal(std::pow(a, b));
            break;
        }
        case PS_FALSE: s.pushBool(false); break;
        case PS_FLOOR: s.pushReal(std::floor(ps_stack_pop_real(s))); break;
        case PS_GE: compare(s, Compare::Ge); break;
        case PS_GT: compare(s, Compare::Gt); break;
        case PS_IDIV: {
            const std::int32_t b = ps_stack_pop_int(s), a = ps_stack_pop_int(s);
            // A zero divisor, and the one quotient past the range, give 0.
            if (b == 0 || (b == -1 && a == std::numeric_limits<std::int32_t>::min()))
                s.pushInt(0);
            else
                s.pushInt(a / b);
            break;
        }
        case PS_INDEX: {
            const std::int32_t c = ps_stack_pop_int(s);
            // Counted from the top after the operand itself is gone: 0 repeats the top entry.
            if (c >= 0 && c < s.count && !s.full()) {
                s.e[s.count] = s.e[s.count - 1 - c];
                ++s.count;
            }
            break;
        }
        case PS_LE: compare(s, Compare::Le); break;
        case PS_LN: s.pushReal(std::log(ps_stack_pop_real(s))); break;
        case PS_LOG: s.pushReal(std::log10(ps_stack_pop_real(s))); break;
        case PS_LT: compare(s, Compare::Lt); break;
        case PS_MOD: {
            const std::int32_t b = ps_stack_pop_int(s), a = ps_stack_pop_int(s);
            // A remainder by -1 is 0 anyway, and computing it for the smallest integer would
            // overflow.
            if (b == 0 || b == -1)
                s.pushInt(0);
            else
                s.pushInt(a % b);
            break;
        }
        case PS_MUL:
            if (s.twoAre(PS_INT)) {
                const std::int32_t b = ps_stack_pop_int(s), a = ps_stack_pop_int(s);
                s.pushInt(wrapMul(a, b));
            } else {
                const float b = ps_stack_pop_real(s), a = ps_stack_pop_real(s);
                s.pushReal(a * b);
            }
            break;
        case PS_NE: compare(s, Compare::Eq, true); break;
        case PS_NEG:
            if (s.topIs(PS_INT))
                s.pushInt(wrapSub(0, ps_stack_pop_int(s)));
            else
                s.pushReal(-ps_stack_pop_real(s));
            break;
        case PS_NOT:
            if (s.topIs(PS_BOOL))
                s.pushBool(!ps_stack_pop_bool(s));
            else
                s.pushInt(~ps_stack_pop_int(s));
            break;
        case PS_OR:
            if (s.twoAre(PS_BOOL)) {
                const bool b = ps_stack_pop_bool(s), a = ps_stack_pop_bool(s);
                s.pushBool(a || b);
            } else {
                const std::int32_t b = ps_stack_pop_int(s), a = ps_stack_pop_int(s);
                s.pushInt(a | b);
            }
            break;
        case PS_POP:
            if (s.count > 0)
                --s.count;
            break;
        case PS_ROLL: {
            // The step count j lies above the group size c.
            const std::int32_t j = ps_stack_pop_int(s);
            const std::int32_t c = ps_stack_pop_int(s);
            ps_stack_roll(s, c, j);
            break;
        }
        case PS_ROUND:
            // An integer is whole already and stays in place with its kind.
            if (!s.topIs(PS_INT)) {
                const float x = ps_stack_pop_real(s);
                // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
                s.pushReal(x >= 0 ? std::floor(x + 0.5f) : std::ceil(x - 0.5f));
            }
            break;
        case PS_SIN: s.pushReal(std::sin(ps_stack_pop_real(s) / kDegrees)); break;
        case PS_SQRT: s.pushReal(std::sqrt(ps_stack_pop_real(s))); break;
        case PS_SUB:
            if (s.twoAre(PS_INT)) {
                const std::int32_t b = ps_stack_pop_int(s), a = ps_stack_pop_int(s);
                s.pushInt(wrapSub(a, b));
            } else {
                const float b = ps_stack_pop_real(s), a = ps_stack_pop_real(s);
                s.pushReal(a - b);
            }
            break;
        case PS_TRUE: s.pushBool(true); break;
        case PS_TRUNCATE:
            if (!s.topIs(PS_INT)) {
                const float x = ps_stack_pop_real(s);
                s.pushReal(x >= 0 ? std::floor(x) : std::ceil(x));
            }
            break;
        case PS_XOR:
            if (s.twoAre(PS_BOOL)) {
                const bool b = ps_stack_pop_bool(s), a = ps_stack_pop_bool(s);
                s.pushBool(a != b);
            } else {
                const std::int32_t b = ps_stack_pop_int(s), a = ps_stack_pop_int(s);
                s.pushInt(a ^ b);
            }
            break;
        case PS_IF:
        case PS_IFELSE: {
            // A conditional occupies four entries: the operator, the jump to the false block, the
            // jump to the true block and the jump to the code that follows.
            if (pc + 3 >= cap)
                return;
            const bool v = ps_stack_pop_bool(s);
            const ps_code& target = c.i == PS_IF ? (v ? code[pc + 2] : code[pc + 3]) : (v ? code[pc + 2] : code[pc + 1]);
            // An if whose condition is false runs nothing.
            if (target.kind == PS_CODE_JUMP && !(c.i == PS_IF && !v) && target.i > pc)
                ps_run(code, cap, s, target.i);
            // Only forward jumps are taken, here and into the blocks. Each jump therefore raises
            // pc, so no program can loop or recurse without end.
            if (code[pc + 3].kind != PS_CODE_JUMP || code[pc + 3].i <= pc)
                return;
            pc = code[pc + 3].i;
            // Skips the ++pc below, as pc already stands on the next entry to run.
            continue;
        }
        }
        ++pc;
    }
}

void function_eval_postscript(const function_object* f, const float* in, float* out)
{
    if (!f->code)
        return;
    ps_stack s;
    // The inputs go on as reals in order, the last one on top.
    for (int i = 0; i < f->m; ++i)
        s.pushReal(clampTo(in[i], f->domain[i]));
    ps_run(f->code, f->code_cap, s, 0);
    // The last output is on top, so they are popped backwards. A result the program did not leave
    // counts as 0 and is then clamped, so a range that excludes 0 gives its nearer end.
    for (int j = f->n - 1; j >= 0; --j)
        out[j] = clampTo(ps_stack_pop_real(s), f->range[j]);
}

} // namespace

// The outputs are cleared before the checks, so a caller gets n_out defined values even for a null
// function, wrong counts or an unknown type. For the same reason in and out must not overlap: the
// inputs are read after the clearing.
void evalFunction(const function_object* f, const float* in, int m_in, float* out, int n_out)
{
    for (int j = 0; j < n_out; ++j)
        out[j] = 0.0f;
    if (!f || m_in != f->m || n_out != f->n || (m_in > 0 && !in))
        return;
    switch (f->type) {
    case 0: function_eval_sampled(f, in, out); break;
    case 2: function_eval_exponential(f, in, out); break;
    case 3: function_eval_stitching(f, in, out); break;
    case 4: function_eval_postscript(f, in, out); break;
    default: break;
    }
}
