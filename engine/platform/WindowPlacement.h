#pragma once
#include <filesystem>
#include <optional>

namespace engine {

// Where the player left the window: its position and normal (not maximised) size in screen
// points, and whether it was maximised. Kept as a small JSON file in the data folder:
//   {"version": 1, "x": 100, "y": 80, "width": 540, "height": 1188, "maximized": false}
struct WindowPlacement {
    static constexpr const char* FileName = "window.json";

    int x = 0, y = 0;
    int width = 0, height = 0;
    bool maximized = false;

    // The stored placement; nullopt when the file is absent, damaged, or holds sizes no window
    // can have (logged, except absence). Never throws.
    static std::optional<WindowPlacement> Load(const std::filesystem::path& file);
    // The same placement made to fit a display's usable area (position and size in the same
    // points): no larger than the area and wholly inside it, so a window saved on a monitor that
    // is gone, or absurdly large, opens where it can be seen. An empty area changes nothing.
    WindowPlacement FittedInto(int areaX, int areaY, int areaWidth, int areaHeight) const;
    // Writes it crash-safe (a temporary file renamed over the old one). False and logged on failure.
    bool Save(const std::filesystem::path& file) const;
};

}  // namespace engine
