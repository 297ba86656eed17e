/*
 * Places the shown children into cells around the node's centre. Rebuild records the children it
 * laid out, and Update compares that list with the current one each frame, rebuilding on a
 * difference. The comparison follows child order, so reordering siblings also triggers a new
 * layout.
 */
#include "engine/ui/GridLayout.h"

#include <algorithm>

#include "engine/core/TemplateContext.h"

namespace engine {

std::vector<NodeRef> GridLayout::ShownChildren() const {
    std::vector<NodeRef> out;
    const Node* node = GetNode();
    if (!node) return out;
    for (size_t i = 0; i < node->ChildCount(); ++i) {
        Node* c = node->Child(i);
        if (c->ActiveSelf() && !c->IsDestroying()) out.push_back(c->Ref());
    }
    return out;
}

void GridLayout::Rebuild() {
    Node* node = GetNode();
    if (!node) return;
    // Stored before the early return, so that an emptied grid is not rebuilt every frame.
    _laidOut = ShownChildren();
    const int n = static_cast<int>(_laidOut.size());
    if (n == 0) return;
    // Centred: the block of cells sits in the middle. Top: full rows from the top edge, so a
    // growing list of buttons keeps its first ones in place.
    const int cols = _fromTop ? _columns : std::min(_columns, n);
    // Rounds up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
    const int rows = (n + _columns - 1) / _columns;
    const float width = static_cast<float>(cols) * _cell.x + static_cast<float>(cols - 1) * _spacing.x;
    const float height = _fromTop ? node->Size().y - 2.0f * _padding
                                  : static_cast<float>(rows) * _cell.y + static_cast<float>(rows - 1) * _spacing.y;
    for (int i = 0; i < n; ++i) {
        Node* child = _laidOut[static_cast<size_t>(i)].Get();
        const int col = i % _columns, row = i / _columns;
        // Positions are cell centres. Two children in a centred grid of 3 columns, with cells 100
        // wide and spacing 10, give a width of 210 and x at -55 and 55.
        const float x = -width * 0.5f + _cell.x * 0.5f + static_cast<float>(col) * (_cell.x + _spacing.x);
        const float y = height * 0.5f - _cell.y * 0.5f - static_cast<float>(row) * (_cell.y + _spacing.y);
        child->SetLocalPosition({x, y, child->LocalPosition().z});
        child->SetSize(_cell);
    }
}

void GridLayout::Update() {
    if (ShownChildren() != _laidOut) Rebuild();
}

void GridLayout::Configure(const nlohmann::json& s, TemplateContext& context) {
    _cell = context.Vec2Value(s, "cell", _cell);
    _spacing = context.Vec2Value(s, "spacing", _spacing);
    _fromTop = context.Choice(s, "start", {"center", "top"}, 0) == 1;
    _padding = context.Float(s, "padding", _padding);
    const int columns = context.Int(s, "columns", _columns);
    if (columns < 1) {
        context.Fail("\"columns\" must be at least 1");
    } else {
        _columns = columns;
    }
}

}  // namespace engine
