#pragma once
#include <SDL_image.h>

#include <memory>
#include <string>

namespace engine {

class SharedLibrary;

// The SDL_image functions the engine calls (SVG rasterising, bitmaps, the window icon,
// screenshots). On the desktop they are bound by name at the first picture made: linking
// SDL_image would load it with TIFF, WebP, JPEG and the rest before main in every run, and a warm
// start reads its pictures from the sprite cache without it. The web build links SDL_image in
// and the table points at its functions. Its errors are SDL's (IMG_GetError).
struct ImageLibrary {
    decltype(&IMG_Init) Init = nullptr;
    decltype(&IMG_LoadSizedSVG_RW) LoadSizedSvgRw = nullptr;
    decltype(&IMG_Load_RW) LoadRw = nullptr;
    decltype(&IMG_SavePNG) SavePng = nullptr;
    // Open while the functions are in use; null when they are linked in.
    std::unique_ptr<SharedLibrary> Library;

    // The file opened on the desktop.
    static constexpr const char* FileName = "libSDL2_image-2.0.so.0";
    // SDL_image with every function bound; null with `error` saying what is missing.
    static std::unique_ptr<ImageLibrary> Load(std::string& error);
    // The process's SDL_image, loaded once at the first call (the picture worker's threads call
    // it too) and kept to the end. Null when it cannot be; the reason is logged once and set as
    // SDL's error at each call, for the caller's own message.
    static const ImageLibrary* Get();
    ImageLibrary();
    ~ImageLibrary();
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;
};

}  // namespace engine
