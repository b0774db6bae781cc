// Level 11, drying: played headless as a child plays it, from the title screen to the five
// dresses back in the basket, with the day and the night between, the misses, the dresses and
// clothes that are not due, and the taps that come while the character is still out.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "levels/laundry/laundry_view2.h"
#include "shell/setting_panel.h"
#include "support/level_checks.h"
#include "support/navigation.h"

using namespace engine;

// The step plays, from play_level11.cpp.
namespace play11 {
void play(GameDriver& d, int s);
}  // namespace play11

namespace {

constexpr Vec2 kBasket[6] = {{}, {160, 198}, {103, 183}, {143, 202}, {130, 220}, {153, 219}};
constexpr Vec2 kWet[6] = {{}, {108, 489}, {299, 457}, {485, 499}, {709, 491}, {907, 444}};
constexpr Vec2 kDry[6] = {{}, {122, 507}, {290, 452}, {486, 535}, {712, 493}, {909, 471}};
constexpr Vec2 kPin[6] = {{}, {106, 651}, {300, 647}, {487, 641}, {728, 643}, {902, 645}};
constexpr float kWalk[6] = {0, -621, -420, -250, 0, 181};
constexpr Vec2 kCharacter{722, 422};  // the drop target in the character layer

class Level11 : public ::testing::Test {
protected:
    void SetUp() override {
        d.start();
        goToLevel(d, 11);
        level = d.layerAs<LaundryView2>();
        ASSERT_NE(level, nullptr);
    }

    int state(const std::string& key) const { return stateValue(level->stateLine(), key); }
    int step() const { return state("step"); }
    int holding() const { return state("holding"); }

    Sprite* sprite(const char* image, Node* root = nullptr) { return expectSprite(d, image, root ? root : level); }
    Sprite* hand() { return sprite("handd.png"); }
    Sprite* day() { return level->backgroundSprite(); }
    Sprite* night() { return sprite("night_bg.png"); }
    Layer* character() { return level->character(); }

    // Hangs dresses from..to, each walk to its end; after the fifth, waits for step 6.
    void hang(int from, int to) {
        for (int i = from; i <= to; ++i) play11::play(d, i);
    }

    GameDriver d{placeholderOptions()};
    LaundryView2* level = nullptr;
};

}  // namespace

