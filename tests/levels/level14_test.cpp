// Level 14, the birth: played headless as a child plays it, from the title screen to the baby
// asleep in its bed, with the failed drops, the stethoscope's offset working point, the tap on
// the bottles, the baby weighed by a bare tap, and a tool still held when its step moves on.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <span>
#include <sstream>

#include "app/globals.h"
#include "levels/hospital/operate_view.h"
#include "shell/setting_panel.h"
#include "support/level_checks.h"
#include "support/navigation.h"

using namespace engine;

// The step plays, from play_level14.cpp.
namespace play14 {
uint64_t release(GameDriver& d, float x, float y);
uint64_t dragTo(GameDriver& d, float x1, float y1, float x2, float y2);
uint64_t tapAt(GameDriver& d, float x, float y);
void play(GameDriver& d, int s);
}  // namespace play14

namespace {

class Level14 : public ::testing::Test {
protected:
    void SetUp() override {
        d.start();
        goToLevel(d, 14);
        level = d.layerAs<OperateView>();
        ASSERT_NE(level, nullptr);
        for (const char* image :
             {"handd.png", "dotDumy.png", "dot.png", "OV_ceaserTool1.png", "char1hand.png", "char_blink2.png",
              "OVchar_hand1.png", "OVchar_hand2.png", "lvl16_babytube.png", "lvl16_ceaser1.png", "lvl16_ceaser2.png",
              "lvl16_towelTool.png", "OV_stethoscopetool.png", "OV_injectionTool.png", "OV_injectionOnBotl.png",
              "OV_bloodbottles.png", "upperweight_baskettool.png", "pink_circle.png", "heart_animation1.png",
              "bedBaby.png", "babyblink1.png", "baby_cloth.png", "bloodStar.png", "bloodAB4.png", "feed.png",
              "baby_anim2.png", "baby_anim3.png", "baby_anim7.png"})
            sprite[image] = d.findByImage(image);
    }

    int state(const std::string& key) const { return stateValue(level->stateLine(), key); }
    int step() const { return state("step"); }
    int holding() const { return state("holding"); }

    Sprite* hand() { return sprite["handd.png"]; }
    Sprite* target() { return sprite["dotDumy.png"]; }
    Layer* baby() const { return level->babyLayer(); }

    // A drag as a child makes it (play_level14.cpp). Times of the step's chain count from the
    // up; `at(t)` runs to the frame where what is due at t acted.
    void dragTo(float x1, float y1, float x2, float y2) { t0 = play14::dragTo(d, x1, y1, x2, y2); }
    void release(float x, float y) { t0 = play14::release(d, x, y); }
    void tapAt(float x, float y) { t0 = play14::tapAt(d, x, y); }
    void at(double t) {
        uint64_t f = t0 + uint64_t(std::lround(t * 60));
        ASSERT_LE(d.frame(), f);
        d.frames(int(f - d.frame()));
    }

    void play(int s) { play14::play(d, s); }
    void playUpTo(int s) {
        for (int i = 1; i < s; ++i) play(i);
        ASSERT_EQ(step(), s);
    }

    // The hint hand shows and wiggles between A and B with a rotation (360 looks like 0).
    void expectHint(Vec2 a, Vec2 b, float rotation) {
        d.frames(1);  // a re-aim shows the hand on the next frame
        ::expectHint(hand(), a, b, rotation);
    }

    GameDriver d{placeholderOptions()};
    OperateView* level = nullptr;
    std::map<std::string, Sprite*> sprite;
    uint64_t t0 = 0;
};

struct Placed {
    const char* image;
    float x, y;
    int z;
    float scale;
    bool visible;
    Vec2 anchor{0.5f, 0.5f};
};

std::vector<std::string> drawOrder(Node* parent) {
    std::vector<std::string> out;
    for (Node* c : parent->getChildren()) {
        if (auto* s = dynamic_cast<Sprite*>(c))
            out.push_back(s->imageName());
        else if (auto* l = dynamic_cast<Label*>(c))
            out.push_back("label " + l->getString());
        else
            out.push_back(c->kind());
    }
    return out;
}

}  // namespace

