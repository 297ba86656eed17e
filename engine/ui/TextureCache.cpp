// Sections, in order:
//   1. Entries: Clear, Use, Touch and tinted copies (FindVariant, Tinted), Store, Adopt, Erase
//   2. Search roots: Identify, ForgetPrefix, BeginFrame, LoadSource
//   3. Looks for the draw list: EntryKey, LookSprite, LookShape, LookText
//   4. The frame: Prepare, Texture, Make and the one-call Sprite, Shape, TextBlock
//   5. Making: MakeSprite, SetAside, PeekDisk, FromDisk, MakeShape, fonts, RenderText
//   6. Letting go: EvictOverBudget, SceneChanged, EndFrame, statistics
//   7. The worker: SetWorker, HandOver, Land, StartWarmups, StartFlights, Abandon
#include "engine/ui/TextureCache.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "engine/core/FileRead.h"
#include "engine/core/FileResolver.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/ImageLibrary.h"
#include "engine/ui/RasterDiskCache.h"
#include "engine/ui/SvgRaster.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/TintPixels.h"

namespace engine {
namespace {
constexpr uint64_t kEvictAfterFrames = 600;
constexpr uint64_t kEvictEveryFrames = 120;
constexpr size_t kLetGoKept = 4096;
constexpr size_t kNamesKept = 8192;
// Rasterised pictures this large go to their texture through the disk cache (see SetAside).
constexpr size_t kSetAsideBytes = PictureWorker::kSetAsideBytes;
// Past the budget, a picture this large drawn only through its tinted or turned copies lets its
// own pixels go (a panel's white shape beside its two tinted copies, a title's white text).
// Smaller blocks come from the heap, which would keep their pages anyway.
constexpr size_t kLetPixelsGoBytes = 128u << 10;
// A frame that brings this much of pictures not held (a level coming in) makes room past the
// budget even from textures kept for a panel that came back.
constexpr size_t kGraceYieldsTo = 1u << 20;

bool IsWhite(SDL_Color c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, bool bakeTints) : _renderer(renderer), _bakeTints(bakeTints) {}

TextureCache::~TextureCache() {
    StopWorker();
    Clear();
}

void TextureCache::Clear() {
    if (_worker) {
        StopWorker();
        SetWorker(true);
    }
    _unmakeable.clear();
    for (auto& [key, e] : _textures)
        if (e.texture) SDL_DestroyTexture(e.texture);
    _textures.clear();
    for (auto& [key, surface] : _pendingText) SDL_FreeSurface(surface);
    _pendingText.clear();
    _known.clear();
    _fontIds.clear();
    _fontHashes.clear();
    _fellBack.clear();
    ++_contentGeneration;
    _letGo.clear();
    _bytes = 0;
    for (auto& [key, f] : _fonts)
        if (f) FontLibrary::Get()->CloseFont(f);
    _fonts.clear();
    _fontFiles.clear();  // only once no font reads them
    _retiredFontFiles.clear();
}

void TextureCache::WarnOnce(const std::string& what, const std::string& line) {
    if (_warned.insert(what).second) Log::Warning("ui", line);
}

TextureCache::Block TextureCache::Use(const std::string& key, Entry& e) {
    e.lastUsed = _frame;
    return {e.texture, e.w, e.h, e.opaque, &key};
}

std::string TextureCache::TintSuffix(SDL_Color tint) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "|#%02X%02X%02X%02X", tint.r, tint.g, tint.b, tint.a);
    return suffix;
}


std::string TextureCache::TurnSuffix(int quarters, bool flipped) {
    return "|@" + std::to_string(quarters) + (flipped ? "F" : "");
}

int TextureCache::QuarterTurns(float angle) {
    // The canvas turns counter-clockwise with y up; the screen clockwise with y down.
    const float quarters = -angle / 90.0f;
    const float whole = std::round(quarters);
    if (std::abs(quarters - whole) * 90.0f >= 1e-3f) return -1;
    return ((static_cast<int>(whole) % 4) + 4) % 4;
}

bool TextureCache::Touch(const std::string& key, SDL_Color tint, int quarters, bool flipped) {
    auto it = _textures.find(key);
    if (it == _textures.end()) return false;
    Entry& root = it->second;
    root.lastUsed = _frame;
    Entry* e = &root;
    if (_bakeTints && quarters >= 0 && (quarters != 0 || flipped)) e = FindSuffix(root, TurnSuffix(quarters, flipped), nullptr);
    if (e) {
        e->lastUsed = _frame;
        if (_bakeTints && !IsWhite(tint))
            if (Entry* copy = FindVariant(*e, tint, nullptr)) copy->lastUsed = _frame;
    }
    if (HeldCopy(root, quarters, flipped, tint)) return true;
    root.lastOwn = _frame;
    return root.texture != nullptr;
}

bool TextureCache::HeldCopy(Entry& e, int quarters, bool flipped, SDL_Color tint) {
    if (!_bakeTints) return false;
    // A turned copy makes its own tinted copies.
    if (quarters >= 0 && quarters <= 3 && (quarters != 0 || flipped)) return FindSuffix(e, TurnSuffix(quarters, flipped), nullptr) != nullptr;
    return !IsWhite(tint) && FindVariant(e, tint, nullptr) != nullptr;
}

TextureCache::Entry* TextureCache::FindVariant(Entry& white, SDL_Color tint, const std::string** key) {
    return FindSuffix(white, TintSuffix(tint), key);
}

TextureCache::Entry* TextureCache::FindSuffix(Entry& source, const std::string& suffix, const std::string** key) {
    for (const std::string& v : source.variants) {
        if (!std::string_view(v).ends_with(suffix)) continue;
        auto it = _textures.find(v);
        if (it == _textures.end()) return nullptr;
        if (key) *key = &it->first;
        return &it->second;
    }
    return nullptr;
}

TextureCache::Block TextureCache::Store(std::string key, SDL_Surface* surface, int opaqueKnown) {
    if (!surface) return {};
    const int w = surface->w, h = surface->h;
    const bool opaque = opaqueKnown < 0 ? svg::AllOpaque(surface) : opaqueKnown == 1;
    SDL_Texture* t = nullptr;
    if (_bakeTints) {
        // A streaming texture of the software renderer is a surface we may read back: tinted
        // copies are made from it, so no second copy of the pixels is kept. It keeps the
        // surface's format, as a texture made from the surface would: the blitters differ by
        // format in their last bit.
        Uint32 format = surface->format->format;
        const bool direct = surface->format->BytesPerPixel == 4 && SDL_ISPIXELFORMAT_ALPHA(format);
        SDL_Surface* pixels = direct ? surface : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!direct) format = SDL_PIXELFORMAT_ARGB8888;
        if (pixels) {
            t = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (t && SDL_UpdateTexture(t, nullptr, pixels->pixels, pixels->pitch) != 0) {
                SDL_DestroyTexture(t);
                t = nullptr;
            }
            if (pixels != surface) SDL_FreeSurface(pixels);
        }
    } else {
        t = SDL_CreateTextureFromSurface(_renderer, surface);
    }
    SDL_FreeSurface(surface);
    if (!t) {
        WarnOnce("texture:" + key, std::string("cannot make a texture: ") + SDL_GetError());
        return {};
    }
    return Adopt(std::move(key), t, w, h, opaque);
}

TextureCache::Block TextureCache::Adopt(std::string key, SDL_Texture* t, int w, int h, bool opaque) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    Erase(key);
    auto [it, inserted] = _textures.emplace(std::move(key), Entry{});
    Entry& e = it->second;
    e.texture = t;
    e.w = w;
    e.h = h;
    e.opaque = opaque;
    e.lastUsed = _frame;
    e.returned = _letGo.erase(it->first) > 0;
    e.bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    _bytes += e.bytes;
    // Sprites and shapes: what a look-only walk needs of them once they are let go.
    if (it->first.starts_with("S|") || it->first.starts_with("P|")) {
        Uint32 format = 0;
        SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr);
        _known[it->first] = {w, h, opaque, format};
    }
    _stats.peakBytes = std::max(_stats.peakBytes, _bytes + _flightBytes);
    return {t, w, h, opaque, &it->first};
}

