#pragma once
// Texture cache: the textures of one SDL renderer.
//
// What it does: sprites rasterised once per design size, shapes, and text blocks, all white or
// in their own colours so that tinting never needs a new rasterisation (software renderers keep
// a few baked tinted copies, and turned and mirrored copies for quarter turns). A frame looks its textures up while its draw list is recorded
// (Look*: nothing made), Prepare then touches what the list draws, lets go what it no longer
// draws and makes what is missing, and the replay fetches them (Texture). Textures left unused
// for a while are freed, and the least recently drawn go first past the budget. With the
// picture worker (SetWorker) sprites and shapes are rasterised and read from the disk cache off
// the main thread: a frame draws what is ready, the rest is painted when it comes, and pictures
// asked for ahead of need (PictureWarmup) are rasterised into the disk cache meanwhile.
// Options: SetBudget, SetGraceFrames, bakeTints, SetWorker. Depends on: SDL2, SDL2_image,
// SDL2_ttf, FileResolver, RasterDiskCache (sprites and shapes come from, and go to, it),
// SvgRaster, PictureWorker, PictureWarmup, TextLayout.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/ui/DrawList.h"
#include "engine/ui/Image.h"
#include "engine/ui/PictureWarmup.h"
#include "engine/ui/PictureWorker.h"
#include "engine/ui/Text.h"

namespace engine {

class TextureCache {
public:
    struct Stats {
        uint64_t spriteRasterisations = 0;
        uint64_t shapeRasterisations = 0;
        uint64_t textRasterisations = 0;
        uint64_t textsFromDisk = 0;  // text blocks read from the disk cache instead
        uint64_t textsAhead = 0;     // of the rasterised, those asked for ahead of need
        uint64_t tintBakes = 0;
        uint64_t turnBakes = 0;  // quarter-turned or mirrored copies made
        uint64_t evictions = 0;
        uint64_t pixelsLetGo = 0;  // textures whose own pixels went while their tinted or turned copies stay
        size_t liveTextures = 0;
        size_t liveBytes = 0;  // pixels held by textures
        size_t peakBytes = 0;  // the most ever held at once, with those being filled
        // With the worker: pixels of textures the worker is filling now; of the pictures
        // rasterised (counted above) those it rasterised, and of those the ones asked for
        // ahead of need.
        size_t flightBytes = 0;
        uint64_t workerRasterisations = 0;
        uint64_t aheadRasterisations = 0;
    };
    struct Block {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        // Every pixel fully covers: drawn without blending when the tint is opaque (much faster
        // on the software renderer).
        bool opaque = false;
        // The cache entry, valid until the frame ends.
        const std::string* key = nullptr;
        bool Usable() const { return texture != nullptr; }
    };
    // What a draw list needs of a texture while it is recorded: its key, and its size and
    // opacity when known. Looking never makes a texture nor counts as drawing.
    struct Look {
        enum class State {
            Missing,  // no such picture (or no font): the draw falls back to a flat fill
            Made,     // held now
            Known,    // made before, or on disk: size and opacity known, pixels made when drawn
            Unknown,  // never made: the size asked for, made by Prepare if the frame draws it
        };
        State state = State::Missing;
        TextureKey key;
        int w = 0, h = 0;
        bool opaque = false;
        // Not made yet and made off the main thread (Known or Unknown with the worker): the
        // frame does not draw it; a later frame does, once it has come.
        bool waiting = false;
    };

