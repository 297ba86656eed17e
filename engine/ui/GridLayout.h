#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Places the shown children in child order into cells, left to right, rows top to bottom,
// the whole grid centred in the node; each child takes the cell size. It lays out again only
// when the set of shown children changes, so a child moved by code stays where it was put
// until then.
class GridLayout : public Component {
public:
    Vec2 CellSize() const { return _cell; }
    void SetCellSize(Vec2 cell) { _cell = cell; Rebuild(); }
    Vec2 Spacing() const { return _spacing; }
    void SetSpacing(Vec2 spacing) { _spacing = spacing; Rebuild(); }
    int Columns() const { return _columns; }
    void SetColumns(int columns) { _columns = columns < 1 ? 1 : columns; Rebuild(); }

    // Lays the children out now.
    void Rebuild();

    void Awake() override { Rebuild(); }
    void Start() override { Rebuild(); }
    void Update() override;

    // Settings: cell, spacing, columns.
    void Configure(const nlohmann::json& settings, TemplateContext& context) override;

private:
    std::vector<NodeRef> ShownChildren() const;

    Vec2 _cell{100.0f, 100.0f};
    Vec2 _spacing{0.0f, 0.0f};
    int _columns = 1;
    bool _fromTop = false;
    float _padding = 0.0f;
    std::vector<NodeRef> _laidOut;
};

}  // namespace engine
