/*
 * Reads stored pictures and rasterises SVG ones, on worker threads or, without BP_PICTURE_THREAD,
 * inside Submit itself. A job waits in `_now` or `_ahead`, is listed in `_running` while Run works
 * on it with the lock released, and then Finish moves its result to `_finished` for Take to
 * collect. `_mutex` guards these lists, and Cancel and Promote act on whichever list holds the
 * job. `_heldBytes` counts the pixels waiting in `_finished`: Finish adds to it, Take and Cancel
 * subtract.
 */
#include "engine/ui/PictureWorker.h"

#include <algorithm>
#include <utility>

#include "engine/ui/SvgRaster.h"

namespace engine {

namespace {
// Counts four bytes a pixel and ignores row padding: 1000 by 500 gives 2,000,000. A null surface
// counts 0, so results without pixels need no special case.
size_t Bytes(const SDL_Surface* s) { return s ? static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4 : 0; }

#ifdef BP_PICTURE_THREAD
// Declares a lock that lasts to the end of the enclosing block, hence the extra braces where it
// must be let go early. Without threads it expands to nothing.
#define BP_LOCK std::unique_lock lock(_mutex)
#else
#define BP_LOCK
#endif
}  // namespace

bool PictureWorker::Threaded() {
#ifdef BP_PICTURE_THREAD
    return true;
#else
    return false;
#endif
}

PictureWorker::PictureWorker(int threads) {
    // SDL keeps one description of each pixel format for every surface of it, made when first
    // asked for under a lock of its own: those of the pictures are made here, before the threads,
    // and kept, so that no thread reads one another thread is making.
    for (const Uint32 f : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_BGRA8888})
        if (SDL_PixelFormat* format = SDL_AllocFormat(f)) _formats.push_back(format);
#ifdef BP_PICTURE_THREAD
    // The cores left over by the workers go to splitting one sprite into bands: 8 cores and 2
    // workers leave 6. At least 1 remains, however few cores there are.
    _bandThreads = std::max(1, svg::Cores() - std::max(1, threads));
    // SDL keeps an error buffer per thread; a thread it did not start must free its own.
    for (int i = 0; i < std::max(1, threads); ++i) _threads.emplace_back([this] {
        Loop();
        SDL_TLSCleanup();
    });
#else
    (void)threads;
#endif
}

PictureWorker::~PictureWorker() {
    {
        BP_LOCK;
        // Set under the lock so that a worker cannot test the flag, miss the change and then sleep
        // through the notify below. Clearing the queues drops the jobs not yet begun; a running
        // one is finished before its thread can be joined.
        _stop = true;
        _now.clear();
        _ahead.clear();
    }
#ifdef BP_PICTURE_THREAD
    _work.notify_all();
    for (auto& t : _threads) t.join();
#endif
    // Reached after the join, so no thread can still add a result or use a format.
    for (Result& r : _finished) SDL_FreeSurface(r.surface);
    for (SDL_PixelFormat* f : _formats) SDL_FreeFormat(f);
}

uint64_t PictureWorker::Submit(Job job) {
#ifdef BP_PICTURE_THREAD
    uint64_t id = 0;
    {
        std::unique_lock lock(_mutex);
        id = ++_next;
        (job.ahead ? _ahead : _now).push_back({id, std::move(job)});
    }
    _work.notify_one();
    return id;
#else
    // No thread: the job runs now, as a thread would run it.
    const uint64_t id = ++_next;
    // Listed as running although nothing runs beside it, because Finish looks there for the job's
    // flags.
    _running.push_back({id, job.ahead, false});
    Result r = Run(job, 1);
    r.id = id;
    Finish(std::move(r));
    return id;
#endif
}

// Called with the lock held; the pointer is good only until `_running` next changes.
PictureWorker::Running* PictureWorker::FindRunning(uint64_t id) {
    for (Running& r : _running)
        if (r.id == id) return &r;
    return nullptr;
}

// True means the job had not begun and will give no result. False for a job already running or
// finished means its result still arrives through Take, marked cancelled. Run does not look at the
// flag, so pixels lent with the job must stay valid until that result comes.
bool PictureWorker::Cancel(uint64_t id) {
    BP_LOCK;
    for (auto* q : {&_now, &_ahead})
        for (auto it = q->begin(); it != q->end(); ++it)
            if (it->id == id) {
                q->erase(it);
                return true;
            }
    if (Running* r = FindRunning(id)) r->cancelled = true;
    for (Result& r : _finished)
        if (r.id == id) {
            r.cancelled = true;
            _heldBytes -= std::min(_heldBytes, Bytes(r.surface));
            SDL_FreeSurface(r.surface);
            r.surface = nullptr;
        }
    return false;
}

