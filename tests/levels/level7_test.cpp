// Level 7, the third outfit from the side panel: played headless as a child plays it, from the
// title screen through tops, bracelets and bottoms and back, with one click per hit, the fifth
// bottom's own place, and the crossing columns that one touch can hit twice.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "levels/dressup/dress_view7.h"
#include "shell/setting_panel.h"
#include "support/level_checks.h"
#include "support/navigation.h"

using namespace engine;

namespace {

constexpr float kRows[6] = {0, 589, 484, 381, 274, 170};  // thumbnail rows, 1-based
constexpr Vec2 kButtons[4] = {{}, {895, 641}, {895, 443}, {895, 251}};
constexpr int kTops = 1, kBracelets = 2, kBottoms = 3;
const std::vector<std::string> kOneClick{"thumb_click.mp3"};

std::string nameOf(const Node* n) {
    auto* s = dynamic_cast<const Sprite*>(n);
    return s ? s->imageName() : n->kind();
}

std::vector<std::string> drawOrder(const Node* parent) {
    std::vector<std::string> out;
    for (Node* n : parent->getChildren()) out.push_back(nameOf(n));
    return out;
}

class Level7 : public ::testing::Test {
protected:
    void SetUp() override {
        d.start();
        goToLevel(d, 7);
        level = d.layerAs<DressView7>();
        ASSERT_NE(level, nullptr);
    }

    Sprite* thumb(int c, int k) const { return level->thumbnail(c, k); }
    Sprite* apply(int c) const { return level->applySprite(c); }

    // A tap and the sounds it made.
    std::vector<std::string> tapSounds(float x, float y) {
        size_t m = d.mark();
        d.tap(x, y);
        return d.lines("sfx", m);
    }
    // Category tap; the columns are in place 18 frames after it.
    std::vector<std::string> openCategory(int c) {
        auto sounds = tapSounds(kButtons[c].x, kButtons[c].y);
        d.frames(16);
        return sounds;
    }

    void expectColumnAt(int c, float x) {
        for (int k = 1; k <= 5; ++k) {
            SCOPED_TRACE(thumb(c, k)->imageName());
            expectAt(thumb(c, k), x, kRows[k]);
        }
    }

    GameDriver d{placeholderOptions()};
    DressView7* level = nullptr;
};

}  // namespace

