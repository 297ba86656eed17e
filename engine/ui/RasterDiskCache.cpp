#include "engine/ui/RasterDiskCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include <unistd.h>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/FileRead.h"
#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"
#include "engine/core/StartupSettings.h"

#ifdef BP_HAVE_LZ4
#include <lz4.h>
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {
constexpr char kMagic[8] = {'B', 'P', 'R', 'A', 'S', 'T', '0', '6'};
constexpr int kMaxSide = 8192;

// How the pixels follow the header. The game's pictures (flat colour, soft edges) shrink 40-50
// times with LZ4, which decodes at about the speed of a copy; a build without it (the page)
// writes them as they are and rebuilds what it cannot read.
enum Coding : uint32_t { kRaw = 0, kLz4 = 1 };

#pragma pack(push, 1)
struct Header {
    char magic[8];
    uint64_t sourceHash;
    uint32_t askedW, askedH;  // the key
    uint32_t w, h;            // the pixels stored
    uint32_t flags;           // 1: every pixel opaque
    uint32_t format;          // SDL pixel format, 32 bits with alpha
    float aspect;
    uint32_t coding;          // Coding
    uint64_t packed;          // bytes after the header
    uint64_t checksum;        // of the header and the decoded pixels
};
#pragma pack(pop)
static_assert(sizeof(Header) == 64);

// The rasteriser's own format is kept: a texture of another format blends a bit differently.
bool KnownFormat(uint32_t f) {
    return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_ABGR8888 || f == SDL_PIXELFORMAT_RGBA8888 || f == SDL_PIXELFORMAT_BGRA8888;
}

// The h argument lets a sum go on from an earlier one, as Checksum does for its last bytes. Entry
// keys come from this function through Hash, so changing it makes the stored files unfindable.
uint64_t Fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// The pixels' checksum: four lanes of eight bytes a step, so the multiplications overlap (one
// chain cost more than reading the file). It finds damage, it is no defence against a forger:
// the folder is the player's own.
uint64_t Checksum(const void* data, size_t n, uint64_t h) {
    const auto* p = static_cast<const unsigned char*>(data);
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {h, h ^ 0x243F6A8885A308D3ull, h ^ 0x13198A2E03707344ull, h ^ 0xA4093822299F31D0ull};
    size_t i = 0;
    // Whole 32-byte blocks go through the lanes and the rest through Fnv: the 52-byte header is
    // one block plus 20 bytes. memcpy reads each word without needing p to be aligned.
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * kMul;
            lane[k] ^= lane[k] >> 29;
        }
    for (int k = 0; k < 4; ++k) h = (h ^ lane[k]) * kMul;
    return Fnv(p + i, n - i, h ^ (h >> 29));
}
}  // namespace

RasterDiskCache::State& RasterDiskCache::Get() { return Context::Current().Get<State>(); }

RasterDiskCache::State::State() { Open(*this, Context::Current().Startup().rasterCacheFolder, kDefaultMaxBytes); }

RasterDiskCache::State::State(const fs::path& folder, size_t maxBytes) { Open(*this, folder, maxBytes); }

void RasterDiskCache::Install(Context& context, const fs::path& folder, size_t maxBytes) { context.Emplace<State>(folder, maxBytes); }

void RasterDiskCache::SetFolder(const fs::path& folder, size_t maxBytes) { Open(Get(), folder, maxBytes); }

void RasterDiskCache::Open(State& s, const fs::path& folder, size_t maxBytes) {
    s.folder.clear();
    s.maxBytes = maxBytes;
    if (folder.empty()) return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        Log::Warning("ui", "sprite cache folder " + folder.string() + " cannot be made; sprites are rasterised at every start");
        return;
    }
    s.folder = folder;
}

bool RasterDiskCache::Enabled() { return !Get().folder.empty(); }

