#pragma once
// Draw list: one frame recorded as plain data.
//
// What it does: BuildDrawList walks the scene once and records every draw as a DrawItem (its
// texture by TextureKey, destination, turn, flip, tint, clip, the window pixels it may touch
// and those it covers opaquely, and a hash of all that). TextureCache::Prepare reads the list
// to decide what to make and let go, Damage compares two lists to find the damage rectangle and
// the occlusion, and ReplaySdl paints a list. Nothing here calls SDL; SDL's rectangle and colour
// structs are used as plain types.
// Options: none. Depends on: engine/core/Math.h, SDL's headers for its plain types.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class DrawKind : uint8_t { Sprite, Shape, Text, Fill, Line };

// Which texture an item draws, without a string made for it: the strings are the widget's own
// (valid while the list is built and prepared, not after the scene changes), the hash is taken
// once when the key is made.
struct TextureKey {
    DrawKind kind = DrawKind::Fill;  // Sprite, Shape or Text; Fill: no texture
    const std::string* name = nullptr;  // sprite: its location; text: the text
    const std::string* font = nullptr;  // text: the font location
    int w = 0, h = 0;  // sprite and shape: raster size (0 x 0: a bitmap, as stored); text: pixel size, wrap width
    int variant = 0;   // shape: Image::Shape; text: Text::Align
    float sizeX = 0.0f, sizeY = 0.0f, radius = 0.0f;  // shape: the node's size and corner radius
    // Sprite: the hash of its file's bytes, which names it instead of its location (two
    // locations holding the same picture draw the same pixels).
    uint64_t content = 0;
    uint64_t hash = 0;

    bool Textured() const { return kind == DrawKind::Sprite || kind == DrawKind::Shape || kind == DrawKind::Text; }
    bool operator==(const TextureKey& o) const;
    // Fills in the hash from the other fields.
    void Seal();
};

// An ellipse in window pixels: centre and half axes.
struct DrawOval {
    float cx = 0.0f, cy = 0.0f, rx = 0.0f, ry = 0.0f;
};

// A mask's clip: a rectangle and, for circle masks, the ellipses of this clip and the ones
// around it (list.ovals[ovalBegin, ovalEnd)). Clip 0 of every list clips nothing.
struct DrawClip {
    bool on = false;
    SDL_Rect rect{};
    uint32_t ovalBegin = 0, ovalEnd = 0;
    bool Oval() const { return ovalEnd > ovalBegin; }
};

struct DrawItem {
    DrawKind kind = DrawKind::Fill;
    TextureKey key;  // sprite, shape, text; a line's round ends (a disc)
    // Sprite, shape, text: the texture's size and opacity as known when recorded. unknown: not
    // made yet and not on disk, so the size is the one asked for and nothing is assumed opaque.
    int texW = 0, texH = 0;
    bool opaque = false;
    bool unknown = false;
    // Its texture is being made off the main thread: not painted, and covering nothing, until
    // it comes (its hash then differs, so that frame paints it). A line: its round ends.
    bool waiting = false;
    SDL_FRect dst{};  // textures: where it lands; straight fills: the rectangle
    float angle = 0.0f;  // degrees, the canvas's way (counter-clockwise, y up)
    bool flip = false;   // mirrored: drawn flipped vertically after the turn
    bool straight = true;  // fills: axis-aligned (dst), else the quad list.vertices[first, first+4)
    SDL_Color tint{255, 255, 255, 255};
    uint32_t clip = 0;
    uint32_t first = 0, count = 0;  // line points or a turned fill's corners, in list.vertices
    float half = 0.0f;              // lines: half the width, pixels
    SDL_Rect bounds{};  // pixels it may touch (inside its clip)
    SDL_Rect cover{};   // pixels it paints over opaquely (empty if none)
    // Its cover is the whole window (a waiting picture: once it comes, though its cover is empty
    // meanwhile; the texture cache does not keep what it will hide).
    bool coversWindow = false;
    // A scaled or turned copy: SDL samples it differently when a clip cuts into it, so it is
    // painted whole or not at all.
    bool whole = false;
    uint64_t hash = 0;  // what it draws: texture, place, turn, tint and clip
};

struct DrawList {
    std::vector<DrawItem> items;
    std::vector<DrawClip> clips;
    std::vector<DrawOval> ovals;
    std::vector<SDL_FPoint> vertices;
    SDL_Rect screen{};
    SDL_Color clear{0, 0, 0, 255};
    uint64_t frameKey = 0;  // clear colour, window size and the cache's content generation
    // Counted while recording, for the frame's statistics.
    int nodes = 0, images = 0, texts = 0, lines = 0;

    void Clear();
    // The topmost item covering the whole window (0 when none does: everything is drawn).
    size_t TopCover() const;
};

// The side, in pixels, a picture is rasterised at for a node side of `pixels` on the fitted
// canvas: the size the software renderer draws a copy of that float size at (it cuts sizes to
// whole pixels towards zero), so the copy at the design size is a plain one.
int RasterSize(float pixels);

// Rectangle arithmetic on whole pixels, without SDL (an empty rectangle has no area).
namespace rect {
inline bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b);
SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b);
bool Overlap(const SDL_Rect& a, const SDL_Rect& b);
bool Contains(const SDL_Rect& outer, const SDL_Rect& inner);
}  // namespace rect

}  // namespace engine
