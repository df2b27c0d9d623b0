#pragma once
// The three byte-oriented stream decoders: RunLength, ASCII85 and ASCIIHex.
// Each works on a whole encoded buffer and produces the whole decoded buffer;
// the filter chain wraps them in devices.

#include <QByteArray>

// PDF RunLengthDecode. Never fails: a run cut short by the end of the input
// writes what was there; a length byte of 128 ends the data. Output stops
// (with a log line) at the decoded-stream bound.
QByteArray runLengthDecode(const QByteArray& input);

// PDF ASCII85Decode. On an illegal character or a one-digit final group logs
// its message and returns false; `out` is then left empty.
bool ascii85Decode(const QByteArray& input, QByteArray* out);

// PDF ASCIIHexDecode. On an illegal character logs its message and returns
// false; `out` is then left empty.
bool asciiHexDecode(const QByteArray& input, QByteArray* out);
