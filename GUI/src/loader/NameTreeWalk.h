#pragma once
// Walks a name tree from the file (named destinations, embedded files).
// The tree is hostile input: it is walked with an explicit stack, each
// object once (by object number), no deeper than bounds::kMaxTreeDepth and
// over at most bounds::kMaxNameTreeNodes nodes; a cut or a loop logs one
// line naming `context`.
//
// A node that is an array stands for its elements, each a node. A
// dictionary with /Kids is walked through its kids only; one with /Names
// hands its resolved /Names array to onNames; any other dictionary goes to
// onPlain (when given). Leaves are visited in document order. The objects
// handed to the callbacks live until the callback returns.

#include <functional>

class PdfArray;
class PdfDictionary;
class PdfObject;
class PdfParser;

void walkNameTree(PdfParser* reader, PdfObject* root, const char* context,
                  const std::function<void(PdfArray*)>& onNames,
                  const std::function<void(PdfDictionary*)>& onPlain = {});

// A number tree (page labels) walked the same way, /Nums in place of /Names.
void walkNumberTree(PdfParser* reader, PdfObject* root, const char* context,
                    const std::function<void(PdfArray*)>& onNums);
