#include "engine/ui/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/DrawOrder.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/Mask.h"
#include "engine/core/Screen.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

bool IsUnit(Vec2 scale) { return std::abs(scale.x - 1.0f) < 1e-3f && std::abs(scale.y - 1.0f) < 1e-3f; }

// Sizes of animated (scaled) sprites snap up to quarter-octave steps, so a shrinking or growing
// node reuses a few rasterisations instead of making one per frame.
int RasterSize(float pixels, bool exact) {
    const float p = std::max(1.0f, pixels);
    if (exact) return std::min(4096, static_cast<int>(std::lround(p)));
    if (p <= 8.0f) return 8;
    const float step = std::ceil(std::log2(p) * 4.0f) / 4.0f;
    return std::min(4096, static_cast<int>(std::ceil(std::exp2(step))));
}

}  // namespace

namespace {
bool IsSoftware(SDL_Renderer* r) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}
}  // namespace

Renderer::Renderer(SDL_Renderer* renderer) : _renderer(renderer), _cache(renderer, IsSoftware(renderer)), _partial(IsSoftware(renderer)) {
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

// Walks the draw order, keeping the mask clip of the current subtree.
class Renderer::Painter : public DrawOrder::Visitor {
public:
    explicit Painter(Renderer& r) : _r(r) {}
    void BeginLayer() override {
        _r._clips.assign(1, Clip{});
        _r.ApplyClip(_r._clips.back());
    }
    bool Enter(Node* node, const Affine2& m) override {
        ++_r._stats.nodes;
        if (auto* mask = node->GetComponent<Mask>(); mask && mask->Enabled()) {
            const Node* clipNode = mask->ClipNode();
            if (!clipNode) return false;  // its window is gone or hidden
            const PixelRect r = Screen::ScreenRect(clipNode);
            SDL_Rect mine{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)), 0, 0};
            mine.w = static_cast<int>(std::ceil(r.x + r.w)) - mine.x;
            mine.h = static_cast<int>(std::ceil(r.y + r.h)) - mine.y;
            const Clip& outer = _r._clips.back();
            if (outer.on) {
                SDL_Rect both;
                if (!SDL_IntersectRect(&outer.rect, &mine, &both)) return false;  // nothing of the subtree shows
                mine = both;
            }
            if (mine.w <= 0 || mine.h <= 0) return false;
            std::vector<Oval> ovals = outer.ovals;
            if (mask->GetShape() == Mask::Shape::Circle) ovals.push_back({r.x + r.w * 0.5f, r.y + r.h * 0.5f, r.w * 0.5f, r.h * 0.5f});
            _r._clips.push_back({true, mine, node, std::move(ovals)});
            _r.ApplyClip(_r._clips.back());
        }
        _r.DrawClipped(node, m);
        return true;
    }
    void Leave(Node* node) override {
        if (_r._clips.size() > 1 && _r._clips.back().owner == node) {
            _r._clips.pop_back();
            _r.ApplyClip(_r._clips.back());
        }
    }

private:
    Renderer& _r;
};

void Renderer::Mix(float f) {
    // memcpy rather than std::bit_cast: the web build's library predates it.
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    Mix(static_cast<uint64_t>(bits));
}
void Renderer::Mix(const Affine2& m) {
    for (float f : {m.a, m.b, m.c, m.d, m.tx, m.ty}) Mix(f);
}
void Renderer::Mix(Color c) {
    for (float f : {c.r, c.g, c.b, c.a}) Mix(f);
}

