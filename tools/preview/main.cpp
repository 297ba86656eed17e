// preview: instantiates a template under a canvas in a headless engine, steps a frame and
// writes the picture. Component types the engine does not know (the game's) become stubs.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PreviewOptions.h"
#include "engine/assets/AssetManager.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FileResolver.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/platform/EngineComponents.h"
#include "engine/core/Log.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace fs = std::filesystem;

namespace {

// Takes the place of a game component: keeps its node and settings, does nothing.
class StubComponent : public engine::Component {};

void CollectTypes(const engine::TemplateNode& node, std::set<std::string>& types) {
    for (const auto& c : node.components) types.insert(c.type);
    for (const auto& child : node.children) CollectTypes(child, types);
}

// Parsing refuses unknown types, so the stubs must exist before the real load: read the raw
// JSON once for the type names.
void CollectTypesFromJson(const nlohmann::json& node, std::set<std::string>& types) {
    // Malformed parts are skipped silently, since the real load parses the file again and reports
    // its errors.
    if (!node.is_object()) return;
    if (auto it = node.find("components"); it != node.end() && it->is_array())
        for (const auto& c : *it)
            if (c.is_object() && c.contains("type") && c["type"].is_string()) types.insert(c["type"].get<std::string>());
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (const auto& child : *it) CollectTypesFromJson(child, types);
}

// Registers a stub for each type name in the files that the registry lacks. Call it after the
// engine's components are registered, or they would be stubbed as well, and before the first
// LoadTemplate.
void RegisterStubs(const std::vector<std::string>& files) {
    std::set<std::string> types;
    for (const auto& file : files) {
        std::ifstream in(file);
        if (!in) continue;
        // With exceptions turned off, bad JSON gives a discarded value, which is not an object and
        // so is passed over. The contains test matters because a const json must not be indexed
        // with an absent key.
        const auto json = nlohmann::json::parse(in, nullptr, false);
        if (json.is_object() && json.contains("root")) CollectTypesFromJson(json["root"], types);
    }
    auto& registry = engine::ComponentRegistry::Instance();
    for (const auto& type : types) {
        // Keeps real components in place. The set has already merged repeated names, so a type is
        // warned about once.
        if (registry.Has(type)) continue;
        engine::Log::Warning("preview", "component type \"" + type + "\" is not known here; drawn without it");
        registry.Register(type, [] { return std::static_pointer_cast<engine::Component>(std::make_shared<StubComponent>()); });
    }
}

// Prints the reason itself and returns null on failure, so callers only need to stop.
std::shared_ptr<const engine::Template> LoadTemplate(const std::string& file) {
    std::string error;
    auto tmpl = engine::Template::Load(file, fs::path(file).filename().string(), error);
    if (!tmpl) std::cerr << "preview: " << error << "\n";
    return tmpl;
}

// Builtin first, as the game searches; a relative --root is taken from the working folder.
std::vector<fs::path> SearchRoots(const std::string& root) {
    std::vector<fs::path> roots;
    const fs::path builtin = fs::path(BP_SOURCE_DIR) / "content" / "Builtin";
    roots.push_back(builtin);
    const fs::path r = fs::absolute(root);
    // Avoids listing the builtin folder twice. The paths are compared as written, without
    // resolving links or "..".
    if (r != builtin) roots.push_back(r);
    return roots;
}

}  // namespace

