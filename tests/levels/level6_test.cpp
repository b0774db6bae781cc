// Level 6, make-up from the side panel: played headless as a child plays it, from the title
// screen through the three categories and back, plus the hint hands, the moves that add up on
// quick category taps and the box tests that ignore visibility.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "levels/dressup/makeup_view.h"
#include "shell/setting_panel.h"
#include "support/level_checks.h"
#include "support/navigation.h"

using namespace engine;

namespace {

constexpr float kRows[6] = {0, 589, 484, 381, 274, 170};  // thumbnail rows, 1-based
constexpr Vec2 kButtons[4] = {{}, {895, 641}, {895, 443}, {895, 251}};
constexpr float kHandRows[4] = {0, 632, 436, 247};
const char* const kApply[4] = {nullptr, "lipstick_apply%d.png", "eyeshadow_apply%d.png", "mascara_apply%d.png"};

class Level6 : public ::testing::Test {
protected:
    void SetUp() override {
        d.start();
        goToLevel(d, 6);
        level = d.layerAs<MakeupView>();
        ASSERT_NE(level, nullptr);
        for (const auto& e : d.events())
            if (e.kind == "scene" && e.details == "MakeupView") born = e.frame;
        start = d.mark();
    }

    // Frames that the chains started by the level's initialiser have advanced: they first
    // advance in the frame whose input phase built the level.
    int age() const { return int(d.frame() - born) + 1; }
    void ageTo(int frames) {
        ASSERT_LE(age(), frames);
        while (age() < frames) d.frames(1);
    }

    Sprite* thumb(int c, int k) const { return level->thumbnail(c, k); }
    std::string applied(int c) const { return level->applySprite(c)->imageName(); }
    static std::string image(int c, int k) { return format(kApply[c], k); }

    // Category tap: the panel is in place after 8 frames, the columns after 18.
    void openCategory(int c) {
        d.tap(kButtons[c].x, kButtons[c].y);
        d.frames(16);
    }

    // Column c at x (its slots or parked), each thumbnail on its own row.
    void expectColumnAt(int c, float x) {
        for (int k = 1; k <= 5; ++k) {
            SCOPED_TRACE(thumb(c, k)->imageName());
            expectAt(thumb(c, k), x, kRows[k]);
        }
    }

    GameDriver d{placeholderOptions()};
    MakeupView* level = nullptr;
    uint64_t born = 0;
    size_t start = 0;
};

// A node by its image, or its kind.
std::string nameOf(const Node* n) {
    auto* s = dynamic_cast<const Sprite*>(n);
    return s ? s->imageName() : n->kind();
}

// Children of a node in draw order.
std::vector<std::string> drawOrder(const Node* parent) {
    std::vector<std::string> out;
    for (Node* n : parent->getChildren()) out.push_back(nameOf(n));
    return out;
}

}  // namespace