TEST_F(Level7, ChildPlaysFromTitleToTheEnd) {
    // The scene as it opens: no dress; apply sprites top, bottom, bracelet; columns created tops,
    // bottoms, bracelets, all shown and parked.
    EXPECT_EQ(d.sceneClass(), "DressView7");
    EXPECT_EQ(whichLevel, 7);
    EXPECT_EQ(sett_level7, level->overlay());
    EXPECT_EQ(level->backgroundSprite()->imageName(), "lvl7_bg.png");
    EXPECT_EQ(level->stateLine(), "category=0 thumbnail=0");
    EXPECT_EQ(drawOrder(level), (std::vector<std::string>{
                                    "lvl7_bg.png", "lvl5FACE.png", "Layer", "lvl7_menu1.png", "lvl7_menu2.png",
                                    "lvl7_menu3.png", "top_apply1.png", "bottom_apply1.png", "breslet_apply1.png",
                                    "handd.png", "handd.png", "handd.png", "SettingPanel"}));
    std::vector<std::string> panelOrder{"PENALlvl5.png"};
    for (const char* f : {"thumb_bottom%d.png", "thumb_brec%d.png", "thumb_top%d.png"})
        for (int k = 1; k <= 5; ++k) panelOrder.push_back(format(f, k));
    EXPECT_EQ(drawOrder(level->panelLayer()), panelOrder);
    EXPECT_EQ(level->panelLayer()->getLocalZOrder(), 4);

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
        {level->categoryButton(1), 895, 641, 5, 1, true},
        {level->categoryButton(2), 895, 443, 5, 1, true},
        {level->categoryButton(3), 895, 251, 5, 1, true},
        {level->hintHand(1), 743, 632, 9, 0.7f, true},
        {level->hintHand(2), 743, 436, 9, 0.7f, true},
        {level->hintHand(3), 743, 247, 9, 0.7f, true},
        {apply(kTops), 493, 427, 5, 1, true},
        {apply(kBracelets), 381, 273, 5, 1, true},
        {apply(kBottoms), 517, 142, 5, 1, true},
        {level->panelSprite(), -151, 378, 5, 1, false},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(nameOf(p.node));
        EXPECT_NEAR(p.node->getPositionX(), p.x, p.z == 9 ? 10.f : 0.01f);  // the hands wiggle
        EXPECT_NEAR(p.node->getPositionY(), p.y, 0.01f);
        EXPECT_EQ(p.node->getLocalZOrder(), p.z);
        EXPECT_FLOAT_EQ(p.node->getScale(), p.scale);
        EXPECT_EQ(p.node->isVisible(), p.visible);
    }
    for (int c = 1; c <= 3; ++c) {
        expectColumnAt(c, -77);
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(thumb(c, k)->getLocalZOrder(), c == kTops ? 6 : 5);
            EXPECT_FLOAT_EQ(thumb(c, k)->getScale(), 1);
            EXPECT_TRUE(thumb(c, k)->isVisible());
        }
    }

    // Touches on nothing, the face and the left edge over the parked thumbnails among them,
    // change nothing and are silent.
    for (auto [x, y] : {std::pair{506.f, 604.f}, {0.f, 589.f}, {0.f, 274.f}, {500.f, 740.f}})
        EXPECT_EQ(tapSounds(x, y), std::vector<std::string>{}) << x << "," << y;
    EXPECT_EQ(level->stateLine(), "category=0 thumbnail=0");

    // Tops: one click; the panel and the tops column slide in.
    EXPECT_EQ(openCategory(kTops), kOneClick);
    expectAt(level->panelSprite(), 86, 378);
    EXPECT_TRUE(level->panelSprite()->isVisible());
    expectColumnAt(kTops, 77);
    expectColumnAt(kBracelets, -77);
    expectColumnAt(kBottoms, -77);
    EXPECT_EQ(level->stateLine(), "category=1 thumbnail=0");

    // The top already on is put on again, with its click; then top 3.
    EXPECT_EQ(tapSounds(77, kRows[1]), kOneClick);
    EXPECT_EQ(apply(kTops)->imageName(), "top_apply1.png");
    EXPECT_EQ(level->stateLine(), "category=1 thumbnail=1");
    EXPECT_EQ(tapSounds(77, kRows[3]), kOneClick);
    EXPECT_EQ(apply(kTops)->imageName(), "top_apply3.png");
    expectAt(apply(kTops), 493, 427);

    // Bracelets.
    EXPECT_EQ(openCategory(kBracelets), kOneClick);
    expectColumnAt(kBracelets, 77);
    expectColumnAt(kTops, -77);
    EXPECT_EQ(tapSounds(77, kRows[4]), kOneClick);
    EXPECT_EQ(apply(kBracelets)->imageName(), "breslet_apply4.png");
    expectAt(apply(kBracelets), 381, 273);

    // Bottoms: the fifth stands at (543, 147); any other puts the bottom back at (517, 142).
    EXPECT_EQ(openCategory(kBottoms), kOneClick);
    expectColumnAt(kBottoms, 77);
    expectColumnAt(kBracelets, -77);
    struct BottomTap {
        int k;
        float x, y;
    };
    for (const BottomTap& b : {BottomTap{5, 543, 147}, {2, 517, 142}, {5, 543, 147}, {5, 543, 147}, {1, 517, 142},
                               {5, 543, 147}}) {
        SCOPED_TRACE(b.k);
        EXPECT_EQ(tapSounds(77, kRows[b.k]), kOneClick);
        EXPECT_EQ(apply(kBottoms)->imageName(), format("bottom_apply%d.png", b.k));
        expectAt(apply(kBottoms), b.x, b.y);
    }

    // The end picture; the hint hands have shrunk to nothing.
    d.wait(2.8);
    EXPECT_EQ(level->stateLine(), "category=3 thumbnail=5");
    EXPECT_EQ(apply(kTops)->imageName(), "top_apply3.png");
    EXPECT_EQ(apply(kBracelets)->imageName(), "breslet_apply4.png");
    EXPECT_EQ(apply(kBottoms)->imageName(), "bottom_apply5.png");
    for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(level->hintHand(i)->getScale(), 0);

    d.key(kKeyBack);
    d.wait(0.6);
    EXPECT_EQ(d.sceneClass(), "Level_screen");
}

// Half way through a category change the column sliding in crosses the one sliding out: one
// touch lies on two thumbnails of a row, both act on their own apply sprites and each clicks.
TEST_F(Level7, CrossingColumnsBothActOnOneTouch) {
    openCategory(kTops);
    EXPECT_EQ(tapSounds(kButtons[kBottoms].x, kButtons[kBottoms].y), kOneClick);
    d.frames(6);  // 8 of the slide's 18 frames
    EXPECT_NEAR(thumb(kTops, 3)->getPositionX(), 77 - 154 * 8 / 18.f, 0.01f);
    EXPECT_NEAR(thumb(kBottoms, 3)->getPositionX(), -77 + 154 * 8 / 18.f, 0.01f);

    EXPECT_EQ(tapSounds(0, kRows[3]), (std::vector<std::string>{"thumb_click.mp3", "thumb_click.mp3"}));
    EXPECT_EQ(apply(kTops)->imageName(), "top_apply3.png");
    EXPECT_EQ(apply(kBottoms)->imageName(), "bottom_apply3.png");
    EXPECT_EQ(apply(kBracelets)->imageName(), "breslet_apply1.png");
    EXPECT_EQ(level->stateLine(), "category=3 thumbnail=3");

    // The slide goes on to its end.
    d.frames(10);
    expectColumnAt(kBottoms, 77);
    expectColumnAt(kTops, -77);
}
