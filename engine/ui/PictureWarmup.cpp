/*
 * Collects requests for pictures and texts in the current context's State until they are taken in
 * one go. Requests are kept only while SetTaken has announced a taker; otherwise they are dropped
 * on arrival. Add and TextBlock filter and then store through Keep, and the Take functions empty
 * the lists through TakeAll.
 */
#include "engine/ui/PictureWarmup.h"

#include <algorithm>
#include <utility>

#include "engine/core/Context.h"

namespace engine {

bool PictureWarmup::Taken() {
    // Find is used rather than Get so that asking does not create the state; no context or no
    // state reads as not taken.
    const auto* state = Context::HasCurrent() ? Context::Current().Find<State>() : nullptr;
    return state && state->taken;
}

void PictureWarmup::SetTaken(bool taken) {
    if (!Context::HasCurrent()) return;
    State& state = Context::Current().Get<State>();
    state.taken = taken;
    // With the taker gone, requests still waiting would only hold memory, so both lists are
    // emptied.
    if (!taken) {
        state.requests.clear();
        state.texts.clear();
    }
}

template <class T>
void PictureWarmup::Keep(std::vector<T> State::*list, T r) {
    auto& kept = Context::Current().Get<State>().*list;
    // Nobody takes them (no renderer): the oldest go first.
    if (kept.size() >= kKept) kept.erase(kept.begin());
    kept.push_back(std::move(r));
}

template <class T>
std::vector<T> PictureWarmup::TakeAll(std::vector<T> State::*list) {
    auto* state = Context::HasCurrent() ? Context::Current().Find<State>() : nullptr;
    if (!state) return {};
    std::vector<T> out;
    // Swapping with an empty vector hands the list over without copying and leaves the state ready
    // for new requests.
    out.swap(state->*list);
    return out;
}

void PictureWarmup::Add(Request r) {
    // Taken also proves that there is a current context, which Keep uses without asking.
    if (r.size.x <= 0.0f || r.size.y <= 0.0f || !Taken()) return;
    Keep(&State::requests, std::move(r));
}

void PictureWarmup::Sprite(const std::string& location, Vec2 size) {
    if (location.empty()) return;
    Add({location, Image::Shape::Rect, size, 0.0f});
}

void PictureWarmup::Shape(Image::Shape shape, Vec2 size, float radius) {
    if (shape == Image::Shape::Rect) return;
    Add({std::string(), shape, size, radius});
}

void PictureWarmup::TextBlock(TextRequest r) {
    if (r.text.empty() || r.fontSize <= 0.0f || !Taken()) return;
    Keep(&State::texts, std::move(r));
}

void PictureWarmup::ShowWhole(int frames, bool inFrame) {
    if (frames <= 0 || !Taken()) return;
    Whole& whole = Context::Current().Get<State>().showWhole;
    // The first request sets the flag outright, because the default is true and or-ing with it
    // would lose a false. ShowWhole(2, false) and then ShowWhole(5, true) give 5 frames with the
    // flag true.
    whole.inFrame = whole.frames == 0 ? inFrame : whole.inFrame || inFrame;
    whole.frames = std::max(whole.frames, frames);
}

PictureWarmup::Whole PictureWarmup::TakeShowWhole() {
    auto* state = Context::HasCurrent() ? Context::Current().Find<State>() : nullptr;
    // The exchange resets the hold, so a request is handed out once.
    return state ? std::exchange(state->showWhole, Whole{}) : Whole{};
}

std::vector<PictureWarmup::TextRequest> PictureWarmup::TakeTexts() { return TakeAll(&State::texts); }

std::vector<PictureWarmup::Request> PictureWarmup::Take() { return TakeAll(&State::requests); }

}  // namespace engine
