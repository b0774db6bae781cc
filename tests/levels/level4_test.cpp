// Level 4, the dress choice: played headless from the title screen, with the three hint hands
// of the first 1.8 s, the blinking eyelids, overlapping thumbnails and touches on nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/globals.h"
#include "levels/dressup/dressup_view4.h"
#include "shell/setting_panel.h"
#include "support/level_checks.h"
#include "support/navigation.h"

using namespace engine;

namespace {

constexpr float kRows[] = {570, 432, 311};  // the hint hands' rows

class Level4 : public ::testing::Test {
protected:
    void SetUp() override {
        d.start();
        d.tap(748, 310);  // PLAY
        d.wait(0.6);
        d.tap(765, 239);  // level 4; it starts in the tap's last frame, under a 0.5 s fade without input
        level = d.layerAs<DressupView4>();
        ASSERT_NE(level, nullptr);
        hands = d.findAllByImage("handd.png", level);
        ASSERT_EQ(hands.size(), 3u);
        std::sort(hands.begin(), hands.end(), [](Node* a, Node* b) { return a->getPositionY() > b->getPositionY(); });
        dress = d.findByImage("dresslvl41.png", level);
        blink = d.findByImage("blink4.png", level);
        ASSERT_TRUE(dress && blink);
    }

    Sprite* thumb(int k) { return d.findByImage("dressthumblvl4" + std::to_string(k) + ".png", level); }
    size_t clicksSince(size_t mark) const {
        size_t n = 0;
        for (const std::string& s : d.lines("sfx", mark)) n += s == "thumb_click.mp3";
        return n;
    }

    GameDriver d{placeholderOptions()};
    DressupView4* level = nullptr;
    std::vector<Sprite*> hands;
    Sprite* dress = nullptr;
    Sprite* blink = nullptr;
};

struct Placed {
    const char* image;
    float x, y;
    int z;
};

}  // namespace

TEST_F(Level4, ChildChoosesADressFromTheTitle) {
    // The scene as it opens.
    EXPECT_EQ(d.sceneClass(), "DressupView4");
    EXPECT_EQ(whichLevel, 4);
    EXPECT_EQ(sett_level4, level->overlay());
    EXPECT_EQ(level->overlay()->getLocalZOrder(), 1000);
    EXPECT_EQ(level->stateLine(), "dress=dresslvl41.png");
    const Placed layout[] = {
        {"lvl4_bg.png", 512, 384, 0},         {"body4.png", 607, 306, 0},           {"HAND4.png", 606, 351, 3},
        {"blink4.png", 607, 351, 1},          {"FACE4.png", 611, 324, 0},           {"dressthumblvl41.png", 922, 573, 0},
        {"dressthumblvl42.png", 920, 435, 0}, {"dressthumblvl43.png", 924, 314, 0}, {"dresslvl41.png", 576, 319, 0},
    };
    for (const Placed& p : layout) {
        SCOPED_TRACE(p.image);
        Sprite* s = d.findByImage(p.image, level);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent(), level);
        expectAt(s, p.x, p.y);
        EXPECT_EQ(s->getLocalZOrder(), p.z);
        EXPECT_FLOAT_EQ(s->getScale(), 1);
    }
    // The dress, added last, is drawn over the body and the face, under the eyelids and the hand layer.
    const auto& kids = level->getChildren();
    auto at = [&](const char* image) { return std::find(kids.begin(), kids.end(), d.findByImage(image, level)) - kids.begin(); };
    EXPECT_GT(at("dresslvl41.png"), at("body4.png"));
    EXPECT_GT(at("dresslvl41.png"), at("FACE4.png"));
    EXPECT_LT(at("dresslvl41.png"), at("blink4.png"));
    EXPECT_LT(at("blink4.png"), at("HAND4.png"));

    // The hint hands, frame by frame: shown at once, 10 units right and back twice, hidden at 1.8 s.
    // A tap on thumbnail 2 in the middle neither stops nor delays them.
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(hands[k]->getLocalZOrder(), 5);
        EXPECT_FLOAT_EQ(hands[k]->getScale(), 0.6f);
    }
    size_t m = d.mark();
    // Frame f since the level began (f = 1 now): x at 0.3 s steps and the visibility.
    for (int f = 1; f <= 130; ++f) {
        SCOPED_TRACE(f);
        float t = float(f) / 60.f, x = 840;
        if (t <= 0.3f)
            x = 840 + 10 * t / 0.3f;
        else if (t <= 0.6f)
            x = 850 - 10 * (t - 0.3f) / 0.3f;
        else if (t > 0.9f && t <= 1.2f)
            x = 840 + 10 * (t - 0.9f) / 0.3f;
        else if (t > 1.2f && t <= 1.5f)
            x = 850 - 10 * (t - 1.2f) / 0.3f;
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(hands[k]->isVisible(), f < 108);
            expectAt(hands[k], x, kRows[k]);
        }
        if (f == 40) {
            d.down(920, 435);
        } else if (f == 41) {
            d.up(920, 435);
        } else {
            d.frames(1);
        }
    }
    EXPECT_EQ(dress->imageName(), "dresslvl42.png");
    EXPECT_EQ(clicksSince(m), 1u);
    for (Sprite* h : hands) EXPECT_EQ(h->getNumberOfRunningActions(), 0);

    // The other dresses; the dress keeps its place.
    d.tap(924, 314);
    EXPECT_EQ(level->stateLine(), "dress=dresslvl43.png");
    d.tap(922, 573);
    EXPECT_EQ(level->stateLine(), "dress=dresslvl41.png");
    m = d.mark();
    d.tap(922, 573);  // the dress already worn: the click again, the same image
    EXPECT_EQ(level->stateLine(), "dress=dresslvl41.png");
    EXPECT_EQ(clicksSince(m), 1u);
    expectAt(dress, 576, 319);
    EXPECT_FLOAT_EQ(dress->getScale(), 1);
    for (Sprite* h : hands) EXPECT_FALSE(h->isVisible());

    // The back key leads to the level select.
    d.key(kKeyBack);
    d.wait(0.6);
    EXPECT_EQ(d.sceneClass(), "Level_screen");
}

