#pragma once
#include <cstdint>
#include <string>

// The player's progress and plain saved values, kept in the engine's persistent store.
// Every write is flushed to disk before the call returns.
class SaveManager {
public:
    SaveManager() = delete;

    // Shown once a session, over everything, when a save fails.
    static constexpr const char* kSaveFailedText = "进度无法保存";

    static void SaveData(const std::string& key, std::int32_t value);
    static void SaveData(const std::string& key, float value);
    static void SaveData(const std::string& key, const std::string& value);
    // A string literal is text, not a pointer that would convert to something else.
    static void SaveData(const std::string& key, const char* value);

    // The value under key, or 0 / 0.0 / "" when absent or stored as another type.
    static std::int32_t LoadDataInt(const std::string& key);
    static float LoadDataFloat(const std::string& key);
    static std::string LoadDataString(const std::string& key);

    // Raises the stored progress to value; a value not above it writes nothing at all.
    static void SavePassData(std::int32_t value);
    // The highest level cleared so far, 0 on a fresh installation; a stored value outside
    // 0..PassCount reads as the nearer end.
    static std::int32_t LoadPassData();
    // Resets the progress to 0.
    static void InitPassData();

    // The music and sound switches, each under its own key (1 on, 0 off).
    static constexpr const char* MusicKey = "music";
    static constexpr const char* SoundKey = "sound";
    // A switch is on unless it was stored off: absent, or stored as another type, reads as on.
    static bool LoadSwitch(const std::string& key);
    static void SaveSwitch(const std::string& key, bool on);
};
