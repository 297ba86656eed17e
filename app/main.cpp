#include <fstream>
#include <iostream>
#include <sstream>

#include "GameApp.h"
#include "ScenarioRunner.h"

int main(int argc, char** argv) {
    GameOptions options;
    std::string error;
    if (!options.Parse(argc, argv, error)) {
        std::cerr << "game: " << error << "\n" << GameOptions::Usage();
        return 2;
    }
    if (options.help) {
        std::cout << GameOptions::Usage();
        return 0;
    }
    std::string script;
    if (!options.script.empty()) {
        std::ifstream in(options.script, std::ios::binary);
        if (!in) {
            std::cerr << "game: cannot read the script " << options.script << "\n";
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        script = text.str();
    }

    GameApp app(options);
    if (!app.Start(error)) {
        std::cerr << "game: " << error << "\n";
        return 1;
    }
    if (!options.script.empty()) {
        ScenarioRunner runner(app, std::cout, std::cerr);
        return runner.Run(script);
    }
    if (options.headless) {
        if (options.frames) {
            for (int i = 0; i < *options.frames; ++i) app.StepFrame();
        } else if (!options.sample && !app.RunUntilHome(30.0f)) {
            std::cerr << "game: the home screen did not appear (see the log)\n";
            if (options.screenshot.empty()) return 1;
        }
        if (options.sample && !options.frames) app.StepFrame();
        if (!options.screenshot.empty() && !app.Screenshot(options.screenshot, error)) {
            std::cerr << "game: " << error << "\n";
            return 1;
        }
        return 0;
    }
    return app.RunWindow();
}