    // bakeTints: keep white sources to make tinted copies (software renderers, whose tinted
    // blits are several times slower than plain ones).
    TextureCache(SDL_Renderer* renderer, bool bakeTints);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Pictures made off the main thread, by a worker (on), or in the frame that draws them (off,
    // the default, and always where there are no threads). Turning it off drops what the
    // worker was making.
    void SetWorker(bool on);
    bool HasWorker() const { return _worker != nullptr; }
    // Pictures the last prepared frame draws that are not ready yet (the window keeps drawing
    // frames until they come).
    bool Waiting() const { return _waiting > 0; }
    // Blocks until the worker has something to hand over, or nothing left to do (a screenshot
    // of a whole frame).
    void AwaitPictures();
    // After Prepare: the reads from disk the frame started are short, so the frame waits for
    // them, until the read wait after BeginFrame at most, and takes what came (true: the frame
    // is recorded and prepared again to draw it). Rasterising is never waited for.
    bool AwaitReads();
    // A frame that shows a window whole (BeginFrame) waits longer: the textures its reads go
    // into may have taken much of it (a 975x1725 one took 9.5 ms on this machine's huge pages).
    static constexpr std::chrono::microseconds kReadWait{10000}, kShowReadWait{14000};
    // Both waits (tests).
    void SetReadWait(std::chrono::microseconds wait) { _readWait = _showReadWait = wait; }
    // The time a frame may spend making the textures of pictures that came (HandOver,
    // StartFlight), in play and in the frame a scene comes in; past it, later frames make the
    // rest (a frame always makes one). New memory is cleared page by page: a frame making
    // 20 MB of textures takes 10 ms on a phone-class machine.
    void SetMakeTime(std::chrono::microseconds play, std::chrono::microseconds show) {
        _makeTime = play;
        _showMakeTime = show;
    }
    // How long a frame may have drawn for and still draw a text asked for ahead at its end.
    void SetAheadTextTime(std::chrono::microseconds t) { _aheadTextTime = t; }
    // Pictures asked for ahead of need still to be made (the window keeps its frames coming
    // meanwhile, one at a time being made). Texts asked for ahead do not keep an idle window
    // awake: they are drawn in the frames that come.
    bool WarmingUp() const;
    // Jobs the worker has queued or running for this cache (0 without it).
    size_t WorkerBusy() const { return _worker ? _worker->Busy() : 0; }

    // Looks for a draw list. The key keeps pointers to the strings passed in.
    // A sprite at w x h pixels (SVG: rasterised to cover that size, aspect kept, then stretched
    // once to exactly w x h; a bitmap as stored).
    Look LookSprite(const std::string& location, int w, int h);
    // A white rounded rectangle or ellipse of a node of `size` canvas units, rasterised at w x h.
    Look LookShape(Image::Shape shape, Vec2 size, float radius, int w, int h);
    // White text lines broken to wrapWidth pixels (0: only at '\n'), aligned within the block. A
    // text not seen before is rasterised now into a surface (its size is the block's); its
    // texture is made by Prepare.
    Look LookText(const std::string& text, const std::string& font, int pixelSize, int wrapWidth, Text::Align align);

    // Once per frame, after the list is recorded and before it is painted: touches what the
    // list draws from topCover up (what an opaque cover of the window hides is not drawn now,
    // nor kept for it), lets go what it does not draw when the scene under it is another or
    // when over the budget, then makes what it draws and was never made, so the textures a
    // frame makes are never held beside those of what it replaces.
    void Prepare(const DrawList& list, size_t topCover);
    // The texture of a key, made now if it is not held (painting); with the worker, a sprite or
    // shape it makes is not made here (empty until it comes).
    Block Texture(const TextureKey& key);
    // What a draw of a key copies (painting): on a cache that bakes tints, its turned copy
    // (quarters 0-3 with a turn or a mirror; -1: none) and its tinted copy, held or made now;
    // else the texture itself. turned and tinted tell what the block already has applied. The
    // texture's own pixels are made again only when the copy it needs is not held.
    struct Drawn {
        Block block;
        bool turned = false;
        bool tinted = false;
    };
    Drawn ForDraw(const TextureKey& key, int quarters, bool flipped, SDL_Color tint);

    // Look and make now in one: the sprite for about w x h pixels (SVG: at least that large,
    // aspect kept; PNG: as stored). Empty when the location is missing or unreadable (warned once).
    Block Sprite(const std::string& location, int w, int h);
    Block Shape(Image::Shape shape, Vec2 size, float radius, int w, int h);
    Block TextBlock(const std::string& text, const std::string& font, int pixelSize, int wrapWidth, Text::Align align);
    // The font at a pixel size; the fallback face when the location is missing or its file is
    // refused. Null if none opens.
    TTF_Font* Font(const std::string& location, int pixelSize);

    bool BakesTints() const { return _bakeTints; }
    // A copy of a white block multiplied by the tint, kept for a few tints per block; the block
    // itself when tints are not baked or the copy cannot be made.
    Block Tinted(const Block& white, SDL_Color tint);
    // A copy of a block turned clockwise by quarters (0-3) quarter turns on the screen, after a
    // vertical mirror when flipped, made once and kept with its tinted copies (a software
    // renderer's turned copy costs many times a plain one); the block itself when tints are not
    // baked or the copy cannot be made.
    Block Turned(const Block& block, int quarters, bool flipped);
    // Quarter turns clockwise on the screen (0-3) of a draw turned `angle` degrees the canvas's
    // way; -1 when it is not a whole number of quarter turns.
    static int QuarterTurns(float angle);

    // Called before drawing: when the asset search roots have changed, forgets what was made
    // from files that now resolve elsewhere (or newly resolve), and keeps the rest. showsWindow:
    // the frame is to show a window coming in whole, and may spend as long making textures as the
    // frame a scene comes in.
    void BeginFrame(bool showsWindow = false);
    // Changes whenever BeginFrame forgot anything: a texture under a known key may now differ.
    uint64_t ContentGeneration() const { return _contentGeneration; }
    // Called once per frame, painted or not.
    void EndFrame();
    Stats GetStats() const;
    // Textures held of the sprite at a location, at any size.
    size_t SpriteTextures(const std::string& location) const;
    // Bytes of texture pixels kept before the least recently drawn go (those the last frame
    // drew always stay).
    void SetBudget(size_t bytes) { _budget = bytes; }
    size_t Budget() const { return _budget; }
    static constexpr size_t kDefaultBudget = 24u << 20;
    // Frames a texture that came back after the budget let it go is kept after it was drawn,
    // whatever the budget (at least 1: the last frame's), unless the scene under it changed.
    void SetGraceFrames(uint64_t frames) { _graceFrames = std::max<uint64_t>(1, frames); }
    uint64_t GraceFrames() const { return _graceFrames; }
    static constexpr uint64_t kDefaultGraceFrames = 120;  // two seconds at 60 frames a second
    // Frees every texture and font, and drops what the worker was making (the counters stay).
    void Clear();

    // Bytes of new textures a frame makes from the worker's pictures, and of textures the worker
    // fills at once, at most (always at least one picture; twice as many in a frame showing a
    // window whole, the one the player waits for): the rest waits for later frames.
    static constexpr size_t kMakeBytesPerFrame = 24u << 20;
    static constexpr size_t kFlightBytes = 24u << 20;
    // And the time a frame spends making them by default (SetMakeTime).
    static constexpr std::chrono::microseconds kMakeTime{3000};
    static constexpr std::chrono::microseconds kShowMakeTime{12000};
    // Pictures (and texts) asked for ahead of need that a frame looks up, at most.
    static constexpr size_t kWarmupsPerFrame = 16;
    // A text asked for ahead is drawn (on the main thread) at the end of a frame that drew for
    // less than this and made no texture: one a frame, about a millisecond each at 1080x2376.
    static constexpr std::chrono::microseconds kAheadTextFrame{1500};
    // Textures held and a picture being rasterised ahead of need (about twice its pixels for a
    // moment) together, at most: about what a frame of the game holds at its fullest (the
    // clearance panel over a level, 30 MB at 1080x2376), so a picture made ahead never adds to
    // that frame's peak.
    static constexpr size_t kAheadBytes = 32u << 20;

    // Noto Sans CJK SC, the face drawn when a font location resolves to nothing.
    static constexpr const char* kFallbackFontPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    static constexpr int kFallbackFontFace = 2;

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool opaque = false;
        uint64_t lastUsed = 0;
        // The last frame a draw needed its own pixels (drawn itself, or a copy still to be made
        // from it). Past the budget a large picture drawn only through its copies lets its
        // pixels go (texture null) and keeps the copies.
        uint64_t lastOwn = 0;
        size_t bytes = 0;
        std::vector<std::string> variants;  // keys of its tinted copies
        bool returned = false;              // made again after the budget let it go
        bool copy = false;                  // a tinted or turned copy of another entry
    };
    // Which file a location resolved to: a root change that leaves it the same keeps its textures.
    struct FileId {
        std::string path;  // empty: resolved to nothing
        uintmax_t size = 0;
        int64_t modified = 0;
        bool checked = false;  // its bytes pass a package's check when read
        bool operator==(const FileId&) const = default;
    };
    static FileId Identify(const std::string& location);
    // Lets go (as evictions, with their tinted copies) every texture the predicate names.
    void EvictWhere(const std::function<bool(const std::string& key, const Entry& e)>& gone);
    // Forgets every texture whose key starts with the prefix (with its tinted copies).
    void ForgetPrefix(const std::string& prefix);
    struct Source {
        FileId file;
        bool missing = false;
        bool svg = false;
        std::string bytes;
        uint64_t hash = 0;    // of the bytes (the disk cache's key)
        float aspect = 0.0f;  // width / height once known
    };
    // The start of the entries of a sprite's source bytes ("S|" and their hash).
    static std::string SpritePrefix(uint64_t sourceHash);
    Block Use(const std::string& key, Entry& e);
    // Makes the texture of a surface (freed here). opaque: -1 unknown (scanned), 0 or 1 known.
    Block Store(std::string key, SDL_Surface* surface, int opaque);
    // Keeps a texture made elsewhere under the key.
    Block Adopt(std::string key, SDL_Texture* texture, int w, int h, bool opaque);
    // The entry of the disk cache for these source bytes at this size, as a texture; empty if
    // there is none (or it was damaged). Sets *aspect when it is not known yet.
    struct Known;
    // Look-only: what the disk cache's header says of the entry, kept as known; null if none.
    const Known* PeekDisk(const std::string& key, uint64_t hash, int w, int h, float* aspect);
    // While preparing, past the budget or large, with the pixels saved on disk: frees the
    // surface (null after) and remembers the size; false otherwise (the surface is the caller's still).
    bool SetAside(const std::string& key, SDL_Surface*& surface, bool opaque, uint64_t hash, int w, int h);
    // The cache's name of a key's texture, made once per key and kept.
    const std::string& EntryKey(const TextureKey& key);
    // Rasterises (and keeps) what a key names; mayWait: a large picture may wait on disk (Prepare).
    Block Make(const TextureKey& key, const std::string& entry, bool mayWait);
    // A look's texture, held or made now (the one-call Sprite and Shape).
    Block HeldOrMade(const Look& look);
    Block MakeSprite(Source& src, const std::string& location, const std::string& entry, int w, int h, bool mayWait);
    Block MakeShape(const TextureKey& key, const std::string& entry, bool mayWait);
    // The rasterised white text of a key, or null (no font, nothing to draw); kept in the disk
    // cache when drawn in its own font.
    SDL_Surface* RenderText(const TextureKey& key);
    // A text block's name in the disk cache: its font file's bytes, size, wrap, alignment and
    // words; 0 when the font's file cannot be read (such a text is not kept on disk).
    uint64_t TextHash(const TextureKey& key);
    // A font file named by its bytes (read as they are: only named, never parsed); 0 if unreadable.
    uint64_t FontHash(const std::string& location);
    // Counts a texture as drawn this frame, with its tinted copy; false when it is not held, or
    // when its own pixels were let go and the draw needs them.
    bool Touch(const std::string& key, SDL_Color tint, int quarters, bool flipped);
    // Whether a draw finds the copy it needs held, so that the texture's own pixels are not needed.
    bool HeldCopy(Entry& e, int quarters, bool flipped, SDL_Color tint);
    // Makes again the pixels of a texture that let them go, keeping its copies.
    void Refill(const TextureKey& key, const std::string& entry);
    // Lets a texture's own pixels go, its copies kept (past the budget).
    void LetPixelsGo(const std::string& key, Entry& e);
    // What lies under the frame (its topmost opaque cover of the window) is another: what the
    // frame does not draw is let go now, and what was drawn before has no grace left.
    void SceneChanged();
    // The tinted copy of a held texture, if made.
    Entry* FindVariant(Entry& white, SDL_Color tint, const std::string** key);
    // tint: the entry read straight into a tinted copy (made in place), the picture itself not made.
    Block FromDisk(const std::string& key, uint64_t hash, int w, int h, float* aspect, const SDL_Color* tint = nullptr);
    // The tinted copy of a picture not held, read from its disk cache entry and tinted in place:
    // the picture's own pixels are never held for it. Empty when there is no entry.
    Block TintedFromDisk(const TextureKey& key, const std::string& entry, SDL_Color tint);
    // A few tinted copies per picture: past them the least recently drawn goes.
    void LimitTints(Entry& source);
    void Erase(const std::string& key);
    // Erase for eviction: counted, and dropped from its source's tinted copies.
    void EraseEvicted(const std::string& key);
    // Over the budget: lets the least recently drawn go, keeping what was drawn from frame
    // keepFrom on; coming: bytes of textures this frame draws that are still to be made; limit:
    // a bound of its own instead of the budget (making room for a picture rasterised ahead).
    void EvictOverBudget(uint64_t keepFrom, size_t coming, size_t limit = 0);
    static std::string TintSuffix(SDL_Color tint);
    // The key of a text block (it points at the words and font name, which must outlive it).
    static TextureKey TextKey(const std::string& text, const std::string& font, int pixelSize, int wrapWidth, Text::Align align);
    static std::string TurnSuffix(int quarters, bool flipped);
    // The held copy of an entry named by its suffix, if made.
    Entry* FindSuffix(Entry& source, const std::string& suffix, const std::string** key);
    Source& LoadSource(const std::string& location);
    // A font file's bytes, read once; null with the reason when it is missing or refused.
    const std::string* FontBytes(const std::string& location, std::string& why);
    static TTF_Font* OpenFont(const std::string& bytes, int pixelSize);
    void WarnOnce(const std::string& what, const std::string& line);

