#include "engine/platform/HeadlessPlatform.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"

namespace engine {

HeadlessPlatform::HeadlessPlatform(int width, int height) { Create(width, height); }

HeadlessPlatform::~HeadlessPlatform() { Destroy(); }

void HeadlessPlatform::Create(int width, int height) {
    width = width > 0 ? width : kDefaultWidth;
    height = height > 0 ? height : kDefaultHeight;
    // SDL would clear a surface it made, writing all its pages on this thread at once; memory
    // from calloc is zero already, and its pages are first written by the first frame (a
    // reserved block's made present meanwhile).
    const int pitch = width * 4;
    _pixels = SDL_calloc(static_cast<size_t>(pitch), static_cast<size_t>(height));
    if (!_pixels) SDL_OutOfMemory();
    _surface = _pixels ? SDL_CreateRGBSurfaceWithFormatFrom(_pixels, width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    SDL_Renderer* r = _surface ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
    if (!r) {
        Log::Error("platform", std::string("offscreen renderer cannot start: ") + SDL_GetError());
        return;
    }
    UseRenderer(r);
    GetRenderer().SetTarget(_surface);
    Screen::SetSize(width, height);
}

void HeadlessPlatform::Destroy() {
    SDL_Renderer* r = SdlRenderer();
    ReleaseRenderer();
    if (r) SDL_DestroyRenderer(r);
    if (_surface) SDL_FreeSurface(_surface);
    _surface = nullptr;
    SDL_free(_pixels);
    _pixels = nullptr;
}

void HeadlessPlatform::SetWindowSize(int width, int height) {
    Destroy();
    Create(width, height);
}

void HeadlessPlatform::Render() {
    if (!SdlRenderer()) return;
    Draw();
    SDL_RenderFlush(SdlRenderer());
}

void HeadlessPlatform::Present() {
    if (SdlRenderer()) SDL_RenderFlush(SdlRenderer());
}

bool HeadlessPlatform::Screenshot(const std::string& path) {
    if (!_surface || !SdlRenderer()) return false;
    DrawComplete();
    SDL_RenderFlush(SdlRenderer());
    return SavePng(_surface, path);
}

void HeadlessPlatform::DrawStep() {
    if (!_pendingShots.empty()) {
        TakePendingShots();
    } else if (_drawEveryFrame && !PictureHeld()) {
        Render();
    }
}

}  // namespace engine
