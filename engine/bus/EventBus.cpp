#include "engine/bus/EventBus.h"

#include <algorithm>

#include "engine/core/Context.h"

namespace engine {
namespace {
// The bus of one context. Listeners live in one table keyed by class, kept in the order added.
struct BusState {
    uint64_t nextSerial = 1;
    std::unordered_map<std::type_index, std::vector<std::shared_ptr<void>>> table;
};
BusState& State() { return Context::Current().Get<BusState>(); }
std::unordered_map<std::type_index, std::vector<std::shared_ptr<void>>>& Table() { return State().table; }
}  // namespace

void EventBus::Initialize() { State(); }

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
    // Through a reference: clang warns on typeid of a dereferenced pointer expression.
    const IEventMessage& sent = *message;
    auto it = Table().find(typeid(sent));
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
    // A group may outlive its context (a component kept past the engine): nothing left to clear.
    BusState* bus = Context::HasCurrent() ? Context::Current().Find<BusState>() : nullptr;
    if (!bus) return;
    for (auto& [type, list] : bus->table)
        std::erase_if(list, [group](auto& p) {
            auto* l = static_cast<Listener*>(p.get());
            if (l->group != group) return false;
            l->removed = true;  // a delivery in progress skips it
            return true;
        });
}

size_t EventBus::ListenerCount(std::type_index type) {
    auto it = Table().find(type);
    return it == Table().end() ? 0 : it->second.size();
}

void EventGroup::RemoveAllListener() {
    EventBus::RemoveGroup(this);
}

}  // namespace engine
