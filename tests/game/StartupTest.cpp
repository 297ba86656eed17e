#include <cstring>
#include <fstream>

#include "Component/Sound/GameSound.h"
#include "EventDefine/SceneEventDefine.h"
#include "EventDefine/SoundEventDefine.h"
#include "../support/TempDir.h"
#include "GameHarness.h"
#include "GameLogic/GameManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/bus/EventBus.h"
#include "engine/core/Time.h"
#include "engine/core/Context.h"
#include "engine/core/Screen.h"

namespace {

struct ScaleCase {
    int width, height;
    float x, y;
};

TEST(GameManagerTest, ScaleFactorsAreCanvasUnitsPerPixelOfTheFittedCanvas) {
    // Portrait shapes fitted by their width, letterboxed ones by their height.
    const ScaleCase cases[] = {{1440, 3168, 1.0f, 1.0f},           {1080, 2400, 1.3333334f, 1.3333334f},
                               {720, 1600, 2.0f, 2.0f},            {1920, 1080, 2.9333334f, 2.9333334f},
                               {1536, 2048, 1.546875f, 1.546875f}, {360, 640, 4.95f, 4.95f},
                               {1200, 800, 3.96f, 3.96f}};
    for (const auto& c : cases) {
        engine::Context context;  // a fresh controller for each screen
        engine::Screen::SetSize(c.width, c.height);
        GameManager* gm = GameManager::Instance();
        // EXPECT_EQ compares floats exactly, so the table's literals must round to the very float
        // the controller computes.
        EXPECT_EQ(gm->_xScale, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(gm->_yScale, c.y) << c.width << "x" << c.height;
        const engine::Vec3 t = gm->CoordinateTransformation({100.0f, 100.0f, 7.5f});
        EXPECT_EQ(t.x, 100.0f * c.x);
        EXPECT_EQ(t.y, 100.0f * c.y);
        // Depth is passed through unscaled.
        EXPECT_EQ(t.z, 7.5f);
        EXPECT_EQ(gm->CoordinateTransformationX(3.0f), c.x * 3.0f);
        EXPECT_EQ(gm->CoordinateTransformationY(3.0f), c.y * 3.0f);
    }
    // Asking again gives the same controller; a resized window changes its factors.
    engine::Context context;
    engine::Screen::SetSize(1200, 800);
    GameManager* first = GameManager::Instance();
    EXPECT_EQ(first->_xScale, 3.96f);
    engine::Screen::SetSize(1440, 3168);
    EXPECT_EQ(GameManager::Instance(), first);
    // The same controller now has to give 1440/1440 and 3168/3168 in place of the earlier 3168/800
    // = 3.96.
    EXPECT_EQ(GameManager::Instance()->_xScale, 1.0f);
    EXPECT_EQ(GameManager::Instance()->_yScale, 1.0f);
}

TEST(StartupTest, HomeSceneLoadStartsBeforeTheSoundPlayerAndMusicStartsWhileItLoads) {
    // Watch the order of events from the first frame on.
    bool soundPlayerAtHomeRequest = true;
    engine::EventGroup watcher;
    GameHarness* current = nullptr;
    GameSetup setup;
    setup.afterStart = [&] {
        watcher.AddListener<SceneEventDefine::ChangeToHomeScene>([&](const engine::IEventMessage*) {
            engine::Node* boot = current->Find("Boot");
            soundPlayerAtHomeRequest = boot && boot->GetComponent<GameSound>() != nullptr;
        });
    };
    GameHarness game(setup);
    current = &game;
    ASSERT_TRUE(game.Started());
    bool musicBeforeHome = false;
    for (int frame = 0; frame < 600 && !game.Find("scene_home"); ++frame) {
        game.Frames(1);
        auto* bgm = game.ComponentAt<engine::AudioSource>("Boot/Sounds/Bgm");
        if (bgm && bgm->IsPlaying() && !game.Find("scene_home")) musicBeforeHome = true;
    }
    ASSERT_NE(game.Find("scene_home"), nullptr);
    EXPECT_FALSE(soundPlayerAtHomeRequest);
    EXPECT_TRUE(musicBeforeHome);
    auto* bgm = game.ComponentAt<engine::AudioSource>("Boot/Sounds/Bgm");
    ASSERT_NE(bgm, nullptr);
    EXPECT_TRUE(bgm->Loop());
    EXPECT_EQ(bgm->PlayCount(), 1);
    // The update window went with the start-up scene; the Boot node survived the load.
    EXPECT_EQ(game.Find("PatchWindow"), nullptr);
    EXPECT_NE(game.Find("Boot"), nullptr);
}

TEST(StartupTest, BattleSceneRequestChangesNothingAndClicksRestartWithoutStoppingMusic) {
    GameHarness game;
    ASSERT_TRUE(game.Started());
    EXPECT_PLAYS(game, "until UIHome shown\nframes 5\n");
    engine::Node* home = game.Find("scene_home");
    const size_t topLevel = game.App().TopLevelNodes().size();
    SceneEventDefine::ChangeToBattleScene::SendEventMessage();
    game.Frames(10);
    EXPECT_EQ(game.Find("scene_home"), home);
    EXPECT_EQ(game.App().TopLevelNodes().size(), topLevel);
    EXPECT_PLAYS(game, "expect UIHome shown\n");

    auto* bgm = game.ComponentAt<engine::AudioSource>("Boot/Sounds/Bgm");
    auto* click = game.ComponentAt<engine::AudioSource>("Boot/Sounds/Click");
    ASSERT_TRUE(bgm && click);
    SoundEventDefine::PlayClick::SendEventMessage();
    const float firstStart = click->LastStartTime();
    game.Frames(1);
    SoundEventDefine::PlayClick::SendEventMessage();
    EXPECT_EQ(click->PlayCount(), 2);
    EXPECT_GT(click->LastStartTime(), firstStart);
    EXPECT_TRUE(click->IsPlaying());
    EXPECT_TRUE(bgm->IsPlaying());
    EXPECT_EQ(bgm->PlayCount(), 1);
    // The music restarts only on its own message, and goes on looping.
    SoundEventDefine::PlayBgm::SendEventMessage();
    EXPECT_EQ(bgm->PlayCount(), 2);
    EXPECT_TRUE(bgm->IsPlaying());
}

TEST(StartupTest, DamagedPackageStopsAtTheUpdateWindowAndLoadsOnceRepaired) {
    namespace fs = std::filesystem;
    // A folder of its own: two build trees running this test at once must not share one.
    TempDir scratch("bp-damaged-package");
    const fs::path copy = scratch.Path();
    fs::copy(fs::path(BP_BINARY_DIR) / "DefaultPackage", copy / "DefaultPackage", fs::copy_options::recursive);
    fs::copy(fs::path(BP_BINARY_DIR) / "Builtin", copy / "Builtin", fs::copy_options::recursive);
    const fs::path victim = copy / "DefaultPackage" / "UI" / "UIHome.json";
    std::string original;
    {
        std::ifstream in(victim, std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(original.empty());
    // A file of another size than the manifest's is refused before the home window; one of the
    // same size with other bytes is refused when read (DamagedFileTest).
    std::string damaged = original + " ";
    std::ofstream(victim, std::ios::binary | std::ios::trunc) << damaged;

    GameHarness::Setup setup;
    setup.packagesDir = copy.string();
    {
        GameHarness game(setup);
        ASSERT_TRUE(game.Started());
        EXPECT_PLAYS(game,
                     "until PatchWindow/Dialog shown 5\n"
                     "expect PatchWindow/Dialog/Panel/Buttons/RetryButton shown\n"
                     "wait 2\n"
                     "expect UIHome absent\n"
                     "expect scene_home absent\n");
        // Retrying while the file is still damaged asks again.
        EXPECT_PLAYS(game,
                     "tap PatchWindow/Dialog/Panel/Buttons/RetryButton\n"
                     "until PatchWindow/Dialog shown 5\n"
                     "expect UIHome absent\n");
        std::ofstream(victim, std::ios::binary | std::ios::trunc) << original;
        EXPECT_PLAYS(game,
                     "tap PatchWindow/Dialog/Panel/Buttons/RetryButton\n"
                     "until UIHome shown 5\n"
                     "expect PatchWindow absent\n");
    }
}

}  // namespace

// Editor simulation reads only the raw content folder it is given; one without the start-up
// resources is refused with a line that says which option names it.
TEST(StartupTest, EditorSimulationNeedsARawContentFolder) {
    // Declared before the app, so the folder outlives the game that was given it.
    TempDir empty;
    GameOptions o;
    o.headless = true;
    o.seed = 1;
    o.dataDir = (empty.Path() / "data").string();
    // The packages folder is the build's real one, and the start is refused all the same.
    o.packagesDir = BP_BINARY_DIR;
    o.playMode = 0;
    o.contentDir = empty.Path().string();
    GameApp app(o);
    std::string error;
    EXPECT_FALSE(app.Start(error));
    EXPECT_NE(error.find("--content-dir"), std::string::npos) << error;
}
