#pragma once
// Where CMaps come from: CMap text (the PostScript CMap language), CMap
// streams of the PDF, CMap files in the cmaps/ folder beside the program, and
// the built-in Identity CMaps. Every function returns 0 with a new CMap (one
// reference, the caller's) stored through `out`, or -1 and logs why.

#include "cmap_table.h"

#include <QString>

class PdfObject;
class QPDFParser;
struct ContentCursor;

int parse_cmap(QPDFParser* loader, cmap_table** out, ContentCursor& cursor);
// A CMap stream (references resolved); its /UseCMap is loaded too.
int load_embedded_cmap(QPDFParser* loader, cmap_table** out, PdfObject* stream);
// The file cmaps/<name> of the loader's program folder, with the chain of
// CMaps it names through usecmap. Names that are not plain file names
// ([A-Za-z0-9._+-], at most bounds::kMaxCMapNameLength, no "..") are refused.
int load_system_cmap(QPDFParser* loader, cmap_table** out, const QString& name);
// "Identity-H" (writing mode 0) or "Identity-V": codes of `byteCount` bytes
// mapped to themselves. Never fails.
cmap_table* identity_cmap(QPDFParser* loader, int writingMode, int byteCount);

// True when `name` may name a file under cmaps/.
bool cmap_name_is_safe(const QString& name);
