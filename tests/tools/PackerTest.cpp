/*
 * Runs the built packer as a separate process on small content folders and judges it by exit code,
 * printed text and the files it leaves. The refusal tests feed it one bad input at a time and
 * expect exit code 1 with a message naming the culprit. The build tests load the resulting
 * manifest with the engine's own Manifest class, verify the files against it and inspect the font
 * subset with HarfBuzz. Arguments come from BaseArgs, extended per test through the local
 * operator+, and the output folder is reused on purpose where rebuilding is the subject.
 */
#include <gtest/gtest.h>
#include <hb.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolTestUtil.h"
#include "engine/assets/Manifest.h"

namespace {

using tooltest::PackerExe;
using tooltest::ReadText;
using tooltest::RunTool;
using tooltest::TempDir;
using tooltest::WriteText;
namespace fs = std::filesystem;

constexpr const char* kFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Uses only the component types Image, Button and Text, which the type list in the refusal test
// must therefore contain. Its Chinese button text also supplies characters that the font subset is
// checked for.
const std::string kGoodTemplate = R"({
  "format": "brainpass-template/1",
  "root": {
    "name": "UIHome",
    "components": [{"type": "Image", "color": "#FFFFFF"}],
    "children": [
      {"name": "Start", "components": [{"type": "Button"}],
       "children": [{"name": "Text", "components": [{"type": "Text", "text": "开始游戏"}]}]}
    ]
  }
})";

// The arguments a plain build needs. Tests append to this list, and one appends a second --out,
// relying on the later value taking effect.
std::vector<std::string> BaseArgs(const fs::path& content, const fs::path& out) {
    return {"--name", "DefaultPackage", "--version", "1.2.3", "--content", content.string(), "--out", out.string()};
}

// Takes the left list by value, so the temporary from BaseArgs can be extended and returned while
// the order of arguments is kept. The standard library has no such operator for vectors; it is
// found because the tests share this unnamed namespace.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Packer, RefusesBadTemplatesNamingFileAndPlace) {
    struct Case {
        const char* name;
        std::string file;  // inside the content folder
        std::string text;
        // Fragments that must all appear somewhere in the output. Their order and the words
        // between them are left open, so the wording of a message can change without breaking the
        // test.
        std::vector<const char*> expectInOutput;
    };
    const std::vector<Case> cases = {
        {"invalid JSON", "UI/Broken.json", "{\"format\": \"x\", \"root\": {\"name\": \"A\",,}}",
         {"UI/Broken.json", "invalid JSON", "line 1"}},
        {"invalid JSON in a scene", "Scenes/scene_home.json", "{\n  \"root\": \n", {"Scenes/scene_home.json", "line 3"}},
        {"unknown component type", "UI/Typo.json",
         R"({"format": "f", "root": {"name": "R", "children": [{"name": "C", "components": [{"type": "Button"}, {"type": "Imgae"}]}]}})",
         {"UI/Typo.json", "root/children[0]/components[1]", "unknown component type \"Imgae\""}},
        {"no root", "UI/NoRoot.json", R"({"format": "f"})", {"UI/NoRoot.json", "root"}},
        {"not an object", "UI/List.json", "[1, 2]", {"UI/List.json", "object"}},
        {"node without a name", "UI/NoName.json", R"({"format": "f", "root": {"name": "R", "children": [{}]}})",
         {"UI/NoName.json", "root/children[0]", "name"}},
        {"component without a type", "UI/NoType.json", R"({"format": "f", "root": {"name": "R", "components": [{}]}})",
         {"UI/NoType.json", "root/components[0]", "type"}},
        {"invalid JSON outside the templates", "Data/levels.json", "{\"a\": }", {"Data/levels.json", "invalid JSON"}},
    };
    // Each case gets a fresh folder, otherwise the bad file of one case would still be there to
    // fail the next.
    for (const Case& c : cases) {
        TempDir tmp;
        const fs::path content = tmp.Path() / "content";
        // A valid template lies beside the bad file, so the refusal has to pick out the right one
        // of the two.
        WriteText(content / "UI/Good.json", kGoodTemplate);
        WriteText(content / c.file, c.text);
        // Lists the types kGoodTemplate uses, so that Imgae is the only component type in these
        // cases that is absent from the list.
        WriteText(tmp.Path() / "types.txt", "# engine\nImage\nButton\nText\n");
        const auto r = RunTool(PackerExe(), BaseArgs(content, tmp.Path() / "out") +
                                                std::vector<std::string>{"--component-types", (tmp.Path() / "types.txt").string()},
                               tmp.Path());
        EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << r.output;
        for (const char* part : c.expectInOutput)
            EXPECT_NE(r.output.find(part), std::string::npos) << c.name << ": expected '" << part << "' in\n" << r.output;
        // The manifest is what makes a folder a package, so a refused build must not leave one
        // behind.
        EXPECT_FALSE(fs::exists(tmp.Path() / "out/manifest.json")) << c.name;
    }
}

