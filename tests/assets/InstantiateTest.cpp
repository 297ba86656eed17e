/*
 * Builds node trees from parsed JSON templates and checks what the caller gets back. A test parses
 * a text with MustParse, passes the template to engine::Instantiate under a given parent or null,
 * then looks at the resulting nodes, at the component callbacks gathered in Events() and at the
 * error log. Events() is one shared list, so it is cleared before the next phase is observed.
 * Refused templates must give null, leave the parent without children and start nothing on the
 * next frame.
 */
#include <gtest/gtest.h>

#include "AssetTestUtil.h"
#include "engine/assets/Template.h"

namespace {

using namespace assettest;
using engine::Node;

// The file path matters beyond messages: its stem becomes the root node's name and the path opens
// the refusal errors. EXPECT is used because gtest's ASSERT macros return without a value and so
// need a void function.
std::shared_ptr<const engine::Template> MustParse(const std::string& text, const std::string& file) {
    std::string error;
    auto t = engine::Template::Parse(text, file, error);
    EXPECT_NE(t, nullptr) << error;
    return t;
}

// Root (two probes) with children A (child A1) and a hidden B (child B1), then C.
const char* kTree = R"({"format": "brainpass-template/1", "root": {"name": "Ignored",
  "components": [{"type": "Probe", "id": "root0", "expect": "A/A1"}, {"type": "Probe", "id": "root1"}],
  "children": [
    {"name": "A", "position": [5, 6], "size": [70, 80], "scale": [2, 2], "rotation": 30, "tag": "Piece",
     "components": [{"type": "Probe", "id": "A"}],
     "children": [{"name": "A1", "components": [{"type": "Probe", "id": "A1"}]}]},
    {"name": "B", "active": false, "components": [{"type": "Probe", "id": "B"}],
     "children": [{"name": "B1", "components": [{"type": "Probe", "id": "B1"}]}]},
    {"name": "C", "components": [{"type": "Probe", "id": "C"}]}
  ]}})";

using Instantiate = AssetTest;

// The JSON calls its root "Ignored", but the node takes the stem of "UI/UIHome.json", which gives
// "UIHome".
TEST_F(Instantiate, RootTakesTheTemplateNameAndNodesTheirSettings) {
    auto t = MustParse(kTree, "UI/UIHome.json");
    Node* parent = engine.CreateSceneNode("Canvas");
    // With one child already present, index 1 shows that the new root is appended rather than put
    // first.
    parent->CreateChild("Earlier");
    Node* root = engine::Instantiate(*t, parent);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "UIHome");
    EXPECT_EQ(root->Parent(), parent);
    EXPECT_EQ(root->SiblingIndex(), 1);  // after what the parent already held
    Node* a = root->Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Tag(), "Piece");
    // The template gives two numbers for position and scale. The missing z becomes 0 for position
    // but 1 for scale, so [2, 2] turns into {2, 2, 1}.
    EXPECT_EQ(a->LocalPosition(), (engine::Vec3{5, 6, 0}));
    EXPECT_EQ(a->Size(), (engine::Vec2{70, 80}));
    EXPECT_EQ(a->LocalScale(), (engine::Vec3{2, 2, 1}));
    EXPECT_EQ(a->RotationZ(), 30.0f);
    // B carries the inactive flag itself, while B1 has no flag and is inactive through its parent.
    // Find reaches both although they are hidden.
    EXPECT_FALSE(root->Find("B")->ActiveSelf());
    EXPECT_FALSE(root->Find("B/B1")->ActiveInHierarchy());
    ASSERT_NE(root->Find("A/A1"), nullptr);
    EXPECT_EQ(root->Find("A/A1")->GetComponent<Probe>()->id, "A1");
    EXPECT_EQ(root->Child(2)->Name(), "C");
}

TEST_F(Instantiate, WithoutParentGoesToTheSceneRoot) {
    auto t = MustParse(TemplateText("X", "x"), "UI/PatchWindow.json");
    Node* root = engine::Instantiate(*t, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Parent(), engine.SceneRoot());
    EXPECT_EQ(root->Name(), "PatchWindow");
}

TEST_F(Instantiate, SetUpRunsInsideTheCallParentsFirstAndStartsNextFrame) {
    auto t = MustParse(kTree, "UI/Tree.json");
    Node* parent = engine.CreateSceneNode("Canvas");
    Node* root = engine::Instantiate(*t, parent);
    ASSERT_NE(root, nullptr);
    // Every component is configured before any set-up; set-up goes parents before children in
    // component order, and the hidden subtree is set up but does not become active.
    const std::vector<std::string> inCall = {
        "Configure:root0", "Configure:root1", "Configure:A", "Configure:A1", "Configure:B", "Configure:B1", "Configure:C",
        "Awake:root0",     "Enable:root0",    "Awake:root1", "Enable:root1", "Awake:A",     "Enable:A",     "Awake:A1",
        "Enable:A1",       "Awake:B",         "Awake:B1",    "Awake:C",      "Enable:C"};
    EXPECT_EQ(Events(), inCall);
    // root0 is the first component to run Awake, before A1 has been set up. What it sees there
    // depends on the tree being fully built and attached to its parent beforehand.
    auto* root0 = root->GetComponent<Probe>();
    EXPECT_TRUE(root0->sawParentInAwake);
    EXPECT_TRUE(root0->sawExpectedInAwake);

    Events().clear();
    engine.Step(1.0f / 60.0f);
    // B and B1 are absent: they had Awake but no Enable, and Start is held back until a component
    // has been enabled.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Start:root0", "Start:root1", "Start:A", "Start:A1", "Start:C"}));

    Events().clear();
    // Enable comes at once, inside SetActive, and Awake is not repeated because it already ran
    // during the Instantiate call.
    root->Find("B")->SetActive(true);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Enable:B", "Enable:B1"}));
}

