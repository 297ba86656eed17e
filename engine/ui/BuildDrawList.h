#pragma once
// BuildDrawList: the one walk of the scene a frame makes.
//
// What it does: walks the draw order (layers, parents before children, masks as clips) and
// records each image, text and line as a DrawItem: its texture key, where and how it lands,
// the pixels it may touch and those it covers, and its hash. It makes no texture and calls no
// SDL renderer: it asks the cache only for what it knows of each texture (a text seen for the
// first time is rasterised to a surface, whose size is the block's).
// Options: a subtree instead of the whole scene. Depends on: DrawOrder, Screen, the widgets
// (Image, Text, LineRenderer, Mask, Button), TextureCache's looks.
#include "engine/ui/DrawList.h"

namespace engine {

class Node;
class TextureCache;

// Records the current engine's scene (or only the subtree under root) into the list, cleared
// first, for a window of Screen's size cleared to `clear`.
void BuildDrawList(DrawList& list, TextureCache& cache, SDL_Color clear, Node* root = nullptr);

}  // namespace engine
