#include "engine/bus/EventBus.h"

#include <algorithm>

namespace engine {
namespace {
struct BusState {
    bool initialized = false;
    uint64_t nextSerial = 1;
};
BusState& State() {
    static BusState s;
    return s;
}
}  // namespace

// Listeners live in one table keyed by class; kept in the order added.
// Never destroyed: listener groups of static objects may still clear themselves at exit.
static std::unordered_map<std::type_index, std::vector<std::shared_ptr<void>>>& Table() {
    static auto* t = new std::unordered_map<std::type_index, std::vector<std::shared_ptr<void>>>();
    return *t;
}

void EventBus::Initialize() { State().initialized = true; }
bool EventBus::IsInitialized() { return State().initialized; }

void EventBus::Add(std::type_index type, Listener listener) {
    auto& list = Table()[type];
    for (auto& p : list) {
        auto* l = static_cast<Listener*>(p.get());
        if (l->owner == listener.owner && l->handlerKey == listener.handlerKey && !l->alive.expired()) return;
    }
    listener.serial = State().nextSerial++;
    list.push_back(std::make_shared<Listener>(std::move(listener)));
}

void EventBus::SendMessage(std::shared_ptr<IEventMessage> message) {
    if (!message) return;
    auto it = Table().find(typeid(*message));
    if (it == Table().end() || it->second.empty()) return;
    // The snapshot is taken now: a listener added during this delivery waits for the next send.
    const std::vector<std::shared_ptr<void>> snapshot = it->second;
    for (auto p = snapshot.rbegin(); p != snapshot.rend(); ++p) {
        auto* l = static_cast<Listener*>(p->get());
        if (l->removed || l->alive.expired()) continue;
        l->handler(message.get());
    }
}

void EventBus::RemoveGroup(const void* group) {
    for (auto& [type, list] : Table())
        std::erase_if(list, [group](auto& p) {
            auto* l = static_cast<Listener*>(p.get());
            if (l->group != group) return false;
            l->removed = true;  // a delivery in progress skips it
            return true;
        });
}

void EventBus::ResetForTests() {
    Table().clear();
    State().initialized = false;
}

size_t EventBus::ListenerCount(std::type_index type) {
    auto it = Table().find(type);
    return it == Table().end() ? 0 : it->second.size();
}

void EventGroup::RemoveAllListener() {
    EventBus::RemoveGroup(this);
}

}  // namespace engine
