/*
 * Clears memory through a volatile pointer, so each store is kept.
 */
#include "SecureZero.h"

void secureZero(void* data, std::size_t size)
{
    if (!data) return;
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size--) *p++ = 0;
}
