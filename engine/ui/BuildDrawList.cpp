#include "engine/ui/BuildDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/DrawOrder.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextureCache.h"

namespace engine {
namespace {

constexpr uint64_t kFnvSeed = 1469598103934665603ull;
// Mixed into the hash of a draw whose texture is not made yet.
constexpr uint64_t kWaitingMark = 0x3A17'1E55ull;

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A picture is rasterised once, at its design size on the fitted canvas (RasterSize): a scale
// tween, a flip or a turn draws that texture scaled or turned, never a new raster per animated size.
bool IsUnit(Vec2 scale) { return std::abs(scale.x - 1.0f) < 1e-4f && std::abs(scale.y - 1.0f) < 1e-4f; }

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

// Records one walk: the clip of the current subtree, and each draw's hash as it is made.
class Builder : public DrawOrder::Visitor {
public:
    Builder(DrawList& list, TextureCache& cache) : _list(list), _cache(cache) {}

    void BeginLayer() override { _stack.assign(1, 0); }
    bool Enter(Node* node, const Affine2& m) override {
        ++_list.nodes;
        if (auto* mask = node->GetComponent<Mask>(); mask && mask->Enabled()) {
            const Node* clipNode = mask->ClipNode();
            if (!clipNode) return false;  // its window is gone or hidden
            const PixelRect r = Screen::ScreenRect(clipNode);
            SDL_Rect mine{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)), 0, 0};
            mine.w = static_cast<int>(std::ceil(r.x + r.w)) - mine.x;
            mine.h = static_cast<int>(std::ceil(r.y + r.h)) - mine.y;
            const DrawClip outer = _list.clips[_stack.back()];
            if (outer.on) {
                mine = rect::Intersect(outer.rect, mine);
                if (rect::Empty(mine)) return false;  // nothing of the subtree shows
            }
            if (mine.w <= 0 || mine.h <= 0) return false;
            DrawClip clip{true, mine, static_cast<uint32_t>(_list.ovals.size()), 0};
            for (uint32_t i = outer.ovalBegin; i < outer.ovalEnd; ++i) _list.ovals.push_back(_list.ovals[i]);
            if (mask->GetShape() == Mask::Shape::Circle) _list.ovals.push_back({r.x + r.w * 0.5f, r.y + r.h * 0.5f, r.w * 0.5f, r.h * 0.5f});
            clip.ovalEnd = static_cast<uint32_t>(_list.ovals.size());
            _list.clips.push_back(clip);
            _stack.push_back(static_cast<uint32_t>(_list.clips.size() - 1));
            _owners.push_back(node);
        }
        for (const auto& c : node->Components()) {
            if (c->IsRemoved() || !c->Enabled()) continue;
            if (auto* image = dynamic_cast<const Image*>(c.get())) {
                AddImage(*image, *node, m);
            } else if (auto* text = dynamic_cast<const Text*>(c.get())) {
                AddText(*text, *node, m);
            } else if (auto* line = dynamic_cast<const LineRenderer*>(c.get())) {
                AddLine(*line);
            }
        }
        return true;
    }
    void Leave(Node* node) override {
        if (_stack.size() > 1 && !_owners.empty() && _owners.back() == node) {
            _stack.pop_back();
            _owners.pop_back();
        }
    }

private:
    void Mix(uint64_t v) { _hash = (_hash ^ v) * 1099511628211ull; }
    void Mix(float f) {
        // memcpy rather than std::bit_cast: the web build's library predates it.
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        Mix(static_cast<uint64_t>(bits));
    }
    void Mix(const Affine2& m) {
        for (float f : {m.a, m.b, m.c, m.d, m.tx, m.ty}) Mix(f);
    }
    void Mix(Color c) {
        for (float f : {c.r, c.g, c.b, c.a}) Mix(f);
    }

    // Ends the item being recorded: cut to its clip, its hash sealed with the clip's.
    void Emit(DrawItem item) {
        const uint32_t index = _stack.back();
        const DrawClip& clip = _list.clips[index];
        if (clip.on) {
            Mix(uint64_t{1});
            for (int v : {clip.rect.x, clip.rect.y, clip.rect.w, clip.rect.h}) Mix(static_cast<uint64_t>(static_cast<uint32_t>(v)));
            for (uint32_t i = clip.ovalBegin; i < clip.ovalEnd; ++i)
                for (float f : {_list.ovals[i].cx, _list.ovals[i].cy, _list.ovals[i].rx, _list.ovals[i].ry}) Mix(f);
            item.bounds = rect::Intersect(item.bounds, clip.rect);
            item.cover = clip.Oval() ? SDL_Rect{} : rect::Intersect(item.cover, clip.rect);
        }
        item.clip = index;
        item.coversWindow = rect::Contains(item.cover, _list.screen);
        // Not painted yet, it hides nothing now; what it will hide is not kept for this frame.
        if (item.waiting) item.cover = {};
        item.hash = _hash;
        _hash = kFnvSeed;
        _list.items.push_back(item);
    }

