/*
 * Sizes the outermost canvas to the reference resolution in Awake and reads the sorting settings
 * that DrawOrder uses to split layers, with the current values as defaults.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/TemplateContext.h"
#include "engine/core/Screen.h"

namespace engine {

void Canvas::Awake() {
    Node* node = GetNode();
    for (Node* p = node->Parent(); p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return;  // a nested canvas keeps its own rectangle
    node->SetSize({Screen::kReferenceWidth, Screen::kReferenceHeight});
}

void Canvas::Configure(const nlohmann::json& s, TemplateContext& context) {
    _overrideSorting = context.Bool(s, "overrideSorting", _overrideSorting);
    _sortingOrder = context.Int(s, "sortingOrder", _sortingOrder);
}

}  // namespace engine