    SDL_Renderer* _renderer;
    bool _bakeTints;
    std::unordered_map<std::string, Entry> _textures;
    std::unordered_map<std::string, Source> _sources;
    struct Known {
        int w = 0, h = 0;
        bool opaque = false;
        uint32_t format = 0;  // the stored pixels' (0: not known)
    };
    std::unordered_map<std::string, Known> _known;  // every sprite and shape made, by key
    std::map<std::pair<std::string, int>, TTF_Font*> _fonts;
    struct FontFile {
        bool ok = false;
        std::string bytes;  // read by the fonts opened from it, while they are open
        std::string why;
    };
    std::map<std::string, FontFile> _fontFiles;
    std::vector<FontFile> _retiredFontFiles;  // of files since resolved elsewhere, until Clear
    std::unordered_map<std::string, FileId> _fontIds;  // which file each font location was, by location
    std::unordered_map<std::string, uint64_t> _fontHashes;  // FontHash, by location
    std::set<std::pair<std::string, int>> _fellBack;  // fonts opened as the fallback face
    uint64_t _contentGeneration = 0;
    size_t _coming = 0;  // bytes of touched textures not made yet, this frame
    uint64_t _scene = 0;  // the topmost opaque cover of the window, by item hash (0: none)
    std::unordered_map<std::string, SDL_Surface*> _pendingText;  // rasterised by a look, made by Prepare
    struct Named {
        TextureKey key;  // its strings point into name and font
        std::string name, font, entry;
    };
    std::unordered_map<uint64_t, Named> _names;  // by key hash
    std::deque<std::string> _collided;  // names of keys whose hash another key holds, this frame (stable references)
    std::set<std::string> _warned;
    Stats _stats;
    uint64_t _frame = 1;  // from 1: a frame of 0 in an entry is never
    uint64_t _rootsGeneration = 0;
    size_t _bytes = 0;
    size_t _budget = kDefaultBudget;
    uint64_t _graceFrames = kDefaultGraceFrames;
    uint64_t _graceFrom = 0;  // frame of the last scene change
    bool _showsWindow = false;  // this frame's BeginFrame was told so
    std::unordered_set<std::string> _letGo;  // keys the budget let go, until made again
    std::unordered_set<const std::string*> _plain;  // entries this frame draws as they are (not through a copy)

