#pragma once
#include "engine/core/Component.h"

namespace engine {

// Marks the node as the 1440 x 3168 reference canvas; the window fits it (see Screen).
// A canvas inside another that overrides sorting is drawn, and hit, as its own layer: above
// every layer of a lower sorting order (the scene is order 0), whatever the child order says.
class Canvas : public Component {
public:
    bool OverrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool on) { _overrideSorting = on; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    // A top canvas (none above it) takes the reference size.
    void Awake() override;

    // Settings: overrideSorting, sortingOrder.
    void Configure(const nlohmann::json& settings, TemplateContext& context) override;

private:
    bool _overrideSorting = false;
    int _sortingOrder = 0;
};

}  // namespace engine
