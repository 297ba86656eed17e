/*
 * Pins down how template text is parsed: the exact message for each kind of mistake, the values
 * and defaults of a good template, a file that cannot be read, and the nesting limit. The mistakes
 * are rows of a table, each run as a test of its own, while the other tests call the parser
 * directly. Parsing reports failure by returning null and filling the caller's error string, so
 * the tests check both.
 */
#include <gtest/gtest.h>

#include "AssetTestUtil.h"
#include "engine/assets/Template.h"

namespace {

using namespace assettest;

struct ErrorCase {
    const char* what;
    const char* file;
    std::string text;
    std::string error;  // the whole message
};

// Wraps the text of a root node in a valid header, on one line. The text is pasted in unescaped,
// so it must be JSON itself; cases about the header or the top level spell out the whole document
// instead.
std::string Doc(const std::string& root) { return R"({"format": "brainpass-template/1", "root": )" + root + "}"; }

class TemplateErrors : public AssetTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(TemplateErrors, NameFileAndPlace) {
    const ErrorCase& c = GetParam();
    std::string error;
    // The file name is used for the message, not for reading, so the cases need no files on disk.
    auto t = engine::Template::Parse(c.text, c.file, error);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(error, c.error);
}

// Broken JSON is located by line and column, while valid JSON with wrong content is located by a
// path from the root, with indexes counted from zero. For example, in the children [{"name": "B"},
// {"tag": "x"}] the second lacks a name, which gives root/children[1]. Faults in the top-level
// object name just the file and the key. Text cut short is reported one column past its last
// character: 44 characters give column 45.
const ErrorCase kErrorCases[] = {
    {"trailing comma", "UI/Pass3.json",
     "{\n  \"format\": \"brainpass-template/1\",\n  \"root\": {\"name\": \"A\",}\n}",
     "UI/Pass3.json: line 3, column 24: invalid JSON: syntax error while parsing object key - unexpected '}'; expected string literal"},
    // Columns count characters, not bytes: the two CJK characters before the fault are six bytes.
    {"column after wide text", "UI/PassUI.json",
     "{\"format\": \"brainpass-template/1\",\n\"root\": {\"name\": \"出口\" :}}",
     "UI/PassUI.json: line 2, column 23: invalid JSON: syntax error while parsing object - unexpected ':'; expected '}'"},
    {"cut short", "UI/Cut.json", "{\"format\": \"brainpass-template/1\", \"root\": {",
     "UI/Cut.json: line 1, column 45: invalid JSON: syntax error while parsing object key - unexpected end of input; expected string literal"},
    {"top level not an object", "UI/A.json", "[1, 2]", "UI/A.json: the top level must be an object with \"format\" and \"root\""},
    {"missing format", "UI/A.json", R"({"root": {"name": "A"}})", "UI/A.json: \"format\" is missing"},
    {"other format", "UI/A.json", R"({"format": "brainpass-template/2", "root": {"name": "A"}})",
     "UI/A.json: \"format\" must be \"brainpass-template/1\""},
    {"missing root", "UI/A.json", R"({"format": "brainpass-template/1"})", "UI/A.json: \"root\" is missing"},
    {"unknown top key", "UI/A.json", R"({"format": "brainpass-template/1", "root": {"name": "A"}, "extra": 1})",
     "UI/A.json: unknown key \"extra\""},
    {"root not an object", "UI/A.json", Doc("[]"), "UI/A.json: root: a node must be an object"},
    {"node without name", "UI/A.json", Doc(R"({"name": "A", "children": [{"name": "B"}, {"tag": "x"}]})"),
     "UI/A.json: root/children[1]: node has no \"name\""},
    {"empty name", "UI/A.json", Doc(R"({"name": ""})"), "UI/A.json: root: \"name\" must be a non-empty string"},
    {"name not a string", "UI/A.json", Doc(R"({"name": 3})"), "UI/A.json: root: \"name\" must be a non-empty string"},
    {"name with slash", "UI/A.json", Doc(R"({"name": "A", "children": [{"name": "B/C"}]})"),
     "UI/A.json: root/children[0]: \"name\" must not contain '/'"},
    {"position of strings", "UI/A.json", Doc(R"({"name": "A", "children": [{"name": "B", "position": ["0", 1]}]})"),
     "UI/A.json: root/children[0]: \"position\" must be [x, y] or [x, y, z]"},
    {"position too long", "UI/A.json", Doc(R"({"name": "A", "position": [1, 2, 3, 4]})"),
     "UI/A.json: root: \"position\" must be [x, y] or [x, y, z]"},
    {"size with three numbers", "UI/A.json", Doc(R"({"name": "A", "size": [1, 2, 3]})"), "UI/A.json: root: \"size\" must be [w, h]"},
    {"scale not an array", "UI/A.json", Doc(R"({"name": "A", "scale": 2})"), "UI/A.json: root: \"scale\" must be [x, y] or [x, y, z]"},
    {"rotation text", "UI/A.json", Doc(R"({"name": "A", "rotation": "90"})"), "UI/A.json: root: \"rotation\" must be a number"},
    {"active as number", "UI/A.json", Doc(R"({"name": "A", "children": [{"name": "B", "children": [{"name": "C", "active": 1}]}]})"),
     "UI/A.json: root/children[0]/children[0]: \"active\" must be true or false"},
    {"tag not a string", "UI/A.json", Doc(R"({"name": "A", "tag": null})"), "UI/A.json: root: \"tag\" must be a string"},
    {"components not an array", "UI/A.json", Doc(R"({"name": "A", "components": {"type": "Probe"}})"),
     "UI/A.json: root: \"components\" must be an array"},
    {"children not an array", "UI/A.json", Doc(R"({"name": "A", "children": {}})"), "UI/A.json: root: \"children\" must be an array"},
    {"misspelt key", "UI/A.json", Doc(R"({"name": "A", "chidren": []})"), "UI/A.json: root: unknown key \"chidren\""},
    {"component not an object", "UI/A.json", Doc(R"({"name": "A", "components": ["Probe"]})"),
     "UI/A.json: root/components[0]: a component must be an object"},
    {"component without type", "UI/A.json", Doc(R"({"name": "A", "components": [{"id": "x"}]})"),
     "UI/A.json: root/components[0]: component has no \"type\""},
    {"unknown component type", "UI/Pass3.json",
     Doc(R"({"name": "Pass3", "children": [{"name": "Bg", "components": [{"type": "Probe"}, {"type": "Imgae"}]}]})"),
     "UI/Pass3.json: root/children[0]/components[1]: unknown component type \"Imgae\""},
};

// Each row becomes a separate test, so a failure is reported under its own name and does not hide
// the rows after it.
INSTANTIATE_TEST_SUITE_P(Table, TemplateErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) {
                             // Test names may not hold spaces or punctuation, so "trailing comma"
                             // becomes trailing_comma. They must also be unique, so two
                             // descriptions may not differ in punctuation alone.
                             std::string name = info.param.what;
                             // The cast below matters because isalnum is undefined for negative
                             // char values.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

using TemplateParse = AssetTest;

// The root sets each key to something other than its default, and the child leaves out tag, active
// and size, so both reading and defaulting are covered.
TEST_F(TemplateParse, FillsEveryKeyAndDefaults) {
    std::string error;
    auto t = engine::Template::Parse(Doc(R"({"name": "Whatever", "tag": "Box", "active": false, "position": [10, -20],
        "size": [300, 40], "scale": [2, 3], "rotation": 45,
        "components": [{"type": "Probe", "id": "r"}],
        "children": [{"name": "Child", "position": [1, 2, 3], "scale": [1, 1, 0.5]}]})"),
                                     "UI/UIThing.json", error);
    ASSERT_NE(t, nullptr) << error;
    // The template is named after its file, without folder and extension; the root node keeps the
    // name written in the text.
    EXPECT_EQ(t->Name(), "UIThing");
    EXPECT_EQ(t->File(), "UI/UIThing.json");
    const auto& r = t->Root();
    EXPECT_EQ(r.name, "Whatever");
    EXPECT_EQ(r.tag, "Box");
    EXPECT_FALSE(r.active);
    // Two numbers are enough for a position or a scale. The missing third becomes 0 for the
    // position and 1 for the scale, so a flat template is not squashed.
    EXPECT_EQ(r.position, (engine::Vec3{10, -20, 0}));
    EXPECT_EQ(r.size, (engine::Vec2{300, 40}));
    EXPECT_EQ(r.scale, (engine::Vec3{2, 3, 1}));
    EXPECT_EQ(r.rotation, 45.0f);
    ASSERT_EQ(r.components.size(), 1u);
    EXPECT_EQ(r.components[0].type, "Probe");
    EXPECT_EQ(r.components[0].settings.value("id", ""), "r");
    // The place is stored with the parsed data in the same form the error messages use.
    EXPECT_EQ(r.components[0].place, "root/components[0]");
    ASSERT_EQ(r.children.size(), 1u);
    const auto& c = r.children[0];
    EXPECT_EQ(c.place, "root/children[0]");
    EXPECT_EQ(c.tag, "Untagged");
    EXPECT_TRUE(c.active);
    EXPECT_EQ(c.position, (engine::Vec3{1, 2, 3}));
    // A node that gives no size is 100 by 100, not empty.
    EXPECT_EQ(c.size, (engine::Vec2{100, 100}));
    EXPECT_EQ(c.scale, (engine::Vec3{1, 1, 0.5f}));
}

// Load gets the path to read and a separate name for messages; the error shows the name, not the
// folder on this machine.
TEST_F(TemplateParse, LoadNamesAMissingFile) {
    std::string error;
    EXPECT_EQ(engine::Template::Load(dir.Path() / "UI" / "Nope.json", "UI/Nope.json", error), nullptr);
    EXPECT_EQ(error, "UI/Nope.json: cannot be read");
}

TEST_F(TemplateParse, RefusesNestingBeyondTheLimit) {
    std::string deep = R"({"name": "N"})";
    // Builds from the inside out: each pass makes the text so far the single child of a new node,
    // so 70 passes give 71 nodes in one chain.
    for (int i = 0; i < 70; ++i) deep = R"({"name": "N", "children": [)" + deep + "]}";
    std::string error;
    EXPECT_EQ(engine::Template::Parse(Doc(deep), "UI/Deep.json", error), nullptr);
    // The exact depth is not pinned, just that the message leads down the chain of first children
    // and gives the reason.
    EXPECT_NE(error.find("UI/Deep.json: root/children[0]"), std::string::npos) << error;
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
}

}  // namespace