namespace {
constexpr uint64_t kFnvSeed = 1469598103934665603ull;

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r{};
    if (!SDL_IntersectRect(&a, &b, &r)) return {};
    return r;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return !Empty(outer) && inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Whole pixels around a float rectangle, with a margin for filtering and rounding.
SDL_Rect Around(float x0, float y0, float x1, float y1, int margin) {
    const int l = static_cast<int>(std::floor(std::min(x0, x1))) - margin, t = static_cast<int>(std::floor(std::min(y0, y1))) - margin;
    const int r = static_cast<int>(std::ceil(std::max(x0, x1))) + margin, b = static_cast<int>(std::ceil(std::max(y0, y1))) + margin;
    return {l, t, r - l, b - t};
}

// Whole pixels fully inside a float rectangle, one pixel in from each edge that is not exactly
// on a pixel boundary (SDL fills and copies a rectangle on whole pixels exactly: a page drawn
// over the whole window covers all of it).
SDL_Rect Inside(float x0, float y0, float x1, float y1) {
    auto in = [](float v, int step) {
        return v == std::round(v) ? static_cast<int>(v) : static_cast<int>(step > 0 ? std::ceil(v) : std::floor(v)) + step;
    };
    const int l = in(std::min(x0, x1), 1), t = in(std::min(y0, y1), 1);
    const int r = in(std::max(x0, x1), -1), b = in(std::max(y0, y1), -1);
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
}
}  // namespace

void Renderer::Emit(SDL_Rect bounds, SDL_Rect cover, bool whole, const std::string* key) {
    const Clip& clip = _clips.back();
    if (clip.on) {
        Mix(uint64_t{1});
        for (int v : {clip.rect.x, clip.rect.y, clip.rect.w, clip.rect.h}) Mix(static_cast<uint64_t>(static_cast<uint32_t>(v)));
        for (const Oval& o : clip.ovals)
            for (float f : {o.cx, o.cy, o.rx, o.ry}) Mix(f);
        bounds = Intersect(bounds, clip.rect);
        cover = clip.ovals.empty() ? Intersect(cover, clip.rect) : SDL_Rect{};
    }
    _items.push_back({_signature, bounds, cover, whole, key, _tint});
    _tint = {255, 255, 255, 255};
    _signature = kFnvSeed;
}

bool Renderer::NextVisible() {
    const size_t i = _item++;
    if (i >= _items.size()) return true;  // cannot happen: both walks draw the same
    if (i < _firstVisible || !SDL_HasIntersection(&_items[i].bounds, &_damage)) {
        ++_stats.skipped;
        return false;
    }
    return true;
}