TEST_F(Level11, ChildPlaysFromTitleToTheDressesBackInTheBasket) {
    // The scene as it opens.
    EXPECT_EQ(d.sceneClass(), "LaundryView2");
    EXPECT_EQ(whichLevel, 11);
    EXPECT_EQ(level->stateLine(), "step=1 holding=0");
    EXPECT_EQ(sett_level11, level->overlay());
    EXPECT_EQ(day()->imageName(), "LaundryView2_Bg.png");
    EXPECT_EQ(night()->getOpacity(), 0);
    struct Placed {
        const char* image;
        float x, y;
        int z;
        int opacity;
        bool visible;
    };
    const Placed start[] = {
        {"white_basket.png", 104, 161, 1, 255, true}, {"upperwhite.png", 140, 166, 6, 255, true},
        {"sun1.png", 752, 745, 1, 0, true},           {"sun2.png", 721, 801, 0, 0, true},
        {"RASSI.png", 503, 634, 0, 255, true},        {"watch2.png", 488, 513, 0, 255, false},
        {"watch_arrow1.png", 489, 512, 0, 255, false}, {"stool.png", 0, 0, 0, 255, true},
    };
    for (const Placed& p : start) {
        Sprite* s = sprite(p.image);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent(), level) << p.image;
        expectAt(s, p.x, p.y);
        EXPECT_EQ(s->getLocalZOrder(), p.z) << p.image;
        EXPECT_EQ(s->getOpacity(), p.opacity) << p.image;
        EXPECT_EQ(s->isVisible(), p.visible) << p.image;
    }
    EXPECT_EQ(sprite("sun2.png")->getAnchorPoint(), Vec2(0.5f, 1));
    EXPECT_FLOAT_EQ(sprite("RASSI.png")->getScaleX(), 1.3f);
    EXPECT_FLOAT_EQ(sprite("RASSI.png")->getScaleY(), 1.0f);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        expectAt(level->dress(i), kBasket[i].x, kBasket[i].y);
        EXPECT_EQ(level->dress(i)->getLocalZOrder(), 6 - i);
        EXPECT_EQ(level->wetCloth(i)->imageName(), "KPDA GILA" + std::to_string(i) + ".png");
        expectAt(level->wetCloth(i), kWet[i].x, kWet[i].y);
        EXPECT_EQ(level->wetCloth(i)->getOpacity(), 0);
        EXPECT_EQ(level->dryCloth(i)->imageName(), "KPDA SUKA" + std::to_string(i) + ".png");
        expectAt(level->dryCloth(i), kDry[i].x, kDry[i].y);
        EXPECT_EQ(level->dryCloth(i)->getOpacity(), 0);
        expectAt(level->pin(i), kPin[i].x, kPin[i].y);
        EXPECT_EQ(level->pin(i)->getLocalZOrder(), 15);
        EXPECT_FALSE(level->pin(i)->isVisible());
    }
    ASSERT_NE(character(), nullptr);
    expectAt(character(), 0, 0);
    const Placed people[] = {
        {"char_hand1.png", 721, 477, 1, 255, false},      {"character_hand.png", 721, 479, 1, 255, true},
        {"laundry2_BODY.png", 722, 298, 0, 255, true},    {"laundryview_hair.png", 722, 499, 2, 255, true},
        {"transparentDummy.png", 722, 422, 15, 255, true},
    };
    for (const Placed& p : people) {
        Sprite* s = sprite(p.image, character());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent(), character()) << p.image;
        expectAt(s, p.x, p.y);
        EXPECT_EQ(s->getLocalZOrder(), p.z) << p.image;
        EXPECT_EQ(s->isVisible(), p.visible) << p.image;
    }
    EXPECT_FLOAT_EQ(hand()->getScale(), 0.6f);
    expectHint(hand(), {314, 198}, {304, 198}, 180);

    // 1 to 5. Each dress onto the character, who walks to its spot, hangs it and walks back.
    Sprite* movingHand = sprite("char_hand1.png", character());
    Sprite* charHand = sprite("character_hand.png", character());
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        Sprite* dress = level->dress(i);
        d.down(kBasket[i].x, kBasket[i].y);
        EXPECT_EQ(holding(), 1);
        EXPECT_EQ(dress->getLocalZOrder(), 7);
        expectHint(hand(), {536, 411}, {546, 411}, 360);
        d.move(400, 300);
        d.move(kCharacter.x, kCharacter.y);
        EXPECT_EQ(holding(), 1);  // over the character, but only lifting counts
        d.up(kCharacter.x, kCharacter.y);
        EXPECT_EQ(holding(), 0);
        EXPECT_FALSE(hand()->isVisible());
        EXPECT_FALSE(dress->isVisible());
        expectAt(dress, kBasket[i].x, kBasket[i].y);
        EXPECT_EQ(dress->getLocalZOrder(), 7);

        d.frames(29);  // 0.5 s after the drop: at the spot, the hand starts
        expectAt(character(), kWalk[i], 0, 0.05f);
        EXPECT_TRUE(movingHand->isVisible());
        EXPECT_FALSE(charHand->isVisible());
        d.frames(29);
        EXPECT_EQ(level->wetCloth(i)->getOpacity(), 0);
        d.frames(1);  // 1.0 s: the wet cloth and its pin
        EXPECT_EQ(level->wetCloth(i)->getOpacity(), 255);
        EXPECT_TRUE(level->pin(i)->isVisible());
        d.frames(89);
        EXPECT_EQ(step(), i);
        d.frames(1);  // 2.5 s: back at (0,0)
        expectAt(character(), 0, 0, 0.05f);
        if (i < 5) {
            EXPECT_EQ(step(), i + 1);
            d.frames(1);
            expectHint(hand(), {341, 198}, {331, 198}, 180);
        }
    }
    // The fifth ends with the character hidden and the watch turning; step 6 at 6.3 s.
    EXPECT_EQ(step(), 5);
    EXPECT_FALSE(character()->isVisible());
    EXPECT_FALSE(hand()->isVisible());
    EXPECT_TRUE(sprite("watch2.png")->isVisible());
    EXPECT_TRUE(sprite("watch_arrow1.png")->isVisible());
    d.frames(6 * 60 + 17);
    EXPECT_EQ(step(), 5);
    d.frames(1);
    EXPECT_EQ(step(), 6);
    d.frames(1);
    expectHint(hand(), {232, 589}, {222, 589}, 180);
    EXPECT_EQ(movingHand->imageName(), "character_hand.png");
    EXPECT_TRUE(character()->isVisible());
    expectAt(character(), 0, 0, 0.05f);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(level->wetCloth(i)->getOpacity(), 0) << i;
        EXPECT_EQ(level->dryCloth(i)->getOpacity(), 255) << i;
    }
    EXPECT_EQ(day()->getOpacity(), 255);
    EXPECT_EQ(night()->getOpacity(), 0);

    // 6 to 10. Each dry cloth tapped: the character takes it down; the dress is back in the basket.
    const Vec2 nextHint[5][2] = {{{426, 589}, {416, 589}}, {{581, 589}, {591, 589}}, {{842, 589}, {832, 589}},
                                 {{832, 589}, {842, 589}}, {}};
    const float nextRotation[5] = {180, 180, 180, 360, 0};
    for (int j = 1; j <= 5; ++j) {
        SCOPED_TRACE(j);
        Sprite* dress = level->dress(j);
        d.tap(kDry[j].x, kDry[j].y);
        EXPECT_FALSE(hand()->isVisible());
        EXPECT_EQ(dress->getLocalZOrder(), j);
        d.frames(28);  // 0.5 s after the tap: at the spot
        expectAt(character(), kWalk[j], 0, 0.05f);
        d.frames(47);
        EXPECT_TRUE(level->dryCloth(j)->isVisible());
        d.frames(1);  // 1.3 s: down from the line, back in the basket
        EXPECT_FALSE(level->dryCloth(j)->isVisible());
        EXPECT_FALSE(level->pin(j)->isVisible());
        EXPECT_TRUE(dress->isVisible());
        expectAt(dress, kBasket[j].x, kBasket[j].y);
        if (j < 5) {
            d.frames(71);
            EXPECT_EQ(step(), j + 5);
            d.frames(1);  // 2.5 s: back, and the next cloth is due
            EXPECT_EQ(step(), j + 6);
            expectAt(character(), 0, 0, 0.05f);
            d.frames(1);
            expectHint(hand(), nextHint[j - 1][0], nextHint[j - 1][1], nextRotation[j - 1]);
        } else {
            d.frames(41);
            EXPECT_TRUE(character()->isVisible());
            d.frames(1);  // 2.0 s: the character is gone, with no walk back
            EXPECT_FALSE(character()->isVisible());
            expectAt(character(), 181, 0, 0.05f);
        }
    }

    // The last picture: the five dresses in the basket, 5 on top; the line is empty.
    d.wait(1);
    EXPECT_EQ(level->stateLine(), "step=10 holding=0");
    EXPECT_FALSE(hand()->isVisible());
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(level->dress(i)->isVisible());
        expectAt(level->dress(i), kBasket[i].x, kBasket[i].y);
        EXPECT_EQ(level->dress(i)->getLocalZOrder(), i);
        EXPECT_FALSE(level->pin(i)->isVisible());
        EXPECT_FALSE(level->dryCloth(i)->isVisible());
        EXPECT_EQ(level->wetCloth(i)->getOpacity(), 0);
    }
    std::string before = d.dump().substr(d.dump().find('\n'));
    for (int i = 1; i <= 5; ++i) {
        d.drag(kBasket[i].x, kBasket[i].y, kCharacter.x, kCharacter.y, 3);
        d.tap(kDry[i].x, kDry[i].y);
    }
    d.wait(3);
    EXPECT_EQ(level->stateLine(), "step=10 holding=0");
    std::string after = d.dump().substr(d.dump().find('\n'));
    EXPECT_EQ(before.substr(0, before.find("SettingPanel")), after.substr(0, after.find("SettingPanel")));
}

