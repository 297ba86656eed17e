#pragma once
#include <cstddef>

namespace engine {

// How the process holds pixel buffers; set once, first thing in main (the game's and the
// benchmarks', so they measure the same program).
//
// A window-sized buffer (10 MB at 1080x2376) is mapped on its own and goes back to the system
// when freed. Left to itself glibc raises that threshold after the first such free, and later
// buffers then come from the heap, which keeps what they leave behind.
//
// Such a buffer is also written whole as soon as it is made: SDL clears every surface it makes,
// then a picture is decoded into it. Page by page that is 2,500 faults a buffer, most of a warm
// start's time. Where the kernel offers huge pages to memory that asks for them, blocks of
// kLargeBlockBytes or more ask, and one fault maps 2 MB. The blocks still come from and go back
// to malloc.
class PixelMemory {
public:
    static constexpr size_t kLargeBlockBytes = size_t{4} << 20;
    static constexpr int kMaxReserveBlocks = 4;

    // The mapping threshold, and SDL's allocations (SDL_image, SDL_ttf and SDL_mixer use the
    // same) routed through functions that ask for huge pages. Before SDL is used: blocks made
    // before are still freed correctly (the same malloc underneath), they only never asked.
    static void Configure();
    // Asks for huge pages for the whole 2 MB spans inside [block, block + bytes) when bytes is
    // at least kLargeBlockBytes. False when it did not ask (small, null) or the kernel refused.
    static bool AdviseHugePages(void* block, size_t bytes);

    // The first window-sized buffers (the offscreen window, the background's texture) would be
    // faulted in on the main thread as they are cleared, a millisecond or more each. Reserve
    // maps `count` blocks of `bytes` (rounded up to huge pages) now and makes their pages
    // present on a thread of its own, beside the rest of the start; each of the next large
    // allocations (kLargeBlockBytes up to bytes) takes one whole, and gives it back to the
    // system when freed. Once per process; the web build has no reserve.
    static void Reserve(size_t bytes, int count);
    // The blocks no allocation took go back to the system (when the start is over).
    static void ReleaseReserve();
    // Blocks not taken yet (tests).
    static int ReserveBlocksFree();
};

}  // namespace engine
