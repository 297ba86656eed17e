// Window-sized pixel buffers ask the kernel for huge pages, small blocks do not, and SDL's
// allocations keep working through the routed functions.
#include <SDL.h>
#include <sys/mman.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/PixelMemory.h"

namespace {

using engine::PixelMemory;

// The flags of the mapping that holds this address ("hg": it asked for huge pages).
std::string VmFlagsAt(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long begin = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> begin >> dash >> end && dash == '-') inside = begin <= at && at < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0) return line.substr(8);
    }
    return "";
}

bool AskedForHugePages(const void* address) { return (" " + VmFlagsAt(address) + " ").find(" hg ") != std::string::npos; }

class PixelMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) GTEST_SKIP() << "this kernel has no transparent huge pages";
        SDL_GetMemoryFunctions(&_malloc, &_calloc, &_realloc, &_free);
    }
    void TearDown() override {
        if (_malloc) SDL_SetMemoryFunctions(_malloc, _calloc, _realloc, _free);
    }
    SDL_malloc_func _malloc = nullptr;
    SDL_calloc_func _calloc = nullptr;
    SDL_realloc_func _realloc = nullptr;
    SDL_free_func _free = nullptr;
};

TEST_F(PixelMemoryTest, OnlyBlocksOfTheLargeSizeAsk) {
    const size_t big = 16u << 20;
    void* map = mmap(nullptr, big, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    char* bytes = static_cast<char*>(map);
    EXPECT_FALSE(PixelMemory::AdviseHugePages(nullptr, big));
    EXPECT_FALSE(PixelMemory::AdviseHugePages(bytes, PixelMemory::kLargeBlockBytes - 1)) << "under the size";
    EXPECT_FALSE(AskedForHugePages(bytes + big / 2));
    // A block that starts off a 2 MB boundary asks for the whole spans inside it, nothing around.
    const size_t offset = 4096;
    ASSERT_TRUE(PixelMemory::AdviseHugePages(bytes + offset, big - 2 * offset));
    EXPECT_TRUE(AskedForHugePages(bytes + big / 2));
    EXPECT_FALSE(AskedForHugePages(bytes)) << "the partial span before the block's first boundary";
    munmap(map, big);
}

TEST_F(PixelMemoryTest, SdlSurfacesOfAWindowsSizeAskAndEveryRoutedCallWorks) {
    PixelMemory::Configure();
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 1080, 2376, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(AskedForHugePages(static_cast<char*>(window->pixels) + window->pitch * window->h / 2));
    EXPECT_EQ(static_cast<Uint8*>(window->pixels)[window->pitch * 1000], 0) << "cleared as before";
    SDL_FreeSurface(window);

    void* small = SDL_malloc(64 * 1024);
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(AskedForHugePages(small));
    SDL_free(small);

    // calloc: zero throughout; realloc: the bytes kept, the grown block asking too.
    const size_t n = 6u << 20;
    auto* zeroed = static_cast<unsigned char*>(SDL_calloc(n, 1));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_TRUE(zeroed[0] == 0 && zeroed[n / 2] == 0 && zeroed[n - 1] == 0);
    EXPECT_TRUE(AskedForHugePages(zeroed + n / 2));
    std::memset(zeroed, 0x5a, 4096);
    auto* grown = static_cast<unsigned char*>(SDL_realloc(zeroed, 3 * n));
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(grown[0] == 0x5a && grown[4095] == 0x5a);
    EXPECT_TRUE(AskedForHugePages(grown + 2 * n));
    SDL_free(grown);
}

// Whether every page of [p, p + bytes) is present.
bool Present(const void* p, size_t bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (mincore(const_cast<void*>(p), bytes, in.data()) != 0) return false;
    for (unsigned char c : in)
        if (!(c & 1)) return false;
    return true;
}

bool Mapped(const void* p) { return mincore(const_cast<void*>(p), 1, std::vector<unsigned char>(1).data()) == 0; }

// The start's reserve: window-sized blocks made present beside the start, each taken whole by one
// large allocation (cleared, as a surface is), never written by the thread that makes them
// present, and given back to the system when freed or when the start is over. Small blocks never
// take one. Once per process, so one test.
TEST_F(PixelMemoryTest, TheStartsReserveHandsOutPresentBlocksAndGivesThemBack) {
    PixelMemory::Configure();
    const size_t window = size_t{1080} * 2376 * 4;
    PixelMemory::Reserve(window, 3);
    ASSERT_EQ(PixelMemory::ReserveBlocksFree(), 3);

    void* small = SDL_malloc(1u << 20);
    EXPECT_EQ(PixelMemory::ReserveBlocksFree(), 3) << "a small block takes none";
    SDL_free(small);

    SDL_Surface* first = SDL_CreateRGBSurfaceWithFormat(0, 1080, 2376, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PixelMemory::ReserveBlocksFree(), 2);
    auto* px = static_cast<unsigned char*>(first->pixels);
    const size_t bytes = static_cast<size_t>(first->pitch) * static_cast<size_t>(first->h);
    EXPECT_TRUE(px[0] == 0 && px[bytes / 2] == 0 && px[bytes - 1] == 0);
    std::memset(px, 0x5a, bytes);

    // The other blocks come present; writing never races the thread that makes them so.
    auto* zeroed = static_cast<unsigned char*>(SDL_calloc(window, 1));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(PixelMemory::ReserveBlocksFree(), 1);
    EXPECT_TRUE(zeroed[0] == 0 && zeroed[window / 2] == 0 && zeroed[window - 1] == 0);
    void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool populates = madvise(probe, 4096, 23) == 0;  // MADV_POPULATE_WRITE, Linux 5.14
    munmap(probe, 4096);
    if (populates) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Present(zeroed, window) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(Present(zeroed, window)) << "made present ahead of its first write";
    }
    EXPECT_EQ(std::count(px, px + bytes, 0x5a), static_cast<std::ptrdiff_t>(bytes)) << "what the user wrote is kept";

    // realloc within the block keeps it; past it, moves the bytes and gives the block back.
    std::memset(zeroed, 0x33, 4096);
    EXPECT_EQ(SDL_realloc(zeroed, window - 100), zeroed);
    auto* grown = static_cast<unsigned char*>(SDL_realloc(zeroed, 3 * window));
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(grown[0] == 0x33 && grown[4095] == 0x33);
    EXPECT_FALSE(Mapped(zeroed)) << "the block went back to the system";
    SDL_free(grown);

    void* firstPixels = first->pixels;
    SDL_FreeSurface(first);
    EXPECT_FALSE(Mapped(firstPixels));
    EXPECT_EQ(PixelMemory::ReserveBlocksFree(), 1) << "a freed block is not handed out again";

    PixelMemory::ReleaseReserve();
    EXPECT_EQ(PixelMemory::ReserveBlocksFree(), 0);
    void* later = SDL_malloc(window);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(AskedForHugePages(static_cast<char*>(later) + window / 2)) << "from malloc again";
    SDL_free(later);
}

}  // namespace
