#pragma once
#include <string>

#include "Synth.h"

namespace soundgen {

constexpr std::uint32_t kSampleRate = 22050;

// Background music: four bars of C - G - Am - F at 96 beats a minute (10 s). Every note has
// died away before the end and nothing sounds at the start, so the clip loops without a seam.
// overrun is set when some note would be cut by the end of the loop.
Track MakeBgm(bool& overrun);
// A short soft pop for button taps (60 ms).
Track MakeClick();
// A rising C major arpeggio that lands on a ringing chord (about 1.1 s).
Track MakeWin();

}  // namespace soundgen