// ---- The day and the night after the fifth dress, t from the end of its walk.

TEST_F(Level11, DayAndNightPassWhileTheClothesDry) {
    hang(1, 4);
    d.drag(kBasket[5].x, kBasket[5].y, kCharacter.x, kCharacter.y);
    d.frames(148);  // the walk ends in the 150th frame after the drop: t = 0, the loop's first
    Sprite* sun1 = sprite("sun1.png");
    Sprite* sun2 = sprite("sun2.png");
    Sprite* arrow = sprite("watch_arrow1.png");
    int nightMax = 0, sun2HiddenFrom = -1, sun2ShownAgain = -1;
    float arrowStart = 0;
    for (int f = 0; f <= 400; ++f) {  // frame f is t = f / 60
        d.frames(1);
        nightMax = std::max(nightMax, night()->getOpacity());
        if (!sun2->isVisible() && sun2HiddenFrom < 0) sun2HiddenFrom = f;
        if (sun2->isVisible() && sun2HiddenFrom >= 0 && sun2ShownAgain < 0) sun2ShownAgain = f;
        switch (f) {
            case 0:
                EXPECT_EQ(step(), 5);
                arrowStart = arrow->getRotation();
                break;
            case 18: EXPECT_EQ(sun1->getOpacity(), 255); break;
            case 30: EXPECT_EQ(sun2->getOpacity(), 255); break;
            case 60:  // the drying starts, 3.5 s after the drop
                EXPECT_NEAR(arrow->getRotation() - arrowStart, 30, 0.01);
                EXPECT_EQ(level->wetCloth(3)->getOpacity(), 255);
                break;
            case 84: EXPECT_NEAR(sun2->getRotation(), 15, 0.01); break;
            case 144: EXPECT_EQ(day()->getOpacity(), 255); break;  // the night begins
            case 168:
                expectAt(sun1, 752, 367, 0.05f);  // set
                break;
            case 120:  // a quarter of the 4 s fades
                EXPECT_EQ(level->wetCloth(3)->getOpacity(), 191);
                EXPECT_EQ(level->dryCloth(3)->getOpacity(), 64);
                break;
            case 198:  // the day returns from where the night left it
                EXPECT_EQ(day()->getOpacity(), 102);
                EXPECT_EQ(night()->getOpacity(), 153);
                break;
            case 228:
                expectAt(sun1, 752, 745, 0.05f);  // risen
                EXPECT_FALSE(character()->isVisible());
                break;
            case 240:
                EXPECT_FALSE(sprite("watch2.png")->isVisible());
                EXPECT_FALSE(arrow->isVisible());
                EXPECT_EQ(arrow->getNumberOfRunningActions(), 0);
                EXPECT_TRUE(character()->isVisible());
                break;
            case 288:
                EXPECT_EQ(day()->getOpacity(), 255);
                EXPECT_EQ(night()->getOpacity(), 0);
                break;
            case 300:
                EXPECT_EQ(level->wetCloth(3)->getOpacity(), 0);
                EXPECT_EQ(level->dryCloth(3)->getOpacity(), 255);
                break;
            case 377: EXPECT_EQ(step(), 5); break;
            case 378: EXPECT_EQ(step(), 6); break;  // 6.3 s
        }
    }
    EXPECT_EQ(nightMax, 153);  // the night never reaches full opacity
    EXPECT_EQ(sun2HiddenFrom, 138);  // 2.3 s
    EXPECT_EQ(sun2ShownAgain, 318);  // 5.3 s
    EXPECT_TRUE(sun1->isVisible());
    EXPECT_EQ(sun1->getOpacity(), 255);
    EXPECT_EQ(sun2->getOpacity(), 255);
}

