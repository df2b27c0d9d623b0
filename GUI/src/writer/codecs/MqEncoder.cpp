#include "MqEncoder.h"

#include "jbig2/MqProbabilityTable.h"

void MqEncoder::encode(std::uint8_t& state, int bit)
{
    int index = state >> 1;
    int mps = state & 1;
    const MqQeEntry& e = kMqQe[index];
    const std::uint32_t qe = e.qe;
    m_a -= qe;
    if (bit == mps) {
        if (m_a & 0x8000) {
            m_c += qe;
            return;
        }
        // Conditional exchange: the smaller interval goes to the MPS.
        if (m_a < qe)
            m_a = qe;
        else
            m_c += qe;
        index = e.nmps;
    } else {
        if (m_a < qe)
            m_c += qe;
        else
            m_a = qe;
        if (e.switchMps) mps = 1 - mps;
        index = e.nlps;
    }
    state = std::uint8_t((index << 1) | mps);
    renormalise();
}

void MqEncoder::renormalise()
{
    do {
        m_a <<= 1;
        m_c <<= 1;
        if (--m_ct == 0) byteOut();
    } while ((m_a & 0x8000) == 0);
}

void MqEncoder::emitHeldByte()
{
    if (m_holding) m_out.append(char(m_b));
    m_holding = true;
}

void MqEncoder::byteOut()
{
    if (m_b == 0xFF) {
        // After 0xFF only seven bits go into the next byte (bit stuffing).
        emitHeldByte();
        m_b = int(m_c >> 20);
        m_c &= 0xFFFFF;
        m_ct = 7;
        return;
    }
    if (m_c >= 0x8000000) {
        // A carry into the held byte.
        ++m_b;
        if (m_b == 0xFF) {
            m_c &= 0x7FFFFFF;
            emitHeldByte();
            m_b = int(m_c >> 20);
            m_c &= 0xFFFFF;
            m_ct = 7;
            return;
        }
    }
    emitHeldByte();
    m_b = int(m_c >> 19);
    m_c &= 0x7FFFF;
    m_ct = 8;
}

QByteArray MqEncoder::finish()
{
    // Set as many trailing bits to 1 as the interval allows.
    const std::uint32_t top = m_c + m_a;
    m_c |= 0xFFFF;
    if (m_c >= top) m_c -= 0x8000;
    m_c <<= m_ct;
    byteOut();
    m_c <<= m_ct;
    byteOut();
    // A last 0xFF would only announce the marker that follows anyway.
    if (m_holding && m_b != 0xFF) m_out.append(char(m_b));
    m_holding = false;
    m_out.append(char(0xFF));
    m_out.append(char(0xAC));
    return m_out;
}
