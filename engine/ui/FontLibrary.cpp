/*
 * Fills a table of SDL_ttf function pointers, from the linked functions under Emscripten and
 * elsewhere by name from a shared library opened at run time. Get loads and starts it on the first
 * call, then returns that same result, so a failure is logged once and not retried.
 */
#include "engine/ui/FontLibrary.h"

#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

namespace engine {

FontLibrary::FontLibrary() = default;
FontLibrary::~FontLibrary() = default;

std::unique_ptr<FontLibrary> FontLibrary::Load(std::string& error) {
    auto ttf = std::make_unique<FontLibrary>();
#ifdef __EMSCRIPTEN__
    error.clear();
    ttf->Init = &TTF_Init;
    ttf->OpenFontRW = &TTF_OpenFontRW;
    ttf->OpenFontIndex = &TTF_OpenFontIndex;
    ttf->CloseFont = &TTF_CloseFont;
    ttf->SizeUTF8 = &TTF_SizeUTF8;
    ttf->SetFontWrappedAlign = &TTF_SetFontWrappedAlign;
    ttf->RenderUTF8BlendedWrapped = &TTF_RenderUTF8_Blended_Wrapped;
#else
    ttf->Library = SharedLibrary::Open({FileName}, error);
    if (!ttf->Library) return nullptr;
    SharedLibrary::Binder bind(*ttf->Library);
    bind("TTF_Init", ttf->Init);
    bind("TTF_OpenFontRW", ttf->OpenFontRW);
    bind("TTF_OpenFontIndex", ttf->OpenFontIndex);
    bind("TTF_CloseFont", ttf->CloseFont);
    bind("TTF_SizeUTF8", ttf->SizeUTF8);
    bind("TTF_SetFontWrappedAlign", ttf->SetFontWrappedAlign);
    bind("TTF_RenderUTF8_Blended_Wrapped", ttf->RenderUTF8BlendedWrapped);
    // Checked once after all the binds; on failure the half-filled table is destroyed and the
    // caller gets null with the error text.
    if (!bind.Complete(error)) return nullptr;
#endif
    return ttf;
}

const FontLibrary* FontLibrary::Get() {
    // Never closed: FreeType's state lives in it, and a font may be closed as late as exit.
    static const FontLibrary* const ttf = [] {
        std::string error;
        std::unique_ptr<FontLibrary> lib = Load(error);
        // Init runs through the bound pointer, so it has to follow a successful Load.
        if (lib && lib->Init() != 0) {
            // TTF_GetError is a macro for SDL_GetError, so it needs no pointer from the table.
            error = std::string("it cannot start: ") + TTF_GetError();
            lib.reset();
        }
        if (!lib) Log::Error("ui", "SDL_ttf cannot be loaded (" + error + "); texts are not drawn");
        return lib.release();
    }();
    return ttf;
}

}  // namespace engine
