// Level 12, ironing: played headless as a child plays it, from the title screen to the girl in
// her new outfit, with the thumbnails that are not due, drops beside the board, taps during the
// ironing and the thumbnail left hidden on the board.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "levels/laundry/laundry_view3.h"
#include "shell/setting_panel.h"
#include "support/level_checks.h"
#include "support/navigation.h"

using namespace engine;

// The step plays, from play_level12.cpp.
namespace play12 {
void play(GameDriver& d, int k);
}  // namespace play12

namespace {

constexpr Vec2 kHome[6] = {{}, {726, 600}, {790, 561}, {854, 597}, {916, 607}, {988, 586}};
constexpr Vec2 kBoard{403, 240};     // the drop target
constexpr Vec2 kFolding{165, 221};   // where the ironed dress lies for its fold taps
// The hint while thumbnail k is due.
constexpr Vec2 kDueHint[6][2] = {{},
                                 {{601, 556}, {611, 556}},
                                 {{701, 581}, {711, 581}},
                                 {{751, 581}, {761, 581}},
                                 {{771, 581}, {781, 581}},
                                 {{801, 581}, {811, 581}}};

class Level12 : public ::testing::Test {
protected:
    void SetUp() override {
        d.start();
        goToLevel(d, 12);
        level = d.layerAs<LaundryView3>();
        ASSERT_NE(level, nullptr);
    }

    int state(const std::string& key) const { return stateValue(level->stateLine(), key); }
    int step() const { return state("step"); }

    Sprite* sprite(const char* image) { return expectSprite(d, image, level); }
    Sprite* hand() { return sprite("handd.png"); }

    // Dress k onto the board, ironed, folded, and the next one due (play_level12.cpp).
    void play(int k) { play12::play(d, k); }

    GameDriver d{placeholderOptions()};
    LaundryView3* level = nullptr;
};

}  // namespace

