// In this file:
//   key spelling        IsValidUtf8, ToHex, FromHex (keys that are not UTF-8 are kept as hex)
//   entries             ParseEntry, WriteEntry (one typed value of store.json)
//   the store           Open, Close, Instance, the typed getters and setters
//   reading             Load, SetUnreadable, SetDamaged (a bad file is kept aside, never lost)
//   writing             Save (a temporary file, synced, renamed over the old one)
#include "engine/storage/KeyValueStore.h"

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Context.h"
#include "engine/core/Json.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"

namespace engine {

namespace {
// The shared store of the current context; replaced by Open.
struct StoreSlot {
    // Null until Open and again after Close; dropping it runs the destructor, which saves pending
    // changes.
    std::unique_ptr<KeyValueStore> store;
};
// Returns the pointer by reference so that Open can reset and refill it in place.
std::unique_ptr<KeyValueStore>& Shared() { return Context::Current().Get<StoreSlot>().store; }
}  // namespace

namespace {

using Json = nlohmann::json;

// Save writes this number and Load accepts no other, so raising it makes existing files count as
// damaged unless Load learns to read them.
constexpr int FileVersion = 1;
// Appended to the full path, so the temporary file sits in the same folder as the store and rename
// can swap it in within one file system.
constexpr const char* TmpSuffix = ".tmp";

// Strict UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF): the same rule the JSON
// library applies when it writes, so text that passes here can never make a dump throw.
bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    // Whether the byte at this position exists and lies in [lo, hi]. The bounds test makes a
    // sequence cut off by the end of the text fail instead of reading past it.
    auto cont = [&](std::size_t at, unsigned char lo, unsigned char hi) {
        if (at >= n) return false;
        const auto c = static_cast<unsigned char>(s[at]);
        return c >= lo && c <= hi;
    };
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            i += 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // Two-byte form: C3 A9 passes, C3 41 fails. Leads C0 and C1 are excluded because they
            // could only spell ASCII the long way.
            if (!cont(i + 1, 0x80, 0xBF)) return false;
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            // Only the second byte has a narrowed range. After E0 it starts at A0, as E0 80 80
            // would be an overlong zero; after ED it stops at 9F, as ED A0 80 would be the
            // surrogate U+D800.
            const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
            if (!cont(i + 1, lo, hi) || !cont(i + 2, 0x80, 0xBF)) return false;
            i += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // The same narrowing for four bytes: F0 needs 90 or more to rule out overlongs, and F4
            // stops at 8F because F4 8F BF BF is U+10FFFF, the last code point.
            const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
            const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
            if (!cont(i + 1, lo, hi) || !cont(i + 2, 0x80, 0xBF) || !cont(i + 3, 0x80, 0xBF)) return false;
            i += 4;
        } else {
            // A continuation byte with no lead, or a lead that no valid sequence starts with (C0,
            // C1, F5 and up).
            return false;
        }
    }
    return true;
}

// Two lowercase digits per byte, high half first: the bytes FF 41 become "ff41". FromHex reverses
// it.
std::string ToHex(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        // char may be signed; without the cast a byte such as FF would shift to a negative index
        // into Digits.
        const auto c = static_cast<unsigned char>(ch);
        out += Digits[c >> 4];
        out += Digits[c & 0x0F];
    }
    return out;
}

// Takes digits of either case, though ToHex writes lowercase. An odd length or a foreign character
// gives nullopt; empty input gives an empty string, which is a valid key or value.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]);
        const int lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>((hi << 4) | lo);
    }
    return out;
}

std::string ErrnoText(int err) { return std::strerror(err); }