// ---- The eyelids: hidden 0.15 s at the start of every 0.3 s blink, once every 1.8 s, for good.

TEST_F(Level4, EyelidsBlinkEvery1Point8Seconds) {
    // Frame f since the level began is f = 1 now; the first blink hides at 1.5 s (frame 90).
    std::vector<int> hides, shows;
    bool was = blink->isVisible();
    EXPECT_TRUE(was);
    for (int f = 1; f <= 60 * 20; ++f) {
        bool now = blink->isVisible();
        if (now != was) (now ? shows : hides).push_back(f);
        was = now;
        d.frames(1);
    }
    ASSERT_EQ(hides.size(), 11u);
    ASSERT_EQ(shows.size(), 11u);
    for (size_t i = 0; i < hides.size(); ++i) {
        EXPECT_EQ(hides[i], 90 + int(i) * 108) << i;
        EXPECT_EQ(shows[i] - hides[i], 9) << i;
    }
}

// ---- Where thumbnail boxes overlap, the lower-numbered one wins.

TEST_F(Level4, OverlappingThumbnailsLowerNumberWins) {
    struct Case {
        int moved, onto, wins;
    };
    d.wait(0.6);  // the fade into the level takes no input
    for (Case c : {Case{3, 2, 2}, Case{1, 2, 1}, Case{3, 1, 1}}) {
        SCOPED_TRACE(c.moved);
        const Vec2 home = thumb(c.moved)->getPosition();
        const Vec2 spot = thumb(c.onto)->getPosition();
        thumb(c.moved)->setPosition(spot);
        size_t m = d.mark();
        d.tap(spot.x, spot.y);
        EXPECT_EQ(level->stateLine(), "dress=dresslvl4" + std::to_string(c.wins) + ".png");
        EXPECT_EQ(clicksSince(m), 1u);
        thumb(c.moved)->setPosition(home);
    }
}

// ---- Touches on nothing (beside the thumbnails, on the hint hands) change nothing; edges hit.

TEST_F(Level4, OnlyThumbnailBoxesAnswerEdgesIncluded) {
    d.wait(0.6);  // the fade into the level takes no input
    size_t m = d.mark();
    // Between rows 1 and 2, on hint hand 1 left of thumbnail 1, the body, past the right edge.
    for (Vec2 p : {Vec2{920, 504}, Vec2{825, 570}, Vec2{600, 400}, Vec2{998, 573}}) d.tap(p.x, p.y);
    d.touches(TouchPhase::Began, {{0, {600, 400}}, {1, {920, 435}}});  // only the first finger counts
    d.touches(TouchPhase::Ended, {{0, {600, 400}}, {1, {920, 435}}});
    EXPECT_EQ(d.lines("sfx", m), std::vector<std::string>{});
    EXPECT_EQ(level->stateLine(), "dress=dresslvl41.png");
    for (Sprite* h : hands) EXPECT_GT(h->getNumberOfRunningActions(), 0);

    // Thumbnail 3 (150x110 at (924,314)): its corners count as inside.
    d.tap(849, 259);
    EXPECT_EQ(level->stateLine(), "dress=dresslvl43.png");
    d.tap(922, 573);
    d.tap(999, 369);
    EXPECT_EQ(level->stateLine(), "dress=dresslvl43.png");
    EXPECT_EQ(clicksSince(m), 3u);
}
