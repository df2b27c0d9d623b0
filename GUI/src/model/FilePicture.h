#pragma once
// What an Image object keeps of a picture read from a file (an image XObject
// or inline image, or a picture the loader drew from the file's drawing
// that is to be kept without loss), shared by its copies: the record speaks for the object
// while the object's image is still the picture it was given, whole (see
// PdfShape::pictureAsRead). A save then writes the image without loss: from
// its own stream when there is one, else from the picture at its own size.

#include "OriginalImage.h"
#include "PictureTurn.h"

#include <QtGlobal>

#include <memory>

struct FilePicture {
    // QImage::cacheKey of the picture the object was given.
    qint64 key = 0;
    // How that picture shows the image's rows: turned with its page, or as
    // the file drew it turned or upside down.
    PictureTurn turn;
    // The image's stream, when a save can write it back as it is.
    OriginalImagePtr original;
    // The opacity (0..255) the page drew the picture with beyond its own
    // mask: in the picture, not in the stream, which a save draws under it.
    int opacity = 255;
};

using FilePicturePtr = std::shared_ptr<const FilePicture>;
