/*
 * Resolves attribute text that refers to a keyed resource element. The lookup extracts the key and
 * walks linked dictionary lists outward through their parents; the resolving call then swaps the
 * caller's text for the element it finds.
 */
#include "xps_resource.h"

#include "string_util.h"

#include <cstring>

namespace {

constexpr char kStaticResource[] = "{StaticResource ";
constexpr std::size_t kKeySize = 1024;

} // namespace

xml_node* xps_find_static_resource(resource_entry* dict, const char* text, const char** base_uri)
{
    const std::size_t prefix = sizeof kStaticResource - 1;
    if (!text || std::strncmp(text, kStaticResource, prefix) != 0)
        return nullptr;
    char key[kKeySize];
    str_copy_bounded(key, text + prefix, sizeof key);
    // Cuts at the last brace, so "{StaticResource b0}" leaves the key "b0".
    if (char* brace = std::strrchr(key, '}'))
        *brace = 0;

    for (resource_entry* head = dict; head; head = head->parent) {
        for (resource_entry* e = head; e; e = e->next) {
            if (e->name && std::strcmp(e->name, key) == 0) {
                // The URI is taken from the head of the list, not from the matching entry.
                if (base_uri && head->base_uri)
                    *base_uri = head->base_uri;
                return e->data;
            }
        }
    }
    return nullptr;
}

void xps_resolve_resource(resource_entry* dict, const char** text, xml_node** element, const char** base_uri)
{
    if (!*text)
        return;
    if (xml_node* found = xps_find_static_resource(dict, *text, base_uri)) {
        *text = nullptr;
        *element = found;
    }
}
