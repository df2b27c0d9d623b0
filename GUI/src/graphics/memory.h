#pragma once
// The three allocation functions through which the graphics core allocates
// its records. Blocks are freed with std::free.
//
// A request whose byte count is negative or above
// bounds::kMaxCoreAllocationBytes is refused like exhausted memory: one line
// is logged and null is returned. The core never aborts on a large request,
// so every caller in the core tests the result and drops or fails the
// operation that needed the block.

#include <cstddef>
#include <cstdint>

// A block of `size` bytes; null for 0, for a refused request or when memory
// runs out.
void* mem_alloc(std::int64_t size);
// A block of count x elem_size bytes; null when either is 0 or the request is
// refused.
void* mem_alloc_array(std::int64_t count, std::int64_t elem_size);
// `block` resized to count x elem_size bytes. When either is 0 the block is
// freed and null returned. On refusal null is returned and `block` is left
// as it was (still owned by the caller).
void* mem_realloc_array(void* block, std::int64_t count, std::int64_t elem_size);
