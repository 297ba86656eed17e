// One frame of the engine with every widget on screen, drawn offscreen at 720 x 1584:
// Engine::Step (events, pointer routing, updates) and the software draw.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/Mask.h"
#include "engine/core/Screen.h"
#include "engine/ui/Text.h"

namespace {

using engine::Node;

Node* Add(Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size) {
    Node* n = parent->CreateChild(name);
    n->SetLocalPosition({pos.x, pos.y, 0});
    n->SetSize(size);
    return n;
}

engine::Image* AddImage(Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size, engine::Color c,
                        engine::Image::Shape shape = engine::Image::Shape::Rect) {
    auto* image = Add(parent, name, pos, size)->AddComponent<engine::Image>();
    image->SetColor(c);
    image->SetShape(shape);
    image->SetRadius(40);
    return image;
}

// A level-like screen: background, title texts, buttons, a 4 x 5 grid of circles with a line
// through them, turned tubes, a masked window and a couple of paragraphs of Chinese text.
void BuildSample(Node* canvas) {
    AddImage(canvas, "Background", {0, 0}, {1440, 3168}, {1.0f, 0.96f, 0.88f, 1});
    auto* title = Add(canvas, "Title", {0, 1350}, {1300, 200})->AddComponent<engine::Text>();
    title->SetText("第9关");
    title->SetFontSize(120);
    for (int i = 0; i < 3; ++i) {
        Node* b = Add(canvas, "Button" + std::to_string(i), {-450.0f + 450.0f * static_cast<float>(i), 1150}, {380, 150});
        b->AddComponent<engine::Image>()->SetShape(engine::Image::Shape::Rounded);
        b->AddComponent<engine::Button>()->SetInteractable(i != 2);
        auto* t = Add(b, "Text", {0, 0}, {380, 150})->AddComponent<engine::Text>();
        t->SetText(i == 0 ? "返回" : i == 1 ? "提示" : "答案");
        t->SetFontSize(70);
    }
    Node* grid = Add(canvas, "Ligature", {0, 300}, {1200, 1500});
    auto* layout = grid->AddComponent<engine::GridLayout>();
    layout->SetCellSize({200, 200});
    layout->SetSpacing({120, 120});
    layout->SetColumns(4);
    for (int i = 0; i < 20; ++i)
        AddImage(grid, "Image" + std::to_string(i + 1), {}, {200, 200}, {0.29f, 0.56f, 0.85f, 1}, engine::Image::Shape::Circle);
    layout->Rebuild();
    auto* line = Add(canvas, "LineRenderer", {0, 0}, {10, 10})->AddComponent<engine::LineRenderer>();
    line->SetFrame(grid);
    line->SetWidth(30);
    line->SetColor({0.9f, 0.3f, 0.2f, 0.8f});
    // A one-stroke path through the grid, as a player draws it: rows in a snake.
    for (int i = 0; i < 16; ++i) {
        const int row = i / 4, col = row % 2 == 0 ? i % 4 : 3 - i % 4;
        const engine::Vec3 p = grid->Child(static_cast<size_t>(row * 4 + col))->LocalPosition();
        line->SetPositionCount(i + 1);
        line->SetPosition(i, p);
    }
    for (int i = 0; i < 10; ++i) {
        auto* tube = AddImage(canvas, "Tube" + std::to_string(i), {-600.0f + 130.0f * static_cast<float>(i), -700}, {120, 240},
                              {0.55f, 0.36f, 0.84f, 1}, engine::Image::Shape::Rounded);
        tube->GetNode()->SetRotationZ(static_cast<float>(90 * (i % 4)));
    }
    Node* mask = Add(canvas, "Window", {0, -1050}, {800, 300});
    mask->AddComponent<engine::Mask>();
    AddImage(mask, "Inside", {200, 0}, {900, 900}, {0.8f, 0.9f, 1, 1}, engine::Image::Shape::Circle);
    auto* para = Add(canvas, "Prompt", {0, -1350}, {1200, 300})->AddComponent<engine::Text>();
    para->SetText("从第一个圆开始，一笔连接所有的圆，线不能重复经过同一个圆。");
    para->SetFontSize(60);
}

void BM_Frame(benchmark::State& state) {
    engine::Log::SetStderr(false);
    engine::Engine world;
    engine::HeadlessPlatform platform(720, 1584);
    platform.Attach(world);
    platform.SetDrawEveryFrame(true);
    Node* canvas = world.CreateSceneNode("Canvas");
    canvas->AddComponent<engine::Canvas>();
    BuildSample(canvas);
    // Warm the texture cache and the fonts: steady-state frames are what is measured.
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f);

    std::vector<double> ms;
    float x = 100.0f;
    for (auto _ : state) {
        // A pointer moving over the screen keeps the routing busy, as a drag would.
        x = x > 600.0f ? 100.0f : x + 7.0f;
        engine::Input::InjectPointerMove({x, 900.0f});
        const auto t0 = std::chrono::steady_clock::now();
        world.Step(1.0f / 60.0f);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms.empty() ? 0.0 : ms[ms.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["ratio_to_16.7ms"] = median / (1000.0 / 60.0);
    state.counters["images"] = platform.GetRenderer().LastFrame().images;
    state.counters["texts"] = platform.GetRenderer().LastFrame().texts;
    platform.Detach();
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The component steps of a frame (no drawing): a level-sized tree of 600 components of which 10
// have per-frame work and 10 a delayed call pending. Compare builds by running them alternately.
struct Ticking : engine::Component {
    void Update() override { ++ticks; }
    int ticks = 0;
};
struct Still : engine::Component {};

void BM_ComponentSteps(benchmark::State& state) {
    engine::Log::SetStderrLevel(engine::Log::Level::Error);
    engine::Engine world;
    constexpr int kComponents = 600;
    for (int i = 0; i < kComponents; ++i) {
        Node* n = world.CreateSceneNode("n" + std::to_string(i));
        if (i % 60 == 0) n->AddComponent<Ticking>();
        else if (i % 60 == 30) n->AddComponent<Still>()->Invoke([] {}, 1e6f);
        else n->AddComponent<Still>();
    }
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f);
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        world.Step(1.0f / 60.0f);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    const double median = us.empty() ? 0.0 : us[us.size() / 2];
    state.counters["median_us"] = median;
    state.counters["ns_per_component"] = median * 1000.0 / kComponents;
}
BENCHMARK(BM_ComponentSteps)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
