#include "engine/ui/TextureCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/assets/FileResolver.h"
#include "engine/core/Log.h"
#include "engine/ui/TextLayout.h"

namespace engine {
namespace {
constexpr uint64_t kEvictAfterFrames = 600;
constexpr uint64_t kEvictEveryFrames = 120;

bool EndsWithSvg(const std::string& location) {
    if (location.size() < 4) return false;
    std::string ext = location.substr(location.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".svg";
}

// SVG of a white shape in the node's own units, so the rasteriser scales it to the pixels asked for.
std::string ShapeSvg(Image::Shape shape, Vec2 size, float radius) {
    char buf[512];
    if (shape == Image::Shape::Circle) {
        std::snprintf(buf, sizeof buf,
                      "<svg xmlns='http://www.w3.org/2000/svg' width='%g' height='%g' viewBox='0 0 %g %g'>"
                      "<ellipse cx='%g' cy='%g' rx='%g' ry='%g' fill='#ffffff'/></svg>",
                      size.x, size.y, size.x, size.y, size.x / 2, size.y / 2, size.x / 2, size.y / 2);
    } else {
        const float r = std::clamp(radius, 0.0f, std::min(size.x, size.y) / 2);
        std::snprintf(buf, sizeof buf,
                      "<svg xmlns='http://www.w3.org/2000/svg' width='%g' height='%g' viewBox='0 0 %g %g'>"
                      "<rect x='0' y='0' width='%g' height='%g' rx='%g' ry='%g' fill='#ffffff'/></svg>",
                      size.x, size.y, size.x, size.y, size.x, size.y, r, r);
    }
    return buf;
}

SDL_Surface* RasteriseSvg(const std::string& bytes, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}
}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer) : _renderer(renderer) {}

TextureCache::~TextureCache() { Clear(); }

void TextureCache::Clear() {
    for (auto& [key, e] : _textures) SDL_DestroyTexture(e.texture);
    _textures.clear();
    for (auto& [key, f] : _fonts)
        if (f) TTF_CloseFont(f);
    _fonts.clear();
}

void TextureCache::WarnOnce(const std::string& what, const std::string& line) {
    if (_warned.insert(what).second) Log::Warning("ui", line);
}

TextureCache::Block TextureCache::Use(Entry& e) {
    e.lastUsed = _frame;
    return {e.texture, e.w, e.h};
}

TextureCache::Block TextureCache::Store(std::string key, SDL_Surface* surface) {
    if (!surface) return {};
    SDL_Texture* t = SDL_CreateTextureFromSurface(_renderer, surface);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!t) {
        WarnOnce("texture:" + key, std::string("cannot make a texture: ") + SDL_GetError());
        return {};
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto& e = _textures[std::move(key)];
    if (e.texture) SDL_DestroyTexture(e.texture);
    e = {t, w, h, _frame};
    return {t, w, h};
}

TextureCache::Source& TextureCache::LoadSource(const std::string& location) {
    auto it = _sources.find(location);
    if (it != _sources.end()) return it->second;
    Source& src = _sources[location];
    const auto path = FileResolver::Resolve(location);
    if (!path) {
        src.missing = true;
        WarnOnce("sprite:" + location, "sprite \"" + location + "\" not found; drawing a flat rectangle");
        return src;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        src.missing = true;
        WarnOnce("sprite:" + location, "sprite \"" + location + "\" cannot be opened; drawing a flat rectangle");
        return src;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    src.bytes = ss.str();
    src.svg = EndsWithSvg(location);
    return src;
}

TextureCache::Block TextureCache::Sprite(const std::string& location, int w, int h) {
    Source& src = LoadSource(location);
    if (src.missing) return {};
    const std::string key = src.svg ? "S|" + location + "|" + std::to_string(w) + "x" + std::to_string(h) : "S|" + location;
    if (auto it = _textures.find(key); it != _textures.end()) return Use(it->second);

    SDL_Surface* surface = nullptr;
    if (src.svg) {
        // Rasterise so that the picture covers w x h; the draw stretches it onto the node.
        const bool byWidth = src.aspect <= 0.0f || static_cast<float>(w) / static_cast<float>(h) >= src.aspect;
        surface = RasteriseSvg(src.bytes, byWidth ? w : 0, byWidth ? 0 : h);
        if (surface && src.aspect <= 0.0f && surface->h > 0) {
            src.aspect = static_cast<float>(surface->w) / static_cast<float>(surface->h);
            if (surface->h < h) {
                SDL_FreeSurface(surface);
                surface = RasteriseSvg(src.bytes, 0, h);
            }
        }
    } else {
        SDL_RWops* rw = SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size()));
        surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    }
    if (!surface) {
        src.missing = true;
        WarnOnce("sprite:" + location, "sprite \"" + location + "\" cannot be read (" + IMG_GetError() + "); drawing a flat rectangle");
        return {};
    }
    ++_stats.spriteRasterisations;
    return Store(key, surface);
}

