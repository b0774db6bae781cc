// Action timing and the rules for actions that run at once, stop or repeat.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/action.h"
#include "engine/node.h"
#include "engine/stage.h"
#include "runner/game_driver.h"

using namespace engine;

namespace {

class Actions : public ::testing::Test {
protected:
    // Built with the fixture, so it exists before SetUp() asks for the stage.
    GameDriver d;
    Scene* scene = nullptr;

    void SetUp() override {
        scene = Scene::create();
        Stage::get().runWithScene(scene);
    }
    Node* node(Vec2 pos = {}) {
        Node* n = Node::create();
        n->setPosition(pos);
        // The node must be in the running scene, because actions of a node outside it wait.
        scene->addChild(n);
        return n;
    }
    static int frame() { return int(Stage::get().frameNumber()); }
    // Runs frames until the node has no running action; the frame in which that happened.
    int completionFrame(Node* n, int limit = 2000) {
        while (n->getNumberOfRunningActions() > 0 && frame() < limit) d.frames(1);
        // An absolute frame number, so a caller that starts late subtracts its own start. A node
        // that never finishes yields the limit instead of hanging the test.
        return frame();
    }
};

std::vector<Action*> delays(int n, float seconds) {
    std::vector<Action*> v;
    for (int i = 0; i < n; ++i) v.push_back(delay(seconds));
    return v;
}

TEST_F(Actions, CompletesInTheFrameWhereItsTimeIsReached) {
    struct Case {
        const char* name;
        // A factory, so each action is made just before its node runs it, not before the frames of
        // earlier cases.
        std::function<Action*()> make;
        int frame;
    };
    // Frames are the time times 60, rounded up: 0.13 s is 7.8 and takes 8, yet ten in a repeat
    // take 78, not 80, because the remainder carries over. A body without length still uses one
    // frame per round.
    const Case cases[] = {
        {"scale 0.3 s", [] { return scaleTo(0.3f, 2); }, 18},
        {"move 0.13 s", [] { return moveTo(0.13f, {10, 0}); }, 8},
        {"fade 0.4 s", [] { return fadeTo(0.4f, 0); }, 24},
        {"lone delay 0", [] { return delay(0); }, 1},
        {"sequence 0.3 + 0.2", [] { return sequence({delay(0.3f), delay(0.2f)}); }, 30},
        // Each 0.29 s alone takes 18 frames; carried over, twenty take exactly 5.8 s.
        {"twenty 0.29 s steps", [] { return sequence(delays(20, 0.29f)); }, 348},
        {"repeat 10 x 0.13 s", [] { return repeat(delay(0.13f), 10); }, 78},
        {"parallel 0.3 / 0.5", [] { return parallel({delay(0.3f), delay(0.5f)}); }, 30},
        {"repeat of a call", [] { return repeat(callFunc([] {}), 3); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = node();
        // The cases share one scene and its frame counter, so each is measured from its own start.
        int start = frame();
        n->runAction(c.make());
        EXPECT_EQ(completionFrame(n) - start, c.frame);
    }
}

TEST_F(Actions, CallsInASequenceRunWhenTheTimeReachesThem) {
    Node* n = node();
    std::vector<int> fired;
    auto rec = [&] { return callFunc([&] { fired.push_back(frame()); }); };
    n->runAction(sequence({rec(), delay(0.3f), rec(), delay(0.2f), rec()}));
    d.frames(40);
    // The first call has nothing to wait for and fires in frame 1; the others fire at 0.3 s and
    // 0.5 s, which are frames 18 and 30.
    EXPECT_EQ(fired, (std::vector<int>{1, 18, 30}));
}

TEST_F(Actions, AnActionRunInsideACallFirstMovesNextFrame) {
    Node* a = node();
    Node* b = node();
    a->runAction(sequence({delay(0.1f), callFunc([b] { b->runAction(moveTo(0.1f, {60, 0})); })}));
    // 0.1 s is six frames, so the call fires in the last of these. The new move counts as running
    // at once but first moves in frame 7, by 60 / 6 = 10, and arrives in frame 12.
    d.frames(6);
    EXPECT_EQ(b->getNumberOfRunningActions(), 1);
    EXPECT_FLOAT_EQ(b->getPositionX(), 0);
    d.frames(1);
    EXPECT_NEAR(b->getPositionX(), 10, 1e-3);
    d.frames(5);
    EXPECT_NEAR(b->getPositionX(), 60, 1e-3);
}

TEST_F(Actions, RepeatRestartsItsBodyFromTheValuesReached) {
    Node* n = node();
    int calls = 0;
    n->runAction(repeat(sequence({rotateBy(0.1f, 30), callFunc([&] { ++calls; })}), 3));
    EXPECT_EQ(completionFrame(n), 18);
    // The angle goes 30, 60, 90; a body that restarted from its first start value would end at 30.
    EXPECT_FLOAT_EQ(n->getRotation(), 90);
    EXPECT_EQ(calls, 3);
}

TEST_F(Actions, ForeverWithAZeroTimeBodyRunsItOncePerFrame) {
    Node* n = node();
    int calls = 0;
    n->runAction(repeatForever(callFunc([&] { ++calls; })));
    d.frames(5);
    // Time cannot limit a body of zero length, so the rule of one round per frame is what lets the
    // pass end.
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
}

TEST_F(Actions, RotateToTakesTheShortWayFromTheAngleModulo360) {
    struct Case {
        // The angles expected after 15 and 30 frames of a half-second turn.
        float from, to, half, end;
    };
    // A difference beyond 180 either way is corrected by 360 once. From 81 to 321 it is 240, which
    // becomes -120: halfway is 81 - 60 = 21 and the end is -39. From 0 to 720 a whole turn
    // remains, because only one 360 comes off.
    const Case cases[] = {
        {0, 720, 180, 360},     // one full clockwise turn
        {360, -720, -180, -360},  // one full counter-clockwise turn
        {81, 321, 21, -39},     // -120, not +240
        {180, 360, 270, 360},   // exactly 180 is kept
        {0, -2, -1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        Node* n = node();
        n->setRotation(c.from);
        n->runAction(rotateTo(0.5f, c.to));
        d.frames(15);
        EXPECT_NEAR(n->getRotation(), c.half, 1e-3);
        d.frames(15);
        EXPECT_NEAR(n->getRotation(), c.end, 1e-3);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    }
}

TEST_F(Actions, MovesAtOnceAddUpAndKeepAPositionSetMeanwhile) {
    Node* both = node();
    both->runAction(moveTo(1, {100, 0}));
    both->runAction(moveTo(1, {0, 50}));
    Node* set = node();
    set->runAction(moveTo(1, {100, 50}));
    // Half of the second: one move has added 50 in x, the other 25 in y, and neither undoes the
    // other.
    d.frames(30);
    EXPECT_NEAR(both->getPositionX(), 50, 1e-3);
    EXPECT_NEAR(both->getPositionY(), 25, 1e-3);
    // Half the way, (50, 25), is still to be added, so the node ends there and not at the target
    // (100, 50).
    set->setPosition(0, 0);
    d.frames(30);
    EXPECT_NEAR(both->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(both->getPositionY(), 50, 1e-3);
    // The move goes on adding from where it was put.
    EXPECT_NEAR(set->getPositionX(), 50, 1e-3);
    EXPECT_NEAR(set->getPositionY(), 25, 1e-3);
}

TEST_F(Actions, TheLaterFadeWinsAndStartsFromTheOpacityItFound) {
    Node* n = node();
    n->runAction(fadeTo(1, 0));
    d.frames(36);
    EXPECT_EQ(n->getOpacity(), 102);  // 255 * 0.4
    n->runAction(fadeTo(0.6f, 255));
    d.frames(12);
    EXPECT_EQ(n->getOpacity(), 153);  // from 102, a third of the way to 255
    d.frames(12);                     // the first fade ends at 0 here; the later one writes last
    EXPECT_EQ(n->getOpacity(), 204);
    d.frames(12);
    EXPECT_EQ(n->getOpacity(), 255);

    Node* out = node();
    out->setOpacity(100);
    out->runAction(fadeOut(0.5f));
    d.frames(15);
    // Half of the 100 it found; a fade that began at 255 would be near 127.
    EXPECT_EQ(out->getOpacity(), 50);
}

TEST_F(Actions, BlinkHidesInTheFirstHalfAndRestoresWhatItFound) {
    Node* n = node();
    n->runAction(blink(0.3f, 1));
    std::string seen;
    for (int i = 0; i < 18; ++i) {
        d.frames(1);
        seen += n->isVisible() ? '1' : '0';
    }
    // The 0.3 s are 18 frames. Half the time is reached in frame 9, so the node is hidden for
    // eight frames and visible for ten.
    EXPECT_EQ(seen, "000000001111111111");

    // Stopped mid-way, a blink leaves the visibility it found, also inside a forever.
    Node* shown = node();
    Node* hidden = node();
    hidden->setVisible(false);
    shown->runAction(repeatForever(sequence({delay(0.1f), blink(0.3f, 1)})));
    hidden->runAction(blink(0.3f, 1));
    // In frame 8 the blink after the 0.1 s delay has run for two frames and hides its node. By
    // frame 12 the other blink is in its second half and shows a node that was hidden before.
    d.frames(8);
    ASSERT_FALSE(shown->isVisible());
    d.frames(4);
    ASSERT_TRUE(hidden->isVisible());
    shown->stopAllActions();
    hidden->stopAllActions();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(hidden->isVisible());
}

TEST_F(Actions, StopAllFromInsideACallSkipsTheRestButKeepsANewAction) {
    Node* n = node();
    bool later = false;
    n->runAction(sequence({delay(0.1f), callFunc([&] {
                               n->stopAllActions();
                               n->runAction(moveTo(0.1f, {60, 0}));
                           }),
                           callFunc([&] { later = true; }), scaleTo(0.1f, 2)}));
    // Runs beside the sequence on the same node, so the stop inside the call has to end it too.
    n->runAction(rotateTo(1, 90));
    d.frames(6);
    EXPECT_FALSE(later);
    // Only the new move is left; the rest of the sequence and the rotation are gone.
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    float angle = n->getRotation();
    d.frames(6);
    EXPECT_FALSE(later);
    EXPECT_FLOAT_EQ(n->getScale(), 1);
    EXPECT_FLOAT_EQ(n->getRotation(), angle);  // stopped where it stood
    EXPECT_NEAR(n->getPositionX(), 60, 1e-3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(Actions, RunningCountIncludesUnadvancedAndJustFinishedActions) {
    Node* a = node();
    Node* b = node();
    a->runAction(delay(1.0f / 60));
    a->runAction(moveTo(1, {1, 1}));
    EXPECT_EQ(a->getNumberOfRunningActions(), 2);
    // Stays -1 if the call never runs, so that cannot pass for a count.
    int seenInPass = -1;
    // Added after the actions of a, so it runs later in the same pass, when the delay of a has
    // already reached its end.
    b->runAction(callFunc([&] { seenInPass = a->getNumberOfRunningActions(); }));
    d.frames(1);
    EXPECT_EQ(seenInPass, 2);  // the delay finished in this pass but still counts
    EXPECT_EQ(a->getNumberOfRunningActions(), 1);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0);
}

}  // namespace
