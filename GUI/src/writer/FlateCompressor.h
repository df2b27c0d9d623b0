#pragma once
// zlib compression of whole stream bodies with one deflate state kept for
// the whole file: setting a state up allocates about 256 KiB, which per
// stream costs more than compressing a page's content. The output equals
// zlib's one-call compress() at the default level (header, data, Adler-32).

#include <QByteArray>

#include <memory>

class FlateCompressor {
public:
    FlateCompressor();
    ~FlateCompressor();
    FlateCompressor(const FlateCompressor&) = delete;
    FlateCompressor& operator=(const FlateCompressor&) = delete;

    // The compressed bytes of `data`; false (and `out` untouched) when zlib failed.
    bool compress(const QByteArray& data, QByteArray* out);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
