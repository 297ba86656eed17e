#include "engine/ui/Damage.h"

#include <algorithm>

namespace engine {
namespace {
bool SameHashes(const DrawList& a, const DrawList& b, size_t count) {
    return std::equal(a.items.begin(), a.items.begin() + static_cast<std::ptrdiff_t>(count), b.items.begin(),
                      [](const DrawItem& x, const DrawItem& y) { return x.hash == y.hash; });
}

// A draw that must be painted whole grows the area to all of it (on screen), until no draw is
// cut by its edge. One under an opaque cover of the whole area is not painted at all.
SDL_Rect GrowOverWhole(const DrawList& now, SDL_Rect damage) {
    const auto& b = now.items;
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

// The parts of `area` outside `hole`: up to four disjoint rectangles (bands above and below it,
// the sides between them).
size_t Subtract(const SDL_Rect& area, const SDL_Rect& hole, std::array<SDL_Rect, 4>& out) {
    const SDL_Rect h = rect::Intersect(area, hole);
    if (rect::Empty(h)) {
        out[0] = area;
        return rect::Empty(area) ? 0 : 1;
    }
    size_t n = 0;
    const auto add = [&](SDL_Rect r) {
        if (!rect::Empty(r)) out[n++] = r;
    };
    add({area.x, area.y, area.w, h.y - area.y});
    add({area.x, h.y + h.h, area.w, area.y + area.h - (h.y + h.h)});
    add({area.x, h.y, h.x - area.x, h.h});
    add({h.x + h.w, h.y, area.x + area.w - (h.x + h.w), h.h});
    return n;
}

// Draws added on top of the last frame's, some of which changed: the change is painted in full
// (grown over draws painted whole), the rest of the added draws' area over the picture already
// there, in pieces none of which cuts an added draw painted whole. False when nothing is left
// for the pieces.
bool AddedOverAChange(const DrawList& last, const DrawList& now, Damage& d) {
    const auto& a = last.items;
    const auto& b = now.items;
    const size_t n = a.size();
    SDL_Rect changed{}, added{};
    for (size_t i = 0; i < n; ++i)
        if (a[i].hash != b[i].hash) changed = rect::Union(changed, rect::Union(a[i].bounds, b[i].bounds));
    for (size_t i = n; i < b.size(); ++i) added = rect::Union(added, b[i].bounds);
    changed = rect::Intersect(changed, now.screen);
    added = rect::Intersect(added, now.screen);
    if (rect::Empty(changed)) return false;
    std::array<SDL_Rect, 4> pieces{};
    size_t count = 0;
    for (bool grew = true; grew;) {
        grew = false;
        changed = GrowOverWhole(now, changed);
        count = Subtract(added, changed, pieces);
        for (size_t i = n; i < b.size() && !grew; ++i) {
            if (!b[i].whole) continue;
            const SDL_Rect on = rect::Intersect(b[i].bounds, now.screen);
            if (rect::Empty(on) || rect::Contains(changed, on)) continue;
            if (std::any_of(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(count), [&](const SDL_Rect& p) { return rect::Contains(p, on); }))
                continue;
            changed = rect::Union(changed, on);
            grew = true;
        }
    }
    if (count == 0) return false;
    d.rect = changed;
    d.overs = count;
    for (size_t k = 0; k < count; ++k) {
        // Over the picture already there, unless an added draw covers the piece opaquely.
        size_t first = n;
        for (size_t i = b.size(); i-- > n;)
            if (rect::Contains(b[i].cover, pieces[k])) {
                first = i;
                break;
            }
        d.over[k] = {pieces[k], first};
    }
    return true;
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
    return GrowOverWhole(now, rect::Intersect(damage, now.screen));
}

// Occlusion: the topmost opaque cover of the whole area hides what is under it.
void Occlude(const DrawList& now, Damage& d, size_t onTop) {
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
}
}  // namespace

SDL_Rect Damage::Bounds() const {
    SDL_Rect all = rect;
    for (size_t k = 0; k < overs; ++k) all = rect::Union(all, over[k].rect);
    return all;
}

Damage ComputeDamage(const DrawList& last, const DrawList& now, DamageTarget target) {
    Damage d;
    const bool sameKey = now.frameKey == last.frameKey;
    if (target != DamageTarget::Lost && sameKey && now.items.size() == last.items.size() && SameHashes(last, now, now.items.size()))
        return d;  // nothing changed: nothing painted, on every target
    size_t onTop = 0;
    d.rect = target != DamageTarget::Keeps || !sameKey ? now.screen : Differences(last, now, onTop);
    if (d.Empty()) return d;
    if (target == DamageTarget::Keeps && sameKey && onTop == 0 && last.items.size() < now.items.size())
        if (Damage split; AddedOverAChange(last, now, split)) {
            Occlude(now, split, 0);
            return split;
        }
    Occlude(now, d, onTop);
    return d;
}

}  // namespace engine