int main(int argc, char** argv) {
    preview::Options options;
    std::string error;
    // Skips the program name, so ParseOptions sees arguments only. Exit code 2 marks a bad command
    // line, 1 a failure later on.
    if (!preview::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "preview: " << error << "\n" << preview::Usage();
        return 2;
    }
    if (options.root.empty()) options.root = (fs::path(BP_SOURCE_DIR) / "content" / "DefaultPackage").string();
    std::error_code ec;
    if (!fs::is_directory(options.root, ec)) {
        std::cerr << "preview: --root " << options.root << " is not a folder\n";
        return 2;
    }

    // No display and no sound card are needed for a picture.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    engine::Engine engine;
    engine::HeadlessPlatform platform(options.width, options.height);
    platform.Attach(engine);
    engine::AssetManager::SetBuiltinRoot(fs::path(BP_SOURCE_DIR) / "content" / "Builtin");
    engine::AssetManager::Initialize();
    engine::RegisterEngineComponents();
    engine::FileResolver::SetSearchRoots(SearchRoots(options.root));

    // Every template that will be loaded must be in this list, including those for --fill, because
    // a type without a stub makes its load fail.
    std::vector<std::string> files = options.under;
    files.push_back(options.file);
    for (const auto& f : options.fills) files.push_back(f.templateFile);
    RegisterStubs(files);

    engine::Node* canvas = engine.CreateSceneNode("Canvas");
    // This size does not follow --size. It is twice the default window on each axis: 2 x 720 by 2
    // x 1584.
    canvas->SetSize({1440.0f, 3168.0f});
    canvas->AddComponent<engine::Canvas>();

    // Keeps the instances in command line order for the path search below. They are created before
    // the previewed one, which puts them beneath it.
    std::vector<engine::Node*> beneath;
    for (const auto& file : options.under) {
        auto tmpl = LoadTemplate(file);
        engine::Node* n = tmpl ? engine::Instantiate(*tmpl, canvas) : nullptr;
        if (!n) return 1;
        beneath.push_back(n);
    }
    auto tmpl = LoadTemplate(options.file);
    if (!tmpl) return 1;
    engine::Node* instance = engine::Instantiate(*tmpl, canvas);
    if (!instance) return 1;

    int status = 0;
    // Resolves a path for the node options. The previewed instance is searched first, then those
    // beneath in order, so the first match wins; an empty path means the previewed instance
    // itself. A miss sets status but does not stop the run.
    const auto find = [&](const std::string& path) {
        engine::Node* n = path.empty() ? instance : instance->Find(path);
        // Paths not in the previewed instance may name a node of one beneath it.
        for (size_t i = 0; !n && i < beneath.size(); ++i) n = beneath[i]->Find(path);
        if (!n) {
            std::cerr << "preview: no node \"" << path << "\" in " << options.file << "\n";
            status = 1;
        }
        return n;
    };
    // Fills come first so that the later options can reach the nodes they add. Unlike a bad path
    // in those options, a missing parent or template here ends the run without a picture.
    for (const auto& f : options.fills) {
        engine::Node* parent = find(f.path);
        auto fill = LoadTemplate(f.templateFile);
        if (!parent || !fill) return 1;
        // A count of 3 labels the copies "1", "2" and "3"; 0 adds none. A copy without a "Text"
        // node or Text component stays unnumbered.
        for (int i = 1; i <= f.count; ++i) {
            engine::Node* copy = engine::Instantiate(*fill, parent);
            if (!copy) return 1;
            if (engine::Node* label = copy->Find("Text"))
                if (auto* text = label->GetComponent<engine::Text>()) text->SetText(std::to_string(i));
        }
    }
    for (const auto& [path, value] : options.texts) {
        engine::Node* n = find(path);
        auto* text = n ? n->GetComponent<engine::Text>() : nullptr;
        if (text) text->SetText(value);
        else if (n) {
            std::cerr << "preview: node \"" << path << "\" has no Text\n";
            status = 1;
        }
    }
    for (const auto& path : options.show)
        if (engine::Node* n = find(path)) n->SetActive(true);
    // Runs after --show, so a path given to both ends up hidden.
    for (const auto& path : options.hide)
        if (engine::Node* n = find(path)) n->SetActive(false);

    // A fixed step makes the picture independent of the machine's speed: 60 frames advance the
    // engine by about one second.
    for (int i = 0; i < options.frames; ++i) engine.Step(1.0f / 60.0f);
    if (!platform.Screenshot(options.out)) return 1;
    platform.Detach();
    // A wrong path in --text, --show or --hide still yields a picture, but the exit code is 1 so
    // that scripts notice.
    return status;
}
