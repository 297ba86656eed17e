// Runs one content update of DefaultPackage without the game (the kill trials stop it at random):
//   update_kill_probe CACHE SHIPPED URL PUBLIC.pem
// Exit 0: updated; 3: nothing newer; 1: a step failed; 2: bad arguments.
#include <cstdio>
#include <string>

#include "engine/assets/PackageUpdater.h"
#include "engine/assets/UpdateSettings.h"
#include "engine/core/Context.h"

namespace {
bool Run(engine::PackageUpdater& u) {
    engine::PackageUpdater::Result r;
    while ((r = u.Poll(20)) == engine::PackageUpdater::Result::Running) {
    }
    return r == engine::PackageUpdater::Result::Done;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: update_kill_probe CACHE SHIPPED URL PUBLIC.pem\n", stderr);
        return 2;
    }
    engine::Context context;
    engine::UpdateSettings settings;
    settings.url = argv[3];
    std::string error;
    if (!engine::UpdateSettings::ReadKeyFile(argv[4], settings.publicKeyPem, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    engine::PackageUpdater u("DefaultPackage", settings, argv[1], argv[2]);
    // As the game does: a cached version whose start-up templates are damaged is dropped first.
    u.SetRequiredLocations({"scene_home", "UIHome"});
    if (!u.SetInstalled(u.PrepareLocal(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    u.StartVersion();
    if (!Run(u)) return 1;
    u.StartManifest();
    if (!Run(u)) return 1;
    if (u.UpToDate()) return 3;
    u.StartDownload();
    if (!Run(u)) return 1;
    std::filesystem::path root;
    if (!u.Switch(root, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
