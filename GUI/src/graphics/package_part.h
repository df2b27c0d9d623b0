#pragma once
// Records of an XPS package held in memory: the bytes of one part, and the
// entries of a resource dictionary.

#include <cstdint>

struct xml_node;

// One package part read whole: `data` holds size + 1 bytes, the last one 0,
// so the part reads as zero-terminated text.
struct part_buffer {
    char* name;          // owned copy of the part name
    std::int32_t size;
    char* data;          // owned
};

// A new part buffer for `size` bytes (filled by the caller), or null for a
// negative size or when memory is out.
part_buffer* part_buffer_create(const char* name, std::int64_t size);
// Frees the name, the data and the record; null does nothing.
void part_buffer_release(part_buffer* part);

// One keyed element of a resource dictionary. A dictionary is a list of
// entries; its first entry also holds the folder that relative names in the
// dictionary resolve against and, for a dictionary read from a part of its
// own, that part's tree, and links to the enclosing dictionary.
struct resource_entry {
    const char* name;           // the key: points into the element's tree
    char* base_uri;             // owned, or null
    xml_node* base_xml;         // owned tree of the dictionary's part, or null
    xml_node* data;             // the keyed element (not owned)
    resource_entry* next;
    resource_entry* parent;     // the enclosing dictionary (not owned), or null
};

// For each entry of the list: releases base_xml and frees base_uri when set,
// then the entry. Keys, elements and the enclosing dictionary are not owned.
void resource_list_release(resource_entry* list);