// The UTC time without colons or spaces, for use in a file name. It resolves to one second only,
// so SetDamaged adds a counter when names clash.
std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Reads one stored entry; nullopt when its shape or type is not one this store writes.
std::optional<std::variant<std::int32_t, float, std::string>> ParseEntry(const Json& entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto type = entry.find("type");
    if (type == entry.end() || !type->is_string()) return std::nullopt;
    const std::string& kind = type->get_ref<const std::string&>();
    const auto value = entry.find("value");

    if (kind == "int") {
        if (value == entry.end()) return std::nullopt;
        // Tested before the signed case because is_number_integer is also true for unsigned
        // numbers. Read as int64, 18446744073709551615 would turn into -1 and pass the range
        // check.
        if (value->is_number_unsigned()) {
            const auto v = value->get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
            return static_cast<std::int32_t>(v);
        }
        if (value->is_number_integer()) {
            const auto v = value->get<std::int64_t>();
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
            return static_cast<std::int32_t>(v);
        }
        return std::nullopt;
    }
    if (kind == "float") {
        if (value == entry.end()) return std::nullopt;
        // Any JSON number will do, so a whole number such as 1 reads as 1.0f.
        if (value->is_number()) {
            const double v = value->get<double>();
            // Converting an out-of-range double to float is undefined; such a file is not ours.
            if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
            return static_cast<float>(v);
        }
        // The three spellings WriteEntry uses for floats that have no JSON number; other text is
        // rejected.
        if (value->is_string()) {
            const std::string& s = value->get_ref<const std::string&>();
            if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
            if (s == "inf") return std::numeric_limits<float>::infinity();
            if (s == "-inf") return -std::numeric_limits<float>::infinity();
        }
        return std::nullopt;
    }
    if (kind == "string") {
        // "value" takes precedence: if it is present but not text, the entry is malformed even
        // when "hex" is there too.
        if (value != entry.end()) {
            if (!value->is_string()) return std::nullopt;
            return value->get<std::string>();
        }
        const auto hex = entry.find("hex");
        if (hex == entry.end() || !hex->is_string()) return std::nullopt;
        auto bytes = FromHex(hex->get_ref<const std::string&>());
        if (!bytes) return std::nullopt;
        return std::move(*bytes);
    }
    return std::nullopt;
}

// The inverse of ParseEntry: whatever this writes must be accepted there, or a single entry would
// make the whole file count as damaged on the next load.
Json WriteEntry(const std::variant<std::int32_t, float, std::string>& value) {
    Json entry = Json::object();
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        entry["type"] = "int";
        entry["value"] = *i;
    } else if (const auto* f = std::get_if<float>(&value)) {
        entry["type"] = "float";
        // The JSON library would dump a NaN or infinity as null, which ParseEntry refuses, so
        // these are written as text.
        if (std::isnan(*f))
            entry["value"] = "nan";
        else if (std::isinf(*f))
            entry["value"] = *f > 0 ? "inf" : "-inf";
        else
            entry["value"] = static_cast<double>(*f);  // float -> double is exact, and so is the way back
    } else {
        const auto& s = std::get<std::string>(value);
        entry["type"] = "string";
        // Dumping text that is not valid UTF-8 throws, so such bytes go out as hex under another
        // name, which also tells ParseEntry to decode them.
        if (IsValidUtf8(s))
            entry["value"] = s;
        else
            entry["hex"] = ToHex(s);
    }
    return entry;
}

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path dataDir) : _dataDir(std::move(dataDir)) {
    // An empty path would make FilePath work relative to the current folder, but Save could not
    // open "" to sync it; "." names the same folder.
    if (_dataDir.empty()) _dataDir = ".";
    Load();
}

KeyValueStore::~KeyValueStore() {
    // A store that was only read writes nothing on the way out. After a failed Save _dirty is
    // still set, so this is one more attempt.
    if (_dirty) Save();
}

void KeyValueStore::Open(const std::filesystem::path& dataDir) {
    // The old store saves itself before the new one reads, so reopening one folder keeps changes.
    Shared().reset();
    // Kept apart from the reset above: a plain assignment would construct the new store, and so
    // read the file, before the old one was destroyed and saved.
    Shared() = std::make_unique<KeyValueStore>(dataDir);
}

void KeyValueStore::Close() {
    // Does nothing without a current context or a slot, so a second Close is harmless.
    if (Context::HasCurrent())
        if (auto* slot = Context::Current().Find<StoreSlot>()) slot->store.reset();
}

KeyValueStore& KeyValueStore::Instance() {
    assert(Shared() && "KeyValueStore::Instance() before Open(). Call KeyValueStore::Open(DataFolder::Resolve(...)) at start-up.");
    // Reached in builds where assert is compiled out; there a missing Open falls back to the
    // default folder.
    if (!Shared()) {
        Log::Error("store", "used before KeyValueStore::Open(); opening the default data folder");
        Open(DataFolder::Resolve(std::nullopt));
    }
    return *Shared();
}

