#include "engine/platform/PixelMemory.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define BP_HAVE_MADVISE 1
// Linux 5.14; older headers lack the name.
constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE
#endif

namespace engine {

namespace {
// The page has no madvise: the hooks and the huge page size go unused there.
[[maybe_unused]] constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// The reserve: a few window-sized blocks mapped at the start, their pages made present by a
// thread of their own while the main thread starts, each handed whole to one large allocation
// and unmapped when that is freed (never reused: a block is zero until its one user writes it).
enum BlockState : int { kFree, kUsed, kGone };
struct Reserve {
    std::atomic<char*> base{nullptr};  // set last: the rest is valid once it is
    size_t block = 0;
    int count = 0;
    std::atomic<int> state[PixelMemory::kMaxReserveBlocks];
};
Reserve g_reserve;

// The reserve's block that starts at p, or -1.
int ReserveBlock(const void* p) {
    char* base = g_reserve.base.load(std::memory_order_acquire);
    if (!base || p < base || p >= base + g_reserve.block * static_cast<size_t>(g_reserve.count)) return -1;
    const size_t offset = static_cast<size_t>(static_cast<const char*>(p) - base);
    return offset % g_reserve.block == 0 ? static_cast<int>(offset / g_reserve.block) : -1;
}

void* FromReserve(size_t bytes) {
    char* base = g_reserve.base.load(std::memory_order_acquire);
    if (!base || bytes < PixelMemory::kLargeBlockBytes || bytes > g_reserve.block) return nullptr;
    for (int i = 0; i < g_reserve.count; ++i) {
        int expected = kFree;
        if (g_reserve.state[i].compare_exchange_strong(expected, kUsed)) return base + g_reserve.block * static_cast<size_t>(i);
    }
    return nullptr;
}

void Unmap(int i) {
#ifdef BP_HAVE_MADVISE
    munmap(g_reserve.base.load(std::memory_order_acquire) + g_reserve.block * static_cast<size_t>(i), g_reserve.block);
#else
    (void)i;
#endif
}

void* Malloc(size_t bytes) {
    if (void* r = FromReserve(bytes)) return r;
    void* p = std::malloc(bytes);
    PixelMemory::AdviseHugePages(p, bytes);
    return p;
}

[[maybe_unused]] void* Calloc(size_t count, size_t size) {
    // A reserve block was never written: zero already.
    if (size && count <= SIZE_MAX / size)
        if (void* r = FromReserve(count * size)) return r;
    // glibc leaves a freshly mapped block as the kernel gave it (zero, no page touched yet), so
    // asking after the call still comes before the first fault.
    void* p = std::calloc(count, size);
    if (p && size && count <= SIZE_MAX / size) PixelMemory::AdviseHugePages(p, count * size);
    return p;
}

void Free(void* block) {
    if (const int i = ReserveBlock(block); i >= 0) {
        int expected = kUsed;
        if (g_reserve.state[i].compare_exchange_strong(expected, kGone)) Unmap(i);
        return;
    }
    std::free(block);
}

[[maybe_unused]] void* Realloc(void* block, size_t bytes) {
    if (ReserveBlock(block) >= 0) {
        if (bytes <= g_reserve.block) return block;
        void* p = Malloc(bytes);
        if (!p) return nullptr;
        std::memcpy(p, block, g_reserve.block);
        Free(block);
        return p;
    }
    void* p = std::realloc(block, bytes);
    PixelMemory::AdviseHugePages(p, bytes);
    return p;
}
}  // namespace

void PixelMemory::Configure() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
#ifdef BP_HAVE_MADVISE
    SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, Free);
#endif
}

void PixelMemory::Reserve(size_t bytes, int count) {
#ifdef BP_HAVE_MADVISE
    if (g_reserve.base.load() || bytes < kLargeBlockBytes || count < 1) return;
    count = std::min(count, kMaxReserveBlocks);
    // Room for SDL's alignment of a surface's pixels, in whole huge pages.
    const size_t block = (bytes + 4096 + kHugePage - 1) & ~(kHugePage - 1);
    const size_t total = block * static_cast<size_t>(count);
    void* map = mmap(nullptr, total + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return;
    // Aligned to a huge page, what is left over either side unmapped.
    const auto raw = reinterpret_cast<uintptr_t>(map);
    const uintptr_t start = (raw + kHugePage - 1) & ~(kHugePage - 1);
    if (start > raw) munmap(map, start - raw);
    if (raw + kHugePage > start) munmap(reinterpret_cast<void*>(start + total), raw + kHugePage - start);
    char* base = reinterpret_cast<char*>(start);
    madvise(base, total, MADV_HUGEPAGE);
    g_reserve.block = block;
    g_reserve.count = count;
    for (int i = 0; i < count; ++i) g_reserve.state[i].store(kFree);
    g_reserve.base.store(base, std::memory_order_release);
    // Present before they are asked for, block by block in the order they are handed out. Only
    // made present, never written: a block in use keeps what its user wrote. A kernel without
    // MADV_POPULATE_WRITE (before 5.14) refuses and the blocks fault as they are written.
    std::thread([base, block, count] {
        for (int i = 0; i < count; ++i) {
            if (g_reserve.state[i].load() == kGone) continue;
            if (madvise(base + block * static_cast<size_t>(i), block, kPopulateWrite) != 0 && errno == EINVAL) return;
        }
    }).detach();
#else
    (void)bytes;
    (void)count;
#endif
}

void PixelMemory::ReleaseReserve() {
    if (!g_reserve.base.load(std::memory_order_acquire)) return;
    for (int i = 0; i < g_reserve.count; ++i) {
        int expected = kFree;
        if (g_reserve.state[i].compare_exchange_strong(expected, kGone)) Unmap(i);
    }
}

int PixelMemory::ReserveBlocksFree() {
    if (!g_reserve.base.load(std::memory_order_acquire)) return 0;
    int n = 0;
    for (int i = 0; i < g_reserve.count; ++i) n += g_reserve.state[i].load() == kFree;
    return n;
}

bool PixelMemory::AdviseHugePages(void* block, size_t bytes) {
    if (!block || bytes < kLargeBlockBytes) return false;
#ifdef BP_HAVE_MADVISE
    const auto begin = reinterpret_cast<uintptr_t>(block);
    const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last <= first) return false;
    return madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) == 0;
#else
    return false;
#endif
}

}  // namespace engine
