/*
 * Turns XML text into a tree of elements linked through up, down and next, and looks up attributes
 * in such trees and frees them. xml_parse converts UTF-16 input to UTF-8 first, then a Parser
 * moves from one '<' to the next: an opening tag goes to open_element, which collects attributes
 * through read_attribute, and a closing tag moves current one level up. Values pass through
 * xml_decode_entities on their way into the tree. Names and values are copies, so the text may go
 * once parsing ends. On failure the partial tree is released from the root's first child.
 */
#include "xml.h"

#include "byte_classes.h"
#include "memory.h"
#include "string_util.h"

#include <cstdlib>
#include <cstring>

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// ASCII only, so a byte of a multi-byte UTF-8 character ends a name.
bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
           || c == '.' || c == '_' || c == ':';
}

// Each 16-bit unit written as UTF-8 on its own, the byte-order mark
// included; the result is zero-terminated. Null when memory is out.
char* utf16_to_utf8(const unsigned char* s, std::int64_t length, bool big_endian, std::int64_t* out_length)
{
    // A 16-bit unit takes at most three bytes in UTF-8 and the buffer holds four for it, plus the
    // final zero.
    char* out = static_cast<char*>(mem_alloc(length * 2 + 1));
    if (!out)
        return nullptr;
    char* o = out;
    // An odd last byte is left out: with length 5 the loop reads the units at 0 and 2 and stops.
    for (std::int64_t i = 0; i + 1 < length; i += 2) {
        const int unit = big_endian ? (s[i] << 8 | s[i + 1]) : (s[i + 1] << 8 | s[i]);
        o += utf8_encode(o, unit);
    }
    *o = 0;
    *out_length = o - out;
    return out;
}

class Parser {
public:
    Parser(const char* text, const char* end) : p(text), end(end) {}

    // The top-level elements, or null with *ok false when malformed.
    xml_node* run(bool* ok);

private:
    const char* p;
    const char* end;
    // Lives inside the parser and is not part of the result. Top-level elements store a null up
    // instead of its address, so nothing points here once the parser is gone.
    xml_node root{};          // the invisible root
    xml_node* current = &root;

    bool starts_with(const char* s) const
    {
        const std::size_t n = std::strlen(s);
        // The length is compared first because the text need not be zero-terminated.
        return std::size_t(end - p) >= n && std::memcmp(p, s, n) == 0;
    }
    // Moves past the next `terminator`; false when there is none.
    bool skip_past(const char* terminator)
    {
        const std::size_t n = std::strlen(terminator);
        for (; std::size_t(end - p) >= n; ++p) {
            if (std::memcmp(p, terminator, n) == 0) {
                p += n;
                return true;
            }
        }
        return false;
    }
    void skip_space()
    {
        while (p < end && is_space(*p)) ++p;
    }
    // Copies a name cut to 47 characters; false when there is no name.
    bool read_name(char* out)
    {
        const char* start = p;
        while (p < end && is_name_char(*p)) ++p;
        const std::size_t n = std::size_t(p - start);
        // p has already passed the whole name, so a name of 60 characters keeps its first 47 and
        // parsing goes on after the 60th.
        const std::size_t kept = n < XML_NAME_SIZE - 1 ? n : XML_NAME_SIZE - 1;
        std::memcpy(out, start, kept);
        out[kept] = 0;
        return n > 0;
    }
    bool open_element();
    bool read_attribute(xml_node* node);
};

} // namespace

