/*
 * Loads the first library in a list of names that opens and looks up its symbols by name. The
 * object owns the handle and closes it on destruction, so symbols must not be used after that. In
 * Emscripten builds Open fails with a message.
 */
#include "engine/core/SharedLibrary.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace engine {

std::unique_ptr<SharedLibrary> SharedLibrary::Open(std::initializer_list<const char*> names, std::string& error) {
#ifdef __EMSCRIPTEN__
    (void)names;
    error = "libraries cannot be opened on this platform";
    return nullptr;
#else
    error.clear();
    for (const char* name : names) {
        // Local: the symbols are reached through Symbol only, never mixed into the program's.
        if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, name));
        const char* why = dlerror();
        // Reasons pile up, joined by "; ", so error can hold text from earlier names even when a
        // later one opens; the returned pointer tells success.
        error += (error.empty() ? "" : "; ") + std::string(why ? why : name);
    }
    if (error.empty()) error = "no library named";
    return nullptr;
#endif
}

SharedLibrary::~SharedLibrary() {
#ifndef __EMSCRIPTEN__
    dlclose(_handle);
#endif
}

void* SharedLibrary::Symbol(const char* name) const {
#ifdef __EMSCRIPTEN__
    (void)name;
    return nullptr;
#else
    return dlsym(_handle, name);
#endif
}

}  // namespace engine
