#pragma once
#include <initializer_list>
#include <memory>
#include <string>

namespace engine {

// A system library opened when first needed rather than at process start: each library the
// program links is loaded (with all of its own) before main runs, even when a session never
// uses it (downloads, sound). Not available on the web build, which links everything in.
class SharedLibrary {
public:
    // The first of the names that opens; null with `error` naming what failed.
    static std::unique_ptr<SharedLibrary> Open(std::initializer_list<const char*> names, std::string& error);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The address of a symbol; null if the library has none of that name.
    void* Symbol(const char* name) const;
    // Sets fn to the function of that name; false (fn null) if there is none.
    template <class F>
    bool Bind(const char* name, F*& fn) const {
        fn = reinterpret_cast<F*>(Symbol(name));
        return fn != nullptr;
    }
    const std::string& Name() const { return _name; }

    // Binds a table of functions one by one, stopping at the first the library lacks:
    //   SharedLibrary::Binder bind(lib);  bind("f", table.f);  ...  if (!bind.Complete(error)) ...
    class Binder {
    public:
        explicit Binder(const SharedLibrary& lib) : _lib(lib) {}
        template <class F>
        void operator()(const char* name, F*& fn) {
            if (!_missing && !_lib.Bind(name, fn)) _missing = name;
        }
        // True when every function was found; false with `error` naming the library and the first missing.
        bool Complete(std::string& error) const {
            if (!_missing) return true;
            error = _lib.Name() + " has no " + _missing;
            return false;
        }

    private:
        const SharedLibrary& _lib;
        const char* _missing = nullptr;
    };

private:
    SharedLibrary(void* handle, std::string name) : _handle(handle), _name(std::move(name)) {}
    [[maybe_unused]] void* _handle;  // unused on the web build
    std::string _name;
};

}  // namespace engine