char* xml_decode_entities(const char* start, std::int64_t length)
{
    // A negative length counts as zero and gives an empty string.
    const char* stop = start + (length > 0 ? length : 0);
    char* out = static_cast<char*>(mem_alloc(stop - start + 1));
    if (!out)
        return nullptr;
    char* o = out;
    static const struct {
        const char* name;
        char c;
    } entities[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
    const char* s = start;
    while (s < stop) {
        if (*s != '&') {
            *o++ = *s++;
            continue;
        }
        const char* t = s + 1;
        bool done = false;
        for (const auto& e : entities) {
            const std::size_t n = std::strlen(e.name);
            if (std::size_t(stop - t) >= n && std::memcmp(t, e.name, n) == 0) {
                *o++ = e.c;
                // Decoding goes on after the reference and does not look at its result again, so
                // "&amp;lt;" becomes the text "&lt;".
                s = t + n;
                done = true;
                break;
            }
        }
        if (!done && t < stop && *t == '#') {
            ++t;
            const bool hex = t < stop && *t == 'x';
            if (hex) ++t;
            long value = 0;
            bool overflow = false;
            for (; t < stop; ++t) {
                const int digit = hex ? hexDigitValue(*t) : (*t >= '0' && *t <= '9' ? *t - '0' : -1);
                if (digit < 0) break;
                value = value * (hex ? 16 : 10) + digit;
                // Pinning the value just past the last code point keeps a long row of digits from
                // overflowing; the flag then selects U+FFFD. Without it, "&#65;" runs through 6
                // and 65 and gives 'A'.
                if (value > 0x10FFFF) overflow = true, value = 0x110000;
            }
            if (t < stop && *t == ';') {
                // Never longer than the reference: a code point that needs
                // n UTF-8 bytes takes at least n + 3 characters to write.
                o += utf8_encode(o, overflow ? 0xFFFD : int(value));
                s = t + 1;
                done = true;
            }
        }
        if (!done)
            *o++ = *s++;   // a plain ampersand; decoding goes on after it
    }
    *o = 0;
    return out;
}

namespace {

bool Parser::read_attribute(xml_node* node)
{
    char name[XML_NAME_SIZE];
    if (!read_name(name))
        return false;
    skip_space();
    if (p >= end || *p != '=')
        return false;
    ++p;
    skip_space();
    if (p >= end || (*p != '"' && *p != '\''))
        return false;
    const char quote = *p++;
    const char* start = p;
    // The value ends at the same kind of quote that opened it, so the other kind, '<' and '>' may
    // stand inside.
    const void* close = std::memchr(p, quote, std::size_t(end - p));
    if (!close)
        return false;
    p = static_cast<const char*>(close) + 1;

    auto* att = static_cast<xml_attribute*>(mem_alloc(sizeof(xml_attribute)));
    if (!att)
        return false;
    std::memcpy(att->name, name, sizeof name);
    att->value = xml_decode_entities(start, static_cast<const char*>(close) - start);
    if (!att->value) {
        std::free(att);
        return false;
    }
    // The record is linked in only when name and value are complete, so the failures above leave
    // nothing half built in the chain.
    att->next = node->atts;
    node->atts = att;
    return true;
}

bool Parser::open_element()
{
    skip_space();
    auto* node = static_cast<xml_node*>(mem_alloc(sizeof(xml_node)));
    if (!node)
        return false;
    // The zeroed links and attribute chain let xml_node_release handle this node even when reading
    // its name fails.
    std::memset(node, 0, sizeof *node);
    // Linked in first, so a failure below frees it with the rest.
    node->up = current == &root ? nullptr : current;
    if (current->last_child)
        current->last_child->next = node;
    else
        current->down = node;
    current->last_child = node;
    if (!read_name(node->name))
        return false;

    for (;;) {
        const bool spaced = p < end && is_space(*p);
        skip_space();
        if (p >= end)
            return false;
        if (*p == '>') {
            ++p;
            // Only this form makes the node the parent of what follows. After "/>" current stays,
            // so the next element becomes a sibling.
            current = node;
            return true;
        }
        if (starts_with("/>")) {
            p += 2;
            return true;
        }
        if (!spaced && node->atts == nullptr)
            return false;   // a name runs straight into something else
        if (!read_attribute(node))
            return false;
    }
}

xml_node* Parser::run(bool* ok)
{
    *ok = false;
    for (;;) {
        const void* lt = std::memchr(p, '<', std::size_t(end - p));
        if (!lt) {
            *ok = true;
            break;
        }
        p = static_cast<const char*>(lt);
        // The order of these tests matters: comments and CDATA sections also begin with "<!", so
        // they must be recognised before the general case that rejects the document.
        if (starts_with("<?")) {
            if (!skip_past("?>")) break;
        } else if (starts_with("<!--")) {
            // Stepping over the opening first keeps its own dashes from counting as the end, as
            // they would in "<!-->".
            p += 4;
            if (!skip_past("-->")) break;
        } else if (starts_with("<![CDATA[")) {
            p += 9;
            if (!skip_past("]]>")) break;
        } else if (starts_with("<!")) {
            break;   // a document type declaration, or anything else unknown
        } else if (starts_with("</")) {
            p += 2;
            skip_space();
            char name[XML_NAME_SIZE];
            if (!read_name(name)) break;
            skip_space();
            if (p >= end || *p != '>') break;
            ++p;
            if (current != &root)
                current = current->up ? current->up : &root;
        } else {
            ++p;
            if (!open_element()) break;
        }
    }
    if (!*ok) {
        // Releasing the first top-level element frees its following siblings too, and so the whole
        // partial tree.
        xml_node_release(root.down);
        return nullptr;
    }
    return root.down;
}

} // namespace

xml_node* xml_parse(const char* bytes, std::int64_t length)
{
    if (!bytes || length <= 0)
        return nullptr;
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    char* converted = nullptr;
    if (length >= 2 && ((u[0] == 0xFE && u[1] == 0xFF) || (u[0] == 0xFF && u[1] == 0xFE))) {
        converted = utf16_to_utf8(u, length, u[0] == 0xFE, &length);
        if (!converted)
            return nullptr;
        bytes = converted;
    }
    bool ok = false;
    Parser parser(bytes, bytes + length);
    xml_node* result = parser.run(&ok);
    // The nodes hold their own copies, so the converted text can go here; for UTF-8 input the
    // pointer is null and free does nothing.
    std::free(converted);
    return result;
}

const char* xml_attribute_get(const xml_node* node, const char* name)
{
    if (!node || !name)
        return nullptr;
    // Stored names are cut to 47 characters, so a longer name finds no match.
    for (const xml_attribute* a = node->atts; a; a = a->next) {
        if (std::strcmp(a->name, name) == 0)
            return a->value;
    }
    return nullptr;
}

void xml_node_release(xml_node* node)
{
    if (!node)
        return;
    // Depth first without a stack: go down while there are children, cutting
    // each child list off its parent, free a leaf, then go on to its sibling
    // or back up. The walk ends when it climbs above the starting level.
    xml_node* const stop = node->up;
    while (node && node != stop) {
        if (node->down) {
            xml_node* child = node->down;
            node->down = nullptr;
            node = child;
            continue;
        }
        // Read before the node is freed. For A with children B and C, the order is B, C, then A,
        // which has lost its child list and now counts as a leaf.
        xml_node* after = node->next ? node->next : node->up;
        for (xml_attribute* a = node->atts; a;) {
            xml_attribute* next = a->next;
            std::free(a->value);
            std::free(a);
            a = next;
        }
        std::free(node);
        node = after;
    }
}
