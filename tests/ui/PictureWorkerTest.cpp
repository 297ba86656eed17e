#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../support/TempDir.h"
#include "UiTestSupport.h"
#include "engine/ui/PictureWorker.h"
#include "engine/ui/SvgRaster.h"

namespace {

namespace fs = std::filesystem;
using engine::PictureWorker;
using engine::RasterDiskCache;

std::shared_ptr<const std::string> Star() {
    std::string bytes;
    std::ifstream in(uitest::DataDir() / "star.svg", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return std::make_shared<const std::string>(std::move(bytes));
}

PictureWorker::Job Raster(const RasterDiskCache::Place& place, int w, int h, bool ahead = false) {
    PictureWorker::Job job;
    job.kind = PictureWorker::Kind::Raster;
    job.ahead = ahead;
    job.svg = Star();
    job.hash = RasterDiskCache::Hash(*job.svg);
    job.w = w;
    job.h = h;
    job.place = place;
    return job;
}

PictureWorker::Job Load(const RasterDiskCache::Place& place, int w, int h, void* pixels = nullptr, int pw = 0, int ph = 0,
                        uint32_t format = SDL_PIXELFORMAT_UNKNOWN) {
    PictureWorker::Job job = Raster(place, w, h);
    job.kind = PictureWorker::Kind::Load;
    job.svg.reset();
    job.pixels = pixels;
    job.pitch = pw * 4;
    job.pw = pw;
    job.ph = ph;
    job.format = format;
    return job;
}

// Every result there will be for the jobs given so far.
std::vector<PictureWorker::Result> All(PictureWorker& worker) {
    std::vector<PictureWorker::Result> out;
    for (;;) {
        for (auto& r : worker.Take()) out.push_back(std::move(r));
        // A job's result is kept before it stops counting as busy.
        if (worker.Busy() == 0) {
            for (auto& r : worker.Take()) out.push_back(std::move(r));
            return out;
        }
        worker.Wait();
    }
}

std::vector<Uint32> Rows(const SDL_Surface* s) {
    std::vector<Uint32> px(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&px[static_cast<size_t>(y) * static_cast<size_t>(s->w)], static_cast<const Uint8*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    return px;
}

class PictureWorkerTest : public ::testing::Test {
protected:
    PictureWorkerTest() { engine::Log::SetStderr(false); }
    ~PictureWorkerTest() override { engine::Log::SetStderr(true); }
    engine::Engine world;  // the context the direct calls below use; the worker reaches none
    TempDir dir{"bp-worker"};
    RasterDiskCache::Place place{dir.Path(), RasterDiskCache::kDefaultMaxBytes};
};

// A rasterised picture comes back as the main thread would have made it; a large one, one
// asked for ahead of need, or one past the bound of held pictures waits on disk instead, and a
// read gives exactly its pixels, straight into the memory it was given.
TEST_F(PictureWorkerTest, RasterisedPicturesAreHandedOverOrWaitOnDisk) {
    struct Case {
        const char* name;
        int w, h;
        bool ahead;
        bool onDisk;
    };
    const Case cases[] = {
        {"small", 200, 150, false, false},
        {"a megabyte and more", 600, 500, false, true},
        {"asked for ahead", 210, 160, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureWorker worker;
        worker.Submit(Raster(place, c.w, c.h, c.ahead));
        auto results = All(worker);
        ASSERT_EQ(results.size(), 1u);
        PictureWorker::Result& r = results[0];
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.onDisk, c.onDisk);
        EXPECT_EQ(r.surface == nullptr, c.onDisk);
        EXPECT_EQ(r.disk.written, 1u);
        float aspect = 0.0f;
        SDL_Surface* same = engine::svg::RasteriseSprite(*Star(), c.w, c.h, aspect);
        ASSERT_NE(same, nullptr);
        EXPECT_EQ(r.opaque, engine::svg::AllOpaque(same));
        if (r.surface) {
            EXPECT_EQ(Rows(r.surface), Rows(same));
        }
        // Read back into memory of the stored size and format.
        std::vector<Uint32> into(static_cast<size_t>(c.w) * static_cast<size_t>(c.h));
        worker.Submit(Load(place, c.w, c.h, into.data(), c.w, c.h, r.format));
        auto read = All(worker);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_TRUE(read[0].ok);
        EXPECT_EQ(read[0].disk.hits, 1u);
        EXPECT_EQ(into, Rows(same));
        SDL_FreeSurface(same);
        SDL_FreeSurface(r.surface);
    }
    // Many small ones at once: past kHeldBytes of pictures not taken, the rest wait on disk.
    PictureWorker worker;
    for (int i = 0; i < 40; ++i) worker.Submit(Raster(place, 300 + i, 200));
    size_t held = 0, onDisk = 0;
    while (worker.Busy() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (auto& r : worker.Take()) {
        held += r.surface ? static_cast<size_t>(r.surface->w) * static_cast<size_t>(r.surface->h) * 4 : 0;
        onDisk += r.onDisk;
        SDL_FreeSurface(r.surface);
    }
    EXPECT_LE(held, PictureWorker::kHeldBytes);
    EXPECT_GT(onDisk, 0u);
}

// A read that finds no entry, one of another size than the memory it was given, or a damaged
// one: nothing is read, and a damaged entry is deleted.
TEST_F(PictureWorkerTest, AReadOfAMissingOtherOrDamagedEntryGivesNothing) {
    uint32_t format = 0;
    {
        PictureWorker worker;
        worker.Submit(Raster(place, 200, 150));
        for (auto& r : All(worker)) {
            format = r.format;
            SDL_FreeSurface(r.surface);
        }
    }
    const fs::path entry = RasterDiskCache::EntryPath(RasterDiskCache::Hash(*Star()), 200, 150);
    ASSERT_FALSE(entry.empty());
    struct Case {
        const char* name;
        int w, h;   // the key asked for
        int pw, ph;  // the memory given
        bool damage;
        bool damaged, kept;
        uint64_t misses;
    };
    const Case cases[] = {
        {"missing", 201, 150, 201, 150, false, false, true, 1},
        {"another size", 200, 150, 150, 200, false, false, true, 0},
        {"damaged", 200, 150, 200, 150, true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.Path() / entry.filename();
        if (c.damage) {
            std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
            f.seekp(static_cast<std::streamoff>(fs::file_size(file) - 1));
            f.put('\x5a');
        }
        std::vector<Uint32> into(static_cast<size_t>(c.pw) * static_cast<size_t>(c.ph), 0x12345678u);
        PictureWorker worker;
        worker.Submit(Load(place, c.w, c.h, into.data(), c.pw, c.ph, format));
        auto results = All(worker);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0].ok);
        EXPECT_EQ(results[0].damaged, c.damaged);
        EXPECT_EQ(results[0].disk.misses, c.misses);
        EXPECT_EQ(fs::exists(file), c.kept);
        if (!c.damage) {
            EXPECT_EQ(into, std::vector<Uint32>(into.size(), 0x12345678u)) << "nothing written";
        }
    }
}

// Cancelled jobs: a queued one is dropped at once (its memory is the caller's again), a running
// or finished one comes back marked cancelled, with no picture.
TEST_F(PictureWorkerTest, CancelledJobsHandNothingOver) {
    PictureWorker worker;
    std::vector<uint64_t> ids;
    for (int i = 0; i < 20; ++i) ids.push_back(worker.Submit(Raster(place, 400 + i, 300)));
    size_t dropped = 0;
    for (uint64_t id : ids) dropped += worker.Cancel(id);
    const auto results = All(worker);
    EXPECT_EQ(results.size() + dropped, ids.size());
    for (const auto& r : results) {
        EXPECT_TRUE(r.cancelled);
        EXPECT_EQ(r.surface, nullptr);
    }
    EXPECT_EQ(worker.Busy(), 0u);
}

// Jobs asked for ahead wait behind those a frame waits for; one promoted hands its picture over.
TEST_F(PictureWorkerTest, AheadJobsWaitBehindAFramesAndAPromotedOneIsHandedOver) {
    PictureWorker worker(1);  // one thread: the order jobs start in is the order they end in
    // A long job first, so that the others are all queued behind it.
    const uint64_t busy = worker.Submit(Raster(place, 1800, 1800));
    const uint64_t ahead = worker.Submit(Raster(place, 230, 170, true));
    const uint64_t promoted = worker.Submit(Raster(place, 220, 170, true));
    const uint64_t now = worker.Submit(Raster(place, 240, 170));
    worker.Promote(promoted);
    auto results = All(worker);
    ASSERT_EQ(results.size(), 4u);
    std::vector<uint64_t> order;
    for (auto& r : results) {
        order.push_back(r.id);
        EXPECT_EQ(r.onDisk, r.id == ahead || r.id == busy) << r.id;
        SDL_FreeSurface(r.surface);
    }
    EXPECT_EQ(order, (std::vector<uint64_t>{busy, now, promoted, ahead}));
}

// A frame's reads go before the rasterising queued ahead of them, and a frame waiting for a
// read no thread has started runs it itself, at once.
TEST_F(PictureWorkerTest, AFramesReadsGoFirstAndTheFrameMayRunOneItself) {
    {
        PictureWorker writer;
        writer.Submit(Raster(place, 200, 150));
        for (auto& r : All(writer)) SDL_FreeSurface(r.surface);
    }
    PictureWorker worker(1);  // one thread: the order jobs start in is the order they end in
    const uint64_t busy = worker.Submit(Raster(place, 1800, 1800));
    const uint64_t raster = worker.Submit(Raster(place, 240, 170));
    const uint64_t read = worker.Submit(Load(place, 200, 150));
    auto results = All(worker);
    std::vector<uint64_t> order;
    for (auto& r : results) {
        order.push_back(r.id);
        SDL_FreeSurface(r.surface);
    }
    // The long picture may not have started before the others were queued: then the read
    // went even before it.
    ASSERT_EQ(order.size(), 3u);
    const auto at = [&](uint64_t id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
    EXPECT_LT(at(read), at(raster));
    EXPECT_LT(at(busy), at(raster));

    EXPECT_FALSE(worker.RunQueuedRead()) << "nothing queued";
    worker.Submit(Raster(place, 2400, 2400));
    // Time for the thread to start on it (it takes far longer than this).
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const uint64_t waited = worker.Submit(Load(place, 200, 150));
    // The thread is on the long picture: the read runs here.
    ASSERT_TRUE(worker.RunQueuedRead());
    auto taken = worker.Take();
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.front().id, waited);
    EXPECT_TRUE(taken.front().ok);
    EXPECT_EQ(taken.front().surface->w, 200);
    for (auto& r : taken) SDL_FreeSurface(r.surface);
    for (auto& r : All(worker)) SDL_FreeSurface(r.surface);
}

// The worker goes with jobs queued and one running: it ends the running one and never touches
// the memory of the others after it is gone (the sanitizers see any late write).
TEST_F(PictureWorkerTest, GoingWithJobsQueuedWritesNothingAfter) {
    {
        PictureWorker worker;
        worker.Submit(Raster(place, 640, 480));
        for (auto& r : All(worker)) SDL_FreeSurface(r.surface);
    }
    std::vector<std::unique_ptr<std::vector<Uint32>>> buffers;
    {
        PictureWorker worker;
        for (int i = 0; i < 16; ++i) {
            worker.Submit(Raster(place, 700 + i, 500));
            buffers.push_back(std::make_unique<std::vector<Uint32>>(640u * 480u, 0u));
            worker.Submit(Load(place, 640, 480, buffers.back()->data(), 640, 480));
        }
    }
    for (auto& b : buffers) b.reset();
    // What it wrote is whole: every entry in the folder reads back.
    for (const auto& e : fs::directory_iterator(dir.Path())) EXPECT_EQ(e.path().extension(), ".raster") << e.path();
    PictureWorker reader;
    reader.Submit(Load(place, 640, 480));
    auto read = All(reader);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read[0].ok);
    EXPECT_EQ(read[0].disk.rejected, 0u);
    SDL_FreeSurface(read[0].surface);
}

}  // namespace