std::int32_t KeyValueStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    // get_if yields null for another type, so nothing is converted: GetInt on a key set by
    // SetFloat returns the default.
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void KeyValueStore::SetInt(const std::string& key, std::int32_t value) {
    // Assignment replaces the type as well as the value, so an int set over a text drops the text.
    // _dirty is raised even when the value is unchanged.
    _values[key] = value;
    _dirty = true;
}

void KeyValueStore::SetFloat(const std::string& key, float value) {
    _values[key] = value;
    _dirty = true;
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) {
    _values[key] = value;
    _dirty = true;
}

// True whatever the type, so a key can exist while a getter of another type still returns its
// default.
bool KeyValueStore::HasKey(const std::string& key) const { return _values.count(key) != 0; }

void KeyValueStore::Load() {
    _values.clear();
    _dirty = false;
    const std::filesystem::path file = FilePath();
    // A save cut short by a kill leaves its temporary file; it never holds the store.
    const std::string tmp = file.string() + TmpSuffix;
    struct stat tmpStat {};
    if (::lstat(tmp.c_str(), &tmpStat) == 0) {
        // A folder under that name would refuse every save: an empty one goes, any other is named.
        if (!S_ISDIR(tmpStat.st_mode))
            ::unlink(tmp.c_str());
        else if (::rmdir(tmp.c_str()) != 0)
            Log::Warning("store", "a folder " + tmp + " is in the way of every save (" + ErrnoText(errno) +
                                      "); progress will not be saved until it is removed");
    }

    // Non-blocking, so a FIFO in its place cannot hold start-up; the kind is checked before any read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return;  // fresh installation
        SetUnreadable("cannot be opened: " + ErrnoText(err));
        return;
    }
    std::string text;
    std::string failure;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        SetUnreadable("cannot be examined: " + ErrnoText(err));
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        failure = "is not a regular file";
    } else if (static_cast<std::uint64_t>(st.st_size) > MaxFileBytes) {
        failure = "is larger than " + std::to_string(MaxFileBytes) + " bytes";
    } else {
        // Read one byte past the limit so a file that grew after fstat is still caught.
        text.resize(MaxFileBytes + 1);
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0) {
                if (errno == EINTR) continue;
                const int err = errno;
                ::close(fd);
                // The progress may still be in there: report it, and leave the file alone.
                SetUnreadable("cannot be read: " + ErrnoText(err));
                return;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
        if (failure.empty() && got > MaxFileBytes)
            failure = "is larger than " + std::to_string(MaxFileBytes) + " bytes";
    }
    ::close(fd);
    if (!failure.empty()) {
        SetDamaged(failure);
        return;
    }
    if (text.empty()) {
        SetDamaged("is empty");
        return;
    }

    Json doc;
    try {
        doc = ParseBoundedJson(text);
    } catch (const std::exception&) {
        doc = Json(Json::value_t::discarded);
    }
    if (doc.is_discarded()) {
        SetDamaged("is not valid JSON");
        return;
    }
    if (!doc.is_object()) {
        SetDamaged("is not a JSON object");
        return;
    }
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<std::int64_t>() != FileVersion) {
        SetDamaged("has no version " + std::to_string(FileVersion));
        return;
    }

    std::map<std::string, Value> loaded;
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) {
        SetDamaged("has no \"values\" object");
        return;
    }
    for (const auto& [key, entry] : values->items()) {
        auto value = ParseEntry(entry);
        if (!value) {
            std::string shown = Json(key).dump();  // quoted and escaped, so the log stays one line
            if (shown.size() > 64) shown = shown.substr(0, 60) + "...\"";
            SetDamaged("has a malformed value under the key " + shown);
            return;
        }
        loaded[key] = std::move(*value);
    }
    if (const auto hexValues = doc.find("hexValues"); hexValues != doc.end()) {
        if (!hexValues->is_object()) {
            SetDamaged("has a \"hexValues\" that is not an object");
            return;
        }
        for (const auto& [hexKey, entry] : hexValues->items()) {
            auto key = FromHex(hexKey);
            auto value = ParseEntry(entry);
            if (!key || !value) {
                SetDamaged("has a malformed entry in \"hexValues\"");
                return;
            }
            loaded[std::move(*key)] = std::move(*value);
        }
    }
    _values = std::move(loaded);
}

