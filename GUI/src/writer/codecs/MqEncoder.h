#pragma once
// The MQ arithmetic encoder of JBIG2 (T.88 Annex E): the counterpart of the
// reader's ArithmeticDecoder, with the same packed context states
// (index << 1 | MPS) and the same probability table, so that a decision
// coded here with a context decodes there with the same context.

#include <QByteArray>

#include <cstdint>

class MqEncoder {
public:
    MqEncoder() = default;

    // Codes one decision (0 or 1) with the context whose state is `state`,
    // and moves the state on.
    void encode(std::uint8_t& state, int bit);

    // Flushes the coder and appends the end marker 0xFF 0xAC; no decision
    // may follow. Returns the coded bytes.
    QByteArray finish();

private:
    void renormalise();
    void byteOut();
    void emitHeldByte();

    std::uint32_t m_a = 0x8000;
    std::uint32_t m_c = 0;
    int m_ct = 12;
    int m_b = 0;              // the byte being held back for a carry
    bool m_holding = false;   // false until a real byte is held (the first is a placeholder)
    QByteArray m_out;
};
