#include "engine/ui/Damage.h"

#include <algorithm>

namespace engine {
namespace {
bool SameHashes(const DrawList& a, const DrawList& b, size_t count) {
    return std::equal(a.items.begin(), a.items.begin() + static_cast<std::ptrdiff_t>(count), b.items.begin(),
                      [](const DrawItem& x, const DrawItem& y) { return x.hash == y.hash; });
}

// The damage of two lists of the same frame key on a target that keeps its pixels.
SDL_Rect Differences(const DrawList& last, const DrawList& now, size_t& onTop) {
    const auto& a = last.items;
    const auto& b = now.items;
    SDL_Rect damage{};
    if (a.size() < b.size() && SameHashes(last, now, a.size())) {
        // Only added on top (a panel with its dimmed backdrop coming up): the target already
        // holds the frame below them.
        onTop = a.size();
        for (size_t i = onTop; i < b.size(); ++i) damage = rect::Union(damage, b[i].bounds);
        return rect::Intersect(damage, now.screen);
    }
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head].hash == b[head].hash) ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail].hash == b[b.size() - 1 - tail].hash) ++tail;
    if (a.size() == b.size()) {
        for (size_t i = head; i < a.size() - tail; ++i)
            if (a[i].hash != b[i].hash) damage = rect::Union(damage, rect::Union(a[i].bounds, b[i].bounds));
    } else {
        for (size_t i = head; i < a.size() - tail; ++i) damage = rect::Union(damage, a[i].bounds);
        for (size_t i = head; i < b.size() - tail; ++i) damage = rect::Union(damage, b[i].bounds);
    }
    damage = rect::Intersect(damage, now.screen);
    // A draw that must be painted whole grows the area to all of it (on screen), until no draw
    // is cut by its edge. One under an opaque cover of the whole area is not painted at all.
    for (bool grew = !rect::Empty(damage); grew;) {
        grew = false;
        size_t hidden = b.size();
        while (hidden > 0 && !rect::Contains(b[hidden - 1].cover, damage)) --hidden;
        for (size_t i = hidden > 0 ? hidden - 1 : 0; i < b.size(); ++i) {
            const DrawItem& it = b[i];
            if (!it.whole) continue;
            const SDL_Rect on = rect::Intersect(it.bounds, now.screen);
            if (rect::Empty(on) || !rect::Overlap(on, damage) || rect::Contains(damage, on)) continue;
            damage = rect::Union(damage, on);
            grew = true;
        }
    }
    return damage;
}
}  // namespace

Damage ComputeDamage(const DrawList& last, const DrawList& now, DamageTarget target) {
    Damage d;
    const bool sameKey = now.frameKey == last.frameKey;
    if (target != DamageTarget::Lost && sameKey && now.items.size() == last.items.size() && SameHashes(last, now, now.items.size()))
        return d;  // nothing changed: nothing painted, on every target
    size_t onTop = 0;
    d.rect = target != DamageTarget::Keeps || !sameKey ? now.screen : Differences(last, now, onTop);
    if (d.Empty()) return d;
    // Occlusion: the topmost opaque cover of the whole area hides what is under it.
    bool covered = false;
    for (size_t i = now.items.size(); i-- > 0;)
        if (rect::Contains(now.items[i].cover, d.rect)) {
            d.firstVisible = i;
            covered = true;
            break;
        }
    if (onTop > 0) {
        d.firstVisible = covered ? std::max(d.firstVisible, onTop) : onTop;
        covered = true;  // by the last frame's picture
    }
    d.clear = !covered;
    return d;
}

}  // namespace engine
