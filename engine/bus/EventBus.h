// engine_bus: typed messages between parts that do not know each other. A message type is a
// class; a send reaches its listeners before it returns, and an event group removes the
// listeners it added together.
//
// Options: none.
// Depends on: engine_core.
#pragma once
#include <any>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

// Marker of every message the bus accepts.
struct IEventMessage {
    virtual ~IEventMessage() = default;
};

// The payload of a message's untyped Data field, taken as T: payload records travel as shared
// pointers, so a receiver that changes one changes the sender's object.
template <class T>
std::shared_ptr<T> DataAs(const std::any& data) {
    if (auto p = std::any_cast<std::shared_ptr<T>>(&data)) return *p;
    return nullptr;
}
// Value payloads (a string, a node reference) are read with this.
template <class T>
const T* DataValue(const std::any& data) {
    return std::any_cast<T>(&data);
}

// Whether the message's runtime class is exactly M.
template <class M>
bool IsMessage(const IEventMessage* message) {
    return message && typeid(*message) == typeid(M);
}

// Synchronous publish/subscribe bus. Listeners of one class are called from the most recently
// added to the earliest; one added during a delivery of its class misses that delivery; nested
// sends complete before the outer delivery goes on. Listeners may be added before Initialize().
class EventBus {
public:
    using Handler = std::function<void(const IEventMessage*)>;

    // Makes the bus of the current context (the first send or listener would make it too).
    static void Initialize();
    // Delivers to every listener of the message's exact class, then returns.
    static void SendMessage(std::shared_ptr<IEventMessage> message);
    template <class M>
    static void Send(std::shared_ptr<M> message) {
        SendMessage(std::static_pointer_cast<IEventMessage>(std::move(message)));
    }

    static size_t ListenerCount(std::type_index type);

private:
    friend class EventGroup;
    struct Listener {
        std::weak_ptr<void> alive;
        const void* group;
        const void* owner;
        std::array<char, 32> handlerKey;
        Handler handler;
        uint64_t serial;
        bool removed = false;
    };
    static void Add(std::type_index type, Listener listener);
    static void RemoveGroup(const void* group);
};

// The listener group of one object: every registration it makes, removed all at once.
class EventGroup {
public:
    EventGroup() : _alive(std::make_shared<char>(0)) {}
    ~EventGroup() { RemoveAllListener(); }
    EventGroup(const EventGroup&) = delete;
    EventGroup& operator=(const EventGroup&) = delete;

    // Registers obj->fn for messages of class M. The same handler of the same object is kept once.
    template <class M, class C>
    void AddListener(C* obj, void (C::*fn)(const IEventMessage*)) {
        std::array<char, 32> key{};
        static_assert(sizeof(fn) <= sizeof(key));
        std::memcpy(key.data(), &fn, sizeof(fn));
        EventBus::Add(typeid(M), {_alive, this, obj, key, [obj, fn](const IEventMessage* m) { (obj->*fn)(m); }, 0});
    }
    // Registers a free handler under this group (key: the group itself and the message class).
    template <class M>
    void AddListener(EventBus::Handler handler) {
        EventBus::Add(typeid(M), {_alive, this, this, {}, std::move(handler), 0});
    }
    void RemoveAllListener();

private:
    std::shared_ptr<char> _alive;
};

}  // namespace engine