void PictureWorker::Promote(uint64_t id) {
    BP_LOCK;
    if (Running* r = FindRunning(id)) {
        // Finish reads this flag, so a job promoted while running is no longer set aside on disk
        // merely for having been asked for ahead.
        r->ahead = false;
        return;
    }
    for (auto it = _ahead.begin(); it != _ahead.end(); ++it)
        if (it->id == id) {
            // Changed in the job as well as the queue, since the worker copies it into `_running`.
            // The job joins the end of `_now`, behind what is already waiting there.
            it->job.ahead = false;
            _now.push_back(std::move(*it));
            _ahead.erase(it);
            return;
        }
}

std::vector<PictureWorker::Result> PictureWorker::Take() {
    BP_LOCK;
    std::vector<Result> out;
    out.swap(_finished);
    // These surfaces stop counting towards the bound, and from here the caller must free them. The
    // min keeps the unsigned total from wrapping below zero.
    for (const Result& r : out) _heldBytes -= std::min(_heldBytes, Bytes(r.surface));
    return out;
}

bool PictureWorker::Wait() {
#ifdef BP_PICTURE_THREAD
    std::unique_lock lock(_mutex);
    // Also wakes when nothing is queued or running, since no result could then come; the false
    // returned below tells the caller so.
    _done.wait(lock, [&] { return !_finished.empty() || (_now.empty() && _ahead.empty() && _running.empty()); });
#endif
    return !_finished.empty();
}

bool PictureWorker::WaitUntil(std::chrono::steady_clock::time_point until) {
#ifdef BP_PICTURE_THREAD
    std::unique_lock lock(_mutex);
    _done.wait_until(lock, until, [&] { return !_finished.empty() || (_now.empty() && _ahead.empty() && _running.empty()); });
#else
    (void)until;
#endif
    return !_finished.empty();
}

size_t PictureWorker::Busy() const {
    BP_LOCK;
    return _now.size() + _ahead.size() + _running.size();
}

// Runs without the lock, so it touches the job and its own result but none of the shared lists. A
// load fills either the pixels lent by the caller or a new surface; anything else is rasterised
// and saved to disk.
PictureWorker::Result PictureWorker::Run(const Job& job, int bandThreads) {
    Result r;
    r.kind = job.kind;
    if (job.kind == Kind::Load) {
        RasterDiskCache::Target target;
        SDL_Surface* surface = nullptr;
        target.open = [&](int w, int h, uint32_t format, void*& pixels, int& pitch) {
            if (job.pixels) {
                // The texture was made from the entry's header: one changed since is not read.
                if (w != job.pw || h != job.ph || format != job.format) return false;
                pixels = job.pixels;
                pitch = job.pitch;
                return true;
            }
            surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
            if (!surface) return false;
            pixels = surface->pixels;
            pitch = surface->pitch;
            return true;
        };
        target.close = [&](bool ok) {
            // Drops a surface whose reading failed. Setting it to null keeps the later clean-up
            // from freeing it a second time.
            if (!ok && surface) {
                SDL_FreeSurface(surface);
                surface = nullptr;
            }
        };
        const RasterDiskCache::Entry e = RasterDiskCache::LoadAt(job.place, job.hash, job.w, job.h, target, r.disk);
        r.damaged = r.disk.rejected > 0;
        // An entry can be found and still have nowhere to go, when the surface could not be made
        // or the lent pixels did not fit.
        r.ok = e.found && (job.pixels || surface);
        // A tinted copy is the entry's pixels multiplied in place.
        if (r.ok && job.pixels && job.tinted) r.ok = TintPixels(job.pixels, job.pitch, job.format, job.pixels, job.pitch, job.pw, job.ph, job.tint);
        r.surface = r.ok ? surface : nullptr;
        if (!r.ok && surface) SDL_FreeSurface(surface);
        r.opaque = e.opaque;
        r.aspect = e.aspect;
        r.w = job.pixels ? job.pw : (r.surface ? r.surface->w : 0);
        r.h = job.pixels ? job.ph : (r.surface ? r.surface->h : 0);
        // Tinting in place leaves the lent pixels as ARGB8888 whatever the entry held, so that is
        // the format to report.
        r.format = job.pixels ? (job.tinted ? static_cast<uint32_t>(SDL_PIXELFORMAT_ARGB8888) : job.format) : (r.surface ? r.surface->format->format : 0);
        return r;
    }
    float aspect = job.aspect;
    SDL_Surface* s = job.svg ? (job.shape ? svg::RasteriseShape(*job.svg, job.w, job.h) : svg::RasteriseSprite(*job.svg, job.w, job.h, aspect, bandThreads))
                             : nullptr;
    r.aspect = aspect;
    if (!s) {
        // Read on the thread that did the work, because SDL's error text belongs to the thread.
        r.error = SDL_GetError();
        return r;
    }
    r.ok = true;
    // Opacity is found once, here, and kept with the pixels.
    r.opaque = !job.circle && svg::AllOpaque(s);
    r.w = s->w;
    r.h = s->h;
    r.format = RasterDiskCache::StoredFormat(s->format->format);
    // Saved before the result is handed over: `written` in r.disk is what later lets Finish drop
    // the pixels.
    RasterDiskCache::SaveAt(job.place, job.hash, job.w, job.h, s, r.opaque, job.shape ? 0.0f : aspect, r.disk);
    r.surface = s;
    return r;
}

