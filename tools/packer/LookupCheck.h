#pragma once
#include <string>

#include "engine/core/Json.h"

namespace packer {

// Instantiates the template once, with the game's components, in an engine of its own, as the
// game would; refuses it when a component's set-up logs a node or button it looks up as missing
// (a renamed node). `error` reads "<file>: <the logged line>".
bool CheckGameLookups(const nlohmann::json& tmpl, const std::string& file, std::string& error);

}  // namespace packer