bool Renderer::DrawScene() {
    ++_framesDrawn;
    _cache.BeginFrame();
    // First a dry walk: every draw that reaches the target (its texture by cache key, place,
    // turn, tint, fill, clip) becomes an item with the pixels it may touch.
    const SDL_Rect screen{0, 0, Screen::Width(), Screen::Height()};
    _signature = kFnvSeed;
    Mix(_clear);
    Mix(static_cast<uint64_t>(static_cast<uint32_t>(screen.w)) << 32 | static_cast<uint32_t>(screen.h));
    Mix(_cache.ContentGeneration());
    const uint64_t frameKey = _signature;
    _signature = kFnvSeed;
    std::swap(_items, _lastItems);
    _items.clear();
    _clippedCounts.clear();
    _dry = true;
    _cache.SetLookOnly(true);
    // What an opaque draw over the whole window hides is not drawn now, nor kept for it: only
    // the textures from there up count as drawn (a covered scene's go in time, or at once when
    // over the budget).
    const auto touchFromTopCover = [&] {
        size_t top = 0;
        for (size_t i = _items.size(); i-- > 0;)
            if (Contains(_items[i].cover, screen)) {
                top = i;
                break;
            }
        for (size_t i = top; i < _items.size(); ++i)
            if (_items[i].key) _cache.Touch(*_items[i].key, _items[i].tint);
        return top;
    };
    // Pictures not made yet are first only counted: what the frame no longer draws makes room
    // before they are rasterised (a level coming in would otherwise rasterise its pictures
    // while the last one's are still held), then the walk is made again with them.
    _cache.SetDeferUnmade(true);
    {
        Painter dry(*this);
        DrawOrder::Walk(dry);
    }
    if (_cache.Deferred()) {
        touchFromTopCover();
        _cache.SetDeferUnmade(false);
        _cache.LetGoUndrawn();
        _items.clear();
        _clippedCounts.clear();
        _signature = kFnvSeed;
        Painter dry(*this);
        DrawOrder::Walk(dry);
    }
    _cache.SetDeferUnmade(false);
    _cache.SetLookOnly(false);
    _dry = false;
    {
        const size_t top = touchFromTopCover();
        const uint64_t scene = top < _items.size() && Contains(_items[top].cover, screen) ? _items[top].hash : 0;
        if (scene != _scene) _cache.SceneChanged();
        _scene = scene;
        _cache.LetGoUndrawn();
    }

    // What changed: the draws that differ between the two frames, their old and new places.
    // Draws that are the same, in the same order, paint the same pixels outside that area.
    SDL_Rect damage{};
    // Draws only added on top of an unchanged frame (a panel with its dimmed backdrop coming
    // up): the target already holds the frame below them, so they are drawn over it and
    // nothing under them is drawn again.
    size_t onTop = 0;
    const bool same = !_invalid && frameKey == _frameKey && _items.size() == _lastItems.size() &&
                      std::equal(_items.begin(), _items.end(), _lastItems.begin(), [](const Item& x, const Item& y) { return x.hash == y.hash; });
    if (same) {
        // Nothing changed: nothing drawn, on every renderer (the window keeps the last picture).
    } else if (_invalid || !_partial || frameKey != _frameKey) {
        damage = screen;
    } else if (_lastItems.size() < _items.size() &&
               std::equal(_lastItems.begin(), _lastItems.end(), _items.begin(), [](const Item& x, const Item& y) { return x.hash == y.hash; })) {
        onTop = _lastItems.size();
        for (size_t i = onTop; i < _items.size(); ++i) damage = Union(damage, _items[i].bounds);
        damage = Intersect(damage, screen);
    } else {
        const auto& a = _lastItems;
        const auto& b = _items;
        size_t head = 0;
        while (head < a.size() && head < b.size() && a[head].hash == b[head].hash) ++head;
        size_t tail = 0;
        while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail].hash == b[b.size() - 1 - tail].hash) ++tail;
        if (a.size() == b.size()) {
            for (size_t i = head; i < a.size() - tail; ++i)
                if (a[i].hash != b[i].hash) damage = Union(damage, Union(a[i].bounds, b[i].bounds));
        } else {
            for (size_t i = head; i < a.size() - tail; ++i) damage = Union(damage, a[i].bounds);
            for (size_t i = head; i < b.size() - tail; ++i) damage = Union(damage, b[i].bounds);
        }
        damage = Intersect(damage, screen);
        // A draw that must be painted whole grows the area to all of it (on screen), until
        // no draw is cut by its edge.
        for (bool grew = !Empty(damage); grew;) {
            grew = false;
            for (const Item& it : b) {
                if (!it.whole) continue;
                const SDL_Rect on = Intersect(it.bounds, screen);
                if (Empty(on) || !SDL_HasIntersection(&on, &damage) || Contains(damage, on)) continue;
                damage = Union(damage, on);
                grew = true;
            }
        }
    }
    _frameKey = frameKey;
    if (Empty(damage)) {
        _clips.clear();
        _cache.EndFrame();
        return false;
    }

    // Draws under the topmost opaque cover of the whole area are not drawn at all, and the
    // clear is needed only when there is no such cover.
    _firstVisible = 0;
    for (size_t i = _items.size(); i-- > 0;)
        if (Contains(_items[i].cover, damage)) {
            _firstVisible = i;
            break;
        }
    bool covered = !_items.empty() && Contains(_items[_firstVisible].cover, damage);
    if (!covered) _firstVisible = 0;
    if (onTop > 0) {
        _firstVisible = covered ? std::max(_firstVisible, onTop) : onTop;
        covered = true;  // by the last frame's picture: no clear
    }

    _stats = {};
    _damage = damage;
    _item = 0;
    _nextClipped = 0;
    if (!covered) {
        const SDL_Color c = ToSdl(_clear);
        SDL_RenderSetClipRect(_renderer, &damage);
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(_renderer, &damage);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        _stats.cleared = true;
    }
    _stats.painted = damage;
    Painter painter(*this);
    DrawOrder::Walk(painter);
    SDL_RenderSetClipRect(_renderer, nullptr);
    _cache.EndFrame();
    _invalid = false;
    ++_framesPainted;
    return true;
}

