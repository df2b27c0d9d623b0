#pragma once
// Byte classes that every parser of outside files shares (the object and
// content readers, the filters, the XML and font readers of packages).
// Plain functions of one byte; a char passed in may be signed, and any value
// outside ASCII belongs to no class.

// 0-15 for a hexadecimal digit of either case, -1 for any other byte.
constexpr int hexDigitValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// PDF white space: NUL, tab, line feed, form feed, carriage return, space.
constexpr bool pdfIsWhite(int c)
{
    return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// PDF delimiters, braces included (they delimit calculator functions and
// content streams alike).
constexpr bool pdfIsDelimiter(int c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}'
           || c == '/' || c == '%';
}
