#pragma once

// Whether screen fades and panel pop-ins play. The window always plays them; headless runs leave
// them out unless asked (--animate), so a scenario's screenshots show the settled screen.
struct Feedback {
    static inline bool Animate = true;
};
