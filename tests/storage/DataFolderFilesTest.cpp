// Every file the game reads or writes in the data folder, with something hostile in its place:
// a FIFO (an open would block start-up), a link to /dev/zero (a read would never end), a link
// planted to a file outside (a write would go through it), a file far too large (a read would
// take the memory). Whatever it is, the game goes on at once, the outside file is untouched and
// the memory stays put.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StorageTestUtil.h"
#include "engine/ads/AdSettings.h"
#include "engine/assets/PackageUpdater.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/WindowPlacement.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/RasterDiskCache.h"

namespace {

namespace fs = std::filesystem;
using storagetest::ReadBytes;
using storagetest::TempDir;
using storagetest::WriteBytes;

enum class Plant { Fifo, DevZero, OutsideLink, Oversize };
const char* Name(Plant p) {
    switch (p) {
        case Plant::Fifo: return "a FIFO";
        case Plant::DevZero: return "a link to /dev/zero";
        case Plant::OutsideLink: return "a link planted to an outside file";
        case Plant::Oversize: return "a 300 MB file";
    }
    return "";
}

constexpr uint64_t kEntryHash = 0x1234;

struct DataFile {
    const char* what;
    std::string rel;  // "<entry>" stands for the sprite cache entry's name
    // Reads or writes the file as the game does, with the data folder given.
    std::function<void(const fs::path& data)> touch;
};

SDL_Surface* Picture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFF336699u);
    return s;
}

const DataFile kFiles[] = {
    {"the store", "store.json", [](const fs::path& d) {
         engine::KeyValueStore store(d);
         store.SetInt("pass", 3);
         store.Save();
     }},
    {"the store's temporary file", "store.json.tmp", [](const fs::path& d) {
         engine::KeyValueStore store(d);
         store.SetInt("pass", 3);
         store.Save();
     }},
    {"the window's place", "window.json", [](const fs::path& d) {
         engine::WindowPlacement::Load(d / "window.json");
         engine::WindowPlacement{10, 10, 400, 800, false}.Save(d / "window.json");
     }},
    {"the window's place, temporary", "window.json.tmp", [](const fs::path& d) {
         engine::WindowPlacement{10, 10, 400, 800, false}.Save(d / "window.json");
     }},
    {"the ad settings", "ads.json", [](const fs::path& d) { engine::LoadAdSettings({d / "ads.json"}); }},
    {"a sprite cache entry", "<entry>", [](const fs::path& d) {
         engine::RasterDiskCache::SetFolder(d);
         engine::RasterDiskCache::Shape shape;
         engine::RasterDiskCache::Peek(kEntryHash, 8, 8, shape);
         engine::RasterDiskCache::Load(kEntryHash, 8, 8);
         SDL_Surface* s = Picture();
         engine::RasterDiskCache::Save(kEntryHash, 8, 8, s, true, 1.0f);
         SDL_FreeSurface(s);
         engine::RasterDiskCache::SetFolder({});
     }},
    {"a sprite cache entry, temporary", "<entry>.tmp", [](const fs::path& d) {
         engine::RasterDiskCache::SetFolder(d);
         SDL_Surface* s = Picture();
         engine::RasterDiskCache::Save(kEntryHash, 8, 8, s, true, 1.0f);
         SDL_FreeSurface(s);
         engine::RasterDiskCache::SetFolder({});
     }},
    {"the update's version pointer", "Updates/DefaultPackage/current", [](const fs::path& d) {
         engine::PackageUpdater updater("DefaultPackage", engine::UpdateSettings{}, d / "Updates/DefaultPackage", d / "shipped");
         updater.PrepareLocal();
     }},
    {"the log", "game.log", [](const fs::path& d) {
         engine::Log::SetFile((d / "game.log").string());
         engine::Log::Warning("test", "a line");
         engine::Log::SetFile("");
     }},
};

long MaxRssKb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// In a child that an alarm ends after a few seconds: 0 when the touch returned with the memory
// grown by less than 64 MB, else a code or -signal (-14: it blocked or never ended).
int TouchInChild(const DataFile& f, const fs::path& data) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(5);
        engine::Log::SetStderr(false);
        engine::Engine engine;
        const long before = MaxRssKb();
        f.touch(data);
        std::_Exit(MaxRssKb() - before < 64 * 1024 ? 0 : 3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(DataFolderFiles, HostileFilesInPlaceNeitherBlockNorLeakNorAreWrittenThrough) {
    for (const DataFile& f : kFiles) {
        for (const Plant plant : {Plant::Fifo, Plant::DevZero, Plant::OutsideLink, Plant::Oversize}) {
            SCOPED_TRACE(std::string(f.what) + " as " + Name(plant));
            TempDir data, elsewhere;
            std::string rel = f.rel;
            if (rel.starts_with("<entry>")) {
                engine::Engine engine;
                rel.replace(0, 7, engine::RasterDiskCache::EntryPath(kEntryHash, 8, 8).filename().string());
            }
            const fs::path at = data.Path() / rel;
            fs::create_directories(at.parent_path());
            const fs::path outside = elsewhere.Path() / "victim.txt";
            WriteBytes(outside, "not yours");
            switch (plant) {
                case Plant::Fifo: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); break;
                case Plant::DevZero: fs::create_symlink("/dev/zero", at); break;
                case Plant::OutsideLink: fs::create_symlink(outside, at); break;
                case Plant::Oversize: {
                    // Sparse: no disk taken, but 300 MB to anyone who reads it whole.
                    WriteBytes(at, "{");
                    ASSERT_EQ(::truncate(at.c_str(), 300L << 20), 0);
                    break;
                }
            }
            EXPECT_EQ(TouchInChild(f, data.Path()), 0) << "-14: blocked or never ended; 3: the memory grew";
            EXPECT_EQ(ReadBytes(outside), "not yours");
            struct stat st {};
            if (::lstat(at.c_str(), &st) == 0 && plant != Plant::Oversize) {
                EXPECT_FALSE(S_ISREG(st.st_mode) && st.st_size > (1 << 20)) << "nothing large written in its place";
            }
        }
    }
}

}  // namespace
