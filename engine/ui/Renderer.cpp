#include "engine/ui/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/ui/BuildDrawList.h"
#include "engine/ui/Damage.h"
#include "engine/ui/PictureWarmup.h"
#include "engine/ui/ReplaySdl.h"

namespace engine {
namespace {
bool IsSoftware(SDL_Renderer* r) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Renderer::Renderer(SDL_Renderer* renderer) : _renderer(renderer), _cache(renderer, IsSoftware(renderer)), _partial(IsSoftware(renderer)) {
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

SDL_Surface* Renderer::BlendSurface() const {
    if (!_partial) return nullptr;
    if (_target) return _target;
    SDL_Window* window = SDL_RenderGetWindow(_renderer);
    return window ? SDL_GetWindowSurface(window) : nullptr;
}

void Renderer::HoldWhileWaiting(int frames, bool inFrame) {
    _holdInFrame = _hold == 0 ? inFrame : _holdInFrame || inFrame;
    _hold = std::max(_hold, frames);
}

bool Renderer::DrawScene() {
    ++_framesDrawn;
    if (const PictureWarmup::Whole whole = PictureWarmup::TakeShowWhole(); whole.frames > 0) HoldWhileWaiting(whole.frames, whole.inFrame);
    _cache.BeginFrame(_hold > 0 && _holdInFrame);
    std::swap(_list, _last);
    const auto record = [&] {
        BuildDrawList(_list, _cache, {ToByte(_clear.r), ToByte(_clear.g), ToByte(_clear.b), ToByte(_clear.a)});
        ++_walks;
        _cache.Prepare(_list, _list.TopCover());
    };
    record();
    // What the frame waited for came within its share of the frame: recorded again with it. A
    // frame that may keep the last picture does not wait: the reads go on beside the next one.
    if ((_hold == 0 || _holdInFrame) && _cache.AwaitReads()) record();
    _held = false;
    if (_hold > 0) {
        --_hold;
        // Only a picture the target still shows is kept (not one a window event spoilt).
        if (_cache.Waiting() && _framesPainted > 0 && !_invalid) {
            // Kept as it is: the next frame is compared with what the target shows.
            std::swap(_list, _last);
            _cache.EndFrame();
            _held = true;
            return false;
        }
        _hold = 0;
    }
    const DamageTarget target = _invalid ? DamageTarget::Lost : _partial ? DamageTarget::Keeps : DamageTarget::Repaints;
    const Damage damage = ComputeDamage(_last, _list, target);
    if (damage.Empty()) {
        _cache.EndFrame();
        return false;
    }
    _stats = {_list.nodes, _list.images, _list.texts, _list.lines, damage.Bounds(), 0, damage.clear};
    const auto area = [](const SDL_Rect& r) { return rect::Empty(r) ? int64_t{0} : int64_t{r.w} * r.h; };
    _stats.paintedPixels = damage.clear ? area(damage.rect) : 0;
    for (size_t i = damage.firstVisible; i < _list.items.size(); ++i) _stats.paintedPixels += area(rect::Intersect(_list.items[i].bounds, damage.rect));
    for (size_t k = 0; k < damage.overs; ++k)
        for (size_t i = damage.over[k].firstVisible; i < _list.items.size(); ++i)
            _stats.paintedPixels += area(rect::Intersect(_list.items[i].bounds, damage.over[k].rect));
    _stats.skipped = ReplaySdl(_list, damage, _cache, _renderer, {BlendSurface(), &_blend});
    _cache.EndFrame();
    _invalid = false;
    ++_framesPainted;
    return true;
}

}  // namespace engine