void TextureCache::Erase(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) return;
    auto variants = std::move(it->second.variants);
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    _bytes -= std::min(_bytes, it->second.bytes);
    _textures.erase(it);
    for (const auto& v : variants) Erase(v);
}

TextureCache::Block TextureCache::Tinted(const Block& white, SDL_Color tint) {
    if (!_bakeTints || !white.key) return white;
    auto src = _textures.find(*white.key);
    if (src == _textures.end()) return white;
    const std::string* held = nullptr;
    if (Entry* copy = FindVariant(src->second, tint, &held)) return Use(*held, *copy);
    const std::string key = *white.key + TintSuffix(tint);
    LimitTints(src->second);
    // Read from the white texture and written straight into the tinted one: no copy of the
    // pixels on the way (a window-sized picture would briefly be held four times).
    SDL_Texture* from = src->second.texture;
    const int w = src->second.w, h = src->second.h;
    Uint32 format = 0;
    if (SDL_QueryTexture(from, &format, nullptr, nullptr, nullptr) != 0 || SDL_BYTESPERPIXEL(format) != 4) return white;
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    void *in = nullptr, *out = nullptr;
    int inPitch = 0, outPitch = 0;
    const bool locked = t && SDL_LockTexture(from, nullptr, &in, &inPitch) == 0;
    if (!locked || SDL_LockTexture(t, nullptr, &out, &outPitch) != 0) {
        if (locked) SDL_UnlockTexture(from);
        if (t) SDL_DestroyTexture(t);
        return white;
    }
    TintPixels(in, inPitch, format, out, outPitch, w, h, tint);
    SDL_UnlockTexture(t);
    SDL_UnlockTexture(from);
    const bool opaque = src->second.opaque && tint.a == 255;
    ++_stats.tintBakes;
    const std::string sourceKey = src->first;
    Block b = Adopt(key, t, w, h, opaque);
    _textures[key].copy = true;
    _textures[sourceKey].variants.push_back(key);
    return b;
}

void TextureCache::LimitTints(Entry& source) {
    // A few tints per block: a colour that animates must not fill memory with copies.
    constexpr size_t kMaxVariants = 4;
    auto& variants = source.variants;
    // Its turned copies do not count: a tube has its four turns whatever its colour.
    auto tinted = [](const std::string& v) { return v.size() > 10 && v.compare(v.size() - 10, 2, "|#") == 0; };
    if (static_cast<size_t>(std::count_if(variants.begin(), variants.end(), tinted)) < kMaxVariants) return;
    auto oldest = std::min_element(variants.begin(), variants.end(), [&](const std::string& a, const std::string& b) {
        if (tinted(a) != tinted(b)) return tinted(a);
        return _textures[a].lastUsed < _textures[b].lastUsed;
    });
    const std::string victim = *oldest;
    variants.erase(oldest);
    Erase(victim);
}

void TextureCache::KeepTintedCopy(const std::string& entry, const std::string& copy, SDL_Texture* t, int w, int h, bool opaque, uint64_t used) {
    // The picture keeps an entry of its own, without pixels, that holds its copies.
    auto root = _textures.find(entry);
    if (root != _textures.end()) LimitTints(root->second);
    Adopt(copy, t, w, h, opaque);
    root = _textures.find(entry);
    if (root == _textures.end()) {
        root = _textures.emplace(entry, Entry{}).first;
        const auto known = _known.find(entry);
        root->second.w = known != _known.end() ? known->second.w : w;
        root->second.h = known != _known.end() ? known->second.h : h;
        root->second.opaque = known != _known.end() && known->second.opaque;
    }
    root->second.lastUsed = std::max(root->second.lastUsed, used);
    root->second.variants.push_back(copy);
    _textures[copy].copy = true;
    ++_stats.tintBakes;
}

TextureCache::Block TextureCache::TintedFromDisk(const TextureKey& key, const std::string& entry, SDL_Color tint) {
    if (!RasterDiskCache::Enabled()) return {};
    uint64_t hash = 0;
    float* aspect = nullptr;
    if (key.kind == DrawKind::Sprite) {
        Source& src = LoadSource(*key.name);
        if (src.missing || !src.svg) return {};
        hash = src.hash;
        aspect = &src.aspect;
    } else if (key.kind == DrawKind::Shape) {
        hash = RasterDiskCache::Hash(svg::ShapeSource(static_cast<Image::Shape>(key.variant), {key.sizeX, key.sizeY}, key.radius));
    } else if (key.kind == DrawKind::Text) {
        hash = TextHash(key);
        if (!hash) return {};
    } else {
        return {};
    }
    // The picture keeps an entry of its own, without pixels, that holds its copies.
    auto root = _textures.find(entry);
    if (root != _textures.end()) LimitTints(root->second);
    const std::string copy = entry + TintSuffix(tint);
    const Block b = FromDisk(copy, hash, key.w, key.h, aspect, &tint);
    if (!b.texture) return {};
    if (key.kind == DrawKind::Text) ++_stats.textsFromDisk;
    root = _textures.find(entry);
    if (root == _textures.end()) {
        root = _textures.emplace(entry, Entry{}).first;
        const auto known = _known.find(entry);
        root->second.w = known != _known.end() ? known->second.w : b.w;
        root->second.h = known != _known.end() ? known->second.h : b.h;
        root->second.opaque = known != _known.end() && known->second.opaque;
    }
    root->second.lastUsed = _frame;
    root->second.variants.push_back(copy);
    auto made = _textures.find(copy);
    made->second.copy = true;
    ++_stats.tintBakes;
    return Use(made->first, made->second);
}

TextureCache::Block TextureCache::Turned(const Block& block, int quarters, bool flipped) {
    if (!_bakeTints || !block.key || quarters < 0 || quarters > 3 || (quarters == 0 && !flipped)) return block;
    auto src = _textures.find(*block.key);
    if (src == _textures.end()) return block;
    const std::string suffix = TurnSuffix(quarters, flipped);
    const std::string* held = nullptr;
    if (Entry* copy = FindSuffix(src->second, suffix, &held)) return Use(*held, *copy);
    SDL_Texture* from = src->second.texture;
    const int w = src->second.w, h = src->second.h;
    const bool across = quarters % 2 == 1;
    const int ow = across ? h : w, oh = across ? w : h;
    Uint32 format = 0;
    if (SDL_QueryTexture(from, &format, nullptr, nullptr, nullptr) != 0 || SDL_BYTESPERPIXEL(format) != 4) return block;
    // Same format as the source: the pixels move, their bits do not.
    SDL_Texture* t = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_STREAMING, ow, oh);
    void *in = nullptr, *out = nullptr;
    int inPitch = 0, outPitch = 0;
    const bool locked = t && SDL_LockTexture(from, nullptr, &in, &inPitch) == 0;
    if (!locked || SDL_LockTexture(t, nullptr, &out, &outPitch) != 0) {
        if (locked) SDL_UnlockTexture(from);
        if (t) SDL_DestroyTexture(t);
        return block;
    }
    // Source pixel (x, y), mirrored first (rows reversed), lands at (u, v) of the turned copy.
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(in) + y * inPitch);
        const int fy = flipped ? h - 1 - y : y;
        for (int x = 0; x < w; ++x) {
            int u = x, v = fy;
            switch (quarters) {
                case 1: u = h - 1 - fy, v = x; break;
                case 2: u = w - 1 - x, v = h - 1 - fy; break;
                case 3: u = fy, v = w - 1 - x; break;
                default: break;
            }
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(out) + v * outPitch)[u] = row[x];
        }
    }
    SDL_UnlockTexture(t);
    SDL_UnlockTexture(from);
    ++_stats.turnBakes;
    const std::string key = *block.key + suffix;
    const std::string sourceKey = src->first;
    const bool opaque = src->second.opaque;
    Block b = Adopt(key, t, ow, oh, opaque);
    _textures[key].copy = true;
    _textures[sourceKey].variants.push_back(key);
    return b;
}

