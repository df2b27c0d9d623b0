#pragma once
// Static-resource references in attribute values: a text that begins with
// "{StaticResource " names the key of an entry in the page's resource
// dictionaries.

#include "package_part.h"

struct xml_node;

// The element keyed by the reference in `text`, searching the innermost
// dictionary first (in list order, so of two entries with one key the one
// defined later wins), then each enclosing one. Null when `text` is no
// reference or no entry has the key. On a hit, when base_uri is given and
// the dictionary that held it has a base URI, *base_uri is set to it.
xml_node* xps_find_static_resource(resource_entry* dict, const char* text, const char** base_uri);

// When *text is a reference that resolves: *text becomes null and *element
// the referenced element (replacing any element the caller had). Otherwise
// nothing changes, and an unresolved reference stays plain text.
void xps_resolve_resource(resource_entry* dict, const char** text, xml_node** element, const char** base_uri);
