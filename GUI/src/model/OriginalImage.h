#pragma once
// The encoded stream of an image as the file held it, kept beside the
// decoded picture of an image object so that a save writes the image back
// as it came (no second JPEG pass, its own pixel size, colour space, bit
// depth and mask) while the picture is not edited. Shared and never changed
// once made.
//
// The entries kept as PDF text (filter, decodeParms, decode, colourKey,
// matte) hold direct objects only (names, numbers, booleans, null, and
// arrays and dictionaries of them), ready to be written as they are.

#include <QByteArray>
#include <QString>

#include <memory>

struct OriginalImage {
    QByteArray encoded;        // the stream's bytes as stored (decrypted, still encoded)
    // The /Filter and /DecodeParms values as PDF text; an empty filter is a
    // stream stored without one, which a save compresses with Flate.
    QByteArray filter;
    QByteArray decodeParms;
    int width = 0;
    int height = 0;
    int bitsPerComponent = 8;
    // "DeviceGray", "DeviceRGB", "DeviceCMYK", "ICCBased" or "Indexed".
    QString colourSpace;
    // The components of the space iccProfile belongs to (of the base space
    // for Indexed): 1, 3 or 4.
    int components = 0;
    QByteArray iccProfile;     // the profile of an ICCBased space (or base), decoded
    // Indexed: the base space ("DeviceGray", "DeviceRGB", "DeviceCMYK" or
    // "ICCBased"), the highest index and the palette bytes.
    QString indexBase;
    int highestIndex = 0;
    QByteArray lookup;
    QByteArray decode;         // the /Decode array as PDF text, or empty
    QByteArray colourKey;      // a /Mask array (colour-key masking) as PDF text, or empty
    // The image's /SMask, itself a DeviceGray original, with its /Matte.
    std::shared_ptr<const OriginalImage> softMask;
    QByteArray matte;
    // The picture is the stream's rows upside down (the file drew the image
    // flipped vertically).
    bool flipped = false;
};

using OriginalImagePtr = std::shared_ptr<const OriginalImage>;