TEST_F(Instantiate, NodeReferencesResolveInsideTheirOwnInstance) {
    // The outer Linker points down to Inner and the inner one points back up, so both directions
    // are resolved in one tree.
    auto t = MustParse(R"({"format": "brainpass-template/1", "root": {"name": "R",
        "components": [{"type": "Linker", "target": {"node": "Box/Inner"}}],
        "children": [{"name": "Box", "children": [{"name": "Inner", "components": [{"type": "Linker", "target": {"node": ""}}]}]}]}})",
                       "UI/Refs.json");
    Node* first = engine::Instantiate(*t, nullptr);
    // A second instance of the same template shows that references are resolved per instance; a
    // target stored in the shared template would leave one of the trees pointing into the other.
    Node* second = engine::Instantiate(*t, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (Node* root : {first, second}) {
        EXPECT_EQ(root->GetComponent<Linker>()->target.Get(), root->Find("Box/Inner"));
        // "" is the instance root itself.
        EXPECT_EQ(root->Find("Box/Inner")->GetComponent<Linker>()->target.Get(), root);
    }
}

// `component` is JSON spliced into the template, `error` is the full log text after its "error
// [template] " prefix, and `what` supplies the test's name.
struct RefusalCase {
    const char* what;
    std::string component;
    std::string error;
};

class InstantiateRefusal : public AssetTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(InstantiateRefusal, LeavesNothingAndNamesFileAndPlace) {
    const RefusalCase& c = GetParam();
    // Bad is the second child and the spliced component follows a Probe, hence the place
    // root/children[1]/components[1] in the expected errors. Root and Ok are valid, so they show
    // whether the good part is dropped too.
    auto t = MustParse(R"({"format": "brainpass-template/1", "root": {"name": "R",
        "components": [{"type": "Probe", "id": "root"}],
        "children": [{"name": "Ok", "components": [{"type": "Probe", "id": "ok"}]},
                     {"name": "Bad", "components": [{"type": "Probe", "id": "bad"}, )" +
                           c.component + "]}]}}",
                       "UI/Pass9.json");
    Node* parent = engine.CreateSceneNode("Canvas");
    EXPECT_EQ(engine::Instantiate(*t, parent), nullptr);
    EXPECT_EQ(parent->ChildCount(), 0u);
    // rfind with position 0 is a starts-with test. Configure calls made before the bad component
    // is met are allowed.
    for (const std::string& e : Events()) EXPECT_EQ(e.rfind("Configure:", 0), 0u) << "no set-up may run: " << e;
    // ASSERT stops the test here so that the index below cannot run past an empty list.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "error [template] " + c.error);
    // Nothing half-made is left for the frame to start.
    Events().clear();
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(Events().empty());
}

// These texts pass parsing and fail during instantiation. The last one makes the JSON library
// throw while a component reads its settings; the exception must end up as a logged error and a
// null result, not escape to the caller.
const RefusalCase kRefusals[] = {
    {"missing node", R"({"type": "Linker", "target": {"node": "Ok/Nope"}})",
     R"(UI/Pass9.json: root/children[1]/components[1] (Linker): no node at "Ok/Nope" in this template)"},
    {"malformed reference", R"({"type": "Linker", "target": "Ok"})",
     R"(UI/Pass9.json: root/children[1]/components[1] (Linker): a node reference must be {"node": "Relative/Path"})"},
    {"bad colour", R"({"type": "Linker", "color": "#12"})",
     R"(UI/Pass9.json: root/children[1]/components[1] (Linker): "color" must be a colour "#RRGGBB" or "#RRGGBBAA")"},
    {"throwing read", R"({"type": "Careless", "count": "three"})",
     "UI/Pass9.json: root/children[1]/components[1] (Careless): [json.exception.type_error.302] type must be number, but is string"},
};

INSTANTIATE_TEST_SUITE_P(Table, InstantiateRefusal, ::testing::ValuesIn(kRefusals), [](const auto& info) {
    std::string name = info.param.what;
    // gtest accepts letters, digits and underscores in these names, so "missing node" becomes
    // "missing_node". The cast below matters because isalnum is undefined for negative char
    // values.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST_F(Instantiate, TypeUnregisteredAfterParsingIsRefused) {
    auto& registry = engine::ComponentRegistry::Instance();
    // Parsing already refuses unknown types, so the name has to be registered while the text is
    // parsed and removed before Instantiate. The registry is a singleton, so removal also keeps
    // the name from reaching later tests.
    registry.Register<Probe>("GoneProbe");
    auto t = MustParse(R"({"format": "brainpass-template/1", "root": {"name": "R", "components": [{"type": "GoneProbe"}]}})",
                       "UI/Gone.json");
    registry.Unregister("GoneProbe");
    EXPECT_EQ(engine::Instantiate(*t, nullptr), nullptr);
    EXPECT_EQ(engine.SceneRoot()->ChildCount(), 0u);
    EXPECT_TRUE(log.Logged("UI/Gone.json: root/components[0]: unknown component type \"GoneProbe\""));
}

}  // namespace