void PictureWorker::Finish(Result r) {
    // Called with the lock held (threads), or inline.
    const auto it = std::find_if(_running.begin(), _running.end(), [&](const Running& x) { return x.id == r.id; });
    // Copied before the erase, which makes the iterator invalid.
    const Running state = it != _running.end() ? *it : Running{r.id, false, false};
    if (it != _running.end()) _running.erase(it);
    if (r.surface) {
        const size_t bytes = Bytes(r.surface);
        // A picture asked for ahead, a large one, or one past the bound waits on disk, if it
        // could be saved there; a cancelled one is of no use.
        const bool aside = r.disk.written > 0 && (state.ahead || bytes >= kSetAsideBytes || _heldBytes + bytes > kHeldBytes);
        if (state.cancelled || aside) {
            SDL_FreeSurface(r.surface);
            r.surface = nullptr;
            // Tells the caller that the missing surface can be read back from disk. A picture
            // cancelled without meeting the test above does not get the flag.
            r.onDisk = aside;
        } else {
            _heldBytes += bytes;
        }
    }
    r.cancelled = state.cancelled;
    _finished.push_back(std::move(r));
}

// Gives the oldest load in the queue, or end() if there is none. Both callers test for that and
// hold the lock.
std::deque<PictureWorker::Queued>::iterator PictureWorker::FirstRead(std::deque<Queued>& queue) {
    return std::find_if(queue.begin(), queue.end(), [](const Queued& q) { return q.job.kind == Kind::Load; });
}

// Lets the calling thread do one read itself rather than wait for a worker. It looks only in
// `_now` and returns false when no read waits there.
bool PictureWorker::RunQueuedRead() {
#ifdef BP_PICTURE_THREAD
    Queued q;
    {
        BP_LOCK;
        const auto next = FirstRead(_now);
        if (next == _now.end()) return false;
        q = std::move(*next);
        _now.erase(next);
        // Moved to `_running` under the same lock that took it off the queue, so Wait cannot see
        // all the lists empty while the job is in hand.
        _running.push_back({q.id, q.job.ahead, false});
    }
    Result r = Run(q.job, 1);
    r.id = q.id;
    {
        BP_LOCK;
        Finish(std::move(r));
    }
    _done.notify_all();
    return true;
#else
    return false;
#endif
}

#ifdef BP_PICTURE_THREAD
void PictureWorker::Loop() {
    for (;;) {
        Queued q;
        {
            std::unique_lock lock(_mutex);
            _work.wait(lock, [&] { return _stop || !_now.empty() || !_ahead.empty(); });
            // Tested before the queues, so stopping wins over any work left.
            if (_stop) return;
            // A frame's reads first: they are short, and the frame waits for them.
            auto& from = _now.empty() ? _ahead : _now;
            auto next = FirstRead(from);
            // With no read waiting, the oldest job is taken. `from` is not empty here, because the
            // wait ends only on a stop or a queued job.
            if (next == from.end()) next = from.begin();
            q = std::move(*next);
            from.erase(next);
            _running.push_back({q.id, q.job.ahead, false});
        }
        Result r = Run(q.job, _bandThreads);
        r.id = q.id;
        {
            std::unique_lock lock(_mutex);
            Finish(std::move(r));
        }
        // Wakes all waiters, since Wait and WaitUntil may both be sleeping on this condition.
        _done.notify_all();
    }
}
#endif

}  // namespace engine
