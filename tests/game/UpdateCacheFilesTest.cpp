// What the update cache may hold when an update runs, planted or changed since: links where the
// downloader writes are replaced rather than written through, and an installed file whose bytes
// changed is fetched again instead of being copied into the next version.
#include <gtest/gtest.h>

#include "UpdateFixture.h"

namespace {

using namespace updatetest;
namespace fs = std::filesystem;

// Every file the updater writes in the cache, each planted as a link to a file outside it.
TEST(UpdateCacheFiles, PlantedLinksAreReplacedNotWrittenThrough) {
    Published published;
    LoopbackServer server;
    published.PublishTo(server);
    TempDir dir("bp_links");
    const fs::path cache = dir.Path() / "DefaultPackage";
    const std::string part = "staging/" + published.changedSha + ".part";
    const char* planted[] = {"fetch/version", "fetch/manifest.json", "fetch/manifest.sig", part.c_str(), "current.tmp"};
    int n = 0;
    for (const char* name : planted) {
        const fs::path outside = dir.Path() / ("outside" + std::to_string(n++));
        WriteAll(outside, "precious");
        fs::create_directories((cache / name).parent_path());
        fs::create_symlink(outside, cache / name);
    }
    ASSERT_TRUE(InstallServed(cache, server.Url(), published.publicPem));
    for (int i = 0; i < n; ++i) EXPECT_EQ(ReadAll(dir.Path() / ("outside" + std::to_string(i))), "precious") << planted[i];
    EXPECT_EQ(ConsistentContent(cache, published.publicPem), "new");
}

// Version 3 keeps most files of version 2; one of them was changed on the disk since it was
// installed (same size). The update fetches it instead of copying the changed bytes, and the new
// version is whole.
TEST(UpdateCacheFiles, ChangedInstalledFileIsFetchedNotCopied) {
    Published published;
    LoopbackServer server;
    published.PublishTo(server);
    TempDir dir("bp_reuse");
    const fs::path cache = dir.Path() / "DefaultPackage";
    ASSERT_TRUE(InstallServed(cache, server.Url(), published.publicPem));
    published.ChangeMore(1);
    published.PublishTo(server, "3");
    std::string error;
    auto v2 = engine::Manifest::Load(cache / "v2" / "manifest.json", error);
    ASSERT_TRUE(v2) << error;
    const auto kept = std::find_if(v2->files.begin(), v2->files.end(), [](auto& f) { return f.path.ends_with(".ttf") || f.path.ends_with(".otf"); });
    ASSERT_NE(kept, v2->files.end());
    FlipMiddleByte(cache / "v2" / kept->path);
    const size_t before = server.Requests().size();

    ASSERT_TRUE(InstallServed(cache, server.Url(), published.publicPem));
    const auto requests = server.Requests();
    EXPECT_NE(std::find(requests.begin() + static_cast<long>(before), requests.end(), engine::PackageUpdater::ContentFileName(kept->sha256)),
              requests.end());
    auto v3 = engine::Manifest::Load(cache / "v3" / "manifest.json", error);
    ASSERT_TRUE(v3) << error;
    EXPECT_TRUE(v3->Verify(cache / "v3", error)) << error;
}

}  // namespace
