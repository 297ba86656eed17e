#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolTestUtil.h"
#include "engine/core/Json.h"

namespace {

using tooltest::PackerExe;
using tooltest::ReadText;
using tooltest::RunTool;
using tooltest::TempDir;
using tooltest::WriteText;
namespace fs = std::filesystem;

struct GameRuleCase {
    const char* name;
    std::string file;  // content file replaced
    std::string from, to;  // text replaced in the real one
    std::vector<std::string> expectInOutput;
};

// The packer, checking with the game's own registry, refuses what the shipped game would refuse
// or crash on, and names the file: numbers a float cannot hold, and a node that the level or
// window code looks up renamed.
TEST(PackerGameRules, RefusesWhatTheGameWouldRefuseNamingTheFile) {
    const fs::path real = fs::path(BP_SOURCE_DIR) / "content" / "DefaultPackage";
    const std::vector<GameRuleCase> cases = {
        {"number beyond double", "UI/Pass1.json", "\"position\": [", "\"position\": [1e999, ", {"UI/Pass1.json", "line ", "1e999"}},
        {"number beyond float", "UI/Pass1.json", "\"position\": [", "\"position\": [1e39, ", {"UI/Pass1.json", "line ", "1e39"}},
        {"nested 300,000 deep", "UI/Pass1.json", "\"position\": [",
         "\"deep\": " + std::string(300000, '[') + std::string(300000, ']') + ", \"position\": [",
         {"UI/Pass1.json", "line ", "nested deeper than 256"}},
        {"nested 300,000 deep in a scene", "Scenes/scene_home.json", "", std::string(300000, '{'), {"Scenes/scene_home.json", "line 1, column 257"}},
        {"position of 3.4e38", "UI/Pass1.json", "\"position\": [", "\"position\": [3.4e38, ", {"UI/Pass1.json", "\"position\" must lie within"}},
        {"renamed level node", "UI/Pass2.json", "\"DoorImage\"", "\"DoorImageX\"", {"UI/Pass2.json", "\"Events/Images/DoorImage\""}},
        {"renamed window node", "UI/PassUI.json", "\"PassText\"", "\"PassTextX\"", {"UI/PassUI.json", "\"Texts/PassText\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path content = tmp.Path() / "content";
        fs::copy(real, content, fs::copy_options::recursive);
        std::string text = ReadText(content / c.file);
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        // Still a template in every other way: the change alone is refused.
        WriteText(content / c.file, text);
        const auto r = RunTool(PackerExe(), {"--name", "DefaultPackage", "--version", "1", "--content", content.string(), "--out",
                                             (tmp.Path() / "out").string()},
                               tmp.Path());
        EXPECT_EQ(r.exitCode, 1) << r.output;
        for (const auto& part : c.expectInOutput) EXPECT_NE(r.output.find(part), std::string::npos) << part << " in\n" << r.output;
        EXPECT_FALSE(fs::exists(tmp.Path() / "out/manifest.json"));
    }
}

}  // namespace
