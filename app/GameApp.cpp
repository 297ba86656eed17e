#include "GameApp.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <filesystem>

#include "GameLogic/GameManager.h"
#include "GameRegistry.h"
#include "engine/ads/AdService.h"
#include "engine/assets/AssetManager.h"
#include "engine/assets/UpdateSettings.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/StartupSettings.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/platform/PixelMemory.h"
#include "engine/platform/SdlWindowPlatform.h"
#include "engine/platform/WindowPlacement.h"
#include "engine/storage/CacheFolder.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/RasterDiskCache.h"
#include "engine/core/Screen.h"
#include "engine/ui/Text.h"

namespace fs = std::filesystem;

namespace {
constexpr float kFixedFrame = 1.0f / 60.0f;
constexpr float kMaxIdleSleep = 1.0f;

fs::path ProgramDir() {
    char* base = SDL_GetBasePath();
    fs::path dir = base ? fs::path(base) : fs::current_path();
    SDL_free(base);
    return dir;
}

// The built packages: beside the program in a build tree, in share/brainpass of an install.
fs::path DefaultPackagesDir() {
    const fs::path program = ProgramDir();
    std::error_code ec;
    const fs::path installed = (program / ".." / "share" / "brainpass").lexically_normal();
    if (!fs::is_directory(program / "Builtin", ec) && fs::is_directory(installed / "Builtin", ec)) return installed;
    return program;
}

nlohmann::json ColorJson(engine::Color c) { return {c.r, c.g, c.b, c.a}; }
}  // namespace

GameApp::GameApp(GameOptions options) : _options(std::move(options)) {}

GameApp::~GameApp() { Shutdown(); }

void GameApp::Shutdown() {
    // The web mode's downloads last for one run only (a crashed run's go at the next start).
    std::filesystem::path webSession;
    if (_engine) webSession = engine::UpdateSettings::Current().sessionFolder;
    // The audio thread may still be starting SDL's audio: it is done before the window's SDL goes.
    if (_engine) engine::Audio::Shutdown();
    _window = nullptr;
    _platform.reset();
    _engine.reset();
    _logFile.Close();
    engine::Log::SetStderrLevel(engine::Log::Level::Debug);
    std::error_code ec;
    if (!webSession.empty()) std::filesystem::remove_all(webSession, ec);
}

bool GameApp::MakeStartupSettings(engine::StartupSettings& out, bool& scratch, std::string& error) const {
    // A scenario plays from a fresh store unless told where, so it never changes the player's
    // progress and plays the same every time.
    scratch = !_options.script.empty() && !_options.dataDir;
    out.dataFolder = scratch ? engine::DataFolder::MakeTemporary() : engine::DataFolder::Resolve(_options.dataDir);
    // Rasterised sprites are kept, so the next start draws without rasterising: in the user's
    // cache folder, or with a data folder named for the run (or a scenario's fresh one), which
    // then holds all that the run writes.
    const fs::path cache = scratch || engine::DataFolder::Named(_options.dataDir) ? fs::path() : engine::CacheFolder::Resolve(BP_PROGRAM);
    out.rasterCacheFolder = cache.empty() ? out.dataFolder / "raster-cache" : cache / "raster";
    // Headless screenshots show the settled screen, not the first frames of a fade.
    out.animate = !_options.headless || _options.animate;
    // The start-up scene chooses the play mode unless the command line does.
    if (_options.playMode) out.playMode = static_cast<engine::PlayMode>(*_options.playMode);

    // Content roots: only editor simulation reads raw content (the folder --content-dir names, or
    // the source tree the program was built in); every other mode reads the built packages.
    const fs::path packages = _options.packagesDir.empty() ? DefaultPackagesDir() : fs::path(_options.packagesDir);
    out.contentRoot = _options.contentDir;
    if (_options.playMode == 0) {
        const fs::path content = _options.contentDir.empty() ? engine::AssetManager::DefaultContentRoot() : fs::path(_options.contentDir);
        std::error_code ec;
        if (!fs::is_directory(content / "Builtin", ec)) {
            error = "editor simulation needs the raw content folder: give --content-dir DIR (the source tree's content/)";
            return false;
        }
        out.builtinRoot = content / "Builtin";
    } else {
        out.builtinRoot = packages / "Builtin";
    }
    out.packagesRoot = packages;

    // Content updates: the install's update.json (read by the update settings), the command line over it.
    out.updateUrl = _options.updateUrl;
    if (!_options.updateKey.empty() && !engine::UpdateSettings::ReadKeyFile(_options.updateKey, out.updatePublicKeyPem, error)) {
        error = "--update-key: " + error;
        return false;
    }
    return true;
}

