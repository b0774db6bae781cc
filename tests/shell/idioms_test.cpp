// The interaction idioms: hint-hand re-aim, drop and tap tests, used marker, pop-up layers.
#include <gtest/gtest.h>

#include "engine/stage.h"
#include "shell/idioms.h"
#include "runner/game_driver.h"

using namespace engine;

namespace {
// Checks the interaction helpers on a bare scene, without loading a level. Each test gets a new
// 1024 by 768 scene, places plain sprites in it, calls a helper and reads back position,
// visibility, opacity or running actions. The timed tests step frames by hand, 60 to the second,
// so a duration becomes an exact frame count.
struct IdiomFixture : ::testing::Test {
    GameDriver d;
    Scene* scene = nullptr;
    void SetUp() override {
        Stage::get().setDesignResolutionExactFit(1024, 768);
        scene = Scene::create();
        Stage::get().runWithScene(scene);
    }
    // The position is the centre of the box: 100 with a width of 20 covers 90 to 110. Without a
    // parent the sprite joins the scene, so SetUp must have run.
    Sprite* box(Vec2 pos, Size size, Node* parent = nullptr) {
        Sprite* s = Sprite::create();
        s->setContentSize(size);
        s->setPosition(pos);
        (parent ? parent : scene)->addChild(s);
        return s;
    }
};
}  // namespace

TEST_F(IdiomFixture, TapAndDropTestsCountEdgesAndIgnoreVisibility) {
    Sprite* item = box({100, 100}, {20, 20});  // 90..110
    struct Case {
        Vec2 p;
        bool hit;
    } taps[] = {{{90, 90}, true}, {{110, 110}, true}, {{100, 100}, true}, {{110.01f, 100}, false}, {{89.99f, 100}, false}};
    for (auto& c : taps) EXPECT_EQ(idiom::tapHits(item, c.p), c.hit) << c.p.x << "," << c.p.y;

    Sprite* target = box({130, 100}, {20, 20});  // 120..140
    EXPECT_FALSE(idiom::dropHits(item, target));
    // The target's left edge is now at 119.99, still 9.99 away from the item's right edge at 110.
    target->setPosition(130 - 0.01f, 100);
    EXPECT_FALSE(idiom::dropHits(item, target));
    target->setPosition(130 - 10, 100);  // edges touch at x = 110
    EXPECT_TRUE(idiom::dropHits(item, target));
    // A hidden, fully transparent target still takes a drop, so callers must check its state
    // themselves.
    target->setVisible(false);
    target->setOpacity(0);
    EXPECT_TRUE(idiom::dropHits(item, target));

    // Inside a pop-up layer at scale 0 an item keeps its box in the layer's own coordinates.
    Layer* popup = idiom::addPopupLayer(scene, 5);
    EXPECT_EQ(popup->getScaleX(), 0);
    Sprite* inner = box({300, 300}, {40, 40}, popup);
    EXPECT_TRUE(idiom::tapHits(inner, {300, 300}));
}

TEST_F(IdiomFixture, UsedMarkerIsAnOpacityAtOrBelow250) {
    Sprite* tool = box({0, 0}, {10, 10});
    EXPECT_TRUE(idiom::pickable(tool));
    // Tries both sides of the default look of a used tool: 250 itself still counts as used, and so
    // does 0.
    for (int o : {249, 250, 240, 0}) {
        idiom::markUsed(tool, o);
        EXPECT_FALSE(idiom::pickable(tool)) << o;
    }
    // 251 is the lowest opacity that counts as unused, and raising a used tool to it makes it
    // pickable again.
    tool->setOpacity(251);
    EXPECT_TRUE(idiom::pickable(tool));
}

TEST_F(IdiomFixture, ReaimShowsAtOnceWigglesAndARereaimStopsTheOldWiggle) {
    Sprite* hand = box({0, 0}, {10, 10});
    idiom::HandAim a{.place = {200, 300}, .wiggle = {210, 300}, .rotation = 90.f, .flip = true,
                     .moveTime = 0.5f, .backTime = 0.5f, .pause = 0.2f};
    idiom::reaim(hand, a);
    // The hand is moved and turned right away but stays hidden until the next frame has run.
    EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(hand->getPosition(), Vec2(200, 300));
    EXPECT_EQ(hand->getRotation(), 90);
    EXPECT_TRUE(hand->isFlippedX());
    d.frames(1);
    EXPECT_TRUE(hand->isVisible());
    d.frames(29);  // 0.5 s: at B
    EXPECT_NEAR(hand->getPositionX(), 210, 0.01);
    // 15 frames are 0.25 s, half of backTime, so x has come from 210 back to 205.
    d.frames(15);  // half-way back
    EXPECT_NEAR(hand->getPositionX(), 205, 0.01);

    // Re-aimed mid-move: the old wiggle stops where it is; only the new one moves the hand.
    idiom::HandAim b{.place = {500, 100}, .wiggle = {500, 110}, .rotation = 180.f, .moveTime = 0.3f,
                     .backTime = 0.3f, .pause = 0};
    idiom::reaim(hand, b);
    // A count of one proves that the first wiggle was removed; two would pull the hand between
    // both places.
    EXPECT_EQ(hand->getNumberOfRunningActions(), 1);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_TRUE(hand->isFlippedX());  // flip not given: unchanged
    // 0.3 s is 18 frames, enough to bring y from 100 to 110; the next 18 bring it back.
    d.frames(18);
    EXPECT_NEAR(hand->getPositionX(), 500, 0.01);
    EXPECT_NEAR(hand->getPositionY(), 110, 0.01);
    d.frames(18);
    EXPECT_EQ(hand->getPosition(), Vec2(500, 100));

    // Hiding must also stop the wiggle, or its actions would go on running on an unseen hand.
    idiom::hideHand(hand);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0);
}

TEST_F(IdiomFixture, ReaimWithALeadingWaitShowsAfterIt) {
    Sprite* hand = box({0, 0}, {10, 10});
    idiom::reaim(hand, {.place = {50, 50}, .wiggle = {60, 50}, .leadingWait = 1.0f});
    // The wait of 1 s is 60 frames: after 59 the hand is still hidden, and the next one shows it.
    d.frames(59);
    EXPECT_FALSE(hand->isVisible());
    d.frames(1);
    EXPECT_TRUE(hand->isVisible());
}
