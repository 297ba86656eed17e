/*
 * Gathers the update settings in layers: the defaults, then update.json from the built-in root,
 * then the startup values that are not empty, each overriding the one before. Current looks in the
 * Context first and builds the settings only when it holds none. A bad entry in the file is logged
 * and leaves the earlier value, so one mistake does not lose the rest.
 */
#include "engine/assets/UpdateSettings.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/Context.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/StartupSettings.h"

namespace engine {
namespace fs = std::filesystem;

UpdateSettings& UpdateSettings::Current() {
    Context& context = Context::Current();
    if (UpdateSettings* made = context.Find<UpdateSettings>()) return *made;
    return context.Emplace<UpdateSettings>(FromStartup(context.Startup()));
}

UpdateSettings UpdateSettings::FromStartup(const StartupSettings& startup) {
    UpdateSettings s;
    if (!startup.builtinRoot.empty()) ApplyFile(s, startup.builtinRoot / "update.json");
    if (!startup.updateUrl.empty()) s.url = startup.updateUrl;
    if (!startup.updatePublicKeyPem.empty()) s.publicKeyPem = startup.updatePublicKeyPem;
    // Without a data folder both folders keep their defaults.
    if (!startup.dataFolder.empty()) {
        s.cacheFolder = startup.dataFolder / "Updates";
        s.sessionFolder = startup.dataFolder / "WebSession";
    }
    return s;
}

bool UpdateSettings::ReadKeyFile(const fs::path& file, std::string& pem, std::string& error) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    // ec is tested first because the size means nothing after an error. A file of exactly 16384
    // bytes is still accepted.
    if (ec || size > 16 * 1024) {
        error = file.string() + (ec ? ": cannot be read" : ": too large for a key file");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    pem.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set without eof and ends up here.
    if (!in && !in.eof()) {
        error = file.string() + ": cannot be read";
        return false;
    }
    return true;
}

void UpdateSettings::ApplyFile(UpdateSettings& s, const fs::path& file) {
    std::error_code ec;
    // The file is optional, so its absence is not logged.
    if (!fs::exists(file, ec)) return;
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With exceptions turned off, malformed text gives a discarded value, which the next test
    // catches.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("update", file.string() + ": not a JSON object; ignored");
        return;
    }
    const auto bad = [&](const char* key, const char* want) {
        Log::Error("update", file.string() + ": \"" + key + "\" must be " + want + "; the previous value is kept");
    };
    if (auto it = j.find("url"); it != j.end()) {
        if (it->is_string()) s.url = it->get<std::string>();
        else bad("url", "a text");
    }
    if (auto it = j.find("publicKeyFile"); it != j.end()) {
        if (!it->is_string()) {
            bad("publicKeyFile", "a text");
        } else if (!it->get<std::string>().empty()) {
            std::string pem, error;
            // A relative name is looked up beside update.json. The key is read into a local
            // string, so a failed read leaves the earlier key untouched.
            if (ReadKeyFile(file.parent_path() / it->get<std::string>(), pem, error)) s.publicKeyPem = pem;
            else Log::Error("update", error);
        }
    }
    const auto number = [&](const char* key, long lo, long hi, auto& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        // Both bounds are allowed, and a value outside them is refused rather than clamped:
        // maxTransfers 9 keeps the previous value, not 8. 5.0 is refused too, as JSON reads it as
        // a float.
        if (it->is_number_integer() && it->template get<long long>() >= lo && it->template get<long long>() <= hi)
            out = static_cast<std::remove_reference_t<decltype(out)>>(it->template get<long long>());
        else bad(key, ("a whole number from " + std::to_string(lo) + " to " + std::to_string(hi)).c_str());
    };
    number("connectTimeoutSeconds", 1, 300, s.connectTimeoutSeconds);
    number("lowSpeedBytesPerSecond", 1, 1 << 30, s.lowSpeedBytesPerSecond);
    number("lowSpeedSeconds", 1, 600, s.lowSpeedSeconds);
    number("maxTransfers", 1, 8, s.maxTransfers);
    number("stepTimeoutSeconds", 1, 3600, s.stepTimeoutSeconds);
    number("minAverageBytesPerSecond", 1, 1 << 30, s.minAverageBytesPerSecond);
}

}  // namespace engine
