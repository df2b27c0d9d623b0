#pragma once
// Bounded string copying and appending, UTF-8 and the number parser of the
// content lexer. Strings are zero-terminated bytes; `size` is always the full
// size of the destination buffer, terminator included.

#include <cstddef>

// Copies at most size - 1 bytes of src and terminates dest (nothing written
// when size is 0). Returns strlen(src): a result >= size means it was cut.
std::size_t str_copy_bounded(char* dest, const char* src, std::size_t size);
// Appends src to dest within size bytes, terminated. Returns the length of
// the string it tried to make: strlen(dest) within size + strlen(src).
std::size_t str_append_bounded(char* dest, const char* src, std::size_t size);
// A new copy of src, freed with std::free; null when memory is out.
char* str_duplicate(const char* src);

// Decodes one UTF-8 sequence from zero-terminated bytes into *code_point and
// returns the bytes used (1 to 4). A stray continuation byte, a lead byte
// 0xF8 or above, a missing continuation byte or an overlong form gives
// U+FFFD with length 1, so decoding resumes at the next byte.
int utf8_decode(int* code_point, const char* bytes);
// Writes one code point (1 to 4 bytes) and returns the count. Values above
// U+10FFFF (taken as unsigned) are written as U+FFFD.
int utf8_encode(char* out, int code_point);

// The number at the start of text as a float: 0 when there is none; 1.0 for
// a value out of range (overflow, underflow, beyond single precision) or NaN.
float parse_float(const char* text);
// The same, also setting *end just past the characters read (to text when
// there is no number).
float parse_float_end(const char* text, const char** end);
