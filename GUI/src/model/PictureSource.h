#pragma once
// A picture an Image object can have drawn again at any resolution (a
// shading): the object keeps the image made when it was loaded, at one pixel
// per page unit, and painting, export and saving ask the source for the
// picture at the resolution their use needs.
//
// A source is made by the device that drew the object and is immutable
// after that; copies of the object share it. render() may be called from
// any one thread at a time per source (it keeps the last picture behind a
// lock of its own).

#include <QImage>

#include <memory>

class PictureSource {
public:
    virtual ~PictureSource() = default;
    // The picture with `scale` pixels per page unit (sides rounded up), exactly
    // over what the object's image covers (and turned as that image is); null
    // when the size is past the bounds of the bounds header or drawing fails.
    virtual QImage render(double scale) const = 0;
};

using SharedPictureSource = std::shared_ptr<const PictureSource>;