TEST_F(Level14, ChildPlaysFromTitleToTheBabyInItsBed) {
    // ---- The scene as it opens.
    EXPECT_EQ(d.sceneClass(), "OperateView");
    EXPECT_EQ(whichLevel, 14);
    EXPECT_EQ(sett_level14, level->overlay());
    EXPECT_EQ(level->stateLine(), "step=1 holding=0");
    EXPECT_EQ(level->backgroundSprite()->imageName(), "OperateView_Bg.png");

    const Placed onLevel[] = {
        {"handd.png", 516, 702, 15, 0.7f, true},
        {"dotDumy.png", 317, 358, 12, 3, false},
        {"dot.png", 635, 470, 12, 4, false},
        {"OVtabel.png", 201, 80, 0, 1.3f, true},
        {"OV_ceaserTool1.png", 643, 693, 1, 1, true},
        {"lvl16_FACE.png", 229, 498, 0, 1, true},
        {"char1hand.png", 325, 313, 0, 1, false},
        {"char_blink2.png", 231, 496, 1, 1, true},
        {"OVchar_hand1.png", 288, 397, 0, 1, true, {0.1f, 0.9f}},
        {"OVchar_hand2.png", 181, 359, 1, 1, true, {0.1f, 0.8f}},
        {"lvl16_towelTool.png", 281, 91, 0, 1.2f, true},
        {"OV_stethoscopetool.png", 98, 72, 0, 1.2f, true},
        {"OV_injectionTool.png", 132, 108, 0, 1, true},
        {"OV_injectionOnBotl.png", 492, 736, 0, 1.4f, true},
        {"OV_bloodbottles.png", 464, 697, 0, 1.3f, true},
        {"weight_baskettool.png", 630, 481, 0, 1.1f, true},
        {"upperweight_baskettool.png", 647, 441, 0, 1.1f, true},
        {"pink_circle.png", 317, 358, 0, 0.6f, false},
        {"heart_animation1.png", 521, 620, 15, 1, false},
        {"bed1.png", 725, 140, 0, 1, true},
        {"bedBaby.png", 178, 337, 0, 1, false},
        {"babyblink1.png", 725, 142, 0, 1, false},
        {"bed2.png", 723, 141, 0, 1, true},
        {"baby_cloth.png", 536, 82, 0, 1, true},
        {"bloodTester.png", 833, 494, 0, 1, true},
        {"bloodStar.png", 830, 493, 0, 0, true},
        {"bloodAB4.png", 830, 493, 0, 1, false},
        {"feed.png", 300, 338, 0, 1, false},
    };
    const Placed inBaby[] = {
        {"baby_anim1.png", 284, 361, 0, 1, true}, {"baby_anim2.png", 292, 359, 0, 1, true},
        {"baby_anim3.png", 242, 387, 5, 1, true, {0.3f, 0.6f}}, {"baby_anim4.png", 284, 357, 0, 1, true},
        {"baby_anim5.png", 322, 376, 0, 1, true, {0.7f, 0.6f}}, {"baby_anim6.png", 246, 385, 5, 1, true, {0.3f, 0.6f}},
        {"baby_anim7.png", 287, 349, 0, 1, true},
    };
    const Placed inIncision[] = {
        {"lvl16_babytube.png", 371, 309, 2, 1, true},
        {"lvl16_ceaser1.png", 346, 322, 0, 1.2f, false},
        {"lvl16_ceaser2.png", 344, 329, 3, 1.2f, false},
    };
    for (auto [parent, rows] : {std::pair<Node*, std::span<const Placed>>{level, onLevel}, {baby(), inBaby},
                                {level->incisionLayer(), inIncision}}) {
        for (const Placed& p : rows) {
            SCOPED_TRACE(p.image);
            Sprite* s = d.findByImage(p.image, level);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->getParent(), parent);
            // The hand wiggles from the start; baby part 2 jumps to 3 units higher and bobs.
            std::string image = p.image;
            expectAt(s, p.x, p.y, image == "handd.png" ? 10.f : image == "baby_anim2.png" ? 4.f : 0.01f);
            EXPECT_EQ(s->getLocalZOrder(), p.z);
            EXPECT_FLOAT_EQ(s->getScale(), p.scale);
            EXPECT_EQ(s->isVisible(), p.visible);
            EXPECT_EQ(s->getAnchorPoint(), p.anchor);
        }
    }
    expectAt(baby(), 0, 0);
    EXPECT_EQ(baby()->getLocalZOrder(), 0);
    expectAt(level->incisionLayer(), 0, 0);
    EXPECT_EQ(level->incisionLayer()->getLocalZOrder(), 1);
    Label* weight = level->weightLabel();
    EXPECT_EQ(weight->getString(), "0:00");
    EXPECT_EQ(weight->fontFile(), "cars.ttf");
    EXPECT_FLOAT_EQ(weight->fontSize(), 37);
    expectAt(weight, 637, 537);
    EXPECT_EQ(weight->getColor().r, 255);
    EXPECT_EQ(weight->getColor().g, 255);
    EXPECT_EQ(weight->getColor().b, 0);
    // Equal z-orders draw in the order of the layout.
    EXPECT_EQ(drawOrder(level),
              (std::vector<std::string>{
                  "OperateView_Bg.png", "OVtabel.png", "lvl16_FACE.png", "char1hand.png", "OVchar_hand1.png", "Layer",
                  "lvl16_towelTool.png", "OV_stethoscopetool.png", "OV_injectionTool.png", "OV_injectionOnBotl.png",
                  "OV_bloodbottles.png", "weight_baskettool.png", "label 0:00", "upperweight_baskettool.png",
                  "pink_circle.png", "bed1.png", "bedBaby.png", "babyblink1.png", "bed2.png", "baby_cloth.png",
                  "bloodTester.png", "bloodStar.png", "bloodAB4.png", "feed.png", "OV_ceaserTool1.png",
                  "char_blink2.png", "OVchar_hand2.png", "Layer", "dotDumy.png", "dot.png", "handd.png",
                  "heart_animation1.png", "SettingPanel"}));
    expectHint({516, 702}, {526, 702}, 0);

    // The baby bobs and wiggles from the start; the eyelids blink.
    Sprite* eyelids = sprite["char_blink2.png"];
    float lowest = 1000, highest = 0, minAngle = 10, maxAngle = -10;
    bool blinked = false;
    for (int i = 0; i < 90; ++i) {
        d.frames(1);
        lowest = std::min(lowest, sprite["baby_anim2.png"]->getPositionY());
        highest = std::max(highest, sprite["baby_anim2.png"]->getPositionY());
        minAngle = std::min(minAngle, sprite["baby_anim3.png"]->getRotation());
        maxAngle = std::max(maxAngle, sprite["baby_anim3.png"]->getRotation());
        blinked |= !eyelids->isVisible();
    }
    EXPECT_GT(highest - lowest, 0.5f);
    EXPECT_NEAR(minAngle, -2, 0.1);
    EXPECT_NEAR(maxAngle, 2, 0.1);
    EXPECT_TRUE(blinked);

    // ---- 1. The scalpel on the tube: the edges swing open, the tube goes, the baby shows.
    Sprite* scalpel = sprite["OV_ceaserTool1.png"];
    Sprite* tube = sprite["lvl16_babytube.png"];
    Sprite* edge1 = sprite["lvl16_ceaser1.png"];
    Sprite* edge2 = sprite["lvl16_ceaser2.png"];
    d.down(643, 693);
    EXPECT_EQ(holding(), 1);
    EXPECT_EQ(scalpel->imageName(), "OV_ceaserTool2.png");
    EXPECT_EQ(scalpel->getLocalZOrder(), 2);
    expectHint({513, 312}, {503, 312}, 180);
    d.move(500, 400);
    expectAt(scalpel, 500, 400);
    release(371, 309);
    EXPECT_EQ(level->stateLine(), "step=1 holding=0");
    EXPECT_FALSE(hand()->isVisible());
    EXPECT_FLOAT_EQ(scalpel->getScale(), 0);
    EXPECT_EQ(scalpel->imageName(), "OV_ceaserTool1.png");
    expectAt(scalpel, 643, 693);
    EXPECT_TRUE(edge1->isVisible());
    EXPECT_TRUE(edge2->isVisible());
    at(2.0);
    EXPECT_FLOAT_EQ(edge1->getRotation(), 15);
    EXPECT_FLOAT_EQ(edge2->getRotation(), -15);
    at(3.0);
    EXPECT_FLOAT_EQ(edge1->getRotation(), 0);
    EXPECT_FLOAT_EQ(edge2->getRotation(), 0);
    EXPECT_TRUE(tube->isVisible());
    at(3.2);
    EXPECT_FALSE(tube->isVisible());
    at(3.5);
    expectAt(level->incisionLayer(), 11, 11);
    EXPECT_FALSE(level->incisionLayer()->isVisible());
    at(4.6 - 1.0 / 60);
    EXPECT_EQ(step(), 1);
    at(4.6);
    EXPECT_EQ(step(), 2);
    EXPECT_FLOAT_EQ(scalpel->getScale(), 1);
    expectHint({407, 90}, {397, 90}, 180);

    // ---- 2. The towel wipes the baby along six points while baby part 7 fades.
    Sprite* towel = sprite["lvl16_towelTool.png"];
    Sprite* part7 = sprite["baby_anim7.png"];
    d.down(281, 91);
    EXPECT_EQ(towel->imageName(), "lvl16_towelUse.png");
    EXPECT_EQ(towel->getLocalZOrder(), 5);
    expectHint({406, 359}, {397, 359}, 180);
    d.move(317, 358);
    release(317, 358);
    EXPECT_FALSE(hand()->isVisible());
    const std::pair<double, Vec2> wipe[] = {{0.3, {359, 406}}, {0.6, {287, 361}}, {0.9, {312, 294}},
                                            {1.2, {253, 310}}, {1.5, {265, 257}}, {1.8, {363, 184}}};
    for (auto [t, p] : wipe) {
        at(t);
        expectAt(towel, p.x, p.y, 0.05f);
        EXPECT_FLOAT_EQ(towel->getRotation(), int(std::lround(t / 0.3)) % 2 ? 15 : 0);
    }
    EXPECT_EQ(part7->getOpacity(), 0);
    EXPECT_EQ(step(), 3);
    at(2.0);
    EXPECT_EQ(towel->imageName(), "lvl16_towelTool.png");
    expectAt(towel, 281, 91);
    EXPECT_FLOAT_EQ(towel->getScale(), 0);
    at(2.2);
    EXPECT_FLOAT_EQ(towel->getScale(), 1);  // not its first 1.2
    EXPECT_EQ(towel->getLocalZOrder(), 5);
    expectHint({153, 192}, {153, 182}, 90);

    // ---- 3. The injection takes the sample; the hint turns from 90° to 180° at the first move.
    Sprite* injection = sprite["OV_injectionTool.png"];
    d.down(132, 108);
    expectAt(target(), 226, 323);
    EXPECT_EQ(injection->getLocalZOrder(), 5);
    expectHint({316, 310}, {306, 310}, 90);
    d.move(200, 250);
    expectHint({316, 310}, {306, 310}, 180);
    d.move(226, 323);
    release(226, 323);
    expectAt(injection, 300, 308);
    EXPECT_EQ(injection->imageName(), "injection1.png");
    at(0.8);
    EXPECT_EQ(injection->imageName(), "injection3.png");
    EXPECT_EQ(step(), 3);
    at(1.0);
    EXPECT_EQ(step(), 4);
    expectHint({300, 373}, {300, 383}, 90);

    // ---- 4. The sample in the blood tester: the star and the result, then back to the table.
    Sprite* star = sprite["bloodStar.png"];
    Sprite* result = sprite["bloodAB4.png"];
    d.down(300, 308);
    expectAt(target(), 859, 517);
    expectHint({858, 567}, {858, 577}, 90);
    d.move(859, 517);
    release(859, 517);
    expectAt(injection, 939, 467);
    at(0.8);
    EXPECT_EQ(injection->imageName(), "injection1.png");
    at(1.2);
    EXPECT_FLOAT_EQ(injection->getScale(), 0);
    EXPECT_TRUE(result->isVisible());
    at(1.7);
    EXPECT_FLOAT_EQ(star->getScale(), 1);
    at(2.1);
    EXPECT_FLOAT_EQ(result->getScale(), 1.05f);
    at(2.6);
    EXPECT_FLOAT_EQ(result->getScale(), 1);
    at(3.2);
    EXPECT_FALSE(result->isVisible());
    EXPECT_FLOAT_EQ(star->getScale(), 0);
    EXPECT_EQ(injection->imageName(), "OV_injectionTool.png");
    expectAt(injection, 132, 108);
    EXPECT_FLOAT_EQ(injection->getScale(), 1);
    EXPECT_EQ(step(), 5);
    expectHint({84, 134}, {84, 144}, 90);

    // ---- 5. The stethoscope: its working point 81 right of and 11 below the finger; the heart
    // beats frames 2 to 9, 0.3 s each.
    Sprite* stethoscope = sprite["OV_stethoscopetool.png"];
    Sprite* circle = sprite["pink_circle.png"];
    Sprite* heart = sprite["heart_animation1.png"];
    d.down(98, 72);
    EXPECT_TRUE(circle->isVisible());
    EXPECT_EQ(stethoscope->imageName(), "OV_stethoscopeuse.png");
    EXPECT_EQ(stethoscope->getLocalZOrder(), 5);
    expectHint({400, 356}, {391, 356}, 180);
    d.move(229, 370);
    expectAt(target(), 310, 359);
    EXPECT_FALSE(heart->isVisible());  // no hit while the finger is down
    release(229, 370);
    EXPECT_EQ(holding(), 0);
    EXPECT_FALSE(hand()->isVisible());
    expectAt(stethoscope, 229, 370);
    Film beat = film(d, heart, 144);
    Film expected;
    for (int k = 2; k <= 9; ++k) expected.push_back({"heart_animation" + std::to_string(k) + ".png", 18});
    expected.front().second = 17;  // the touch end's own frame already shows frame 2
    expected.push_back({"-", 1});
    EXPECT_EQ(beat, expected);
    EXPECT_EQ(step(), 6);
    EXPECT_FALSE(circle->isVisible());
    EXPECT_EQ(stethoscope->imageName(), "OV_stethoscopetool.png");
    expectAt(stethoscope, 98, 72);
    EXPECT_EQ(stethoscope->getLocalZOrder(), 5);
    EXPECT_EQ(stethoscope->getOpacity(), 249);
    expectHint({611, 720}, {601, 720}, 180);

    // ---- 6. A tap on the bottles fills the syringe and gives the injection to the baby.
    Sprite* syringe = sprite["OV_injectionOnBotl.png"];
    Sprite* bottles = sprite["OV_bloodbottles.png"];
    d.down(464, 697);
    EXPECT_EQ(holding(), 1);
    EXPECT_FALSE(hand()->isVisible());
    release(464, 697);
    EXPECT_EQ(holding(), 0);
    EXPECT_FALSE(syringe->isVisible());
    EXPECT_FLOAT_EQ(syringe->getRotation(), 81);
    EXPECT_EQ(syringe->getLocalZOrder(), 7);
    EXPECT_FLOAT_EQ(syringe->getScale(), 1);
    expectAt(syringe, 484, 453);
    EXPECT_EQ(syringe->imageName(), "injection1.png");
    EXPECT_EQ(bottles->imageName(), "OV_botltool.png");
    expectAt(target(), 639, 484);
    at(0.7);
    expectAt(bottles, 485, 557, 0.05f);
    at(1.3);
    EXPECT_FLOAT_EQ(bottles->getRotation(), 180);
    EXPECT_TRUE(syringe->isVisible());
    at(1.5);
    EXPECT_EQ(syringe->imageName(), "injection2.png");
    at(2.5);
    EXPECT_EQ(bottles->imageName(), "OV_botltoolEmpty.png");
    at(2.7);
    EXPECT_FLOAT_EQ(bottles->getScale(), 0);
    at(2.8);
    expectAt(bottles, 464, 681, 0.05f);
    at(4.0);
    EXPECT_FLOAT_EQ(syringe->getRotation(), -39);  // 81 to 321 turns the short way
    at(4.4);
    EXPECT_FLOAT_EQ(bottles->getRotation(), 360);
    at(4.9);
    EXPECT_FLOAT_EQ(bottles->getScale(), 1.3f);
    EXPECT_EQ(bottles->imageName(), "OV_botltoolEmpty.png");
    at(5.3);
    expectAt(syringe, 297, 349, 0.05f);
    EXPECT_EQ(bottles->imageName(), "OV_bloodbottles.png");
    at(5.6);
    EXPECT_EQ(syringe->imageName(), "injection1.png");
    EXPECT_EQ(step(), 6);
    at(6.0);
    EXPECT_FLOAT_EQ(syringe->getScale(), 0);
    EXPECT_EQ(step(), 7);
    expectHint({439, 390}, {429, 390}, 180);

    // ---- 7. The baby carried to the weighing basket: the label shows "3:67".
    Sprite* restingArm = sprite["char1hand.png"];
    Sprite* arm1 = sprite["OVchar_hand1.png"];
    Sprite* arm2 = sprite["OVchar_hand2.png"];
    d.down(300, 350);
    EXPECT_TRUE(restingArm->isVisible());
    EXPECT_FALSE(arm1->isVisible());
    EXPECT_FALSE(arm2->isVisible());
    EXPECT_EQ(baby()->getLocalZOrder(), 5);
    expectHint({635, 568}, {635, 558}, 90);
    d.move(500, 420);
    expectAt(baby(), 199, 19);
    expectAt(target(), 500, 420);
    d.move(635, 470);
    release(635, 470);
    EXPECT_FALSE(hand()->isVisible());
    EXPECT_EQ(sprite["upperweight_baskettool.png"]->getLocalZOrder(), 6);
    EXPECT_FLOAT_EQ(baby()->getScale(), 0.8f);
    expectAt(baby(), 313, 131);
    // The baby lies in the basket: its middle part maps near the basket.
    Vec2 inBasket = baby()->convertToWorldSpace(sprite["baby_anim7.png"]->getPosition());
    EXPECT_TRUE(d.findByImage("weight_baskettool.png")->getBoundingBox().containsPoint(inBasket));
    at(0.7 - 1.0 / 60);
    EXPECT_EQ(weight->getString(), "0:00");
    at(0.7);
    EXPECT_EQ(weight->getString(), "3:67");
    at(0.9);
    EXPECT_FLOAT_EQ(weight->getScale(), 1.1f);
    at(2.5);
    EXPECT_FLOAT_EQ(weight->getScale(), 1);
    at(3.2);
    EXPECT_FLOAT_EQ(weight->getScale(), 0);
    EXPECT_FALSE(baby()->isVisible());
    expectAt(baby(), 0, 0);
    EXPECT_FLOAT_EQ(baby()->getScale(), 1);
    EXPECT_EQ(baby()->getLocalZOrder(), 0);
    EXPECT_FALSE(restingArm->isVisible());
    EXPECT_TRUE(arm1->isVisible());
    EXPECT_TRUE(arm2->isVisible());
    EXPECT_EQ(step(), 7);
    at(3.4);
    EXPECT_TRUE(baby()->isVisible());
    EXPECT_EQ(step(), 8);
    expectAt(target(), 285, 348);
    expectHint({547, 199}, {547, 209}, 90);

    // ---- 8. The cloth wraps the baby.
    Sprite* cloth = sprite["baby_cloth.png"];
    Sprite* wrapped = sprite["bedBaby.png"];
    d.down(536, 82);
    EXPECT_EQ(cloth->getLocalZOrder(), 8);
    expectHint({354, 323}, {344, 323}, 180);
    d.move(285, 348);
    release(285, 348);
    EXPECT_FALSE(hand()->isVisible());
    EXPECT_FALSE(cloth->isVisible());
    EXPECT_FALSE(baby()->isVisible());
    EXPECT_TRUE(wrapped->isVisible());
    expectAt(wrapped, 178, 337);
    expectAt(target(), 299, 359);
    at(0.4);
    EXPECT_EQ(step(), 9);
    expectHint({378, 355}, {368, 355}, 180);

    // ---- 9. Feeding: the bottle shows for 2 s; step 10 comes at 0.4 s.
    Sprite* bottle = sprite["feed.png"];
    tapAt(299, 359);
    EXPECT_FALSE(hand()->isVisible());
    EXPECT_TRUE(bottle->isVisible());
    EXPECT_EQ(bottle->getLocalZOrder(), 1);
    at(0.4);
    EXPECT_EQ(step(), 10);
    expectHint({378, 355}, {368, 355}, 180);
    at(2.0);
    EXPECT_FALSE(bottle->isVisible());

    // ---- 10. Rocking in the mother's arms for 2 s; step 11 comes at 1.5 s.
    tapAt(299, 359);
    EXPECT_FALSE(hand()->isVisible());
    at(0.5);
    EXPECT_FLOAT_EQ(arm1->getRotation(), 15);
    EXPECT_FLOAT_EQ(arm2->getRotation(), 15);
    at(1.0);
    EXPECT_FLOAT_EQ(arm1->getRotation(), 0);
    expectAt(wrapped, 188, 337, 0.05f);
    at(1.5);
    EXPECT_EQ(step(), 11);
    expectAt(wrapped, 178, 337, 0.05f);
    expectHint({392, 340}, {382, 340}, 180);
    at(2.0);
    EXPECT_FLOAT_EQ(arm1->getRotation(), 0);
    EXPECT_FLOAT_EQ(arm2->getRotation(), 0);
    expectAt(wrapped, 188, 337, 0.05f);

    // ---- 11. To bed, tapped while the mother's eyes are shut mid-blink: they stay shut, shown.
    ASSERT_TRUE(d.runUntil([&] { return !eyelids->isVisible(); }, 120));
    tapAt(188, 337);
    EXPECT_FALSE(hand()->isVisible());
    expectAt(wrapped, 723, 144, 0.05f);
    EXPECT_TRUE(restingArm->isVisible());
    EXPECT_FALSE(arm1->isVisible());
    EXPECT_FALSE(arm2->isVisible());
    EXPECT_EQ(eyelids->imageName(), "char_blink3.png");
    EXPECT_TRUE(eyelids->isVisible());
    EXPECT_EQ(eyelids->getNumberOfRunningActions(), 0);
    at(0.4 - 1.0 / 60);
    EXPECT_FALSE(sprite["babyblink1.png"]->isVisible());
    at(0.4);
    EXPECT_TRUE(sprite["babyblink1.png"]->isVisible());

    // ---- The end picture stays; nothing but the bed tap reacts, and that repeats itself.
    d.wait(3);
    EXPECT_EQ(level->stateLine(), "step=11 holding=0");
    EXPECT_FLOAT_EQ(syringe->getScale(), 0);
    expectAt(syringe, 297, 349, 0.05f);
    expectAt(bottles, 464, 681, 0.05f);
    EXPECT_EQ(bottles->imageName(), "OV_bloodbottles.png");
    EXPECT_FLOAT_EQ(weight->getScale(), 0);
    EXPECT_EQ(weight->getString(), "3:67");
    EXPECT_FALSE(cloth->isVisible());
    EXPECT_TRUE(wrapped->isVisible());
    EXPECT_TRUE(sprite["babyblink1.png"]->isVisible());
    EXPECT_FALSE(hand()->isVisible());
    // The level's dump without the overlay and without the baby parts, which go on moving in
    // the hidden baby layer.
    auto levelPart = [&] {
        std::istringstream in(d.dump());
        std::string line, out;
        std::getline(in, line);  // "FRAME dump"
        while (std::getline(in, line) && line.find("SettingPanel") == std::string::npos)
            if (line.find("baby_anim") == std::string::npos) out += line + "\n";
        return out;
    };
    std::string before = levelPart();
    for (auto [x, y] : {std::pair{643.f, 693.f}, {281.f, 91.f}, {98.f, 72.f}, {132.f, 108.f}, {464.f, 697.f},
                        {300.f, 350.f}, {536.f, 82.f}, {299.f, 359.f}, {723.f, 144.f}})
        d.drag(x, y, 635, 470, 3);
    tapAt(723, 144);  // the baby in bed, again: the same effects once more
    d.wait(1);
    EXPECT_EQ(level->stateLine(), "step=11 holding=0");
    EXPECT_EQ(levelPart(), before);
}

