#pragma once
#include <SDL.h>

#include <cstdint>

#include "engine/platform/Platform.h"

namespace engine {

// A portrait window that keeps the reference aspect and fits the display (90% of the usable
// height), or has an exact size when asked. The draw step draws every frame with a vsync
// renderer; the loop shows it with Present.
class SdlWindowPlatform : public Platform {
public:
    // width/height 0: fit the display.
    explicit SdlWindowPlatform(int width = 0, int height = 0, const char* title = "BrainPass");
    ~SdlWindowPlatform() override;

    // False when no window could be made (logged).
    bool Ok() const { return _window != nullptr && SdlRenderer() != nullptr; }

    void PumpEvents() override;
    void Present() override;
    bool Screenshot(const std::string& path) override;
    void SetWindowSize(int width, int height) override;
    void WaitForNextFrame() override;

    // The window size that fits the display for the reference aspect.
    static void FitToDisplay(int& width, int& height);

protected:
    void DrawStep() override;

private:
    void UpdateScreenSize();

    SDL_Window* _window = nullptr;
    uint64_t _frameStart = 0;
    bool _video = false;
    bool _drawn = false;  // the draw step painted: Present shows it
};

}  // namespace engine