void KeyValueStore::SetUnreadable(const std::string& reason) {
    // Nothing lowers this flag again, so saving stays blocked for the life of this object; only a
    // new store tries the file again.
    _unreadable = true;
    Log::Warning("store", "store file " + FilePath().string() + " " + reason +
                              "; starting from defaults and leaving it in place; nothing will be saved over it");
}

// Unlike SetUnreadable this sets no flag, so later saves go ahead. The map is still empty at this
// point because Load fills it last.
void KeyValueStore::SetDamaged(const std::string& reason) {
    const std::filesystem::path file = FilePath();
    // Keep the bad file for a look later; the next Save writes a fresh one in its place.
    const std::string base = file.string() + ".damaged-" + UtcStamp();
    std::filesystem::path kept = base;
    std::error_code ec;
    // symlink_status counts a dangling link as a taken name. A second damaged file within the same
    // second gets "-1" after the stamp, the next "-2".
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(kept, ec)) && n < 1000; ++n)
        kept = base + "-" + std::to_string(n);
    // Sets ec afresh, so the message below reports the rename and not the name search.
    std::filesystem::rename(file, kept, ec);
    std::string line = "store file " + file.string() + " " + reason + "; starting from defaults; ";
    if (ec)
        line += "could not keep a copy (" + ec.message() + ")";
    else
        line += "kept it as " + kept.string();
    Log::Warning("store", line);
}

bool KeyValueStore::Save() {
    const std::filesystem::path file = FilePath();
    if (_unreadable) {
        Log::Warning("store", "not saving " + file.string() + ": it could not be read when opened, and saving would replace it");
        return false;
    }
    std::string text;
    try {
        Json values = Json::object();
        Json hexValues = Json::object();
        for (const auto& [key, value] : _values) {
            if (IsValidUtf8(key))
                values[key] = WriteEntry(value);
            else
                hexValues[ToHex(key)] = WriteEntry(value);
        }
        Json doc = {{"version", FileVersion}, {"values", std::move(values)}};
        if (!hexValues.empty()) doc["hexValues"] = std::move(hexValues);
        text = doc.dump(2);
        text += '\n';
    } catch (const std::exception& e) {
        Log::Warning("store", "could not write " + file.string() + ": " + e.what());
        return false;
    }
    // A file this large would read back as damaged; keep the last good file instead.
    if (text.size() > MaxFileBytes) {
        Log::Warning("store", "not saving " + file.string() + ": " + std::to_string(text.size()) +
                                  " bytes is over the limit of " + std::to_string(MaxFileBytes));
        return false;
    }

    // Write beside, make it durable, then swap it in: a crash at any point leaves either the
    // old or the new file under the real name.
    const std::filesystem::path tmp = file.string() + TmpSuffix;
    auto fail = [&](const std::string& what, int err) {
        Log::Warning("store", "could not write " + file.string() + ": " + what + ": " + ErrnoText(err));
        return false;
    };
    // Exclusive and not through a link: whatever already sits under the temporary name (a
    // leftover, or a link planted there) is removed, never written through nor renamed in.
    std::string why;
    const int fd = CreateFreshFile(tmp, why, 0600);
    if (fd < 0) {
        Log::Warning("store", "could not write " + file.string() + ": " + why);
        return false;
    }
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("write " + tmp.string(), err);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail("close " + tmp.string(), err);
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail("rename " + tmp.string(), err);
    }
    // The rename itself is only durable once the folder is synced.
    const int dirFd = ::open(_dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return fail("open folder " + _dataDir.string(), errno);
    const bool synced = ::fsync(dirFd) == 0;
    const int err = errno;
    ::close(dirFd);
    if (!synced) return fail("sync folder " + _dataDir.string(), err);
    // A page whose browser storage fails keeps the file only until the tab closes: not a save.
    if (!DataFolder::Persist()) {
        Log::Warning("store", "could not keep " + file.string() + ": the browser's storage is unavailable");
        return false;
    }
    _dirty = false;
    ++_saveCount;
    return true;
}

}  // namespace engine
