/*
 * Builds a full-screen video layer out of plain nodes and plays it against accumulated game time.
 * Open makes the node tree and hands the settings and the report to the component; Update then
 * advances the clock, raises Finished or Failed, and has Animate redraw everything from the
 * elapsed time. The close button and the key hook both end in Close. _closed is set before an
 * ending is reported, so the different ways out cannot report a second one.
 */
#include "engine/ads/RewardVideoLayer.h"

#include <algorithm>
#include <cmath>

#include <SDL_keycode.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/BarFill.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265f;

// The box ignores presses by default, so decoration does not catch them; the close button switches
// them back on for itself.
Node* AddBox(Node* parent, const char* name, Vec2 pos, Vec2 size, Color color, Image::Shape shape = Image::Shape::Rect, float radius = 0.0f) {
    Node* n = parent->CreateChild(name);
    n->SetLocalPosition({pos.x, pos.y, 0.0f});
    n->SetSize(size);
    auto* image = n->AddComponent<Image>();
    image->SetColor(color);
    image->SetShape(shape);
    image->SetRadius(radius);
    image->SetRaycastTarget(false);
    return n;
}

Text* AddText(Node* parent, const char* name, Vec2 pos, Vec2 size, const std::string& text, float fontSize, Color color,
              const std::string& font) {
    Node* n = parent->CreateChild(name);
    n->SetLocalPosition({pos.x, pos.y, 0.0f});
    n->SetSize(size);
    auto* t = n->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    t->SetColor(color);
    t->SetFont(font);
    t->SetWrap(false);
    t->SetRaycastTarget(false);
    return t;
}

// Replaces the first {0} only: "{0} s" with 5 gives "5 s", and a pattern without {0} comes back
// unchanged.
std::string Countdown(const std::string& pattern, int seconds) {
    std::string out = pattern;
    if (auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, std::to_string(seconds));
    return out;
}

}  // namespace

