#pragma once
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

struct StartupSettings;

// All engine state of one running game: the services (time, screen, input, assets, bus, audio,
// store, physics, tweens, the game's controller, ...). A service is created in this context on
// its first use or explicitly with Emplace, and every service is destroyed in reverse order of
// creation when the context goes. A service reads how it is set up from the start-up settings
// the context was made with, never from another service's setter, so the order in which
// services happen to be made does not change what they do. One context is current at a time; the familiar static calls
// (Time::time(), EventBus::SendMessage, ...) forward to the current one. A test makes its own
// and drops it.
class Context {
public:
    // Becomes the current context; the previous one is current again when this one goes.
    Context();
    explicit Context(const StartupSettings& startup);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    static Context& Current();
    static bool HasCurrent();

    // What this run was started with (every field empty when none was given, as in tests).
    const StartupSettings& Startup() const { return *_startup; }

    // The service of type T, made with its default constructor on first use.
    template <class T>
    T& Get() {
        if (T* t = Find<T>()) return *t;
        return Emplace<T>();
    }
    // The service of type T, or null when none was made yet.
    template <class T>
    T* Find() const {
        const size_t id = TypeId<T>();
        return id < _byType.size() ? static_cast<T*>(_byType[id]) : nullptr;
    }
    // Makes the service of type T now (a second one of a type is a program error).
    template <class T, class... Args>
    T& Emplace(Args&&... args) {
        auto owned = std::make_unique<Holder<T>>(std::forward<Args>(args)...);
        T* raw = &owned->value;
        Adopt(TypeId<T>(), raw, std::move(owned));
        return *raw;
    }
    // Destroys the service of type T now, if there is one (its later use makes a new one).
    template <class T>
    void Drop() {
        DropId(TypeId<T>());
    }
    // Destroys every service, newest first. Also run by the destructor.
    void DestroyServices();

private:
    struct Slot {
        virtual ~Slot() = default;
    };
    template <class T>
    struct Holder final : Slot {
        template <class... Args>
        explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
        T value;
    };
    static size_t NextTypeId();
    template <class T>
    static size_t TypeId() {
        static const size_t id = NextTypeId();
        return id;
    }
    void Adopt(size_t id, void* raw, std::unique_ptr<Slot> owned);
    void DropId(size_t id);

    std::unique_ptr<const StartupSettings> _startup;  // first: services may read it as they go
    std::vector<void*> _byType;  // indexed by TypeId, null where absent
    struct Entry {
        size_t id;
        std::unique_ptr<Slot> slot;
    };
    std::vector<Entry> _order;  // creation order
    Context* _previous = nullptr;
};

}  // namespace engine
