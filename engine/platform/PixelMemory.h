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

    // The mapping threshold, and SDL's allocations (SDL_image, SDL_ttf and SDL_mixer use the
    // same) routed through functions that ask for huge pages. Before SDL is used: blocks made
    // before are still freed correctly (the same malloc underneath), they only never asked.
    static void Configure();
    // Asks for huge pages for the whole 2 MB spans inside [block, block + bytes) when bytes is
    // at least kLargeBlockBytes. False when it did not ask (small, null) or the kernel refused.
    static bool AdviseHugePages(void* block, size_t bytes);
};

}  // namespace engine
