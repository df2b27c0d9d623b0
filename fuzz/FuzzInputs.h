#pragma once
// The bodies of the fuzz targets: each takes one input of hostile bytes and
// drives it through one road of the input side. They never fail: an input
// either ends with a result or the process dies under the sanitizers, which
// is what the fuzzer looks for. The libFuzzer entry points (fuzz_*.cpp, built
// with QUILL_FUZZ) and the replay test (which runs every committed corpus
// and crash file through them in an ordinary build) share these bodies.
//
// Each body may be called many times in one process, on one thread.

#include <cstddef>
#include <cstdint>

// Opens the bytes as a PDF file (reader, cross-reference reading and
// repair, security handler with the empty password) and resolves every
// object of its table, running each stream's filters, then reads every
// page's geometry, contents and resources.
void fuzzReaderInput(const std::uint8_t* data, std::size_t size);

// The first byte chooses the image codec (DCT, CCITT with parameters taken
// from the next bytes, JBIG2 with or without globals); the rest is the
// encoded data.
void fuzzCodecInput(const std::uint8_t* data, std::size_t size);

// Runs the bytes as the content stream of one page, whose resources hold an
// extended graphics state of each kind, colour spaces, an image and a form,
// through the interpreter into the device and a document without a window.
void fuzzContentInput(const std::uint8_t* data, std::size_t size);

// Opens the bytes as a whole file through the document loaders, the road
// the editor takes: an XPS package when they start with "PK", else a PDF
// file; loads its first pages into a document without a window and paints
// the first one.
void fuzzDocumentInput(const std::uint8_t* data, std::size_t size);