// ---- Failed drops: the tool goes back, the hint points at it again, the step stays.

namespace {
struct MissRow {
    const char* name;
    int step;
    float x, y;         // where the drag starts (the tool's place)
    const char* image;  // the tool's image after the failure
    int z;
    float homeX, homeY;
    Vec2 hintA, hintB;
    float hintRotation;
};
void PrintTo(const MissRow& r, std::ostream* os) { *os << r.name; }

const MissRow kMisses[] = {
    {"scalpel", 1, 643, 693, "OV_ceaserTool1.png", 0, 643, 693, {516, 702}, {526, 702}, 360},
    {"towel", 2, 281, 91, "lvl16_towelTool.png", 0, 281, 91, {407, 90}, {397, 90}, 180},
    {"sample", 3, 132, 108, "OV_injectionTool.png", 0, 132, 108, {153, 192}, {153, 182}, 90},
    {"bloodTest", 4, 300, 308, "injection3.png", 5, 300, 308, {287, 383}, {287, 393}, 90},
    {"stethoscope", 5, 98, 72, "OV_stethoscopetool.png", 0, 98, 72, {81, 192}, {81, 182}, 90},
    {"baby", 7, 300, 350, nullptr, 0, 0, 0, {439, 390}, {449, 390}, 180},
    {"cloth", 8, 536, 82, "baby_cloth.png", 8, 536, 82, {547, 199}, {547, 209}, 90},
};
}  // namespace

