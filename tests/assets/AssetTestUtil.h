#pragma once
#include "../support/TempDir.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetManager.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/Sha256.h"
#include "engine/assets/Template.h"
#include "engine/core/Json.h"
#include "engine/core/TemplateContext.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/EngineComponents.h"

namespace assettest {

// Everything the probes saw, in order: "Awake:id", "Enable:id", "Start:id", "Destroy:id".
inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Records its life under the id its settings give.
class Probe : public engine::Component {
public:
    std::string id;
    std::string expect;  // a path below this node that must already be built at set-up
    bool sawParentInAwake = false;
    bool sawExpectedInAwake = false;
    void Configure(const nlohmann::json& s, engine::TemplateContext& ctx) override {
        id = ctx.String(s, "id", "?");
        expect = ctx.String(s, "expect", "");
        Events().push_back("Configure:" + id);
    }
    void Awake() override {
        sawParentInAwake = GetNode()->Parent() != nullptr;
        if (!expect.empty()) {
            engine::Node* n = GetNode()->Find(expect);
            sawExpectedInAwake = n && !n->Components().empty();
        }
        Events().push_back("Awake:" + id);
    }
    void OnEnable() override { Events().push_back("Enable:" + id); }
    void Start() override { Events().push_back("Start:" + id); }
    void OnDestroy() override { Events().push_back("Destroy:" + id); }
};

// Holds a node reference and a colour from its settings; bad ones refuse the template.
class Linker : public engine::Component {
public:
    engine::NodeRef target;
    engine::Color color;
    void Configure(const nlohmann::json& s, engine::TemplateContext& ctx) override {
        if (engine::Node* n = ctx.NodeValue(s, "target")) target = n->Ref();
        color = ctx.ColorValue(s, "color", color);
    }
    void Awake() override { Events().push_back("Awake:Linker"); }
};

// Reads a setting carelessly, as a sloppy component might: a wrong type throws inside Configure.
class Careless : public engine::Component {
public:
    int count = 0;
    void Configure(const nlohmann::json& s, engine::TemplateContext&) override { count = s.at("count").get<int>(); }
};

inline void RegisterTestComponents() {
    auto& r = engine::ComponentRegistry::Instance();
    if (!r.Has("Probe")) r.Register<Probe>("Probe");
    if (!r.Has("Linker")) r.Register<Linker>("Linker");
    if (!r.Has("Careless")) r.Register<Careless>("Careless");
}

using ::TempDir;

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes manifest.json for every file now in dir, as the package builder does.
inline void WriteManifest(const std::filesystem::path& dir, const std::string& package, const std::string& version = "1.0.0") {
    engine::Manifest m;
    m.package = package;
    m.version = version;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = e.path().lexically_relative(dir).generic_string();
        if (rel == "manifest.json") continue;
        std::string hex;
        engine::Sha256File(e.path(), hex);
        m.files.push_back({rel, std::filesystem::file_size(e.path()), hex});
    }
    std::string error;
    if (!m.Save(dir / "manifest.json", error)) throw std::runtime_error(error);
}

// A template whose root holds one probe and the given children JSON.
inline std::string TemplateText(const std::string& rootName, const std::string& rootId, const std::string& children = "[]") {
    return R"({"format": "brainpass-template/1", "root": {"name": ")" + rootName +
           R"(", "components": [{"type": "Probe", "id": ")" + rootId + R"("}], "children": )" + children + "}}";
}

// Every error line logged while it lives; keeps them off standard error.
class LogCapture {
public:
    LogCapture() {
        engine::Log::SetStderr(false);
        _id = engine::Log::AddSink([this](engine::Log::Level level, std::string_view line) {
            if (level == engine::Log::Level::Error) _errors.emplace_back(line);
        });
    }
    ~LogCapture() {
        engine::Log::RemoveSink(_id);
        engine::Log::SetStderr(true);
    }
    const std::vector<std::string>& Errors() const { return _errors; }
    bool Logged(const std::string& part) const {
        for (auto& e : _errors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
    void Clear() { _errors.clear(); }

private:
    int _id = 0;
    std::vector<std::string> _errors;
};

// An engine, an initialised asset manager with the test components, and quiet logs.
class AssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Events().clear();
        engine::RegisterEngineComponents();
        RegisterTestComponents();
        engine::AssetManager::Initialize();
    }
    void TearDown() override {
        Events().clear();
    }
    // Steps frames until the operation is done; the number of frames it took (cap on failure).
    int StepUntilDone(const std::shared_ptr<engine::AsyncOperation>& op, int cap = 20) {
        int frames = 0;
        while (!op->IsDone() && frames < cap) {
            engine.Step(1.0f / 60.0f);
            ++frames;
        }
        return frames;
    }

    LogCapture log;
    engine::Engine engine;
    TempDir dir;
};

}  // namespace assettest
