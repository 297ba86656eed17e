// The packer refuses what would only show up at run time: a sprite that is not in the package,
// and it words invalid JSON the way the game does (docs/templates.md).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolTestUtil.h"

namespace {

using tooltest::PackerExe;
using tooltest::RunTool;
using tooltest::TempDir;
using tooltest::WriteText;
namespace fs = std::filesystem;

// Builds into tmp/out and keeps the tool's output in tmp as well, so each case needs its own
// TempDir to start without an earlier manifest.
tooltest::RunResult Pack(TempDir& tmp, const fs::path& content) {
    return RunTool(PackerExe(), {"--name", "DefaultPackage", "--version", "1", "--content", content.string(), "--out", (tmp.Path() / "out").string()},
                   tmp.Path());
}

// The Image sits at root/children[0]/children[0]/components[1]: Board is the root's first child,
// Piece is Board's first child, and the Button takes component index 0. Reordering nodes or
// components here changes the place the refusal has to name.
const char* kWithSprite = R"({"format": "brainpass-template/1", "root": {"name": "Pass9", "children": [
  {"name": "Board", "children": [
    {"name": "Piece", "components": [{"type": "Button"}, {"type": "Image", "sprite": "%s"}]}
  ]}
]}})";

std::string WithSprite(const std::string& sprite) {
    // The %s is a marker for plain text replacement, not a printf format. The path goes in without
    // JSON escaping, so it must hold no quote or backslash.
    std::string t = kWithSprite;
    t.replace(t.find("%s"), 2, sprite);
    return t;
}

TEST(PackerSprites, ATemplateNamingASpriteNotInThePackageIsRefused) {
    struct Case {
        const char* sprite;
        bool packs;
    };
    const Case cases[] = {
        {"Sprites/Pass9/piece.svg", true},
        {"Sprites/Pass9/peice.svg", false},  // misspelt
        {"Sprites/piece.svg", false},        // right name, wrong folder
        {"piece", false},                    // a sprite is found by its path only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        TempDir tmp;
        const fs::path content = tmp.Path() / "content";
        WriteText(content / "Sprites/Pass9/piece.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>");
        WriteText(content / "UI/Pass9.json", WithSprite(c.sprite));
        const auto r = Pack(tmp, content);
        if (c.packs) {
            EXPECT_EQ(r.exitCode, 0) << r.output;
            EXPECT_TRUE(fs::exists(tmp.Path() / "out/manifest.json"));
        } else {
            EXPECT_EQ(r.exitCode, 1) << r.output;
            // A refusal has to name the template file, the place of the component inside it and
            // the sprite path as it was written.
            for (const std::string& part : {std::string("UI/Pass9.json"), std::string("root/children[0]/children[0]/components[1]"),
                                           "sprite \"" + std::string(c.sprite) + "\" is not a file of this package"})
                EXPECT_NE(r.output.find(part), std::string::npos) << part << " in\n" << r.output;
            EXPECT_FALSE(fs::exists(tmp.Path() / "out/manifest.json"));
        }
    }
}

TEST(PackerSprites, InvalidJsonIsPlacedByLineAndCharacterColumn) {
    TempDir tmp;
    const fs::path content = tmp.Path() / "content";
    // Five characters of Chinese text are 15 bytes: the column counts characters (29, not 39).
    WriteText(content / "UI/Pass3.json", "{\n  \"format\": \"brainpass-template/1\",\n  \"root\": {\"name\": \"拼图小房子\", }\n}\n");
    const auto r = Pack(tmp, content);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const std::string expected =
        "UI/Pass3.json: line 3, column 29: invalid JSON: syntax error while parsing object key - unexpected '}'; expected string literal";
    EXPECT_NE(r.output.find(expected), std::string::npos) << r.output;
}

}  // namespace