class Level14Miss : public Level14, public ::testing::WithParamInterface<MissRow> {};

TEST_P(Level14Miss, FailedDropSendsTheToolBackAndTheStepStays) {
    const MissRow& row = GetParam();
    playUpTo(row.step);
    Node* tool = row.image ? static_cast<Node*>(d.find([&](Node* n) {
        return dynamic_cast<Sprite*>(n) && n->getPosition() == Vec2(row.x, row.y) && n->isVisible() &&
               n->getBoundingBox().containsPoint({row.x, row.y});
    }))
                           : static_cast<Node*>(baby());
    ASSERT_NE(tool, nullptr);

    dragTo(row.x, row.y, 900, 150);
    EXPECT_EQ(level->stateLine(), "step=" + std::to_string(row.step) + " holding=0");
    expectAt(tool, row.homeX, row.homeY);
    EXPECT_EQ(tool->getLocalZOrder(), row.z);
    if (row.image) {
        EXPECT_EQ(dynamic_cast<Sprite*>(tool)->imageName(), row.image);
    }
    expectHint(row.hintA, row.hintB, row.hintRotation);
    d.wait(5);
    EXPECT_EQ(step(), row.step);

    play(row.step);
    EXPECT_EQ(step(), row.step + 1);
}

INSTANTIATE_TEST_SUITE_P(Level14Steps, Level14Miss, ::testing::ValuesIn(kMisses),
                         [](const auto& info) { return std::string(info.param.name); });

