#pragma once
#include <string>

#include "Synth.h"

namespace soundgen {

constexpr std::uint32_t kSampleRate = 22050;

// Background music: sixteen bars at 96 beats a minute (40 s), a looping track: the tails of the
// last bar sound over the first, so the loop has no seam. overrun is set when some note could
// not be heard whole.
Track MakeBgm(bool& overrun);
// A short soft pop for button taps (60 ms).
Track MakeClick();
// A rising C major arpeggio that lands on a ringing chord (about 1.1 s).
Track MakeWin();

}  // namespace soundgen
