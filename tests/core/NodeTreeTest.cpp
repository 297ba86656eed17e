// Finding nodes by path, children by index and name, and sibling order.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Lookup.h"

namespace {
using coretest::EngineTest;

class NodeTree : public EngineTest {
protected:
    // Pass8
    // ├─ Events
    // │  ├─ Buttons
    // │  │  ├─ ExitButton
    // │  │  └─ ExitButton (a second one with the same name)
    // │  └─ Tips
    // └─ Background
    void SetUp() override {
        root = NewNode("Pass8");
        events = root->CreateChild("Events");
        buttons = events->CreateChild("Buttons");
        exit = buttons->CreateChild("ExitButton");
        exitTwin = buttons->CreateChild("ExitButton");
        tips = events->CreateChild("Tips");
        background = root->CreateChild("Background");
    }
    std::vector<std::string> Names(engine::Node* parent) {
        std::vector<std::string> out;
        for (size_t i = 0; i < parent->ChildCount(); ++i) out.push_back(parent->Child(i)->Name());
        return out;
    }

public:
    engine::Node *root, *events, *buttons, *exit, *exitTwin, *tips, *background;
};

TEST_F(NodeTree, FindBySlashPath) {
    struct Case {
        const char* path;
        engine::Node* NodeTree::*expected;  // null member: not found
    };
    const Case cases[] = {
        {"Events", &NodeTree::events},
        {"Events/Buttons/ExitButton", &NodeTree::exit},  // the first of two with that name
        {"Events/Tips", &NodeTree::tips},
        {"Background", &NodeTree::background},
        {"Events/Buttons/", &NodeTree::buttons},
        {"Events/Missing", nullptr},
        {"Tips", nullptr},  // only direct children, step by step
        {"Events/Buttons/ExitButton/Deeper", nullptr},
        {"Pass8", nullptr},  // a path is below the node, not including it
        {"/", nullptr},
    };
    for (const auto& c : cases) {
        engine::Node* expected = c.expected ? this->*c.expected : nullptr;
        EXPECT_EQ(root->Find(c.path), expected) << c.path;
    }
    EXPECT_EQ(events->Find("Buttons/ExitButton"), exit) << "relative to the node asked";
}

TEST_F(NodeTree, ChildrenByIndexAndName) {
    EXPECT_EQ(root->ChildCount(), 2u);
    EXPECT_EQ(root->Child(0), events);
    EXPECT_EQ(root->Child(1), background);
    EXPECT_EQ(root->Child(2), nullptr);
    EXPECT_EQ(buttons->FindChild("ExitButton"), exit);
    EXPECT_EQ(root->FindChild("Buttons"), nullptr);
    EXPECT_EQ(exit->Parent(), buttons);
    EXPECT_EQ(exit->Root(), World().SceneRoot());
    EXPECT_EQ(exit->Path(), "Pass8/Events/Buttons/ExitButton");
}

TEST_F(NodeTree, SiblingOrder) {
    engine::Node* row = root->CreateChild("Row");
    for (const char* n : {"a", "b", "c", "d"}) row->CreateChild(n);
    struct Step {
        const char* name;
        int index;  // -1: make it the last sibling
        std::vector<std::string> expected;
    };
    const Step steps[] = {
        {"d", 0, {"d", "a", "b", "c"}},
        {"d", -1, {"a", "b", "c", "d"}},
        {"a", 2, {"b", "c", "a", "d"}},
        {"b", 99, {"c", "a", "d", "b"}},  // past the end is the end
        {"b", -1, {"c", "a", "d", "b"}},
    };
    for (const auto& s : steps) {
        engine::Node* n = row->FindChild(s.name);
        if (s.index < 0) {
            n->SetAsLastSibling();
        } else {
            n->SetSiblingIndex(s.index);
        }
        EXPECT_EQ(Names(row), s.expected) << s.name << " to " << s.index;
    }
    EXPECT_EQ(row->FindChild("d")->SiblingIndex(), 2);
}

TEST_F(NodeTree, ReparentingKeepsOrderAndRefusesCycles) {
    tips->SetParent(buttons, 0);
    EXPECT_EQ(Names(buttons), (std::vector<std::string>{"Tips", "ExitButton", "ExitButton"}));
    EXPECT_EQ(Names(events), (std::vector<std::string>{"Buttons"}));
    events->SetParent(exit);  // below its own descendant: refused
    EXPECT_EQ(events->Parent(), root);
    background->SetParent(events);
    EXPECT_EQ(events->Child(1), background);
    EXPECT_EQ(root->Find("Events/Background"), background);
}

TEST_F(NodeTree, MovingUnderAHiddenParentHidesIt) {
    coretest::Journal& j = _journal;
    exit->AddComponent<coretest::Recorder>(j, "exit");
    tips->SetActive(false);
    j.Clear();
    exit->SetParent(tips);
    EXPECT_FALSE(exit->ActiveInHierarchy());
    EXPECT_TRUE(exit->ActiveSelf());
    exit->SetParent(background);
    EXPECT_TRUE(exit->ActiveInHierarchy());
    EXPECT_EQ(j.lines, (std::vector<std::string>{"exit.OnDisable", "exit.OnEnable"}));
}

}  // namespace

// Set-up look-ups: found ones return the node or component; a missing one logs the template and
// the path once and turns the look-up's Ok() false, without stopping later look-ups.
TEST_F(NodeTree, LookupResolvesOnceAndReportsWhatIsMissing) {
    struct Tagged : engine::Component {};
    tips->AddComponent<Tagged>();
    std::vector<std::string> errors;
    const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view line) {
        if (level == engine::Log::Level::Error) errors.emplace_back(line);
    });
    engine::Lookup find(root);
    EXPECT_EQ(find.Node("Events/Buttons/ExitButton"), exit);
    EXPECT_EQ(find.Node(""), root);
    EXPECT_NE(find.Get<Tagged>("Events/Tips"), nullptr);
    EXPECT_TRUE(find.Ok());
    EXPECT_TRUE(errors.empty());

    EXPECT_EQ(find.Node("Events/Buttons/ExitButon"), nullptr);
    EXPECT_EQ(find.Get<Tagged>("Background"), nullptr);     // node there, component not
    EXPECT_EQ(find.Get<Tagged>("Nowhere/Tips"), nullptr);   // node missing: one line, not two
    EXPECT_EQ(find.Node("Background"), background);         // later look-ups still resolve
    EXPECT_FALSE(find.Ok());
    engine::Log::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("\"Pass8\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"Events/Buttons/ExitButon\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("component on \"Background\""), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("node \"Nowhere/Tips\""), std::string::npos) << errors[2];
}
