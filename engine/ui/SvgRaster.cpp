#include "engine/ui/SvgRaster.h"

#include "engine/ui/ImageLibrary.h"


#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define BP_BAND_THREADS 1
#include <thread>
#endif
#ifdef __linux__
#include <sched.h>
#endif

namespace engine::svg {

namespace {

// The outermost <svg ...> tag: where it is, its size in px and its view box, and its other
// attributes as written.
struct Root {
    size_t begin = 0, end = 0;  // the tag, end just past its '>'
    double w = 0, h = 0;
    double vx = 0, vy = 0, vw = 0, vh = 0;
    std::string others;
};

bool Number(const std::string& text, double& out, bool pxAllowed) {
    const char* p = text.c_str();
    char* end = nullptr;
    out = std::strtod(p, &end);
    if (end == p || !std::isfinite(out)) return false;
    std::string rest(end);
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    return rest.empty() || (pxAllowed && rest == "px");
}

// Only a root with a plain size (px or no unit) and a view box of the same shape, or none:
// one the bands can be cut from exactly. Anything else is rasterised whole.
bool ParseRoot(const std::string& bytes, Root& r) {
    size_t at = 0;
    while ((at = bytes.find("<svg", at)) != std::string::npos) {
        const char next = at + 4 < bytes.size() ? bytes[at + 4] : '\0';
        if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '>' || next == '/') break;
        at += 4;
    }
    // A tag in a comment before the root is not the root.
    if (at == std::string::npos || bytes.find("<!--") < at) return false;
    r.begin = at;
    // By value: a search of a C string would also find a NUL byte, at the string's end.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t i = at + 4;
    bool haveW = false, haveH = false, haveView = false;
    while (i < bytes.size()) {
        while (i < bytes.size() && space(bytes[i])) ++i;
        if (i >= bytes.size()) return false;
        if (bytes[i] == '>') break;
        if (bytes[i] == '/') return false;  // an empty picture
        const size_t nameStart = i;
        while (i < bytes.size() && !space(bytes[i]) && bytes[i] != '=' && bytes[i] != '>') ++i;
        const std::string name = bytes.substr(nameStart, i - nameStart);
        while (i < bytes.size() && space(bytes[i])) ++i;
        if (i >= bytes.size() || bytes[i] != '=') return false;
        ++i;
        while (i < bytes.size() && space(bytes[i])) ++i;
        if (i >= bytes.size() || (bytes[i] != '"' && bytes[i] != '\'')) return false;
        const char quote = bytes[i++];
        const size_t close = bytes.find(quote, i);
        if (close == std::string::npos) return false;
        const std::string value = bytes.substr(i, close - i);
        i = close + 1;
        if (name == "width") {
            haveW = Number(value, r.w, true);
            if (!haveW) return false;
        } else if (name == "height") {
            haveH = Number(value, r.h, true);
            if (!haveH) return false;
        } else if (name == "viewBox") {
            std::string v = value;
            std::replace(v.begin(), v.end(), ',', ' ');
            haveView = std::sscanf(v.c_str(), "%lf %lf %lf %lf", &r.vx, &r.vy, &r.vw, &r.vh) == 4;
            if (!haveView) return false;
        } else if (name == "preserveAspectRatio" || name == "x" || name == "y" || name == "transform") {
            return false;
        } else {
            r.others += " " + bytes.substr(nameStart, i - nameStart);
        }
    }
    if (i >= bytes.size() || !haveW || !haveH || r.w <= 0 || r.h <= 0) return false;
    r.end = i + 1;
    if (!haveView) r.vx = 0, r.vy = 0, r.vw = r.w, r.vh = r.h;
    return r.vw > 0 && r.vh > 0 && std::fabs(r.vw / r.vh - r.w / r.h) <= 1e-6 * (r.w / r.h);
}

// A window-sized picture is rasterised as this many bands of rows, on up to kThreads threads
// (the web page's one in turn): the same cut whatever the machine, so the same pixels. Thin
// bands keep what is held beside the picture small (a sixteenth of it a thread).
constexpr int kBands = 16;
[[maybe_unused]] constexpr int kThreads = 4;  // not read by the page, which has no threads
constexpr int64_t kBandedPixels = 1 << 20;

}  // namespace

int Cores() {
#ifndef BP_BAND_THREADS
    return 1;
#else
#ifdef __linux__
    // What this process may run on (a pinned or limited process has fewer than the machine).
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
#endif
}

