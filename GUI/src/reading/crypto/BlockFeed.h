#pragma once
// The block-buffering loop shared by the 64-byte-block digests (MD5, SHA-256).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Appends `length` bytes of `data` to `buffer`, which already holds `used`
// bytes of the block being filled, and calls `compress(buffer)` each time the
// 64-byte block is full. Bytes past the last full block stay in `buffer`.
template <typename Compress>
void feedBlocks(std::uint8_t (&buffer)[64], std::size_t used, const std::uint8_t* data,
                std::size_t length, Compress compress)
{
    while (length > 0) {
        const std::size_t take = std::min<std::size_t>(64 - used, length);
        std::memcpy(buffer + used, data, take);
        used += take;
        data += take;
        length -= take;
        if (used == 64) {
            compress(buffer);
            used = 0;
        }
    }
}