size_t RasterDiskCache::BoundFor(int w, int h) {
#ifdef BP_HAVE_LZ4
    constexpr size_t kLeast = 8u << 20;
    if (w <= 0 || h <= 0) return kLeast;
    return std::max(kLeast, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
#else
    (void)w;
    (void)h;
    return kDefaultMaxBytes;
#endif
}

uint32_t RasterDiskCache::StoredFormat(uint32_t format) { return KnownFormat(format) ? format : static_cast<uint32_t>(SDL_PIXELFORMAT_ARGB8888); }

size_t RasterDiskCache::MaxBytes() { return Get().maxBytes; }

uint64_t RasterDiskCache::Hash(std::string_view bytes) { return Fnv(bytes.data(), bytes.size()); }

uint64_t RasterDiskCache::HashLarge(std::string_view bytes) { return Checksum(bytes.data(), bytes.size(), 1469598103934665603ull ^ bytes.size()); }

RasterDiskCache::Stats RasterDiskCache::GetStats() { return Get().stats; }

void RasterDiskCache::AddStats(const Stats& more) {
    Stats& s = Get().stats;
    s.hits += more.hits;
    s.misses += more.misses;
    s.rejected += more.rejected;
    s.written += more.written;
}

RasterDiskCache::Place RasterDiskCache::CurrentPlace() {
    const State& s = Get();
    return {s.folder, s.maxBytes};
}

fs::path RasterDiskCache::EntryPath(uint64_t sourceHash, int w, int h) { return EntryPathIn(Get().folder, sourceHash, w, h); }

fs::path RasterDiskCache::EntryPathIn(const fs::path& folder, uint64_t sourceHash, int w, int h) {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d.raster", static_cast<unsigned long long>(sourceHash), w, h);
    return folder / name;
}

// Runs the target version with a new surface as the target. A failed check ends in close(false),
// which frees the surface, so the entry comes back with a null one.
RasterDiskCache::Entry RasterDiskCache::Load(uint64_t sourceHash, int w, int h) {
    SDL_Surface* surface = nullptr;
    Target target;
    target.open = [&surface](int sw, int sh, uint32_t format, void*& pixels, int& pitch) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, format);
        if (!surface) return false;
        pixels = surface->pixels;
        pitch = surface->pitch;
        return true;
    };
    target.close = [&surface](bool ok) {
        if (!ok && surface) {
            SDL_FreeSurface(surface);
            surface = nullptr;
        }
    };
    Entry e = Load(sourceHash, w, h, target);
    e.surface = surface;
    return e;
}

namespace {
uint64_t RawBytes(const Header& hd) { return static_cast<uint64_t>(hd.w) * hd.h * 4; }
bool PackedFits(const Header& hd) {
    if (hd.coding == kRaw) return hd.packed == RawBytes(hd);
#ifdef BP_HAVE_LZ4
    // The coder never makes more than its bound, so a longer one is damage.
    if (hd.coding == kLz4) return hd.packed >= 1 && hd.packed <= static_cast<uint64_t>(LZ4_compressBound(static_cast<int>(RawBytes(hd))));
#endif
    return false;
}
bool HeaderFits(const Header& hd, uint64_t sourceHash, int w, int h) {
    return std::memcmp(hd.magic, kMagic, sizeof kMagic) == 0 && hd.sourceHash == sourceHash && hd.askedW == static_cast<uint32_t>(w) &&
           hd.askedH == static_cast<uint32_t>(h) && hd.w >= 1 && hd.h >= 1 && hd.w <= kMaxSide && hd.h <= kMaxSide && hd.flags <= 1 &&
           KnownFormat(hd.format) && hd.aspect >= 0.0f && hd.aspect < 1e6f && PackedFits(hd);
}
uintmax_t EntrySize(const Header& hd) { return sizeof hd + hd.packed; }
// The checksum starts with the header (its own field as zero): a flipped opacity flag would
// otherwise draw a picture with the wrong blending.
uint64_t HeaderSum(Header hd) {
    hd.checksum = 0;
    return Checksum(&hd, sizeof hd, 1469598103934665603ull);
}
}  // namespace

namespace {
// Opens an entry the one safe way (a regular file, no blocking, no larger than the largest entry).
struct EntryFile {
    int fd = -1;
    std::size_t size = 0;
    std::string error;
    explicit EntryFile(const fs::path& path) {
        fd = OpenRegularFile(path, sizeof(Header) + static_cast<std::size_t>(kMaxSide) * kMaxSide * 4, size, error);
    }
    ~EntryFile() { Close(); }
    EntryFile(const EntryFile&) = delete;
    EntryFile& operator=(const EntryFile&) = delete;
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    bool Read(void* into, std::size_t bytes) const { return fd >= 0 && ReadExactly(fd, into, bytes); }
};
}  // namespace

bool RasterDiskCache::Peek(uint64_t sourceHash, int w, int h, Shape& out) {
    State& s = Get();
    if (s.folder.empty()) return false;
    const fs::path path = EntryPath(sourceHash, w, h);
    EntryFile in(path);
    Header hd{};
    if (!in.Read(&hd, sizeof hd) || !HeaderFits(hd, sourceHash, w, h) || in.size != EntrySize(hd)) return false;
    out = {static_cast<int>(hd.w), static_cast<int>(hd.h), hd.flags == 1, hd.aspect, hd.format};
    return true;
}