bool GameApp::Start(std::string& error) {
    engine::StartupSettings startup;
    bool scratch = false;
    if (!MakeStartupSettings(startup, scratch, error)) return false;
    // The engine first: every service below lives in its context and reads its part of the
    // settings from there (the asset roots, the file resolver's first root, the sprite cache
    // folder, the update settings, animation, the play mode), whenever it is first made.
    _engine = std::make_unique<engine::Engine>(startup);
    const fs::path& data = startup.dataFolder;

    // The services the start needs, in this order: the store, the log, the random source, sound,
    // the screen (window or offscreen) with input, the sprite cache, physics, tweens, the
    // component registry, the ad service, the update settings.
    engine::KeyValueStore::Open(data);
    _logFile.Open((data / "game.log").string());
    // The terminal is for what went wrong; the debug lines are in game.log.
    engine::Log::SetStderrLevel(_options.verbose ? engine::Log::Level::Debug : engine::Log::Level::Warning);
    if (scratch) engine::Log::Warning("store", "no --data-dir: this run uses the fresh data folder " + data.string());
    // What earlier versions kept in the data folder is no longer read.
    if (startup.rasterCacheFolder != data / "raster-cache") {
        std::error_code gone;
        fs::remove_all(data / "raster-cache", gone);
    }
    engine::Random::Seed(_options.seed ? *_options.seed : static_cast<uint64_t>(SDL_GetPerformanceCounter()));
    if (_options.headless) engine::Audio::DisableDevice();
    if (_options.headless) {
        const int w = _options.width ? _options.width : engine::HeadlessPlatform::kDefaultWidth;
        const int h = _options.height ? _options.height : engine::HeadlessPlatform::kDefaultHeight;
        // The offscreen window's pixels and, drawn, the background's texture, made present while
        // the rest starts.
        engine::PixelMemory::Reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, _options.draw ? 2 : 1);
        auto offscreen = std::make_unique<engine::HeadlessPlatform>(w, h);
        offscreen->SetDrawEveryFrame(_options.draw);
        _platform = std::move(offscreen);
    } else {
        engine::SdlWindowPlatform::SetWindowClass(BP_WINDOW_CLASS);
        if (std::string problem = engine::SdlWindowPlatform::DisplayProblem(); !problem.empty()) {
            error = std::move(problem);
            return false;
        }
        auto window = std::make_unique<engine::SdlWindowPlatform>(_options.width, _options.height);
        if (!window->Ok()) {
            error = "no window could be opened (is there a display?); try --headless";
            return false;
        }
        // Where the player left it; --size keeps its size.
        window->RememberPlacement(data / engine::WindowPlacement::FileName, _options.width > 0);
        _window = window.get();
        _platform = std::move(window);
    }
    // Letterboxed, the picture sits on the warm sand of its own backgrounds, not on black.
    _platform->GetRenderer().SetClearColor({0.965f, 0.867f, 0.706f, 1.0f});
    _platform->SetPictureWorker(_options.asyncPictures.value_or(!_options.headless));
    _platform->Attach(*_engine);
    // A window's own pixels are made by the system; the background's texture still comes.
    if (_window) engine::PixelMemory::Reserve(static_cast<size_t>(engine::Screen::Width()) * static_cast<size_t>(engine::Screen::Height()) * 4, 1);
    // The sprite cache once the window's size is known: room on disk for one pass through the
    // game at that size, so a second pass rasterises nothing.
    engine::RasterDiskCache::Install(_engine->Services(), startup.rasterCacheFolder,
                                     engine::RasterDiskCache::BoundFor(engine::Screen::Width(), engine::Screen::Height()));
    engine::PhysicsWorld::Install(*_engine);
    engine::Tweens::Install(*_engine);
    RegisterGameComponents();
    // The ad service's settings ship with the game; the data folder's file overrides them.
    engine::AdService::Install(*_engine, engine::LoadAdSettings({startup.builtinRoot / "ads.json", data / "ads.json"}));
    if (_window) _window->SetIcon((startup.builtinRoot / "Sprites" / "icon.svg").string());
    engine::UpdateSettings::Current();

    if (_options.sample) return LoadSample(error);
    auto boot = engine::AssetManager::LoadBuiltinTemplate("Boot");
    if (!boot || !boot->IsValid()) {
        error = "the start-up scene could not be loaded: " + (boot ? boot->Error() : std::string("no handle"));
        return false;
    }
    engine::Node* scene = boot->InstantiateSync(_engine->SceneRoot());
    boot->Release();
    if (!scene) {
        error = "the start-up scene could not be made (see the log)";
        return false;
    }
    return true;
}

