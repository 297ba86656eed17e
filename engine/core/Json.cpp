// The one copy of nlohmann::json's code that every other file links to (Json.h).
#include "engine/core/Json.h"

#ifndef NDEBUG
BP_JSON_INSTANCES(template)
#endif
