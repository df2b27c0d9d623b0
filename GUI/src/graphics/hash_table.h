#pragma once
// An open-addressing hash table from fixed-length byte keys to non-null
// pointers (the colour cache of pixmap conversion). Keys are compared by
// their first keylen bytes; a key inserted twice takes a second slot that
// lookups never reach.

#include <cstdint>

inline constexpr int HASH_TABLE_MAX_KEYLEN = 48;

struct hash_entry {
    unsigned char key[HASH_TABLE_MAX_KEYLEN];
    void* value;            // null: free slot
};

struct hash_table {
    std::int32_t keylen;    // at most 48
    std::int32_t size;      // slots
    std::int32_t load;      // occupied slots
    hash_entry* entries;
};

// A table of `size` free slots; null when keylen is not 1..48, size is not
// positive, or memory is out.
hash_table* hash_table_create(int size, int keylen);
// The value stored under the key, or null.
void* hash_table_lookup(const hash_table* table, const void* key);
// Stores a copy of the key with `value` (never null). The slots double when
// the table is more than 80% full. Returns 0, or -1 when the value is null
// or the table could not grow (then nothing is stored).
int hash_table_insert(hash_table* table, const void* key, void* value);
// Frees the slots and the table; the values are not touched.
void hash_table_release(hash_table* table);