bool GameApp::LoadSample(std::string& error) {
    engine::Node* canvas = _engine->CreateSceneNode("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto sample = engine::AssetManager::LoadBuiltinTemplate("WidgetSample");
    if (!sample || !sample->IsValid() || !sample->InstantiateSync(canvas)) {
        error = "the widget sample could not be loaded";
        return false;
    }
    return true;
}

void GameApp::StepFrame() {
    _engine->Step(kFixedFrame);
}

int GameApp::RunWindow(std::function<void(int)> done) {
#ifdef __EMSCRIPTEN__
    // Only the browser closes a tab: a game that ended itself would leave a dead page.
    _engine->SetCanQuit(false);
#endif
    _last = SDL_GetPerformanceCounter();
    _slept = 0.0;
    _platform->RunLoop(
        [this] {
            const uint64_t now = SDL_GetPerformanceCounter();
            const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
            // A long stall (a dragged window) must not fling pieces or skip timers; a sleep of an
            // idle window is no stall, its time passes as game time (nothing was moving).
            const float limit = 0.1f + static_cast<float>(_slept);
            const float dt = std::clamp(static_cast<float>(static_cast<double>(now - _last) / freq), 0.0f, limit);
            _last = now;
            _engine->Step(dt > 0.0f ? dt : kFixedFrame);
            const bool painted = !_window || _window->Painted();
            _platform->Present();
            // A confirmed quit from the game ends the loop as closing the window does.
            if (_engine->QuitRequested()) _platform->RequestQuit();
            _slept = 0.0;
#ifdef __EMSCRIPTEN__
            // The page's first home frame, for the start-up measurement (scripts/web).
            if (!_homeSeen && HomeShown()) {
                _homeSeen = true;
                EM_ASM({ Module["bpHomeShownAt"] = performance.now(); });
            }
#endif
            // Pictures still coming are drawn as they come, and those asked for ahead are fed to
            // the worker a frame at a time: no sleeping until then.
            const engine::TextureCache& pictures = _platform->GetRenderer().Cache();
            if (painted || pictures.Waiting() || pictures.WarmingUp()) {
                _platform->WaitForNextFrame();
                return;
            }
            // Nothing changed on screen: sleep until input or the next due timer, routine or tween.
            // At most a second, a safety net for anything that watches the clock without saying so.
            const float due = _engine->NextDueIn();
            const float period = 1.0f / static_cast<float>(std::max(1, _engine->TargetFrameRate()));
            if (due <= period) _platform->WaitForNextFrame();
            else _slept = _window->WaitForEvent(std::min(due, kMaxIdleSleep));
        },
        [done = std::move(done)] {
            if (done) done(0);
        });
    return 0;
}

bool GameApp::HomeShown() const {
    for (engine::Node* top : TopLevelNodes()) {
        std::vector<engine::Node*> stack{top};
        while (!stack.empty()) {
            engine::Node* n = stack.back();
            stack.pop_back();
            if (n->Name() == "UIHome" && n->ActiveInHierarchy()) return true;
            for (size_t i = 0; i < n->ChildCount(); ++i) stack.push_back(n->Child(i));
        }
    }
    return false;
}

bool GameApp::RunUntilHome(float seconds) {
    const double deadline = engine::Time::time() + seconds;
    while (!HomeShown() && engine::Time::time() < deadline) StepFrame();
    return HomeShown();
}

double GameApp::GameTime() const { return engine::Time::time(); }
int GameApp::WindowWidth() const { return engine::Screen::Width(); }
int GameApp::WindowHeight() const { return engine::Screen::Height(); }

void GameApp::PointerDown(float x, float y) {
    _pointerX = x;
    _pointerY = y;
    engine::Input::InjectPointerDown({x, y});
}

void GameApp::PointerMove(float x, float y) {
    _pointerX = x;
    _pointerY = y;
    engine::Input::InjectPointerMove({x, y});
}

void GameApp::PointerUp() { engine::Input::InjectPointerUp({_pointerX, _pointerY}); }

bool GameApp::KeyDown(const std::string& name) {
    const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN) return false;
    engine::Input::InjectKeyDown(static_cast<int>(key));
    return true;
}

