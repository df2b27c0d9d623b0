/*
 * Stores keys and values in one flat array, probing linearly from the slot the hash selects. A
 * null value marks a free slot, so insertion rejects null and fresh arrays are zeroed. Entries are
 * never removed singly, which is why a search may stop at the first free slot. Growth rehashes
 * everything into a larger array, so slot addresses do not survive an insertion.
 */
#include "hash_table.h"

#include "memory.h"

#include <cstdlib>
#include <cstring>

namespace {

// Jenkins' one-at-a-time hash.
std::uint32_t hash_key(const unsigned char* key, int len)
{
    std::uint32_t h = 0;
    for (int i = 0; i < len; ++i) {
        h += key[i];
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

hash_entry* alloc_entries(int size)
{
    hash_entry* entries = static_cast<hash_entry*>(mem_alloc_array(size, sizeof(hash_entry)));
    if (entries)
        std::memset(entries, 0, sizeof(hash_entry) * static_cast<std::size_t>(size));
    return entries;
}

// Puts the key in the first free slot from its home slot; the table must
// have a free slot.
void place(hash_table* table, const unsigned char* key, void* value)
{
    // The hash is reduced modulo the current size, so a key's home slot changes whenever the table
    // grows.
    std::uint32_t pos = hash_key(key, table->keylen) % static_cast<std::uint32_t>(table->size);
    // Only occupancy is tested, not key equality, so a repeated key lands further along the probe
    // path.
    while (table->entries[pos].value)
        pos = (pos + 1) % static_cast<std::uint32_t>(table->size);
    std::memcpy(table->entries[pos].key, key, static_cast<std::size_t>(table->keylen));
    table->entries[pos].value = value;
    ++table->load;
}

bool grow(hash_table* table)
{
    const std::int64_t new_size = std::int64_t(table->size) * 2;
    if (new_size > INT32_MAX)
        return false;
    // Allocated before the table is touched: on failure the old slots and load stay valid and
    // insertion can go on using them.
    hash_entry* fresh = alloc_entries(static_cast<int>(new_size));
    if (!fresh)
        return false;
    hash_entry* old = table->entries;
    const int old_size = table->size;
    table->entries = fresh;
    table->size = static_cast<std::int32_t>(new_size);
    // Reset because place() counts each entry again as it moves.
    table->load = 0;
    for (int i = 0; i < old_size; ++i) {
        if (old[i].value)
            place(table, old[i].key, old[i].value);
    }
    std::free(old);
    return true;
}

} // namespace

hash_table* hash_table_create(int size, int keylen)
{
    if (keylen < 1 || keylen > HASH_TABLE_MAX_KEYLEN || size < 1)
        return nullptr;
    // The record is not cleared by the allocation, so each field is set before the table is
    // returned.
    hash_table* table = static_cast<hash_table*>(mem_alloc(sizeof(hash_table)));
    if (!table)
        return nullptr;
    table->entries = alloc_entries(size);
    if (!table->entries) {
        std::free(table);
        return nullptr;
    }
    table->keylen = keylen;
    table->size = size;
    table->load = 0;
    return table;
}

void* hash_table_lookup(const hash_table* table, const void* key)
{
    const unsigned char* k = static_cast<const unsigned char*>(key);
    std::uint32_t pos = hash_key(k, table->keylen) % static_cast<std::uint32_t>(table->size);
    // At most one full round: a table whose every slot is taken has no free
    // slot to end the search.
    for (int probes = 0; probes < table->size; ++probes) {
        const hash_entry& e = table->entries[pos];
        if (!e.value)
            return nullptr;
        // Compares whole bytes, so any padding inside a caller's key must be filled consistently.
        if (std::memcmp(e.key, k, static_cast<std::size_t>(table->keylen)) == 0)
            return e.value;
        pos = (pos + 1) % static_cast<std::uint32_t>(table->size);
    }
    return nullptr;
}

int hash_table_insert(hash_table* table, const void* key, void* value)
{
    if (!value)
        return -1;
    // With 10 slots the limit is 8: the ninth insertion still fits, and the tenth sees a load of 9
    // and doubles to 20 first.
    if (table->load > table->size * std::int64_t(8) / 10 && !grow(table)) {
        // Could not grow: keep using the slots while one is free.
        if (table->load >= table->size)
            return -1;
    }
    if (table->load >= table->size)
        return -1;
    place(table, static_cast<const unsigned char*>(key), value);
    return 0;
}

void hash_table_release(hash_table* table)
{
    if (!table)
        return;
    std::free(table->entries);
    std::free(table);
}
