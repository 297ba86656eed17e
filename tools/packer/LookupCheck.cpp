#include "LookupCheck.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "GameRegistry.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"

namespace packer {

bool CheckGameLookups(const nlohmann::json& tmpl, const std::string& file, std::string& error) {
    // Set-up may open sound and read the progress: no device, and a store of its own, thrown away.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string scratch = (std::filesystem::temp_directory_path() / "packer-check-XXXXXX").string();
    if (!::mkdtemp(scratch.data())) {
        error = file + ": no scratch folder to set the template up in";
        return false;
    }
    std::vector<std::string> missing;
    {
        engine::Engine engine;  // nothing of one template's set-up reaches the next
        RegisterGameComponents();
        engine::KeyValueStore::Open(scratch);
        const auto t = engine::Template::FromJson(tmpl, file, error);
        if (!t) return false;
        // Set-up alone runs: lines about assets it cannot load here (no package is open) are
        // not the template's fault; only missing look-ups are.
        engine::Log::SetStderr(false);
        const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view line) {
            if (level != engine::Log::Level::Error) return;
            if (line.find("[lookup] ") != std::string_view::npos || line.find("[BindClick] ") != std::string_view::npos)
                missing.emplace_back(line);
        });
        engine::Instantiate(*t, nullptr);
        engine::Log::RemoveSink(sink);
        engine::Log::SetStderr(true);
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    if (missing.empty()) return true;
    std::string first = missing.front();
    if (first.rfind("error ", 0) == 0) first.erase(0, 6);
    error = file + ": " + first;
    if (missing.size() > 1) error += " (and " + std::to_string(missing.size() - 1) + " more)";
    return false;
}

}  // namespace packer
