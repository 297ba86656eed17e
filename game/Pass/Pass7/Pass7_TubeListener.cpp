/*
 * Turns a tube by quarter turns and sends its orientation out as a Pass7_TubeRotation event. Both
 * the random start in Awake and each press go through RotateImage, so the starting orientation is
 * reported too.
 */
#include "Pass/Pass7/Pass7_TubeListener.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "Component/Data/GameData.h"
#include "EventDefine/HomeEventDefine.h"
#include "engine/core/Random.h"

void Pass7_TubeListener::Awake() {
    if (engine::Image* image = GetNode()->GetComponent<engine::Image>()) _image = image->RefAs<engine::Image>();
    static constexpr float kQuarters[] = {0.0f, 90.0f, 180.0f, 270.0f};
    RotateImage(kQuarters[engine::Random::Range(0, 4)]);
}

void Pass7_TubeListener::OnPointerDown(const engine::PointerEvent&) { RotateImage(90.0f); }

float Pass7_TubeListener::NormalizedAngle(float degrees) {
    float z = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -90 is still -90 here and becomes 270.
    if (z < 0.0f) z += 360.0f;
    // A tiny negative angle lifted by 360 can round up to 360 itself.
    if (z >= 360.0f) z = 0.0f;
    return z;
}

void Pass7_TubeListener::RotateImage(float angle) {
    engine::Node* node = GetNode();
    const float z = NormalizedAngle(node->RotationZ());
    node->SetRotationZ(z + angle);

    const std::string& name = node->Name();
    int32_t index = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
    if (error != std::errc() || end != name.data() + name.size()) return;  // not a numbered tube: nothing to report

    auto data = std::make_shared<Pass7_TubeData>();
    data->index = index;
    // The stored angle can reach 360 (270 + 90), so it is normalised again and reported as 0.
    data->rotation = static_cast<int32_t>(std::trunc(NormalizedAngle(node->RotationZ())));
    HomeEventDefine::Pass7_TubeRotation::SendEventMessage(data);
}
