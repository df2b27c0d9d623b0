// Pictures shared by the objects placed from one source at one shape (see
// PlacedPictures.h).

#include "PlacedPictures.h"

#include "input_bounds.h"

#include <cstring>

namespace {

quint32 floatBits(float v)
{
    // -0 and 0 place alike.
    if (v == 0.0f)
        v = 0.0f;
    quint32 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

} // namespace

size_t qHash(const PlacementShape& s, size_t seed)
{
    return qHashMulti(seed, s.source, s.a, s.b, s.c, s.d, s.width, s.height);
}

PlacementShape placementShape(const QImage& source, float a, float b, float c, float d, int width, int height)
{
    PlacementShape s;
    s.source = source.cacheKey();
    s.a = floatBits(a);
    s.b = floatBits(b);
    s.c = floatBits(c);
    s.d = floatBits(d);
    s.width = width;
    s.height = height;
    return s;
}

QImage PlacedPictures::find(const PlacementShape& shape) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_pictures.value(shape);
}

void PlacedPictures::keep(const PlacementShape& shape, const QImage& picture)
{
    if (picture.isNull())
        return;
    const qint64 size = picture.sizeInBytes();
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_pictures.contains(shape))
        return;
    const auto full = [&] {
        return m_pictures.size() >= bounds::kMaxPlacedPictures || size > bounds::kMaxPlacedPictureBytes - m_bytes;
    };
    if (full())
        dropUnused();
    if (full())
        return;
    m_pictures.insert(shape, picture);
    m_bytes += size;
}

void PlacedPictures::dropUnused()
{
    for (auto it = m_pictures.begin(); it != m_pictures.end();) {
        // Detached: no object shares the pixels any more, and no object can
        // come to share them but through the cache.
        if (it->isDetached()) {
            m_bytes -= it->sizeInBytes();
            it = m_pictures.erase(it);
        } else {
            ++it;
        }
    }
}

void PlacedPictures::clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_pictures.clear();
    m_bytes = 0;
}
