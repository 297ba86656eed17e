#include "engine/platform/Platform.h"


#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/core/Screen.h"
#include "engine/platform/PixelMemory.h"
#include "engine/ui/ImageLibrary.h"

namespace engine {

// SDL_ttf and SDL_image are opened when first needed (a text, a picture, a screenshot).
Platform::Platform() = default;

Platform::~Platform() {
    Detach();
    // Subclasses free their renderer first; this is a fallback.
    _renderer.reset();
}

void Platform::UseRenderer(SDL_Renderer* renderer) {
    _sdlRenderer = renderer;
    _renderer = std::make_unique<Renderer>(renderer);
    _renderer->Cache().SetWorker(_pictureWorker);
}

void Platform::SetPictureWorker(bool on) {
    _pictureWorker = on;
    if (_renderer) _renderer->Cache().SetWorker(on);
}

void Platform::ReleaseRenderer() {
    _renderer.reset();
    _sdlRenderer = nullptr;
}

void Platform::Attach(Engine& engine) {
    Detach();
    _engine = &engine;
    Input::Reset();
    _router.Reset();
    _hooks.push_back(engine.AddHook(FrameStep::Events, [this] {
        PumpEvents();
        Input::BeginFrame();
    }));
    _hooks.push_back(engine.AddHook(FrameStep::Pointer, [this] { _router.Route(); }));
    _hooks.push_back(engine.AddHook(FrameStep::Draw, [this] {
        DrawStep();
        // Two seconds in, the start is over: what it did not take of the reserve goes back.
        if (++_frames == kStartFrames) PixelMemory::ReleaseReserve();
    }));
}

void Platform::Detach() {
    // The engine may already be gone (it must not be, but a test can get the order wrong).
    if (_engine && Engine::HasCurrent() && &Engine::Current() == _engine)
        for (int id : _hooks) _engine->RemoveHook(id);
    _hooks.clear();
    _engine = nullptr;
}

bool Platform::Draw() { return _renderer && _renderer->DrawScene(); }

bool Platform::PictureHeld() const { return _engine && _engine->PictureHeld(); }

bool Platform::DrawComplete() {
    bool drawn = Draw();
    // Each pass lands what the worker finished; a bound against a picture that never comes.
    constexpr int kMaxPasses = 10000;
    for (int i = 0; i < kMaxPasses && _renderer && _renderer->Cache().Waiting(); ++i) {
        _renderer->Cache().AwaitPictures();
        drawn = Draw() || drawn;
    }
    return drawn;
}

void Platform::PumpEvents() {
    // A headless run may never have started SDL's event subsystem, and then there is no queue to
    // poll.
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e, 1.0f, 1.0f);
}

// The scales apply to mouse positions only: with both at 2, a click at (100, 50) is queued as
// (200, 100).
void Platform::Translate(const SDL_Event& e, float sx, float sy) {
    switch (e.type) {
        case SDL_QUIT: _quit = true; break;
        case SDL_MOUSEMOTION:
            // Touches also arrive as synthetic mouse events; the finger events handle them.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::QueuePointer(Input::PointerAction::Move, {static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            Input::QueuePointer(e.type == SDL_MOUSEBUTTONDOWN ? Input::PointerAction::Down : Input::PointerAction::Up,
                                {static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy});
            break;
        // Another finger landing meanwhile is ignored, even after the first one lifts, until it is
        // put down again: its id never became _finger.
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // One pointer: the first finger down, until it lifts.
            if (e.type == SDL_FINGERDOWN && !_fingerDown) {
                _fingerDown = true;
                _finger = e.tfinger.fingerId;
            } else if (!_fingerDown || e.tfinger.fingerId != _finger) {
                break;
            }
            // SDL gives finger positions as fractions of the window, so (0.5, 0.25) on a 720 x
            // 1584 screen becomes (360, 396).
            const Vec2 p{e.tfinger.x * static_cast<float>(Screen::Width()), e.tfinger.y * static_cast<float>(Screen::Height())};
            if (e.type == SDL_FINGERDOWN) {
                Input::QueuePointer(Input::PointerAction::Down, p);
            } else if (e.type == SDL_FINGERMOTION) {
                Input::QueuePointer(Input::PointerAction::Move, p);
            } else {
                _fingerDown = false;
                Input::QueuePointer(Input::PointerAction::Up, p);
                // A lifted finger, unlike a mouse, no longer points anywhere; Leave follows Up so
                // that the press ends first.
                Input::QueuePointer(Input::PointerAction::Leave, p);
            }
            break;
        }
        case SDL_KEYDOWN:
            // Dropping auto-repeat makes a held key one press and one release.
            if (!e.key.repeat) Input::QueueKey(e.key.keysym.sym, true);
            break;
        case SDL_KEYUP: Input::QueueKey(e.key.keysym.sym, false); break;
        default: break;
    }
}

void Platform::RunLoop(std::function<void()> frame, std::function<void()> done) {
#ifdef __EMSCRIPTEN__
    // Kept as members because the browser calls back after this function has returned.
    _frame = std::move(frame);
    _done = std::move(done);
    // The browser paces the frames (requestAnimationFrame); a blocking loop would hang the page.
    emscripten_set_main_loop_arg(
        [](void* arg) {
            auto* self = static_cast<Platform*>(arg);
            if (!self->_quit) {
                self->_frame();
                return;
            }
            emscripten_cancel_main_loop();
            // Moved to a local so that the function being run does not live in the platform, which
            // is not touched again after this call.
            auto done = std::move(self->_done);
            self->_frame = nullptr;
            if (done) done();
        },
        this, 0, 0);
#else
    while (!_quit) frame();
    // Runs even when quit was requested before the first frame.
    if (done) done();
#endif
}

bool Platform::SavePng(SDL_Surface* surface, const std::string& path) {
    const ImageLibrary* img = ImageLibrary::Get();
    if (!surface || !img || img->SavePng(surface, path.c_str()) != 0) {
        Log::Error("platform", "screenshot " + path + " failed: " + IMG_GetError());
        return false;
    }
    return true;
}

void Platform::TakePendingShots() {
    // Moving the list out first means a shot requested while these are drawn waits for a later
    // draw step instead of changing the vector being walked.
    auto shots = std::move(_pendingShots);
    _pendingShots.clear();
    for (const auto& path : shots) Screenshot(path);
}

}  // namespace engine