// ---- Hanging: only the due dress, only on lifting, and a miss goes back to the basket.

TEST_F(Level11, OnlyTheDueDressHangsAndAMissGoesBackToTheBasket) {
    // Dress 2 is not due: it does not move.
    d.drag(kBasket[2].x - 40, kBasket[2].y, kCharacter.x, kCharacter.y);
    EXPECT_EQ(level->stateLine(), "step=1 holding=0");
    expectAt(level->dress(2), kBasket[2].x, kBasket[2].y);

    // Dress 1 dragged over the character and away again: a miss. It lies at its place with its
    // z-order; the hint points at the basket again, having restarted on every move.
    d.down(kBasket[1].x, kBasket[1].y);
    for (int k = 0; k < 30; ++k) d.move(kCharacter.x, kCharacter.y + float(k % 2));
    EXPECT_NEAR(hand()->getPositionX(), 536 + 10.f / 18, 0.01f);
    d.move(400, 300);
    d.cancel(400, 300);  // a cancelled drag ends like a released one
    EXPECT_EQ(holding(), 0);
    expectAt(level->dress(1), kBasket[1].x, kBasket[1].y);
    EXPECT_EQ(level->dress(1)->getLocalZOrder(), 5);
    EXPECT_TRUE(level->dress(1)->isVisible());
    expectHint(hand(), {314, 198}, {304, 198}, 180);
    expectAt(character(), 0, 0);

    // Hung: the dress lies hidden in the basket during the walk and does not react; the step
    // does not change until the walk back has ended.
    d.drag(kBasket[1].x, kBasket[1].y, kCharacter.x, kCharacter.y);
    d.wait(0.2);
    d.drag(kBasket[1].x, kBasket[1].y, kCharacter.x, kCharacter.y);
    EXPECT_EQ(level->stateLine(), "step=1 holding=0");
    EXPECT_FALSE(level->dress(1)->isVisible());
    d.wait(2.2);
    EXPECT_EQ(step(), 2);
    expectAt(character(), 0, 0, 0.05f);
    d.wait(1);
    expectAt(character(), 0, 0, 0.05f);
    expectHint(hand(), {341, 198}, {331, 198}, 180);
}

