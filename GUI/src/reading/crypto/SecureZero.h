#pragma once
// Clearing memory that held a password or a key. A plain memset before a
// buffer dies may be removed by the compiler; this one is not.

#include <cstddef>

// Overwrites `size` bytes at `data` with zeros; a null pointer is ignored.
void secureZero(void* data, std::size_t size);
