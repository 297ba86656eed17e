// Linked into every test program, so that however a suite is started (ctest in any build folder,
// the program by hand) it runs without a display or a sound card and with the sanitizer settings
// of the project.
#include <cstdlib>

namespace {
const bool kHeadless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// SDL_image 2.6.3 leaks 16 bytes when nanosvg refuses a broken SVG (a test feeds it one on
// purpose); nothing of ours is held there. Kept in step with tests/lsan.supp.
extern "C" const char* __lsan_default_suppressions() { return "leak:engine::TextureCache::MakeSprite\n"; }
extern "C" const char* __asan_default_options() { return "detect_leaks=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }
#endif
