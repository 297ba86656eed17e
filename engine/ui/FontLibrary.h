#pragma once
#include <SDL_ttf.h>

#include <memory>
#include <string>

namespace engine {

class SharedLibrary;

// The SDL_ttf functions the texture cache calls. On the desktop they are bound by name when the
// first text is drawn: linking SDL_ttf would load it, FreeType, HarfBuzz and GLib before main in
// every run, and a warm start draws its texts from the sprite cache without them. The web build
// links SDL_ttf in and the table points at its functions. Its errors are SDL's (TTF_GetError).
struct FontLibrary {
    decltype(&TTF_Init) Init = nullptr;
    decltype(&TTF_OpenFontRW) OpenFontRW = nullptr;
    decltype(&TTF_OpenFontIndex) OpenFontIndex = nullptr;
    decltype(&TTF_CloseFont) CloseFont = nullptr;
    decltype(&TTF_SizeUTF8) SizeUTF8 = nullptr;
    decltype(&TTF_SetFontWrappedAlign) SetFontWrappedAlign = nullptr;
    decltype(&TTF_RenderUTF8_Blended_Wrapped) RenderUTF8BlendedWrapped = nullptr;
    // Open while the functions are in use; null when they are linked in.
    std::unique_ptr<SharedLibrary> Library;

    // The file opened on the desktop.
    static constexpr const char* FileName = "libSDL2_ttf-2.0.so.0";
    // SDL_ttf with every function bound, not started; null with `error` saying what is missing.
    static std::unique_ptr<FontLibrary> Load(std::string& error);
    // The process's SDL_ttf, loaded and started once, at the first call (from any thread), and
    // kept to the end: fonts opened from it may live as long. Null when it cannot be; the reason
    // is logged once.
    static const FontLibrary* Get();
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
};

}  // namespace engine