TextureCache::FileId TextureCache::Identify(const std::string& location) {
    FileId id;
    const auto path = FileResolver::Resolve(location);
    if (!path) return id;
    std::error_code ec;
    id.path = path->string();
    id.size = std::filesystem::file_size(*path, ec);
    const auto when = std::filesystem::last_write_time(*path, ec);
    if (!ec) id.modified = static_cast<int64_t>(when.time_since_epoch().count());
    id.checked = FileResolver::HasReadCheck(*path);
    return id;
}

void TextureCache::EvictWhere(const std::function<bool(const std::string& key, const Entry& e)>& gone) {
    std::vector<std::string> keys;
    for (const auto& [key, e] : _textures)
        if (gone(key, e)) keys.push_back(key);
    for (const auto& key : keys) EraseEvicted(key);
}

void TextureCache::ForgetPrefix(const std::string& prefix) {
    // What the worker makes from the old file is of no use.
    for (auto it = _flights.begin(); it != _flights.end();) {
        auto next = std::next(it);
        if (it->first.starts_with(prefix)) Abandon(it);
        it = next;
    }
    EvictWhere([&](const std::string& key, const Entry&) { return key.starts_with(prefix); });
    std::erase_if(_known, [&](const auto& k) { return k.first.starts_with(prefix); });
    std::erase_if(_letGo, [&](const std::string& k) { return k.starts_with(prefix); });
}

void TextureCache::BeginFrame(bool showsWindow) {
    _showsWindow = showsWindow;
    _collided.clear();
    // Names of keys drawn long ago are not worth keeping without bound (a counting text).
    if (_names.size() > kNamesKept) _names.clear();
    _frameStart = std::chrono::steady_clock::now();
    _textsAtFrameStart = _stats.textRasterisations;
    HandOver();
    if (_rootsGeneration == FileResolver::Generation()) return;
    _rootsGeneration = FileResolver::Generation();
    // A package becoming ready or an update changes the roots; most locations still name the
    // same files, and their textures (a window-sized background among them) stay.
    bool forgot = false;
    for (auto it = _sources.begin(); it != _sources.end();) {
        if (Identify(it->first) == it->second.file) {
            ++it;
            continue;
        }
        ForgetPrefix(SpritePrefix(it->second.hash));
        it = _sources.erase(it);
        forgot = true;
    }
    for (auto it = _fontIds.begin(); it != _fontIds.end();) {
        if (Identify(it->first) == it->second) {
            ++it;
            continue;
        }
        for (auto f = _fonts.begin(); f != _fonts.end();) {
            if (f->first.first != it->first) {
                ++f;
                continue;
            }
            if (f->second) FontLibrary::Get()->CloseFont(f->second);
            f = _fonts.erase(f);
        }
        ForgetPrefix("T|" + it->first + "|");
        _fontHashes.erase(it->first);
        std::erase_if(_fellBack, [&](const auto& f) { return f.first == it->first; });
        // Read afresh next time; the old bytes stay while a font opened from them may be open.
        if (auto bytes = _fontFiles.find(it->first); bytes != _fontFiles.end()) {
            _retiredFontFiles.push_back(std::move(bytes->second));
            _fontFiles.erase(bytes);
        }
        it = _fontIds.erase(it);
        forgot = true;
    }
    if (forgot) {
        ++_contentGeneration;
        _warned.clear();
    }
}

TextureCache::Source& TextureCache::LoadSource(const std::string& location) {
    auto it = _sources.find(location);
    if (it != _sources.end()) return it->second;
    Source& src = _sources[location];
    src.file = Identify(location);
    if (src.file.path.empty()) {
        src.missing = true;
        WarnOnce("sprite:" + location, "sprite \"" + location + "\" not found; drawing a flat rectangle");
        return src;
    }
    std::string why;
    if (!FileResolver::ReadFile(src.file.path, src.bytes, why)) {
        src.missing = true;
        WarnOnce("sprite:" + location, "sprite \"" + location + "\" " + why + "; drawing a flat rectangle");
        return src;
    }
    src.svg = svg::IsSvgName(location);
    src.hash = RasterDiskCache::Hash(src.bytes);
    return src;
}

std::string TextureCache::SpritePrefix(uint64_t sourceHash) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "S|%016llx", static_cast<unsigned long long>(sourceHash));
    return buf;
}

const std::string& TextureCache::EntryKey(const TextureKey& key) {
    auto it = _names.find(key.hash);
    if (it != _names.end() && it->second.key == key) return it->second.entry;
    std::string entry;
    char buf[160];
    switch (key.kind) {
        case DrawKind::Sprite:
            // By what the file holds, not where: two locations with the same picture (the update
            // window's background and the home's) share its textures.
            entry = SpritePrefix(key.content);
            if (key.w > 0) entry += "|" + std::to_string(key.w) + "x" + std::to_string(key.h);
            break;
        case DrawKind::Shape:
            std::snprintf(buf, sizeof buf, "P|%d|%g|%g|%g|%dx%d", key.variant, key.sizeX, key.sizeY, key.radius, key.w, key.h);
            entry = buf;
            break;
        default:
            entry = "T|" + *key.font + "|" + std::to_string(key.w) + "|" + std::to_string(key.h) + "|" + std::to_string(key.variant) + "|" +
                    *key.name;
            break;
    }
    if (it != _names.end()) {
        // Another key has this hash: named afresh each time, kept for the frame.
        _collided.push_back(std::move(entry));
        return _collided.back();
    }
    Named& n = _names[key.hash];
    n.key = key;
    if (key.name) n.key.name = &(n.name = *key.name);
    if (key.font) n.key.font = &(n.font = *key.font);
    n.entry = std::move(entry);
    return n.entry;
}

TextureCache::Look TextureCache::LookSprite(const std::string& location, int w, int h) {
    Look look;
    Source& src = LoadSource(location);
    if (src.missing) return look;
    look.key.kind = DrawKind::Sprite;
    look.key.name = &location;
    look.key.content = src.hash;
    // A bitmap has one texture whatever the size drawn.
    look.key.w = src.svg ? w : 0;
    look.key.h = src.svg ? h : 0;
    look.key.Seal();
    const std::string& entry = EntryKey(look.key);
    if (auto it = _textures.find(entry); it != _textures.end()) {
        look.state = Look::State::Made;
        look.w = it->second.w, look.h = it->second.h, look.opaque = it->second.opaque;
        return look;
    }
    const Known* k = nullptr;
    if (auto found = _known.find(entry); found != _known.end()) k = &found->second;
    // On disk: its size and opacity are all a look needs; the pixels come when drawn.
    else if (src.svg) k = PeekDisk(entry, src.hash, w, h, &src.aspect);
    // A bitmap is read on the main thread, as it is drawn.
    look.waiting = _worker && src.svg;
    if (k) {
        look.state = Look::State::Known;
        look.w = k->w, look.h = k->h, look.opaque = k->opaque;
        return look;
    }
    look.state = Look::State::Unknown;
    look.w = w, look.h = h;
    return look;
}

TextureCache::Look TextureCache::LookShape(Image::Shape shape, Vec2 size, float radius, int w, int h) {
    Look look;
    look.key.kind = DrawKind::Shape;
    look.key.variant = static_cast<int>(shape);
    look.key.sizeX = size.x, look.key.sizeY = size.y, look.key.radius = radius;
    look.key.w = w, look.key.h = h;
    look.key.Seal();
    const std::string& entry = EntryKey(look.key);
    if (auto it = _textures.find(entry); it != _textures.end()) {
        look.state = Look::State::Made;
        look.w = it->second.w, look.h = it->second.h, look.opaque = it->second.opaque;
        return look;
    }
    if (_unmakeable.count(entry)) return {};
    const Known* k = nullptr;
    if (auto found = _known.find(entry); found != _known.end()) k = &found->second;
    else k = PeekDisk(entry, RasterDiskCache::Hash(svg::ShapeSource(shape, size, radius)), w, h, nullptr);
    look.waiting = _worker != nullptr;
    if (k) {
        look.state = Look::State::Known;
        look.w = k->w, look.h = k->h, look.opaque = k->opaque;
        return look;
    }
    look.state = Look::State::Unknown;
    look.w = w, look.h = h;
    return look;
}

