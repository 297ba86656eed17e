/*
 * Backs the recorded frame with texture identity, reuse of its buffers and whole-pixel rectangle
 * arithmetic. A key's fields are set first and Seal then folds them into its hash; equality tests
 * that hash before the fields, so a key changed after sealing must be sealed again.
 */
#include "engine/ui/DrawList.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace engine {
namespace {
uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }
uint64_t MixFloat(uint64_t h, float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return Mix(h, bits);
}
bool SameString(const std::string* a, const std::string* b) { return a == b || (a && b && *a == *b); }
}  // namespace

void TextureKey::Seal() {
    uint64_t k = 1469598103934665603ull;
    k = Mix(k, static_cast<uint64_t>(kind));
    if (content) k = Mix(k, content);
    else if (name) k = Mix(k, std::hash<std::string_view>{}(*name));
    if (font) k = Mix(k, std::hash<std::string_view>{}(*font));
    // Both sizes pass through uint32_t so that a negative h cannot sign-extend over the half
    // holding w.
    k = Mix(k, static_cast<uint64_t>(static_cast<uint32_t>(w)) << 32 | static_cast<uint32_t>(h));
    k = Mix(k, static_cast<uint64_t>(static_cast<uint32_t>(variant)));
    for (float f : {sizeX, sizeY, radius}) k = MixFloat(k, f);
    hash = k;
}

bool TextureKey::operator==(const TextureKey& o) const {
    return hash == o.hash && kind == o.kind && w == o.w && h == o.h && variant == o.variant && sizeX == o.sizeX && sizeY == o.sizeY &&
           radius == o.radius && content == o.content && (content || SameString(name, o.name)) && SameString(font, o.font);
}

// Clip 0 is put back at once because items refer to it by default; screen, clear and frameKey keep
// their old values.
void DrawList::Clear() {
    items.clear();
    clips.assign(1, DrawClip{});
    ovals.clear();
    vertices.clear();
    nodes = images = texts = lines = 0;
}

// The small addition absorbs float error before the cut: 99.9995 gives 100, while 99.5 still gives
// 99.
int RasterSize(float pixels) { return std::clamp(static_cast<int>(pixels + 1e-3f), 1, 4096); }

size_t DrawList::TopCover() const {
    for (size_t i = items.size(); i-- > 0;)
        if (items[i].coversWindow) return i;
    return 0;
}

namespace rect {
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    // An empty side is skipped, or a default rectangle at 0,0 would stretch the result to the
    // origin.
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    const int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    const int r = std::max(a.x + a.w, b.x + b.w), d = std::max(a.y + a.h, b.y + b.h);
    return {l, t, r - l, d - t};
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    if (Empty(a) || Empty(b)) return {};
    const int l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    const int r = std::min(a.x + a.w, b.x + b.w), d = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that only share an edge have no common pixel: x 0 to 10 and x 10 to 20 give an
    // empty result.
    if (r <= l || d <= t) return {};
    return {l, t, r - l, d - t};
}

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) { return !Empty(Intersect(a, b)); }

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return !Empty(outer) && inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}
}  // namespace rect

}  // namespace engine
