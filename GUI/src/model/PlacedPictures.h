#pragma once
// The pictures the image builder makes by turning, flipping or scaling a
// source picture into its placement, kept so that every later placement of
// the same source at the same shape shares the one picture. A bitmap font's
// glyph is drawn from one source picture at every use, and a form or
// pattern that places one image again and again does the same: each use is
// still an Image object of its own, with its own rectangle, but the pixels
// are held once (QImage's implicit sharing; an object whose picture is
// changed detaches its copy, so the others keep theirs).
//
// A shape is what the made picture depends on besides its source: the
// placement's linear part and the whole-unit target size the builder scales
// to. The origin only moves the object; a picture
// made at one origin stands for every origin (the sampling phase of a
// scaled picture may differ by a fraction of a source pixel).
//
// Bounded by bounds::kMaxPlacedPictureBytes and kMaxPlacedPictures: when
// full, pictures no object holds any more are dropped; when still full, a
// new picture is made for its use alone, as without the cache.
//
// Threads: the loader thread and the GUI thread both build objects; every
// call takes the cache's own lock.

#include <QHash>
#include <QImage>
#include <QtGlobal>

#include <mutex>

struct PlacementShape {
    qint64 source = 0;          // the source picture's QImage::cacheKey()
    quint32 a = 0, b = 0, c = 0, d = 0;   // the linear part's float bits
    int width = 0, height = 0;  // target size in whole units
    bool operator==(const PlacementShape&) const = default;
};

size_t qHash(const PlacementShape& shape, size_t seed = 0);

PlacementShape placementShape(const QImage& source, float a, float b, float c, float d, int width, int height);

class PlacedPictures {
public:
    // The picture made for that shape, or a null image.
    QImage find(const PlacementShape& shape) const;
    // Keeps `picture` for the shape, when there is room.
    void keep(const PlacementShape& shape, const QImage& picture);
    // Drops every picture (the document's pages are gone).
    void clear();

private:
    // Drops the pictures only the cache still holds. Under m_lock.
    void dropUnused();

    mutable std::mutex m_lock;
    QHash<PlacementShape, QImage> m_pictures;
    qint64 m_bytes = 0;
};
