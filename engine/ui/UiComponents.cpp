#include "engine/ui/UiComponents.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {
template <class T>
std::function<std::shared_ptr<Component>()> Maker() {
    return [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
}
}  // namespace

void ForEachUiComponentType(const std::function<void(const char*, std::function<std::shared_ptr<Component>()>)>& fn) {
    fn("Canvas", Maker<Canvas>());
    fn("Image", Maker<Image>());
    fn("Text", Maker<Text>());
    fn("Button", Maker<Button>());
    fn("LineRenderer", Maker<LineRenderer>());
    fn("GridLayout", Maker<GridLayout>());
    fn("Mask", Maker<Mask>());
}

}  // namespace engine
