/*
 * Flips a wing segment between black and white on each press and sends the result as a shared
 * record holding a number and a colour. The number is parsed from the node's name, so the names in
 * the template are part of the contract with whoever receives the message.
 */
#include "Pass/Pass11/Pass11_ButterflyListener.h"

#include <charconv>
#include <memory>
#include <string>

#include "Component/Data/GameData.h"
#include "EventDefine/HomeEventDefine.h"
#include "engine/ui/Image.h"

namespace {
// 0.00001 squared in single precision: closer than this to white counts as white.
constexpr float kSameSqr = 9.99999944e-11f;

// Squared distance over all four channels, alpha included: white at alpha 0.5 gives 0.25 and does
// not count as white.
bool IsWhite(engine::Color c) {
    const float dr = c.r - 1.0f, dg = c.g - 1.0f, db = c.b - 1.0f, da = c.a - 1.0f;
    return dr * dr + dg * dg + db * db + da * da < kSameSqr;
}
}  // namespace

void Pass11_ButterflyListener::OnPointerDown(const engine::PointerEvent&) {
    auto* image = GetNode()->GetComponent<engine::Image>();
    if (!image) return;
    const bool white = IsWhite(image->GetColor());
    image->SetColor(white ? engine::Color{0.0f, 0.0f, 0.0f, 1.0f} : engine::Color{1.0f, 1.0f, 1.0f, 1.0f});
    const std::string& name = GetNode()->Name();
    int32_t index = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
    // The whole name must be a number: "12" passes, while "12b" stops at the b and an empty name
    // fails to parse. The colour has changed by then; only the report is skipped.
    if (ec != std::errc() || end != name.data() + name.size()) return;  // not a numbered segment
    auto wing = std::make_shared<Pass11_Butterfly>();
    wing->index = index;
    wing->color = image->GetColor();
    HomeEventDefine::Pass11_ButterflyColor::SendEventMessage(wing);
}