TextureKey TextureCache::TextKey(const std::string& text, const std::string& font, int pixelSize, int wrapWidth, Text::Align align) {
    TextureKey key;
    key.kind = DrawKind::Text;
    key.name = &text;
    key.font = &font;
    key.w = pixelSize, key.h = wrapWidth;
    key.variant = static_cast<int>(align);
    key.Seal();
    return key;
}

TextureCache::Look TextureCache::LookText(const std::string& text, const std::string& font, int pixelSize, int wrapWidth, Text::Align align) {
    Look look;
    look.key = TextKey(text, font, pixelSize, wrapWidth, align);
    const std::string& entry = EntryKey(look.key);
    if (auto it = _textures.find(entry); it != _textures.end()) {
        look.state = Look::State::Made;
        look.w = it->second.w, look.h = it->second.h;
        return look;
    }
    auto pending = _pendingText.find(entry);
    if (pending == _pendingText.end()) {
        // Drawn before in this font: its size is on disk, its pixels come when drawn.
        const Known* k = nullptr;
        if (auto found = _known.find(entry); found != _known.end()) k = &found->second;
        else if (const uint64_t hash = TextHash(look.key)) k = PeekDisk(entry, hash, look.key.w, look.key.h, nullptr);
        if (k) {
            look.state = Look::State::Known;
            look.w = k->w, look.h = k->h;
            return look;
        }
        SDL_Surface* surface = RenderText(look.key);
        if (!surface) return {};
        pending = _pendingText.emplace(entry, surface).first;
    }
    look.state = Look::State::Known;
    look.w = pending->second->w, look.h = pending->second->h;
    return look;
}

void TextureCache::Prepare(const DrawList& list, size_t topCover) {
    // What the frame draws (from the top cover up) counts as drawn; what it draws that is not
    // held yet is counted, so that what it no longer draws makes room first.
    std::vector<std::pair<const DrawItem*, const std::string*>> missing;
    std::vector<Wanted> flights;
    size_t missingBytes = 0;
    _coming = 0;
    _plain.clear();
    _waiting = 0;
    // What the frame draws as it is, not through a copy (a picture drawn only tinted is read
    // straight into its tinted copy).
    for (size_t i = topCover; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        if (item.key.Textured() && IsWhite(item.tint) && QuarterTurns(item.angle) <= 0 && !item.flip) _plain.insert(&EntryKey(item.key));
    }
    for (size_t i = topCover; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        if (!item.key.Textured()) continue;
        const std::string& entry = EntryKey(item.key);
        const int quarters = QuarterTurns(item.angle);
        if (Touch(entry, item.tint, quarters, item.flip)) continue;
        if (item.waiting && _worker) {
            // Made off the main thread: the worker starts on it (or goes on), the frame does not wait.
            ++_waiting;
            const auto k = _known.find(entry);
            const bool turned = quarters >= 0 && quarters <= 3 && (quarters != 0 || item.flip);
            const bool tinted = _bakeTints && !IsWhite(item.tint) && !turned && !_plain.count(&entry) && k != _known.end() &&
                                k->second.format != 0 && RasterDiskCache::Enabled();
            std::string key = tinted ? entry + TintSuffix(item.tint) : entry;
            if (auto f = _flights.find(key); f != _flights.end()) {
                f->second.wanted = _frame;
                if (f->second.ahead) {
                    _worker->Promote(f->second.job);
                    f->second.ahead = false;
                }
            } else if (std::none_of(flights.begin(), flights.end(), [&](const Wanted& m) { return m.key == key; })) {
                flights.push_back({&item, &entry, std::move(key), tinted});
                missingBytes += k != _known.end() ? static_cast<size_t>(k->second.w) * static_cast<size_t>(k->second.h) * 4
                                                  : static_cast<size_t>(std::max(item.texW, 1)) * static_cast<size_t>(std::max(item.texH, 1)) * 4;
            }
            continue;
        }
        if (auto k = _known.find(entry); k != _known.end()) {
            _coming += static_cast<size_t>(k->second.w) * static_cast<size_t>(k->second.h) * 4;
        } else if (item.unknown && std::none_of(missing.begin(), missing.end(), [&](const auto& m) { return m.second == &entry; })) {
            missing.emplace_back(&item, &entry);
            missingBytes += static_cast<size_t>(std::max(item.texW, 1)) * static_cast<size_t>(std::max(item.texH, 1)) * 4;
        }
    }
    const uint64_t scene = topCover < list.items.size() && list.items[topCover].coversWindow ? list.items[topCover].hash : 0;
    if (scene != _scene) SceneChanged();
    _scene = scene;
    EvictOverBudget(_frame, _coming + missingBytes);
    _coming = 0;
    for (const auto& [item, entry] : missing)
        // A sprite whose file cannot be read after all is drawn flat from the next frame, which
        // is then painted whole.
        if (!Make(item->key, *entry, true).texture && item->key.kind == DrawKind::Sprite && LoadSource(*item->key.name).missing)
            ++_contentGeneration;
    for (auto& [entry, surface] : _pendingText) Store(entry, surface, 0);
    _pendingText.clear();
    if (_worker) {
        // What no frame waits for any more is not made (asked for ahead of need, it goes on).
        for (auto it = _flights.begin(); it != _flights.end();) {
            auto next = std::next(it);
            if (!it->second.ahead && it->second.wanted < _frame) Abandon(it);
            it = next;
        }
        StartFlights(flights);
    }
    // After the frame's own: those go first.
    StartWarmups();
}

TextureCache::Block TextureCache::Texture(const TextureKey& key) { return ForDraw(key, -1, false, {255, 255, 255, 255}).block; }

TextureCache::Drawn TextureCache::ForDraw(const TextureKey& key, int quarters, bool flipped, SDL_Color tint) {
    const std::string& entry = EntryKey(key);
    auto it = _textures.find(entry);
    // The worker makes it; painting never waits for it.
    if (it == _textures.end() && _worker && (key.kind == DrawKind::Shape || (key.kind == DrawKind::Sprite && LoadSource(*key.name).svg)))
        return {};
    const bool copyHeld = it != _textures.end() && HeldCopy(it->second, quarters, flipped, tint);
    // Drawn only tinted this frame and not held: the copy straight from the disk cache.
    if (_bakeTints && !copyHeld && (it == _textures.end() || !it->second.texture) && !IsWhite(tint) &&
        !(quarters >= 0 && quarters <= 3 && (quarters != 0 || flipped)) && _plain.count(&entry) == 0)
        if (const Block c = TintedFromDisk(key, entry, tint); c.texture) return {c, false, true};
    if (it != _textures.end() && !it->second.texture && !copyHeld) {
        Refill(key, entry);
        it = _textures.find(entry);
    }
    Drawn d{it != _textures.end() ? Use(it->first, it->second) : Make(key, entry, false)};
    if (!d.block.key) return d;
    if (_bakeTints && quarters >= 0 && quarters <= 3 && (quarters != 0 || flipped)) {
        if (const Block t = Turned(d.block, quarters, flipped); t.texture && t.texture != d.block.texture) {
            d.block = t;
            d.turned = true;
        }
    }
    if (_bakeTints && !IsWhite(tint)) {
        if (const Block c = Tinted(d.block, tint); c.texture && c.texture != d.block.texture) {
            d.block = c;
            d.tinted = true;
        }
    }
    if (!d.turned && !d.tinted)
        if (auto own = _textures.find(entry); own != _textures.end()) own->second.lastOwn = _frame;
    return d;
}

void TextureCache::Refill(const TextureKey& key, const std::string& entry) {
    auto it = _textures.find(entry);
    if (it == _textures.end()) return;
    std::vector<std::string> copies = std::move(it->second.variants);
    const uint64_t lastOwn = it->second.lastOwn;
    _textures.erase(it);
    const bool made = Make(key, entry, false).texture != nullptr;
    if (auto again = _textures.find(entry); made && again != _textures.end()) {
        again->second.variants.insert(again->second.variants.end(), copies.begin(), copies.end());
        again->second.lastOwn = std::max(again->second.lastOwn, lastOwn);
        return;
    }
    // Not to be made again after all: its copies go with it.
    for (const std::string& c : copies) Erase(c);
}

