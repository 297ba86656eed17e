#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// A picture filling its node's rectangle: an SVG or PNG sprite rasterised at the size it is
// drawn, or, without a sprite, a plain rectangle, rounded rectangle or circle. The colour tints
// it; a disabled image is neither drawn nor hit.
class Image : public Graphic {
public:
    enum class Shape { Rect, Rounded, Circle };

    const std::string& Sprite() const { return _sprite; }
    // Asset location of an SVG or PNG; empty draws the shape.
    void SetSprite(std::string location) { _sprite = std::move(location); }
    Shape GetShape() const { return _shape; }
    void SetShape(Shape shape) { _shape = shape; }
    // Corner radius of the rounded shape, canvas units.
    float Radius() const { return _radius; }
    void SetRadius(float radius) { _radius = radius; }

    // Circles are hit inside the ellipse of the rectangle; everything else on the rectangle.
    bool HitsWorldPoint(Vec2 world) const override;

    // Settings: color, sprite, shape, radius, raycast, enabled.
    void Configure(const nlohmann::json& settings, TemplateContext& context) override;

    // What an image's settings draw (sprite, shape, radius), read as Configure reads them: a
    // sprite or radius left out stays as in `fallback`, a shape left out is a rectangle. Also for
    // a look at a template before it is made.
    struct Picture {
        std::string sprite;
        Shape shape = Shape::Rect;
        float radius = 0.0f;
    };
    static Picture PictureIn(const nlohmann::json& settings, TemplateContext& context, const Picture& fallback);

private:
    std::string _sprite;
    Shape _shape = Shape::Rect;
    float _radius = 0.0f;
};

}  // namespace engine
