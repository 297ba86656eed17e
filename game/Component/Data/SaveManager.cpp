/*
 * Reads and writes single values through the engine's key-value store. Each typed SaveData
 * overload sets its value and then saves the store, and the progress and switch writers go through
 * the integer one.
 */
#include "Component/Data/SaveManager.h"

#include <algorithm>

#include "Component/Data/GameData.h"
#include "engine/storage/KeyValueStore.h"

namespace {
// The highest level cleared so far.
constexpr const char* PassKey = "pass";

engine::KeyValueStore& Store() { return engine::KeyValueStore::Instance(); }
}  // namespace

void SaveManager::SaveData(const std::string& key, std::int32_t value) {
    Store().SetInt(key, value);
    Store().Save();
}

void SaveManager::SaveData(const std::string& key, float value) {
    Store().SetFloat(key, value);
    Store().Save();
}

void SaveManager::SaveData(const std::string& key, const std::string& value) {
    Store().SetString(key, value);
    Store().Save();
}

void SaveManager::SaveData(const std::string& key, const char* value) {
    // The explicit std::string selects the string overload; passing the pointer on would call this
    // function again without end. Null is stored as empty text.
    SaveData(key, std::string(value ? value : ""));
}

std::int32_t SaveManager::LoadDataInt(const std::string& key) { return Store().GetInt(key, 0); }

float SaveManager::LoadDataFloat(const std::string& key) { return Store().GetFloat(key, 0.0f); }

std::string SaveManager::LoadDataString(const std::string& key) { return Store().GetString(key, ""); }

void SaveManager::SavePassData(std::int32_t value) {
    // Compares with the clamped progress: with 5 stored, 3 and 5 write nothing while 6 is saved.
    if (LoadPassData() < value) SaveData(PassKey, value);
}

std::int32_t SaveManager::LoadPassData() {
    // A damaged or hand-edited store may hold anything; the nearest level keeps the select usable.
    return std::clamp(LoadDataInt(PassKey), std::int32_t{0}, PassCount);
}

void SaveManager::InitPassData() { SaveData(PassKey, std::int32_t{0}); }

// Reads with a default of 1, because LoadDataInt's default of 0 would turn an unsaved switch off.
bool SaveManager::LoadSwitch(const std::string& key) { return Store().GetInt(key, 1) != 0; }

void SaveManager::SaveSwitch(const std::string& key, bool on) { SaveData(key, std::int32_t{on ? 1 : 0}); }