void TextureCache::LetPixelsGo(const std::string& key, Entry& e) {
    SDL_DestroyTexture(e.texture);
    e.texture = nullptr;
    _bytes -= std::min(_bytes, e.bytes);
    e.bytes = 0;
    if (_letGo.size() > kLetGoKept) _letGo.clear();
    _letGo.insert(key);
    ++_stats.pixelsLetGo;
}

TextureCache::Block TextureCache::Make(const TextureKey& key, const std::string& entry, bool mayWait) {
    switch (key.kind) {
        case DrawKind::Sprite: {
            Source& src = LoadSource(*key.name);
            if (src.missing) return {};
            return MakeSprite(src, *key.name, entry, key.w, key.h, mayWait);
        }
        case DrawKind::Shape: return MakeShape(key, entry, mayWait);
        case DrawKind::Text: {
            SDL_Surface* surface = nullptr;
            if (auto pending = _pendingText.find(entry); pending != _pendingText.end()) {
                surface = pending->second;
                _pendingText.erase(pending);
            } else if (const uint64_t hash = TextHash(key); hash) {
                if (Block b = FromDisk(entry, hash, key.w, key.h, nullptr); b.texture) {
                    ++_stats.textsFromDisk;
                    return b;
                }
            }
            if (!surface) surface = RenderText(key);
            return surface ? Store(entry, surface, 0) : Block{};
        }
        default: return {};
    }
}

TextureCache::Block TextureCache::HeldOrMade(const Look& look) {
    // Made here even with the worker on: the caller wants the texture now.
    if (look.state == Look::State::Missing) return {};
    const std::string& entry = EntryKey(look.key);
    if (auto it = _textures.find(entry); it != _textures.end()) return Use(it->first, it->second);
    return Make(look.key, entry, false);
}

TextureCache::Block TextureCache::Sprite(const std::string& location, int w, int h) { return HeldOrMade(LookSprite(location, w, h)); }

TextureCache::Block TextureCache::Shape(Image::Shape shape, Vec2 size, float radius, int w, int h) {
    return HeldOrMade(LookShape(shape, size, radius, w, h));
}

TextureCache::Block TextureCache::TextBlock(const std::string& text, const std::string& font, int pixelSize, int wrapWidth, Text::Align align) {
    const Look look = LookText(text, font, pixelSize, wrapWidth, align);
    return look.state == Look::State::Missing ? Block{} : Texture(look.key);
}

TextureCache::Block TextureCache::MakeSprite(Source& src, const std::string& location, const std::string& key, int w, int h, bool mayWait) {
    SDL_Surface* surface = nullptr;
    if (src.svg) {
        // Rasterised at an earlier start: its pixels, aspect and opacity are on disk.
        if (Block b = FromDisk(key, src.hash, w, h, &src.aspect); b.texture) return b;
        // The frame waits for it: every core may help.
        surface = svg::RasteriseSprite(src.bytes, w, h, src.aspect, svg::Cores());
    } else {
        const ImageLibrary* img = ImageLibrary::Get();
        SDL_RWops* rw = img ? SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size())) : nullptr;
        surface = rw ? img->LoadRw(rw, 1) : nullptr;
    }
    if (!surface) {
        src.missing = true;
        WarnOnce("sprite:" + location, "sprite \"" + location + "\" cannot be read (" + IMG_GetError() + "); drawing a flat rectangle");
        return {};
    }
    ++_stats.spriteRasterisations;
    // Opacity is found once, here, and kept with the pixels.
    const bool opaque = svg::AllOpaque(surface);
    if (src.svg) {
        RasterDiskCache::Save(src.hash, w, h, surface, opaque, src.aspect);
        if (mayWait && SetAside(key, surface, opaque, src.hash, w, h)) return {};
    }
    return Store(key, surface, opaque ? 1 : 0);
}

bool TextureCache::SetAside(const std::string& key, SDL_Surface*& surface, bool opaque, uint64_t hash, int w, int h) {
    // A large picture, or one that would pass the budget while what the frame no longer draws
    // is still held: the pixels wait on disk and come when drawn, read straight into their
    // texture, so the rasterised copy and the texture are never held at once.
    const size_t bytes = static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h) * 4;
    RasterDiskCache::Shape stored;
    if ((_bytes + bytes <= _budget && bytes < kSetAsideBytes) || !RasterDiskCache::Peek(hash, w, h, stored)) return false;
    _known[key] = {surface->w, surface->h, opaque, stored.format};
    SDL_FreeSurface(surface);
    surface = nullptr;
    return true;
}

const TextureCache::Known* TextureCache::PeekDisk(const std::string& key, uint64_t hash, int w, int h, float* aspect) {
    RasterDiskCache::Shape shape;
    if (!RasterDiskCache::Enabled() || !RasterDiskCache::Peek(hash, w, h, shape)) return nullptr;
    if (aspect && *aspect <= 0.0f && shape.aspect > 0.0f) *aspect = shape.aspect;
    return &(_known[key] = {shape.w, shape.h, shape.opaque, shape.format});
}

TextureCache::Block TextureCache::FromDisk(const std::string& key, uint64_t hash, int w, int h, float* aspect, const SDL_Color* tint) {
    if (!RasterDiskCache::Enabled()) return {};
    RasterDiskCache::Entry e;
    if (_bakeTints) {
        // Read straight into the streaming texture: no second copy of a window-sized picture.
        // A tinted copy is an ARGB texture the entry's pixels are read into and tinted in place.
        SDL_Texture* t = nullptr;
        int tw = 0, th = 0;
        uint32_t stored = 0;
        void* locked = nullptr;
        int lockedPitch = 0;
        RasterDiskCache::Target target;
        target.open = [&](int sw, int sh, uint32_t format, void*& pixels, int& pitch) {
            if (tint && SDL_BYTESPERPIXEL(format) != 4) return false;
            t = SDL_CreateTexture(_renderer, tint ? Uint32{SDL_PIXELFORMAT_ARGB8888} : format, SDL_TEXTUREACCESS_STREAMING, sw, sh);
            if (!t) return false;
            if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
                SDL_DestroyTexture(t);
                t = nullptr;
                return false;
            }
            tw = sw;
            th = sh;
            stored = format;
            locked = pixels;
            lockedPitch = pitch;
            return true;
        };
        target.close = [&](bool ok) {
            if (ok && tint) ok = TintPixels(locked, lockedPitch, stored, locked, lockedPitch, tw, th, *tint);
            SDL_UnlockTexture(t);
            if (!ok) {
                // Damaged: never drawn.
                SDL_DestroyTexture(t);
                t = nullptr;
            }
        };
        const uint64_t rejected = RasterDiskCache::GetStats().rejected;
        e = RasterDiskCache::Load(hash, w, h, target);
        // A damaged entry may have told the frame's look-ups a wrong size or opacity: the next
        // frame is painted whole.
        if (RasterDiskCache::GetStats().rejected != rejected) ++_contentGeneration;
        if (!e.found || !t) return {};
        if (aspect && *aspect <= 0.0f && e.aspect > 0.0f) *aspect = e.aspect;
        return Adopt(key, t, tw, th, e.opaque && (!tint || tint->a == 255));
    }
    const uint64_t rejected = RasterDiskCache::GetStats().rejected;
    e = RasterDiskCache::Load(hash, w, h);
    if (RasterDiskCache::GetStats().rejected != rejected) ++_contentGeneration;
    if (!e.surface) return {};
    if (aspect && *aspect <= 0.0f && e.aspect > 0.0f) *aspect = e.aspect;
    return Store(key, e.surface, e.opaque ? 1 : 0);
}

