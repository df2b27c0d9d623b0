/*
 * Puts a size limit and a log line in front of malloc and realloc. Requests pass the byte count
 * check first, and null results from the allocator are then logged separately. New bytes are left
 * uninitialised.
 */
#include "memory.h"

#include "graphics_log.h"
#include "input_bounds.h"

#include <cstdlib>

namespace {

// Bytes for count x elem_size, or -1 when the request is refused.
std::int64_t request_bytes(std::int64_t count, std::int64_t elem_size)
{
    std::int64_t bytes = 0;
    // The product is compared with the limit only once mulFits has accepted it.
    if (!bounds::mulFits(count, elem_size, &bytes) || bytes > bounds::kMaxCoreAllocationBytes) {
        graphics_log("graphics: allocation request refused");
        return -1;
    }
    return bytes;
}

void* checked(void* block)
{
    if (!block)
        graphics_log("graphics: out of memory");
    return block;
}

} // namespace

void* mem_alloc(std::int64_t size)
{
    return mem_alloc_array(size, 1);
}

void* mem_alloc_array(std::int64_t count, std::int64_t elem_size)
{
    // Tested before the size check, so a zero request gives null without a log line.
    if (count == 0 || elem_size == 0)
        return nullptr;
    const std::int64_t bytes = request_bytes(count, elem_size);
    if (bytes < 0)
        return nullptr;
    return checked(std::malloc(static_cast<std::size_t>(bytes)));
}

void* mem_realloc_array(void* block, std::int64_t count, std::int64_t elem_size)
{
    if (count == 0 || elem_size == 0) {
        std::free(block);
        return nullptr;
    }
    const std::int64_t bytes = request_bytes(count, elem_size);
    if (bytes < 0)
        return nullptr;
    // A failed realloc leaves the old block allocated, so callers must keep their old pointer
    // until the result is tested.
    return checked(std::realloc(block, static_cast<std::size_t>(bytes)));
}
