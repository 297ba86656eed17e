/*
 * Decodes UTF-8 one sequence at a time, taking the length from the lead byte.
 */
#include "Utf8.h"

namespace packer {

bool AddCodePoints(std::string_view text, std::set<char32_t>& out) {
    size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int extra;
        char32_t cp;
        char32_t least;
        if (b0 < 0x80) {
            out.insert(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1, cp = b0 & 0x1F, least = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, cp = b0 & 0x0F, least = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, cp = b0 & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // A sequence needs extra + 1 bytes: with extra = 2 and two bytes left, 2 <= 2 refuses
        // before the loop reads past the end.
        if (text.size() - i <= static_cast<size_t>(extra)) return false;  // cut sequence
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // least catches overlong forms: C0 80 decodes to 0, below 0x80.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out.insert(cp);
        i += extra + 1;
    }
    return true;
}

}  // namespace packer