void Renderer::DrawTree(Node* root) {
    // Outside the frame's items: everything is drawn, nothing skipped.
    _items.clear();
    _item = 0;
    _firstVisible = 0;
    _damage = {0, 0, Screen::Width(), Screen::Height()};
    _invalid = true;
    Painter painter(*this);
    DrawOrder::WalkTree(root, painter);
    SDL_RenderSetClipRect(_renderer, nullptr);
}

void Renderer::ApplyClip(const Clip& clip) {
    if (_dry) return;  // each item carries its clip
    // Only the painted area is touched.
    const SDL_Rect r = clip.on ? Intersect(clip.rect, _damage) : _damage;
    SDL_RenderSetClipRect(_renderer, &r);
}

void Renderer::DrawClipped(Node* node, const Affine2& m) {
    const Clip& clip = _clips.back();
    if (clip.ovals.empty()) {
        DrawWidgets(node, m);
        return;
    }
    if (_dry) {
        const size_t before = _items.size();
        DrawWidgets(node, m);
        _clippedCounts.push_back(_items.size() - before);
        return;
    }
    // Every row draws the same items again: each row starts at the node's first one.
    const size_t first = _item;
    const size_t count = _nextClipped < _clippedCounts.size() ? _clippedCounts[_nextClipped] : 0;
    ++_nextClipped;
    // SDL clips to rectangles only: the rows are disjoint, so drawing the widgets once per row,
    // each clipped to the ellipse's span on that row, blends every pixel once.
    FrameStats once = _stats;
    bool drawn = false;
    for (int y = clip.rect.y; y < clip.rect.y + clip.rect.h; ++y) {
        float lo = static_cast<float>(clip.rect.x), hi = static_cast<float>(clip.rect.x + clip.rect.w);
        const float yc = static_cast<float>(y) + 0.5f;
        for (const Oval& o : clip.ovals) {
            const float dy = o.ry > 0.0f ? (yc - o.cy) / o.ry : 2.0f;
            if (dy * dy >= 1.0f) {
                hi = lo;
                break;
            }
            const float half = o.rx * std::sqrt(1.0f - dy * dy);
            lo = std::max(lo, o.cx - half);
            hi = std::min(hi, o.cx + half);
        }
        const int x0 = static_cast<int>(std::lround(lo)), x1 = static_cast<int>(std::lround(hi));
        if (x1 <= x0) continue;
        const SDL_Rect row = Intersect(SDL_Rect{x0, y, x1 - x0, 1}, _damage);
        if (Empty(row)) continue;
        SDL_RenderSetClipRect(_renderer, &row);
        _item = first;
        DrawWidgets(node, m);
        if (!drawn) once = _stats;
        drawn = true;
    }
    _stats = once;  // counted once, as drawn once
    _item = first + count;
    ApplyClip(clip);
}

void Renderer::DrawWidgets(Node* node, const Affine2& m) {
    for (const auto& c : node->Components()) {
        if (c->IsRemoved() || !c->Enabled()) continue;
        if (auto* image = dynamic_cast<const Image*>(c.get())) {
            DrawImage(*image, *node, m);
        } else if (auto* text = dynamic_cast<const Text*>(c.get())) {
            DrawText(*text, *node, m);
        } else if (auto* line = dynamic_cast<const LineRenderer*>(c.get())) {
            DrawLine(*line, *node);
        }
    }
}