    // The worker, and what it makes for this cache.
    struct Flight {
        uint64_t job = 0;
        SDL_Texture* texture = nullptr;  // a read's, locked while the worker fills it
        size_t bytes = 0;                // of that texture
        bool ahead = false;              // asked for ahead of need, no frame waits for it
        uint64_t wanted = 0;             // the last frame that waited for it
        bool read = false;               // read from disk (short), not rasterised
        std::string location;            // a sprite's (its source learns the aspect); empty for a shape
        // A tinted copy read without its white (as TintedFromDisk reads it): the copy's key is
        // the flight's, the picture's own is `white`.
        bool tinted = false;
        SDL_Color tint{255, 255, 255, 255};
        std::string white;
    };
    // A picture a frame waits for: its key (a tinted copy's when only that is drawn), its item.
    struct Wanted {
        const DrawItem* item;
        const std::string* entry;
        std::string key;
        bool tinted;
    };
    // Hands over what the worker finished: textures adopted or made, sizes learnt; at most
    // kMakeBytesPerFrame of new textures a frame.
    void HandOver();
    void Land(PictureWorker::Result& r);
    // Whether the frame may make a new texture of `bytes` (HandOver, StartFlight): within its
    // share of bytes and of time, or the first it makes.
    bool MayMake(size_t bytes) const;
    // Keeps a tinted copy read without its white under the picture's own entry (made without
    // pixels when it is not held), as TintedFromDisk does; used: the frame that last drew it.
    void KeepTintedCopy(const std::string& entry, const std::string& copy, SDL_Texture* t, int w, int h, bool opaque, uint64_t used);
    // Looks up what was asked for ahead of need, and has the worker rasterise the next one that
    // is nowhere yet (after the frame's own pictures; one at a time).
    void StartWarmups();
    // At the end of a frame that did little, the next text asked for ahead that is nowhere yet,
    // drawn into the disk cache (no texture is kept).
    void DrawTextAhead();
    // Starts the worker on pictures a frame waits for, within the bounds.
    void StartFlights(const std::vector<Wanted>& wanted);
    // One picture: read from disk when it is known there (tinted: into its tinted copy), else
    // rasterised; false when it cannot start now (past a bound: a later frame starts it) or has
    // no source.
    bool StartFlight(const DrawItem& item, const std::string& entry, bool ahead, bool tinted = false);
    // Stops making a picture; its texture goes now or, if the worker holds it, when it is done.
    void Abandon(std::unordered_map<std::string, Flight>::iterator it);
    void StopWorker();
    void DestroyFlightTexture(SDL_Texture*& t, size_t bytes);
    std::unique_ptr<PictureWorker> _worker;
    std::unordered_map<std::string, Flight> _flights;            // by entry key
    std::unordered_map<uint64_t, std::string> _flightKeys;       // entry key by job
    std::unordered_map<uint64_t, Flight> _abandoned;             // by job, until its result comes
    std::vector<PictureWorker::Result> _results;                 // taken, not handed over yet
    std::deque<PictureWarmup::Request> _warmups;
    std::deque<PictureWarmup::TextRequest> _aheadTexts;
    uint64_t _textsAtFrameStart = 0;
    // The next picture asked for ahead waits for room: nothing to feed until a frame makes some,
    // so an idle window may sleep meanwhile.
    bool _warmupBlocked = false;
    std::unordered_set<std::string> _unmakeable;  // shapes the rasteriser refused (never asked again)
    size_t _flightBytes = 0;
    size_t _madeThisFrame = 0;
    size_t _waiting = 0;
    std::chrono::steady_clock::time_point _frameStart{};
    std::chrono::microseconds _readWait = kReadWait, _showReadWait = kShowReadWait;
    std::chrono::microseconds _makeTime = kMakeTime, _showMakeTime = kShowMakeTime;
    std::chrono::microseconds _aheadTextTime = kAheadTextFrame;
};

}  // namespace engine