TextureCache::Block TextureCache::Shape(Image::Shape shape, Vec2 size, float radius, int w, int h) {
    char key[160];
    std::snprintf(key, sizeof key, "P|%d|%g|%g|%g|%dx%d", static_cast<int>(shape), size.x, size.y, radius, w, h);
    if (auto it = _textures.find(key); it != _textures.end()) return Use(it->second);
    // The SVG's aspect is the node's, so the width alone fixes the size.
    SDL_Surface* surface = RasteriseSvg(ShapeSvg(shape, size, radius), w, 0);
    if (!surface) return {};
    ++_stats.shapeRasterisations;
    return Store(key, surface);
}

TTF_Font* TextureCache::Font(const std::string& location, int pixelSize) {
    const auto key = std::make_pair(location, pixelSize);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    TTF_Font* font = nullptr;
    if (const auto path = FileResolver::Resolve(location)) {
        font = TTF_OpenFont(path->string().c_str(), pixelSize);
        if (!font) WarnOnce("font:" + location, "font \"" + location + "\" cannot be opened (" + TTF_GetError() + "); using Noto Sans CJK SC");
    } else {
        WarnOnce("font:" + location, "font \"" + location + "\" not found; using Noto Sans CJK SC");
    }
    if (!font) {
        font = TTF_OpenFontIndex(kFallbackFontPath, pixelSize, kFallbackFontFace);
        if (!font) WarnOnce("font:fallback", std::string("fallback font cannot be opened: ") + TTF_GetError());
    }
    _fonts[key] = font;
    return font;
}

TextureCache::Block TextureCache::TextBlock(const std::string& text, const std::string& fontLocation, int pixelSize, int wrapWidth,
                                            Text::Align align) {
    std::string key = "T|" + fontLocation + "|" + std::to_string(pixelSize) + "|" + std::to_string(wrapWidth) + "|" +
                      std::to_string(static_cast<int>(align)) + "|" + text;
    if (auto it = _textures.find(key); it != _textures.end()) return Use(it->second);
    TTF_Font* font = Font(fontLocation, pixelSize);
    if (!font) return {};
    const auto lines = TextLayout::BreakLines(text, wrapWidth, [font](std::string_view s) {
        if (s.empty()) return 0;
        int w = 0, h = 0;
        TTF_SizeUTF8(font, std::string(s).c_str(), &w, &h);
        return w;
    });
    std::string joined;
    bool any = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) joined += '\n';
        // An empty line still takes its height.
        joined += lines[i].empty() ? " " : lines[i];
        any = any || !lines[i].empty();
    }
    if (!any) return {};
    TTF_SetFontWrappedAlign(font, align == Text::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == Text::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, joined.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!surface) {
        WarnOnce("text:" + fontLocation, std::string("text cannot be drawn: ") + TTF_GetError());
        return {};
    }
    ++_stats.textRasterisations;
    return Store(std::move(key), surface);
}

void TextureCache::EndFrame() {
    ++_frame;
    if (_frame % kEvictEveryFrames != 0) return;
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (_frame - it->second.lastUsed > kEvictAfterFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = _textures.erase(it);
            ++_stats.evictions;
        } else {
            ++it;
        }
    }
}

TextureCache::Stats TextureCache::GetStats() const {
    Stats s = _stats;
    s.liveTextures = _textures.size();
    return s;
}

}  // namespace engine
