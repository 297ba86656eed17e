#pragma once
#include "engine/core/Context.h"

// Whether screen fades and panel pop-ins play. The window always plays them; headless runs leave
// them out unless asked (--animate), so a scenario's screenshots show the settled screen.
struct Feedback {
    // The running game's choice (held by the engine's context).
    static bool& Animate() { return engine::Context::Current().Get<Feedback>()._animate; }

    bool _animate = true;
};
