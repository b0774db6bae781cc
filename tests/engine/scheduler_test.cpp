// One-shot calls, scene replacement through a fade, and the stopped frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/stage.h"
#include "runner/game_driver.h"

using namespace engine;

namespace {

// Drives the engine's Stage frame by frame and checks in which frame one-shot calls fire, what a
// fading scene replacement freezes, and what a stopped loop holds back. The fixture starts a
// scene, and recorded callbacks append their name and the current frame number to a shared list.
// Tests compare that list with exact frames, so the order of scheduling, stepping and input
// matters. The expected values rest on 60 steps per second: a 0.1 s delay fires in frame 6.
int frame() { return int(Stage::get().frameNumber()); }

// A node that reports its destruction.
class Probe : public Node {
public:
    // The flag is written from the destructor, so it must outlive the node.
    static Probe* create(bool* destroyed) {
        Probe* p = createAutoreleased<Probe>();
        p->destroyed_ = destroyed;
        return p;
    }
    ~Probe() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_ = nullptr;
};

class Scheduling : public ::testing::Test {
protected:
    GameDriver d;
    Scene* scene = nullptr;
    std::vector<std::string> calls;

    void SetUp() override {
        scene = Scene::create();
        Stage::get().runWithScene(scene);
    }
    // Without an argument the node joins the running scene; passing one fills a scene that is not
    // running yet.
    Node* node(Scene* in = nullptr) {
        Node* n = Node::create();
        (in ? in : scene)->addChild(n);
        return n;
    }
    // The frame number is read when the callback runs, not when it is made, so an entry such as
    // "x@6" shows the firing frame. The name is copied, but the fixture is captured by pointer.
    std::function<void()> rec(const std::string& name) {
        return [this, name] { calls.push_back(name + "@" + std::to_string(frame())); };
    }
};

TEST_F(Scheduling, DelayZeroFiresNextFrameFromWhereverItIsScheduled) {
    Node* n = node();
    n->scheduleOnce(rec("between"), 0, "a");
    n->scheduleOnce(
        [&] {
            rec("first")();
            n->scheduleOnce(rec("fromCall"), 0, "c");
        },
        0, "b");
    // The 0.05 s delay ends in frame 3, and the call scheduled there with zero delay runs in frame
    // 4, not in the same frame.
    n->runAction(sequence({delay(0.05f), callFunc([&] { n->scheduleOnce(rec("fromAction"), 0, "d"); })}));
    n->scheduleOnce(rec("later"), 0.3f, "e");
    d.frames(20);
    EXPECT_EQ(calls, (std::vector<std::string>{"between@1", "first@1", "fromCall@2", "fromAction@4",
                                               "later@18"}));
}

TEST_F(Scheduling, DueCallsRunByDueTimeThenBySchedulingOrder) {
    Node* n = node();
    n->scheduleOnce(rec("x"), 0.1f, "x");
    n->scheduleOnce(rec("y"), 0.09f, "y");  // due in the same frame, but earlier
    n->scheduleOnce(rec("z"), 0.1f, "z");
    d.frames(6);
    // 0.09 s is 5.4 frames, so y also waits for frame 6; x and z tie at 0.1 s and keep their
    // scheduling order.
    EXPECT_EQ(calls, (std::vector<std::string>{"y@6", "x@6", "z@6"}));
}

TEST_F(Scheduling, SchedulingAPendingKeyAgainReplacesIt) {
    Node* n = node();
    n->scheduleOnce(rec("old"), 0.1f, "k");
    d.frames(3);
    n->scheduleOnce(rec("new"), 0.2f, "k");
    d.frames(30);
    // The new delay counts from the moment of replacement: 3 frames passed plus 12 for 0.2 s gives
    // 15. The old call would have fired in frame 6.
    EXPECT_EQ(calls, (std::vector<std::string>{"new@15"}));
}

TEST_F(Scheduling, CancelAllLeavesActionsAndOtherNodesAlone) {
    struct Ticker : Node {
        int ticks = 0;
        void update(float) override { ++ticks; }
    };
    auto* a = new Ticker;
    a->autorelease();
    scene->addChild(a);
    Node* b = node();
    a->scheduleUpdate();
    a->scheduleOnce(rec("a"), 0.1f, "k");
    b->scheduleOnce(rec("b"), 0.1f, "k");
    a->runAction(moveTo(0.2f, {12, 0}));
    d.frames(2);
    a->unscheduleAllCallbacks();
    d.frames(20);
    // The per-frame update is cancelled too, so the count stays at the two frames run before,
    // while the move still reaches 12.
    EXPECT_EQ(a->ticks, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"b@6"}));
    EXPECT_NEAR(a->getPositionX(), 12, 1e-3);
}