RewardVideoLayer* RewardVideoLayer::Open(const AdSettings& settings, Report report) {
    Node* root = Engine::Current().PersistentRoot()->CreateChild(kNodeName);
    root->SetSize({1440.0f, 3168.0f});
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(kSortingOrder);
    // The backdrop takes every press, so nothing below the video can be touched.
    auto* backdrop = root->AddComponent<Image>();
    backdrop->SetColor({0.09f, 0.10f, 0.22f, 1.0f});
    backdrop->SetRaycastTarget(true);

    Node* stage = root->CreateChild("Stage");
    stage->SetSize({1440.0f, 3168.0f});
    AddBox(stage, "Glow", {0.0f, 200.0f}, {900.0f, 900.0f}, {0.24f, 0.29f, 0.60f, 1.0f}, Image::Shape::Circle);
    for (int i = 0; i < 6; ++i) {
        const std::string name = "Spark" + std::to_string(i);
        AddBox(stage, name.c_str(), {0.0f, 0.0f}, {70.0f, 70.0f}, {1.0f, 0.9f, 0.5f, 0.9f}, Image::Shape::Circle);
    }
    Node* bulb = stage->CreateChild("Bulb");
    bulb->SetLocalPosition({0.0f, 200.0f, 0.0f});
    bulb->SetSize({480.0f, 549.0f});
    auto* bulbImage = bulb->AddComponent<Image>();
    bulbImage->SetSprite(settings.videoSprite);
    bulbImage->SetRaycastTarget(false);
    AddText(stage, "Title", {0.0f, -420.0f}, {1300.0f, 200.0f}, settings.videoTitle, 130.0f, {1.0f, 1.0f, 1.0f, 1.0f}, settings.videoFont);

    Node* pill = AddBox(root, "Countdown", {-340.0f, 1400.0f}, {700.0f, 130.0f}, {0.0f, 0.0f, 0.0f, 0.45f}, Image::Shape::Rounded, 65.0f);
    AddText(pill, "Text", {0.0f, 0.0f}, {660.0f, 120.0f}, Countdown(settings.countdownText, static_cast<int>(std::ceil(settings.videoLength))),
            52.0f, {1.0f, 1.0f, 1.0f, 1.0f}, settings.videoFont);

    Node* bar = AddBox(root, "Progress", {0.0f, -1350.0f}, {1200.0f, 36.0f}, {1.0f, 1.0f, 1.0f, 0.2f}, Image::Shape::Rounded, 18.0f);
    BarFill::Make(bar, {1.0f, 0.76f, 0.23f, 1.0f});

    Node* close = AddBox(root, "CloseButton", {580.0f, 1400.0f}, {140.0f, 140.0f}, {0.0f, 0.0f, 0.0f, 0.45f}, Image::Shape::Circle);
    close->GetComponent<Image>()->SetRaycastTarget(true);
    // Two bars crossed at 45 degrees either way draw the X.
    for (float angle : {45.0f, -45.0f}) {
        Node* stroke = AddBox(close, angle > 0 ? "StrokeA" : "StrokeB", {0.0f, 0.0f}, {80.0f, 14.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, Image::Shape::Rounded, 7.0f);
        stroke->SetRotationZ(angle);
    }
    auto* button = close->AddComponent<Button>();

    auto* layer = root->AddComponent<RewardVideoLayer>();
    // Both must be in place before the Animate call below, which already reads the settings.
    layer->_settings = settings;
    layer->_report = std::move(report);
    // The listener holds a reference that it looks up at click time, so it does nothing when the
    // layer is no longer there.
    button->AddClickListener([ref = layer->RefAs<RewardVideoLayer>()] {
        if (auto* l = ref.Get()) l->Close();
    });
    layer->_backKeys = ScopedFrameHook(Engine::Current(), FrameStep::MainThread, [ref = layer->RefAs<RewardVideoLayer>()] {
        if (auto* l = ref.Get()) l->TakeBackKeys();
    });
    // Puts every moving part in its place for time zero, ahead of the first Update.
    layer->Animate();
    return layer;
}

void RewardVideoLayer::Update() {
    if (_closed) return;
    _elapsed += Time::deltaTime();
    const AdSettings& s = _settings;
    // An error code of 0 turns the failure off. This check comes before the finish check, so if
    // one frame passes both times the ad fails and no reward is reported. Once finished, it can no
    // longer fail.
    if (s.videoErrorCode != 0 && !_finished && _elapsed >= s.videoErrorAt) {
        _failed = true;
        // Set before Emit, so a Close from inside the report returns at once and OnDestroy does
        // not add a Closed event to the Failed one.
        _closed = true;
        Emit(Event::Failed);
        Node::Destroy(GetNode());
        return;
    }
    // Finishing does not remove the layer; it keeps animating until it is closed.
    if (!_finished && _elapsed >= s.videoLength) {
        _finished = true;
        Emit(Event::Finished);
    }
    Animate();
}

// Everything is computed from _elapsed rather than stepped, so a long frame causes no drift. Nodes
// that cannot be found are skipped.
void RewardVideoLayer::Animate() {
    Node* root = GetNode();
    if (!root) return;
    const float t = _elapsed;
    // The floor of 0.1 keeps the division for the progress bar valid when the configured length is
    // zero.
    const float length = std::max(_settings.videoLength, 0.1f);
    if (Node* bulb = root->Find("Stage/Bulb")) {
        // The absolute sine gives one bounce a second: y is 200 at t = 0, 290 at t = 0.5 and 200
        // again at t = 1. The tilt below takes two seconds for a full swing.
        bulb->SetLocalPosition({0.0f, 200.0f + 90.0f * std::fabs(std::sin(t * kPi)), 0.0f});
        bulb->SetRotationZ(10.0f * std::sin(t * 2.0f * kPi * 0.5f));
    }
    if (Node* glow = root->Find("Stage/Glow")) {
        const float k = 1.0f + 0.12f * std::sin(t * 3.0f);
        glow->SetLocalScale({k, k, 1.0f});
    }
    for (int i = 0; i < 6; ++i) {
        const std::string path = "Stage/Spark" + std::to_string(i);
        if (Node* spark = root->Find(path)) {
            // The six sparks sit 60 degrees apart on a circle around the bulb's resting point and
            // turn at 0.9 radians a second, about seven seconds a round.
            const float a = t * 0.9f + static_cast<float>(i) * (2.0f * kPi / 6.0f);
            spark->SetLocalPosition({520.0f * std::cos(a), 200.0f + 520.0f * std::sin(a), 0.0f});
        }
    }
    const float done = std::clamp(t / length, 0.0f, 1.0f);
    if (Node* bar = root->Find("Progress")) BarFill::Show(bar, done);
    if (Node* label = root->Find("Countdown/Text")) {
        // Rounded up, so with a length of 15 the label shows 1 at t = 14.2 and reaches 0 only at
        // the end.
        const int left = static_cast<int>(std::ceil(std::max(length - t, 0.0f)));
        label->GetComponent<Text>()->SetText(_finished ? _settings.rewardedText : Countdown(_settings.countdownText, left));
    }
}

void RewardVideoLayer::TakeBackKeys() {
    // After closing, the keys are left for whatever lies beneath.
    if (_closed) return;
    // Both are taken, so a press of each in one frame leaves neither to the windows.
    const bool escape = Input::TakeKeyDown(SDLK_ESCAPE);
    const bool back = Input::TakeKeyDown(SDLK_AC_BACK);
    if (escape || back) Close();
}

void RewardVideoLayer::Emit(Event e) {
    if (_report) _report(e);
}

// A close after the end follows an earlier Finished event; a Closed without one means the reward
// was not earned. Further calls do nothing.
void RewardVideoLayer::Close() {
    if (_closed) return;
    _closed = true;
    Emit(Event::Closed);
    Node::Destroy(GetNode());
}

void RewardVideoLayer::Dismiss() {
    // Dropping the report and setting _closed keeps OnDestroy silent when the node goes.
    _report = nullptr;
    _closed = true;
    if (GetNode() && !GetNode()->IsDestroying()) Node::Destroy(GetNode());
}

void RewardVideoLayer::OnDestroy() {
    // Removed from outside while playing: that is a close.
    if (!_closed) {
        _closed = true;
        Emit(Event::Closed);
    }
    _report = nullptr;
    _backKeys = ScopedFrameHook();
}

}  // namespace engine
