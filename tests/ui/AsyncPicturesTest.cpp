#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../support/TempDir.h"
#include "UiTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/PictureWarmup.h"
#include "engine/ui/RasterDiskCache.h"
#include "engine/ui/Text.h"
#include "../support/SurfacePixels.h"

namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::RasterDiskCache;

// One start of the program with its sprite cache in a folder, pictures made by the worker: a
// screen of sprites of every size (one over the whole window, read from disk straight into its
// texture; small ones handed over as surfaces), shapes, a line with round ends and a text.
struct Start {
    explicit Start(const fs::path& folder, bool worker = true) {
        engine::Log::SetStderr(false);
        engine::FileResolver::SetSearchRoots({uitest::DataDir()});
        RasterDiskCache::SetFolder(folder);
        platform = std::make_unique<engine::HeadlessPlatform>();
        platform->SetPictureWorker(worker);
        // Frames are counted here, however slow the build: none stops making textures early.
        platform->GetRenderer().Cache().SetMakeTime(std::chrono::seconds{60}, std::chrono::seconds{60});
        platform->Attach(world);
        canvas = world.CreateSceneNode("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    ~Start() {
        platform.reset();
        engine::Log::SetStderr(true);
    }
    Node* Add(Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size) {
        Node* n = parent->CreateChild(name);
        n->SetLocalPosition({pos.x, pos.y, 0});
        n->SetSize(size);
        return n;
    }
    Node* Sprite(Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size, const char* sprite = "star.svg") {
        Node* n = Add(parent, name, pos, size);
        n->AddComponent<engine::Image>()->SetSprite(sprite);
        return n;
    }
    // The screen the tests draw, under its own node.
    Node* Screen(const std::string& name) {
        Node* root = Add(canvas, name, {0, 0}, {1440, 3168});
        root->AddComponent<engine::Image>()->SetColor({0.95f, 0.9f, 0.8f, 1});
        Sprite(root, "Whole", {0, 0}, {1440, 3168});
        Sprite(root, "Big", {-200, 700}, {900, 700});
        for (int i = 0; i < 6; ++i) Sprite(root, "Small" + std::to_string(i), {-500.0f + 200.0f * static_cast<float>(i), -900}, {150, 150 + 10.0f * static_cast<float>(i)});
        auto* panel = Add(root, "Panel", {300, -400}, {700, 500})->AddComponent<engine::Image>();
        panel->SetShape(engine::Image::Shape::Rounded);
        panel->SetRadius(60);
        panel->SetColor({1, 1, 1, 0.9f});
        auto* dot = Add(root, "Dot", {-400, -400}, {200, 120})->AddComponent<engine::Image>();
        dot->SetShape(engine::Image::Shape::Circle);
        dot->SetColor({0.2f, 0.7f, 0.3f, 1});
        auto* line = Add(root, "Line", {0, 0}, {10, 10})->AddComponent<engine::LineRenderer>();
        line->SetFrame(canvas);
        line->SetWidth(30);
        line->SetColor({0.9f, 0.3f, 0.2f, 0.8f});
        line->SetPositionCount(3);
        line->SetPosition(0, {-500, -1200, 0});
        line->SetPosition(1, {-200, -1100, 0});
        line->SetPosition(2, {100, -1300, 0});
        auto* title = Add(root, "Title", {0, 1300}, {1200, 200})->AddComponent<engine::Text>();
        title->SetText("第1关");
        title->SetFontSize(100);
        title->SetColor({0.3f, 0.2f, 0.1f, 1});
        return root;
    }
    std::vector<Uint32> Pixels() const {
        return testsupport::SurfacePixels(platform->Surface());
    }
    SDL_Color At(const std::vector<Uint32>& px, int x, int y) const {
        SDL_Color c;
        SDL_GetRGBA(px[static_cast<size_t>(y) * static_cast<size_t>(platform->Surface()->w) + static_cast<size_t>(x)], platform->Surface()->format,
                    &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    std::vector<Uint32> Draw() {
        platform->Render();
        return Pixels();
    }
    // Until the worker has finished all it was given (what it finished is landed by the next frame).
    void AwaitWorker() {
        for (int i = 0; i < 20000 && Cache().WorkerBusy() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Frames, each waiting for the worker to finish what it was given (pictures asked for ahead).
    void FramesAwaitingWorker(int frames) {
        for (int i = 0; i < frames; ++i) {
            world.Step(uitest::kFrame);
            Draw();
            AwaitWorker();
        }
    }
    // The whole frame as pictures made in the frame draw it.
    std::vector<Uint32> SyncRedraw() {
        platform->SetPictureWorker(false);
        platform->GetRenderer().Invalidate();
        return Draw();
    }
    engine::TextureCache& Cache() { return platform->GetRenderer().Cache(); }

    engine::Engine world;
    std::unique_ptr<engine::HeadlessPlatform> platform;
    Node* canvas = nullptr;
};

// Cold (every picture rasterised) and warm (every one read from disk), the frame not waiting
// for any: the first frame is drawn at once without the pictures; each later frame paints
// those that came; painted a part at a time, the screen is what a full redraw paints, pixel
// for pixel as the pictures made in the frame are.
TEST(AsyncPicturesTest, AFrameDrawsWhatIsReadyAndPaintsTheRestWhenItComes) {
    TempDir dir("bp-async");
    for (const char* run : {"cold", "warm"}) {
        SCOPED_TRACE(run);
        Start start(dir.Path());
        start.Cache().SetReadWait(std::chrono::microseconds{0});
        start.Screen("Screen");
        const std::vector<Uint32> first = start.Draw();
        EXPECT_TRUE(start.Cache().Waiting());
        // The window-sized sprite is not there yet: the background fill shows at its centre.
        EXPECT_TRUE(uitest::Near(start.At(first, 360, 792), 242, 230, 204, 2));
        int frames = 0;
        while (start.Cache().Waiting() && frames < 100) {
            start.AwaitWorker();
            const uint64_t painted = start.platform->GetRenderer().FramesPainted();
            start.Draw();
            ++frames;
            EXPECT_EQ(start.platform->GetRenderer().FramesPainted(), painted + 1) << "frame " << frames << " paints what came";
        }
        EXPECT_FALSE(start.Cache().Waiting());
        // Warm, everything is read in the frame after the first; cold the window-sized picture
        // is rasterised, set aside on disk and read from there: a frame more.
        EXPECT_EQ(frames, std::string(run) == "cold" ? 2 : 1);
        const std::vector<Uint32> complete = start.Pixels();
        start.platform->GetRenderer().Invalidate();
        EXPECT_EQ(start.Draw(), complete);
        EXPECT_NE(complete, first);
        EXPECT_EQ(start.SyncRedraw(), complete);
        EXPECT_EQ(start.Cache().GetStats().flightBytes, 0u);
        if (std::string(run) == "warm") {
            EXPECT_EQ(start.Cache().GetStats().spriteRasterisations + start.Cache().GetStats().shapeRasterisations, 0u);
        }
    }
}

// Reads from disk are short: a frame waits for them within its share and draws them, in one
// walk more; what has to be rasterised it does not wait for.
TEST(AsyncPicturesTest, AFrameWaitsForItsReadsNotForRasterising) {
    TempDir dir("bp-async");
    for (const char* run : {"cold", "warm"}) {
        SCOPED_TRACE(run);
        Start start(dir.Path());
        start.Cache().SetReadWait(std::chrono::seconds{60});  // however slow the build
        start.Screen("Screen");
        const uint64_t walks = start.platform->GetRenderer().SceneWalks();
        start.Draw();
        EXPECT_EQ(start.Cache().Waiting(), std::string(run) == "cold");
        EXPECT_EQ(start.platform->GetRenderer().SceneWalks() - walks, std::string(run) == "cold" ? 1u : 2u);
        start.platform->DrawComplete();
        const std::vector<Uint32> complete = start.Pixels();
        EXPECT_EQ(start.SyncRedraw(), complete);
    }
}

// A window asked to show whole (a level coming in, a panel coming up) over a screen already
// drawn: while its pictures are read or made the frame keeps the last picture, for the frames
// asked and no more, then shows the window as a full redraw paints it. A level's frame still
// waits for its reads and shows at once; a panel's does not wait and shows a frame later.
TEST(AsyncPicturesTest, AWindowShownWholeKeepsTheLastPictureUntilItsPicturesCome) {
    TempDir warmDir("bp-async-whole");
    {
        Start first(warmDir.Path());
        first.Screen("Screen");
        first.platform->DrawComplete();
    }
    struct Case {
        const char* name;
        bool warm;
        bool inFrame;
        int held;  // frames kept with the last picture
    };
    const std::vector<Case> cases = {
        {"a panel, its pictures on disk", true, false, 1},
        {"a level, its pictures on disk", true, true, 0},
        {"a panel, its pictures rasterised", false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir coldDir("bp-async-whole-cold");
        Start start(c.warm ? warmDir.Path() : coldDir.Path());
        start.Cache().SetReadWait(std::chrono::seconds{60});  // however slow the build
        // What is on the screen before: a plain colour, no picture.
        Node* before = start.Add(start.canvas, "Before", {0, 0}, {1440, 3168});
        before->AddComponent<engine::Image>()->SetColor({0.2f, 0.4f, 0.6f, 1});
        const std::vector<Uint32> old = start.Draw();
        before->SetActive(false);
        start.Screen("Screen");
        engine::PictureWarmup::ShowWhole(1, c.inFrame);
        auto& renderer = start.platform->GetRenderer();
        const uint64_t painted = renderer.FramesPainted();
        const std::vector<Uint32> shown = start.Draw();
        EXPECT_EQ(renderer.Holding(), c.held > 0);
        EXPECT_EQ(renderer.FramesPainted(), painted + (c.held > 0 ? 0u : 1u));
        if (c.held > 0) {
            EXPECT_EQ(shown, old) << "the last picture kept";
            // The next frame paints, the pictures in or not: a window is held a frame at most.
            if (c.warm) start.AwaitWorker();
            start.Draw();
            EXPECT_FALSE(renderer.Holding());
            EXPECT_EQ(renderer.FramesPainted(), painted + 1);
        }
        if (c.warm) {
            EXPECT_FALSE(start.Cache().Waiting()) << "complete when first shown";
        }
        start.platform->DrawComplete();
        const std::vector<Uint32> complete = start.Pixels();
        EXPECT_NE(complete, old);
        EXPECT_EQ(start.SyncRedraw(), complete);
    }
}

// A frame out of time for making textures leaves the rest of its pictures to the next frames,
// at least one a frame, even warm with all the time in the world to wait for reads; the screen
// they end with is the one a frame making them all draws.
TEST(AsyncPicturesTest, AFrameOutOfTimeForNewTexturesLeavesTheRestToTheNext) {
    TempDir dir("bp-async");
    {
        Start cold(dir.Path());
        cold.Screen("Screen");
        cold.platform->DrawComplete();
    }
    Start start(dir.Path());
    start.Cache().SetReadWait(std::chrono::seconds{60});
    start.Cache().SetMakeTime(std::chrono::microseconds{0}, std::chrono::microseconds{0});
    start.Screen("Screen");
    start.Draw();
    EXPECT_TRUE(start.Cache().Waiting()) << "one texture made, the rest left";
    int frames = 1;
    for (; frames < 40 && start.Cache().Waiting(); ++frames) start.Draw();
    EXPECT_FALSE(start.Cache().Waiting());
    EXPECT_GT(frames, 3) << "a few pictures a frame at most";
    const std::vector<Uint32> complete = start.Pixels();
    EXPECT_EQ(start.SyncRedraw(), complete);
}

// A large shape drawn only tinted comes from the disk cache straight into its tinted copy, read
// and tinted by the worker: its own pixels are never held for it, cold (rasterised, set aside on
// disk) or warm; drawn as the frame that makes it would draw it.
TEST(AsyncPicturesTest, APictureDrawnOnlyTintedIsReadStraightIntoItsCopy) {
    TempDir dir("bp-async");
    for (const char* run : {"cold", "warm"}) {
        SCOPED_TRACE(run);
        Start start(dir.Path());
        auto* card = start.Add(start.canvas, "Card", {0, 0}, {1240, 1320})->AddComponent<engine::Image>();
        card->SetShape(engine::Image::Shape::Rounded);
        card->SetRadius(80);
        card->SetColor({0.89f, 0.7f, 0.48f, 1});
        start.platform->DrawComplete();
        const auto stats = start.Cache().GetStats();
        EXPECT_EQ(stats.shapeRasterisations, std::string(run) == "cold" ? 1u : 0u);
        EXPECT_EQ(stats.liveTextures, 1u) << "only the tinted copy";
        EXPECT_EQ(stats.liveBytes, 620u * 660u * 4u);
        const std::vector<Uint32> drawn = start.Pixels();
        EXPECT_EQ(start.SyncRedraw(), drawn);
    }
}

// A window-sized picture still being read hides what it will cover from the texture cache: the
// window under it (a home window under the level select opening over it) is not kept beside it,
// cold or warm, and what the frame paints meanwhile is what is ready.
TEST(AsyncPicturesTest, WhatAComingPictureWillCoverIsNotKeptBesideIt) {
    TempDir sprites("bp-async-sprites"), dir("bp-async");
    for (const char* colour : {"#3366CC", "#CC6633"})
        std::ofstream(sprites.Path() / (std::string("bg") + (colour + 1) + ".svg"))
            << "<svg xmlns='http://www.w3.org/2000/svg' width='1440' height='3168'><rect width='1440' height='3168' fill='" << colour
            << "'/><circle cx='720' cy='1584' r='400' fill='#FFFFFF'/></svg>";
    for (const char* run : {"cold", "warm"}) {
        SCOPED_TRACE(run);
        Start start(dir.Path());
        engine::FileResolver::SetSearchRoots({sprites.Path(), uitest::DataDir()});
        start.Sprite(start.canvas, "Home", {0, 0}, {1440, 3168}, "bg3366CC.svg");
        start.platform->DrawComplete();
        const size_t one = start.Cache().GetStats().liveBytes;
        ASSERT_GT(one, 1000000u) << "a window-sized texture";
        start.Sprite(start.canvas, "Select", {0, 0}, {1440, 3168}, "bgCC6633.svg");
        start.platform->DrawComplete();
        EXPECT_LT(start.Cache().GetStats().peakBytes, one + one / 2) << "never both at once";
        EXPECT_EQ(start.Cache().SpriteTextures("bg3366CC.svg"), 0u);
        EXPECT_TRUE(uitest::Near(start.At(start.Pixels(), 100, 100), 0xCC, 0x66, 0x33, 4)) << "the window on top is drawn";
    }
}

// A screen left before its pictures came makes none of them (queued ones are dropped, the one
// being made is thrown away), and what replaced it is drawn complete.
TEST(AsyncPicturesTest, AScreenLeftBeforeItsPicturesCameMakesNoneOfThem) {
    TempDir dir("bp-async");
    Start start(dir.Path());
    Node* gone = start.Screen("Gone");
    for (int i = 0; i < 8; ++i) start.Sprite(gone, "Extra" + std::to_string(i), {0, -300.0f * static_cast<float>(i)}, {1000.0f + static_cast<float>(i), 600}, "broken.svg");
    start.Sprite(gone, "Only", {0, 0}, {1300, 1300});
    start.Draw();
    EXPECT_TRUE(start.Cache().Waiting());
    Node::Destroy(gone);
    Node* next = start.Add(start.canvas, "Next", {0, 0}, {1440, 3168});
    next->AddComponent<engine::Image>()->SetColor({0.2f, 0.3f, 0.4f, 1});
    start.Sprite(next, "Star", {0, 0}, {500, 500});
    start.world.Step(uitest::kFrame);
    for (int i = 0; i < 100 && (start.Cache().Waiting() || start.Cache().WorkerBusy()); ++i) {
        start.AwaitWorker();
        start.Draw();
    }
    EXPECT_FALSE(start.Cache().Waiting());
    EXPECT_EQ(start.Cache().SpriteTextures("star.svg"), 1u) << "only the next screen's star is held";
    EXPECT_EQ(start.Cache().GetStats().flightBytes, 0u);
    const std::vector<Uint32> complete = start.Pixels();
    EXPECT_EQ(start.SyncRedraw(), complete);
}

// Damaged entries are deleted and rasterised again, never drawn: the warm screen equals the
// cold one.
TEST(AsyncPicturesTest, ADamagedEntryIsRasterisedAgainNeverDrawn) {
    TempDir dir("bp-async");
    std::vector<Uint32> cold;
    {
        Start start(dir.Path(), false);
        start.Screen("Screen");
        cold = start.Draw();
    }
    size_t damaged = 0;
    for (const fs::path& p : dir.Entries()) {
        // The last coded byte of every other entry (its header still reads well).
        if (damaged++ % 2) continue;
        std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
        f.seekg(static_cast<std::streamoff>(fs::file_size(p) - 1));
        const char last = static_cast<char>(f.get());
        f.seekp(static_cast<std::streamoff>(fs::file_size(p) - 1));
        f.put(static_cast<char>(last ^ 0x5a));
    }
    Start start(dir.Path());
    start.Screen("Screen");
    start.Draw();
    for (int i = 0; i < 100 && start.Cache().Waiting(); ++i) {
        start.AwaitWorker();
        start.Draw();
    }
    EXPECT_EQ(start.Pixels(), cold);
    EXPECT_EQ(RasterDiskCache::GetStats().rejected, (damaged + 1) / 2);
    EXPECT_EQ(start.Cache().GetStats().spriteRasterisations + start.Cache().GetStats().shapeRasterisations, (damaged + 1) / 2);
}

// The program ends with the worker busy: what it was filling goes with it, and the folder holds
// only whole entries (a later start reads every one it finds without rejecting any).
TEST(AsyncPicturesTest, EndingWithWorkQueuedLeavesOnlyWholeEntries) {
    TempDir dir("bp-async");
    {
        Start start(dir.Path());
        Node* screen = start.Screen("Screen");
        for (int i = 0; i < 12; ++i) start.Sprite(screen, "More" + std::to_string(i), {0, 0}, {1200.0f + 10.0f * static_cast<float>(i), 1200});
        start.Draw();
        EXPECT_GT(start.Cache().WorkerBusy(), 0u);
    }
    std::vector<Uint32> shown;
    {
        Start again(dir.Path(), false);
        again.Screen("Screen");
        shown = again.Draw();
        EXPECT_EQ(RasterDiskCache::GetStats().rejected, 0u);
    }
    Start fresh(fs::path{}, false);
    fresh.Screen("Screen");
    EXPECT_EQ(fresh.Draw(), shown);
}

// Pictures asked for ahead of need are rasterised into the disk cache, not made into textures;
// the screen that shows them later only reads them. Without the worker nothing is made ahead.
TEST(AsyncPicturesTest, PicturesAskedForAheadAreRasterisedOnceAndReadWhenShown) {
    for (const bool worker : {true, false}) {
        SCOPED_TRACE(worker ? "with the worker" : "without it");
        TempDir dir("bp-async");
        Start start(dir.Path(), worker);
        start.Draw();
        const size_t held = start.Cache().GetStats().liveBytes;
        engine::PictureWarmup::Sprite("star.svg", {900, 700});
        engine::PictureWarmup::Shape(engine::Image::Shape::Rounded, {700, 500}, 60);
        engine::PictureWarmup::Shape(engine::Image::Shape::Rect, {700, 500}, 0);  // a fill: nothing to make
        engine::PictureWarmup::Sprite("missing.svg", {100, 100});
        start.FramesAwaitingWorker(3);
        start.Draw();
        const auto ahead = start.Cache().GetStats();
        EXPECT_EQ(ahead.aheadRasterisations, worker ? 2u : 0u);
        EXPECT_EQ(RasterDiskCache::GetStats().written, worker ? 2u : 0u);
        EXPECT_EQ(ahead.liveBytes, held) << "no texture is made for what is not shown";
        start.Sprite(start.canvas, "Big", {-200, 700}, {900, 700});
        auto* panel = start.Add(start.canvas, "Panel", {300, -400}, {700, 500})->AddComponent<engine::Image>();
        panel->SetShape(engine::Image::Shape::Rounded);
        panel->SetRadius(60);
        start.world.Step(uitest::kFrame);
        start.platform->DrawComplete();
        const auto shown = start.Cache().GetStats();
        EXPECT_EQ(shown.spriteRasterisations, 1u);
        EXPECT_EQ(shown.shapeRasterisations, 1u);
        if (worker) {
            EXPECT_EQ(RasterDiskCache::GetStats().hits, 2u);
        }
    }
}

// A picture asked for ahead that is made already holds up nothing behind it, however large:
// only one still to rasterise waits for room.
TEST(AsyncPicturesTest, APictureAskedForAheadThatIsMadeAlreadyHoldsUpNothing) {
    TempDir dir("bp-async");
    Start start(dir.Path());
    start.Sprite(start.canvas, "Huge", {0, 0}, {4000, 4400});  // 2000 x 2200 pixels: held, and on disk
    start.platform->DrawComplete();
    engine::PictureWarmup::Sprite("star.svg", {4000, 4400});
    engine::PictureWarmup::Shape(engine::Image::Shape::Rounded, {700, 500}, 60);
    start.FramesAwaitingWorker(3);
    EXPECT_EQ(start.Cache().GetStats().aheadRasterisations, 1u);
    EXPECT_FALSE(start.Cache().WarmingUp());
}

// Texts asked for ahead are drawn on the main thread, one at the end of each quiet frame, into
// the disk cache only; shown, they are read from it. Without the worker nothing is drawn ahead.
TEST(AsyncPicturesTest, TextsAskedForAheadAreDrawnOneAFrameAndReadWhenShown) {
    TempDir package("bp-async-font");
    fs::create_directories(package.Path() / "Fonts");
    fs::copy_file(fs::path(BP_BINARY_DIR) / "DefaultPackage/Fonts/GameFont.otf", package.Path() / "Fonts/GameFont.otf");
    const std::vector<std::pair<std::string, engine::Vec2>> texts = {{"第2关", {1200, 200}}, {"下一关 下一关 下一关", {600, 400}}};
    for (const bool worker : {true, false}) {
        SCOPED_TRACE(worker ? "with the worker" : "without it");
        TempDir dir("bp-async");
        Start start(dir.Path(), worker);
        engine::FileResolver::SetSearchRoots({uitest::DataDir(), package.Path()});
        // However slow the build, its frames count as quiet.
        start.Cache().SetAheadTextTime(std::chrono::seconds{60});
        start.Draw();
        const size_t held = start.Cache().GetStats().liveBytes;
        for (const auto& [words, size] : texts)
            engine::PictureWarmup::TextBlock({words, engine::Text::kDefaultFont, 90, size, true, engine::Text::Align::Center});
        engine::PictureWarmup::TextBlock({"", engine::Text::kDefaultFont, 90, {600, 400}, true, engine::Text::Align::Center});
        start.world.Step(uitest::kFrame);
        start.Draw();
        EXPECT_EQ(start.Cache().GetStats().textsAhead, worker ? 1u : 0u) << "one a frame";
        for (int i = 0; i < 3; ++i) {
            start.world.Step(uitest::kFrame);
            start.Draw();
        }
        const auto ahead = start.Cache().GetStats();
        EXPECT_EQ(ahead.textsAhead, worker ? 2u : 0u);
        EXPECT_EQ(ahead.textRasterisations, worker ? 2u : 0u);
        EXPECT_EQ(RasterDiskCache::GetStats().written, worker ? 2u : 0u);
        EXPECT_EQ(ahead.liveBytes, held) << "no texture is made for what is not shown";
        for (const auto& [words, size] : texts) {
            auto* t = start.Add(start.canvas, words, {0, 0}, size)->AddComponent<engine::Text>();
            t->SetText(words);
            t->SetFontSize(90);
        }
        start.world.Step(uitest::kFrame);
        start.platform->DrawComplete();
        const auto shown = start.Cache().GetStats();
        EXPECT_EQ(shown.textRasterisations, 2u) << "drawn once, ahead or when shown";
        EXPECT_EQ(shown.textsFromDisk, worker ? 2u : 0u);
    }
}

// A picture asked for ahead that has no room yet (it would pass the memory kept for making
// pictures ahead) is tried again at the next frame; meanwhile it does not keep an idle window
// awake.
TEST(AsyncPicturesTest, APictureAskedForAheadWithoutRoomLetsAnIdleWindowSleep) {
    TempDir dir("bp-async");
    Start start(dir.Path());
    start.Screen("Screen");
    start.platform->DrawComplete();
    engine::PictureWarmup::Sprite("star.svg", {4000, 4400});  // 2000 x 2200 pixels here, held twice while made
    start.FramesAwaitingWorker(3);
    EXPECT_EQ(start.Cache().GetStats().aheadRasterisations, 0u);
    EXPECT_FALSE(start.Cache().WarmingUp());
}

}  // namespace
