#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "AssetTestUtil.h"

namespace {

using namespace assettest;
using engine::AssetManager;
namespace fs = std::filesystem;

class BuiltinManifestTest : public AssetTest {};

// The built-in resources, once built, carry a manifest like the default package, and a file that
// no longer matches it is refused instead of read.
TEST_F(BuiltinManifestTest, ABuiltBuiltinFolderIsVerifiedAgainstItsManifest) {
    const fs::path root = dir.Path() / "Builtin";
    WriteFile(root / "UI" / "PatchWindow.json", TemplateText("PatchWindow", "patch"));
    WriteManifest(root, "Builtin");
    AssetManager::SetBuiltinRoot(root);
    ASSERT_TRUE(AssetManager::LoadBuiltinTemplate("PatchWindow")->IsValid());

    WriteFile(root / "UI" / "PatchWindow.json", TemplateText("PatchWindow", "patcx"));  // same size, other bytes
    AssetManager::SetBuiltinRoot(root);
    LogCapture log;
    EXPECT_FALSE(AssetManager::LoadBuiltinTemplate("PatchWindow")->IsValid());
    EXPECT_TRUE(log.Logged("Builtin: damaged package: ")) << ::testing::PrintToString(log.Errors());
    EXPECT_TRUE(log.Logged("'UI/PatchWindow.json' has SHA-256")) << ::testing::PrintToString(log.Errors());
}

}  // namespace
