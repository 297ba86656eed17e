/*
 * Keeps a context's services in two structures: a table indexed by type id for look-ups, and a
 * list in creation order that owns them. Adopting a service fills both, and destroying one empties
 * both. Contexts link to the one that was current before them, so nested contexts behave as a
 * stack.
 */
#include "engine/core/Context.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/StartupSettings.h"

namespace engine {
namespace {
Context* g_current = nullptr;
}

Context::Context() : Context(StartupSettings{}) {}

Context::Context(const StartupSettings& startup)
    : _startup(std::make_unique<const StartupSettings>(startup)), _previous(g_current) {
    g_current = this;
}

Context::~Context() {
    DestroyServices();
    if (g_current == this) g_current = _previous;
}

Context& Context::Current() {
    if (!g_current) {
        std::fputs("engine: no engine::Context exists. Did you create an Engine (or a Context) first?\n", stderr);
        std::abort();
    }
    return *g_current;
}

bool Context::HasCurrent() { return g_current != nullptr; }

size_t Context::NextTypeId() {
    static size_t next = 0;
    return next++;
}

void Context::Adopt(size_t id, void* raw, std::unique_ptr<Slot> owned) {
    if (id < _byType.size() && _byType[id]) {
        std::fputs("engine: a context service was made twice. Use Context::Get to reach the existing one.\n", stderr);
        std::abort();
    }
    // Ids are shared by all contexts, so a table may have gaps: id 5 in a table of 3 grows it to
    // 6, and the null entries between mean absent.
    if (id >= _byType.size()) _byType.resize(id + 1, nullptr);
    _byType[id] = raw;
    _order.push_back({id, std::move(owned)});
}

void Context::DropId(size_t id) {
    for (size_t i = _order.size(); i-- > 0;) {
        if (_order[i].id != id) continue;
        auto slot = std::move(_order[i].slot);
        _order.erase(_order.begin() + static_cast<std::ptrdiff_t>(i));
        _byType[id] = nullptr;
        slot.reset();
        return;
    }
}

void Context::DestroyServices() {
    // A service's destructor may still reach services made before it, never after it.
    while (!_order.empty()) {
        auto slot = std::move(_order.back().slot);
        const size_t id = _order.back().id;
        _order.pop_back();
        slot.reset();
        // Cleared only after the destructor has run, so the service can still be found while it
        // goes; DropId clears the entry first.
        _byType[id] = nullptr;
    }
}

}  // namespace engine
