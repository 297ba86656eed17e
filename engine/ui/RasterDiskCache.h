#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace engine {

class Context;

// Rasterised sprites kept on disk (a folder of the player's data), so a second start draws
// its first frame without rasterising. An entry is keyed by the hash of the source bytes and
// the size asked for; the folder is bounded (oldest entries go first). The folder is outside
// input: an entry that does not check out (size, header, checksum) is deleted and rebuilt,
// never drawn.
class RasterDiskCache {
public:
    struct Stats {
        uint64_t hits = 0;
        uint64_t misses = 0;
        uint64_t rejected = 0;  // damaged entries deleted
        uint64_t written = 0;
    };
    struct Entry {
        SDL_Surface* surface = nullptr;  // in the format it was saved in, owned by the caller
        bool opaque = false;
        float aspect = 0.0f;  // the source's width / height, 0 if it was not known
        bool found = false;   // read whole and checked
    };
    // Where Load writes the pixels, so they need not be copied again (into a texture): open
    // gets the stored size and format and gives memory for them (false: none can be made);
    // close follows an open, with false when the pixels turned out damaged and must not be used.
    struct Target {
        std::function<bool(int w, int h, uint32_t format, void*& pixels, int& pitch)> open;
        std::function<void(bool ok)> close;
    };
    static constexpr size_t kDefaultMaxBytes = 64u << 20;

    // Turns the cache on in this folder (made when missing); an empty path turns it off. The
    // program names its folder in the start-up settings; this is for tests and tools.
    static void SetFolder(const std::filesystem::path& folder, size_t maxBytes = kDefaultMaxBytes);
    static bool Enabled();
    // The folder's bound for a window of w x h pixels: what one pass through every screen at that
    // size writes, with room to spare. Coded, a pass of the twenty levels takes about 1.3 bytes a
    // window pixel at 1080x2376 and 1.8 at 720x1584 (docs/performance.md); the bound is one
    // window of uncoded pixels (4 bytes each), 8 MB at the least. Stored uncoded (a build without
    // LZ4) a pass needs about fifteen windows, so there the bound stays kDefaultMaxBytes.
    static size_t BoundFor(int w, int h);
    // Makes the cache of this context now, in this folder with this bound (the program's start
    // does, once the window's size gives the bound); made on first use instead, it takes the
    // start-up settings' folder and kDefaultMaxBytes. A second one is a program error.
    static void Install(Context& context, const std::filesystem::path& folder, size_t maxBytes);
    static size_t MaxBytes();

    // The entry for these source bytes at the size asked for; no surface when there is none
    // (or it was damaged, and is now gone).
    static Entry Load(uint64_t sourceHash, int w, int h);
    // The same, written into the target's memory (the entry has no surface).
    static Entry Load(uint64_t sourceHash, int w, int h, const Target& target);
    // What an entry holds, from its header alone (its size and opacity, not its pixels, which
    // Load checks): false when there is none or the header is wrong.
    struct Shape {
        int w = 0, h = 0;
        bool opaque = false;
        float aspect = 0.0f;
        uint32_t format = 0;  // the SDL pixel format of the stored pixels
    };
    static bool Peek(uint64_t sourceHash, int w, int h, Shape& out);
    // Stores a copy of the surface (any format) for the size asked for; then trims the folder.
    static void Save(uint64_t sourceHash, int w, int h, SDL_Surface* surface, bool opaque, float aspect);

    // Where the cache is, as a value a thread of its own may hold: the calls at a place reach
    // nothing of the engine's context and count into the caller's stats (the picture worker
    // hands its counts to the main thread, which adds them with AddStats).
    struct Place {
        std::filesystem::path folder;  // empty: the cache is off
        size_t maxBytes = kDefaultMaxBytes;
        bool Enabled() const { return !folder.empty(); }
    };
    static Place CurrentPlace();
    static Entry LoadAt(const Place& place, uint64_t sourceHash, int w, int h, const Target& target, Stats& stats);
    static void SaveAt(const Place& place, uint64_t sourceHash, int w, int h, SDL_Surface* surface, bool opaque, float aspect, Stats& stats);
    static void AddStats(const Stats& more);

    // The pixel format an entry of a surface in `format` is stored in (and read back in).
    static uint32_t StoredFormat(uint32_t format);

    static uint64_t Hash(std::string_view bytes);
    // The same purpose for large inputs (a font file named by its bytes): several bytes a step.
    static uint64_t HashLarge(std::string_view bytes);
    static Stats GetStats();
    // The file of an entry (tests damage it).
    static std::filesystem::path EntryPath(uint64_t sourceHash, int w, int h);

private:
    struct State {
        State();  // in the start-up settings' folder, if they name one
        State(const std::filesystem::path& folder, size_t maxBytes);
        std::filesystem::path folder;
        size_t maxBytes = kDefaultMaxBytes;
        Stats stats;
    };
    static State& Get();
    static void Open(State& s, const std::filesystem::path& folder, size_t maxBytes);
    static std::filesystem::path EntryPathIn(const std::filesystem::path& folder, uint64_t sourceHash, int w, int h);
    // After an entry of `added` bytes is written: the oldest entries go while the folder is over
    // its bound, the folder being listed only when what it holds may pass it.
    static void Trim(const Place& place, uintmax_t added);
    // Lists the folder and trims it to its bound; what it holds after.
    static uintmax_t TrimNow(const Place& place);
};

}  // namespace engine
