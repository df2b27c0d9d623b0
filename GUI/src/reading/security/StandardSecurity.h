#pragma once
// The algorithms of the PDF standard security handler that need no object
// model: password padding, file keys, the /O and /U values and their checks
// (revisions 2 to 5), and per-object keys. Both the reading side
// (PdfDecryptor) and the writing side (PdfEncrypt) are built on them.
//
// Nothing here logs. Every temporary that held a password or key material is
// zeroed before the function returns.

#include <cstddef>
#include <cstdint>

namespace stdsec {

// The 32-byte string that completes passwords (28 BF 4E 5E ... 64 53 69 7A).
extern const std::uint8_t kPadding[32];

// Longest password taken into account by revision 5.
inline constexpr std::size_t kMaxPasswordR5 = 127;

// What the revision 2 to 4 key computations read from the encryption
// dictionary and the trailer.
struct KeyParams {
    int revision = 0;                   // 2, 3 or 4
    int keyLength = 0;                  // file key length in bytes, 5 to 16
    const std::uint8_t* o = nullptr;    // the 32 bytes of /O
    std::int32_t p = 0;                 // /P
    const std::uint8_t* id = nullptr;   // the first file identifier
    std::size_t idLength = 0;
    bool encryptMetadata = true;
};

// The first 32 bytes of `password` (at most), completed from the start of
// the padding string.
void padPassword(const std::uint8_t* password, std::size_t length, std::uint8_t out[32]);

// The file key for a user password, revisions 2 to 4: writes keyLength bytes.
// keyLength must lie from 1 to 16.
void computeFileKey(const KeyParams& params, const std::uint8_t* password, std::size_t length,
                    std::uint8_t* fileKey);

// The /U value for a file key, revisions 2 to 4. Revision 2: the padding
// string under RC4 (32 bytes). Revisions 3 and 4: 16 significant bytes,
// followed by bytes 16 to 31 of the padding string.
void computeUserValue(const KeyParams& params, const std::uint8_t* fileKey, std::uint8_t u[32]);

// How many leading bytes of /U identify the user password: 32 for revision 2,
// 16 for revisions 3 and 4.
int userValueSignificantBytes(int revision);

// The /O value, revisions 2 to 4, from the owner and user passwords (both
// padded here).
void computeOwnerValue(int revision, int keyLength,
                       const std::uint8_t* ownerPassword, std::size_t ownerLength,
                       const std::uint8_t* userPassword, std::size_t userLength,
                       std::uint8_t o[32]);

// The padded user password hidden in /O, revisions 2 to 4, as recovered with
// an owner password (the inverse of computeOwnerValue).
void recoverUserPassword(int revision, int keyLength,
                         const std::uint8_t* ownerPassword, std::size_t ownerLength,
                         const std::uint8_t o[32], std::uint8_t userPadded[32]);

// Revision 5 (AES-256): checks a user password against /U and, when it
// matches, decrypts the file key from /UE. Passwords longer than 127 bytes
// count with their first 127.
bool checkUserPasswordR5(const std::uint8_t* password, std::size_t length,
                         const std::uint8_t u[48], const std::uint8_t ue[32], std::uint8_t fileKey[32]);

// Revision 5: checks an owner password against /O (with /U) and, when it
// matches, decrypts the file key from /OE.
bool checkOwnerPasswordR5(const std::uint8_t* password, std::size_t length,
                          const std::uint8_t o[48], const std::uint8_t u[48], const std::uint8_t oe[32],
                          std::uint8_t fileKey[32]);

// The RC4 or AES-128 key of one object, revisions 2 to 4: MD5 over the file
// key, the object number's low three bytes, the generation's low two bytes
// and, for AES, "sAlT". Returns the key length, min(keyLength + 5, 16).
int computeObjectKey(const std::uint8_t* fileKey, int keyLength, int objectNumber, int generation,
                     bool aes, std::uint8_t key[16]);

// Compares two byte runs without an early exit.
bool equalBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t length);

} // namespace stdsec
