#include <iostream>
#include <memory>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "GameApp.h"
#include "engine/platform/PixelMemory.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Renderer.h"
#include "GameOptions.h"
#include "Monkey.h"
#include "ScenarioRunner.h"

namespace {

// A bound against a picture that never comes.
constexpr int kMaxFillInFrames = 10000;

// Headless without a script: frames (or until the home window shows), then a screenshot if asked.
int RunHeadless(GameApp& app, const GameOptions& options) {
    if (options.frames) {
        for (int i = 0; i < *options.frames; ++i) app.StepFrame();
    } else if (!options.sample && !app.RunUntilHome(30.0f)) {
        std::cerr << GameOptions::Program() << ": the home screen did not appear (see the log)\n";
        if (options.screenshot.empty()) return 1;
    } else if (options.markHome) {
        std::cout << "home" << std::endl;
        // Pictures made off the main thread land over the next frames, as in a window; the
        // moment the last one is drawn is the second mark.
        engine::Renderer& renderer = app.GetPlatform().GetRenderer();
        for (int i = 0; i < kMaxFillInFrames && renderer.Cache().Waiting(); ++i) {
            renderer.Cache().AwaitPictures();
            app.StepFrame();
        }
        std::cout << "complete" << std::endl;
    }
    if (options.sample && !options.frames) app.StepFrame();
    std::string error;
    if (!options.screenshot.empty() && !app.Screenshot(options.screenshot, error)) {
        std::cerr << GameOptions::Program() << ": " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    engine::PixelMemory::Configure();
    // Set-up: options, the script, then the app with every service and the start-up scene.
    GameOptions options;
    std::string error;
    if (!options.Parse(argc, argv, error)) {
        // One line, so it is not lost above a screenful of usage.
        std::cerr << GameOptions::Program() << ": " << error << " (try --help)\n";
        return 2;
    }
    if (options.help) {
        std::cout << GameOptions::Usage();
        return 0;
    }
    if (options.version) {
        std::cout << GameOptions::Version() << "\n";
        return 0;
    }
    std::string script;
    if (!options.script.empty() && !ReadScenarioFile(options.script, script, error)) {
        std::cerr << GameOptions::Program() << ": " << error << "\n";
        return 2;
    }
    auto app = std::make_unique<GameApp>(options);
    if (!app->Start(error)) {
        std::cerr << GameOptions::Program() << ": " << error << "\n";
        return 1;
    }

    // The loop: a scenario, headless frames, or the window until the player closes it.
    int code = 0;
    if (!options.script.empty()) {
        ScenarioRunner runner(*app, std::cout, std::cerr);
        code = runner.Run(script);
    } else if (options.monkey) {
        Monkey::Report report;
        if (!app->RunUntilHome(30.0f)) {
            std::cerr << GameOptions::Program() << ": the home screen did not appear (see the log)\n";
            code = 1;
        } else {
            code = Monkey(*app, options.seed.value_or(1)).Run(*options.monkey, report) ? 0 : 1;
            std::cout << report << "\n";
        }
    } else if (options.headless) {
        code = RunHeadless(*app, options);
    } else {
#ifdef __EMSCRIPTEN__
        // The page calls each frame after main has returned: the app lives until the loop ends.
        GameApp* running = app.release();
        running->RunWindow([running](int) {
            delete running;
            // A page cannot close itself: it offers to start again instead of showing nothing.
            EM_ASM({ if (Module["bpEnded"]) Module["bpEnded"](); });
        });
        return 0;
#else
        code = app->RunWindow();
#endif
    }

    // Shut-down: the window goes, then every node, then every service in reverse order of
    // creation (the store saves, audio closes), then the log file.
    app->Shutdown();
    return code;
}