TEST_F(Scheduling, FadeReplacementFreezesTheOldSceneAndReleasesItAfter30Frames) {
    bool released = false;
    Probe* old = Probe::create(&released);
    scene->addChild(old);
    int oldTouches = 0, oldKeys = 0;
    // Began and ended are both counted, so one delivered tap adds 2.
    input::addListener(old, TouchAllAtOnceListener{[&](const TouchList&) { ++oldTouches; }, nullptr,
                                                   [&](const TouchList&) { ++oldTouches; }, nullptr});
    input::addListener(old, KeyboardListener{nullptr, [&](int) { ++oldKeys; }});
    old->runAction(moveTo(1, {60, 0}));
    old->scheduleOnce(rec("old"), 0.1f, "k");
    d.frames(3);

    Scene* next = Scene::create();
    Node* fresh = node(next);
    int newTouches = 0;
    input::addListener(fresh, TouchAllAtOnceListener{[&](const TouchList&) { ++newTouches; }, nullptr,
                                                     [&](const TouchList&) { ++newTouches; }, nullptr});
    fresh->runAction(moveTo(1, {60, 0}));
    Stage::get().replaceScene(next, 0.5f);
    const float frozenAt = old->getPositionX();

    d.tap(10, 10);
    d.key(kKeyBack);
    // The tap and the key press account for the other 3 frames.
    d.frames(26);  // 29 frames of the fade so far
    EXPECT_FALSE(released);
    EXPECT_TRUE(Stage::get().inTransition());
    EXPECT_FLOAT_EQ(old->getPositionX(), frozenAt);
    EXPECT_NEAR(fresh->getPositionX(), 29, 1e-3);  // the new scene ran from the first frame
    d.frames(1);
    EXPECT_TRUE(released);
    EXPECT_FALSE(Stage::get().inTransition());
    EXPECT_EQ(oldTouches + oldKeys + newTouches, 0);
    d.tap(10, 10);
    EXPECT_EQ(newTouches, 2);
    d.frames(60);
    // It was due in frame 6, during the fade.
    EXPECT_TRUE(calls.empty());  // the released scene's call never fires
}

TEST_F(Scheduling, AStoppedLoopFreezesEverythingAndResumesWithTheNormalStep) {
    Node* n = node();
    int touches = 0;
    input::addListener(n, TouchAllAtOnceListener{[&](const TouchList&) { ++touches; }, nullptr, nullptr, nullptr});
    n->runAction(moveTo(1, {60, 0}));
    n->scheduleOnce(rec("call"), 0.2f, "k");
    d.frames(10);
    Stage::get().stopAnimation();
    d.down(1, 1);
    d.frames(100);
    EXPECT_EQ(frame(), 10);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
    Stage::get().startAnimation();
    d.frames(1);
    // One frame moves it by 1, from 10 to 11: the 100 stopped frames are not caught up.
    EXPECT_NEAR(n->getPositionX(), 11, 1e-3);
    EXPECT_EQ(touches, 0);  // dropped, not queued
    d.frames(1);
    // The delay also stood still: 10 frames before the stop and 2 after make the 12 of 0.2 s.
    EXPECT_EQ(calls, (std::vector<std::string>{"call@12"}));
}

}  // namespace
