/*
 * Finds a character for each of the 256 codes of a Type 3 font in two passes over the glyph names.
 * The first decides for the font as a whole whether the names are numbers and in which base; the
 * second converts each name by that decision, so no code can be settled before all names were
 * looked at.
 */
#include "type3_text.h"

#include "glyph_names.h"

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexLetter(char c)
{
    return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The number part of a numeric name: after at most two letters, a digit and
// then digits or hexadecimal letters to the end. Empty when the name is not
// numeric.
QByteArray numberPart(const QByteArray& name)
{
    // A digit must follow the letters, so only one prefix length can fit: "cb12" gives "12", "a65"
    // gives "65".
    for (int prefix = 2; prefix >= 0; --prefix) {
        if (name.size() <= prefix)
            continue;
        bool letters = true;
        for (int i = 0; i < prefix; ++i)
            letters = letters && isLetter(name[i]);
        if (!letters || !isDigit(name[prefix]))
            continue;
        const QByteArray digits = name.mid(prefix);
        // Six digits reach past every character.
        if (digits.size() > 6)
            return QByteArray();
        for (char c : digits) {
            if (!isDigit(c) && !isHexLetter(c))
                return QByteArray();
        }
        return digits;
    }
    return QByteArray();
}

bool isControl(std::uint32_t u)
{
    return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

} // namespace

void type3_name_text(const QByteArray names[256], std::uint32_t out[256])
{
    bool numeric = false;
    bool hex = false;
    QByteArray numbers[256];
    for (int c = 0; c < 256; ++c) {
        const QByteArray& name = names[c];
        if (name.isEmpty() || name == ".notdef")
            continue;
        numbers[c] = numberPart(name);
        if (numbers[c].isEmpty()) {
            // One name that is no number settles it for the font; the numbers gathered so far are
            // then not read.
            numeric = false;
            break;
        }
        numeric = true;
        // With "a6c" in the font, "a65" is 0x65, "e"; without such a name it is 65, "A".
        for (char ch : numbers[c])
            hex = hex || isHexLetter(ch);
    }
    for (int c = 0; c < 256; ++c) {
        out[c] = 0;
        if (names[c].isEmpty() || names[c] == ".notdef")
            continue;
        std::uint32_t u = numeric ? numbers[c].toUInt(nullptr, hex ? 16 : 10)
                                  : agl_lookup(names[c].constData());
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) || isControl(u))
            u = 0;
        if (u == 0 && !isControl(std::uint32_t(c)))
            u = std::uint32_t(c);
        out[c] = u;
    }
}