TEST_F(Level12, ChildPlaysFromTitleToTheNewOutfit) {
    // The scene as it opens.
    EXPECT_EQ(d.sceneClass(), "LaundryView3");
    EXPECT_EQ(whichLevel, 12);
    EXPECT_EQ(level->stateLine(), "step=1 holding=0 dress=0 fold=0");
    EXPECT_EQ(sett_level12, level->overlay());
    EXPECT_EQ(level->backgroundSprite()->imageName(), "lvl12_bg.png");
    struct Placed {
        const char* image;
        float x, y;
        int z;
        float scale;
        bool visible;
    };
    const Placed start[] = {
        {"behind_hand.png", 305, 392, 0, 1, true},      {"iron_hand1.png", 278, 424, 9, 1, false},
        {"iron_desk.png", 504, 135, 3, 1.4f, true},     {"handd.png", 601, 556, 19, 0.6f, true},
        {"iron_character.png", 462, 381, 2, 1, true},   {"FACE_lvl12.png", 461, 593, 2, 1, true},
        {"iron2.png", 934, 270, 4, 1, true},            {"transparentDummy.png", 403, 240, 15, 1, true},
    };
    for (const Placed& p : start) {
        Sprite* s = sprite(p.image);
        ASSERT_NE(s, nullptr);
        expectAt(s, p.x, p.y, p.image == std::string("handd.png") ? 10.f : 0.01f);
        EXPECT_EQ(s->getLocalZOrder(), p.z) << p.image;
        EXPECT_FLOAT_EQ(s->getScale(), p.scale) << p.image;
        EXPECT_EQ(s->isVisible(), p.visible) << p.image;
    }
    EXPECT_EQ(sprite("iron_hand1.png")->getAnchorPoint(), Vec2(0.1f, 1));
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(level->thumbnail(k)->imageName(), "dress_thumb" + std::to_string(k) + ".png");
        expectAt(level->thumbnail(k), kHome[k].x, kHome[k].y);
        EXPECT_EQ(level->thumbnail(k)->getLocalZOrder(), 9 - k);
        EXPECT_EQ(level->boardDress(k)->imageName(), "dress" + std::to_string(k) + "_use.png");
        expectAt(level->boardDress(k), 409, 220);
        EXPECT_EQ(level->boardDress(k)->getLocalZOrder(), 4);
        EXPECT_FALSE(level->boardDress(k)->isVisible());
    }
    expectHint(hand(), kDueHint[1][0], kDueHint[1][1], 0);

    Sprite* arm = sprite("behind_hand.png");
    Sprite* ironingHand = sprite("iron_hand1.png");
    Sprite* iron = sprite("iron2.png");
    Sprite* girl = sprite("iron_character.png");
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        Sprite* thumb = level->thumbnail(k);
        Sprite* dress = level->boardDress(k);

        // The thumbnail onto the board.
        d.down(kHome[k].x, kHome[k].y);
        EXPECT_EQ(level->stateLine(), "step=" + std::to_string(k) + " holding=1 dress=" + std::to_string(k) + " fold=0");
        expectHint(hand(), {275, 236}, {285, 236}, k == 1 ? 0 : 360);
        d.move(600, 400);
        d.move(kBoard.x, kBoard.y);
        expectAt(thumb, kBoard.x, kBoard.y);
        d.up(kBoard.x, kBoard.y);
        EXPECT_EQ(state("holding"), 0);
        EXPECT_FALSE(thumb->isVisible());
        EXPECT_FALSE(iron->isVisible());
        EXPECT_FALSE(hand()->isVisible());
        EXPECT_TRUE(dress->isVisible());
        expectAt(dress, 409, 220);

        // The girl irons for 6 s, swinging her hand three times.
        d.frames(1);
        EXPECT_FALSE(arm->isVisible());
        EXPECT_TRUE(ironingHand->isVisible());
        d.frames(59);
        EXPECT_NEAR(ironingHand->getRotation(), -10, 1e-3);
        d.frames(60);
        EXPECT_NEAR(ironingHand->getRotation(), 0, 1e-3);
        d.tap(kFolding.x, kFolding.y);  // too early: nothing to fold yet
        d.tap(409, 220);
        EXPECT_EQ(state("fold"), 0);
        EXPECT_EQ(dress->imageName(), "dress" + std::to_string(k) + "_use.png");
        d.frames(236);  // 6 s of the hand's sequence
        EXPECT_TRUE(arm->isVisible());
        EXPECT_FALSE(ironingHand->isVisible());
        EXPECT_TRUE(iron->isVisible());
        EXPECT_NEAR(ironingHand->getRotation(), 0, 1e-3);
        expectAt(dress, 409, 220);

        // 6.1 s: it slides to the folding place in 0.5 s; the hint points at it a frame later.
        d.frames(35);
        expectAt(dress, kFolding.x, kFolding.y, 0.05f);
        EXPECT_EQ(state("fold"), 0);
        d.frames(1);
        EXPECT_EQ(state("fold"), 1);
        d.frames(1);
        expectHint(hand(), {199, 345}, {199, 335}, 90);

        // Three taps fold it away; the next thumbnail is due 0.4 s later.
        d.tap(kFolding.x, kFolding.y);
        EXPECT_EQ(dress->imageName(), "dress" + std::to_string(k) + "_use2.png");
        EXPECT_EQ(state("fold"), 2);
        d.tap(kFolding.x, kFolding.y);
        EXPECT_EQ(dress->imageName(), "dress" + std::to_string(k) + "_use3.png");
        d.down(kFolding.x, kFolding.y);
        EXPECT_FALSE(dress->isVisible());
        EXPECT_EQ(state("fold"), 0);
        d.up(kFolding.x, kFolding.y);
        if (k < 5) {
            expectHint(hand(), kDueHint[k + 1][0], kDueHint[k + 1][1], 360);
        } else {
            EXPECT_FALSE(hand()->isVisible());
        }
        d.frames(21);
        EXPECT_EQ(step(), k);
        d.frames(1);
        EXPECT_EQ(step(), k + 1);
    }

    // The girl in her new outfit; the hint stays hidden and nothing reacts any more.
    EXPECT_EQ(girl->imageName(), "BODY_lvl12.png");
    expectAt(girl, 492, 311);
    EXPECT_EQ(level->stateLine(), "step=6 holding=0 dress=5 fold=0");
    d.wait(1);
    EXPECT_FALSE(hand()->isVisible());
    std::string before = d.dump().substr(d.dump().find('\n'));
    for (int k = 1; k <= 5; ++k) d.drag(kHome[k].x, kHome[k].y, kBoard.x, kBoard.y, 3);
    d.drag(kBoard.x, kBoard.y, 600, 400, 3);
    d.tap(kFolding.x, kFolding.y);
    d.wait(1);
    EXPECT_EQ(level->stateLine(), "step=6 holding=0 dress=5 fold=0");
    std::string after = d.dump().substr(d.dump().find('\n'));
    EXPECT_EQ(before.substr(0, before.find("SettingPanel")), after.substr(0, after.find("SettingPanel")));
}

