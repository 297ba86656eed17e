// libcurl loaded by name when a download needs it: the first library file that has every function
// is used, and without one every download fails with a reason naming the library, never a crash.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/LoopbackServer.h"
#include "../support/TempDir.h"
#include "engine/assets/CurlLibrary.h"
#include "engine/assets/HttpDownloader.h"
#include "engine/core/Context.h"

namespace {

namespace fs = std::filesystem;
using updatetest::LoopbackServer;

constexpr const char* kAbsent = "libbrainpass-absent-curl.so.4";

struct LoadCase {
    const char* name;
    std::vector<std::string> files;
    const char* loaded;  // the file used, or null when none may be
    std::vector<std::string> errorParts;
};

const LoadCase kLoadCases[] = {
    {"Absent", {kAbsent}, nullptr, {"libcurl cannot be loaded", kAbsent}},
    // A library that opens but is not libcurl is passed over, not half used.
    {"NotCurl", {"libz.so.1"}, nullptr, {"libcurl cannot be loaded", "libz.so.1 has no curl_version_info"}},
    {"BothNamedInTheError", {kAbsent, "libz.so.1"}, nullptr, {kAbsent, "libz.so.1 has no"}},
    {"FallsBackToTheNextFile", {kAbsent, "libz.so.1", "libcurl.so.4"}, "libcurl.so.4", {}},
};

class CurlLibraryLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(CurlLibraryLoad, UsesTheFirstFileWithEveryFunction) {
    const LoadCase& c = GetParam();
    engine::Context context;
    context.Get<engine::CurlLibraryNames>().names = c.files;
    std::string error;
    const engine::CurlLibrary* curl = engine::CurlLibrary::Get(error);
    if (c.loaded) {
        ASSERT_NE(curl, nullptr) << error;
        EXPECT_EQ(curl->file, c.loaded);
        EXPECT_GE(curl->versionInfo(CURLVERSION_NOW)->version_num, engine::CurlLibrary::kOldestVersion);
        // Loaded once for the context.
        EXPECT_EQ(engine::CurlLibrary::Get(error), curl);
    } else {
        EXPECT_EQ(curl, nullptr);
        for (const std::string& part : c.errorParts) EXPECT_NE(error.find(part), std::string::npos) << error;
        std::string again;
        EXPECT_FALSE(engine::HttpDownloader::Available(again));
        EXPECT_EQ(again, error);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CurlLibraryLoad, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// The process's own libcurl serves where no test names another.
TEST(CurlLibrary, ProcessLibraryIsLoadedOnceAndShared) {
    std::string error;
    const engine::CurlLibrary* first = engine::CurlLibrary::Get(error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_TRUE(first->file == "libcurl.so.4" || first->file == "libcurl-gnutls.so.4") << first->file;
    engine::Context context;
    EXPECT_EQ(engine::CurlLibrary::Get(error), first);
}

// Without libcurl: the URL check and every download fail with the library's name, the server
// is never asked, and the downloader is idle and can be polled and cancelled.
TEST(HttpDownloaderWithoutCurl, EveryDownloadFailsNamingTheLibrary) {
    engine::Context context;
    context.Get<engine::CurlLibraryNames>().names = {kAbsent};
    LoopbackServer server;
    server.Put("a.txt", "hello");
    TempDir dir("bp_nocurl");

    std::string error;
    EXPECT_FALSE(engine::HttpDownloader::IsAllowedUrl(server.Url() + "a.txt", error));
    EXPECT_NE(error.find(kAbsent), std::string::npos) << error;

    engine::HttpDownloader http({});
    const int a = http.Add({server.Url() + "a.txt", dir.Path() / "a.txt", 100, false});
    const int b = http.Add({server.Url() + "a.txt", dir.Path() / "b.txt", 100, true});
    http.Poll(10);
    EXPECT_TRUE(http.Idle());
    for (int id : {a, b}) {
        const auto& st = http.Get(id);
        EXPECT_TRUE(st.done);
        EXPECT_FALSE(st.ok);
        EXPECT_FALSE(st.timedOut);
        EXPECT_FALSE(st.overCap);
        EXPECT_EQ(st.httpCode, 0);
        EXPECT_NE(st.error.find("libcurl cannot be loaded"), std::string::npos) << st.error;
        EXPECT_NE(st.error.find(kAbsent), std::string::npos) << st.error;
    }
    http.Cancel();
    EXPECT_FALSE(fs::exists(dir.Path() / "a.txt"));
    EXPECT_TRUE(server.Requests().empty());
}

// A library found by the fallback downloads for real: the functions are bound right.
TEST(HttpDownloaderWithoutCurl, FallbackLibraryDownloads) {
    engine::Context context;
    context.Get<engine::CurlLibraryNames>().names = {kAbsent, "libcurl.so.4"};
    LoopbackServer server;
    server.Put("a.txt", "hello");
    TempDir dir("bp_curlfallback");
    engine::HttpDownloader http({});
    const int id = http.Add({server.Url() + "a.txt", dir.Path() / "a.txt", 100, false});
    for (int i = 0; i < 2000 && !http.Idle(); ++i) http.Poll(5);
    const auto& st = http.Get(id);
    ASSERT_TRUE(st.ok) << st.error;
    EXPECT_EQ(st.bytes, 5u);
    EXPECT_EQ(st.httpCode, 200);
}

}  // namespace