// What a failed drop leaves besides the tool: the stethoscope target stays shown; the baby's
// resting arm goes and the holding arms come back.
TEST_F(Level14, FailedDropsOfTheStethoscopeAndTheBabyRestoreTheirScene) {
    playUpTo(5);
    dragTo(98, 72, 900, 150);
    EXPECT_TRUE(sprite["pink_circle.png"]->isVisible());
    EXPECT_EQ(sprite["OV_stethoscopetool.png"]->getOpacity(), 255);
    play(5);
    EXPECT_FALSE(sprite["pink_circle.png"]->isVisible());
    play(6);
    dragTo(300, 350, 900, 150);
    EXPECT_FALSE(sprite["char1hand.png"]->isVisible());
    EXPECT_TRUE(sprite["OVchar_hand1.png"]->isVisible());
    EXPECT_TRUE(sprite["OVchar_hand2.png"]->isVisible());
    EXPECT_FLOAT_EQ(baby()->getScale(), 1);
    EXPECT_EQ(level->weightLabel()->getString(), "0:00");
}

// Only the point 81 right of and 11 below the finger counts, judged when the finger lifts.
TEST_F(Level14, StethoscopeHearsOnlyWithItsWorkingPointOnTheCircle) {
    playUpTo(5);
    struct Release {
        const char* what;
        Vec2 finger;  // where the finger moves and lifts; (98,72): it never moved
        bool hears;
    };
    const Release releases[] = {
        {"without a move: the working point is where step 4 left it", {98, 72}, false},
        {"the finger itself on the circle", {317, 358}, false},
        {"the working point just off the circle's right edge", {311.5f, 358}, false},
        {"the working point touching the circle's right edge", {311, 358}, true},
    };
    for (const Release& r : releases) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(step(), 5);
        d.down(98, 72);
        if (r.finger != Vec2(98, 72)) d.move(r.finger.x, r.finger.y);
        release(r.finger.x, r.finger.y);
        EXPECT_EQ(holding(), 0);
        d.frames(1);
        EXPECT_EQ(sprite["heart_animation1.png"]->isVisible(), r.hears);
        EXPECT_EQ(sprite["OV_stethoscopetool.png"]->imageName(),
                  r.hears ? "OV_stethoscopeuse.png" : "OV_stethoscopetool.png");
    }
    d.wait(2.4);
    EXPECT_EQ(step(), 6);
}