TEST_F(Level6, ChildPlaysFromTitleToTheEnd) {
    // The scene as it opens.
    EXPECT_EQ(d.sceneClass(), "MakeupView");
    EXPECT_EQ(whichLevel, 6);
    EXPECT_EQ(sett_level6, level->overlay());
    EXPECT_EQ(level->backgroundSprite()->imageName(), "lvl6_bg.png");
    EXPECT_EQ(level->stateLine(), "category=0 thumbnail=0");

    EXPECT_EQ(drawOrder(level), (std::vector<std::string>{
                                    "lvl6_bg.png", "lvl5FACE.png", "Layer", "DRESSlvl5.png", "menu1.png",
                                    "menu2.png", "menu3.png", "lipstick_apply1.png", "eyeshadow_apply1.png",
                                    "mascara_apply1.png", "handd.png", "handd.png", "handd.png", "SettingPanel"}));
    Layer* panelLayer = level->panelLayer();
    EXPECT_EQ(panelLayer->getLocalZOrder(), 4);
    EXPECT_EQ(panelLayer->getPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(panelLayer->getScale(), 1);
    std::vector<std::string> panelOrder{"PENALlvl5.png"};
    for (const char* f : {"eyeshadow_thumb%d.png", "mascara_thumb%d.png", "lip_thumb%d.png"})
        for (int k = 1; k <= 5; ++k) panelOrder.push_back(format(f, k));
    EXPECT_EQ(drawOrder(panelLayer), panelOrder);

    struct Placed {
        Node* node;
        float x, y;
        int z;
        float scale;
        bool visible;
    };
    const Placed placed[] = {
        {level->backgroundSprite(), 512, 384, 0, 1, true},
        {d.findByImage("lvl5FACE.png"), 506, 604, 0, 1, true},
        {d.findByImage("DRESSlvl5.png"), 513, 258, 5, 1, true},
        {level->categoryButton(1), 895, 641, 5, 1, true},
        {level->categoryButton(2), 895, 443, 5, 1, true},
        {level->categoryButton(3), 895, 251, 5, 1, true},
        {level->applySprite(1), 506, 564, 5, 1, true},
        {level->applySprite(2), 505, 621, 5, 1, true},
        {level->applySprite(3), 504, 622, 5, 1, true},
        {level->panelSprite(), -151, 378, 5, 1, false},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(nameOf(p.node));
        expectAt(p.node, p.x, p.y);
        EXPECT_EQ(p.node->getLocalZOrder(), p.z);
        EXPECT_FLOAT_EQ(p.node->getScale(), p.scale);
        EXPECT_EQ(p.node->isVisible(), p.visible);
    }
    for (int c = 1; c <= 3; ++c) {
        expectColumnAt(c, -77);
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(thumb(c, k)->getLocalZOrder(), c == 1 ? 6 : 5);
            EXPECT_FLOAT_EQ(thumb(c, k)->getScale(), c == 1 ? 0.9f : 1);
            EXPECT_EQ(thumb(c, k)->isVisible(), c == 1);
        }
    }
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(level->hintHand(i)->getScale(), 0.7f);
        EXPECT_EQ(level->hintHand(i)->getLocalZOrder(), 9);
    }

    // A touch along the left edge, where the parked thumbnails lie just off the screen, reaches none.
    for (int k = 1; k <= 5; ++k) d.tap(0, kRows[k]);
    EXPECT_EQ(level->stateLine(), "category=0 thumbnail=0");
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(applied(c), image(c, 1));

    // Lipstick: the panel slides in within 0.13 s, the lipstick column within 0.3 s; the other
    // columns are shown where they are parked.
    d.down(895, 641);
    EXPECT_TRUE(level->panelSprite()->isVisible());
    EXPECT_EQ(level->stateLine(), "category=1 thumbnail=0");
    d.frames(6);
    EXPECT_LT(level->panelSprite()->getPositionX(), 86);
    d.frames(1);
    expectAt(level->panelSprite(), 86, 378);
    d.up(895, 641);
    d.frames(8);
    EXPECT_LT(thumb(1, 1)->getPositionX(), 77);
    d.frames(1);
    expectColumnAt(1, 77);
    for (int c = 2; c <= 3; ++c) {
        expectColumnAt(c, -77);
        for (int k = 1; k <= 5; ++k) EXPECT_TRUE(thumb(c, k)->isVisible());
    }

    // Each lipstick thumbnail puts its own lipstick on; the other apply sprites stay.
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        d.tap(77, kRows[k]);
        EXPECT_EQ(applied(1), image(1, k));
        EXPECT_EQ(level->stateLine(), format("category=1 thumbnail=%d", k));
        expectAt(level->applySprite(1), 506, 564);
        EXPECT_EQ(applied(2), image(2, 1));
        EXPECT_EQ(applied(3), image(3, 1));
    }

    // Eye shadow: its column slides in as the lipstick column slides out.
    openCategory(2);
    expectColumnAt(2, 77);
    expectColumnAt(1, -77);
    expectColumnAt(3, -77);
    d.tap(77, kRows[2]);
    d.tap(77, kRows[4]);
    EXPECT_EQ(applied(2), image(2, 4));
    EXPECT_EQ(applied(1), image(1, 5));

    // Mascara, drawn over the eye shadow.
    openCategory(3);
    expectColumnAt(3, 77);
    expectColumnAt(2, -77);
    d.tap(77, kRows[5]);
    EXPECT_EQ(applied(3), image(3, 5));
    EXPECT_EQ(level->stateLine(), "category=3 thumbnail=5");

    // Back to the lipstick; tapping the open category again changes nothing visible.
    openCategory(1);
    openCategory(1);
    expectColumnAt(1, 77);
    expectColumnAt(2, -77);
    expectColumnAt(3, -77);
    expectAt(level->panelSprite(), 86, 378);
    d.tap(77, kRows[3]);

    // The end picture, once the hint hands have gone; a whole play without a sound from the level.
    d.wait(2.8);
    EXPECT_EQ(level->stateLine(), "category=1 thumbnail=3");
    EXPECT_EQ(applied(1), "lipstick_apply3.png");
    EXPECT_EQ(applied(2), "eyeshadow_apply4.png");
    EXPECT_EQ(applied(3), "mascara_apply5.png");
    for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(level->hintHand(i)->getScale(), 0);
    EXPECT_EQ(d.lines("sfx", start), std::vector<std::string>{});

    // The level has no end of its own: the back key leads to the level select.
    d.key(kKeyBack);
    d.wait(0.6);
    EXPECT_EQ(d.sceneClass(), "Level_screen");
}

