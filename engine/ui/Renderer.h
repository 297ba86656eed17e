#pragma once
// Renderer: draws the shown scene tree with one SDL renderer.
//
// What it does: each frame is recorded once as a draw list (BuildDrawList), its textures are
// prepared (TextureCache::Prepare), the damage against the last frame's list is found
// (ComputeDamage: damage rectangle and occlusion) and the list is replayed (ReplaySdl). A frame
// that would draw exactly what the last one drew is not painted; on the software renderer,
// whose target keeps its pixels, only the damage is painted (the same pixels as a full redraw).
// Options: clear colour, Invalidate, the software target's surface. Depends on: SDL2, the draw
// list, TextureCache, BlendFill.
#include <SDL.h>

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/ui/BlendFill.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/TextureCache.h"

namespace engine {

class Renderer {
public:
    struct FrameStats {
        int nodes = 0;
        int images = 0;
        int texts = 0;
        int lines = 0;
        SDL_Rect painted{};   // the area painted, window pixels
        int skipped = 0;      // draws left out: outside that area, or under an opaque cover
        bool cleared = false;
        // Pixels written: the cleared area and each painted draw's part of the painted area.
        int64_t paintedPixels = 0;
    };

    explicit Renderer(SDL_Renderer* renderer);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the current engine's scene, then the nodes kept across scenes. A frame that would
    // draw exactly what the last one drew is not drawn: false, and the target keeps the last
    // picture (nothing to present).
    bool DrawScene();

    // Up to `frames` next frames that still wait for a picture being made are not painted: the
    // target keeps the last picture, so a window coming in shows whole instead of filling in.
    // inFrame: they still wait for disk cache reads within their share of the frame first.
    void HoldWhileWaiting(int frames, bool inFrame);
    // The last DrawScene kept the last picture for a picture still being made.
    bool Holding() const { return _held; }

    // The next DrawScene repaints the whole window (a new target, or a benchmark of full frames).
    void Invalidate() { _invalid = true; }

    void SetClearColor(Color c) { _clear = c; }
    // The surface a software renderer draws into, when the platform made it (offscreen); a
    // software window's surface is found by itself. Translucent fills go straight into it.
    void SetTarget(SDL_Surface* target) { _target = target; }
    TextureCache& Cache() { return _cache; }
    const FrameStats& LastFrame() const { return _stats; }
    // Frames asked for (DrawScene calls), and of those the ones actually painted.
    uint64_t FramesDrawn() const { return _framesDrawn; }
    uint64_t FramesPainted() const { return _framesPainted; }
    // Walks of the scene made so far: one a frame.
    uint64_t SceneWalks() const { return _walks; }

private:
    // The surface translucent fills blend into (null: SDL blends them).
    SDL_Surface* BlendSurface() const;
    SDL_Renderer* _renderer;
    SDL_Surface* _target = nullptr;
    BlendFill _blend;
    TextureCache _cache;
    Color _clear{0.0f, 0.0f, 0.0f, 1.0f};
    FrameStats _stats;
    uint64_t _framesDrawn = 0;
    uint64_t _framesPainted = 0;
    uint64_t _walks = 0;
    int _hold = 0;
    bool _holdInFrame = true;
    bool _held = false;
    bool _invalid = true;
    bool _partial = false;  // the target keeps its pixels between frames
    DrawList _list, _last;
};

}  // namespace engine
