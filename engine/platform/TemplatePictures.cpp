#include "engine/platform/TemplatePictures.h"

#include "engine/assets/AssetManager.h"
#include "engine/assets/Template.h"
#include "engine/core/TemplateContext.h"
#include "engine/ui/Image.h"
#include "engine/ui/PictureWarmup.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// Settings read as the image reads them, quietly: a bad value is the template check's business
// (and the image's when it is made); here it only means the fallback.
class QuietContext final : public TemplateContext {
public:
    Node* ResolveNode(const nlohmann::json&) override { return nullptr; }
    void Fail(const std::string&) override {}
};

void AskImage(const nlohmann::json& s, Vec2 size) {
    QuietContext quiet;
    const Image::Picture p = Image::PictureIn(s, quiet, {});
    if (!p.sprite.empty()) PictureWarmup::Sprite(p.sprite, size);
    else PictureWarmup::Shape(p.shape, size, p.radius);
}

void AskText(const nlohmann::json& s, Vec2 size) {
    QuietContext quiet;
    Text t;
    t.Configure(s, quiet);
    // What a draw would skip is not asked for either.
    if (t.GetColor().a <= 0.0f) return;
    PictureWarmup::TextBlock({t.GetText(), t.Font(), t.FontSize(), size, t.Wrap(), t.GetAlign()});
}

void Walk(const TemplateNode& node) {
    for (const TemplateComponent& c : node.components) {
        if (c.type == "Image") AskImage(c.settings, node.size);
        else if (c.type == "Text") AskText(c.settings, node.size);
    }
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
