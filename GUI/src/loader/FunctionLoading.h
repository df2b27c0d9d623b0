#pragma once
// PDF function dictionaries and streams read into the graphics core's
// function_object (function.h): common fields from /Domain and /Range, the
// samples of a sampled function scaled to 0..1, and the program of a
// calculator function compiled into code entries.
//
// Nothing is logged here: a failure returns false (or -1) with everything
// built so far released, and the caller says what failed.
//
// Hostile files: stitching functions nest at most bounds::kMaxFunctionNesting
// deep and load at most bounds::kMaxFunctionParts sub-functions in all (a
// function that lists itself fails); calculator blocks nest at most
// bounds::kMaxCalculatorNesting deep; a sample table beyond
// bounds::kMaxFunctionSamples values, or longer than its stream's data can
// fill, is refused before anything is allocated.

#include "ContentCursor.h"

class PdfObject;
class QPDFParser;
struct function_object;

// `object` is a dictionary or stream (a reference is resolved first). True
// with a new record (one reference, the caller's) in *out.
bool load_function(QPDFParser* loader, function_object** out, PdfObject* object);

// The type loaders, given a record whose common fields are filled: 0 or -1.
int load_sampled_function(function_object* f, PdfObject* object, QPDFParser* loader);
int load_exponential_function(function_object* f, PdfObject* dictionary, QPDFParser* loader);
int load_postscript_function(QPDFParser* loader, function_object* f, PdfObject* stream);
// Compiles one block from the cursor into f->code from entry *pc, which
// it advances; `depth` counts the blocks around it.
int parse_postscript_function(QPDFParser* loader, function_object* f, ContentCursor& cursor, int* pc,
                              int depth = 0);

// MSB-first reader of packed samples; bits past the end read as 0.
struct SampleBitReader {
    const unsigned char* data = nullptr;
    long long length = 0;
    long long position = 0;   // next byte
    unsigned buffer = 0;
    int bitsLeft = 0;
    bool exhausted() const { return position >= length && bitsLeft == 0; }
};
unsigned read_sample_bits(SampleBitReader& reader, int count);