RasterDiskCache::Entry RasterDiskCache::Load(uint64_t sourceHash, int w, int h, const Target& target) {
    State& s = Get();
    return LoadAt({s.folder, s.maxBytes}, sourceHash, w, h, target, s.stats);
}

RasterDiskCache::Entry RasterDiskCache::LoadAt(const Place& place, uint64_t sourceHash, int w, int h, const Target& target, Stats& stats) {
    if (!place.Enabled()) return {};
    const fs::path path = EntryPathIn(place.folder, sourceHash, w, h);
    EntryFile in(path);
    std::error_code ec;
    if (in.fd < 0 && !fs::exists(fs::symlink_status(path, ec))) {
        ++stats.misses;
        return {};
    }
    auto reject = [&](const std::string& why, bool quiet = false) {
        in.Close();
        std::error_code ignored;
        fs::remove(path, ignored);
        ++stats.rejected;
        const std::string line = "sprite cache entry " + path.filename().string() + " " + why + "; rasterising it again";
        if (quiet)
            Log::Debug(line);
        else
            Log::Warning("ui", line);
        return Entry{};
    };
    // A FIFO, a link to a device or a file far too large: not an entry we wrote.
    if (in.fd < 0) return reject(in.error);
    Header hd{};
    if (!in.Read(&hd, sizeof hd)) return reject("is cut short");
    // An entry an earlier version wrote (its magic with another version) is expected after an
    // update, once for each: replaced without a warning.
    const bool older = std::memcmp(hd.magic, kMagic, sizeof kMagic - 2) == 0 && std::memcmp(hd.magic, kMagic, sizeof kMagic) != 0;
    if (older) return reject("is of an older format", true);
    if (!HeaderFits(hd, sourceHash, w, h)) return reject("has a bad header");
    if (in.size != EntrySize(hd)) return reject("has the wrong size");
    void* pixels = nullptr;
    int pitch = 0;
    const size_t row = static_cast<size_t>(hd.w) * 4;
    if (!target.open(static_cast<int>(hd.w), static_cast<int>(hd.h), hd.format, pixels, pitch)) return {};
    if (!pixels || pitch < static_cast<int>(row)) {
        target.close(false);
        return {};
    }
    const size_t raw = row * hd.h;
    char* out = static_cast<char*>(pixels);
    const bool contiguous = static_cast<size_t>(pitch) == row;
    // Rows back to back are decoded (or read) in place; otherwise through one whole picture.
    std::unique_ptr<char[]> whole;
    if (!contiguous) whole.reset(new char[raw]);
    char* dst = contiguous ? out : whole.get();
    // The checksum is of the bytes as stored: a coded entry is checked before it is decoded, in
    // far fewer bytes than its pixels (decoding the same bytes always gives the same pixels).
    bool ok = true;
    if (hd.coding == kRaw) {
        ok = in.Read(dst, raw) && Checksum(dst, raw, HeaderSum(hd)) == hd.checksum;
    } else {
#ifdef BP_HAVE_LZ4
        // Not zeroed: only the pages the bytes fill become resident.
        std::unique_ptr<char[]> coded(new char[hd.packed]);
        ok = in.Read(coded.get(), hd.packed) && Checksum(coded.get(), hd.packed, HeaderSum(hd)) == hd.checksum &&
             LZ4_decompress_safe(coded.get(), dst, static_cast<int>(hd.packed), static_cast<int>(raw)) == static_cast<int>(raw);
#else
        ok = false;
#endif
    }
    if (ok && !contiguous)
        for (uint32_t y = 0; y < hd.h; ++y) std::memcpy(out + static_cast<size_t>(y) * static_cast<size_t>(pitch), dst + y * row, row);
    target.close(ok);
    if (!ok) return reject("does not match its checksum");
    ++stats.hits;
    // Touched, so trimming keeps what is in use.
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
    return {nullptr, hd.flags == 1, hd.aspect, true};
}

void RasterDiskCache::Save(uint64_t sourceHash, int w, int h, SDL_Surface* surface, bool opaque, float aspect) {
    State& s = Get();
    SaveAt({s.folder, s.maxBytes}, sourceHash, w, h, surface, opaque, aspect, s.stats);
}

