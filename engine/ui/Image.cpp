/*
 * Decides which points an image covers and reads its look from template settings. Configure passes
 * the current sprite, shape and radius to PictureIn as the fallback and then stores what comes
 * back.
 */
#include "engine/ui/Image.h"

#include "engine/core/TemplateContext.h"

namespace engine {

bool Image::HitsWorldPoint(Vec2 world) const {
    if (_shape != Shape::Circle || !_sprite.empty()) return Graphic::HitsWorldPoint(world);
    Vec2 l;
    if (!ToLocal(world, l)) return false;
    const Vec2 half = GetNode()->Size() * 0.5f;
    if (half.x <= 0.0f || half.y <= 0.0f) return false;
    // Scales the point so that the ellipse becomes the unit circle: on a 200 by 100 node, (50, 25)
    // gives 0.25 + 0.25 and hits, while (90, 40) gives 0.81 + 0.64 and misses.
    const float nx = l.x / half.x, ny = l.y / half.y;
    return nx * nx + ny * ny <= 1.0f;
}

void Image::Configure(const nlohmann::json& s, TemplateContext& context) {
    _color = context.ColorValue(s, "color", _color);
    Picture p = PictureIn(s, context, {_sprite, _shape, _radius});
    _sprite = std::move(p.sprite);
    _shape = p.shape;
    _radius = p.radius;
    _raycastTarget = context.Bool(s, "raycast", _raycastTarget);
    SetEnabled(context.Bool(s, "enabled", Enabled()));
}

Image::Picture Image::PictureIn(const nlohmann::json& s, TemplateContext& context, const Picture& fallback) {
    Picture p;
    p.sprite = context.String(s, "sprite", fallback.sprite);
    // The index of the choice is cast straight to Shape, so the names must stay in the order of
    // the enum.
    p.shape = static_cast<Shape>(context.Choice(s, "shape", {"rect", "rounded", "circle"}, static_cast<int>(Shape::Rect)));
    p.radius = context.Float(s, "radius", fallback.radius);
    return p;
}

}  // namespace engine
