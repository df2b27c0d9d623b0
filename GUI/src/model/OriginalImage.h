#pragma once
// The encoded stream of an image as the file held it, kept beside the
// decoded picture of an image object so that a save writes the image back
// as it came (no second JPEG pass, its own colour space) while the picture
// is not edited. Shared and never changed once made.

#include <QByteArray>
#include <QString>

#include <memory>

struct OriginalImage {
    QByteArray encoded;        // the stream's bytes as stored (decrypted, still encoded)
    QString filter;            // "DCTDecode" or "FlateDecode"
    int width = 0;
    int height = 0;
    int bitsPerComponent = 8;
    int components = 0;        // 1, 3 or 4
    QString colourSpace;       // "DeviceGray", "DeviceRGB", "DeviceCMYK", or "ICCBased"
    QByteArray iccProfile;     // the profile of an ICCBased space, decoded
    // QImage::cacheKey of the picture decoded from it: the original stands
    // for an object's picture only while the object still holds that picture.
    qint64 pictureKey = 0;
    // The picture is the stream's rows upside down (the file drew the image
    // flipped vertically).
    bool flipped = false;
};

using OriginalImagePtr = std::shared_ptr<const OriginalImage>;