namespace {

// RasteriseInBands with the root read (aspect: set to the picture's when it is banded).
SDL_Surface* InBands(const std::string& bytes, int w, int h, int threads, float* aspect) {
    Root root;
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h < kBandedPixels || !ParseRoot(bytes, root)) return nullptr;
    // Only when the picture covers exactly w x h: otherwise it is stretched after, whole.
    const double scale = w / root.w;
    if (std::fabs(root.h * scale - h) > 0.5) return nullptr;
    // The rasteriser's own layout (RGBA bytes); each band lands in its rows as soon as it is
    // made and goes, so only the bands being made are held beside the picture.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!out) return nullptr;
    const int rows = (h + kBands - 1) / kBands;
    std::atomic<bool> ok{true};
    const auto cut = [&](int i) {
        const int y0 = i * rows, y1 = std::min(h, y0 + rows);
        if (y1 <= y0 || !ok) return;
        // The band's rows of the view box, in a root of the band's height.
        const double top = y0 / scale, height = (y1 - y0) / scale, k = root.vh / root.h;
        char tag[320];
        std::snprintf(tag, sizeof tag, " width=\"%.17g\" height=\"%.17g\" viewBox=\"%.17g %.17g %.17g %.17g\">", root.w, height, root.vx,
                      root.vy + top * k, root.vw, height * k);
        SDL_Surface* b = Rasterise(bytes.substr(0, root.begin) + "<svg" + root.others + tag + bytes.substr(root.end), w, y1 - y0);
        if (!b || b->w != w || b->h != y1 - y0 || b->format->format != out->format->format) {
            ok = false;
        } else {
            for (int y = 0; y < b->h; ++y)
                std::memcpy(static_cast<Uint8*>(out->pixels) + static_cast<size_t>(y0 + y) * static_cast<size_t>(out->pitch),
                            static_cast<const Uint8*>(b->pixels) + static_cast<size_t>(y) * static_cast<size_t>(b->pitch),
                            static_cast<size_t>(w) * 4);
        }
        SDL_FreeSurface(b);
    };
#ifdef BP_BAND_THREADS
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i; (i = next.fetch_add(1)) < kBands;) cut(i);
    };
    // The output's pixel format is made, and held, before the threads ask for it.
    std::vector<std::thread> running;
    for (int t = 0; t < std::clamp(threads, 1, kThreads) - 1; ++t) {
        try {
            running.emplace_back([&] {
                work();
                // SDL keeps an error buffer per thread; a thread it did not start must free its own.
                SDL_TLSCleanup();
            });
        } catch (const std::system_error&) {
            break;  // no thread to be had: the rest is cut here
        }
    }
    work();
    for (auto& t : running) t.join();
#else
    (void)threads;
    for (int i = 0; i < kBands; ++i) cut(i);
#endif
    if (!ok) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    if (aspect) *aspect = static_cast<float>(root.w / root.h);
    return out;
}

}  // namespace

SDL_Surface* RasteriseInBands(const std::string& bytes, int w, int h, int threads) { return InBands(bytes, w, h, threads, nullptr); }

bool IsSvgName(const std::string& name) { return name.size() >= 4 && SDL_strcasecmp(name.c_str() + name.size() - 4, ".svg") == 0; }

SDL_Surface* Rasterise(const std::string& bytes, int w, int h) {
    const ImageLibrary* img = ImageLibrary::Get();
    if (!img) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = img->LoadSizedSvgRw(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

// The raster of a picture at its design size is exactly w x h pixels: drawn there on whole
// pixels it is a plain copy, which a repaint may cut to the damage. The rasteriser keeps the
// picture's aspect, so it is stretched once here as a scaled copy would stretch it every frame
// (the same linear filter).
SDL_Surface* StretchTo(SDL_Surface* s, int w, int h) {
    if (!s || w <= 0 || h <= 0 || (s->w == w && s->h == h)) return s;
    SDL_Surface* src = s->format->BytesPerPixel == 4 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!src) return s;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, src->format->format);
    if (out && SDL_SoftStretchLinear(src, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        out = nullptr;
    }
    if (src != s) SDL_FreeSurface(src);
    if (!out) return s;
    SDL_FreeSurface(s);
    return out;
}

SDL_Surface* RasteriseSprite(const std::string& bytes, int w, int h, float& aspect, int threads) {
    float found = 0.0f;
    if (SDL_Surface* banded = InBands(bytes, w, h, threads, &found)) {
        if (aspect <= 0.0f) aspect = found;
        return banded;
    }
    // Rasterised so that the picture covers w x h; then stretched onto it.
    const bool byWidth = aspect <= 0.0f || static_cast<float>(w) / static_cast<float>(h) >= aspect;
    SDL_Surface* surface = Rasterise(bytes, byWidth ? w : 0, byWidth ? 0 : h);
    if (surface && aspect <= 0.0f && surface->h > 0) {
        aspect = static_cast<float>(surface->w) / static_cast<float>(surface->h);
        if (surface->h < h) {
            SDL_FreeSurface(surface);
            surface = Rasterise(bytes, 0, h);
        }
    }
    return surface ? StretchTo(surface, w, h) : nullptr;
}

std::string ShapeSource(Image::Shape shape, Vec2 size, float radius) {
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

SDL_Surface* RasteriseShape(const std::string& bytes, int w, int h) {
    // The SVG's aspect is the node's, so the width alone fixes the size.
    return StretchTo(Rasterise(bytes, w, 0), w, h);
}

bool AllOpaque(SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    if (!f->Amask) return true;
    // Read in place: a converted copy of a window-sized picture would be another 10 MB.
    const bool direct = f->BytesPerPixel == 4;
    SDL_Surface* px = direct ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!px) return false;
    const Uint32 mask = px->format->Amask;
    bool opaque = true;
    for (int y = 0; y < px->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(px->pixels) + y * px->pitch);
        for (int x = 0; x < px->w; ++x)
            if ((row[x] & mask) != mask) {
                opaque = false;
                break;
            }
    }
    if (px != s) SDL_FreeSurface(px);
    return opaque;
}

}  // namespace engine::svg