// Three wiggles between (743, y) and (753, y), then shrunk to nothing at 2.8 s for good,
// whatever the player does meanwhile.
TEST_F(Level6, HintHandsWiggleThreeTimesThenVanishForGood) {
    struct Sample {
        int frame;  // since the level was built
        float x;
        float scale;
    };
    const Sample samples[] = {
        {54, 753, 0.7f},     // 0.9 s: after the first wiggle's pause
        {63, 748, 0.7f},     // 1.05 s: half way back
        {72, 743, 0.7f},     // 1.2 s
        {90, 753, 0.7f},     // 1.5 s
        {162, 753, 0.7f},    // 2.7 s: the third pause ends
        {165, 753, 0.35f},   // 2.75 s: shrinking
        {168, 753, 0},       // 2.8 s
    };
    for (const Sample& s : samples) {
        ageTo(s.frame);
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << s.frame << " hand " << i);
            Sprite* hand = level->hintHand(i);
            EXPECT_NEAR(hand->getPositionX(), s.x, 0.01f);
            EXPECT_NEAR(hand->getPositionY(), kHandRows[i], 0.01f);
            EXPECT_NEAR(hand->getScale(), s.scale, 0.01f);
            EXPECT_TRUE(hand->isVisible());
        }
        if (s.frame == 63) d.tap(895, 443);  // a category tap does not stop them
    }
    d.wait(10);
    for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(level->hintHand(i)->getScale(), 0);
}

// A category tap while the columns still slide stops nothing: the moves add up and can leave a
// column between its slot and its parked place, until a tap made once they have ended.
TEST_F(Level6, QuickCategoryTapsAddTheirMovesUntilALaterTap) {
    d.tap(895, 641);  // lipstick
    d.frames(2);
    d.tap(895, 443);  // eye shadow, 4 frames later
    d.wait(1);
    float stuck = thumb(1, 1)->getPositionX();
    EXPECT_GT(stuck, -77 + 1);
    EXPECT_LT(stuck, 77 - 1);
    for (int k = 1; k <= 5; ++k) EXPECT_FLOAT_EQ(thumb(1, k)->getPositionX(), stuck);
    expectColumnAt(2, 77);
    EXPECT_GT(level->panelSprite()->getPositionX(), 86 + 1);  // the panel overshot too

    // Where it stands, left of the eye-shadow column, the stuck lipstick column still answers.
    ASSERT_GT(stuck, 10 - 54);
    d.tap(10, kRows[2]);
    EXPECT_EQ(applied(1), image(1, 2));
    EXPECT_EQ(applied(2), image(2, 1));

    openCategory(3);
    expectColumnAt(1, -77);
    expectColumnAt(2, -77);
    expectColumnAt(3, 77);
    expectAt(level->panelSprite(), 86, 378);
}

// The tap test reads boxes only: a hidden thumbnail where a finger can reach it still acts, and a
// thumbnail changes its own category's apply sprite, whatever category is open.
TEST_F(Level6, ThumbnailsAnswerByTheirBoxesWhateverIsShownOrOpen) {
    ASSERT_FALSE(thumb(2, 3)->isVisible());
    thumb(2, 3)->setPosition(300, 100);
    d.tap(300, 100);
    EXPECT_EQ(applied(2), "eyeshadow_apply3.png");
    EXPECT_EQ(level->stateLine(), "category=0 thumbnail=3");

    openCategory(1);
    thumb(3, 4)->setPosition(300, 100);
    d.tap(300, 100);
    EXPECT_EQ(applied(3), "mascara_apply4.png");
    EXPECT_EQ(applied(1), image(1, 1));
    EXPECT_EQ(level->openCategory(), 1);
}
