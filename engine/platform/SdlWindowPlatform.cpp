#include "engine/platform/SdlWindowPlatform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/FileRead.h"
#include "engine/core/FileResolver.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/WindowPlacement.h"

#include "engine/ui/ImageLibrary.h"
#include "engine/ui/RasterDiskCache.h"
#include "engine/ui/SvgRaster.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace engine {

namespace {
// An SVG icon is drawn at this size (the game's own is drawn at it) and kept in the sprite cache
// like any picture: a warm start opens no image library for it.
constexpr int kIconSide = 64;

SDL_Surface* IconPixels(const std::string& file, std::string& error) {
    std::string bytes;
    if (!ReadRegularFile(file, FileResolver::kMaxReadBytes, bytes, error)) return nullptr;
    SDL_Surface* icon = nullptr;
    if (svg::IsSvgName(file)) {
        const uint64_t hash = RasterDiskCache::Hash(bytes);
        if (RasterDiskCache::Enabled()) icon = RasterDiskCache::Load(hash, kIconSide, kIconSide).surface;
        if (icon) return icon;
        icon = svg::Rasterise(bytes, kIconSide, kIconSide);
        if (icon) RasterDiskCache::Save(hash, kIconSide, kIconSide, icon, false, 0.0f);
    } else if (const ImageLibrary* img = ImageLibrary::Get()) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        icon = rw ? img->LoadRw(rw, 1) : nullptr;
    }
    if (!icon) error = SDL_GetError();
    return icon;
}
}  // namespace

SdlWindowPlatform::SdlWindowPlatform(int width, int height, const char* title) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("platform", std::string("SDL video cannot start: ") + SDL_GetError());
        return;
    }
    _video = true;
    if (width <= 0 || height <= 0) FitToDisplay(width, height);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    _window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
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
    NoteNormalPlacement();
    _frameStart = SDL_GetPerformanceCounter();
}

