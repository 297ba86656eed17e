// engine_ui: what is drawn and touched. The canvas and its widgets (image, text, button, mask,
// grid layout, line), their draw order, pointer routing and ray casts, text layout, the
// renderer with its texture cache and the rasterised-sprite disk cache.
//
// Options: the sprite cache folder (StartupSettings::rasterCacheFolder); the texture budget
//   (TextureCache::SetBudget); the clear colour (Renderer).
// Depends on: engine_core, engine_bus, engine_storage, engine_tween, engine_input; SDL2,
//   SDL_image (SVG and PNG), SDL_ttf.
#pragma once

namespace engine {

class ComponentRegistry;

// Adds the UI component types under the names templates use; types already there are kept.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
