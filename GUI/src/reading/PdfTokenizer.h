#pragma once
// The PDF lexer over a PdfDevice. It works at the device's current position
// and keeps exactly one token: kind, text (NUL-terminated bytes) and, for a
// reference, its two numbers. NextValidToken skips comments, folds "n g R"
// into one reference token and reprints every number with six decimals.
//
// Token text is bounded: names, numbers and keywords by
// bounds::kMaxTokenBytes, strings by bounds::kMaxStringBytes. A longer token
// is an error (logged, NextToken returns false).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

class PdfDevice;

// The text a number token is reprinted as (six decimals, as
// QByteArray::number(value, 'f', 6) writes the value read from it), made
// from the token's own digits when they allow it: false, and *out
// untouched, for any other token.
bool pdfSixDecimals(const std::string& token, std::string* out);

enum PdfTokenKind {
    PdfTokenComment = 1,
    PdfTokenBoolean = 2,
    PdfTokenNumber = 3,
    PdfTokenString = 4,
    PdfTokenName = 5,
    PdfTokenArrayOpen = 6,
    PdfTokenArrayClose = 7,
    PdfTokenDictOpen = 8,
    PdfTokenDictClose = 9,
    PdfTokenReference = 10,
    PdfTokenKeyword = 13,
};

class PdfTokenizer {
public:
    explicit PdfTokenizer(PdfDevice* device);
    virtual ~PdfTokenizer();
    PdfTokenizer(const PdfTokenizer&) = delete;
    PdfTokenizer& operator=(const PdfTokenizer&) = delete;

    bool NextToken();
    bool NextValidToken();
    int TokenToInt() const;
    // The current text read as a number (longest leading decimal part, 0 when none).
    double TokenToReal() const;
    // The current text's leading integer part as a 64-bit value (file offsets).
    std::int64_t TokenToInt64() const;
    void Seek(std::int64_t offset);
    std::int64_t Pos() const;
    void Unget(int c);
    QByteArray ReadBytes(std::int64_t n);
    PdfDevice* ReadToDevice(std::int64_t n);   // caller owns; empty unless all n bytes were there

    QString GetHeaderVersion();
    std::int64_t GetStartXRef();
    void ReadXRef();

    PdfDevice* GetDevice() const { return m_device; }

    // The current token.
    int Kind() const { return m_kind; }
    const char* Text() const { return m_text.c_str(); }
    // Bytes of the text plus the terminator; 0 for a token without bytes.
    int Count() const { return m_count; }
    QByteArray Bytes() const { return m_count > 0 ? QByteArray(m_text.data(), m_count - 1) : QByteArray(); }
    bool IsKeyword(const char* word) const;
    bool IsHex() const { return m_hex; }
    int RefNumber() const { return m_refNumber; }
    int RefGeneration() const { return m_refGeneration; }

private:
    bool ReadLiteralString();
    bool ReadHexString(int first);
    bool Store(char c, std::int64_t limit);
    void Finish();

    PdfDevice* m_device;
    int m_kind = 0;
    // The current token's text, collected in place by NextToken (short
    // tokens need no allocation).
    std::string m_text;
    int m_refNumber = 0;
    int m_refGeneration = 0;
    bool m_hex = false;
    int m_count = 0;
};
