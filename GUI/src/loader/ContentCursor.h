#pragma once
// The byte source of one content run: a decoded content stream in memory.
// The data belongs to whoever filled the cursor, never to the run.
struct ContentCursor {
    const char* data = nullptr;
    int bitsLeft = 0;     // bit reader of mesh shadings
    int bitBuffer = 0;
    int position = 0;     // next byte to read
    int length = 0;
};
