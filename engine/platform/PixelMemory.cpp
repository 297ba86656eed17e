#include "engine/platform/PixelMemory.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define BP_HAVE_MADVISE 1
#endif

namespace engine {

namespace {
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

void* Malloc(size_t bytes) {
    void* p = std::malloc(bytes);
    PixelMemory::AdviseHugePages(p, bytes);
    return p;
}

void* Calloc(size_t count, size_t size) {
    // glibc leaves a freshly mapped block as the kernel gave it (zero, no page touched yet), so
    // asking after the call still comes before the first fault.
    void* p = std::calloc(count, size);
    if (p && size && count <= SIZE_MAX / size) PixelMemory::AdviseHugePages(p, count * size);
    return p;
}

void* Realloc(void* block, size_t bytes) {
    void* p = std::realloc(block, bytes);
    PixelMemory::AdviseHugePages(p, bytes);
    return p;
}

void Free(void* block) { std::free(block); }
}  // namespace

void PixelMemory::Configure() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
#ifdef BP_HAVE_MADVISE
    SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, Free);
#endif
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
