#include "engine/ui/Text.h"

#include "engine/assets/TemplateContext.h"

namespace engine {

Text::Text() {
    _color = {0.2f, 0.2f, 0.2f, 1.0f};
    _raycastTarget = false;
}

void Text::Configure(const nlohmann::json& s, TemplateContext& context) {
    _text = context.String(s, "text", _text);
    _fontSize = context.Float(s, "fontSize", _fontSize);
    _color = context.ColorValue(s, "color", _color);
    const std::string align = context.String(s, "align", "center");
    if (align == "left") {
        _align = Align::Left;
    } else if (align == "center") {
        _align = Align::Center;
    } else if (align == "right") {
        _align = Align::Right;
    } else {
        context.Fail("\"align\" must be \"left\", \"center\" or \"right\", not \"" + align + "\"");
    }
    const std::string valign = context.String(s, "valign", "middle");
    if (valign == "top") {
        _valign = VAlign::Top;
    } else if (valign == "middle") {
        _valign = VAlign::Middle;
    } else if (valign == "bottom") {
        _valign = VAlign::Bottom;
    } else {
        context.Fail("\"valign\" must be \"top\", \"middle\" or \"bottom\", not \"" + valign + "\"");
    }
    _wrap = context.Bool(s, "wrap", _wrap);
    _raycastTarget = context.Bool(s, "raycast", _raycastTarget);
    _font = context.String(s, "font", _font);
    if (_font.empty()) _font = kDefaultFont;
}

}  // namespace engine
