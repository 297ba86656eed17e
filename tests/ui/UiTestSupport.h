/*
 * Gives UI tests an engine that draws offscreen, with helpers to build nodes, inject pointer
 * input, step frames and read back pixels. A test adds nodes under the shared canvas, steps the
 * engine, then inspects the nodes or the drawn surface. Pointer and pixel helpers take canvas
 * points and convert them through the static screen mapping, so they follow the current window
 * size.
 */
#pragma once
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FileResolver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/Canvas.h"
#include "engine/core/Screen.h"

namespace uitest {

inline constexpr float kFrame = 1.0f / 60.0f;

// BP_SOURCE_DIR has to be defined by the build as the path of the source tree.
inline std::filesystem::path DataDir() { return std::filesystem::path(BP_SOURCE_DIR) / "tests/ui/data"; }

// An engine with the offscreen backend at 720 x 1584 and a canvas node to build under.
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        engine::Log::SetStderr(false);
        engine::FileResolver::SetSearchRoots({DataDir()});
        _platform = std::make_unique<engine::HeadlessPlatform>();
        _platform->Attach(_engine);
        _canvas = _engine.CreateSceneNode("Canvas");
        _canvas->AddComponent<engine::Canvas>();
    }
    ~UiTest() override {
        // Released here and not left to the member destructors, so that whatever it logs while
        // going down stays off stderr.
        _platform.reset();
        engine::Log::SetStderr(true);
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) _engine.Step(kFrame);
    }
    // A child of `parent` at a canvas position with a size.
    engine::Node* Add(engine::Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size) {
        engine::Node* n = parent->CreateChild(name);
        n->SetLocalPosition({pos.x, pos.y, 0});
        n->SetSize(size);
        return n;
    }
    // Pointer actions at canvas points, each followed by one frame.
    void Down(engine::Vec2 world) {
        // The event is injected before the step, so the frame that follows is the one that can
        // handle it.
        engine::Input::InjectPointerDown(engine::Screen::WorldToScreen(world));
        Frames();
    }
    void Move(engine::Vec2 world) {
        engine::Input::InjectPointerMove(engine::Screen::WorldToScreen(world));
        Frames();
    }
    void Up(engine::Vec2 world) {
        engine::Input::InjectPointerUp(engine::Screen::WorldToScreen(world));
        Frames();
    }

    // Pixel of the last drawing, window pixels with the top-left origin.
    SDL_Color PixelAt(int x, int y) const {
        SDL_Surface* s = _platform->Surface();
        // The pitch is in bytes and may include padding; dividing by 4 gives the row length in
        // 32-bit pixels. The point must lie inside the surface, as nothing clamps it.
        const Uint32 v = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
        SDL_Color c;
        SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    SDL_Color PixelAtWorld(engine::Vec2 world) const {
        const engine::Vec2 p = engine::Screen::WorldToScreen(world);
        return PixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    engine::Engine _engine;
    std::unique_ptr<engine::HeadlessPlatform> _platform;
    engine::Node* _canvas = nullptr;
};

// Each channel may differ by up to the tolerance, inclusive; alpha is not compared.
inline bool Near(SDL_Color c, int r, int g, int b, int tolerance = 24) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

}  // namespace uitest
