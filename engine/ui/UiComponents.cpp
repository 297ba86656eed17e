/*
 * Registers seven UI component classes as one batch, with the presence of "Canvas" standing for
 * the whole batch.
 */
#include "engine/ui/UiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiComponents(ComponentRegistry& registry) {
    // Finding "Canvas" makes a repeat call return at once, adding nothing even if another name
    // below is absent.
    if (registry.Has("Canvas")) return;
    registry.Register<Canvas>("Canvas");
    registry.Register<Image>("Image");
    registry.Register<Text>("Text");
    registry.Register<Button>("Button");
    registry.Register<LineRenderer>("LineRenderer");
    registry.Register<GridLayout>("GridLayout");
    registry.Register<Mask>("Mask");
}

}  // namespace engine
