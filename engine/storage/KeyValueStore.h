// engine_storage: what the player keeps. The key-value store (store.json, written so that a
// crash never leaves half a file) and the data folder it lives in (DataFolder: the player's,
// one given on the command line, or a fresh temporary one).
//
// Options: the data folder (StartupSettings::dataFolder, --data-dir).
// Depends on: engine_core, SDL2 (the platform's preference folder), nlohmann/json.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

// The persistent key-value store: typed integer, float and text values under text keys,
// kept in one JSON file "store.json" inside a data folder.
//
// Keys are never file names; any byte string is a valid key. Each key holds one value of
// one type; a getter of another type sees the default, as if the key were absent.
//
// File shape (version 1):
//   {"version": 1,
//    "values":    {"pass": {"type": "int",    "value": 5},
//                  "vol":  {"type": "float",  "value": 0.5},
//                  "name": {"type": "string", "value": "abc"}},
//    "hexValues": {"ff41": {"type": "string", "hex": "c328"}}}
// "hexValues" holds keys that are not valid UTF-8, spelled as lowercase hex of their bytes;
// a text value that is not valid UTF-8 is written as {"type":"string","hex":"..."}.
// Floats that JSON cannot spell are written as the text "nan", "inf" or "-inf".
// Anything else (unreadable, not JSON, another shape or version, a value of the wrong type,
// larger than MaxFileBytes) is a damaged file: it is kept beside as
// "store.json.damaged-<UTC time>", one warning is logged, and the store starts from the
// defaults; the next Save writes a sound file again. Not a regular file (a folder, a FIFO) counts
// as damaged too. A file that exists but cannot be opened or read (permission denied, an I/O
// error) is not damaged: one warning is logged, it is left in place, the store reads as the
// defaults and every Save is refused, so the progress it may hold is never overwritten.
class KeyValueStore {
public:
    static constexpr std::size_t MaxFileBytes = 1024 * 1024;
    static constexpr const char* FileName = "store.json";

    // Loads dataDir/store.json (absent or damaged reads as empty) and removes a temporary file a
    // cut-short save left beside it. The folder must exist.
    explicit KeyValueStore(std::filesystem::path dataDir);
    // Saves changes not yet saved, as a quitting app would.
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Makes the shared store read dataDir; a store open before is saved and replaced,
    // so references from an earlier Instance() must not be kept across this call.
    static void Open(const std::filesystem::path& dataDir);
    // The shared store; Open must have been called at start-up.
    static KeyValueStore& Instance();
    // Saves and drops the shared store (at quit, and between tests).
    static void Close();

    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

    // Change the value in memory; Save makes it persistent.
    void SetInt(const std::string& key, std::int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    bool HasKey(const std::string& key) const;

    // Writes the whole store to disk, crash-safe: the file on disk is always either the
    // previous or the new content. The temporary file is created exclusively and never through a
    // link. Returns false (and logs why) if it could not.
    bool Save();
    // Saves that reached the disk since the store was opened.
    int SaveCount() const { return _saveCount; }

    const std::filesystem::path& DataDir() const { return _dataDir; }
    std::filesystem::path FilePath() const { return _dataDir / FileName; }

private:
    int _saveCount = 0;
    using Value = std::variant<std::int32_t, float, std::string>;

    void Load();
    void SetDamaged(const std::string& reason);
    void SetUnreadable(const std::string& reason);

    std::filesystem::path _dataDir;
    std::map<std::string, Value> _values;
    bool _dirty = false;
    bool _unreadable = false;  // the file is there but could not be read: never save over it

};

}  // namespace engine
