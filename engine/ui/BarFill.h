#pragma once
#include "engine/core/Node.h"
#include "engine/core/Math.h"

namespace engine {

// A progress bar's rounded fill growing from the bar's left end, drawn at every width from the
// same two pictures: the fill at its full length, cut by a mask where its leading end begins
// ("Fill", a Mask holding "Full"), and the right half of a disc that rounds that end ("Cap", a
// Mask holding "Disc"). A rounded rectangle resized
// instead is rasterised afresh at each width, a picture a frame while the bar moves.
class BarFill {
public:
    // The fill's nodes under `bar`, whose size is the fill's full length and height.
    static void Make(Node* bar, Color color);
    // Shows the fill of `bar` at `fraction` (0-1) of its length; nothing at zero.
    static void Show(Node* bar, float fraction);
};

}  // namespace engine