// The bottles answer a tap: a touch end off them leaves the flag set and nothing happens, and
// the next tap on them fills the syringe.
TEST_F(Level14, BottlesAnswerOnlyATapThatEndsOnThem) {
    playUpTo(6);
    Sprite* syringe = sprite["OV_injectionOnBotl.png"];
    d.drag(464, 697, 700, 300, 4);
    EXPECT_EQ(level->stateLine(), "step=6 holding=1");
    d.wait(1);
    EXPECT_EQ(syringe->imageName(), "OV_injectionOnBotl.png");
    expectAt(syringe, 492, 736);
    tapAt(700, 300);  // nothing picked: no change
    EXPECT_EQ(level->stateLine(), "step=6 holding=1");
    tapAt(464, 697);
    EXPECT_EQ(level->stateLine(), "step=6 holding=0");
    EXPECT_EQ(syringe->imageName(), "injection1.png");
    at(6.0);
    EXPECT_EQ(step(), 7);
}

// With the placeholder sizes the drop target left by step 6 at (639,484) already meets the
// basket target: a bare tap anywhere weighs the baby without carrying it.
TEST_F(Level14, BareTapInStepSevenWeighsTheBaby) {
    playUpTo(7);
    tapAt(100, 600);
    EXPECT_EQ(holding(), 0);
    EXPECT_FLOAT_EQ(baby()->getScale(), 0.8f);
    expectAt(baby(), 313, 131);
    at(0.7);
    EXPECT_EQ(level->weightLabel()->getString(), "3:67");
    at(3.4);
    EXPECT_EQ(step(), 8);
}