TEST(Packer, RefusesUnsafeOrConflictingInputs) {
    struct Case {
        const char* name;
        std::vector<std::string> extraArgs;
        const char* expectInOutput;
    };
    // One folder serves all cases because each is expected to be refused without writing a
    // package. If a case did leave a manifest, the checks of the cases after it could fail as
    // well.
    TempDir tmp;
    const fs::path content = tmp.Path() / "content";
    WriteText(content / "UI/Good.json", kGoodTemplate);
    // Gives the conflict case a content file whose path an extra then tries to claim.
    WriteText(content / "Sounds/bgm.wav", "RIFF");
    WriteText(tmp.Path() / "extra.wav", "RIFF");
    const std::string extra = (tmp.Path() / "extra.wav").string();
    // An extra is written as source=destination, with the destination relative to the package. The
    // cases cover destinations that leave the package or are already taken, sources or font faces
    // that do not exist, and an output folder that lies within the content it is built from.
    const std::vector<Case> cases = {
        {"extra leaving the package", {"--extra", extra + "=../escape.wav"}, "../escape.wav"},
        {"absolute extra destination", {"--extra", extra + "=/tmp/escape.wav"}, "/tmp/escape.wav"},
        {"extra over a content file", {"--extra", extra + "=Sounds/bgm.wav"}, "Sounds/bgm.wav"},
        {"extra over the manifest", {"--extra", extra + "=manifest.json"}, "manifest.json"},
        {"missing extra source", {"--extra", (tmp.Path() / "nope.wav").string() + "=Sounds/x.wav"}, "nope.wav"},
        {"font out leaving the package", {"--font", kFont, "--font-out", "../GameFont.otf"}, "../GameFont.otf"},
        {"missing font face", {"--font", kFont, "--font-face", "99"}, "face 99"},
        {"output inside the content", {"--out", (content / "out").string()}, "overlaps"},
    };
    for (const Case& c : cases) {
        const auto r = RunTool(PackerExe(), BaseArgs(content, tmp.Path() / "out") + c.extraArgs, tmp.Path());
        EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expectInOutput), std::string::npos) << c.name << ":\n" << r.output;
        EXPECT_FALSE(fs::exists(tmp.Path() / "out/manifest.json")) << c.name;
    }
}

// Template names must be unique across subfolders, since the name comes from the file and not from
// its folder.
TEST(Packer, RefusesTwoTemplatesWithOneName) {
    TempDir tmp;
    const fs::path content = tmp.Path() / "content";
    WriteText(content / "UI/Home.json", kGoodTemplate);
    WriteText(content / "UI/Old/Home.json", kGoodTemplate);
    const auto r = RunTool(PackerExe(), BaseArgs(content, tmp.Path() / "out"), tmp.Path());
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // The quotes matter. Both templates have a root node called UIHome, and searching for Home
    // without quotes would also match that name or the file paths.
    EXPECT_NE(r.output.find("\"Home\""), std::string::npos) << r.output;
}

TEST(Packer, LeavesForeignFoldersAlone) {
    TempDir tmp;
    const fs::path content = tmp.Path() / "content";
    WriteText(content / "UI/Good.json", kGoodTemplate);
    // The output folder holds a file but no manifest, so nothing marks it as an earlier package.
    // The packer has to stop before clearing it, which the unchanged text below confirms.
    WriteText(tmp.Path() / "out/precious.txt", "keep me");
    const auto r = RunTool(PackerExe(), BaseArgs(content, tmp.Path() / "out"), tmp.Path());
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("refusing"), std::string::npos) << r.output;
    EXPECT_EQ(ReadText(tmp.Path() / "out/precious.txt"), "keep me");
}

// Returns the characters the font has no mapping for, in the order given, so a failed comparison
// shows which ones are missing. HarfBuzz yields an empty blob for a file it cannot open, and the
// face made from it maps nothing, so an unreadable font reports every character as missing.
std::vector<char32_t> MissingFromFont(const fs::path& font, const std::u32string& chars) {
    std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)> blob(hb_blob_create_from_file(font.c_str()), hb_blob_destroy);
    std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> face(hb_face_create(blob.get(), 0), hb_face_destroy);
    std::unique_ptr<hb_set_t, decltype(&hb_set_destroy)> set(hb_set_create(), hb_set_destroy);
    // Collects all code points the face maps in one pass; each character is then a simple set
    // lookup.
    hb_face_collect_unicodes(face.get(), set.get());
    std::vector<char32_t> missing;
    for (char32_t c : chars)
        if (!hb_set_has(set.get(), c)) missing.push_back(c);
    return missing;
}

