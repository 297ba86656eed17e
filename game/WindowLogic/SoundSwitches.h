#pragma once
#include "engine/core/Component.h"

// The music and sound toggles of the home window: "MusicButton" and "SoundButton" below its node,
// each with a child "Text". A tap flips the switch in the store and tells the sound player.
class SoundSwitches : public engine::Component {
public:
    void Awake() override;
    void OnEnable() override;

    void OnClickMusic();
    void OnClickSound();

    // Labels and colours from the stored switches.
    void Refresh();

private:
    void Flip(const char* key);
};
