#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// A UTF-8 text laid out in its node's rectangle: wrapped to the node's width (CJK text breaks
// between characters), aligned horizontally and vertically. It takes no pointer input unless
// asked to.
class Text : public Graphic {
public:
    enum class Align { Left, Center, Right };
    enum class VAlign { Top, Middle, Bottom };
    static constexpr const char* kDefaultFont = "Fonts/GameFont.otf";

    Text();

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    // Glyph size in canvas units.
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    Align GetAlign() const { return _align; }
    void SetAlign(Align align) { _align = align; }
    VAlign GetVAlign() const { return _valign; }
    void SetVAlign(VAlign valign) { _valign = valign; }
    bool Wrap() const { return _wrap; }
    void SetWrap(bool wrap) { _wrap = wrap; }
    // Asset location of the font.
    const std::string& Font() const { return _font; }
    void SetFont(std::string location) { _font = std::move(location); }

    // What a text is rasterised at on a canvas of `scale`: its glyph size in pixels, and the width
    // it wraps at (0: no wrap) for a node `width` canvas units wide.
    static int PixelSize(float fontSize, float scale);
    static int WrapPixels(bool wrap, float width, float scale);

    // Settings: text, fontSize, color, align, valign, wrap, raycast, font.
    void Configure(const nlohmann::json& settings, TemplateContext& context) override;

private:
    std::string _text;
    float _fontSize = 60.0f;
    Align _align = Align::Center;
    VAlign _valign = VAlign::Middle;
    bool _wrap = true;
    std::string _font = kDefaultFont;
};

}  // namespace engine
