#pragma once
#include <set>
#include <string_view>

namespace packer {

// Adds every code point of a UTF-8 text to out. False on malformed UTF-8 (overlong forms,
// surrogates, values past U+10FFFF, cut sequences); out then holds the points before the fault.
bool AddCodePoints(std::string_view text, std::set<char32_t>& out);

}  // namespace packer