// The move and end handlers follow the current step: the baby lifted again during its weighing
// and still held when step 8 begins drags the cloth, and the cloth's drop is judged.
TEST_F(Level14, AFingerStillDownWhenTheStepMovesOnDragsTheNextStepsTool) {
    playUpTo(7);
    dragTo(300, 350, 635, 470);
    at(1.0);
    d.down(700, 500);  // on the baby layer, in the basket
    EXPECT_EQ(holding(), 1);
    at(3.4);
    ASSERT_EQ(step(), 8);
    Sprite* cloth = sprite["baby_cloth.png"];
    d.move(400, 300);
    expectAt(cloth, 400, 300);
    expectAt(baby(), 0, 0);
    d.move(285, 348);
    release(285, 348);
    EXPECT_FALSE(cloth->isVisible());
    EXPECT_TRUE(sprite["bedBaby.png"]->isVisible());
    at(0.4);
    EXPECT_EQ(level->stateLine(), "step=9 holding=0");
}

// The cloth picked again in the 0.4 s before step 9 (its hidden box still lies on the baby) and
// released after step 9 began: nothing is judged, and the taps of steps 9 to 11 still count.
TEST_F(Level14, ClothHeldIntoStepNineStillLetsTheBabyBeFed) {
    playUpTo(8);
    dragTo(536, 82, 285, 348);
    at(0.2);
    d.down(285, 348);
    EXPECT_EQ(holding(), 1);
    at(0.4);
    ASSERT_EQ(step(), 9);
    d.frames(3);
    d.up(285, 348);
    EXPECT_EQ(level->stateLine(), "step=9 holding=0");
    EXPECT_FALSE(sprite["feed.png"]->isVisible());
    for (int s = 9; s <= 11; ++s) play(s);
    EXPECT_TRUE(sprite["babyblink1.png"]->isVisible());
    expectAt(sprite["bedBaby.png"], 723, 144, 0.05f);
}

// ---- Second successes during a chain, and holds across a step change: the counter never goes
// back, and each step begins with its items where they belong.

// The baby lifted again during its weighing drags the drop target; step 8 still begins with the
// cloth's target on the baby.
TEST_F(Level14, BabyLiftedAgainDuringTheWeighingLeavesTheClothsTarget) {
    playUpTo(7);
    dragTo(300, 350, 635, 470);
    at(1.0);
    d.down(700, 500);
    d.move(100, 100);
    d.up(100, 100);  // a failed drop: the baby back in her arms
    at(3.4);
    ASSERT_EQ(step(), 8);
    expectAt(target(), 285, 348);
    play(8);
    EXPECT_EQ(step(), 9);
}

// A second weighing that ends after the cloth was put on: step 9 stays, one baby on screen.
TEST_F(Level14, SecondWeighingEndingInStepNineKeepsTheWrappedBabyAlone) {
    playUpTo(7);
    dragTo(300, 350, 635, 470);
    at(1.5);
    dragTo(700, 500, 635, 470);  // lifted from the basket and weighed again
    ASSERT_FLOAT_EQ(baby()->getScale(), 0.8f);
    d.runUntil([&] { return step() == 8; });
    play(8);
    ASSERT_EQ(step(), 9);
    at(3.5);  // the second weighing's chain has ended
    EXPECT_EQ(step(), 9);
    EXPECT_FALSE(baby()->isVisible());
    EXPECT_TRUE(sprite["bedBaby.png"]->isVisible());
    expectHint({378, 355}, {368, 355}, 180);
}