// ---- Only the due thumbnail reacts; a drop beside the board sends it home, the hint to it.

TEST_F(Level12, OnlyTheDueThumbnailAndAMissGoesHome) {
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        // The next thumbnail is not due.
        if (k < 5) {
            d.drag(kHome[k + 1].x, kHome[k + 1].y, kBoard.x, kBoard.y);
            expectAt(level->thumbnail(k + 1), kHome[k + 1].x, kHome[k + 1].y);
            EXPECT_EQ(state("holding"), 0);
        }
        // Dropped beside the board (its box just misses the target's), then cancelled on the way.
        d.drag(kHome[k].x, kHome[k].y, kBoard.x + 25 + 30 + 0.5f, kBoard.y);
        EXPECT_EQ(state("holding"), 0);
        expectAt(level->thumbnail(k), kHome[k].x, kHome[k].y);
        EXPECT_TRUE(level->thumbnail(k)->isVisible());
        expectHint(hand(), kDueHint[k][0], kDueHint[k][1], k == 1 ? 0 : 360);
        d.down(kHome[k].x, kHome[k].y);
        d.move(600, 400);
        d.cancel(600, 400);
        expectAt(level->thumbnail(k), kHome[k].x, kHome[k].y);
        EXPECT_EQ(step(), k);
        play(k);
        EXPECT_EQ(step(), k + 1);
    }
}

// A drop whose box just touches the board target's counts.
TEST_F(Level12, DropJustTouchingTheBoardCounts) {
    d.drag(kHome[1].x, kHome[1].y, kBoard.x + 25 + 30, kBoard.y);
    EXPECT_FALSE(level->thumbnail(1)->isVisible());
    EXPECT_TRUE(level->boardDress(1)->isVisible());
}

// ---- The thumbnail left hidden on the board does not restart the ironing; folds need the dress.

TEST_F(Level12, HiddenThumbnailOnTheBoardIsIgnoredAndFoldsNeedTheDress) {
    d.drag(kHome[1].x, kHome[1].y, kBoard.x, kBoard.y);
    d.wait(3);
    d.drag(kBoard.x, kBoard.y, kBoard.x + 5, kBoard.y);  // on the hidden thumbnail, mid-ironing
    EXPECT_EQ(state("holding"), 0);
    d.wait(3.7);
    EXPECT_EQ(state("fold"), 1);
    d.tap(kFolding.x, kFolding.y);
    EXPECT_EQ(state("fold"), 2);
    d.drag(kBoard.x, kBoard.y, kBoard.x + 5, kBoard.y);  // again, while folding
    EXPECT_EQ(state("holding"), 0);
    EXPECT_TRUE(sprite("iron2.png")->isVisible());
    d.wait(7);
    EXPECT_EQ(state("fold"), 2);  // no second ironing set it back
    EXPECT_EQ(level->boardDress(1)->imageName(), "dress1_use2.png");
    expectAt(level->boardDress(1), kFolding.x, kFolding.y, 0.05f);

    // Taps beside the folded dress do not count; a tap on its edge does (220 by 160).
    d.tap(kFolding.x + 110.5f, kFolding.y);
    d.tap(kFolding.x, kFolding.y - 80.5f);
    EXPECT_EQ(state("fold"), 2);
    d.tap(kFolding.x + 110, kFolding.y);
    EXPECT_EQ(state("fold"), 3);
    EXPECT_EQ(level->boardDress(1)->imageName(), "dress1_use3.png");
}
