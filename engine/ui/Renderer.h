#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/BlendFill.h"
#include "engine/ui/TextureCache.h"

namespace engine {

class Node;
class Image;
class Text;
class LineRenderer;

// Draws the shown scene tree with one SDL renderer: parents before children, siblings in
// order, each node's images, texts and lines in component order, clipped by masks.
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
    };

    explicit Renderer(SDL_Renderer* renderer);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears and draws the current engine's scene, then the nodes kept across scenes. A frame
    // that would draw exactly what the last one drew is not drawn: false, and the target keeps
    // the last picture (nothing to present). On the software renderer, whose target keeps its
    // pixels, only the area that changed is painted again (the same pixels as a full redraw).
    bool DrawScene();
    // Draws one subtree without clearing.
    void DrawTree(Node* root);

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

private:
    // An ellipse in window pixels: centre and half axes.
    struct Oval {
        float cx = 0.0f, cy = 0.0f, rx = 0.0f, ry = 0.0f;
    };
    struct Clip {
        bool on = false;
        SDL_Rect rect{};
        const Node* owner = nullptr;  // the mask that set it
        std::vector<Oval> ovals;      // circle masks of this clip and the ones around it
    };
    class Painter;
    // Draws the node's own widgets (not its children).
    void DrawWidgets(Node* node, const Affine2& m);
    // DrawWidgets under the current clip; an elliptical clip is drawn one pixel row at a time.
    void DrawClipped(Node* node, const Affine2& m);
    void DrawImage(const Image& image, const Node& node, const Affine2& m);
    void DrawText(const Text& text, const Node& node, const Affine2& m);
    void DrawLine(const LineRenderer& line, const Node& node);
    // A texture centred on the screen point, w x h pixels, turned like the transform.
    void DrawTexture(const TextureCache::Block& block, Vec2 centre, float w, float h, const Affine2& m, Color tint);
    void FillQuad(const Affine2& m, Vec2 localMin, Vec2 localMax, Color c);
    // A translucent straight fill blended by BlendFill into the target; false: SDL draws it.
    bool BlendIntoTarget(const SDL_FRect& r, SDL_Color c);
    void ApplyClip(const Clip& clip);
    // One draw of a frame as the dry walk saw it: what it draws (a hash of its texture key,
    // place, turn, tint and clip) and the window pixels it may touch.
    struct Item {
        uint64_t hash = 0;
        SDL_Rect bounds{};
        SDL_Rect cover{};  // pixels it paints over opaquely (empty if none)
        // A scaled or turned copy: SDL samples it differently when the clip cuts into it, so
        // it is painted whole or not at all.
        bool whole = false;
        const std::string* key = nullptr;  // its texture's cache key (valid for this frame)
        SDL_Color tint{255, 255, 255, 255};  // its texture's tint (the tinted copy it draws)
    };
    // The dry walk: what would be drawn goes into the items instead of the target.
    void Mix(uint64_t v) { _signature = (_signature ^ v) * 1099511628211ull; }
    void Emit(SDL_Rect bounds, SDL_Rect cover, bool whole = false, const std::string* key = nullptr);
    // The real walk: whether the next draw reaches the painted area (and counts it).
    bool NextVisible();
    void Mix(float f);
    void Mix(const Affine2& m);
    void Mix(Color c);
    std::vector<Clip> _clips;

    SDL_Renderer* _renderer;
    SDL_Surface* _target = nullptr;
    BlendFill _blend;
    TextureCache _cache;
    Color _clear{0.0f, 0.0f, 0.0f, 1.0f};
    FrameStats _stats;
    uint64_t _framesDrawn = 0;
    uint64_t _framesPainted = 0;
    bool _invalid = true;
    bool _dry = false;
    bool _partial = false;  // the target keeps its pixels between frames
    uint64_t _signature = 0;
    uint64_t _frameKey = 0;
    uint64_t _scene = 0;                  // the topmost opaque cover of the window, by item hash (0: none)
    SDL_Color _tint{255, 255, 255, 255};  // of the texture the next item draws
    std::vector<Item> _items, _lastItems;
    std::vector<size_t> _clippedCounts;  // items of each elliptically clipped node, in walk order
    size_t _nextClipped = 0;
    size_t _item = 0;
    size_t _firstVisible = 0;
    SDL_Rect _damage{};
    bool _inLine = false;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
};

}  // namespace engine
