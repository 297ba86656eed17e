#include "engine/platform/TemplatePictures.h"

#include "engine/assets/AssetManager.h"
#include "engine/assets/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/PictureWarmup.h"

namespace engine {
namespace {

// An image's picture from its settings, as Image reads them (a bad value is the template
// check's business: here it only means nothing is asked for).
void AskImage(const nlohmann::json& s, Vec2 size) {
    if (const auto sprite = s.find("sprite"); sprite != s.end() && sprite->is_string() && !sprite->get<std::string>().empty()) {
        PictureWarmup::Sprite(sprite->get<std::string>(), size);
        return;
    }
    Image::Shape shape = Image::Shape::Rect;
    if (const auto name = s.find("shape"); name != s.end() && name->is_string()) {
        if (*name == "rounded") shape = Image::Shape::Rounded;
        else if (*name == "circle") shape = Image::Shape::Circle;
    }
    float radius = 0.0f;
    if (const auto r = s.find("radius"); r != s.end() && r->is_number()) radius = r->get<float>();
    PictureWarmup::Shape(shape, size, radius);
}

void Walk(const TemplateNode& node) {
    for (const TemplateComponent& c : node.components)
        if (c.type == "Image") AskImage(c.settings, node.size);
    for (const TemplateNode& child : node.children) Walk(child);
}

}  // namespace

void WarmTemplatePictures(const Template& tmpl) { Walk(tmpl.Root()); }

bool WarmTemplatePictures(std::string_view location) {
    // Nothing makes pictures ahead: the template is not even read (its file is checked when it is used).
    if (!PictureWarmup::Taken()) return true;
    auto handle = AssetManager::LoadAssetSync(location);
    const auto tmpl = handle ? handle->GetTemplate() : nullptr;
    if (tmpl) WarmTemplatePictures(*tmpl);
    if (handle) handle->Release();
    return tmpl != nullptr;
}

}  // namespace engine
