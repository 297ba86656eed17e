#include "engine/ui/BarFill.h"

#include <algorithm>

#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"

namespace engine {

namespace {
Image* AddShape(Node* n, Image::Shape shape, float radius, Color color) {
    auto* image = n->AddComponent<Image>();
    image->SetShape(shape);
    image->SetRadius(radius);
    image->SetColor(color);
    image->SetRaycastTarget(false);
    return image;
}
}  // namespace

void BarFill::Make(Node* bar, Color color) {
    const Vec2 size = bar->Size();
    Node* fill = bar->CreateChild("Fill");
    fill->SetSize(size);
    fill->AddComponent<Mask>();
    Node* full = fill->CreateChild("Full");
    full->SetSize(size);
    AddShape(full, Image::Shape::Rounded, size.y * 0.5f, color);
    Node* cap = bar->CreateChild("Cap");
    cap->SetSize({size.y * 0.5f, size.y});
    cap->AddComponent<Mask>();
    Node* disc = cap->CreateChild("Disc");
    disc->SetSize({size.y, size.y});
    AddShape(disc, Image::Shape::Circle, 0.0f, color);
    Show(bar, 0.0f);
}

void BarFill::Show(Node* bar, float fraction) {
    Node* fill = bar->Find("Fill");
    Node* full = bar->Find("Fill/Full");
    Node* cap = bar->Find("Cap");
    Node* disc = bar->Find("Cap/Disc");
    if (!fill || !full || !cap || !disc) return;
    const float length = bar->Size().x;
    const float height = bar->Size().y;
    const float width = length * std::clamp(fraction, 0.0f, 1.0f);
    const bool shown = width > 0.5f;
    // The mask cuts the full-length fill where its rounded end begins; the right half of a disc,
    // masked too (its other half would blend over the fill), is that end. Narrower than it is
    // high, the fill is the disc alone, drawn narrowed to its width.
    const bool capped = width >= height;
    fill->SetActive(shown && capped);
    cap->SetActive(shown);
    if (!shown) return;
    if (!capped) {
        cap->SetSize({width, height});
        cap->SetLocalPosition({-length * 0.5f + width * 0.5f, 0.0f, 0.0f});
        disc->SetLocalPosition({0.0f, 0.0f, 0.0f});
        disc->SetLocalScale({width / height, 1.0f, 1.0f});
        return;
    }
    const float end = width - height * 0.5f;
    fill->SetSize({end, height});
    fill->SetLocalPosition({-length * 0.5f + end * 0.5f, 0.0f, 0.0f});
    full->SetLocalPosition({(length - end) * 0.5f, 0.0f, 0.0f});
    cap->SetSize({height * 0.5f, height});
    cap->SetLocalPosition({-length * 0.5f + end + height * 0.25f, 0.0f, 0.0f});
    disc->SetLocalPosition({-height * 0.25f, 0.0f, 0.0f});
    disc->SetLocalScale({1.0f, 1.0f, 1.0f});
}

}  // namespace engine
