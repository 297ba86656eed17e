#pragma once
#include <functional>
#include <memory>

#include "engine/core/Component.h"

namespace engine {

// Lists the UI component types by the names templates use, each with a maker of a new one.
void ForEachUiComponentType(const std::function<void(const char* typeName, std::function<std::shared_ptr<Component>()> make)>& fn);

}  // namespace engine
