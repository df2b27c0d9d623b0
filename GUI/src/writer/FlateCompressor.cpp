/*
 * The constructor sets up one deflate state, each compress() call resets and reuses it, and the
 * destructor frees it; if the setup failed, compress() returns false.
 */
#include "FlateCompressor.h"

#include <zlib.h>

struct FlateCompressor::State {
    z_stream z{};
    bool ready = false;
};

FlateCompressor::FlateCompressor() : m_state(std::make_unique<State>())
{
    m_state->ready = deflateInit(&m_state->z, Z_DEFAULT_COMPRESSION) == Z_OK;
}

FlateCompressor::~FlateCompressor()
{
    if (m_state->ready)
        deflateEnd(&m_state->z);
}

bool FlateCompressor::compress(const QByteArray& data, QByteArray* out)
{
    z_stream& z = m_state->z;
    if (!m_state->ready || deflateReset(&z) != Z_OK) return false;
    QByteArray result;
    // deflateBound() gives the worst-case size, so a single Z_FINISH call has room to end the
    // stream.
    result.resize(qsizetype(deflateBound(&z, uLong(data.size()))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(result.data());
    z.avail_out = uInt(result.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) return false;
    // Cuts the worst-case buffer down to the bytes deflate wrote.
    result.resize(qsizetype(z.total_out));
    *out = result;
    return true;
}
