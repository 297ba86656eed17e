/*
 * Blends a translucent colour into a 32-bit surface by replaying SDL's own blend. Fill asks Find
 * for the table of the surface's pixel format and colour; Find returns a kept one or measures a
 * new one on a scratch row. Fill then computes each byte with a multiply and an add if the table
 * proved linear, and otherwise looks each byte up.
 */
#include "engine/ui/BlendFill.h"

#include <cstring>

#include "engine/ui/TintPixels.h"

namespace engine {
namespace {
constexpr size_t kTables = 8;

bool Same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
}  // namespace

// The returned pointer aims into _tables, so it holds only until a later call adds a table. Null
// means the scratch row or its renderer could not be made.
const BlendFill::Table* BlendFill::Find(Uint32 format, SDL_Color color) {
    for (const Table& t : _tables)
        if (t.format == format && Same(t.color, color)) return &t;
    // SDL blends a row whose pixel i has every byte equal to i: that row is the table.
    SDL_Surface* row = SDL_CreateRGBSurfaceWithFormat(0, 256, 1, 32, format);
    if (!row) return nullptr;
    // The multiplication copies i into all four bytes, 0x12 becoming 0x12121212, so one fill
    // measures all four channels.
    for (Uint32 i = 0; i < 256; ++i) static_cast<Uint32*>(row->pixels)[i] = i * 0x01010101u;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(row);
    if (!r) {
        SDL_FreeSurface(row);
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, color.r, color.g, color.b, color.a);
    const SDL_Rect all{0, 0, 256, 1};
    SDL_RenderFillRect(r, &all);
    // SDL may queue draw commands, so the fill must be flushed before the pixels are read back.
    SDL_RenderFlush(r);
    Table t;
    t.format = format;
    t.color = color;
    for (int i = 0; i < 256; ++i) {
        const Uint32 p = static_cast<const Uint32*>(row->pixels)[i];
        for (int k = 0; k < 4; ++k) t.bytes[static_cast<size_t>(k)][static_cast<size_t>(i)] = static_cast<Uint8>(p >> (8 * k));
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(row);
    // SDL's blend of a byte v under the colour is v * (255 - alpha) / 255 plus the colour's
    // premultiplied byte: found from v = 0 and v = 255, then checked for every v.
    t.linear = true;
    // A channel reading 40 at v = 0 and 167 at v = 255 gives add 40 and mul 127. The first
    // mismatch ends both loops, leaving later channels unset, which is harmless as Fill reads mul
    // and add only when linear holds.
    for (size_t k = 0; k < 4 && t.linear; ++k) {
        t.add[k] = t.bytes[k][0];
        t.mul[k] = static_cast<Uint8>(t.bytes[k][255] - t.add[k]);
        for (unsigned v = 0; v < 256 && t.linear; ++v) t.linear = static_cast<Uint8>(MulDiv255(v, t.mul[k]) + t.add[k]) == t.bytes[k][v];
    }
    // Drops the table added longest ago, however recently it was used, since a hit does not
    // reorder the list.
    if (_tables.size() >= kTables) _tables.erase(_tables.begin());
    _tables.push_back(t);
    return &_tables.back();
}

// Does no clipping: a rect reaching outside the surface would write outside its pixels. Every
// false return comes before the first write, so the caller can still draw the fill another way.
bool BlendFill::Fill(SDL_Surface* target, const SDL_Rect& rect, SDL_Color color) {
    if (!target || target->format->BytesPerPixel != 4) return false;
    const Table* t = Find(target->format->format, color);
    if (!t) return false;
    if (rect.w <= 0 || rect.h <= 0) return true;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    if (t->linear) {
        const unsigned m0 = t->mul[0], m1 = t->mul[1], m2 = t->mul[2], m3 = t->mul[3];
        const Uint8 a0 = t->add[0], a1 = t->add[1], a2 = t->add[2], a3 = t->add[3];
        // Everything in locals: a store through a byte pointer could otherwise change them.
        Uint8* const pixels = static_cast<Uint8*>(target->pixels);
        const int pitch = target->pitch, bytes = rect.w * 4, x0 = rect.x * 4, y0 = rect.y, y1 = rect.y + rect.h;
        for (int y = y0; y < y1; ++y) {
            Uint8* p = pixels + y * pitch + x0;
            for (int i = 0; i < bytes; i += 4) {
                const unsigned v0 = p[i], v1 = p[i + 1], v2 = p[i + 2], v3 = p[i + 3];
                p[i] = static_cast<Uint8>(MulDiv255(v0, m0) + a0);
                p[i + 1] = static_cast<Uint8>(MulDiv255(v1, m1) + a1);
                p[i + 2] = static_cast<Uint8>(MulDiv255(v2, m2) + a2);
                p[i + 3] = static_cast<Uint8>(MulDiv255(v3, m3) + a3);
            }
        }
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        return true;
    }
    const auto& b0 = t->bytes[0];
    const auto& b1 = t->bytes[1];
    const auto& b2 = t->bytes[2];
    const auto& b3 = t->bytes[3];
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        // The pitch counts bytes, so the row is found before the cast; rect.x then counts whole
        // pixels.
        Uint32* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch) + rect.x;
        for (int x = 0; x < rect.w; ++x) {
            const Uint32 v = p[x];
            p[x] = Uint32{b0[v & 0xff]} | Uint32{b1[(v >> 8) & 0xff]} << 8 | Uint32{b2[(v >> 16) & 0xff]} << 16 |
                   Uint32{b3[v >> 24]} << 24;
        }
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return true;
}

}  // namespace engine
