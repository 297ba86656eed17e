#pragma once
// PictureWorker: pictures made on a thread of its own.
//
// What it does: rasterises SVG sprites and shapes (saving them in the sprite cache on disk) and
// reads sprite-cache entries on threads of its own (kThreads: a frame's reads go side by side),
// so that the main thread only makes textures. Jobs a frame waits for run before those asked
// for ahead of need, its reads first of all; a frame waiting for a read no thread has started
// runs it itself. A job holds all it reads
// (the SVG's bytes, the cache's place) and writes only its result and the pixels it was given
// (a locked texture's, left alone by the main thread until the result is taken): the thread
// reaches nothing of the engine's context and makes no SDL renderer call. Results wait until
// the main thread takes them; the rasterised pictures they hold are bounded (kHeldBytes; past
// it, or when large, a picture waits in the disk cache and is read into its texture later).
// Without threads (the web build) each job runs inside Submit.
// Options: none. Depends on: SDL2, SvgRaster, RasterDiskCache.
#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/RasterDiskCache.h"
#include "engine/ui/TintPixels.h"

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define BP_PICTURE_THREAD 1
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace engine {

class PictureWorker {
public:
    enum class Kind : uint8_t { Raster, Load };
    struct Job {
        Kind kind = Kind::Raster;
        // Asked for ahead of need: runs after every job a frame waits for; its picture is left
        // in the disk cache, not handed over.
        bool ahead = false;
        uint64_t hash = 0;  // the disk cache's key: the source's hash and the size asked for
        int w = 0, h = 0;
        RasterDiskCache::Place place;
        // Raster: the source; a shape is rasterised by its width and an ellipse is never opaque.
        std::shared_ptr<const std::string> svg;
        bool shape = false;
        bool circle = false;
        float aspect = 0.0f;  // a sprite's width / height, <= 0 when not known yet
        // Load: the stored pixels go here (pw x ph pixels in `format`, rows `pitch` bytes
        // apart; an entry of another size or format is not read); null: into a new surface.
        void* pixels = nullptr;
        int pitch = 0, pw = 0, ph = 0;
        uint32_t format = 0;
        // Load into pixels: then multiplied by this colour in place, as ARGB8888 (a tinted copy
        // read without its white).
        bool tinted = false;
        SDL_Color tint{255, 255, 255, 255};
    };
    struct Result {
        uint64_t id = 0;
        Kind kind = Kind::Raster;
        bool cancelled = false;
        bool ok = false;                 // rasterised; or read whole and checked
        SDL_Surface* surface = nullptr;  // the pixels, unless they went into the job's; the taker frees it
        bool onDisk = false;             // rasterised, and waiting in the disk cache (no surface)
        bool damaged = false;            // a read entry did not check out (and is deleted)
        bool opaque = false;
        float aspect = 0.0f;
        int w = 0, h = 0;
        uint32_t format = 0;
        std::string error;            // why an SVG could not be rasterised
        RasterDiskCache::Stats disk;  // what the job read and wrote there
    };
    // Rasterised pixels held in results not yet taken, at most; and the size from which a
    // rasterised picture always waits on disk (its surface and its texture are never both held).
    static constexpr size_t kHeldBytes = 4u << 20;
    static constexpr size_t kSetAsideBytes = 1u << 20;
    static constexpr int kThreads = 2;

    // Whether jobs run on a thread (false: inside Submit).
    static bool Threaded();

    explicit PictureWorker(int threads = kThreads);
    // The running jobs finish; queued ones are dropped and no result is kept (the owner frees
    // what it gave them, once this returns).
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    uint64_t Submit(Job job);
    // A queued job is dropped: true, and what it was given is the caller's again. A running or
    // finished one is not stopped: false, and its result comes marked cancelled, without a picture.
    bool Cancel(uint64_t id);
    // A job asked for ahead of need that a frame now waits for: it runs with the frame's jobs
    // and its picture is handed over.
    void Promote(uint64_t id);
    // The results finished since the last call, in the order they finished.
    std::vector<Result> Take();
    // Blocks until a result is there to take (true), or none will come: nothing queued or running (false).
    bool Wait();
    // The same, giving up at `until` (false).
    bool WaitUntil(std::chrono::steady_clock::time_point until);
    // Jobs queued or running.
    size_t Busy() const;
    // Runs the first queued read a frame waits for on the calling thread, now (the threads may
    // all be rasterising): true if there was one; its result is then there to take.
    bool RunQueuedRead();

private:
    struct Queued {
        uint64_t id;
        Job job;
    };
    struct Running {
        uint64_t id;
        bool ahead;
        bool cancelled;
    };
    // Runs a job (no lock held); the held-pixel bound is applied when it is finished. A large
    // picture is rasterised on up to bandThreads threads (svg::RasteriseInBands).
    static Result Run(const Job& job, int bandThreads);
    // Keeps a running job's result: a rasterised picture asked for ahead, large or past the
    // bound goes to disk; a cancelled one is freed.
    void Finish(Result r);
    Running* FindRunning(uint64_t id);
    static std::deque<Queued>::iterator FirstRead(std::deque<Queued>& queue);
#ifdef BP_PICTURE_THREAD
    void Loop();
    mutable std::mutex _mutex;
    std::condition_variable _work, _done;
    std::vector<std::thread> _threads;
#endif
    std::vector<SDL_PixelFormat*> _formats;  // held while the threads run
    // The cores left to one job's bands beside the main thread and the other threads.
    int _bandThreads = 1;
    std::deque<Queued> _now, _ahead;
    std::vector<Running> _running;
    std::vector<Result> _finished;
    uint64_t _next = 0;
    size_t _heldBytes = 0;
    bool _stop = false;
};

}  // namespace engine
