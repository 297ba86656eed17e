#pragma once
// PictureWarmup: pictures asked for ahead of need.
//
// What it does: holds what a window about to be shown will draw (a sprite, or a white shape, on
// a node of a size in canvas units) until the texture cache takes it at the next frame; with
// pictures made off the main thread, the cache has them rasterised into the disk cache while
// the current window plays, so the next one only reads them. Texts too: the cache draws them on
// the main thread, one in a frame that did little, into the disk cache. Without the worker the
// requests are dropped (nothing is made ahead), and Taken says so before any work is done to
// make them. At most kKept of each are held.
// Options: none. Depends on: engine/core (its context), Image's shapes, Text's alignments.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

class PictureWarmup {
public:
    struct Request {
        std::string sprite;  // empty: the shape
        Image::Shape shape = Image::Shape::Rect;
        Vec2 size{};  // the node's size, canvas units
        float radius = 0.0f;
    };
    // A text block as a Text on a node of `size` draws it (canvas units).
    struct TextRequest {
        std::string text;
        std::string font;
        float fontSize = 0.0f;
        Vec2 size{};
        bool wrap = true;
        Text::Align align = Text::Align::Center;
    };
    static constexpr size_t kKept = 1024;

    // A sprite on a node of `size` canvas units (the canvas scale is the one when it is taken).
    static void Sprite(const std::string& location, Vec2 size);
    // A rounded rectangle or an ellipse drawn without a sprite (a plain rectangle is a fill).
    static void Shape(Image::Shape shape, Vec2 size, float radius);
    // A text block; an empty text is nothing to make.
    static void TextBlock(TextRequest r);
    // Everything asked for since the last call, oldest first.
    static std::vector<Request> Take();
    static std::vector<TextRequest> TakeTexts();
    // The window coming in is shown whole: up to `frames` next frames that still wait for a
    // picture are not painted (the last picture stays), so it does not fill in before the
    // player's eyes. inFrame: those frames still wait for reads of the disk cache within their
    // share of the frame, to show in the first if they can (a level, whose show is what the
    // player waits for); otherwise they do not wait, and the reads go on beside the next frame
    // (a panel, shown a frame later rather than in one long frame).
    static void ShowWhole(int frames, bool inFrame);
    struct Whole {
        int frames = 0;  // 0: nothing asked
        bool inFrame = true;
    };
    // What was asked since the last call (the longest hold; in the frame if any asked it).
    static Whole TakeShowWhole();
    // Whether anything takes the requests: a texture cache with its worker says so.
    static bool Taken();
    static void SetTaken(bool taken);

private:
    struct State {
        std::vector<Request> requests;
        std::vector<TextRequest> texts;
        Whole showWhole;
        bool taken = false;
    };
    static void Add(Request r);
    // Appends to one of the lists, the oldest going past kKept; and empties one.
    template <class T>
    static void Keep(std::vector<T> State::*list, T r);
    template <class T>
    static std::vector<T> TakeAll(std::vector<T> State::*list);
};

}  // namespace engine
