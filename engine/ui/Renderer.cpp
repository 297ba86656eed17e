#include "engine/ui/Renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/FileResolver.h"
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

Renderer::Renderer(SDL_Renderer* renderer) : _renderer(renderer), _cache(renderer, IsSoftware(renderer)) {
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

void Renderer::Mix(float f) { Mix(static_cast<uint64_t>(std::bit_cast<uint32_t>(f))); }
void Renderer::Mix(const Affine2& m) {
    for (float f : {m.a, m.b, m.c, m.d, m.tx, m.ty}) Mix(f);
}
void Renderer::Mix(Color c) {
    for (float f : {c.r, c.g, c.b, c.a}) Mix(f);
}

bool Renderer::DrawScene() {
    ++_framesDrawn;
    _cache.BeginFrame();
    // First a dry walk: everything that reaches the target (textures by their cache key,
    // places, turns, tints, fills, clips) goes into a signature. The same signature as the
    // last painted frame means the same pixels.
    _dry = true;
    _signature = 1469598103934665603ull;
    Mix(_clear);
    Mix(static_cast<uint64_t>(Screen::Width()) << 32 | static_cast<uint64_t>(Screen::Height()));
    Mix(FileResolver::Generation());
    {
        Painter dry(*this);
        DrawOrder::Walk(dry);
    }
    _dry = false;
    if (!_invalid && _signature == _lastSignature) {
        _clips.clear();
        _cache.EndFrame();
        return false;
    }
    const SDL_Color c = ToSdl(_clear);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(_renderer);
    _stats = {};
    Painter painter(*this);
    DrawOrder::Walk(painter);
    SDL_RenderSetClipRect(_renderer, nullptr);
    _cache.EndFrame();
    _lastSignature = _signature;
    _invalid = false;
    ++_framesPainted;
    return true;
}

void Renderer::DrawTree(Node* root) {
    Painter painter(*this);
    DrawOrder::WalkTree(root, painter);
    SDL_RenderSetClipRect(_renderer, nullptr);
}

void Renderer::ApplyClip(const Clip& clip) {
    if (_dry) {
        Mix(uint64_t{clip.on ? 1u : 0u});
        for (int v : {clip.rect.x, clip.rect.y, clip.rect.w, clip.rect.h}) Mix(static_cast<uint64_t>(static_cast<uint32_t>(v)));
        return;
    }
    SDL_RenderSetClipRect(_renderer, clip.on ? &clip.rect : nullptr);
}

void Renderer::DrawClipped(Node* node, const Affine2& m) {
    const Clip& clip = _clips.back();
    if (_dry) {
        for (const Oval& o : clip.ovals)
            for (float f : {o.cx, o.cy, o.rx, o.ry}) Mix(f);
        DrawWidgets(node, m);
        return;
    }
    if (clip.ovals.empty()) {
        DrawWidgets(node, m);
        return;
    }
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
        const SDL_Rect row{x0, y, x1 - x0, 1};
        SDL_RenderSetClipRect(_renderer, &row);
        DrawWidgets(node, m);
        if (!drawn) once = _stats;
        drawn = true;
    }
    _stats = once;  // counted once, as drawn once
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
    if (_dry) {
        // The key names the pixels (source, size, text); the pointer alone could be reused.
        Mix(white.key ? std::hash<std::string_view>{}(*white.key) : reinterpret_cast<uintptr_t>(white.texture));
        for (float f : {centre.x, centre.y, w, h}) Mix(f);
        Mix(m);
        Mix(tint);
        return;
    }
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

void Renderer::FillQuad(const Affine2& m, Vec2 lo, Vec2 hi, Color color) {
    const SDL_Color c = ToSdl(color);
    if (c.a == 0) return;
    if (_dry) {
        Mix(m);
        for (float f : {lo.x, lo.y, hi.x, hi.y}) Mix(f);
        Mix(color);
        return;
    }
    if (std::abs(m.b) < 1e-6f && std::abs(m.c) < 1e-6f) {
        const Vec2 a = Screen::WorldToScreen(m.Apply(lo)), b = Screen::WorldToScreen(m.Apply(hi));
        const SDL_FRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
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
    TextureCache::Block block;
    if (!image.Sprite().empty()) {
        block = _cache.Sprite(image.Sprite(), RasterSize(pw, exact), RasterSize(ph, exact));
    } else if (image.GetShape() != Image::Shape::Rect && size.x > 0.0f && size.y > 0.0f) {
        const int rw = RasterSize(pw, exact);
        block = _cache.Shape(image.GetShape(), size, image.Radius(), rw, std::max(1, static_cast<int>(std::lround(rw * size.y / size.x))));
    }
    if (block.texture) {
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
        for (const Vec2& q : screen) {
            Mix(q.x);
            Mix(q.y);
        }
        Mix(half);
        Mix(line.GetColor());
        return;
    }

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
    for (const Vec2& q : screen) DrawTexture(disc, q, diameter, diameter, Affine2{}, line.GetColor());
}

}  // namespace engine
