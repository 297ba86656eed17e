// Tweens and sequences: timing by the fixed frame, end values, easing, order and lifetimes.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

namespace {
// Durations in these tests turn into frames at 60 per second, so 0.2 s is 12 frames and 0.5 s is
// 30.
constexpr float kFrame = 1.0f / 60.0f;
using Lines = std::vector<std::string>;

// Gives each test a new engine, so the frame numbers that the tests compare with start from zero.
// Time moves only when a test calls Frames.
class Tweening : public ::testing::Test {
protected:
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) _engine.Step(kFrame);
    }
    engine::Node* At(const char* name, engine::Vec3 p) {
        engine::Node* n = _engine.CreateSceneNode(name);
        n->SetLocalPosition(p);
        return n;
    }
    engine::Engine _engine;
    Lines _lines;
};

TEST_F(Tweening, EndsExactlyOnItsValueAfterItsDurationInFrames) {
    struct Case {
        engine::Ease ease;
        float duration;
        int frames;
    };
    // Each frame count is the duration times 60, up to 4.8 s as 288. The long case shows whether
    // adding up many float steps makes the end come a frame early or late.
    const Case cases[] = {{engine::Ease::Linear, 0.2f, 12}, {engine::Ease::OutQuad, 0.2f, 12},
                          {engine::Ease::InQuad, 0.5f, 30}, {engine::Ease::InOutQuad, 1.0f, 60},
                          {engine::Ease::Linear, 4.8f, 288}};
    for (const Case& c : cases) {
        // A separate engine per case makes the frame count start again, which the comparison of
        // completedIn with c.frames depends on.
        engine::Engine world;
        engine::Node* n = world.CreateSceneNode("n");
        n->SetLocalPosition({10, 20, 3});
        int completions = 0;
        uint64_t completedIn = 0;
        const engine::Vec3 end{-430.25f, 600.1f, 7};
        engine::Tween t = engine::TweenLocalMove(n, end, c.duration).SetEase(c.ease).OnComplete([&] {
            ++completions;
            completedIn = engine::Time::frameCount();
        });
        SCOPED_TRACE(testing::Message() << "duration " << c.duration << " ease " << static_cast<int>(c.ease));
        // Stops one frame early, so that the tween can be seen still running and short of its end
        // before the deciding step.
        for (int i = 0; i < c.frames - 1; ++i) world.Step(kFrame);
        EXPECT_TRUE(t.IsActive());
        EXPECT_NE(n->LocalPosition(), end) << "one frame short of the end";
        world.Step(kFrame);
        EXPECT_EQ(n->LocalPosition(), end) << "exactly the end value, no snapping, no rounding drift";
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(completedIn, static_cast<uint64_t>(c.frames));
        // One more frame shows that a finished tween does not complete a second time.
        world.Step(kFrame);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(Tweening, EasingCurvesAtTheMidpoint) {
    struct Case {
        bool setEase;
        engine::Ease ease;
        float half;
    };
    // A 1 s move of x from 0 to 100, read after 30 frames.
    const Case cases[] = {{false, engine::Ease::Linear, 75.0f},  // no ease chosen: OutQuad
                          {true, engine::Ease::OutQuad, 75.0f},
                          {true, engine::Ease::Linear, 50.0f},
                          {true, engine::Ease::InQuad, 25.0f},
                          {true, engine::Ease::InOutQuad, 50.0f}};
    // At half time OutQuad gives 1 - 0.5 * 0.5 = 0.75, InQuad gives 0.5 * 0.5 = 0.25, and Linear
    // and InOutQuad give 0.5. Times the distance of 100 these are the values in the table.
    for (const Case& c : cases) {
        engine::Engine world;
        engine::Node* n = world.CreateSceneNode("n");
        engine::Tween t = engine::TweenLocalMoveX(n, 100.0f, 1.0f);
        if (c.setEase) t.SetEase(c.ease);
        for (int i = 0; i < 30; ++i) world.Step(kFrame);
        EXPECT_NEAR(n->LocalPosition().x, c.half, 1e-3f) << "ease " << static_cast<int>(c.ease) << " set " << c.setEase;
    }
}

TEST_F(Tweening, StartsInTheNextFrameFromWhereTheNodeIsThen) {
    engine::Node* n = At("n", {0, 0, 0});
    // The start value is read when the tween first plays, not when it is made. Starting from 40,
    // half of the remaining 60 is added to reach 70; a start taken too early would give 50.
    engine::TweenLocalMoveX(n, 100.0f, 1.0f).SetEase(engine::Ease::Linear);
    n->SetLocalPosition({40, 0, 0});  // moved after the tween was made, before it plays
    Frames(30);
    EXPECT_NEAR(n->LocalPosition().x, 70.0f, 1e-3f) << "halfway from 40, where the node was when it started";

    // Made during a frame's updates: it does not move in that frame's tween step.
    struct Starter : engine::Component {
        void Update() override {
            // The 30 frames above have passed, so the next call to Frames runs frame 31. The tween
            // made there first moves in frame 32, by 60 / 60 = 1.
            if (engine::Time::frameCount() == 31) engine::TweenLocalMoveY(GetNode(), 60.0f, 1.0f).SetEase(engine::Ease::Linear);
        }
    };
    engine::Node* k = At("k", {0, 0, 0});
    k->AddComponent<Starter>();
    Frames();
    EXPECT_EQ(k->LocalPosition().y, 0.0f);
    Frames();
    EXPECT_NEAR(k->LocalPosition().y, 1.0f, 1e-4f);

    // Made during a frame's tween step (from a completion): nothing moves before the next frame.
    engine::Node* m = At("m", {0, 0, 0});
    // The duration is a single frame, so the completion runs in the first step this tween takes.
    // The second tween covers 60 units in 60 frames and thus moves from 1 to 2 one frame later.
    engine::TweenLocalMoveY(m, 1.0f, 1.0f / 60.0f).OnComplete([m] {
        engine::TweenLocalMoveY(m, 61.0f, 1.0f).SetEase(engine::Ease::Linear);
    });
    Frames();
    EXPECT_FLOAT_EQ(m->LocalPosition().y, 1.0f);
    Frames();
    EXPECT_NEAR(m->LocalPosition().y, 2.0f, 1e-4f) << "the second tween moved once, in the frame after it was made";
}

TEST_F(Tweening, AxisMovesLeaveTheOtherAxesToOthers) {
    engine::Node* n = At("n", {0, 0, 5});
    engine::TweenLocalMoveX(n, 60.0f, 0.5f).SetEase(engine::Ease::Linear);
    Frames(10);
    // Changes y from outside while the x tween is a third of the way. A tween that wrote the whole
    // position would put y back to 0 in its next step.
    n->SetLocalPosition({n->LocalPosition().x, 33.0f, 5});
    Frames(20);
    EXPECT_EQ(n->LocalPosition(), (engine::Vec3{60, 33, 5}));
}

TEST_F(Tweening, SequenceRunsTweenThenCallbackFromTheNextFrame) {
    engine::Node* card = At("card", {-430, 0, 0});
    engine::Sequence seq = engine::TweenSequence();
    // Both moves have the same target but different axes, so the checks below can tell which of
    // them is running. The lines recorded by the callbacks carry frame numbers, which shows order
    // and timing together.
    seq.Append(engine::TweenLocalMoveY(card, -600.0f, 0.2f)
                   .SetEase(engine::Ease::Linear)
                   .OnComplete([&] { _lines.push_back("down " + std::to_string(engine::Time::frameCount())); }));
    seq.Append(engine::TweenLocalMoveX(card, 0.0f, 0.2f)
                   .SetEase(engine::Ease::Linear)
                   .OnComplete([&] { _lines.push_back("across " + std::to_string(engine::Time::frameCount())); }));
    seq.AppendCallback([&] { _lines.push_back("callback " + std::to_string(engine::Time::frameCount())); });
    seq.OnComplete([&] { _lines.push_back("done " + std::to_string(engine::Time::frameCount())); });
    // The two moves add up to 0.4 s; the callback takes no time.
    EXPECT_FLOAT_EQ(seq.Duration(), 0.4f);
    EXPECT_EQ(engine::Tweens::Current().ActiveCount(), 1u) << "appended tweens play inside the sequence only";

    Frames();
    // One frame out of 12 covers a twelfth of the way: -600 / 12 = -50.
    EXPECT_NEAR(card->LocalPosition().y, -50.0f, 1e-3f) << "the first tween moved in frame 1";
    EXPECT_EQ(card->LocalPosition().x, -430.0f) << "the second has not begun";
    Frames(11);
    EXPECT_EQ(card->LocalPosition(), (engine::Vec3{-430, -600, 0}));
    Frames();
    EXPECT_NEAR(card->LocalPosition().x, -430.0f + 430.0f / 12.0f, 1e-3f) << "the second starts where the first ended";
    EXPECT_EQ(card->LocalPosition().y, -600.0f);
    Frames(11);
    EXPECT_EQ(card->LocalPosition(), (engine::Vec3{0, -600, 0}));
    // The second move ends in frame 24, and the callback and the completion of the sequence follow
    // in that same frame. An entry without length does not cost a frame.
    EXPECT_EQ(_lines, (Lines{"down 12", "across 24", "callback 24", "done 24"}));
    EXPECT_FALSE(seq.IsActive());
}

// The card shuffle of the find-the-card level: 24 linear moves of 0.2 s, then a callback.
TEST_F(Tweening, ShuffleOfThreeRotationsBringsEveryCardHomeAfter288Frames) {
    engine::Node* c1 = At("Button1", {-430, 0, 0});
    engine::Node* c2 = At("Button2", {0, 0, 0});
    engine::Node* c3 = At("Button3", {430, 0, 0});
    engine::Sequence seq = engine::TweenSequence();
    // Takes the cards standing left, middle and right. Card a drops, slides under the middle, b
    // moves to the left, a rises, c drops and slides to the middle, a goes on to the right and c
    // rises. The result from left to right is b, c, a.
    auto rotation = [&](engine::Node* a, engine::Node* b, engine::Node* c) {
        auto y = [&](engine::Node* n, float v) { seq.Append(engine::TweenLocalMoveY(n, v, 0.2f).SetEase(engine::Ease::Linear)); };
        auto x = [&](engine::Node* n, float v) { seq.Append(engine::TweenLocalMoveX(n, v, 0.2f).SetEase(engine::Ease::Linear)); };
        // The comma operator evaluates from left to right, so the moves are appended in the order
        // written.
        y(a, -600), x(a, 0), x(b, -430), y(a, 0), y(c, -600), x(c, 0), x(a, 430), y(c, 0);
    };
    // Each call names the cards in the order the previous one left them: 1 2 3 becomes 2 3 1, then
    // 3 1 2, and then 1 2 3 again. Calls in another order would start from places the cards are
    // not in.
    rotation(c1, c2, c3);
    rotation(c2, c3, c1);
    rotation(c3, c1, c2);
    uint64_t calledIn = 0;
    seq.AppendCallback([&] { calledIn = engine::Time::frameCount(); });

    std::vector<float> card2x;  // card 2's x at the end of each rotation
    for (int r = 0; r < 3; ++r) {
        // One rotation is 8 moves of 12 frames, so 96 frames end exactly on its last move.
        Frames(96);
        card2x.push_back(c2->LocalPosition().x);
    }
    EXPECT_EQ(card2x, (std::vector<float>{-430, 430, 0})) << "middle, left, right, middle";
    EXPECT_EQ(calledIn, 288u);
    EXPECT_EQ(c1->LocalPosition(), (engine::Vec3{-430, 0, 0}));
    EXPECT_EQ(c2->LocalPosition(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(c3->LocalPosition(), (engine::Vec3{430, 0, 0}));
}

TEST_F(Tweening, IntervalsAndEmptySequencesWait) {
    engine::Sequence seq = engine::TweenSequence();
    // Frames 1 to 3 pass with nothing to play. They must not count towards the interval added
    // afterwards.
    Frames(3);
    EXPECT_TRUE(seq.IsActive()) << "an empty sequence waits for content";
    uint64_t calledIn = 0;
    seq.AppendInterval(0.5f).AppendCallback([&] { calledIn = engine::Time::frameCount(); });
    // The interval plays from frame 4, so these 29 frames end with frame 32, one short of its 30.
    Frames(29);
    EXPECT_EQ(calledIn, 0u);
    Frames();
    EXPECT_EQ(calledIn, 33u) << "from the frame after the first entry, 30 frames of 1/60 s";
}

TEST_F(Tweening, KillStopsWithoutCallbacks) {
    engine::Node* n = At("n", {0, 0, 0});
    bool completed = false;
    engine::Tween t = engine::TweenLocalMoveX(n, 100.0f, 0.5f).SetEase(engine::Ease::Linear).OnComplete([&] { completed = true; });
    Frames(15);
    t.Kill();
    // The position is read after the kill, halfway along, and must stay there: killing neither
    // jumps to the end value nor goes back to the start.
    const float at = n->LocalPosition().x;
    Frames(30);
    EXPECT_EQ(n->LocalPosition().x, at);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t.IsActive());

    bool called = false;
    engine::Sequence seq = engine::TweenSequence();
    seq.Append(engine::TweenLocalMoveX(n, 0.0f, 0.1f)).AppendCallback([&] { called = true; });
    Frames(2);
    seq.Kill();
    // The move of 0.1 s would have ended in its sixth frame, so these frames go well past the
    // point where the callback was due.
    Frames(10);
    EXPECT_FALSE(called);
    EXPECT_EQ(engine::Tweens::Current().ActiveCount(), 0u);
    engine::Tween().Kill();  // an empty handle is harmless
}

TEST_F(Tweening, DestroyedTargetsDropTweensAndTheirCallbacksSilently) {
    engine::Node* level = At("Pass10", {0, 0, 0});
    // The card is a child, so destroying the level takes it along without the tweens' target being
    // named directly.
    engine::Node* card = level->CreateChild("card");
    bool completed = false, called = false;
    engine::Tween alone = engine::TweenLocalMoveX(card, 100.0f, 0.5f).OnComplete([&] { completed = true; });
    engine::Sequence seq = engine::TweenSequence();
    // The sequence has no link of its own. It must end because the target of its first entry is
    // gone, and the callback after that entry must go with it.
    seq.Append(engine::TweenLocalMoveY(card, -600.0f, 0.2f)).AppendCallback([&, card] {
        called = true;
        card->SetLocalScale({2, 2, 1});  // would touch a freed node
    });
    // Both moves are still under way after 5 frames, as they need 30 and 12.
    Frames(5);
    engine::Node::Destroy(level);
    // Long enough for both to have finished had they survived, so a callback that was merely
    // delayed would show up.
    Frames(60);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(called);
    EXPECT_FALSE(alone.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(engine::Tweens::Current().ActiveCount(), 0u);
}

// The callback runs in the gap between two entries: the move of a ends in frame 6 and b is
// destroyed before its own move has begun. The sequence then has to stop without touching b or
// reaching the last callback.
TEST_F(Tweening, ACallbackThatDestroysTheNextTargetEndsTheSequence) {
    engine::Node* a = At("a", {0, 0, 0});
    engine::Node* b = At("b", {0, 0, 0});
    bool after = false;
    engine::Sequence seq = engine::TweenSequence();
    seq.Append(engine::TweenLocalMoveX(a, 10.0f, 0.1f))
        .AppendCallback([b] { engine::Node::Destroy(b); })
        .Append(engine::TweenLocalMoveX(b, 10.0f, 0.1f))
        .AppendCallback([&] { after = true; });
    Frames(30);
    EXPECT_FALSE(after);
    EXPECT_EQ(a->LocalPosition().x, 10.0f);
}

TEST_F(Tweening, LinkedNodeEndsACallbackOnlySequence) {
    engine::Node* owner = At("owner", {0, 0, 0});
    bool called = false;
    // The returned handle is dropped at once, yet the sequence lives on, as the count of 2 below
    // shows. Only the link can end it, because it has no content to finish.
    engine::TweenSequence().SetLink(owner);  // stays empty
    engine::Sequence seq = engine::TweenSequence().SetLink(owner);
    // Intervals and callbacks have no target node, so without the link nothing would tie this
    // sequence to the owner.
    seq.AppendInterval(0.2f).AppendCallback([&] { called = true; });
    Frames(2);
    EXPECT_EQ(engine::Tweens::Current().ActiveCount(), 2u);
    engine::Node::Destroy(owner);
    Frames(20);
    EXPECT_FALSE(called);
    EXPECT_EQ(engine::Tweens::Current().ActiveCount(), 0u) << "the empty one goes with its link too";
}

TEST_F(Tweening, SequencesAreBuiltBeforeTheyPlay) {
    std::vector<std::string> warnings;
    // The sink writes to a local vector, so it must be removed before the test returns. The checks
    // in between are all EXPECT, which do not return early and skip the removal.
    const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view line) {
        if (level == engine::Log::Level::Warning) warnings.emplace_back(line);
    });
    engine::Node* n = At("n", {0, 0, 0});
    engine::Sequence seq = engine::TweenSequence();
    seq.Append(engine::TweenLocalMoveX(n, 10.0f, 0.5f).SetEase(engine::Ease::Linear));
    Frames();
    bool late = false;
    // The sequence has played one frame by now. The late callback must be refused with a warning,
    // not queued or run at once.
    seq.AppendCallback([&] { late = true; });
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f) << "a playing sequence takes no more entries";

    engine::Tween playing = engine::TweenLocalMoveY(n, 10.0f, 0.5f);
    // This frame sets the tween going, which is what makes the append below too late; before it,
    // the tween could still be appended.
    Frames();
    engine::Sequence other = engine::TweenSequence();
    other.Append(playing);
    EXPECT_FLOAT_EQ(other.Duration(), 0.0f) << "a tween that already plays cannot be appended";
    // The playing sequence ends after 30 frames, so these go past the point where the late
    // callback would have run.
    Frames(40);
    EXPECT_FALSE(late);
    // One warning for the late callback and one for the tween that was already playing.
    EXPECT_EQ(warnings.size(), 2u);
    engine::Log::RemoveSink(sink);
}

TEST_F(Tweening, OneServicePerEngine) {
    // Installing returns the service that is current for this engine, which the comparison of the
    // two addresses confirms.
    engine::Tweens& first = engine::Tweens::Install(_engine);
    EXPECT_EQ(&first, &engine::Tweens::Current());
    engine::Node* n = At("n", {0, 0, 0});
    engine::TweenLocalMoveX(n, 10.0f, 0.1f).SetEase(engine::Ease::Linear);
    engine::Tweens::Install(_engine);
    // Three of the 6 frames reach half of 10. If the second Install had added another step per
    // frame, the move would already have ended at 10.
    Frames(3);
    EXPECT_NEAR(n->LocalPosition().x, 5.0f, 1e-4f) << "installed twice, stepped once per frame";
}

}  // namespace
