#pragma once
// PDF functions: m inputs to n outputs, of type 0 (sampled), 2 (exponential),
// 3 (stitching) or 4 (PostScript calculator, compiled into code entries).
// Reference counted; the function loader creates a record zero-filled with
// one reference (function_create) and fills it. Evaluation only reads the
// record and keeps its working storage on the stack, so it is re-entrant.

#include <cstdint>

inline constexpr int FUNCTION_MAX_PUTS = 32;   // inputs and outputs, each below this

// Calculator operator codes, in the order of their names (ps_operator_names).
enum PsOpcode {
    PS_ABS = 0, PS_ADD, PS_AND, PS_ATAN, PS_BITSHIFT, PS_CEILING, PS_COPY, PS_COS, PS_CVI, PS_CVR,
    PS_DIV, PS_DUP, PS_EQ, PS_EXCH, PS_EXP, PS_FALSE, PS_FLOOR, PS_GE, PS_GT, PS_IDIV,
    PS_INDEX, PS_LE, PS_LN, PS_LOG, PS_LT, PS_MOD, PS_MUL, PS_NE, PS_NEG, PS_NOT,
    PS_OR, PS_POP, PS_ROLL, PS_ROUND, PS_SIN, PS_SQRT, PS_SUB, PS_TRUE, PS_TRUNCATE, PS_XOR,
    PS_IF = 40, PS_IFELSE = 41, PS_RETURN = 42,
};
inline constexpr int PS_OPERATOR_NAMES = 40;   // abs .. xor
// The names of the opcodes 0 to 39.
extern const char* const ps_operator_names[PS_OPERATOR_NAMES];

enum PsCodeKind { PS_CODE_INT = 1, PS_CODE_REAL = 2, PS_CODE_OPERATOR = 3, PS_CODE_JUMP = 4 };

// One compiled calculator entry. A conditional at index p: p = PS_IF or
// PS_IFELSE, p + 1 = jump to the second block (ifelse), p + 2 = jump to the
// first block, p + 3 = jump past both. Blocks and the program end with
// PS_RETURN.
struct ps_code {
    std::int32_t kind;
    union {
        std::int32_t i;
        float f;
    };
};

struct function_object {
    std::int32_t refs;
    std::int32_t type;        // 0, 2, 3 or 4
    std::int32_t m, n;        // inputs, outputs
    float domain[FUNCTION_MAX_PUTS][2];
    float range[FUNCTION_MAX_PUTS][2];
    std::int32_t has_range;
    // type 0
    std::int32_t bps;
    std::int32_t size[FUNCTION_MAX_PUTS];
    float encode[FUNCTION_MAX_PUTS][2];
    float decode[FUNCTION_MAX_PUTS][2];
    float* samples;           // n x size[0] x ... x size[m-1], scaled to 0..1; owned
    std::int64_t sample_count;
    // type 2
    float exponent;
    float c0[FUNCTION_MAX_PUTS];
    float c1[FUNCTION_MAX_PUTS];
    // type 3
    std::int32_t k;
    function_object** funcs;  // k sub-functions, each owned
    float* bounds;            // k - 1
    float* stitch_encode;     // 2k
    // type 4
    ps_code* code;
    std::int32_t code_cap;
};

// A zero-filled record with one reference; null when memory is out.
function_object* function_create();
function_object* function_retain(function_object* f);
// Null does nothing. At zero frees the type's storage (sub-functions
// released) and the record.
void function_release(function_object* f);
// Room for the entry at `index` (the array grows by 64 entries at a time):
// false when it cannot be had.
bool ps_code_reserve(function_object* f, int index);

// Sets the n_out outputs to 0, then evaluates f when m_in and n_out are f's
// m and n. Never fails: bad operands read as 0.
void evalFunction(const function_object* f, const float* in, int m_in, float* out, int n_out);
