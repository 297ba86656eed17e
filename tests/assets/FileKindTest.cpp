/*
 * Checks that asset readers refuse a path that exists but is not a regular file, and report it
 * through their error text. One test calls the template and manifest loaders directly; the other
 * goes through package initialisation, where the same refusal has to surface as a failed
 * operation.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "AssetTestUtil.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/Template.h"

namespace {

using namespace assettest;
using engine::AssetManager;
using engine::OperationStatus;
using engine::PackageOptions;
using engine::PlayMode;
namespace fs = std::filesystem;

class FileKindTest : public AssetTest {};

// A folder (or a FIFO) where a reader expects a file is refused like any damaged file, with the
// file's name, instead of an exception escaping from the read.
TEST_F(FileKindTest, AFolderOrFifoInPlaceOfAFileIsRefusedNamingIt) {
    // Opening a FIFO for reading normally blocks until a writer appears, so a loader that opened
    // the path before checking its kind would hang here.
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "FIFO" : "folder");
        const fs::path at = dir.Path() / (fifo ? "fifo" : "folder");
        fs::create_directories(at);
        const fs::path file = at / "Thing.json";
        if (fifo) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else {
            fs::create_directory(file);
        }
        std::string error;
        EXPECT_EQ(engine::Template::Load(file, "UI/Thing.json", error), nullptr);
        EXPECT_EQ(error, "UI/Thing.json: is not a regular file");
        // Cleared so that text left by the template loader cannot satisfy the manifest check.
        error.clear();
        EXPECT_FALSE(engine::Manifest::Load(file, error));
        EXPECT_EQ(error, file.string() + ": is not a regular file");
    }
}

TEST_F(FileKindTest, AManifestThatIsAFolderFailsThePackageClearly) {
    const fs::path root = dir.Path() / "built" / "DefaultPackage";
    // Creates the package root and, inside it, a folder bearing the manifest's name.
    fs::create_directories(root / "manifest.json");
    WriteFile(root / "UI" / "UIHome.json", TemplateText("UIHome", "home"));
    auto pkg = AssetManager::CreatePackage("DefaultPackage");
    auto op = pkg->InitializeAsync(PackageOptions{PlayMode::Offline, root});
    StepUntilDone(op);
    ASSERT_EQ(op->Status(), OperationStatus::Failed);
    // Finding the prefix at position 0 means the message starts with the package name.
    EXPECT_EQ(op->Error().rfind("DefaultPackage: ", 0), 0u) << op->Error();
    EXPECT_NE(op->Error().find("manifest.json: is not a regular file"), std::string::npos) << op->Error();
}

}  // namespace