// A second tap on the returned bottles: its chain ends in step 9 and leaves counter and hint.
TEST_F(Level14, SecondSyringeChainEndingLaterLeavesTheCounter) {
    playUpTo(6);
    tapAt(464, 697);
    uint64_t first = t0;
    at(5.5);
    tapAt(464, 681);  // the bottles, back and grown again
    t0 = first;
    at(6.0);
    ASSERT_EQ(step(), 7);
    play(7);
    play(8);
    ASSERT_EQ(step(), 9);
    at(12.0);  // the second chain has ended
    EXPECT_EQ(step(), 9);
    expectHint({378, 355}, {368, 355}, 180);
    expectAt(sprite["OV_injectionOnBotl.png"], 297, 349, 0.05f);
}

// The towel dropped again on its wipe path: the second wipe ends in step 4 and leaves it.
TEST_F(Level14, SecondWipeEndingInStepFourLeavesTheCounter) {
    playUpTo(2);
    dragTo(281, 91, 317, 358);
    uint64_t first = t0;
    at(1.2);
    Vec2 towel = sprite["lvl16_towelTool.png"]->getPosition();
    dragTo(towel.x, towel.y, 317, 358);
    t0 = first;
    at(1.8);
    ASSERT_EQ(step(), 3);
    play(3);
    ASSERT_EQ(step(), 4);
    d.wait(1.5);
    EXPECT_EQ(step(), 4);
    expectHint({300, 373}, {300, 383}, 90);
    expectAt(sprite["lvl16_towelTool.png"], 281, 91);
}

// Put to bed while the rocking still moves the baby: it stays in the bed.
TEST_F(Level14, BabyPutToBedDuringTheRockingStaysThere) {
    playUpTo(10);
    tapAt(299, 359);
    at(1.6);
    ASSERT_EQ(step(), 11);
    Vec2 p = sprite["bedBaby.png"]->getPosition();
    tapAt(p.x, p.y);
    d.wait(1);
    expectAt(sprite["bedBaby.png"], 723, 144, 0.05f);
    EXPECT_TRUE(sprite["babyblink1.png"]->isVisible());
}

// The scalpel picked again during the cut (its zero box still at its rest place) and held into
// step 2: it comes back on its rest place with its rest image.
TEST_F(Level14, ScalpelHeldThroughTheCutIsBackOnItsPlace) {
    dragTo(643, 693, 371, 309);
    at(1.0);
    d.down(643, 693);
    d.move(500, 500);
    at(4.6);
    ASSERT_EQ(step(), 2);
    Sprite* scalpel = d.findByImage("OV_ceaserTool1.png", level);
    ASSERT_NE(scalpel, nullptr);
    expectAt(scalpel, 643, 693);
    EXPECT_FLOAT_EQ(scalpel->getScale(), 1);
    d.up(500, 500);
}

// The injection picked again at its working place and held into step 4: its drop is judged
// against the tester.
TEST_F(Level14, InjectionHeldIntoStepFourIsJudgedAtTheTester) {
    playUpTo(3);
    dragTo(132, 108, 226, 323);
    at(0.5);
    d.down(300, 308);
    at(1.0);
    ASSERT_EQ(step(), 4);
    d.move(859, 517);
    release(859, 517);
    expectAt(sprite["OV_injectionTool.png"], 939, 467);
    at(3.2);
    EXPECT_EQ(step(), 5);
}

// The bottles tapped again while they rise: the two syringe chains' moves overlap, and still the
// syringe ends at the baby.
TEST_F(Level14, SyringeTappedTwiceQuicklyEndsAtTheBaby) {
    playUpTo(6);
    tapAt(464, 697);
    uint64_t first = t0;
    d.frames(20);
    Vec2 p = sprite["OV_bloodbottles.png"]->getPosition();
    tapAt(p.x, p.y);
    t0 = first;
    at(8.0);
    EXPECT_EQ(step(), 7);
    expectAt(sprite["OV_injectionOnBotl.png"], 297, 349);
}

// The stethoscope held into step 6 taps the bottles while the hint still wiggles: the syringe's
// re-aim leaves one wiggle.
TEST_F(Level14, BottlesTappedByAHeldStethoscopeLeaveOneWiggle) {
    playUpTo(5);
    dragTo(98, 72, 229, 370);
    at(1.0);
    d.down(229, 370);
    at(2.5);
    ASSERT_EQ(step(), 6);
    d.move(464, 697);
    release(464, 697);
    at(6.1);
    ASSERT_EQ(step(), 7);
    EXPECT_EQ(hand()->getNumberOfRunningActions(), 1);
}

// The baby lifted again just before step 8 begins: it begins with the baby in her arms.
TEST_F(Level14, BabyLiftedJustBeforeStepEightIsInHerArms) {
    playUpTo(7);
    dragTo(300, 350, 635, 470);
    at(3.3);
    d.down(100, 600);
    at(3.4);
    ASSERT_EQ(step(), 8);
    EXPECT_FALSE(sprite["char1hand.png"]->isVisible());
    EXPECT_TRUE(sprite["OVchar_hand1.png"]->isVisible());
    EXPECT_EQ(baby()->getLocalZOrder(), 0);
    d.up(100, 600);
}

// The bottles tapped twice in quick succession: the two chains' moves overlap, and still the
// bottles end on their place after step 6.
TEST_F(Level14, BottlesTappedTwiceInQuickSuccessionEndOnTheirPlace) {
    playUpTo(6);
    tapAt(464, 697);
    uint64_t first = t0;
    Vec2 p = sprite["OV_bloodbottles.png"]->getPosition();
    tapAt(p.x, p.y);
    t0 = first;
    at(8.0);
    ASSERT_EQ(step(), 7);
    Sprite* bottles = d.findByImage("OV_bloodbottles.png", level);
    ASSERT_NE(bottles, nullptr);
    expectAt(bottles, 464, 681);
}