// ---- Taking down: nothing before the end of the night, only the due cloth, one walk at a time.

TEST_F(Level11, DryClothesReactOnlyWhenDueAndOnlyOnce) {
    hang(1, 4);
    d.drag(kBasket[5].x, kBasket[5].y, kCharacter.x, kCharacter.y);
    d.wait(2.5 + 5);  // the clothes are dry; step 6 comes at 6.3 s
    d.tap(kDry[1].x, kDry[1].y);
    d.wait(1.5);
    EXPECT_EQ(step(), 6);
    EXPECT_TRUE(level->dryCloth(1)->isVisible());
    EXPECT_FALSE(level->dress(1)->isVisible());

    // Not due: cloth 2.
    d.tap(kDry[2].x, kDry[2].y);
    d.wait(3);
    EXPECT_EQ(step(), 6);
    EXPECT_TRUE(level->dryCloth(2)->isVisible());
    expectAt(character(), 0, 0);

    // A second tap on the due cloth while the character walks to it sends no second walk.
    d.tap(kDry[1].x, kDry[1].y);
    d.wait(0.1);
    d.tap(kDry[1].x, kDry[1].y);
    d.wait(0.35);
    expectAt(character(), kWalk[1], 0, 0.05f);
    d.wait(2.5);
    EXPECT_EQ(step(), 7);
    expectAt(character(), 0, 0, 0.05f);
    d.wait(1);
    expectAt(character(), 0, 0, 0.05f);
    EXPECT_EQ(step(), 7);
}