SdlWindowPlatform::~SdlWindowPlatform() {
    SavePlacement();
    SDL_Renderer* r = SdlRenderer();
    ReleaseRenderer();
    if (r) SDL_DestroyRenderer(r);
    if (_window) SDL_DestroyWindow(_window);
    if (_video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string SdlWindowPlatform::DisplayProblem() {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    // Without either variable no desktop session is reachable. Said before SDL probes its drivers,
    // whose own complaints (a Wayland library's line about XDG_RUNTIME_DIR) would come first.
    auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return !v || !*v;
    };
    if (unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
        return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set; run with --headless to play without a window";
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return std::string("no display: SDL video cannot start (") + SDL_GetError() + "); run with --headless to play without a window";
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL falls back to these when there is no display; the game would run unseen.
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev")
        return "no display: the video driver \"" + driver + "\" shows nothing; run with --headless to play without a window";
    return "";
}

void SdlWindowPlatform::SetWindowClass(const char* windowClass) {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    // SDL 2 reads these when it opens the window; without them it takes the program's file name.
    ::setenv("SDL_VIDEO_X11_WMCLASS", windowClass, 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", windowClass, 0);
#else
    (void)windowClass;
#endif
}

void SdlWindowPlatform::RememberPlacement(const std::filesystem::path& file, bool keepSize) {
    _placementFile = file;
    if (!_window) return;
    const auto p = WindowPlacement::Load(file);
    if (!p) return;
    // Only onto a display that is still there (a window left on an unplugged monitor would open
    // out of sight), and inside its usable area, shrunk if the display got smaller.
    SDL_Rect wanted{p->x, p->y, keepSize ? _normalW : p->width, keepSize ? _normalH : p->height};
    int best = -1, bestArea = 64 * 64 - 1;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect d, overlap;
        if (SDL_GetDisplayBounds(i, &d) == 0 && SDL_IntersectRect(&wanted, &d, &overlap) && overlap.w * overlap.h > bestArea) {
            best = i;
            bestArea = overlap.w * overlap.h;
        }
    }
    // A monitor that is gone: the display the window opened on instead, never a place off-screen.
    if (best < 0) best = std::max(0, SDL_GetWindowDisplayIndex(_window));
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(best, &usable) != 0) usable = {};
    WindowPlacement fitted = *p;
    fitted.width = wanted.w;
    fitted.height = wanted.h;
    fitted = fitted.FittedInto(usable.x, usable.y, usable.w, usable.h);
    wanted = {fitted.x, fitted.y, fitted.width, fitted.height};
    if (!keepSize || wanted.w != _normalW || wanted.h != _normalH) SDL_SetWindowSize(_window, wanted.w, wanted.h);
    if (usable.w > 0 && usable.h > 0) SDL_SetWindowPosition(_window, wanted.x, wanted.y);
    if (p->maximized) SDL_MaximizeWindow(_window);
    UpdateScreenSize();
    NoteNormalPlacement();
}

void SdlWindowPlatform::NoteNormalPlacement() {
    if (!_window) return;
    const Uint32 flags = SDL_GetWindowFlags(_window);
    if (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    SDL_GetWindowPosition(_window, &_normalX, &_normalY);
    SDL_GetWindowSize(_window, &_normalW, &_normalH);
    // The place of the frame, not of the picture inside it: a window manager places a new window
    // by its frame, so the window reopens exactly where it was instead of a title bar lower.
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(_window, &top, &left, nullptr, nullptr) == 0) {
        _normalX -= left;
        _normalY -= top;
    }
}

void SdlWindowPlatform::SavePlacement() {
    if (!_window || _placementFile.empty()) return;
    NoteNormalPlacement();
    if (_normalW <= 0 || _normalH <= 0) return;
    WindowPlacement p;
    p.x = _normalX;
    p.y = _normalY;
    p.width = _normalW;
    p.height = _normalH;
    p.maximized = (SDL_GetWindowFlags(_window) & SDL_WINDOW_MAXIMIZED) != 0;
    p.Save(_placementFile);
}

bool SdlWindowPlatform::SetIcon(const std::string& imageFile) {
    if (!_window) return false;
    std::string error;
    SDL_Surface* icon = IconPixels(imageFile, error);
    if (!icon) {
        Log::Warning("platform", "window icon " + imageFile + " cannot be read: " + error);
        return false;
    }
    SDL_SetWindowIcon(_window, icon);
    SDL_FreeSurface(icon);
    return true;
}

bool SdlWindowPlatform::Fullscreen() const {
    return _window && (SDL_GetWindowFlags(_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlWindowPlatform::ToggleFullscreen() {
    if (!_window) return;
    NoteNormalPlacement();
    const bool leaving = Fullscreen();
    // Desktop full screen keeps the display's mode, so leaving it is instant and nothing flickers.
    if (SDL_SetWindowFullscreen(_window, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::Warning("platform", std::string("full screen cannot be toggled: ") + SDL_GetError());
    // Back to where it was; without a window manager nobody else restores it.
    if (leaving && _normalW > 0 && _normalH > 0) {
        SDL_SetWindowSize(_window, _normalW, _normalH);
        SDL_SetWindowPosition(_window, _normalX, _normalY);
    }
    UpdateScreenSize();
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
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreenSize();
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED) NoteNormalPlacement();
            // The window's contents may be gone (shown again, uncovered, resized): paint it all.
            GetRenderer().Invalidate();
        }
        // The window's own keys never reach the game (Alt+Enter would confirm a question).
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
            const SDL_Keycode key = e.key.keysym.sym;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
                if (e.type == SDL_KEYDOWN && !e.key.repeat) ToggleFullscreen();
                continue;
            }
        }
        Translate(e, sx, sy);
    }
}

void SdlWindowPlatform::Present() {
    // A frame that changed nothing was not drawn: the window keeps showing the last one.
    if (SdlRenderer() && _drawn) SDL_RenderPresent(SdlRenderer());
    _drawn = false;
}

void SdlWindowPlatform::DrawStep() {
    if (!Ok()) return;
    // The loop presents after the frame (Present), so the frame is shown once.
    _drawn = !PictureHeld() && Draw();
    TakePendingShots();
}

bool SdlWindowPlatform::Screenshot(const std::string& path) {
    if (!Ok()) return false;
    // The back buffer after a present holds nothing defined: draw the whole frame to read it.
    GetRenderer().Invalidate();
    _drawn = DrawComplete() || _drawn;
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
    NoteNormalPlacement();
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

#ifdef __EMSCRIPTEN__
// The page's wake-up: input, a resize, the tab shown again or the sleep's timer (page.js).
extern "C" EMSCRIPTEN_KEEPALIVE void bp_page_wake() { emscripten_resume_main_loop(); }
#endif

double SdlWindowPlatform::WaitForEvent(double seconds) {
#ifdef __EMSCRIPTEN__
    // A page cannot block: the browser's frame callback stops until page.js wakes it, and the
    // sleep happens after this returns. The next frame's step may be as long as the sleep.
    const double ms = std::isinf(seconds) ? -1.0 : std::max(0.0, seconds * 1000.0);
    emscripten_pause_main_loop();
    EM_ASM({ Module["bpSleep"]($0); }, ms);
    return std::isinf(seconds) ? 3600.0 : seconds;
#endif
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const uint64_t start = SDL_GetPerformanceCounter();
    // Never faster than the frame rate, even while events pour in (a mouse moved over nothing).
    WaitForNextFrame();
    const double rest = seconds - static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
    if (rest > 0.0 && _video) {
        // A null event leaves what arrives in the queue for the next frame's event step.
        if (std::isinf(rest)) SDL_WaitEvent(nullptr);
        else SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(std::min(rest, 3600.0) * 1000.0)));
    }
    _frameStart = SDL_GetPerformanceCounter();
    return static_cast<double>(_frameStart - start) / freq;
}

}  // namespace engine
