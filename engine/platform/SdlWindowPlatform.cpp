#include "engine/platform/SdlWindowPlatform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace engine {

SdlWindowPlatform::SdlWindowPlatform(int width, int height, const char* title) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("platform", std::string("SDL video cannot start: ") + SDL_GetError());
        return;
    }
    _video = true;
    if (width <= 0 || height <= 0) FitToDisplay(width, height);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas with CSS; a resizable window follows it, at the device pixel
    // ratio, and the screen letterboxes the reference frame into it as a desktop window does.
    flags |= SDL_WINDOW_RESIZABLE;
#endif
    _window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!_window) {
        Log::Error("platform", std::string("window cannot open: ") + SDL_GetError());
        return;
    }
    SDL_Renderer* r = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        Log::Error("platform", std::string("renderer cannot start: ") + SDL_GetError());
        return;
    }
    UseRenderer(r);
    UpdateScreenSize();
    _frameStart = SDL_GetPerformanceCounter();
}

SdlWindowPlatform::~SdlWindowPlatform() {
    SDL_Renderer* r = SdlRenderer();
    ReleaseRenderer();
    if (r) SDL_DestroyRenderer(r);
    if (_window) SDL_DestroyWindow(_window);
    if (_video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindowPlatform::FitToDisplay(int& width, int& height) {
#ifdef __EMSCRIPTEN__
    // In a page the canvas's CSS box is the display.
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) == EMSCRIPTEN_RESULT_SUCCESS && cssW >= 1 && cssH >= 1) {
        width = static_cast<int>(std::lround(cssW));
        height = static_cast<int>(std::lround(cssH));
        return;
    }
#endif
    SDL_Rect usable{0, 0, 1280, 800};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const float aspect = Screen::kReferenceWidth / Screen::kReferenceHeight;
    float h = static_cast<float>(usable.h) * 0.9f;
    float w = h * aspect;
    if (w > static_cast<float>(usable.w) * 0.9f) {
        w = static_cast<float>(usable.w) * 0.9f;
        h = w / aspect;
    }
    width = std::max(1, static_cast<int>(std::lround(w)));
    height = std::max(1, static_cast<int>(std::lround(h)));
}

void SdlWindowPlatform::UpdateScreenSize() {
    int w = 0, h = 0;
    if (SdlRenderer() && SDL_GetRendererOutputSize(SdlRenderer(), &w, &h) == 0) Screen::SetSize(w, h);
}

void SdlWindowPlatform::PumpEvents() {
    if (!_window) return;
    // Mouse coordinates come in window points; drawing is in pixels (high-density displays).
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    const float sx = static_cast<float>(Screen::Width()) / static_cast<float>(std::max(1, ww));
    const float sy = static_cast<float>(Screen::Height()) / static_cast<float>(std::max(1, wh));
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreenSize();
        Translate(e, sx, sy);
    }
}

void SdlWindowPlatform::Present() {
    if (SdlRenderer()) SDL_RenderPresent(SdlRenderer());
}

void SdlWindowPlatform::DrawStep() {
    if (!Ok()) return;
    // The loop presents after the frame (Present), so the frame is shown once.
    Draw();
    TakePendingShots();
}

bool SdlWindowPlatform::Screenshot(const std::string& path) {
    if (!Ok()) return false;
    Draw();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, Screen::Width(), Screen::Height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(SdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (!ok) Log::Error("platform", std::string("cannot read the window: ") + SDL_GetError());
    ok = ok && SavePng(s, path);
    SDL_FreeSurface(s);
    return ok;
}

void SdlWindowPlatform::SetWindowSize(int width, int height) {
    if (!_window || width <= 0 || height <= 0) return;
    SDL_SetWindowSize(_window, width, height);
    UpdateScreenSize();
}

void SdlWindowPlatform::WaitForNextFrame() {
#ifdef __EMSCRIPTEN__
    return;  // the browser's frame callback paces the loop
#endif
    const int fps = Engine::HasCurrent() ? Engine::Current().TargetFrameRate() : 60;
    if (fps <= 0) return;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t period = freq / static_cast<uint64_t>(fps);
    const uint64_t next = _frameStart + period;
    uint64_t now = SDL_GetPerformanceCounter();
    if (now < next) {
        const uint64_t ms = (next - now) * 1000 / freq;
        if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
        now = SDL_GetPerformanceCounter();
    }
    // Stay on the frame grid unless we fell more than a frame behind.
    _frameStart = now > next + period ? now : next;
}

}  // namespace engine
