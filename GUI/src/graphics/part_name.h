#pragma once
// Names of the parts of a package (XPS): joining a relative name to the
// folder of the part that holds it, and comparing names without regard to
// ASCII case.

#include <cstddef>

// Writes into out (size bytes, always terminated, cut when longer) the
// cleaned absolute name: a name starting with "/" is taken as it is, any
// other becomes base + "/" + name. Cleaning drops empty and "." segments,
// lets ".." remove the segment before it (a ".." with nothing before it is
// dropped from a name that starts with "/" and kept in one that does not)
// and keeps a leading "/". An empty result becomes "." ("/" for a name that
// starts with "/").
void url_resolve(char* out, const char* base, const char* name, std::size_t size);

// 0 when a and b are equal ignoring ASCII case; otherwise the difference of
// the first differing characters after folding A-Z to a-z, taken as signed.
int str_compare_nocase(const char* a, const char* b);