    // A texture centred on the screen point, w x h pixels, turned like the transform.
    void AddTexture(const TextureCache::Look& look, DrawKind kind, Vec2 centre, float w, float h, const Affine2& m, Color tint) {
        DrawItem item;
        item.kind = kind;
        item.key = look.key;
        item.texW = look.w, item.texH = look.h, item.opaque = look.opaque;
        item.unknown = look.state == TextureCache::Look::State::Unknown;
        item.waiting = look.waiting;
        item.flip = m.a * m.d - m.b * m.c < 0.0f;
        item.angle = m.RotationDegrees();
        item.tint = ToSdl(tint);
        item.dst = {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
        const bool flippedOrTurned = item.flip || std::abs(item.angle) >= 1e-3f;
        // A quarter turn or a mirror on a cache that makes turned copies lands as a plain
        // rectangle (w and h swapped by an odd number of quarters).
        const int quarters = flippedOrTurned && _cache.BakesTints() ? TextureCache::QuarterTurns(item.angle) : -1;
        const bool across = quarters % 2 == 1;
        const float rw = across ? h : w, rh = across ? w : h;
        Mix(look.key.hash);
        for (float f : {centre.x, centre.y, w, h}) Mix(f);
        Mix(m);
        Mix(tint);
        if (item.waiting) Mix(kWaitingMark);
        const float x0 = centre.x - rw * 0.5f, y0 = centre.y - rh * 0.5f;
        if (!flippedOrTurned || quarters >= 0) {
            item.bounds = Around(x0, y0, x0 + rw, y0 + rh, 2);
            if (item.opaque && item.tint.a == 255) item.cover = Inside(x0, y0, x0 + rw, y0 + rh);
        } else {
            const float rad = item.angle * 3.14159265f / 180.0f;
            const float ex = std::abs(w * 0.5f * std::cos(rad)) + std::abs(h * 0.5f * std::sin(rad));
            const float ey = std::abs(w * 0.5f * std::sin(rad)) + std::abs(h * 0.5f * std::cos(rad));
            item.bounds = Around(centre.x - ex, centre.y - ey, centre.x + ex, centre.y + ey, 3);
        }
        // A copy at its own size is a plain blit, safe to cut: the software renderer cuts a
        // copy's place and size to whole pixels (towards zero), so one at a half-pixel place
        // lands unscaled one pixel over, never resampled. One never made may come out at
        // another size.
        const bool plain = (!flippedOrTurned || quarters >= 0) && static_cast<int>(rw) == (across ? look.h : look.w) &&
                           static_cast<int>(rh) == (across ? look.w : look.h);
        // Not painted yet: nothing of it to keep whole (it is painted whole when it comes).
        item.whole = !item.waiting && (!plain || item.unknown);
        Emit(item);
    }

    void AddFill(const Affine2& m, Vec2 lo, Vec2 hi, Color color) {
        DrawItem item;
        item.kind = DrawKind::Fill;
        item.tint = ToSdl(color);
        if (item.tint.a == 0) return;
        Mix(m);
        for (float f : {lo.x, lo.y, hi.x, hi.y}) Mix(f);
        Mix(color);
        const Vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        item.first = static_cast<uint32_t>(_list.vertices.size());
        for (const Vec2& k : corners) {
            const Vec2 q = Screen::WorldToScreen(m.Apply(k));
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
            _list.vertices.push_back({q.x, q.y});
        }
        item.count = 4;
        item.straight = std::abs(m.b) < 1e-6f && std::abs(m.c) < 1e-6f;
        if (item.straight) {
            const Vec2 a = Screen::WorldToScreen(m.Apply(lo)), b = Screen::WorldToScreen(m.Apply(hi));
            item.dst = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
        }
        item.bounds = Around(x0, y0, x1, y1, 2);
        if (item.straight && item.tint.a == 255) item.cover = Inside(x0, y0, x1, y1);
        Emit(item);
    }

    void AddImage(const Image& image, const Node& node, const Affine2& m) {
        Color tint = image.GetColor();
        if (auto* button = node.GetComponent<Button>(); button && button->Enabled()) tint = Multiply(tint, button->TintMultiplier());
        if (tint.a <= 0.0f) return;
        const float s = Screen::Scale();
        const Vec2 scale = m.ScaleFactors();
        const Vec2 size = node.Size();
        float pw = size.x * scale.x * s, ph = size.y * scale.y * s;
        if (pw < 0.5f || ph < 0.5f) return;
        ++_list.images;
        const int rw = RasterSize(size.x * s), rh = RasterSize(size.y * s);
        // Unscaled: drawn at exactly its raster's size, a plain copy.
        if (IsUnit(scale)) pw = static_cast<float>(rw), ph = static_cast<float>(rh);
        TextureCache::Look look;
        DrawKind kind = DrawKind::Sprite;
        if (!image.Sprite().empty()) {
            look = _cache.LookSprite(image.Sprite(), rw, rh);
        } else if (image.GetShape() != Image::Shape::Rect && size.x > 0.0f && size.y > 0.0f) {
            look = _cache.LookShape(image.GetShape(), size, image.Radius(), rw, rh);
            kind = DrawKind::Shape;
        }
        if (look.state != TextureCache::Look::State::Missing) {
            AddTexture(look, kind, Screen::WorldToScreen(m.Apply({0, 0})), pw, ph, m, tint);
        } else {
            AddFill(m, size * -0.5f, size * 0.5f, tint);
        }
    }

    void AddText(const Text& text, const Node& node, const Affine2& m) {
        if (text.GetText().empty() || text.GetColor().a <= 0.0f) return;
        const float s = Screen::Scale();
        const int px = Text::PixelSize(text.FontSize(), s);
        if (px < 1) return;
        const Vec2 size = node.Size();
        const int wrap = Text::WrapPixels(text.Wrap(), size.x, s);
        const TextureCache::Look look = _cache.LookText(text.GetText(), text.Font(), px, wrap, text.GetAlign());
        if (look.state == TextureCache::Look::State::Missing) {
            // No font at all: a faint block where the text would be.
            Color c = text.GetColor();
            c.a *= 0.25f;
            AddFill(m, size * -0.5f, size * 0.5f, c);
            return;
        }
        ++_list.texts;
        // Texts are rasterised at the canvas scale only; a scaled node stretches the block.
        const float bw = static_cast<float>(look.w) / s, bh = static_cast<float>(look.h) / s;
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
        const float w = static_cast<float>(look.w) * scale.x, h = static_cast<float>(look.h) * scale.y;
        if (w < 0.5f || h < 0.5f) return;
        AddTexture(look, DrawKind::Text, Screen::WorldToScreen(m.Apply(local)), w, h, m, text.GetColor());
    }

    void AddLine(const LineRenderer& line) {
        const auto& pts = line.Positions();
        if (pts.empty() || line.GetColor().a <= 0.0f || line.Width() <= 0.0f) return;
        const Node* frame = line.Frame();
        if (!frame) return;
        const Affine2 m = frame->LocalToWorld();
        DrawItem item;
        item.kind = DrawKind::Line;
        item.half = line.Width() * Screen::Scale() * 0.5f;
        item.tint = ToSdl(line.GetColor());
        ++_list.lines;
        Mix(uint64_t{0x11AE});
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        item.first = static_cast<uint32_t>(_list.vertices.size());
        for (const Vec3& p : pts) {
            const Vec2 q = Screen::WorldToScreen(m.Apply({p.x, p.y}));
            _list.vertices.push_back({q.x, q.y});
            Mix(q.x);
            Mix(q.y);
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
        item.count = static_cast<uint32_t>(pts.size());
        Mix(item.half);
        Mix(line.GetColor());
        // Round joints and ends: discs of the line's width.
        const float diameter = item.half * 2.0f;
        const int px = std::max(1, static_cast<int>(std::lround(diameter)));
        const TextureCache::Look disc = _cache.LookShape(Image::Shape::Circle, {diameter, diameter}, 0.0f, px, px);
        item.key = disc.key;
        item.texW = disc.w, item.texH = disc.h;
        item.unknown = disc.state == TextureCache::Look::State::Unknown;
        item.waiting = disc.waiting;
        if (item.waiting) Mix(kWaitingMark);
        item.bounds = Around(x0 - item.half, y0 - item.half, x1 + item.half, y1 + item.half, 3);
        item.whole = true;
        Emit(item);
    }

    DrawList& _list;
    TextureCache& _cache;
    std::vector<uint32_t> _stack{0};     // clip of each open masked subtree
    std::vector<const Node*> _owners;    // the mask node of each
    uint64_t _hash = kFnvSeed;
};

}  // namespace

void BuildDrawList(DrawList& list, TextureCache& cache, SDL_Color clear, Node* root) {
    list.Clear();
    list.screen = {0, 0, Screen::Width(), Screen::Height()};
    list.clear = clear;
    uint64_t key = kFnvSeed;
    for (uint64_t v : {uint64_t{clear.r}, uint64_t{clear.g}, uint64_t{clear.b}, uint64_t{clear.a},
                       static_cast<uint64_t>(static_cast<uint32_t>(list.screen.w)) << 32 | static_cast<uint32_t>(list.screen.h),
                       cache.ContentGeneration()})
        key = (key ^ v) * 1099511628211ull;
    list.frameKey = key;
    Builder builder(list, cache);
    if (root) DrawOrder::WalkTree(root, builder);
    else DrawOrder::Walk(builder);
}

}  // namespace engine
