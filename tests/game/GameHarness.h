#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "GameApp.h"
#include "ScenarioRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/storage/KeyValueStore.h"

// The whole game, headless, with its own data folder: tests act on it through scenario lines
// (real pointer input in window pixels) and then look inside.
struct GameSetup {
    int width = 720, height = 1584;
    int storedPass = -1;  // written to the store before start when >= 0
    std::string storeText;  // written as store.json before start when set (any value, any bytes)
    std::string packagesDir = BP_BINARY_DIR;
    std::string contentDir;  // editor simulation from this folder when set
    // Runs in the game's context right after it started (test-only types, early listeners).
    std::function<void()> afterStart;
    // Runs before the start with the fresh data folder (files a start finds there).
    std::function<void(const std::filesystem::path& dataDir)> beforeStart;
    std::string adSettings;  // written to ads.json in the data folder when set
    bool animate = false;    // play screen fades and panel pop-ins (--animate)
    bool asyncPictures = false;  // pictures made off the main thread (--async-pictures)
    std::optional<int> playMode;  // the start-up scene's choice when not set
    std::filesystem::path rasterCache;  // copied in as the data folder's sprite cache when set
};

class GameHarness {
public:
    using Setup = GameSetup;
    GameHarness() : GameHarness(GameSetup{}) {}
    explicit GameHarness(GameSetup setup) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps runs from other build trees on this machine apart. A parameterised
        // case's names hold slashes: one folder, not a chain of them that removal leaves behind.
        std::string name = std::string("bp-game-") + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        _data = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(_data);
        std::filesystem::create_directories(_data);
        if (setup.storedPass >= 0) {
            engine::KeyValueStore store(_data);
            store.SetInt("pass", setup.storedPass);
            store.Save();
        }
        if (!setup.adSettings.empty()) std::ofstream(_data / "ads.json") << setup.adSettings;
        if (setup.beforeStart) setup.beforeStart(_data);
        if (!setup.storeText.empty()) std::ofstream(_data / engine::KeyValueStore::FileName) << setup.storeText;
        if (!setup.rasterCache.empty()) std::filesystem::copy(setup.rasterCache, _data / "raster-cache", std::filesystem::copy_options::recursive);
        GameOptions o;
        o.headless = true;
        o.width = setup.width;
        o.height = setup.height;
        o.seed = 1;
        o.dataDir = _data.string();
        o.packagesDir = setup.packagesDir;
        o.animate = setup.animate;
        if (setup.asyncPictures) o.asyncPictures = true;
        if (setup.playMode) o.playMode = *setup.playMode;
        if (!setup.contentDir.empty()) {
            o.contentDir = setup.contentDir;
            o.playMode = 0;
        }
        _app = std::make_unique<GameApp>(o);
        std::string error;
        _started = _app->Start(error);
        EXPECT_TRUE(_started) << error;
        if (_started && setup.afterStart) setup.afterStart();
    }

    ~GameHarness() {
        _app.reset();
        std::filesystem::remove_all(_data);
    }

    // Plays scenario lines; returns the runner's exit code (0 all held). Output kept in Output().
    int Play(const std::string& script) {
        std::ostringstream out, err;
        ScenarioRunner runner(*_app, out, err);
        const int code = runner.Run(script);
        _output = out.str() + err.str();
        return code;
    }
    const std::string& Output() const { return _output; }

    // The offscreen platform, drawing every frame from now on as a window does.
    engine::HeadlessPlatform& DrawEveryFrame() {
        auto& platform = static_cast<engine::HeadlessPlatform&>(_app->GetPlatform());
        platform.SetDrawEveryFrame(true);
        return platform;
    }

    // The one node whose path ends with `path` (the scenario rule), or null.
    engine::Node* Find(const std::string& path) {
        engine::Node* found = nullptr;
        int count = 0;
        std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
            const std::string p = n->Path();
            if (!n->IsDestroying() && (p == path || (p.size() > path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0 &&
                                                     p[p.size() - path.size() - 1] == '/'))) {
                found = n;
                ++count;
            }
            for (size_t i = 0; i < n->ChildCount(); ++i) walk(n->Child(i));
        };
        for (engine::Node* top : _app->TopLevelNodes()) walk(top);
        return count == 1 ? found : nullptr;
    }

    // The component T of the node Find(path) finds, or null.
    template <class T>
    T* ComponentAt(const std::string& path) {
        engine::Node* n = Find(path);
        return n ? n->GetComponent<T>() : nullptr;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) _app->StepFrame();
    }

    GameApp& App() { return *_app; }
    bool Started() const { return _started; }
    const std::filesystem::path& DataDir() const { return _data; }

private:
    std::filesystem::path _data;
    std::unique_ptr<GameApp> _app;
    std::string _output;
    bool _started = false;
};

// Scenario lines that open level `level` from the level select (that level must be open).
inline std::string OpenLevel(int level) {
    return "until UIHome shown\n"
           "tap UIHome/Events/Buttons/SelectLevelButton\n"
           "tap UISelect/Events/Buttons/Pass/#" + std::to_string(level - 1) + "\n"
           "expect Pass" + std::to_string(level) + " shown\n";
}

// Exits the test with the runner's output when a scenario does not pass.
#define EXPECT_PLAYS(harness, script) EXPECT_EQ((harness).Play(script), 0) << (harness).Output()
