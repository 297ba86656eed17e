/*
 * Fills a table of SDL_image functions, bound by name from the shared library or, under
 * Emscripten, taken from the linked-in ones. Get runs Load once, starts PNG support and gives each
 * caller the same table.
 */
#include "engine/ui/ImageLibrary.h"

#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

namespace engine {

ImageLibrary::ImageLibrary() = default;
ImageLibrary::~ImageLibrary() = default;

std::unique_ptr<ImageLibrary> ImageLibrary::Load(std::string& error) {
    auto img = std::make_unique<ImageLibrary>();
#ifdef __EMSCRIPTEN__
    error.clear();
    img->Init = &IMG_Init;
    img->LoadSizedSvgRw = &IMG_LoadSizedSVG_RW;
    img->LoadRw = &IMG_Load_RW;
    img->SavePng = &IMG_SavePNG;
#else
    img->Library = SharedLibrary::Open({FileName}, error);
    if (!img->Library) return nullptr;
    SharedLibrary::Binder bind(*img->Library);
    bind("IMG_Init", img->Init);
    bind("IMG_LoadSizedSVG_RW", img->LoadSizedSvgRw);
    bind("IMG_Load_RW", img->LoadRw);
    bind("IMG_SavePNG", img->SavePng);
    // One missing name fails the whole load, so a caller that has a table need not test its
    // pointers.
    if (!bind.Complete(error)) return nullptr;
#endif
    return img;
}

const ImageLibrary* ImageLibrary::Get() {
    // Declared before `img` because the lambda writes it; C++ runs that initialiser once even when
    // threads race, and afterwards the text is only read.
    static std::string why;
    // Never closed: surfaces it made may be freed as late as exit.
    static const ImageLibrary* const img = [] {
        std::unique_ptr<ImageLibrary> lib = Load(why);
        if (lib) lib->Init(IMG_INIT_PNG);
        else Log::Error("ui", "SDL_image cannot be loaded (" + why + "); pictures are drawn flat");
        return lib.release();
    }();
    if (!img) SDL_SetError("SDL_image cannot be loaded (%s)", why.c_str());
    return img;
}

}  // namespace engine
