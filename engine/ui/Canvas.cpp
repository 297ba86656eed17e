#include "engine/ui/Canvas.h"

#include "engine/ui/Screen.h"

namespace engine {

void Canvas::Awake() { GetNode()->SetSize({Screen::kReferenceWidth, Screen::kReferenceHeight}); }

}  // namespace engine
