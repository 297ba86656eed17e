#pragma once
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/platform/Platform.h"

namespace engine {

// A portrait window that keeps the reference aspect and fits the display (90% of the usable
// height), or has an exact size when asked. It can be resized and maximised (the canvas stays
// fitted); F11 and Alt+Enter toggle full screen. The draw step draws every frame with a vsync
// renderer; the loop shows it with Present.
class SdlWindowPlatform : public Platform {
public:
    // width/height 0: fit the display.
    explicit SdlWindowPlatform(int width = 0, int height = 0, const char* title = "脑洞大闯关");
    ~SdlWindowPlatform() override;

    // False when no window could be made (logged).
    bool Ok() const { return _window != nullptr && SdlRenderer() != nullptr; }

    void PumpEvents() override;
    void Present() override;
    bool Screenshot(const std::string& path) override;
    void SetWindowSize(int width, int height) override;
    void WaitForNextFrame() override;
    // The last draw step painted something (a frame that changed nothing on screen did not).
    bool Painted() const { return _drawn; }
    // Sleeps until an event arrives or `seconds` have passed (infinity: until an event), but at
    // least to the next frame at the target rate. Returns the seconds slept. A page cannot
    // block: there it stops the browser's frame callback until an event or `seconds`, returns at
    // once, and returns the longest that sleep can last.
    double WaitForEvent(double seconds);

    // Empty when SDL can open a window someone can see; else one line saying why not (no video
    // driver starts, or only one that draws nowhere, such as "offscreen" or "dummy").
    static std::string DisplayProblem();
    // The class the window manager and the desktop's launcher know the window by (X11 WM_CLASS,
    // Wayland app id); a desktop entry's StartupWMClass names it. Set before the first window; a
    // class the user set in the environment is kept.
    static void SetWindowClass(const char* windowClass);

    // Puts the window where the file says the player left it (the size too, unless keepSize), and
    // writes the place back there when the window closes. A missing or damaged file, or a place
    // on no display any more, leaves the window where it is.
    void RememberPlacement(const std::filesystem::path& file, bool keepSize);
    // The window's icon from an SVG or PNG file; false (logged) if it cannot be read.
    bool SetIcon(const std::string& imageFile);
    void ToggleFullscreen();
    bool Fullscreen() const;

    // The window size that fits the display for the reference aspect.
    static void FitToDisplay(int& width, int& height);

protected:
    void DrawStep() override;

private:
    void UpdateScreenSize();
    // Keeps the last position and size the window had while neither maximised nor full screen.
    void NoteNormalPlacement();
    void SavePlacement();

    SDL_Window* _window = nullptr;
    uint64_t _frameStart = 0;
    bool _video = false;
    std::filesystem::path _placementFile;
    int _normalX = 0, _normalY = 0, _normalW = 0, _normalH = 0;
    bool _drawn = false;  // the draw step painted: Present shows it
};

}  // namespace engine
