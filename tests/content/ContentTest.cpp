// Checks of the shipped content against what the code and the player need of it: node paths,
// layout rules of the levels, sprites nanosvg can draw, texts that fit, and font coverage.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameRegistry.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FileResolver.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/platform/EngineComponents.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/core/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextureCache.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Tests the JSON templates, SVG sprites and character lists under content/ in the source tree, in
// two ways. Most tests parse a template with ReadJson and inspect the raw data through EachNode,
// NodeAt and ComponentOf, which costs no engine. Those that need positions, sizes or drawing order
// build a ContentWorld, instantiate the template under its canvas and measure the live nodes with
// WorldBounds. kTemplates drives both ways, so a template missing from it is skipped by the tests
// that loop over the list. The sprite tests scan the folder instead and cover SVGs that no
// template names.
const fs::path kContent = fs::path(BP_SOURCE_DIR) / "content";

// Component types of the engine (docs/templates.md); every other type is the game's.
const std::set<std::string> kEngineTypes = {"Canvas",           "Image",      "Text",        "Button",
                                            "LineRenderer",     "GridLayout", "Mask",        "BoxCollider2D",
                                            "CircleCollider2D", "Rigidbody2D", "AudioSource"};

// The content this suite covers, relative to content/.
const std::vector<std::string> kTemplates = {
    "Builtin/Scenes/Boot.json",        "Builtin/UI/PatchWindow.json",     "DefaultPackage/Scenes/scene_home.json",
    "DefaultPackage/UI/UIHome.json",   "DefaultPackage/UI/UISelect.json", "DefaultPackage/UI/SelectPassButton.json",
    "DefaultPackage/UI/PassUI.json",   "DefaultPackage/UI/Pass1.json",    "DefaultPackage/UI/Pass2.json",
    "DefaultPackage/UI/Pass3.json",
    "DefaultPackage/UI/Pass4.json",    "DefaultPackage/UI/Pass5.json",    "DefaultPackage/UI/Pass6.json",
    "DefaultPackage/UI/Pass7.json",    "DefaultPackage/UI/Pass8.json",    "DefaultPackage/UI/Pass8_Button.json",
    "DefaultPackage/UI/Pass9.json",    "DefaultPackage/UI/Pass10.json",
    "DefaultPackage/UI/Pass11.json",   "DefaultPackage/UI/Pass12.json",   "DefaultPackage/UI/Pass13.json",
    "DefaultPackage/UI/Pass14.json",
    "DefaultPackage/UI/Pass19.json",   "DefaultPackage/UI/Pass20.json",
    "DefaultPackage/UI/Pass15.json",   "DefaultPackage/UI/Pass16.json",   "DefaultPackage/UI/Pass17.json",
    "DefaultPackage/UI/Pass18.json",
};

// Parses without exceptions: a missing file or bad syntax gives a discarded value rather than a
// throw here. Looking up "root" in that value then throws a type error, which the test framework
// reports as a failure of the running test.
json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
}

// Reads the bytes unchanged, with no newline translation. A file that can't be opened reads as an
// empty string, so the callers notice it by what follows: an SVG without an aspect, or a character
// list that covers nothing.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every node of a template with its slash path below the root ("" for the root).
void EachNode(const json& node, const std::string& path, const std::function<void(const json&, const std::string&)>& fn) {
    // The parent comes before its children, and siblings in file order, which is also the order
    // the templates list them in. The callback gets a reference into the JSON, valid as long as
    // the document that was passed in.
    fn(node, path);
    if (!node.contains("children")) return;
    // The root's path is empty, so its children must not get a leading slash: "Events" below the
    // root stays "Events", and "Buttons" below that becomes "Events/Buttons". The root's own name
    // is in no path.
    for (const auto& c : node["children"]) EachNode(c, path.empty() ? c["name"].get<std::string>() : path + "/" + c["name"].get<std::string>(), fn);
}

// Finds a node by its exact path from the root, or gives null. The result points into tmpl, so the
// caller has to keep the document in a variable; passing a temporary would leave the pointer
// dangling once the statement ends.
const json* NodeAt(const json& tmpl, const std::string& path) {
    const json* found = nullptr;
    EachNode(tmpl["root"], "", [&](const json& n, const std::string& p) {
        // The walk doesn't stop at a match, so where two siblings share a name and thus a path,
        // the later one wins.
        if (p == path) found = &n;
    });
    return found;
}

