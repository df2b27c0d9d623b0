#include "GlyphMemo.h"

#include <atomic>
#include <unordered_map>

namespace {

// Bounds of one thread's memo; past either it starts again empty.
constexpr size_t kMaxBoxes = 65536;
constexpr size_t kMaxImages = 8192;
constexpr qint64 kMaxImageBytes = 32 * 1024 * 1024;
constexpr size_t kMaxScopeOutlines = 16384;

// Memoised faces released so far, in any thread.
std::atomic<quint64> g_releases{0};

void faceReleased(void*)
{
    g_releases.fetch_add(1);
}

// True when the face's release will be seen: its finalizer is ours, set now
// when the face has none.
bool watched(FT_Face face)
{
    if (!face)
        return false;
    if (face->generic.finalizer == &faceReleased)
        return true;
    if (face->generic.finalizer || face->generic.data)
        return false;
    face->generic.finalizer = &faceReleased;
    return true;
}

size_t mix(size_t h, quint64 v)
{
    return h ^ (std::hash<quint64>()(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

struct BoxHash {
    size_t operator()(const GlyphBoxKey& k) const
    {
        size_t h = std::hash<const void*>()(k.face);
        for (quint64 v : {quint64(k.xx), quint64(k.xy), quint64(k.yx), quint64(k.yy), quint64(k.glyphId)})
            h = mix(h, v);
        return h;
    }
};

struct ImageHash {
    size_t operator()(const GlyphImageKey& k) const
    {
        size_t h = std::hash<const void*>()(k.face);
        for (quint64 v : {quint64(k.xx), quint64(k.xy), quint64(k.yx), quint64(k.yy), quint64(k.glyphId),
                          quint64(k.pdfWidth), quint64(k.phase), k.colour, quint64(k.colourModel)})
            h = mix(h, v);
        return h;
    }
};

class Memo {
public:
    // The memo, emptied when fonts were released since its last use.
    static Memo& local()
    {
        thread_local Memo memo;
        const quint64 releases = g_releases.load();
        if (releases != memo.m_releases) {
            memo.clear();
            memo.m_releases = releases;
        }
        return memo;
    }

    std::unordered_map<GlyphBoxKey, GlyphBox, BoxHash> boxes;
    std::unordered_map<GlyphImageKey, PhasedGlyph, ImageHash> images;
    // Outlines of the open scope; scopes counts the scopes open.
    std::unordered_map<GlyphBoxKey, FT_Glyph, BoxHash> outlines;
    int scopes = 0;
    quint64 scopeReleases = 0;   // faces released when the outermost scope opened

    // True while a scope is open and no memoised face has been released
    // since it opened (a face's address may then name another face).
    bool outlinesUsable() const { return scopes > 0 && g_releases.load() == scopeReleases; }
    qint64 imageBytes = 0;
    GlyphMemoCounts counts;

    void clear()
    {
        boxes.clear();
        images.clear();
        imageBytes = 0;
    }

private:
    quint64 m_releases = 0;
};

} // namespace

bool glyphMemoFindBox(const GlyphBoxKey& key, GlyphBox* out)
{
    if (!watched(key.face))
        return false;
    Memo& memo = Memo::local();
    const auto it = memo.boxes.find(key);
    if (it == memo.boxes.end())
        return false;
    *out = it->second;
    ++memo.counts.hits;
    return true;
}

void glyphMemoStoreBox(const GlyphBoxKey& key, const GlyphBox& box)
{
    if (!watched(key.face))
        return;
    Memo& memo = Memo::local();
    if (memo.boxes.size() >= kMaxBoxes)
        memo.boxes.clear();
    memo.boxes[key] = box;
    ++memo.counts.stores;
}

bool glyphMemoFindImage(const GlyphImageKey& key, PhasedGlyph* out)
{
    if (!watched(key.face))
        return false;
    Memo& memo = Memo::local();
    const auto it = memo.images.find(key);
    if (it == memo.images.end())
        return false;
    *out = it->second;
    ++memo.counts.hits;
    return true;
}

void glyphMemoStoreImage(const GlyphImageKey& key, const PhasedGlyph& glyph)
{
    if (!watched(key.face))
        return;
    Memo& memo = Memo::local();
    const qint64 bytes = glyph.coverage.sizeInBytes();
    if (bytes > kMaxImageBytes / 8)
        return;  // a glyph that large is rendered each time
    if (memo.images.size() >= kMaxImages || memo.imageBytes + bytes > kMaxImageBytes) {
        memo.images.clear();
        memo.imageBytes = 0;
    }
    memo.images[key] = glyph;
    memo.imageBytes += bytes;
    ++memo.counts.stores;
}

GlyphOutlineScope::GlyphOutlineScope()
{
    Memo& memo = Memo::local();
    if (memo.scopes++ == 0)
        memo.scopeReleases = g_releases.load();
}

GlyphOutlineScope::~GlyphOutlineScope()
{
    // The thread's memo itself, not Memo::local(): a face released since
    // the scope opened empties the boxes and images, never the outlines.
    Memo& memo = Memo::local();
    if (--memo.scopes > 0)
        return;
    for (const auto& kept : memo.outlines)
        FT_Done_Glyph(kept.second);
    memo.outlines.clear();
}

bool glyphMemoKeepsOutlines()
{
    return Memo::local().outlinesUsable();
}

FT_Glyph glyphMemoFindOutline(const GlyphBoxKey& key)
{
    if (!watched(key.face))
        return nullptr;
    Memo& memo = Memo::local();
    if (!memo.outlinesUsable())
        return nullptr;
    const auto it = memo.outlines.find(key);
    return it == memo.outlines.end() ? nullptr : it->second;
}

bool glyphMemoStoreOutline(const GlyphBoxKey& key, FT_Glyph outline)
{
    Memo& memo = Memo::local();
    if (!watched(key.face) || !memo.outlinesUsable() || memo.outlines.size() >= kMaxScopeOutlines
        || memo.outlines.count(key)) {
        FT_Done_Glyph(outline);
        return false;
    }
    memo.outlines.emplace(key, outline);
    return true;
}

GlyphMemoCounts glyphMemoCounts()
{
    return Memo::local().counts;
}