TextureCache::Block TextureCache::MakeShape(const TextureKey& k, const std::string& key, bool mayWait) {
    const auto shape = static_cast<Image::Shape>(k.variant);
    // The SVG's aspect is the node's, so the width alone fixes the size.
    const std::string source = svg::ShapeSource(shape, {k.sizeX, k.sizeY}, k.radius);
    const uint64_t hash = RasterDiskCache::Hash(source);
    if (Block b = FromDisk(key, hash, k.w, k.h, nullptr); b.texture) return b;
    SDL_Surface* surface = svg::RasteriseShape(source, k.w, k.h);
    if (!surface) return {};
    ++_stats.shapeRasterisations;
    // An ellipse always has clear corners.
    const bool opaque = shape != Image::Shape::Circle && svg::AllOpaque(surface);
    RasterDiskCache::Save(hash, k.w, k.h, surface, opaque, 0.0f);
    if (mayWait && SetAside(key, surface, opaque, hash, k.w, k.h)) return {};
    return Store(key, surface, opaque ? 1 : 0);
}

const std::string* TextureCache::FontBytes(const std::string& location, std::string& why) {
    auto it = _fontFiles.find(location);
    if (it == _fontFiles.end()) {
        FontFile f;
        if (const auto path = FileResolver::Resolve(location)) f.ok = FileResolver::ReadFile(*path, f.bytes, f.why);
        else f.why = "not found";
        it = _fontFiles.emplace(location, std::move(f)).first;
    }
    why = it->second.why;
    return it->second.ok ? &it->second.bytes : nullptr;
}

TTF_Font* TextureCache::OpenFont(const std::string& bytes, int pixelSize) {
    // The font reads its file lazily: the bytes stay in _fontFiles until the font is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    return rw ? FontLibrary::Get()->OpenFontRW(rw, 1, pixelSize) : nullptr;
}

TTF_Font* TextureCache::Font(const std::string& location, int pixelSize) {
    const auto key = std::make_pair(location, pixelSize);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    const FontLibrary* ttf = FontLibrary::Get();
    if (!ttf) return nullptr;
    TTF_Font* font = nullptr;
    _fontIds.emplace(location, Identify(location));
    std::string why;
    if (const std::string* bytes = FontBytes(location, why)) {
        font = OpenFont(*bytes, pixelSize);
        if (!font) WarnOnce("font:" + location, "font \"" + location + "\" cannot be opened (" + TTF_GetError() + "); using Noto Sans CJK SC");
    } else {
        WarnOnce("font:" + location, "font \"" + location + "\" " + why + "; using Noto Sans CJK SC");
    }
    if (!font) {
        _fellBack.insert(key);
        font = ttf->OpenFontIndex(kFallbackFontPath, pixelSize, kFallbackFontFace);
#ifdef __EMSCRIPTEN__
        // A page has no system fonts: the built-in package's own font stands in.
        if (!font)
            if (const std::string* builtin = FontBytes("Fonts/BuiltinFont.otf", why)) font = OpenFont(*builtin, pixelSize);
#endif
        if (!font) WarnOnce("font:fallback", std::string("fallback font cannot be opened: ") + TTF_GetError());
    }
    _fonts[key] = font;
    return font;
}

