// engine_platform: where the engine runs. The SDL window (placement remembered, full screen,
// idle sleep) and the headless offscreen target, each owning the main loop and the renderer;
// the registration of every engine component type.
//
// Options: the window or offscreen size, drawing every headless frame, the placement file.
// Depends on: every engine module below it; SDL2.
#pragma once
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/PointerRouter.h"
#include "engine/ui/Renderer.h"

namespace engine {

class Engine;

// A place the game runs: a window, or an offscreen surface. It turns device events into input
// (frame step 1), routes the pointer (step 3) and draws (step 9) once attached to an engine.
// Destroy the platform before its engine.
class Platform {
public:
    virtual ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Plugs the event, pointer and draw steps into the engine's frame.
    void Attach(Engine& engine);
    void Detach();

    // Device events into the input queue (SDL events, quit, window size).
    virtual void PumpEvents();
    // Shows what was drawn.
    virtual void Present() = 0;
    // Draws the current tree now and writes it as a PNG. False (and logged) on failure.
    virtual bool Screenshot(const std::string& path) = 0;
    virtual void SetWindowSize(int width, int height) = 0;
    // Sleeps away the rest of the frame at the engine's target rate (no busy waiting).
    virtual void WaitForNextFrame() {}
    // Runs `frame` once a frame until a quit is asked for, then `done`. On the desktop this is a
    // loop that returns when it ends; in a browser the page calls `frame` back (the page never
    // finishes loading while a loop holds it), so this returns at once and everything `frame`
    // and `done` touch must outlive the call.
    virtual void RunLoop(std::function<void()> frame, std::function<void()> done);

    // Draws the current tree into the back buffer (not presented). False when nothing changed
    // since the last drawing, which is then still there (nothing to present).
    bool Draw();
    // Draws as Draw does, then waits for the pictures the frame lacks (made off the main
    // thread) and draws again until none is missing: what a screenshot shows.
    bool DrawComplete();
    // The attached engine holds this frame's picture (a frame step draws nothing then; a
    // screenshot still draws what is there).
    bool PictureHeld() const;
    // Sprites and shapes rasterised and read from the disk cache off the main thread (the
    // texture cache's worker), for this renderer and any made later; off by default.
    void SetPictureWorker(bool on);
    // Takes a screenshot at the end of the next frame's draw step.
    void RequestScreenshot(std::string path) { _pendingShots.push_back(std::move(path)); }

    bool QuitRequested() const { return _quit; }
    void RequestQuit() { _quit = true; }
    Renderer& GetRenderer() { return *_renderer; }
    PointerRouter& Router() { return _router; }
    SDL_Renderer* SdlRenderer() const { return _sdlRenderer; }

protected:
    Platform();
    // Frame step 9: what this backend draws each frame.
    virtual void DrawStep() = 0;
    // Turns one SDL event into input; mouse coordinates are scaled by the pixel density.
    void Translate(const SDL_Event& event, float pixelScaleX, float pixelScaleY);
    // Sets up drawing on an SDL renderer the subclass made.
    void UseRenderer(SDL_Renderer* renderer);
    void ReleaseRenderer();
    // Writes a surface to PNG, logging failures.
    static bool SavePng(SDL_Surface* surface, const std::string& path);
    void TakePendingShots();

    std::vector<std::string> _pendingShots;

private:
    std::function<void()> _frame, _done;
    SDL_Renderer* _sdlRenderer = nullptr;
    std::unique_ptr<Renderer> _renderer;
    PointerRouter _router;
    Engine* _engine = nullptr;
    std::vector<int> _hooks;
    SDL_FingerID _finger = 0;
    bool _fingerDown = false;
    bool _quit = false;
    bool _pictureWorker = false;
    static constexpr uint64_t kStartFrames = 120;
    uint64_t _frames = 0;
};

}  // namespace engine