void RasterDiskCache::SaveAt(const Place& place, uint64_t sourceHash, int w, int h, SDL_Surface* surface, bool opaque, float aspect,
                             Stats& stats) {
    if (!place.Enabled() || !surface) return;
    SDL_Surface* argb =
        KnownFormat(surface->format->format) ? surface : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return;
    Header hd{};
    std::memcpy(hd.magic, kMagic, sizeof kMagic);
    hd.sourceHash = sourceHash;
    hd.askedW = static_cast<uint32_t>(w);
    hd.askedH = static_cast<uint32_t>(h);
    hd.w = static_cast<uint32_t>(argb->w);
    hd.h = static_cast<uint32_t>(argb->h);
    hd.flags = opaque ? 1 : 0;
    hd.format = argb->format->format;
    hd.aspect = aspect;
    const size_t row = static_cast<size_t>(argb->w) * 4;
    const size_t raw = row * static_cast<size_t>(argb->h);
    // The pixels as one block (a surface of 32 bits a pixel usually is one already).
    const char* pixels = static_cast<const char*>(argb->pixels);
    std::unique_ptr<char[]> whole;
    if (static_cast<size_t>(argb->pitch) != row) {
        whole.reset(new char[raw]);
        for (int y = 0; y < argb->h; ++y)
            std::memcpy(whole.get() + static_cast<size_t>(y) * row, pixels + static_cast<size_t>(y) * static_cast<size_t>(argb->pitch), row);
        pixels = whole.get();
    }
    const char* body = pixels;
    hd.coding = kRaw;
    hd.packed = raw;
#ifdef BP_HAVE_LZ4
    std::unique_ptr<char[]> coded;
    if (raw <= static_cast<size_t>(LZ4_MAX_INPUT_SIZE)) {
        const int bound = LZ4_compressBound(static_cast<int>(raw));
        coded.reset(new char[static_cast<size_t>(bound)]);
        const int n = LZ4_compress_default(pixels, coded.get(), static_cast<int>(raw), bound);
        // A picture that does not shrink is kept as it is.
        if (n > 0 && static_cast<size_t>(n) < raw) {
            hd.coding = kLz4;
            hd.packed = static_cast<uint64_t>(n);
            body = coded.get();
        }
    }
#endif
    hd.checksum = Checksum(body, hd.packed, HeaderSum(hd));
    // Written beside, then renamed: a crash leaves no half entry under the real name.
    const fs::path path = EntryPathIn(place.folder, sourceHash, w, h);
    fs::path tmp = path;
    tmp += ".tmp";
    bool ok = false;
    std::string error;
    if (const int fd = CreateFreshFile(tmp, error, 0644); fd >= 0) {
        ok = WriteAll(fd, std::string_view(reinterpret_cast<const char*>(&hd), sizeof hd)) &&
             WriteAll(fd, std::string_view(body, hd.packed));
        ok = ::close(fd) == 0 && ok;
    }
    if (argb != surface) SDL_FreeSurface(argb);
    std::error_code ec;
    if (ok) fs::rename(tmp, path, ec);
    if (!ok || ec) {
        fs::remove(tmp, ec);
        return;
    }
    ++stats.written;
    Trim(place, sizeof hd + hd.packed);
}

namespace {
// What each folder holds, as last counted plus what this process has written since: the folder
// is counted again only when that may pass its bound, not at every entry written (a walk of the
// game writes some 280, and counting lists them all). Shared by the main thread and the picture
// worker's threads.
struct Tally {
    bool known = false;
    uintmax_t bytes = 0;
};
std::mutex g_tallyMutex;
std::map<std::string, Tally> g_tallies;
}  // namespace

void RasterDiskCache::Trim(const Place& s, uintmax_t added) {
    std::lock_guard lock(g_tallyMutex);
    Tally& tally = g_tallies[s.folder.string()];
    if (tally.known && tally.bytes + added <= s.maxBytes) {
        tally.bytes += added;
        return;
    }
    tally.bytes = TrimNow(s);
    tally.known = true;
}

uintmax_t RasterDiskCache::TrimNow(const Place& s) {
    struct File {
        fs::path path;
        uintmax_t size;
        fs::file_time_type time;
    };
    std::vector<File> files;
    uintmax_t total = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(s.folder, ec)) {
        std::error_code fe;
        if (!e.is_regular_file(fe)) continue;
        const uintmax_t size = e.file_size(fe);
        if (fe) continue;
        files.push_back({e.path(), size, e.last_write_time(fe)});
        total += size;
    }
    if (total <= s.maxBytes) return total;
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.time < b.time; });
    // The newest entry stays even when it alone is over the budget: it is the one being drawn.
    for (size_t i = 0; i + 1 < files.size() && total > s.maxBytes; ++i) {
        std::error_code re;
        if (fs::remove(files[i].path, re)) total -= files[i].size;
    }
    return total;
}

}  // namespace engine