// Gives the first component of the type, or null both when the node has no components and when
// none matches. As with NodeAt, the pointer lives no longer than the JSON it points into. Callers
// then read settings with value(), which supplies the default for a key the template leaves out.
const json* ComponentOf(const json& node, const std::string& type) {
    if (!node.contains("components")) return nullptr;
    for (const auto& c : node["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

// The package folder a template's files (sprites, fonts) come from.
fs::path PackageOf(const std::string& rel) { return kContent / fs::path(rel).begin()->string(); }

// Takes the place of a game component, so that the templates can be built without the game
// running: only the engine's components are configured for real.
class StubComponent : public engine::Component {};

// A headless engine with a canvas; in its context the game's component types are stubs.
class ContentWorld {
public:
    // Registers the engine's own components, then walks every template in kTemplates to find the
    // type names in use and puts a stub behind each one that isn't the engine's. This has to be
    // finished before the first Instantiate, since a template may name any of those types.
    ContentWorld() {
        engine::RegisterEngineComponents();
        auto& registry = engine::ComponentRegistry::Instance();
        for (const auto& rel : kTemplates) {
            // The parsed document is a temporary that lives until this whole call ends, long
            // enough for the walk. Nothing from it may be kept as a reference, which is why the
            // type name below is copied into a string.
            EachNode(ReadJson(kContent / rel)["root"], "", [&](const json& n, const std::string&) {
                if (!n.contains("components")) return;
                for (const auto& c : n["components"]) {
                    const std::string type = c["type"];
                    // A type is handled once, at its first appearance. A new engine component has
                    // to be added to kEngineTypes, or it is stubbed here too and the tests looking
                    // for its live counterpart no longer find it.
                    if (kEngineTypes.count(type) || _stubbed.count(type)) continue;
                    // Any registration the name already has, such as one left by
                    // RegisterGameComponents in another test, makes way for the stub.
                    registry.Unregister(type);
                    // The cast makes the lambda return a pointer to the base component; without it
                    // the deduced return type would be a pointer to StubComponent.
                    registry.Register(type, [] { return std::static_pointer_cast<engine::Component>(std::make_shared<StubComponent>()); });
                    _stubbed.insert(type);
                }
            });
        }
        _canvas = _engine.CreateSceneNode("Canvas");
        // The same 1440 by 3168 that the level window's background is required to cover. World
        // positions measured in the tests are relative to this canvas, so changing it shifts what
        // the bounds checks compare.
        _canvas->SetSize({1440.0f, 3168.0f});
        _canvas->AddComponent<engine::Canvas>();
    }

    // An instance of content/<rel> under the canvas; null (with a failure) when refused.
    engine::Node* Instantiate(const std::string& rel) {
        // Set again for each template because the second root depends on it:
        // "DefaultPackage/UI/Pass1.json" gives Builtin and DefaultPackage, while a template under
        // Builtin gives the same folder twice. The roots are shared state of FileResolver, so
        // those of the latest call are in force.
        engine::FileResolver::SetSearchRoots({kContent / "Builtin", PackageOf(rel)});
        std::string error;
        auto tmpl = engine::Template::Load(kContent / rel, fs::path(rel).filename().string(), error);
        EXPECT_TRUE(tmpl) << error;
        if (!tmpl) return nullptr;
        // Keeps the template alive for the life of the world, not just for this call. Instances
        // stay under the canvas as well, so a test that loops over the list has all earlier levels
        // beside the current one and should look only below the node it got back.
        _held.push_back(tmpl);
        // The qualifier is needed: inside the class the plain name means this member function,
        // which hides the engine's free function.
        engine::Node* n = engine::Instantiate(*tmpl, _canvas);
        EXPECT_NE(n, nullptr) << rel << " was refused";
        return n;
    }

private:
    // Declared first, so it is built before the constructor body uses it and destroyed after the
    // other members. _canvas is a plain pointer to a node this engine created and is not deleted
    // here.
    engine::Engine _engine;
    engine::Node* _canvas = nullptr;
    std::set<std::string> _stubbed;
    std::vector<std::shared_ptr<const engine::Template>> _held;
};

struct Bounds {
    engine::Vec2 min, max;
    bool Contains(const Bounds& o) const {
        return o.min.x >= min.x - 0.01f && o.min.y >= min.y - 0.01f && o.max.x <= max.x + 0.01f && o.max.y <= max.y + 0.01f;
    }
};

Bounds WorldBounds(const engine::Node* n) {
    Bounds b;
    engine::Screen::WorldBounds(n, b.min, b.max);
    return b;
}

// The live counterpart of EachNode. It visits the starting node as well, so a caller interested
// only in descendants has to leave that one out itself, and it doesn't look at whether a node is
// active: hidden nodes are checked like shown ones.
void EachEngineNode(engine::Node* n, const std::function<void(engine::Node*)>& fn) {
    fn(n);
    for (size_t i = 0; i < n->ChildCount(); ++i) EachEngineNode(n->Child(i), fn);
}

float Distance(engine::Vec2 a, engine::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// ---- templates as a whole

TEST(ContentTemplates, EveryTemplateParsesWithTheGameComponentRegistry) {
    // Unlike the tests with a ContentWorld, this one loads against the game's real component
    // registrations, so it catches type names that the stubs would hide. Nothing is instantiated.
    engine::Context context;
    RegisterGameComponents();
    for (const auto& rel : kTemplates) {
        std::string error;
        auto tmpl = engine::Template::Load(kContent / rel, fs::path(rel).filename().string(), error);
        EXPECT_TRUE(tmpl) << rel << ": " << error;
    }
}

TEST(ContentTemplates, EveryTemplateInstantiatesWithItsEngineSettingsAccepted) {
    // One world serves all templates. Instantiate has already recorded a failure when it returns
    // null, so the check below only avoids the dereference and lets the loop go on to the next
    // template.
    ContentWorld world;
    for (const auto& rel : kTemplates) {
        engine::Node* n = world.Instantiate(rel);
        if (n) {
            EXPECT_EQ(n->Name(), fs::path(rel).stem().string());
        }
    }
}

// Paths the code finds, with the component types it takes from them.
TEST(ContentTemplates, NodesTheCodeLooksUpExistWithTheirComponents) {
    // An empty path means the root, and an empty type list means the node just has to exist. The
    // types are a minimum: further components on the node are not reported.
    struct Need {
        const char* file;
        const char* path;
        std::vector<std::string> types;
    };
    // Renaming or moving a node in a template, or looking up another one in the code, needs the
    // matching row changed here. Rows of one file needn't stand together, as the parsed files are
    // cached.
    const std::vector<Need> needs = {
        {"Builtin/Scenes/Boot.json", "", {"Boot"}},
        {"Builtin/Scenes/Boot.json", "Sounds/Bgm", {"AudioSource"}},
        {"Builtin/Scenes/Boot.json", "Sounds/Click", {"AudioSource"}},
        {"Builtin/Scenes/Boot.json", "Sounds/Win", {"AudioSource"}},
        {"Builtin/UI/PatchWindow.json", "", {"PatchWindow"}},
        {"Builtin/UI/PatchWindow.json", "Status/Text", {"Text"}},
        {"Builtin/UI/PatchWindow.json", "Progress/Bar/Fill/Full", {"Image"}},
        {"Builtin/UI/PatchWindow.json", "Progress/Bar/Cap/Disc", {"Image"}},
        {"Builtin/UI/PatchWindow.json", "Dialog/Panel/Message", {"Text"}},
        {"Builtin/UI/PatchWindow.json", "Dialog/Panel/Buttons/ConfirmButton", {"Image", "Button"}},
        {"Builtin/UI/PatchWindow.json", "Dialog/Panel/Buttons/ConfirmButton/Text", {"Text"}},
        {"Builtin/UI/PatchWindow.json", "Dialog/Panel/Buttons/RetryButton", {"Image", "Button"}},
        {"Builtin/UI/PatchWindow.json", "Dialog/Panel/Buttons/RetryButton/Text", {"Text"}},
        {"DefaultPackage/Scenes/scene_home.json", "", {"SceneHome"}},
        {"DefaultPackage/Scenes/scene_home.json", "Canvas", {"Canvas"}},
        {"DefaultPackage/UI/UIHome.json", "", {"UIHomeWindow"}},
        {"DefaultPackage/UI/UIHome.json", "Events/Buttons/StartGameButton", {"Image", "Button"}},
        {"DefaultPackage/UI/UIHome.json", "Events/Buttons/SelectLevelButton", {"Image", "Button"}},
        {"DefaultPackage/UI/UISelect.json", "", {"UISelectWindow"}},
        {"DefaultPackage/UI/UISelect.json", "Events/Buttons/BackButton", {"Image", "Button"}},
        {"DefaultPackage/UI/UISelect.json", "Events/Buttons/Pass", {"GridLayout"}},
        {"DefaultPackage/UI/SelectPassButton.json", "", {"Image", "Button"}},
        {"DefaultPackage/UI/SelectPassButton.json", "Text", {"Text"}},
        {"DefaultPackage/UI/PassUI.json", "", {"UIPassWindow"}},
        {"DefaultPackage/UI/PassUI.json", "Texts/PassText", {"Text"}},
        {"DefaultPackage/UI/PassUI.json", "Events/Buttons/BackButton", {"Image", "Button"}},
        {"DefaultPackage/UI/PassUI.json", "Events/Buttons/PromptButton", {"Image", "Button"}},
        {"DefaultPackage/UI/PassUI.json", "Clearance/Clearance/NextLevelButton", {"Image", "Button"}},
        {"DefaultPackage/UI/PassUI.json", "Win/Win/MainButton", {"Image", "Button"}},
        {"DefaultPackage/UI/PassUI.json", "Prompt/Prompt/CloseButton", {"Image", "Button"}},
        {"DefaultPackage/UI/PassUI.json", "Prompt/Prompt/PromptsButton", {"Image", "Button"}},
        {"DefaultPackage/UI/PassUI.json", "Prompt/Prompt/AnswerButton", {"Image", "Button"}},
        {"DefaultPackage/UI/PassUI.json", "Prompt/Prompt/Texts/PromptsText", {"Text"}},
        {"DefaultPackage/UI/PassUI.json", "Prompt/Prompt/Texts/AnswerText", {"Text"}},
        {"DefaultPackage/UI/Pass1.json", "", {"UIPass1"}},
        {"DefaultPackage/UI/Pass1.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass2.json", "", {"UIPass2"}},
        {"DefaultPackage/UI/Pass2.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass2.json", "Events/Images/DoorImage", {"Image"}},
        {"DefaultPackage/UI/Pass3.json", "", {"UIPass3"}},
        {"DefaultPackage/UI/Pass3.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass3.json", "Events/Images/Image2", {"Image", "BoxCollider2D", "Rigidbody2D"}},
        {"DefaultPackage/UI/Pass3.json", "Events/Images/Image3", {"Image", "BoxCollider2D", "Rigidbody2D"}},
        {"DefaultPackage/UI/Pass4.json", "", {"UIPass4"}},
        {"DefaultPackage/UI/Pass4.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass4.json", "Events/ExitButton", {"Image", "Button", "Mask"}},
        {"DefaultPackage/UI/Pass4.json", "Events/Images/MagnifierImage", {"Image", "CircleCollider2D", "Rigidbody2D"}},
        {"DefaultPackage/UI/Pass4.json", "Events/Target", {"BoxCollider2D"}},
        {"DefaultPackage/UI/Pass5.json", "", {"UIPass5"}},
        {"DefaultPackage/UI/Pass5.json", "EXIT", {"Mask"}},
        {"DefaultPackage/UI/Pass5.json", "EXIT/EXITImage", {"Image"}},
        {"DefaultPackage/UI/Pass5.json", "EXIT/EXITImage/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass6.json", "", {"UIPass6"}},
        {"DefaultPackage/UI/Pass6.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass6.json", "Events/Buttons/HideButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass6.json", "Events/Images/BlaceImage", {"Image"}},
        {"DefaultPackage/UI/Pass6.json", "Events/Images/WhiteImage", {"Image"}},
        {"DefaultPackage/UI/Pass7.json", "", {"UIPass7"}},
        {"DefaultPackage/UI/Pass7.json", "Tubes", {}},
        {"DefaultPackage/UI/Pass7.json", "Events/Buttons/Image", {"Image"}},
        {"DefaultPackage/UI/Pass7.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass8.json", "", {"UIPass8"}},
        {"DefaultPackage/UI/Pass8.json", "Block/Block", {"GridLayout"}},
        {"DefaultPackage/UI/Pass8.json", "Events/Buttons/Image", {"Image"}},
        {"DefaultPackage/UI/Pass8.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass8_Button.json", "", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass8_Button.json", "Text", {"Text"}},
        {"DefaultPackage/UI/Pass9.json", "", {"UIPass9"}},
        {"DefaultPackage/UI/Pass9.json", "LineRenderer", {"LineRenderer"}},
        {"DefaultPackage/UI/Pass9.json", "Ligature/Ligature/Image1", {"Image"}},
        {"DefaultPackage/UI/Pass9.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass9.json", "Events/Buttons/Image", {"Image"}},
        {"DefaultPackage/UI/Pass10.json", "", {"UIPass10"}},
        {"DefaultPackage/UI/Pass10.json", "Events/Buttons/StartButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass10.json", "Card/Card/Button1", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass10.json", "Card/Card/Button2", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass10.json", "Card/Card/Button3", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass10.json", "Card/Card/Button1/Text", {"Image"}},
        {"DefaultPackage/UI/Pass10.json", "Card/Card/Button2/Text", {"Image"}},
        {"DefaultPackage/UI/Pass10.json", "Card/Card/Button3/Text", {"Image"}},
        {"DefaultPackage/UI/Pass10.json", "Card/Card/Button2/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass11.json", "", {"UIPass11"}},
        {"DefaultPackage/UI/Pass11.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass11.json", "Events/Buttons/Image", {}},
        {"DefaultPackage/UI/Pass11.json", "Butterfly/Butterfly/Butterfly", {}},
        {"DefaultPackage/UI/Pass12.json", "", {"UIPass12"}},
        {"DefaultPackage/UI/Pass12.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass12.json", "Events/Buttons/Image", {}},
        {"DefaultPackage/UI/Pass12.json", "Stab/Balloon", {"Image", "CircleCollider2D", "Rigidbody2D"}},
        {"DefaultPackage/UI/Pass13.json", "", {"UIPass13"}},
        {"DefaultPackage/UI/Pass13.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass13.json", "Events/Buttons/Image", {}},
        {"DefaultPackage/UI/Pass13.json", "Count/Digit", {}},
        {"DefaultPackage/UI/Pass13.json", "Count/Count/Image1/TextNum1", {"Text"}},
        {"DefaultPackage/UI/Pass13.json", "Count/Count/Image2/TextNum2", {"Text"}},
        {"DefaultPackage/UI/Pass14.json", "", {"UIPass14"}},
        {"DefaultPackage/UI/Pass14.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass14.json", "Expression/Expression", {}},
        {"DefaultPackage/UI/Pass14.json", "Expression/Target", {"BoxCollider2D"}},
        {"DefaultPackage/UI/Pass14.json", "Portal", {"Image"}},
        {"DefaultPackage/UI/Pass19.json", "", {"UIPass19"}},
        {"DefaultPackage/UI/Pass19.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass19.json", "Maze/Maze2/MazeImage", {"Image"}},
        {"DefaultPackage/UI/Pass20.json", "", {"UIPass20"}},
        {"DefaultPackage/UI/Pass20.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass20.json", "Events/Buttons/ReButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass20.json", "Brush/Brush3/BrushButton1", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass20.json", "Brush/Brush3/BrushButton2", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass20.json", "Brush/Brush3/BrushButton3", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass20.json", "Brush/Brush3/BrushButton4", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass15.json", "", {"UIPass15"}},
        {"DefaultPackage/UI/Pass15.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass15.json", "Lamp/Lamp/Lamp_red/Image2", {"Image", "BoxCollider2D", "Rigidbody2D"}},
        {"DefaultPackage/UI/Pass15.json", "Lamp/Lamp/Lamp_red/Image", {"Image"}},
        {"DefaultPackage/UI/Pass16.json", "", {"UIPass16"}},
        {"DefaultPackage/UI/Pass16.json", "Catches", {}},
        {"DefaultPackage/UI/Pass16.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass16.json", "Fish/Fish/Fish1/Image1", {"Image"}},
        {"DefaultPackage/UI/Pass16.json", "Fish/Fish/Fish1/Image2", {"Image"}},
        {"DefaultPackage/UI/Pass17.json", "", {"UIPass17"}},
        {"DefaultPackage/UI/Pass17.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass17.json", "Stab/StabImage", {"Image", "CircleCollider2D", "Rigidbody2D"}},
        {"DefaultPackage/UI/Pass17.json", "Balloon", {"CircleCollider2D"}},
        {"DefaultPackage/UI/Pass18.json", "", {"UIPass18"}},
        {"DefaultPackage/UI/Pass18.json", "Events/Buttons/ExitButton", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass18.json", "Calculator/Calculator2/Image/NumText", {"Text"}},
        {"DefaultPackage/UI/Pass18.json", "Calculator/Calculator3/Key1", {"Image", "Button"}},
        {"DefaultPackage/UI/Pass18.json", "Calculator4/Image", {"Image"}},
    };
    // Each file is parsed once though many rows name it. A std::map doesn't move its entries when
    // others are added, so a node pointer into one stays valid during its row.
    std::map<std::string, json> loaded;
    for (const auto& need : needs) {
        if (!loaded.count(need.file)) loaded[need.file] = ReadJson(kContent / need.file);
        const json* node = NodeAt(loaded[need.file], need.path);
        // A missing node ends the test at once, since its components can't be read. A missing
        // component is only recorded, so one run can list several of them.
        ASSERT_NE(node, nullptr) << need.file << ": no node \"" << need.path << "\"";
        for (const auto& type : need.types)
            EXPECT_NE(ComponentOf(*node, type), nullptr) << need.file << ": \"" << need.path << "\" lacks " << type;
    }
}

TEST(ContentTemplates, ShownStateAtStartIsWhatTheCodeExpects) {
    // The flag is the node's own, not whether it ends up visible. PromptsButton is true although
    // the Prompt panel above it is false: once the code shows the panel, the button appears with
    // it, while PromptsText needs its own switch.
    struct Shown {
        const char* file;
        const char* path;
        bool active;
    };
    const std::vector<Shown> table = {
        {"Builtin/UI/PatchWindow.json", "Dialog", false},
        {"DefaultPackage/UI/PassUI.json", "Clearance", false},
        {"DefaultPackage/UI/PassUI.json", "Win", false},
        {"DefaultPackage/UI/PassUI.json", "Prompt", false},
        {"DefaultPackage/UI/PassUI.json", "Prompt/Prompt/PromptsButton", true},
        {"DefaultPackage/UI/PassUI.json", "Prompt/Prompt/AnswerButton", true},
        {"DefaultPackage/UI/PassUI.json", "Prompt/Prompt/Texts/PromptsText", false},
        {"DefaultPackage/UI/PassUI.json", "Prompt/Prompt/Texts/AnswerText", false},
        {"DefaultPackage/UI/Pass1.json", "Events/Buttons/ExitButton", true},
        {"DefaultPackage/UI/Pass2.json", "Events/Buttons/ExitButton", true},
        {"DefaultPackage/UI/Pass3.json", "Events/Buttons/ExitButton", false},
        {"DefaultPackage/UI/Pass3.json", "Events/Images", true},
        {"DefaultPackage/UI/Pass4.json", "Events/Buttons/ExitButton", false},
        {"DefaultPackage/UI/Pass4.json", "Events/ExitButton", true},
        {"DefaultPackage/UI/Pass6.json", "Events/Buttons/ExitButton", false},
        {"DefaultPackage/UI/Pass6.json", "Events/Buttons/HideButton", true},
        {"DefaultPackage/UI/Pass7.json", "Events/Buttons/Image", false},
        {"DefaultPackage/UI/Pass7.json", "Events/Buttons/ExitButton", false},
        {"DefaultPackage/UI/Pass8.json", "Events/Buttons/Image", false},
        {"DefaultPackage/UI/Pass8.json", "Events/Buttons/ExitButton", false},
        {"DefaultPackage/UI/Pass9.json", "Events/Buttons/ExitButton", false},
        {"DefaultPackage/UI/Pass9.json", "Events/Buttons/Image", false},
        {"DefaultPackage/UI/Pass10.json", "Events/Buttons/StartButton", true},
        {"DefaultPackage/UI/Pass10.json", "Card/Card/Button2/ExitButton", true},
        {"DefaultPackage/UI/Pass10.json", "Card/Card/Button1/Text", false},
        {"DefaultPackage/UI/Pass10.json", "Card/Card/Button2/Text", false},
        {"DefaultPackage/UI/Pass10.json", "Card/Card/Button3/Text", false},
        {"DefaultPackage/UI/Pass11.json", "Events/Buttons/ExitButton", false},
        {"DefaultPackage/UI/Pass11.json", "Events/Buttons/Image", false},
        {"DefaultPackage/UI/Pass12.json", "Events/Buttons/ExitButton", false},
        {"DefaultPackage/UI/Pass12.json", "Events/Buttons/Image", false},
        {"DefaultPackage/UI/Pass13.json", "Events/Buttons/ExitButton", false},
        {"DefaultPackage/UI/Pass13.json", "Events/Buttons/Image", false},
        {"DefaultPackage/UI/Pass14.json", "Events/Buttons/ExitButton", true},
        {"DefaultPackage/UI/Pass19.json", "Events/Buttons/ExitButton", false},
        {"DefaultPackage/UI/Pass20.json", "Events/Buttons/ExitButton", false},
        {"DefaultPackage/UI/Pass20.json", "Events/Buttons/ReButton", false},
        {"DefaultPackage/UI/Pass20.json", "Brush/Brush3/BrushButton1", true},
        {"DefaultPackage/UI/Pass20.json", "Brush/Brush3/BrushButton2", true},
        {"DefaultPackage/UI/Pass20.json", "Brush/Brush3/BrushButton3", true},
        {"DefaultPackage/UI/Pass20.json", "Brush/Brush3/BrushButton4", true},
        {"DefaultPackage/UI/Pass15.json", "Events/Buttons/ExitButton", false},
        {"DefaultPackage/UI/Pass15.json", "Lamp/Lamp/Lamp_red/Image", false},
        {"DefaultPackage/UI/Pass16.json", "Events/Buttons/ExitButton", false},
        {"DefaultPackage/UI/Pass16.json", "Fish/Fish/Fish1/Image1", true},
        {"DefaultPackage/UI/Pass16.json", "Fish/Fish/Fish1/Image2", false},
        {"DefaultPackage/UI/Pass16.json", "Catches/Catch1/Empty", true},
        {"DefaultPackage/UI/Pass16.json", "Catches/Catch1/Caught", false},
        {"DefaultPackage/UI/Pass16.json", "Catches/Catch5/Caught", false},
        {"DefaultPackage/UI/Pass17.json", "Events/Buttons/ExitButton", false},
        {"DefaultPackage/UI/Pass18.json", "Events/Buttons/ExitButton", true},
    };
    for (const auto& s : table) {
        const json tmpl = ReadJson(kContent / s.file);
        const json* node = NodeAt(tmpl, s.path);
        ASSERT_NE(node, nullptr) << s.file << ": " << s.path;
        // A node without an "active" key counts as active, so a template has to write false
        // explicitly for everything that starts hidden.
        EXPECT_EQ(node->value("active", true), s.active) << s.file << ": " << s.path;
    }
}

// ---- the level window and the levels

TEST(ContentLevelWindow, PanelsDrawAboveLevelsAndTheRootTakesNoInput) {
    // The window and the levels share the screen: background at the bottom, level above it, panels
    // on top. The checks below hold each part of that order in the raw JSON.
    const json tmpl = ReadJson(kContent / "DefaultPackage/UI/PassUI.json");
    EXPECT_EQ(ComponentOf(tmpl["root"], "Image"), nullptr) << "levels drawn over the window must get their input";
    // Children are listed in drawing order, so the background has to come first to lie beneath the
    // rest of the window. It must fill the 1440 by 3168 canvas on both axes.
    const json& first = tmpl["root"]["children"][0];
    ASSERT_NE(ComponentOf(first, "Image"), nullptr) << "the first child is the background";
    EXPECT_GE(first["size"][0].get<float>(), 1440.0f);
    EXPECT_GE(first["size"][1].get<float>(), 3168.0f);
    for (const char* panel : {"Clearance", "Win", "Prompt"}) {
        const json* canvas = ComponentOf(*NodeAt(tmpl, panel), "Canvas");
        ASSERT_NE(canvas, nullptr) << panel;
        // Both settings must be written in the template, as the defaults used here, false and 0,
        // fail. With the override on and an order above 0, a panel is sorted by that number
        // instead of by its place among the children.
        EXPECT_TRUE(canvas->value("overrideSorting", false)) << panel;
        EXPECT_GT(canvas->value("sortingOrder", 0), 0) << panel;
    }
}

// The revealed hint or answer replaces its button and must take a 20-character text in two lines.
TEST(ContentLevelWindow, HintAndAnswerTextsHoldTwentyCharactersInTwoLines) {
    const json tmpl = ReadJson(kContent / "DefaultPackage/UI/PassUI.json");
    for (const char* path : {"Prompt/Prompt/Texts/PromptsText", "Prompt/Prompt/Texts/AnswerText"}) {
        const json* node = NodeAt(tmpl, path);
        const json* text = ComponentOf(*node, "Text");
        ASSERT_NE(text, nullptr) << path;
        // Twenty characters in two lines are ten per line, each taken as one font size wide, as
        // full-width Chinese characters are. A line is reckoned at 1.45 font sizes high. At size
        // 60 the node therefore needs at least 600 across and 2 * 1.45 * 60 = 174 in height.
        const float size = text->value("fontSize", 0.0f);
        EXPECT_TRUE(text->value("wrap", true)) << path;
        EXPECT_GE((*node)["size"][0].get<float>(), 10.0f * size) << path;
        EXPECT_GE((*node)["size"][1].get<float>(), 2.0f * 1.45f * size) << path;
    }
}

TEST(ContentLevelWindow, TheSelectContainerHoldsOnlyWhatTheCodeAdds) {
    const json tmpl = ReadJson(kContent / "DefaultPackage/UI/UISelect.json");
    const json* pass = NodeAt(tmpl, "Events/Buttons/Pass");
    ASSERT_NE(pass, nullptr);
    // A missing "children" key and an empty list both count as empty. A button left in the
    // template would take a grid cell of its own beside those the code adds.
    EXPECT_TRUE(!pass->contains("children") || (*pass)["children"].empty());
    // Twenty buttons, four to a row, fit inside the container.
    const json* grid = ComponentOf(*pass, "GridLayout");
    ASSERT_NE(grid, nullptr);
    // Rows are rounded up: with 4 columns, (20 + 3) / 4 gives 5. Gaps lie only between cells, one
    // fewer than the cells. With a cell of 250 and a spacing of 40, the width is 4 * 250 + 3 * 40
    // = 1120 and the height 5 * 250 + 4 * 40 = 1410.
    const int columns = (*grid)["columns"];
    const int rows = (20 + columns - 1) / columns;
    const float w = columns * (*grid)["cell"][0].get<float>() + (columns - 1) * (*grid)["spacing"][0].get<float>();
    const float h = rows * (*grid)["cell"][1].get<float>() + (rows - 1) * (*grid)["spacing"][1].get<float>();
    EXPECT_EQ(columns, 4);
    EXPECT_LE(w, (*pass)["size"][0].get<float>());
    EXPECT_LE(h, (*pass)["size"][1].get<float>());
    EXPECT_LE(w, 1440.0f);
}

// Levels are drawn over the window: they keep out of its top bar (title, back, prompt).
TEST(ContentLevels, NothingOfALevelReachesIntoTheTopBar) {
    ContentWorld world;
    // World y grows upwards from the middle of the screen, so half the reference height is the top
    // edge and the bar takes the 350 units below it. For a height of 3168 the limit is 1584 - 350
    // = 1234.
    const float topBar = engine::Screen::kReferenceHeight * 0.5f - 350.0f;
    // Every level template of the package (UI/PassN.json).
    const std::regex levelFile(R"(DefaultPackage/UI/Pass\d+\.json)");
    for (const std::string& rel : kTemplates) {
        // The whole path has to match, which leaves out PassUI.json, whose name has no number, and
        // Pass8_Button.json, which has more after it. A new numbered level is covered as soon as
        // it is in kTemplates.
        if (!std::regex_match(rel, levelFile)) continue;
        engine::Node* level = world.Instantiate(rel);
        ASSERT_NE(level, nullptr);
        EachEngineNode(level, [&](engine::Node* n) {
            // Only nodes that draw something count. A plain grouping node may be larger than its
            // contents and reach into the bar without covering anything. Hidden nodes are measured
            // too, so an exit that appears later can't land there either.
            if (!n->GetComponent<engine::Image>() && !n->GetComponent<engine::Text>()) return;
            EXPECT_LE(WorldBounds(n).max.y, topBar) << rel << ": " << n->Path();
        });
        EXPECT_EQ(level->GetComponent<engine::Image>(), nullptr) << rel << ": a level root takes no input";
    }
}

// A level's question line and its progress row are read, never touched: nothing of them may
// take a press meant for a piece dragged or tapped over them, and the scene is drawn under them.
TEST(ContentLevels, QuestionLinesAndProgressRowsTakeNoInputAndDrawOverTheScene) {
    const std::regex levelFile(R"(DefaultPackage/UI/Pass\d+\.json)");
    // Counts the question lines met, so that the test can't pass merely because the nodes were
    // renamed and the checks below never ran. Progress rows don't add to it, as not every level
    // has to have one.
    int questions = 0;
    for (const std::string& rel : kTemplates) {
        if (!std::regex_match(rel, levelFile)) continue;
        const json tmpl = ReadJson(kContent / rel);
        const json& children = tmpl["root"]["children"];
        int scene = -1;
        for (int i = 0; i < static_cast<int>(children.size()); ++i) {
            const std::string name = children[i]["name"];
            if (name == "Scene") scene = i;
            if (name != "Question" && name != "Catches") continue;
            questions += name == "Question";
            EXPECT_GT(i, scene) << rel << ": " << name << " is drawn under the scene";
            EachNode(children[i], name, [&](const json& n, const std::string& path) {
                const json* image = ComponentOf(n, "Image");
                const json* text = ComponentOf(n, "Text");
                // The defaults differ: an Image without a "raycast" key takes input, a Text
                // doesn't. Every image in these groups must therefore write false, while a text
                // passes without the key. The whole subtree is checked, as one icon deep inside
                // would be enough to swallow a press.
                EXPECT_FALSE(image && image->value("raycast", true)) << rel << ": " << path;
                EXPECT_FALSE(text && text->value("raycast", false)) << rel << ": " << path;
                EXPECT_EQ(ComponentOf(n, "Button"), nullptr) << rel << ": " << path;
            });
        }
    }
    EXPECT_GT(questions, 0) << "no level template has a question line";
}

TEST(ContentLevels, TheDoorOfLevel2HidesTheWholeExitAndDrawsOverIt) {
    ContentWorld world;
    engine::Node* level = world.Instantiate("DefaultPackage/UI/Pass2.json");
    ASSERT_NE(level, nullptr);
    // The door is the cover the player has to drag away. If any part of the exit stuck out, or a
    // press went through the door to it, the level could be finished without moving anything.
    engine::Node* door = level->Find("Events/Images/DoorImage");
    engine::Node* exit = level->Find("Events/Buttons/ExitButton");
    ASSERT_TRUE(door && exit);
    // The door has to be a target itself, or a press on it would go on to the exit button lying
    // underneath.
    EXPECT_TRUE(door->GetComponent<engine::Image>()->RaycastTarget());
    // A sibling index means something only under a common parent, so the two groups under Events
    // are compared instead of the door and the exit. The group with the lower index is drawn first
    // and lies below.
    EXPECT_LT(level->Find("Events/Buttons")->SiblingIndex(), level->Find("Events/Images")->SiblingIndex());
    // Starts with the exit itself and goes on through its descendants, so a label or icon reaching
    // beyond the button is caught as well.
    EachEngineNode(exit, [&](engine::Node* n) {
        EXPECT_TRUE(WorldBounds(door).Contains(WorldBounds(n))) << n->Path() << " shows beside the door";
    });
}

// Gives each level 3 test a fresh world with the level built and its three groups looked up. The
// pieces lie under Events/Images, their slots under Picture, and a shared tag pairs them; the
// tests check the geometry that dragging and snapping rely on.
class Level3Test : public ::testing::Test {
protected:
    // Uses fatal assertions: when one fails here, the framework doesn't run the test body, so the
    // tests can use these pointers without checking them again.
    void SetUp() override {
        level = world.Instantiate("DefaultPackage/UI/Pass3.json");
        ASSERT_NE(level, nullptr);
        picture = level->Find("Picture");
        images = level->Find("Events/Images");
        exit = level->Find("Events/Buttons/ExitButton");
        ASSERT_TRUE(picture && images && exit);
    }
    // The node of the picture's slots carrying this tag.
    engine::Node* SlotFor(const std::string& tag) {
        // Searches below the picture, so the piece, which carries the same tag under
        // Events/Images, is never returned. The collider is required too, as a mere picture node
        // with the tag is no slot. Null means no slot was found.
        engine::Node* found = nullptr;
        EachEngineNode(picture, [&](engine::Node* n) {
            if (n->Tag() == tag && n->GetComponent<engine::BoxCollider2D>()) found = n;
        });
        return found;
    }
    ContentWorld world;
    engine::Node* level = nullptr;
    engine::Node* picture = nullptr;
    engine::Node* images = nullptr;
    engine::Node* exit = nullptr;
    // Names of direct children of Events/Images; the tests look them up with FindChild, not by
    // path.
    const std::vector<std::string> pieces = {"Image2", "Image3"};
};

// Slot positions are read as piece positions, so both groups must share one space.
TEST_F(Level3Test, PiecesAndSlotsShareOneUnitScaleSpace) {
    // Compared exactly, since any offset between the groups would shift every snapped piece by the
    // same amount.
    EXPECT_EQ(picture->WorldPosition().x, images->WorldPosition().x);
    EXPECT_EQ(picture->WorldPosition().y, images->WorldPosition().y);
    // Climbs from the group to the topmost node, because a scale or rotation anywhere on the way
    // changes what a local position means. Under a scale of 2, a slot at (-100, 50) would appear
    // at (-200, 100), and a piece given the raw numbers in an unscaled group would miss it.
    for (engine::Node* n = images; n; n = n->Parent()) {
        EXPECT_EQ(n->LocalScale().x, 1.0f) << n->Path();
        EXPECT_EQ(n->LocalScale().y, 1.0f) << n->Path();
        EXPECT_EQ(n->RotationZ(), 0.0f) << n->Path();
    }
    for (engine::Node* n = picture; n; n = n->Parent()) {
        EXPECT_EQ(n->LocalScale().x, 1.0f) << n->Path();
        EXPECT_EQ(n->RotationZ(), 0.0f) << n->Path();
    }
}

TEST_F(Level3Test, EachPieceHasExactlyOneSlotAndNothingElseCarriesItsTag) {
    for (const auto& name : pieces) {
        engine::Node* piece = images->FindChild(name);
        ASSERT_NE(piece, nullptr) << name;
        const std::string tag = piece->Tag();
        // "Untagged" would pair the piece with any node that was never given a tag.
        EXPECT_NE(tag, "Untagged") << name;
        int carriers = 0;
        // Adds 1 for each node with the tag, over the whole level and not just the two groups, so
        // a stray carrier on a decoration or on the exit's copies shows up as a 3.
        EachEngineNode(level, [&](engine::Node* n) { carriers += n->Tag() == tag; });
        EXPECT_EQ(carriers, 2) << tag << ": the piece and its slot only";
        engine::Node* slot = SlotFor(tag);
        ASSERT_NE(slot, nullptr) << tag;
        EXPECT_EQ(slot->Parent()->Parent(), picture) << "slots are at Picture/Slots/...";
        // With the group between picture and slot at zero, a slot's local position is also its
        // position relative to the picture, and so, by the shared space tested above, the one a
        // piece takes in its own group.
        EXPECT_EQ(slot->Parent()->LocalPosition().x, 0.0f);
        EXPECT_EQ(slot->Parent()->LocalPosition().y, 0.0f);
        const engine::Vec3 p = slot->LocalPosition();
        // Squared length, so no root is needed: a slot at (0.5, 0.5) gives 0.5 and fails, one at
        // (1, 1) gives 2 and passes. A slot exactly at the centre of the picture would be mistaken
        // for no slot at all.
        EXPECT_GT(p.x * p.x + p.y * p.y, 1.0f) << tag << ": the zero vector means no target";
        EXPECT_TRUE(piece->GetComponent<engine::Image>()->RaycastTarget()) << name;
        EXPECT_NE(piece->GetComponent<engine::Rigidbody2D>(), nullptr) << name;
        // A piece whose centre is dropped within 40 units of its slot (each axis) snaps, and the
        // glide at 120 units a second stays short even from the corner of that zone.
        engine::Vec2 reach{};
        // Two boxes touch on an axis when their centres are no further apart than half of one plus
        // half of the other. A piece box of 50 and a slot box of 30, for example, reach 25 + 15 =
        // 40. The offsets must be zero, or the box centres would not be the node centres.
        for (engine::Node* n : {piece, slot}) {
            auto* box = n->GetComponent<engine::BoxCollider2D>();
            ASSERT_NE(box, nullptr) << n->Path();
            reach = reach + box->Size() * 0.5f;
            EXPECT_EQ(box->Offset().x, 0.0f);
            EXPECT_EQ(box->Offset().y, 0.0f);
        }
        EXPECT_EQ(reach.x, 40.0f) << name << ": snap distance across";
        EXPECT_EQ(reach.y, 40.0f) << name << ": snap distance up and down";
        // The corner of the zone is the furthest a piece can snap from: sqrt(40 * 40 + 40 * 40) is
        // about 56.6 units, which takes about 0.47 seconds at 120 units a second. Widening the
        // zone to 45 would already exceed the half second.
        EXPECT_LT(std::sqrt(reach.x * reach.x + reach.y * reach.y) / 120.0f, 0.5f) << name << ": longest glide in seconds";
    }
}

// The pieces wait on the right, clear of the picture and of every slot.
TEST_F(Level3Test, PiecesStartOnTheRightAwayFromTheSlots) {
    // Edges are compared, not centres: the whole piece has to lie right of the picture's outermost
    // edge and still end before the right side of the screen, which is half the reference width
    // from the middle.
    const Bounds pic = WorldBounds(picture);
    for (const auto& name : pieces) {
        engine::Node* piece = images->FindChild(name);
        EXPECT_GE(WorldBounds(piece).min.x, pic.max.x) << name;
        EXPECT_LE(WorldBounds(piece).max.x, engine::Screen::kReferenceWidth * 0.5f) << name << " is off the screen";
        // Every piece is measured against both slots, its own and the other's. The 100 units
        // between centres stay well clear of the 40-unit snap zone, so nothing is in place before
        // the player moves it.
        for (const auto& other : pieces) {
            engine::Node* slot = SlotFor(images->FindChild(other)->Tag());
            EXPECT_GT(Distance(piece->WorldPosition(), slot->WorldPosition()), 100.0f) << name << " starts on a slot";
        }
    }
}

// Once both pieces are home their group is hidden; the exit brings copies of them at the slots,
// so the finished picture stays whole.
TEST_F(Level3Test, TheExitCarriesThePiecesDrawnExactlyAtTheirSlots) {
    for (const auto& name : pieces) {
        engine::Node* piece = images->FindChild(name);
        const std::string sprite = piece->GetComponent<engine::Image>()->Sprite();
        engine::Node* copy = nullptr;
        // The copy is recognised by its sprite name, as it shares neither name nor tag with the
        // piece. The exit's own image is left out, so a copy has to be a node below it.
        EachEngineNode(exit, [&](engine::Node* n) {
            auto* img = n->GetComponent<engine::Image>();
            if (n != exit && img && img->Sprite() == sprite) copy = n;
        });
        ASSERT_NE(copy, nullptr) << name << " has no finished copy on the exit";
        EXPECT_FALSE(copy->GetComponent<engine::Image>()->RaycastTarget()) << "the copy must not take the exit's taps";
        engine::Node* slot = SlotFor(piece->Tag());
        // Measured in world units because copy and slot hang under different parents. A visible
        // jump would otherwise occur at the moment the pieces are hidden and the exit takes their
        // place.
        EXPECT_LT(Distance(copy->WorldPosition(), slot->WorldPosition()), 0.01f) << name;
        EXPECT_EQ(copy->Size().x, piece->Size().x);
        EXPECT_EQ(copy->Size().y, piece->Size().y);
    }
}

// ---- sprites

namespace {

// The order of a directory walk is unspecified; sorting keeps the failure messages in the same
// order from run to run. The extension is compared exactly, so a file ending in ".SVG" is not
// picked up.
std::vector<fs::path> AllSvgs() {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(kContent))
        if (e.is_regular_file() && e.path().extension() == ".svg") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The SVG's own width / height, from its width and height attributes.
float SvgAspect(const std::string& text) {
    // The blank required before each name keeps "stroke-width" from being read as the width. The
    // value must be a bare number: "200px" or "100%" doesn't match and leaves 0. A 200 by 100
    // image gives 2, while a missing width or height gives 0, which the callers treat as a failure
    // and which also avoids dividing by zero.
    std::smatch m;
    const std::regex w(R"re(<svg[^>]*\swidth="([0-9.]+)")re"), h(R"re(<svg[^>]*\sheight="([0-9.]+)")re");
    float width = 0.0f, height = 0.0f;
    if (std::regex_search(text, m, w)) width = std::stof(m[1]);
    if (std::regex_search(text, m, h)) height = std::stof(m[1]);
    return height > 0.0f ? width / height : 0.0f;
}

}  // namespace

TEST(ContentSprites, EverySvgRasterisesAndUsesOnlyWhatNanosvgDraws) {
    const auto svgs = AllSvgs();
    // Without this, a wrong content path would leave nothing to loop over and the test would pass.
    ASSERT_FALSE(svgs.empty());
    // Text, filters, styles, clipping and embedded images are not drawn (or drawn wrong) by nanosvg.
    const std::vector<std::string> refused = {"<text", "<filter", "filter=", "class=", "<style", "clip-path", "<clipPath",
                                              "<mask", "<image", "<use", "radialGradient"};
    for (const auto& file : svgs) {
        const std::string text = ReadText(file);
        EXPECT_LT(text.size(), 16u * 1024u) << file << " is not small";
        // A plain text search, so the word also counts inside an XML comment or an attribute
        // value.
        for (const auto& word : refused) EXPECT_EQ(text.find(word), std::string::npos) << file << " uses " << word;
        EXPECT_GT(SvgAspect(text), 0.0f) << file << " needs width and height";
        // The stream reads straight from the string without copying it, so text has to outlive the
        // stream.
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 64, 64);
        // The SVG loader doesn't close the stream it is given. Closing it before the assertion
        // means it isn't leaked when the image fails to load.
        SDL_RWclose(rw);
        ASSERT_NE(s, nullptr) << file << ": " << IMG_GetError();
        // Something is drawn: not every pixel transparent.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        // The converted surface stores each pixel as the bytes R, G, B, A on any platform, so
        // alpha is the byte at offset 3. Rows are stepped by pitch, as they may be padded beyond 4
        // bytes a pixel. Both loops stop at the first pixel that isn't fully transparent.
        bool painted = false;
        for (int y = 0; y < rgba->h && !painted; ++y)
            for (int x = 0; x < rgba->w && !painted; ++x)
                painted = static_cast<const Uint8*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3] != 0;
        EXPECT_TRUE(painted) << file << " draws nothing";
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(s);
    }
}

// nanosvg reads unitless bounding-box gradient coordinates as user units and paints one flat
// colour; percentages work.
TEST(ContentSprites, GradientCoordinatesArePercentagesOrUserSpace) {
    const std::regex gradient(R"re(<linearGradient[^>]*>)re");
    const std::regex coord(R"re(\s(x1|y1|x2|y2)="([^"]*)")re");
    for (const auto& file : AllSvgs()) {
        const std::string text = ReadText(file);
        for (auto g = std::sregex_iterator(text.begin(), text.end(), gradient); g != std::sregex_iterator(); ++g) {
            // Kept in a variable because the iterators of the inner loop point into it; a
            // temporary would be gone before the second step.
            const std::string tag = g->str();
            // With user space the plain numbers mean what they say, so they are allowed. In the
            // other tags even x1="0" has to be written "0%". Coordinates that are left out are not
            // reported.
            if (tag.find("userSpaceOnUse") != std::string::npos) continue;
            for (auto c = std::sregex_iterator(tag.begin(), tag.end(), coord); c != std::sregex_iterator(); ++c)
                EXPECT_EQ((*c)[2].str().back(), '%') << file << ": " << c->str();
        }
    }
}

// Sprites keep their aspect when rasterised, so a node of another shape would stretch them.
TEST(ContentSprites, EverySpriteExistsInItsPackageAndFitsItsNodeShape) {
    for (const auto& rel : kTemplates) {
        const json tmpl = ReadJson(kContent / rel);
        EachNode(tmpl["root"], "", [&](const json& n, const std::string& path) {
            const json* img = ComponentOf(n, "Image");
            // An Image without a sprite has no art to stretch, so its node may have any shape.
            if (!img || !img->contains("sprite")) return;
            const fs::path file = PackageOf(rel) / (*img)["sprite"].get<std::string>();
            // Inside the callback a fatal failure leaves only this node's check, and the walk goes
            // on, so one run reports every missing sprite. The path is taken relative to the
            // template's own package; a sprite that exists only in the other one is missing here.
            ASSERT_TRUE(fs::is_regular_file(file)) << rel << ": " << path << " names a missing " << file;
            const float aspect = SvgAspect(ReadText(file));
            const float w = n["size"][0], h = n["size"][1];
            // The allowance is 2 percent of the sprite's aspect. A sprite of 200 by 100 has aspect
            // 2 and a margin of 0.04: a node of 300 by 150 matches exactly, one of 300 by 140
            // comes to about 2.14 and fails.
            EXPECT_NEAR(w / h, aspect, aspect * 0.02f) << rel << ": " << path << " stretches " << file.filename();
        });
    }
}

// ---- texts

namespace {

// Lets a unique_ptr own a font, so the fonts opened for measuring are closed when their map goes
// out of scope, also when a test ends early.
struct FontCloser {
    void operator()(TTF_Font* f) const {
        if (f) TTF_CloseFont(f);
    }
};

}  // namespace

TEST(ContentTexts, BuiltinTextsNameTheBuiltinFontAndPackageTextsDoNot) {
    for (const auto& rel : kTemplates) {
        const bool builtin = rel.starts_with("Builtin/");
        EachNode(ReadJson(kContent / rel)["root"], "", [&](const json& n, const std::string& path) {
            const json* text = ComponentOf(n, "Text");
            if (!text) return;
            // A text that names no font counts as using the game font. Package texts may therefore
            // leave the key out, while Builtin ones must always write theirs.
            const std::string font = text->value("font", std::string("Fonts/GameFont.otf"));
            EXPECT_EQ(font, builtin ? "Fonts/BuiltinFont.otf" : "Fonts/GameFont.otf") << rel << ": " << path;
        });
    }
}

// A one-line label must fit its node, or its ends are cut off or spill over the art.
TEST(ContentTexts, OneLineLabelsFitTheirNodes) {
    // SDL_ttf is started only if nothing in this process has done so yet.
    ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0);
    // A font is opened at one fixed point size, so the map keeps one per size and the labels of
    // that size share it.
    std::map<int, std::unique_ptr<TTF_Font, FontCloser>> fonts;
    for (const auto& rel : kTemplates) {
        EachNode(ReadJson(kContent / rel)["root"], "", [&](const json& n, const std::string& path) {
            const json* text = ComponentOf(n, "Text");
            // A missing "wrap" key means wrapping is on, so only labels that switch it off are
            // measured; a wrapped text may take several lines.
            if (!text || text->value("wrap", true)) return;
            const int size = static_cast<int>(std::lround(text->value("fontSize", 40.0f)));
            // Creates an empty entry on first use and fills it below. If the font can't be opened,
            // the entry stays empty and the next label of that size tries again.
            auto& font = fonts[size];
            if (!font)
                font.reset(TTF_OpenFontIndex(engine::TextureCache::kFallbackFontPath, size, engine::TextureCache::kFallbackFontFace));
            ASSERT_NE(font, nullptr) << TTF_GetError();
            int w = 0, h = 0;
            // Measures with the engine's fallback font and face, not the font the label names.
            // Both results are in pixels at the rounded size, taken one to one as the template's
            // units.
            TTF_SizeUTF8(font.get(), text->value("text", std::string()).c_str(), &w, &h);
            EXPECT_LE(w, n["size"][0].get<float>()) << rel << ": " << path;
            // The height includes the font's full line, with room above and below the glyphs, so
            // it may exceed the node by a tenth: a node 50 high takes up to 55. The width has no
            // such allowance, as the glyphs themselves would stick out.
            EXPECT_LE(h, n["size"][1].get<float>() * 1.1f) << rel << ": " << path;
        });
    }
}

namespace {

// Decodes valid UTF-8 into the set of characters used, so order and repeats are lost. The first
// byte gives the length and its low bits, each later byte six more. For E7 82 B9 the length is 3
// and the mask 0x0F: 7, then 0x1C2, then 0x70B9. The two bytes C3 97 give 0xD7, the multiplication
// sign.
std::set<char32_t> CodePoints(const std::string& s) {
    std::set<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
        // Checks the end of the string as well, so a sequence cut off there isn't read past it.
        for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        // Leaves out control characters, the space and the full-width space U+3000, none of which
        // has a visible glyph. Line breaks in a character file therefore don't matter.
        if (cp > 0x20 && cp != 0x3000) out.insert(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// Reports each missing character once per line of text it occurs in, with its code in hex and the
// text, so the entry to add to the file can be read off the failure. Characters in the file that
// no text uses are accepted.
void ExpectCovered(const fs::path& charsFile, const std::vector<std::string>& shown) {
    const auto have = CodePoints(ReadText(charsFile));
    for (const auto& line : shown)
        for (char32_t cp : CodePoints(line))
            EXPECT_TRUE(have.count(cp)) << charsFile.filename() << " lacks U+" << std::hex << static_cast<unsigned>(cp) << " of \"" << line << "\"";
}

}  // namespace

// Texts only the code shows are in no template, so the font subset gets them from extra_chars.
TEST(ContentTexts, ExtraCharactersCoverEveryTextTheCodeShows) {
    // The list is kept by hand: a text newly shown by the code has to be added here for the test
    // to notice that the file lacks its characters. The ten digits stand as an entry of their own
    // so that any number can be shown.
    ExpectCovered(kContent / "DefaultPackage/extra_chars.txt",
                  {"点击出口试试。", "点击出口即可。", "这个门，有没有可能会动呢。", "拖动门，即可显示出口。", "拖动右侧两个图试试。",
                   "将右侧两个图完整的拼到左侧。", "拖动放大镜，试着找一找。", "拖动放大镜到屏幕中间，能看到出口。", "牌子可以左右滑动。",
                   "将牌子向左滑动，会出现出口。", "棋子排列有规律。", "点击右上方空格，会出现出口", "点击旋转图片来拼图。",
                   "将所有的图片，拼成一根水管。", "数字代表\u00D7\u00D7", "根据数字观察\u00D7\u00D7的规律，补全\u00D7\u00D7。",
                   "将黑色圈圈点击拖动到旁边圈圈试试。", "将所有圈圈连成一条线。", "看中间牌移动位置。", "中间牌是出口。", "蝴蝶是对称的。",
                   "把对立面变为对称的图形。", "拖动气球试试。", "将气球拖动到最上方。", "不是吧，不知道减法运算？", "9-4=5。",
                   "拖动表情试试。", "将每个表情都拖到出口处。", "将灯泡移动试试。", "将灯泡口对准插座口。", "速度要快。", "点击鼓气的鱼。",
                   "有一个刺球可以移动。", "将右下角刺球移动到气球上。", "有些东西在迷惑你的眼睛。", "移动计算器下方白方块。",
                   "最下方有出口。", "将黑球移动到下方。", "颜色会被后刷的覆盖。", "依次点击黄蓝红紫。", "第20关", "0123456789",
                   "请先加载广告", "OnRewardVideoAdLoad", "视频加载中…", "视频加载中，加载好后自动播放", "暂时没有可观看的视频，请稍后再试",
                   "暂无视频"});
    // Checked against the Builtin file alone, because Builtin texts use their own font: a
    // character listed only for DefaultPackage doesn't help here. Entries with counts, sizes or a
    // file name in them are samples of messages whose values vary.
    ExpectCovered(kContent / "Builtin/extra_chars.txt",
                  {"正在初始化资源…", "资源初始化失败，请重试", "资源准备完毕", "正在检查更新…", "发现新内容：3 个文件，共 1.5 MB，是否下载？",
                   "正在下载 1/3", "下载失败：UI/Pass3.json，请重试", "获取版本信息失败，请检查网络后重试",
                   "获取资源清单失败，请检查网络后重试", "正在重试…", "重试", "确定", "100%"});
}
