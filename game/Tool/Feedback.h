#pragma once
#include "engine/core/Context.h"
#include "engine/core/StartupSettings.h"

// Whether screen fades and panel pop-ins play. The window always plays them; headless runs leave
// them out unless asked (--animate), so a scenario's screenshots show the settled screen.
struct Feedback {
    // The running game's choice (its start-up settings).
    static bool Animate() { return engine::Context::Current().Startup().animate; }
};