TEST(Packer, BuildsVerifiablePackageWithFontSubsetAndExtras) {
    TempDir tmp;
    const fs::path content = tmp.Path() / "content";
    const fs::path out = tmp.Path() / "out";
    WriteText(content / "UI/UIHome.json", kGoodTemplate);
    // A placeholder file that must not reach the package; it is absent from the expected paths and
    // looked for again below.
    WriteText(content / "UI/.gitkeep", "");
    // The strings sit in an array and in a nested object, so the characters of both reach the font
    // subset only if the packer walks the whole JSON tree.
    WriteText(content / "Data/hints.json", R"({"tishi": ["找到出口"], "nested": {"n": 3, "s": "答案"}})");
    // These two punctuation marks occur in no other content text, so finding them in the font
    // shows that this file feeds the subset too.
    WriteText(content / "extra_chars.txt", "，。\n");
    WriteText(content / "Sprites/dot.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    WriteText(tmp.Path() / "click.wav", "RIFF-click");
    // A stale file from an earlier build of the same folder must not survive.
    WriteText(out / "UI/Removed.json", "{}");
    // The manifest marks the folder as an earlier package, which is what allows the packer to
    // replace it. Without this line the build would be refused as in LeavesForeignFoldersAlone.
    WriteText(out / "manifest.json", "{}");

    const auto r = RunTool(PackerExe(),
                           BaseArgs(content, out) + std::vector<std::string>{"--font", kFont, "--font-face", "2",
                                                                             "--font-out", "Fonts/GameFont.otf",
                                                                             "--extra", (tmp.Path() / "click.wav").string() +
                                                                                            "=Sounds/click.wav"},
                           tmp.Path());
    // A failed build leaves nothing worth inspecting, so the test stops here and prints what the
    // tool said.
    ASSERT_EQ(r.exitCode, 0) << r.output;

    std::string error;
    const auto manifest = engine::Manifest::Load(out / "manifest.json", error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(manifest->package, "DefaultPackage");
    EXPECT_EQ(manifest->version, "1.2.3");
    std::vector<std::string> paths;
    for (const auto& f : manifest->files) paths.push_back(f.path);
    // The paths are in byte order, where capitals come before small letters, so extra_chars.txt is
    // last. The manifest does not list itself, and the comparison also fails on any unexpected
    // file.
    const std::vector<std::string> expected = {"Data/hints.json",  "Fonts/GameFont.otf", "Sounds/click.wav",
                                               "Sprites/dot.svg",  "UI/UIHome.json",     "extra_chars.txt"};
    EXPECT_EQ(paths, expected);
    EXPECT_TRUE(manifest->Verify(out, error)) << error;
    EXPECT_EQ(ReadText(out / "Sounds/click.wav"), "RIFF-click");
    EXPECT_FALSE(fs::exists(out / "UI/Removed.json"));
    EXPECT_FALSE(fs::exists(out / "UI/.gitkeep"));
    EXPECT_FALSE(fs::exists(out / ".packing"));

    // The subset holds every character the texts use, and not the rest of the CJK face.
    const fs::path font = out / "Fonts/GameFont.otf";
    // The source is a collection of large CJK faces, so a twentieth of its size is a loose bound
    // that a font kept whole would still exceed.
    EXPECT_LT(fs::file_size(font), fs::file_size(kFont) / 20);
    // The characters 第关, most of the digits and the tilde occur in no content text of this test,
    // so the packer must add a basic set of its own to those it collects.
    EXPECT_EQ(MissingFromFont(font, U"开始游戏找到出口答案，。第关0123456789 AZaz~UIHome"), std::vector<char32_t>{});
    // A common character that none of the texts use. One missing entry proves the subset was
    // really cut down, which the check above cannot show.
    EXPECT_EQ(MissingFromFont(font, U"龍").size(), 1u);

    // A second build over the first one is allowed and gives the same manifest.
    const std::string first = ReadText(out / "manifest.json");
    // Leaves out --font-out, unlike the first build. The manifests can match only if the default
    // destination is Fonts/GameFont.otf as well, so this also pins that default.
    const auto again = RunTool(PackerExe(),
                               BaseArgs(content, out) + std::vector<std::string>{"--font", kFont, "--font-face", "2",
                                                                                 "--extra", (tmp.Path() / "click.wav").string() +
                                                                                                "=Sounds/click.wav"},
                               tmp.Path());
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(ReadText(out / "manifest.json"), first);
}

TEST(Packer, RefusedRebuildKeepsThePreviousPackage) {
    TempDir tmp;
    const fs::path content = tmp.Path() / "content";
    const fs::path out = tmp.Path() / "out";
    WriteText(content / "UI/UIHome.json", kGoodTemplate);
    ASSERT_EQ(RunTool(PackerExe(), BaseArgs(content, out), tmp.Path()).exitCode, 0);
    // Overwrites the only template between two builds into the same folder. The second build must
    // fail before it touches the package made by the first.
    WriteText(content / "UI/UIHome.json", "{ broken");
    const auto r = RunTool(PackerExe(), BaseArgs(content, out), tmp.Path());
    EXPECT_EQ(r.exitCode, 1);
    std::string error;
    const auto manifest = engine::Manifest::Load(out / "manifest.json", error);
    ASSERT_TRUE(manifest) << error;
    // Loading the manifest alone would not notice a half-replaced package; verifying compares the
    // files on disk with what it lists.
    EXPECT_TRUE(manifest->Verify(out, error)) << error;
}

}  // namespace
