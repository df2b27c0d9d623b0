/*
 * Creates and frees named byte buffers and frees linked resource lists, whose nodes own their XML
 * and URI.
 */
#include "package_part.h"

#include "memory.h"
#include "string_util.h"
#include "xml.h"

#include <cstdlib>

part_buffer* part_buffer_create(const char* name, std::int64_t size)
{
    // Leaves room for the terminator, so size + 1 still fits in 32 bits; a size of 0 allocates one
    // byte.
    if (size < 0 || size >= INT32_MAX)
        return nullptr;
    auto* part = static_cast<part_buffer*>(mem_alloc(sizeof(part_buffer)));
    if (!part)
        return nullptr;
    part->name = str_duplicate(name);
    part->size = static_cast<std::int32_t>(size);
    part->data = static_cast<char*>(mem_alloc(size + 1));
    // Tested only after both pointers are set, so the release never frees an uninitialised field.
    if (!part->name || !part->data) {
        part_buffer_release(part);
        return nullptr;
    }
    part->data[size] = 0;
    return part;
}

void part_buffer_release(part_buffer* part)
{
    if (!part)
        return;
    std::free(part->name);
    std::free(part->data);
    std::free(part);
}

void resource_list_release(resource_entry* list)
{
    while (list) {
        // Read before the node is freed.
        resource_entry* next = list->next;
        xml_node_release(list->base_xml);
        std::free(list->base_uri);
        std::free(list);
        list = next;
    }
}
