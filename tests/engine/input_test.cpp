// Listener delivery: draw order, the global switch, one-by-one claims and cancelled touches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/node.h"
#include "engine/stage.h"
#include "runner/game_driver.h"

using namespace engine;

namespace {

// Runs listeners against a real stage and checks who hears which touch or key, and in what order.
// Each test hangs nodes under the scene made in SetUp, attaches listeners that mostly append a
// string to `got`, then sends input through the driver `d`. Comparing the whole of `got` makes a
// missing, extra or misplaced call fail alike.
class Input : public ::testing::Test {
protected:
    GameDriver d;
    Scene* scene = nullptr;
    std::vector<std::string> got;

    void SetUp() override {
        scene = Scene::create();
        Stage::get().runWithScene(scene);
    }
    Node* child(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    // An all-at-once listener that records "name:phase" for every phase it is given.
    void listen(Node* n, const std::string& name, bool withCancelled = true) {
        // The callbacks run long after listen() has returned, so they copy `name`; `phase` may
        // stay a bare pointer because it points at a string literal.
        auto cb = [this, name](const char* phase) -> std::function<void(const TouchList&)> {
            return [this, name, phase](const TouchList&) { got.push_back(name + ":" + phase); };
        };
        input::addListener(n, TouchAllAtOnceListener{cb("began"), cb("moved"), cb("ended"),
                                                     withCancelled ? cb("cancelled") : nullptr});
        // Each call to listen() therefore registers two listeners on the node, and a key with code
        // 3 is recorded as "n:key3".
        input::addListener(n, KeyboardListener{nullptr, [this, name](int code) {
                                                    got.push_back(name + ":key" + std::to_string(code));
                                                }});
    }
};

TEST_F(Input, ListenersHearEventsFrontToBackInDrawOrder) {
    Node* level = child(scene, 0);
    Node* overlay = child(level, 1000);
    Node* behind = child(level, -1);
    // Registered in an order unlike the expected one, so plain registration order would fail. A
    // child with negative z lies behind its parent, which puts `behind` after `level`.
    listen(behind, "behind");
    listen(overlay, "overlay");
    listen(level, "level");
    listen(level, "level2");  // a second listener of one node keeps its registration order
    // An up with no down before it still reaches all-at-once listeners, and only as "ended".
    d.up(5, 5);
    d.key(kKeyBack);
    EXPECT_EQ(got, (std::vector<std::string>{"overlay:ended", "level:ended", "level2:ended", "behind:ended",
                                             "overlay:key6", "level:key6", "level2:key6", "behind:key6"}));
}

TEST_F(Input, TheSwitchOffDropsTouchesAndKeys) {
    listen(child(scene, 0), "n");
    input::setEnabled(false);
    d.down(5, 5);
    d.key(3);
    EXPECT_TRUE(got.empty());
    input::setEnabled(true);
    // Gives input held back while the switch was off two frames in which to show up.
    d.frames(2);
    EXPECT_TRUE(got.empty());  // dropped, not queued
    d.move(6, 6);              // the touch begun while off still moves and ends
    d.move(6, 6);              // a move with no travel is delivered
    d.up(6, 6);
    d.key(3);
    EXPECT_EQ(got, (std::vector<std::string>{"n:moved", "n:moved", "n:ended", "n:key3"}));
}

TEST_F(Input, OneByOneListenersGetMovesAndEndsOnlyOfTouchesTheyClaimed) {
    Node* n = child(scene, 0);
    // Both listeners sit on the same node and differ only in what their began callback returns,
    // which is the claim.
    auto oneByOne = [&](const std::string& name, bool claims) {
        input::addListener(n, TouchOneByOneListener{
                                  [=, this](Touch*) { got.push_back(name + ":began"); return claims; },
                                  [=, this](Touch*) { got.push_back(name + ":moved"); },
                                  [=, this](Touch*) { got.push_back(name + ":ended"); },
                                  [=, this](Touch*) { got.push_back(name + ":cancelled"); }});
    };
    oneByOne("claims", true);
    oneByOne("declines", false);
    // Claiming does not hide the touch from the next listener: "declines" still hears began, but
    // not the single move or the end.
    d.drag(1, 1, 9, 9, 1);
    // A claim lasts for one touch only, so both listeners are asked again here.
    d.down(2, 2);
    d.cancel(2, 2);
    EXPECT_EQ(got, (std::vector<std::string>{"claims:began", "declines:began", "claims:moved", "claims:ended",
                                             "claims:began", "declines:began", "claims:cancelled"}));
}

TEST_F(Input, ACancelledTouchReachesOnlyABoundCancelledCallback) {
    listen(child(scene, 1), "bound");
    listen(child(scene, 0), "unbound", false);
    d.down(3, 3);
    // The "unbound" listener holds an empty std::function for this phase; calling it would throw,
    // so delivery has to pass over it.
    d.cancel(3, 3);
    EXPECT_EQ(got, (std::vector<std::string>{"bound:began", "unbound:began", "bound:cancelled"}));
}

TEST_F(Input, TouchesCarryTheirPreviousLocation) {
    Vec2 prev, cur;
    // With no began callback bound, the down at (10, 20) is seen only as the previous location of
    // the move that follows.
    input::addListener(child(scene, 0), TouchAllAtOnceListener{nullptr, [&](const TouchList& t) {
                                                                   prev = t[0]->getPreviousLocation();
                                                                   cur = t[0]->getLocation();
                                                               },
                                                               nullptr, nullptr});
    d.down(10, 20);
    d.move(30, 40);
    EXPECT_EQ(prev, Vec2(10, 20));
    EXPECT_EQ(cur, Vec2(30, 40));
}

}  // namespace
