// Reading and checking the encryption dictionary for PdfDecryptor. Every
// problem is logged once and leaves the handler not ok; reading goes on.

#include "PdfDecryptor.h"

#include "PdfLog.h"
#include "PdfObject.h"
#include "crypto/SecureZero.h"

#include <cstring>

namespace {

void logWithNumber(const char* text, std::int64_t n)
{
    pdfLog((QByteArray(text) + QByteArray::number(qint64(n))).constData());
}

const PdfDictionary* asDict(const PdfObject* obj)
{
    return obj && obj->GetTag() == PdfTypeDictionary ? static_cast<const PdfDictionary*>(obj) : nullptr;
}

// A crypt filter or top-level /Length in bits: values below 40 count as bytes.
std::int64_t lengthInBits(const PdfObject* value)
{
    const std::int64_t n = pdfTruncToInt64(PdfObject::GetReal(value));
    return n < 40 ? n * 8 : n;
}

bool validKeyBits(std::int64_t bits)
{
    return bits >= 40 && bits <= 256 && bits % 8 == 0;
}

} // namespace

PdfDecryptor::PdfDecryptor(const PdfDictionary* encrypt, const PdfObject* cf, const QByteArray& fileId)
    : m_fileId(fileId)
{
    std::memset(m_ue, 0, sizeof m_ue);
    std::memset(m_oe, 0, sizeof m_oe);
    std::memset(m_u, 0, sizeof m_u);
    std::memset(m_o, 0, sizeof m_o);
    std::memset(m_key, 0, sizeof m_key);
    if (!encrypt) {
        m_ok = false;
        return;
    }

    // /U and /O: up to 48 bytes kept; /UE and /OE (revision 5) up to 32.
    auto readBytes = [this, encrypt](const char* key, unsigned char* out, int capacity, const char* tooLong,
                                     const char* missing) {
        const PdfObject* value = encrypt->Get(key);
        if (!value || !value->IsString()) {
            if (missing) {
                pdfLog(missing);
                m_ok = false;
            }
            return;
        }
        const QByteArray& bytes = static_cast<const PdfString*>(value)->GetBytes();
        if (bytes.size() > capacity) {
            pdfLog(tooLong);
            m_ok = false;
        }
        std::memcpy(out, bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), capacity)));
    };
    readBytes("U", m_u, 48, "PdfParser::SetupDecryptor: Invalid length of U value.", nullptr);
    readBytes("O", m_o, 48, "PdfParser::SetupDecryptor: Invalid length of O value.", nullptr);

    const PdfObject* r = encrypt->Get("R");
    if (!r || !r->IsNumber()) {
        pdfLog("PdfParser::SetupDecryptor: Illegal R value.");
        m_ok = false;
    } else {
        m_r = pdfTruncToInt(PdfObject::GetReal(r));
        if (m_r > 5) {
            // Revision 6 (AES-256 with the hardened key derivation) and
            // later: no password can open it here.
            logWithNumber("PdfParser::SetupDecryptor: Unsupported encryption revision ", m_r);
            m_ok = false;
            m_unsupported = true;
        } else if (m_r < 2) {
            logWithNumber("PdfParser::SetupDecryptor: Unknown encryption type ", m_r);
            m_ok = false;
        }
    }

    const PdfObject* v = encrypt->Get("V");
    if (!v || !v->IsNumber()) {
        pdfLog("PdfParser::SetupDecryptor: Illegal V value.");
        m_ok = false;
    } else {
        m_v = pdfTruncToInt(PdfObject::GetReal(v));
        if (m_v != 1 && m_v != 2 && m_v != 4 && m_v != 5) {
            logWithNumber("PdfParser::SetupDecryptor: Unsupported V value : ", m_v);
            m_ok = false;
        }
    }

    const PdfObject* p = encrypt->Get("P");
    if (!p || !p->IsNumber()) {
        pdfLog("PdfParser::SetupDecryptor: Illegal P value.");
        m_ok = false;
    } else {
        // Kept as the 32-bit pattern: files write /P signed or unsigned.
        m_p = std::int32_t(std::uint32_t(pdfTruncToInt64(PdfObject::GetReal(p))));
    }

    // Key length in bits until the end of this constructor. For V 4 a
    // missing top-level /Length is taken from the crypt filters below.
    std::int64_t keyBits = 40;
    bool lengthFromFilters = false;
    if (m_v == 2 || m_v == 4) {
        const PdfObject* length = encrypt->Get("Length");
        if (length && length->IsNumber()) {
            keyBits = lengthInBits(length);
            if (!validKeyBits(keyBits)) {
                pdfLog("PdfParser::SetupDecryptor: Illegal Length value.");
                m_ok = false;
            }
        } else if (m_v == 4) {
            lengthFromFilters = true;
        } else {
            pdfLog("PdfParser::SetupDecryptor: Illegal Length value.");
            m_ok = false;
        }
    } else if (m_v == 5) {
        keyBits = 256;
    }

    const PdfObject* metadata = encrypt->Get("EncryptMetadata");
    m_encryptMetadata = !(metadata && metadata->GetTag() == PdfTypeBoolean
                          && !static_cast<const PdfBoolean*>(metadata)->GetValue());

    if (m_r == 5) {
        readBytes("UE", m_ue, 32, "PdfParser::SetupDecryptor: Invalid length of UE value.",
                  "PdfParser::SetupDecryptor: Illegal UE value.");
        readBytes("OE", m_oe, 32, "PdfParser::SetupDecryptor: Invalid length of OE value.",
                  "PdfParser::SetupDecryptor: Illegal OE value.");
    }

    if (m_v == 1 || m_v == 2) {
        m_streamMethod = m_stringMethod = PdfCryptV2;
    } else if (m_v == 4 || m_v == 5) {
        // Streams and strings each follow the crypt filter they name.
        std::int64_t filterBits = 0;
        QString lastName;
        PdfCryptMethod lastMethod = PdfCryptNone;
        auto methodFor = [&](const char* key) {
            // Without an entry the filter is Identity: data left in the clear.
            const QString name = encrypt->GetName(key);
            if (name.isEmpty() || name == QLatin1String("Identity")) return PdfCryptNone;
            if (name == lastName) return lastMethod;   // read (and reported) once
            std::int64_t bits = 0;
            lastMethod = ReadCryptFilter(cf, name, &bits);
            lastName = name;
            if (!filterBits) filterBits = bits;
            return lastMethod;
        };
        m_streamMethod = methodFor("StmF");
        m_stringMethod = methodFor("StrF");
        if (lengthFromFilters) {
            const bool aes = m_streamMethod == PdfCryptAESV2 || m_stringMethod == PdfCryptAESV2;
            const bool identity = m_streamMethod == PdfCryptNone && m_stringMethod == PdfCryptNone;
            if (filterBits) {
                keyBits = filterBits;
            } else if (aes || identity) {
                keyBits = 128;
            } else {
                pdfLog("PdfParser::SetupDecryptor: Illegal Length value.");
                m_ok = false;
            }
        }
    }

    // AES-128 needs a 16-byte object key, AES-256 the 32-byte key of
    // revision 5: anything else cannot be keyed, so it is refused here.
    const bool aes128 = m_streamMethod == PdfCryptAESV2 || m_stringMethod == PdfCryptAESV2;
    const bool aes256 = m_streamMethod == PdfCryptAESV3 || m_stringMethod == PdfCryptAESV3;
    if (m_ok && ((aes128 && keyBits != 128 && m_r != 5) || (aes256 && m_r != 5))) {
        pdfLog("PdfParser::SetupDecryptor: Illegal Length value.");
        m_ok = false;
    }

    // Revisions 2 to 4 derive keys with MD5: at most 16 bytes exist.
    if (!validKeyBits(keyBits)) keyBits = 40;
    m_keyLength = int(keyBits / 8);
    if (m_r != 5 && m_keyLength > 16) m_keyLength = 16;
}

PdfCryptMethod PdfDecryptor::ReadCryptFilter(const PdfObject* cf, const QString& name, std::int64_t* lengthBits)
{
    const PdfDictionary* filters = asDict(cf);
    const PdfDictionary* filter = filters ? asDict(filters->Get(name.toLatin1().constData())) : nullptr;
    if (!filter) {
        m_ok = false;
        return PdfCryptNone;
    }
    PdfCryptMethod method = PdfCryptNone;
    const QString cfm = filter->GetName("CFM");
    if (cfm == QLatin1String("V2")) method = PdfCryptV2;
    else if (cfm == QLatin1String("AESV2")) method = PdfCryptAESV2;
    else if (cfm == QLatin1String("AESV3")) method = PdfCryptAESV3;

    const PdfObject* length = filter->Get("Length");
    if (length && length->IsNumber()) {
        const std::int64_t bits = lengthInBits(length);
        if (!validKeyBits(bits)) {
            pdfLog("PdfParser::SetupDecryptor: Illegal Length value.");
            m_ok = false;
        } else {
            *lengthBits = bits;
        }
    }
    return method;
}
