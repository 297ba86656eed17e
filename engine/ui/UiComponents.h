#pragma once

namespace engine {

class ComponentRegistry;

// Adds the UI component types under the names templates use; types already there are kept.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
