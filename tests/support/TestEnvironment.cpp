// Linked into every test program, so that however a suite is started (ctest in any build folder,
// the program by hand) it runs without a display or a sound card, with its scratch files in
// memory when it can, and with the sanitizer settings of the project.
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>

namespace {
const bool kHeadless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

// The update, store and kill tests make and delete thousands of small files. On ext4 each new
// file then costs a search past every recently deleted inode of its group, worse the busier the
// disk (the 200-kill run: 16 s in /tmp, 5 s in /dev/shm, on the same two cores). A killed
// process leaves the same files behind in either. Only with room to spare (a container's
// /dev/shm is often 64 MB), and never over a TMPDIR the caller chose.
const bool kScratchInMemory = [] {
    constexpr unsigned long long kRoom = 1ull << 30;
    struct statvfs fs {};
    if (std::getenv("TMPDIR") || ::statvfs("/dev/shm", &fs) != 0 ||
        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kRoom || ::access("/dev/shm", W_OK | X_OK) != 0)
        return false;
    setenv("TMPDIR", "/dev/shm", 0);
    return true;
}();
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// SDL_image 2.6.3 leaks 16 bytes when nanosvg refuses a broken SVG (a test feeds it one on
// purpose); nothing of ours is held there. Kept in step with tests/lsan.supp.
extern "C" const char* __lsan_default_suppressions() { return "leak:engine::TextureCache::MakeSprite\nleak:engine::svg::Rasterise\n"; }
extern "C" const char* __asan_default_options() { return "detect_leaks=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }
#endif
