/*
 * Holds the points, width, colour and frame node of a polyline, and fills them from code or from
 * template settings. The points are plain coordinates that mean nothing without Frame, which picks
 * the node whose local space they are in. The count has to be set before single points can be
 * written.
 */
#include "engine/ui/LineRenderer.h"

#include <string>

#include "engine/core/Json.h"
#include "engine/core/TemplateContext.h"
#include "engine/core/Log.h"

namespace engine {

// A negative count is taken as 0, since casting it to size_t would ask for an enormous list.
void LineRenderer::SetPositionCount(int count) { _points.resize(count < 0 ? 0 : static_cast<size_t>(count)); }

void LineRenderer::SetPosition(int index, Vec3 point) {
    if (index < 0 || index >= PositionCount()) {
        Log::Error("ui", "LineRenderer::SetPosition(" + std::to_string(index) + ") outside 0.." + std::to_string(PositionCount()) +
                             "; call SetPositionCount first");
        return;
    }
    _points[static_cast<size_t>(index)] = point;
}

Vec3 LineRenderer::GetPosition(int index) const {
    // Unlike SetPosition, a bad index is not logged here and reads as a default Vec3.
    if (index < 0 || index >= PositionCount()) return {};
    return _points[static_cast<size_t>(index)];
}

void LineRenderer::SetFrame(Node* frame) {
    _frame = frame ? frame->Ref() : NodeRef();
    _hasFrame = frame != nullptr;
}

Node* LineRenderer::Frame() const {
    if (_hasFrame)
        if (Node* f = _frame.Get()) return f;
    return GetNode();
}

void LineRenderer::Configure(const nlohmann::json& s, TemplateContext& context) {
    _width = context.Float(s, "width", _width);
    _color = context.ColorValue(s, "color", _color);
    if (auto it = s.find("points"); it != s.end()) {
        if (!it->is_array()) {
            context.Fail("\"points\" must be a list of [x, y] or [x, y, z]");
        } else {
            // The old points go as soon as the setting proves to be a list. A bad entry stops the
            // reading but keeps those before it: [[0, 0], [5], [9, 9]] fails and leaves one point.
            _points.clear();
            for (const auto& p : *it) {
                if (!p.is_array() || p.size() < 2 || p.size() > 3 || !p[0].is_number() || !p[1].is_number() ||
                    (p.size() == 3 && !p[2].is_number())) {
                    context.Fail("\"points\" must be a list of [x, y] or [x, y, z]");
                    break;
                }
                const Vec3 q{p[0].get<float>(), p[1].get<float>(), p.size() == 3 ? p[2].get<float>() : 0.0f};
                // Checked after the conversion to float, so it is the stored value that must be in
                // range.
                if (!TemplateContext::InRange(q.x) || !TemplateContext::InRange(q.y) || !TemplateContext::InRange(q.z)) {
                    context.Fail("\"points\" must lie within ±1000000");
                    break;
                }
                _points.push_back(q);
            }
        }
    }
    if (auto it = s.find("frame"); it != s.end()) {
        Node* frame = context.ResolveNode(*it);
        if (!frame) {
            // A name that resolves to nothing leaves the frame as it was.
            context.Fail("\"frame\" names no node of this template");
        } else {
            SetFrame(frame);
        }
    }
}

}  // namespace engine
