#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// A polyline drawn with the node, through points given in the local space of a frame node
// (the node itself unless set). Width is in canvas units.
class LineRenderer : public Component {
public:
    int PositionCount() const { return static_cast<int>(_points.size()); }
    // Grows with points at the frame's origin or drops points from the end.
    void SetPositionCount(int count);
    void SetPosition(int index, Vec3 point);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::vector<Vec3> points) { _points = std::move(points); }
    const std::vector<Vec3>& Positions() const { return _points; }

    float Width() const { return _width; }
    void SetWidth(float width) { _width = width; }
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }

    // The node whose local space the points are in; null means the line's own node.
    void SetFrame(Node* frame);
    // The frame node, or the own node when the frame is unset or gone.
    Node* Frame() const;

    // Settings: width, color, points, frame.
    void Configure(const nlohmann::json& settings, TemplateContext& context) override;

private:
    std::vector<Vec3> _points;
    float _width = 12.0f;
    Color _color{1.0f, 1.0f, 1.0f, 1.0f};
    NodeRef _frame;
    bool _hasFrame = false;
};

}  // namespace engine
