/*
 * Reads a text's settings from JSON and turns its canvas-unit size and width into the whole pixels
 * that text textures are keyed by.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TemplateContext.h"

namespace engine {

Text::Text() {
    _color = {0.2f, 0.2f, 0.2f, 1.0f};
    _raycastTarget = false;
}

int Text::PixelSize(float fontSize, float scale) { return static_cast<int>(std::lround(fontSize * scale)); }

// At least 1, since 0 means no wrapping: a width of 0.4 at scale 1 rounds to 0 but gives 1.
int Text::WrapPixels(bool wrap, float width, float scale) { return wrap ? std::max(1, static_cast<int>(std::lround(width * scale))) : 0; }

void Text::Configure(const nlohmann::json& s, TemplateContext& context) {
    _text = context.String(s, "text", _text);
    _fontSize = context.Float(s, "fontSize", _fontSize);
    _color = context.ColorValue(s, "color", _color);
    // The names must stay in the enum's order, because the chosen index is cast to it.
    _align = static_cast<Align>(context.Choice(s, "align", {"left", "center", "right"}, static_cast<int>(Align::Center)));
    _valign = static_cast<VAlign>(context.Choice(s, "valign", {"top", "middle", "bottom"}, static_cast<int>(VAlign::Middle)));
    _wrap = context.Bool(s, "wrap", _wrap);
    _raycastTarget = context.Bool(s, "raycast", _raycastTarget);
    _font = context.String(s, "font", _font);
    if (_font.empty()) _font = kDefaultFont;
}

}  // namespace engine
