#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "GameOptions.h"
#include "ScenarioHost.h"

namespace engine {
class Engine;
class Platform;
class SdlWindowPlatform;
struct StartupSettings;
}  // namespace engine

// The whole program: data folder, store and log, the engine with every subsystem, the backend,
// and the start-up scene. The scenario runner plays it through ScenarioHost.
class GameApp : public ScenarioHost {
public:
    explicit GameApp(GameOptions options);
    ~GameApp() override;
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // Sets everything up and loads the start-up scene. False with `error` on failure.
    bool Start(std::string& error);
    // Closes the window, then the engine (every node, then every service in reverse order of
    // creation), then the log file. The destructor does the same when it was not called.
    void Shutdown();
    // The window loop until the player closes it; `done` runs then. On the desktop this returns
    // when the loop ends; in a browser it returns at once and the page drives the frames, so the
    // app must outlive the call.
    int RunWindow(std::function<void(int)> done = {});
    // Headless: runs frames until the home window shows (at most `seconds` of game time).
    bool RunUntilHome(float seconds);
    bool HomeShown() const;

    engine::Engine& GetEngine() { return *_engine; }
    engine::Platform& GetPlatform() { return *_platform; }

    // ScenarioHost
    void StepFrame() override;
    double GameTime() const override;
    int WindowWidth() const override;
    int WindowHeight() const override;
    void PointerDown(float x, float y) override;
    void PointerMove(float x, float y) override;
    void PointerUp() override;
    bool KeyDown(const std::string& name) override;
    bool Screenshot(const std::string& path, std::string& error) override;
    int StoredInt(const std::string& key) const override;
    std::vector<engine::Node*> TopLevelNodes() const override;
    Rect ScreenRect(engine::Node* node) const override;
    void DescribeWidgets(engine::Node* node, nlohmann::json& out) const override;
    bool HasButton(engine::Node* node, bool& interactable) const override;
    bool HasText(engine::Node* node, std::string& text) const override;

private:
    // The command line and the install's settings as the one value the engine starts with;
    // false with `error` when they cannot be used. `scratch`: the data folder is a fresh one.
    bool MakeStartupSettings(engine::StartupSettings& out, bool& scratch, std::string& error) const;
    bool LoadSample(std::string& error);

    // Closes the log file when the app goes, after everything that may still log.
    struct LogFile {
        void Open(const std::string& path);
        void Close();
        ~LogFile() { Close(); }
        bool open = false;
    };

    GameOptions _options;
    LogFile _logFile;
    std::unique_ptr<engine::Engine> _engine;
    std::unique_ptr<engine::Platform> _platform;
    // The platform when it is a window (for its icon); null headless.
    engine::SdlWindowPlatform* _window = nullptr;
    float _pointerX = 0, _pointerY = 0;
    uint64_t _last = 0;
    double _slept = 0.0;  // seconds the idle window last slept
    bool _homeSeen = false;
};