SDL_Surface* TextureCache::RenderText(const TextureKey& k) {
    const std::string& text = *k.name;
    const std::string& fontLocation = *k.font;
    const int wrapWidth = k.h;
    const auto align = static_cast<Text::Align>(k.variant);
    TTF_Font* font = Font(fontLocation, k.w);
    if (!font) return nullptr;
    const FontLibrary* ttf = FontLibrary::Get();
    const auto lines = TextLayout::BreakLines(text, wrapWidth, [font, ttf](std::string_view s) {
        if (s.empty()) return 0;
        int w = 0, h = 0;
        ttf->SizeUTF8(font, std::string(s).c_str(), &w, &h);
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
    if (!any) return nullptr;
    ttf->SetFontWrappedAlign(font, align == Text::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == Text::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* surface = ttf->RenderUTF8BlendedWrapped(font, joined.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!surface) {
        WarnOnce("text:" + fontLocation, std::string("text cannot be drawn: ") + TTF_GetError());
        return nullptr;
    }
    // Glyphs are smoothed at their edges: a text block is never opaque (Store is told so).
    ++_stats.textRasterisations;
    // Only what the font itself drew is kept: a fallback face is drawn (and warned of) afresh.
    if (!_fellBack.count({fontLocation, k.w}))
        if (const uint64_t hash = TextHash(k)) RasterDiskCache::Save(hash, k.w, k.h, surface, false, 0.0f);
    return surface;
}

uint64_t TextureCache::FontHash(const std::string& location) {
    if (auto it = _fontHashes.find(location); it != _fontHashes.end()) return it->second;
    uint64_t hash = 0;
    if (const auto path = FileResolver::Resolve(location)) {
        std::string bytes, why;
        if (ReadRegularFile(*path, FileResolver::kMaxReadBytes, bytes, why)) hash = RasterDiskCache::HashLarge(bytes) | 1;
    }
    _fontIds.emplace(location, Identify(location));
    return _fontHashes[location] = hash;
}

uint64_t TextureCache::TextHash(const TextureKey& k) {
    if (!RasterDiskCache::Enabled()) return 0;
    const uint64_t font = FontHash(*k.font);
    if (!font) return 0;
    // The rasteriser's version too: another may draw the same glyphs a little differently.
    char head[128];
    std::snprintf(head, sizeof head, "text|ttf %d.%d.%d|%016llx|%d|%d|%d|", SDL_TTF_MAJOR_VERSION, SDL_TTF_MINOR_VERSION,
                  SDL_TTF_PATCHLEVEL, static_cast<unsigned long long>(font), k.w, k.h, k.variant);
    return RasterDiskCache::Hash(head + *k.name) | 1;
}

void TextureCache::EvictOverBudget(uint64_t keepFrom, size_t coming, size_t limit) {
    // The textures the worker is filling count as held.
    coming += _flightBytes;
    const size_t cap = limit ? limit : _budget;
    if (_bytes + coming <= cap) return;
    // The least recently drawn go, never what was drawn from frame keepFrom on, nor what came
    // back after the budget let it go and was drawn in the last frames over the same scene (a
    // panel shown again and again would otherwise be made again each time; a scene left, or
    // what is drawn only once, goes at once), unless this frame brings a level's worth of new
    // pictures. A large picture drawn only through its copies lets its own pixels go the same way.
    const bool grace = coming < kGraceYieldsTo;
    const auto kept = [&](const Entry& e, uint64_t used) { return grace && e.returned && used >= _graceFrom && _frame - used <= _graceFrames; };
    struct Old {
        uint64_t used;
        std::string key;
        bool pixelsOnly;
        bool operator<(const Old& o) const { return used != o.used ? used < o.used : key < o.key; }
    };
    std::vector<Old> old;
    for (const auto& [key, e] : _textures) {
        if (e.lastUsed < keepFrom && !kept(e, e.lastUsed)) old.push_back({e.lastUsed, key, false});
        else if (_bakeTints && e.texture && !e.copy && !e.variants.empty() && e.bytes >= kLetPixelsGoBytes && e.lastOwn < keepFrom && !(e.lastOwn > 0 && kept(e, e.lastOwn)))
            old.push_back({e.lastOwn, key, true});
    }
    std::sort(old.begin(), old.end());
    for (const auto& [used, key, pixelsOnly] : old) {
        if (_bytes + coming <= cap) break;
        auto it = _textures.find(key);
        if (it == _textures.end()) continue;  // went with its source
        if (pixelsOnly) {
            if (it->second.texture) LetPixelsGo(key, it->second);
            continue;
        }
        // Remembered, with its tinted copies, to know it if it comes back (a bounded set).
        if (_letGo.size() > kLetGoKept) _letGo.clear();
        _letGo.insert(key);
        _letGo.insert(it->second.variants.begin(), it->second.variants.end());
        EraseEvicted(key);
    }
}

void TextureCache::SceneChanged() {
    _graceFrom = _frame;
    // What the last scene drew and this frame does not goes now, whatever the budget: it is
    // made again (from the disk cache) if that scene comes back.
    EvictWhere([&](const std::string&, const Entry& e) { return e.lastUsed < _frame; });
}

void TextureCache::EndFrame() {
    DrawTextAhead();
    ++_frame;
    _coming = 0;
    EvictOverBudget(_frame - 1, 0);
    if (_frame % kEvictEveryFrames != 0) return;
    EvictWhere([&](const std::string&, const Entry& e) { return _frame - e.lastUsed > kEvictAfterFrames; });
}

void TextureCache::EraseEvicted(const std::string& key) {
    if (!_textures.count(key)) return;  // went with its source
    // A tinted copy leaves its source's list.
    for (auto& [k, e] : _textures) std::erase(e.variants, key);
    Erase(key);
    ++_stats.evictions;
}

size_t TextureCache::SpriteTextures(const std::string& location) const {
    const auto src = _sources.find(location);
    if (src == _sources.end() || src->second.missing) return 0;
    const std::string prefix = SpritePrefix(src->second.hash);
    size_t n = 0;
    for (const auto& [key, e] : _textures)
        if (e.texture && (key == prefix || key.starts_with(prefix + "|"))) ++n;
    return n;
}

TextureCache::Stats TextureCache::GetStats() const {
    Stats s = _stats;
    s.liveTextures = static_cast<size_t>(std::count_if(_textures.begin(), _textures.end(), [](const auto& t) { return t.second.texture != nullptr; }));
    s.liveBytes = _bytes;
    s.flightBytes = _flightBytes;
    return s;
}

// 7. The worker.

void TextureCache::SetWorker(bool on) {
    if (on && !_worker && PictureWorker::Threaded()) {
        _worker = std::make_unique<PictureWorker>();
        PictureWarmup::SetTaken(true);
    }
    if (!on) StopWorker();
}

void TextureCache::StopWorker() {
    if (!_worker) return;
    // Its thread ends first: then nothing writes into the textures it was filling.
    _worker.reset();
    PictureWarmup::SetTaken(false);
    for (auto& [key, f] : _flights) DestroyFlightTexture(f.texture, f.bytes);
    for (auto& [job, f] : _abandoned) DestroyFlightTexture(f.texture, f.bytes);
    for (auto& r : _results) SDL_FreeSurface(r.surface);
    _flights.clear();
    _flightKeys.clear();
    _abandoned.clear();
    _results.clear();
    _warmups.clear();
    _waiting = 0;
}

void TextureCache::DestroyFlightTexture(SDL_Texture*& t, size_t bytes) {
    if (!t) return;
    SDL_DestroyTexture(t);
    t = nullptr;
    _flightBytes -= std::min(_flightBytes, bytes);
}

void TextureCache::AwaitPictures() {
    if (_worker && _results.empty()) _worker->Wait();
}

bool TextureCache::AwaitReads() {
    if (!_worker || _waiting == 0) return false;
    auto reading = [&] {
        return std::any_of(_flights.begin(), _flights.end(), [&](const auto& f) { return f.second.read && f.second.wanted == _frame; });
    };
    const auto until = _frameStart + (_showsWindow ? _showReadWait : _readWait);
    bool landed = false;
    while (reading() && std::chrono::steady_clock::now() < until) {
        // A read no thread has started (they are rasterising) is done here, not waited for.
        if (!_worker->RunQueuedRead() && !_worker->WaitUntil(until)) continue;
        for (auto& r : _worker->Take()) _results.push_back(std::move(r));
        for (auto& r : _results) Land(r);
        _results.clear();
        landed = true;
    }
    return landed;
}

void TextureCache::Abandon(std::unordered_map<std::string, Flight>::iterator it) {
    Flight f = std::move(it->second);
    _flights.erase(it);
    _flightKeys.erase(f.job);
    if (_worker->Cancel(f.job)) {
        DestroyFlightTexture(f.texture, f.bytes);
        return;
    }
    // Running or done: the worker may still write into its texture, which goes when the result comes.
    _abandoned.emplace(f.job, std::move(f));
}

void TextureCache::HandOver() {
    _madeThisFrame = 0;
    if (!_worker) return;
    for (auto& r : _worker->Take()) _results.push_back(std::move(r));
    size_t landed = 0;
    for (; landed < _results.size(); ++landed) {
        const SDL_Surface* s = _results[landed].surface;
        const size_t bytes = s ? static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4 : 0;
        // A texture made from a surface costs the frame a copy: past the frame's share, later.
        if (bytes && !MayMake(bytes)) break;
        _madeThisFrame += bytes;
        Land(_results[landed]);
    }
    _results.erase(_results.begin(), _results.begin() + static_cast<std::ptrdiff_t>(landed));
}

bool TextureCache::MayMake(size_t bytes) const {
    // The first is always made; the frame a scene comes in, or that shows a window whole, may
    // spend longer: it is the one the player waits for.
    if (_madeThisFrame == 0) return true;
    const auto share = _graceFrom == _frame || _showsWindow ? _showMakeTime : _makeTime;
    return _madeThisFrame + bytes <= (_showsWindow ? 2 * kMakeBytesPerFrame : kMakeBytesPerFrame) && std::chrono::steady_clock::now() - _frameStart < share;
}

void TextureCache::Land(PictureWorker::Result& r) {
    RasterDiskCache::AddStats(r.disk);
    Flight f;
    std::string key;
    bool live = false;
    if (auto a = _abandoned.find(r.id); a != _abandoned.end()) {
        f = std::move(a->second);
        _abandoned.erase(a);
    } else if (auto k = _flightKeys.find(r.id); k != _flightKeys.end()) {
        key = std::move(k->second);
        _flightKeys.erase(k);
        auto it = _flights.find(key);
        f = std::move(it->second);
        _flights.erase(it);
        live = !r.cancelled;
    }
    if (r.kind == PictureWorker::Kind::Raster && r.ok) {
        ++(f.location.empty() ? _stats.shapeRasterisations : _stats.spriteRasterisations);
        ++_stats.workerRasterisations;
        if (f.ahead) ++_stats.aheadRasterisations;
    }
    Source* src = nullptr;
    if (live && !f.location.empty())
        if (auto it = _sources.find(f.location); it != _sources.end()) src = &it->second;
    if (src && src->aspect <= 0.0f && r.aspect > 0.0f) src->aspect = r.aspect;
    if (live && r.kind == PictureWorker::Kind::Raster && !r.ok) {
        // Refused by the rasteriser: drawn flat from the next frame, which is painted whole.
        if (src) {
            src->missing = true;
            WarnOnce("sprite:" + f.location, "sprite \"" + f.location + "\" cannot be read (" + r.error + "); drawing a flat rectangle");
        } else {
            _unmakeable.insert(key);
        }
        ++_contentGeneration;
    }
    // A damaged entry may have told the frame's look-ups a wrong size or opacity.
    if (r.damaged) ++_contentGeneration;
    // What no frame has waited for since the last one is not made (it is on disk, should
    // anything want it later).
    const bool wanted = live && f.wanted + 1 >= _frame;
    if (r.kind == PictureWorker::Kind::Load) {
        if (r.ok && wanted && f.texture) {
            // Filled: no longer the worker's.
            SDL_UnlockTexture(f.texture);
            SDL_Texture* t = std::exchange(f.texture, nullptr);
            _flightBytes -= std::min(_flightBytes, f.bytes);
            if (f.tinted) KeepTintedCopy(f.white, key, t, r.w, r.h, r.opaque && f.tint.a == 255, f.wanted);
            else Adopt(key, t, r.w, r.h, r.opaque);
        } else if (r.ok && wanted && r.surface) {
            Store(key, r.surface, r.opaque ? 1 : 0);
            r.surface = nullptr;
        } else if (live && !r.ok) {
            // Gone from disk, or damaged: looked up afresh, and rasterised if need be.
            _known.erase(f.tinted ? f.white : key);
        }
    } else if (live && r.ok) {
        if (r.surface && wanted) {
            Store(key, r.surface, r.opaque ? 1 : 0);
            r.surface = nullptr;
        } else if (r.onDisk) {
            _known[key] = {r.w, r.h, r.opaque, r.format};
        }
    }
    // Drawn last by the frame that waited for it: a scene that has gone since lets it go.
    if (auto it = _textures.find(key); wanted && it != _textures.end()) it->second.lastUsed = f.wanted;
    DestroyFlightTexture(f.texture, f.bytes);
    SDL_FreeSurface(r.surface);
    r.surface = nullptr;
}

void TextureCache::StartWarmups() {
    std::vector<PictureWarmup::Request> asked = PictureWarmup::Take();
    std::vector<PictureWarmup::TextRequest> texts = PictureWarmup::TakeTexts();
    // Without the worker (or a disk cache to put them in) nothing is made ahead.
    if (!_worker || !RasterDiskCache::Enabled()) {
        _warmups.clear();
        _aheadTexts.clear();
        return;
    }
    for (auto& r : asked) _warmups.push_back(std::move(r));
    while (_warmups.size() > PictureWarmup::kKept) _warmups.pop_front();
    for (auto& t : texts) _aheadTexts.push_back(std::move(t));
    while (_aheadTexts.size() > PictureWarmup::kKept) _aheadTexts.pop_front();
    // One at a time: what a frame waits for never queues behind more than the one being made.
    if (std::any_of(_flights.begin(), _flights.end(), [](const auto& f) { return f.second.ahead; })) return;
    _warmupBlocked = false;
    const float scale = Screen::Scale();
    for (size_t n = 0; n < kWarmupsPerFrame && !_warmups.empty(); ++n) {
        const PictureWarmup::Request q = std::move(_warmups.front());
        _warmups.pop_front();
        const int w = RasterSize(q.size.x * scale), h = RasterSize(q.size.y * scale);
        const Look look = q.sprite.empty() ? LookShape(q.shape, q.size, q.radius, w, h) : LookSprite(q.sprite, w, h);
        // Held, on disk, or nowhere to be had: nothing to do (and no room to wait for).
        if (look.state != Look::State::Unknown || !look.waiting) continue;
        const std::string& entry = EntryKey(look.key);
        if (_flights.count(entry)) continue;
        // Rasterising holds the picture about twice over for a moment: for a large one what this
        // frame does not draw makes room first, and it waits while that and the textures held
        // would pass kAheadBytes.
        const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        if (bytes >= kSetAsideBytes && _bytes + _flightBytes + 2 * bytes > kAheadBytes) {
            if (2 * bytes < kAheadBytes) EvictOverBudget(_frame, 0, kAheadBytes - 2 * bytes);
            if (_bytes + _flightBytes + 2 * bytes > kAheadBytes) {
                _warmupBlocked = true;
                _warmups.push_front(q);
                return;
            }
        }
        DrawItem item;
        item.key = look.key;
        if (StartFlight(item, entry, true)) return;
    }
}

void TextureCache::DrawTextAhead() {
    if (_aheadTexts.empty()) return;
    if (!_worker || !RasterDiskCache::Enabled()) {
        _aheadTexts.clear();
        return;
    }
    // Texts are drawn here, on the main thread: only in a frame that did little itself.
    if (_madeThisFrame > 0 || _stats.textRasterisations != _textsAtFrameStart ||
        std::chrono::steady_clock::now() - _frameStart >= _aheadTextTime)
        return;
    const float scale = Screen::Scale();
    // Looking one up reads its entry's header: a warm start finds them all there, a few a frame.
    for (size_t n = 0; n < kWarmupsPerFrame && !_aheadTexts.empty(); ++n) {
        const PictureWarmup::TextRequest q = std::move(_aheadTexts.front());
        _aheadTexts.pop_front();
        const int px = Text::PixelSize(q.fontSize, scale);
        if (px < 1) continue;
        const TextureKey key = TextKey(q.text, q.font, px, Text::WrapPixels(q.wrap, q.size.x, scale), q.align);
        const std::string& entry = EntryKey(key);
        // Held, known or on disk already; or in no font file of its own, so never kept.
        if (_textures.count(entry) || _known.count(entry)) continue;
        const uint64_t hash = TextHash(key);
        if (!hash || PeekDisk(entry, hash, key.w, key.h, nullptr)) continue;
        SDL_Surface* surface = RenderText(key);
        if (!surface) continue;
        ++_stats.textsAhead;
        // Known from now on as saved (a fallback face's is not saved, and is drawn when shown).
        PeekDisk(entry, hash, key.w, key.h, nullptr);
        SDL_FreeSurface(surface);
        return;
    }
}

bool TextureCache::WarmingUp() const {
    return (!_warmups.empty() && !_warmupBlocked) || std::any_of(_flights.begin(), _flights.end(), [](const auto& f) { return f.second.ahead; });
}

void TextureCache::StartFlights(const std::vector<Wanted>& wanted) {
    for (const Wanted& w : wanted) StartFlight(*w.item, *w.entry, false, w.tinted);
}

bool TextureCache::StartFlight(const DrawItem& item, const std::string& entry, bool ahead, bool tinted) {
    const TextureKey& key = item.key;
    PictureWorker::Job job;
    job.ahead = ahead;
    job.place = RasterDiskCache::CurrentPlace();
    job.w = key.w;
    job.h = key.h;
    Flight f;
    f.ahead = ahead;
    f.wanted = _frame;
    if (tinted) {
        f.tinted = true;
        f.tint = item.tint;
        f.white = entry;
        job.tinted = true;
        job.tint = item.tint;
    }
    // The SVG: a sprite's file, or a shape's made here (copied into the job only to rasterise).
    std::string shapeSource;
    const std::string* source = &shapeSource;
    if (key.kind == DrawKind::Sprite) {
        Source& src = LoadSource(*key.name);
        if (src.missing || !src.svg) return false;
        job.hash = src.hash;
        job.aspect = src.aspect;
        f.location = *key.name;
        source = &src.bytes;
    } else {
        const auto shape = static_cast<Image::Shape>(key.variant);
        shapeSource = svg::ShapeSource(shape, {key.sizeX, key.sizeY}, key.radius);
        job.hash = RasterDiskCache::Hash(shapeSource);
        job.shape = true;
        job.circle = shape == Image::Shape::Circle;
    }
    const auto k = ahead ? _known.end() : _known.find(entry);
    if (k != _known.end() && job.place.Enabled()) {
        // On disk: read there, on the software renderer straight into its texture.
        job.kind = PictureWorker::Kind::Load;
        f.read = true;
        if (_bakeTints && k->second.format != 0) {
            const size_t bytes = static_cast<size_t>(k->second.w) * static_cast<size_t>(k->second.h) * 4;
            // Past the frame's share of new textures, or of textures being filled: a later frame.
            if (!MayMake(bytes)) return false;
            if (_flightBytes > 0 && _flightBytes + bytes > (_showsWindow ? 2 * kFlightBytes : kFlightBytes)) return false;
            // A tinted copy is an ARGB texture the entry's pixels are read into and tinted in place.
            SDL_Texture* t = SDL_CreateTexture(_renderer, tinted ? Uint32{SDL_PIXELFORMAT_ARGB8888} : k->second.format, SDL_TEXTUREACCESS_STREAMING,
                                               k->second.w, k->second.h);
            void* pixels = nullptr;
            int pitch = 0;
            if (t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
                f.texture = t;
                f.bytes = bytes;
                _flightBytes += bytes;
                _madeThisFrame += bytes;
                _stats.peakBytes = std::max(_stats.peakBytes, _bytes + _flightBytes);
                job.pixels = pixels;
                job.pitch = pitch;
                job.pw = k->second.w;
                job.ph = k->second.h;
                job.format = k->second.format;
            } else if (t) {
                SDL_DestroyTexture(t);
            }
        }
        // Without a texture to read into, the copy is made from its white.
        if (tinted && !f.texture) return false;
    } else {
        job.kind = PictureWorker::Kind::Raster;
        job.svg = std::make_shared<const std::string>(*source);
    }
    const std::string name = tinted ? entry + TintSuffix(item.tint) : entry;
    f.job = _worker->Submit(std::move(job));
    _flightKeys[f.job] = name;
    _flights[name] = std::move(f);
    return true;
}

}  // namespace engine