bool GameApp::Screenshot(const std::string& path, std::string& error) {
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (!_platform->Screenshot(path)) {
        error = "could not write " + path + " (see the log)";
        return false;
    }
    return true;
}

int GameApp::StoredInt(const std::string& key) const { return engine::KeyValueStore::Instance().GetInt(key); }

std::vector<engine::Node*> GameApp::TopLevelNodes() const {
    std::vector<engine::Node*> out;
    for (engine::Node* root : {_engine->SceneRoot(), _engine->PersistentRoot()})
        for (size_t i = 0; i < root->ChildCount(); ++i) out.push_back(root->Child(i));
    return out;
}

ScenarioHost::Rect GameApp::ScreenRect(engine::Node* node) const {
    const auto r = engine::Screen::ScreenRect(node);
    return {r.x, r.y, r.w, r.h};
}

void GameApp::DescribeWidgets(engine::Node* node, nlohmann::json& out) const {
    if (auto* image = node->GetComponent<engine::Image>()) out["color"] = ColorJson(image->GetColor());
    if (auto* text = node->GetComponent<engine::Text>()) out["text"] = text->GetText();
    if (auto* button = node->GetComponent<engine::Button>()) out["interactable"] = button->Interactable();
    if (auto* line = node->GetComponent<engine::LineRenderer>()) {
        nlohmann::json points = nlohmann::json::array();
        for (const auto& p : line->Positions()) points.push_back({p.x, p.y, p.z});
        out["points"] = std::move(points);
    }
}

bool GameApp::HasButton(engine::Node* node, bool& interactable) const {
    auto* button = node->GetComponent<engine::Button>();
    if (!button) return false;
    interactable = button->Interactable();
    return true;
}

bool GameApp::HasText(engine::Node* node, std::string& text) const {
    auto* t = node->GetComponent<engine::Text>();
    if (!t) return false;
    text = t->GetText();
    return true;
}

void GameApp::LogFile::Open(const std::string& path) {
    engine::Log::SetFile(path);
    open = true;
}

void GameApp::LogFile::Close() {
    if (open) engine::Log::SetFile("");
    open = false;
}
