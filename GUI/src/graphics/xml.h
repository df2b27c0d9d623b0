#pragma once
// A small XML reader that keeps elements and their attributes only: text
// content, comments, CDATA sections, processing instructions and the XML
// declaration are skipped, since XPS markup carries everything in
// attributes. A document type declaration (and with it any entity other
// than the five predefined ones and numeric references) makes the document
// malformed.
//
// Trees are plain records allocated with mem_alloc; the caller of xml_parse
// owns the result and frees it with xml_node_release. Parsing and releasing
// use no recursion, so nesting depth costs heap memory only.

#include <cstdint>

inline constexpr int XML_NAME_SIZE = 48;   // names keep at most 47 characters

struct xml_attribute {
    char name[XML_NAME_SIZE];
    char* value;            // decoded UTF-8, owned, zero-terminated
    xml_attribute* next;
};

struct xml_node {
    char name[XML_NAME_SIZE];   // as written, prefix included, cut to 47
    // In the reverse of their order in the document: the last one written
    // comes first, so a repeated attribute reads as its later value.
    xml_attribute* atts;
    xml_node* up;               // null for a top-level element
    xml_node* down;             // first child
    xml_node* next;             // next sibling
    xml_node* last_child;       // the parser's append point; not for readers
};

// The first top-level element (its siblings follow through next), or null
// when the text holds no element, is malformed, or memory runs out. A text
// that starts with FE FF or FF FE is read as UTF-16 (big- or little-endian);
// any other is taken as UTF-8. `bytes` need not be zero-terminated.
xml_node* xml_parse(const char* bytes, std::int64_t length);
// Value of the first attribute in the chain named exactly `name`, owned by
// the element, or null.
const char* xml_attribute_get(const xml_node* node, const char* name);
// A new zero-terminated copy of `length` bytes of text with the five
// predefined entities and numeric references (ending in ';') decoded, as in
// attribute values; any other '&' stays. Freed with std::free; null when
// memory is out.
char* xml_decode_entities(const char* text, std::int64_t length);
// Frees the element, its following siblings, and all their attributes and
// descendants; null does nothing.
void xml_node_release(xml_node* node);
