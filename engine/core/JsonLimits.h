#pragma once
#include <cstddef>
#include <string_view>

#include "engine/core/Json.h"

namespace engine {

// Arrays and objects nested deeper than this are refused before the JSON library sees them:
// every walk over a document (copying it, comparing it, reading a template) recurses, and a few
// hundred kilobytes of brackets would otherwise run the stack out. Our deepest file is ~20.
constexpr int kMaxJsonNesting = 256;

// Offset of the '[' or '{' (outside strings) that opens a level deeper than maxNesting, or npos.
std::size_t FindTooDeepJson(std::string_view text, int maxNesting = kMaxJsonNesting);

// Parses without exceptions; a document nested too deep reads as invalid (is_discarded()), like
// any other text that is not JSON.
nlohmann::json ParseBoundedJson(std::string_view text);

}  // namespace engine