void Renderer::DrawTexture(const TextureCache::Block& white, Vec2 centre, float w, float h, const Affine2& m, Color tint) {
    const bool flippedOrTurned = m.a * m.d - m.b * m.c < 0.0f || std::abs(m.RotationDegrees()) >= 1e-3f;
    if (_dry && !_inLine) {
        // The key names the pixels (source, size, text); the pointer alone could be reused.
        Mix(static_cast<uint64_t>(white.key ? std::hash<std::string_view>{}(*white.key) : reinterpret_cast<uintptr_t>(white.texture)));
        for (float f : {centre.x, centre.y, w, h}) Mix(f);
        Mix(m);
        Mix(tint);
        SDL_Rect bounds, cover{};
        if (!flippedOrTurned) {
            bounds = Around(centre.x - w * 0.5f, centre.y - h * 0.5f, centre.x + w * 0.5f, centre.y + h * 0.5f, 2);
            if (white.opaque && ToSdl(tint).a == 255) cover = Inside(centre.x - w * 0.5f, centre.y - h * 0.5f, centre.x + w * 0.5f, centre.y + h * 0.5f);
        } else {
            const float rad = m.RotationDegrees() * 3.14159265f / 180.0f;
            const float ex = std::abs(w * 0.5f * std::cos(rad)) + std::abs(h * 0.5f * std::sin(rad));
            const float ey = std::abs(w * 0.5f * std::sin(rad)) + std::abs(h * 0.5f * std::cos(rad));
            bounds = Around(centre.x - ex, centre.y - ey, centre.x + ex, centre.y + ey, 3);
        }
        // A copy at its own size on whole pixels is a plain blit, safe to cut.
        const float x0 = centre.x - w * 0.5f, y0 = centre.y - h * 0.5f;
        const bool plain = !flippedOrTurned && std::abs(w - static_cast<float>(white.w)) < 1e-3f &&
                           std::abs(h - static_cast<float>(white.h)) < 1e-3f && std::abs(x0 - std::round(x0)) < 1e-3f &&
                           std::abs(y0 - std::round(y0)) < 1e-3f;
        _tint = ToSdl(tint);
        Emit(bounds, cover, !plain, white.key);
        return;
    }
    if (_dry) return;
    if (!_inLine && !NextVisible()) return;
    SDL_Color c = ToSdl(tint);
    TextureCache::Block block = white;
    if (_cache.BakesTints() && (c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255)) {
        block = _cache.Tinted(white, c);
        if (block.texture != white.texture) c = {255, 255, 255, 255};
    }
    SDL_Texture* texture = block.texture;
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    const SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    const bool flipped = m.a * m.d - m.b * m.c < 0.0f;
    const float angle = m.RotationDegrees();
    if (!flipped && std::abs(angle) < 1e-3f) {
        SDL_SetTextureBlendMode(texture, block.opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(_renderer, texture, nullptr, &dst);
    } else {
        // A turned texture has empty corners, so it always blends.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        // The canvas turns counter-clockwise with y up; SDL turns clockwise with y down.
        SDL_RenderCopyExF(_renderer, texture, nullptr, &dst, -angle, nullptr, flipped ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    }
}

bool Renderer::BlendIntoTarget(const SDL_FRect& r, SDL_Color c) {
    if (!_partial) return false;
    SDL_Surface* target = _target;
    if (!target)
        if (SDL_Window* window = SDL_RenderGetWindow(_renderer)) target = SDL_GetWindowSurface(window);
    if (!target) return false;
    // The pixels SDL's software renderer fills for this rectangle: corner and size cut to whole
    // pixels (at least one), then clipped.
    SDL_Rect px{static_cast<int>(r.x), static_cast<int>(r.y), std::max(static_cast<int>(r.w), 1), std::max(static_cast<int>(r.h), 1)};
    if (SDL_RenderIsClipEnabled(_renderer)) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(_renderer, &clip);
        px = Intersect(px, clip);
    }
    px = Intersect(px, SDL_Rect{0, 0, target->w, target->h});
    // What SDL has queued so far must be in the pixels before blending over them.
    SDL_RenderFlush(_renderer);
    return _blend.Fill(target, px, c);
}

void Renderer::FillQuad(const Affine2& m, Vec2 lo, Vec2 hi, Color color) {
    const SDL_Color c = ToSdl(color);
    if (c.a == 0) return;
    if (_dry) {
        Mix(m);
        for (float f : {lo.x, lo.y, hi.x, hi.y}) Mix(f);
        Mix(color);
        const Vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const Vec2& k : corners) {
            const Vec2 q = Screen::WorldToScreen(m.Apply(k));
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
        const bool straight = std::abs(m.b) < 1e-6f && std::abs(m.c) < 1e-6f;
        Emit(Around(x0, y0, x1, y1, 2), straight && c.a == 255 ? Inside(x0, y0, x1, y1) : SDL_Rect{});
        return;
    }
    if (!NextVisible()) return;
    if (std::abs(m.b) < 1e-6f && std::abs(m.c) < 1e-6f) {
        const Vec2 a = Screen::WorldToScreen(m.Apply(lo)), b = Screen::WorldToScreen(m.Apply(hi));
        const SDL_FRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
        if (c.a != 255 && BlendIntoTarget(r, c)) return;
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
        // Opaque fills skip blending: on the software renderer that is the difference between
        // a memset and a per-pixel blend.
        SDL_SetRenderDrawBlendMode(_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderFillRectF(_renderer, &r);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        return;
    }
    const Vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 q = Screen::WorldToScreen(m.Apply(corners[i]));
        v[i] = {{q.x, q.y}, c, {0, 0}};
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(_renderer, nullptr, v, 4, idx, 6);
}

void Renderer::DrawImage(const Image& image, const Node& node, const Affine2& m) {
    Color tint = image.GetColor();
    if (auto* button = node.GetComponent<Button>(); button && button->Enabled()) tint = Multiply(tint, button->TintMultiplier());
    if (tint.a <= 0.0f) return;
    const float s = Screen::Scale();
    const Vec2 scale = m.ScaleFactors();
    const Vec2 size = node.Size();
    const float pw = size.x * scale.x * s, ph = size.y * scale.y * s;
    if (pw < 0.5f || ph < 0.5f) return;
    ++_stats.images;
    const Vec2 centre = Screen::WorldToScreen(m.Apply({0, 0}));
    const bool exact = IsUnit(scale);
    // Outside the painted area or under its cover: not fetched, so not made.
    if (!_dry && !_inLine && _item < _items.size() && (_item < _firstVisible || !SDL_HasIntersection(&_items[_item].bounds, &_damage))) {
        NextVisible();
        return;
    }
    TextureCache::Block block;
    if (!image.Sprite().empty()) {
        block = _cache.Sprite(image.Sprite(), RasterSize(pw, exact), RasterSize(ph, exact));
    } else if (image.GetShape() != Image::Shape::Rect && size.x > 0.0f && size.y > 0.0f) {
        const int rw = RasterSize(pw, exact);
        block = _cache.Shape(image.GetShape(), size, image.Radius(), rw, std::max(1, static_cast<int>(std::lround(rw * size.y / size.x))));
    }
    if (block.Usable()) {
        DrawTexture(block, centre, pw, ph, m, tint);
    } else {
        FillQuad(m, size * -0.5f, size * 0.5f, tint);
    }
}

void Renderer::DrawText(const Text& text, const Node& node, const Affine2& m) {
    if (text.GetText().empty() || text.GetColor().a <= 0.0f) return;
    const float s = Screen::Scale();
    const int px = static_cast<int>(std::lround(text.FontSize() * s));
    if (px < 1) return;
    const Vec2 size = node.Size();
    const int wrap = text.Wrap() ? std::max(1, static_cast<int>(std::lround(size.x * s))) : 0;
    const TextureCache::Block block = _cache.TextBlock(text.GetText(), text.Font(), px, wrap, text.GetAlign());
    if (!block.texture) {
        // No font at all: a faint block where the text would be.
        Color c = text.GetColor();
        c.a *= 0.25f;
        FillQuad(m, size * -0.5f, size * 0.5f, c);
        return;
    }
    ++_stats.texts;
    // Texts are rasterised at the canvas scale only; a scaled node stretches the block.
    const float bw = static_cast<float>(block.w) / s, bh = static_cast<float>(block.h) / s;
    Vec2 local{0, 0};
    switch (text.GetAlign()) {
        case Text::Align::Left: local.x = -size.x * 0.5f + bw * 0.5f; break;
        case Text::Align::Center: break;
        case Text::Align::Right: local.x = size.x * 0.5f - bw * 0.5f; break;
    }
    switch (text.GetVAlign()) {
        case Text::VAlign::Top: local.y = size.y * 0.5f - bh * 0.5f; break;
        case Text::VAlign::Middle: break;
        case Text::VAlign::Bottom: local.y = -size.y * 0.5f + bh * 0.5f; break;
    }
    const Vec2 scale = m.ScaleFactors();
    const float w = static_cast<float>(block.w) * scale.x, h = static_cast<float>(block.h) * scale.y;
    if (w < 0.5f || h < 0.5f) return;
    DrawTexture(block, Screen::WorldToScreen(m.Apply(local)), w, h, m, text.GetColor());
}

void Renderer::DrawLine(const LineRenderer& line, const Node&) {
    const auto& pts = line.Positions();
    if (pts.empty() || line.GetColor().a <= 0.0f || line.Width() <= 0.0f) return;
    const Node* frame = line.Frame();
    if (!frame) return;
    const Affine2 m = frame->LocalToWorld();
    const float half = line.Width() * Screen::Scale() * 0.5f;
    const SDL_Color c = ToSdl(line.GetColor());
    ++_stats.lines;

    std::vector<Vec2> screen;
    screen.reserve(pts.size());
    for (const Vec3& p : pts) screen.push_back(Screen::WorldToScreen(m.Apply({p.x, p.y})));
    if (_dry) {
        Mix(uint64_t{0x11AE});
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const Vec2& q : screen) {
            Mix(q.x);
            Mix(q.y);
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
        Mix(half);
        Mix(line.GetColor());
        Emit(Around(x0 - half, y0 - half, x1 + half, y1 + half, 3), {}, true);
        return;
    }
    if (!NextVisible()) return;

    _vertices.clear();
    _indices.clear();
    auto vertex = [&](Vec2 q) {
        _vertices.push_back({{q.x, q.y}, c, {0, 0}});
        return static_cast<int>(_vertices.size() - 1);
    };
    for (size_t i = 0; i + 1 < screen.size(); ++i) {
        const Vec2 a = screen[i], b = screen[i + 1];
        const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        if (len < 1e-4f) continue;
        if (std::abs(dx) < 1e-3f || std::abs(dy) < 1e-3f) {
            // Straight across or down: a filled rectangle, much cheaper than triangles.
            const SDL_FRect r{std::min(a.x, b.x) - (std::abs(dy) < 1e-3f ? 0.0f : half),
                              std::min(a.y, b.y) - (std::abs(dy) < 1e-3f ? half : 0.0f),
                              std::abs(dx) < 1e-3f ? half * 2.0f : std::abs(dx), std::abs(dy) < 1e-3f ? half * 2.0f : std::abs(dy)};
            SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(_renderer, &r);
            continue;
        }
        const Vec2 n{-dy / len * half, dx / len * half};
        const int i0 = vertex(a + n), i1 = vertex(b + n), i2 = vertex(b - n), i3 = vertex(a - n);
        _indices.insert(_indices.end(), {i0, i1, i2, i0, i2, i3});
    }
    if (!_indices.empty())
        SDL_RenderGeometry(_renderer, nullptr, _vertices.data(), static_cast<int>(_vertices.size()), _indices.data(),
                           static_cast<int>(_indices.size()));
    // Round joints and ends: a disc texture is far cheaper than many small triangles.
    const float diameter = half * 2.0f;
    const int px = std::max(1, static_cast<int>(std::lround(diameter)));
    const TextureCache::Block disc = _cache.Shape(Image::Shape::Circle, {diameter, diameter}, 0.0f, px, px);
    if (!disc.texture) return;
    // The discs are part of the line's one item.
    _inLine = true;
    for (const Vec2& q : screen) DrawTexture(disc, q, diameter, diameter, Affine2{}, line.GetColor());
    _inLine = false;
}

}  // namespace engine
