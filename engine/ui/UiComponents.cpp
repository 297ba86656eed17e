#include "engine/ui/UiComponents.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

namespace engine {

void ForEachUiComponentType(const std::function<void(const char*, std::function<std::shared_ptr<Component>()>)>& fn) {
    fn("Canvas", ComponentFactory<Canvas>());
    fn("Image", ComponentFactory<Image>());
    fn("Text", ComponentFactory<Text>());
    fn("Button", ComponentFactory<Button>());
    fn("LineRenderer", ComponentFactory<LineRenderer>());
    fn("GridLayout", ComponentFactory<GridLayout>());
    fn("Mask", ComponentFactory<Mask>());
}

}  // namespace engine
