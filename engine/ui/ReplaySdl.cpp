#include "engine/ui/ReplaySdl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/BlendFill.h"
#include "engine/ui/TextureCache.h"

namespace engine {
namespace {

class Replay {
public:
    Replay(const DrawList& list, const Damage& damage, TextureCache& cache, SDL_Renderer* renderer, ReplayTarget target)
        : _list(list), _damage(damage), _cache(cache), _r(renderer), _target(target) {}

    int Run() {
        if (_damage.Empty()) return 0;
        if (_damage.clear) {
            const SDL_Color c = _list.clear;
            SDL_RenderSetClipRect(_r, &_damage.rect);
            SDL_SetRenderDrawColor(_r, c.r, c.g, c.b, c.a);
            SDL_SetRenderDrawBlendMode(_r, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(_r, &_damage.rect);
            SDL_SetRenderDrawBlendMode(_r, SDL_BLENDMODE_BLEND);
        }
        int skipped = Area(_damage.rect, _damage.firstVisible);
        for (size_t k = 0; k < _damage.overs; ++k) Area(_damage.over[k].rect, _damage.over[k].firstVisible);
        SDL_RenderSetClipRect(_r, nullptr);
        return skipped;
    }

private:
    // Paints the items from `first` up that reach the area; the count of those left out.
    int Area(const SDL_Rect& area, size_t first) {
        _area = area;
        _first = first;
        const auto& items = _list.items;
        int skipped = 0;
        for (size_t i = 0; i < items.size();) {
            const DrawClip& clip = _list.clips[items[i].clip];
            if (!clip.Oval()) {
                if (Visible(i)) {
                    const SDL_Rect r = clip.on ? rect::Intersect(clip.rect, _area) : _area;
                    SDL_RenderSetClipRect(_r, &r);
                    Paint(items[i]);
                } else {
                    ++skipped;
                }
                ++i;
                continue;
            }
            // The run of items under this elliptical clip, painted row by row.
            size_t end = i;
            while (end < items.size() && items[end].clip == items[i].clip) ++end;
            for (size_t k = i; k < end; ++k) skipped += !Visible(k);
            PaintRows(clip, i, end);
            i = end;
        }
        return skipped;
    }

    bool Visible(size_t i) const { return i >= _first && rect::Overlap(_list.items[i].bounds, _area); }

    void PaintRows(const DrawClip& clip, size_t first, size_t end) {
        for (int y = clip.rect.y; y < clip.rect.y + clip.rect.h; ++y) {
            float lo = static_cast<float>(clip.rect.x), hi = static_cast<float>(clip.rect.x + clip.rect.w);
            const float yc = static_cast<float>(y) + 0.5f;
            for (uint32_t o = clip.ovalBegin; o < clip.ovalEnd; ++o) {
                const DrawOval& oval = _list.ovals[o];
                const float dy = oval.ry > 0.0f ? (yc - oval.cy) / oval.ry : 2.0f;
                if (dy * dy >= 1.0f) {
                    hi = lo;
                    break;
                }
                const float half = oval.rx * std::sqrt(1.0f - dy * dy);
                lo = std::max(lo, oval.cx - half);
                hi = std::min(hi, oval.cx + half);
            }
            const int x0 = static_cast<int>(std::lround(lo)), x1 = static_cast<int>(std::lround(hi));
            if (x1 <= x0) continue;
            const SDL_Rect row = rect::Intersect(SDL_Rect{x0, y, x1 - x0, 1}, _area);
            if (rect::Empty(row)) continue;
            SDL_RenderSetClipRect(_r, &row);
            for (size_t k = first; k < end; ++k)
                if (Visible(k)) Paint(_list.items[k]);
        }
    }

    void Paint(const DrawItem& item) {
        switch (item.kind) {
            case DrawKind::Sprite:
            case DrawKind::Shape:
            case DrawKind::Text: {
                if (item.waiting) break;  // painted when its texture comes
                // A quarter turn or a mirror is a turned copy of the texture, made once, drawn plain.
                const int quarters = item.flip || std::abs(item.angle) >= 1e-3f ? TextureCache::QuarterTurns(item.angle) : -1;
                if (const TextureCache::Drawn drawn = _cache.ForDraw(item.key, quarters, item.flip, item.tint); drawn.block.texture)
                    Copy(drawn, quarters, item.dst, item.angle, item.flip, item.tint);
                break;
            }
            case DrawKind::Fill: Fill(item); break;
            case DrawKind::Line: Line(item); break;
        }
    }

    void Copy(const TextureCache::Drawn& drawn, int quarters, SDL_FRect dst, float angle, bool flipped, SDL_Color c) {
        const TextureCache::Block& block = drawn.block;
        if (drawn.turned) {
            angle = 0.0f;
            flipped = false;
            if (quarters % 2 == 1) dst = {dst.x + (dst.w - dst.h) * 0.5f, dst.y + (dst.h - dst.w) * 0.5f, dst.h, dst.w};
        }
        if (drawn.tinted) c = {255, 255, 255, 255};
        SDL_Texture* texture = block.texture;
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        if (!flipped && std::abs(angle) < 1e-3f) {
            SDL_SetTextureBlendMode(texture, block.opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderCopyF(_r, texture, nullptr, &dst);
        } else {
            // A turned texture has empty corners, so it always blends.
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            // The canvas turns counter-clockwise with y up; SDL turns clockwise with y down.
            SDL_RenderCopyExF(_r, texture, nullptr, &dst, -angle, nullptr, flipped ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        }
    }

    // A translucent straight fill blended by BlendFill into the target; false: SDL draws it.
    bool BlendIntoTarget(const SDL_FRect& r, SDL_Color c) {
        SDL_Surface* target = _target.surface;
        if (!target || !_target.blend) return false;
        // The pixels SDL's software renderer fills for this rectangle: corner and size cut to
        // whole pixels (at least one), then clipped.
        SDL_Rect px{static_cast<int>(r.x), static_cast<int>(r.y), std::max(static_cast<int>(r.w), 1), std::max(static_cast<int>(r.h), 1)};
        if (SDL_RenderIsClipEnabled(_r)) {
            SDL_Rect clip;
            SDL_RenderGetClipRect(_r, &clip);
            px = rect::Intersect(px, clip);
        }
        px = rect::Intersect(px, SDL_Rect{0, 0, target->w, target->h});
        // What SDL has queued so far must be in the pixels before blending over them.
        SDL_RenderFlush(_r);
        return _target.blend->Fill(target, px, c);
    }

    void Fill(const DrawItem& item) {
        const SDL_Color c = item.tint;
        if (item.straight) {
            if (c.a != 255 && BlendIntoTarget(item.dst, c)) return;
            SDL_SetRenderDrawColor(_r, c.r, c.g, c.b, c.a);
            // Opaque fills skip blending: on the software renderer that is the difference
            // between a memset and a per-pixel blend.
            SDL_SetRenderDrawBlendMode(_r, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderFillRectF(_r, &item.dst);
            SDL_SetRenderDrawBlendMode(_r, SDL_BLENDMODE_BLEND);
            return;
        }
        SDL_Vertex v[4];
        for (uint32_t i = 0; i < 4; ++i) v[i] = {_list.vertices[item.first + i], c, {0, 0}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(_r, nullptr, v, 4, idx, 6);
    }

    void Line(const DrawItem& item) {
        const SDL_Color c = item.tint;
        const float half = item.half;
        const SDL_FPoint* pts = _list.vertices.data() + item.first;
        _vertices.clear();
        _indices.clear();
        auto vertex = [&](float x, float y) {
            _vertices.push_back({{x, y}, c, {0, 0}});
            return static_cast<int>(_vertices.size() - 1);
        };
        for (uint32_t i = 0; i + 1 < item.count; ++i) {
            const SDL_FPoint a = pts[i], b = pts[i + 1];
            const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
            if (len < 1e-4f) continue;
            if (std::abs(dx) < 1e-3f || std::abs(dy) < 1e-3f) {
                // Straight across or down: a filled rectangle, much cheaper than triangles.
                const SDL_FRect r{std::min(a.x, b.x) - (std::abs(dy) < 1e-3f ? 0.0f : half),
                                  std::min(a.y, b.y) - (std::abs(dy) < 1e-3f ? half : 0.0f),
                                  std::abs(dx) < 1e-3f ? half * 2.0f : std::abs(dx), std::abs(dy) < 1e-3f ? half * 2.0f : std::abs(dy)};
                SDL_SetRenderDrawColor(_r, c.r, c.g, c.b, c.a);
                SDL_RenderFillRectF(_r, &r);
                continue;
            }
            const float nx = -dy / len * half, ny = dx / len * half;
            const int i0 = vertex(a.x + nx, a.y + ny), i1 = vertex(b.x + nx, b.y + ny), i2 = vertex(b.x - nx, b.y - ny),
                      i3 = vertex(a.x - nx, a.y - ny);
            _indices.insert(_indices.end(), {i0, i1, i2, i0, i2, i3});
        }
        if (!_indices.empty())
            SDL_RenderGeometry(_r, nullptr, _vertices.data(), static_cast<int>(_vertices.size()), _indices.data(),
                               static_cast<int>(_indices.size()));
        // Round joints and ends: a disc texture is far cheaper than many small triangles.
        const TextureCache::Drawn disc = _cache.ForDraw(item.key, -1, false, c);
        if (!disc.block.texture) return;
        const float d = half * 2.0f;
        for (uint32_t i = 0; i < item.count; ++i) Copy(disc, -1, {pts[i].x - d * 0.5f, pts[i].y - d * 0.5f, d, d}, 0.0f, false, c);
    }

    const DrawList& _list;
    const Damage& _damage;
    SDL_Rect _area{};  // the area being painted: the damage's rectangle, or one of its overs
    size_t _first = 0;
    TextureCache& _cache;
    SDL_Renderer* _r;
    ReplayTarget _target;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
};

}  // namespace

int ReplaySdl(const DrawList& list, const Damage& damage, TextureCache& cache, SDL_Renderer* renderer, ReplayTarget target) {
    return Replay(list, damage, cache, renderer, target).Run();
}

}  // namespace engine
