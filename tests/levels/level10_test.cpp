// Level 10, the laundry: played headless as a child plays it, from the title screen to the
// running machine, with the wrong basket, the heap, drops beside her hands, the items on their
// way back to the table and the switch that reacts once.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "engine/particles.h"
#include "levels/laundry/laundry_view.h"
#include "shell/setting_panel.h"
#include "support/level_checks.h"
#include "support/navigation.h"

using namespace engine;

// The step plays, from play_level10.cpp.
namespace play10 {
void play(GameDriver& d, int s);
}  // namespace play10

namespace {

struct Placed {
    const char* image;
    float x, y;
    int z;
    float scale;
    bool visible;
};

class Level10 : public ::testing::Test {
protected:
    void SetUp() override {
        d.start();
        goToLevel(d, 10);
        level = d.layerAs<LaundryView>();
        ASSERT_NE(level, nullptr);
    }

    int state(const std::string& key) const { return stateValue(level->stateLine(), key); }
    int step() const { return state("step"); }
    int holding() const { return state("holding"); }

    Sprite* sprite(const char* image) { return expectSprite(d, image, level); }
    Sprite* hand() { return sprite("handd.png"); }
    Sprite* cloth(int i) { return level->cloth(i); }
    bool white(int i) const { return i % 2 == 1; }

    int particles() {
        int n = 0;
        for (Node* c : level->getChildren()) n += dynamic_cast<ParticleSystem*>(c) != nullptr;
        return n;
    }

    // Sorting from the top of the heap down, each cloth to its basket; then the white clothes,
    // top one first, from the basket at the machine to her hands (play_level10.cpp).
    void sortAll() { play10::play(d, 1); }
    void loadAll() { play10::play(d, 2); }

    static constexpr Vec2 kHome[11] = {{},         {59, 137}, {117, 112}, {73, 130}, {75, 129}, {75, 108},
                                       {133, 129}, {47, 139}, {90, 86},   {134, 101}, {80, 134}};

    GameDriver d{placeholderOptions()};
    LaundryView* level = nullptr;
};

}  // namespace

TEST_F(Level10, ChildPlaysFromTitleToTheRunningMachine) {
    // The scene as it opens.
    EXPECT_EQ(d.sceneClass(), "LaundryView");
    EXPECT_EQ(whichLevel, 10);
    EXPECT_EQ(level->stateLine(), "step=1 holding=0 coloured=0 white=0 machine=0 chosen=0");
    EXPECT_EQ(sett_level10, level->overlay());
    EXPECT_EQ(level->backgroundSprite()->imageName(), "lvl10_bg.png");
    const Placed start[] = {
        {"washing_dumy.png", 549, 432, 9, 1.3f, true},  {"body_lvl10.png", 781, 390, 11, 1, true},
        {"FACE_lvl10.png", 784, 617, 12, 1, true},      {"detergent.png", 113, 397, 0, 1, true},
        {"white_basket.png", 425, 116, 13, 1.2f, true}, {"clred_basket.png", 825, 115, 13, 1.2f, true},
        {"upperwhite.png", 468, 125, 18, 1.2f, true},   {"upper_clred.png", 832, 117, 18, 1.2f, true},
        {"handd.png", 224, 141, 19, 0.6f, true},        {"botl_laundry.png", 110, 552, 0, 1, true},
        {"washing_anim6.png", 442, 445, 10, 1, true},   {"table_pipe.png", 109, 387, 1, 1, true},
        {"Anim_hand1.png", 663, 401, 15, 1, true},      {"transparentDummy.png", 710, 411, 15, 1, true},
        {"botl_anim1.png", 631, 424, 15, 1, false},     {"detergent_anim1.png", 622, 409, 15, 1, false},
        {"off.png", 560, 635, 0, 1, true},              {"TIME-PLET.png", 331, 510, 0, 1, false},
    };
    for (const Placed& p : start) {
        Sprite* s = sprite(p.image);
        ASSERT_NE(s, nullptr);
        expectAt(s, p.x, p.y, p.image == std::string("handd.png") ? 10.f : 0.01f);
        EXPECT_EQ(s->getLocalZOrder(), p.z) << p.image;
        EXPECT_FLOAT_EQ(s->getScale(), p.scale) << p.image;
        EXPECT_EQ(s->isVisible(), p.visible) << p.image;
        EXPECT_EQ(s->getOpacity(), 255) << p.image;
    }
    auto targets = d.findAllByImage("dot.png", level);
    ASSERT_EQ(targets.size(), 2u);
    expectAt(targets[0], 457, 165);
    expectAt(targets[1], 822, 159);
    for (Sprite* t : targets) {
        EXPECT_FALSE(t->isVisible());
        EXPECT_FLOAT_EQ(t->getScale(), 2);
    }
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(cloth(i)->imageName(), "coomon_dressesss" + std::to_string(i) + ".png");
        expectAt(cloth(i), kHome[i].x, kHome[i].y);
        EXPECT_EQ(cloth(i)->getLocalZOrder(), 15);
        EXPECT_EQ(cloth(i)->getTag(), -1);
    }
    expectHint(hand(), {224, 141}, {214, 141}, 180);

    // 1. Sorting, top of the heap first: each cloth is taken while the finger still moves.
    for (int i = 10; i >= 1; --i) {
        SCOPED_TRACE(i);
        Vec2 target = white(i) ? Vec2{457, 165} : Vec2{822, 159};
        d.down(kHome[i].x, kHome[i].y);
        EXPECT_EQ(state("chosen"), i);
        expectHint(hand(), white(i) ? Vec2{463, 294} : Vec2{827, 294}, white(i) ? Vec2{463, 304} : Vec2{827, 304}, 90);
        for (int k = 1; k <= 10 && holding(); ++k)
            d.move(kHome[i].x + (target.x - kHome[i].x) * k / 10, kHome[i].y + (target.y - kHome[i].y) * k / 10);
        EXPECT_EQ(holding(), 0);
        EXPECT_EQ(cloth(i)->getTag(), 10);
        EXPECT_EQ(cloth(i)->getLocalZOrder(), 15);
        d.up(target.x, target.y);
        if (i == 1) break;  // the tenth ends the sorting: see below
        expectAt(cloth(i), white(i) ? 460 : 824, white(i) ? 149 : 158);
        EXPECT_EQ(cloth(i)->getOpacity(), 249);
        expectHint(hand(), {245, 158}, {235, 158}, 180);
    }
    EXPECT_EQ(level->stateLine(), "step=1 holding=0 coloured=5 white=5 machine=0 chosen=1");
    // The tenth cloth ends the sorting: flowers, no hint, the baskets move for 0.8 s.
    EXPECT_EQ(particles(), 1);
    ASSERT_NE(level->particle(), nullptr);
    EXPECT_EQ(level->particle()->plistFile(), "flower.plist");
    EXPECT_EQ(level->particle()->getLocalZOrder(), 22);
    expectAt(level->particle(), 489, 152);
    EXPECT_FALSE(hand()->isVisible());
    d.frames(45);  // 47 of the 48 frames of 0.8 s, with the move's and the touch end's
    EXPECT_EQ(step(), 1);
    d.frames(1);
    EXPECT_EQ(step(), 2);
    expectAt(sprite("clred_basket.png"), 1333, 115);
    expectAt(sprite("upper_clred.png"), 1333, 117);
    expectAt(sprite("white_basket.png"), 670, 116);
    expectAt(sprite("upperwhite.png"), 714, 126);
    const Vec2 after[11] = {{},          {710, 150},  {1333, 112}, {710, 145}, {1333, 129}, {710, 123},
                            {1333, 129}, {710, 154},  {1333, 86},  {710, 116}, {1333, 134}};
    for (int i = 1; i <= 10; ++i) {
        expectAt(cloth(i), after[i].x, after[i].y, 0.05f);
        EXPECT_EQ(cloth(i)->getOpacity(), white(i) ? 255 : 249) << i;
    }
    EXPECT_FALSE(hand()->isVisible());  // re-aimed in this frame's action pass, shown in the next
    d.frames(1);
    expectHint(hand(), {522, 175}, {532, 175}, 360);

    // 2. The white clothes to her hands; her hand takes each into the machine.
    Sprite* motherHand = sprite("Anim_hand1.png");
    for (int i = 9; i >= 1; i -= 2) {
        SCOPED_TRACE(i);
        Vec2 p = cloth(i)->getPosition();
        d.down(p.x, p.y);
        EXPECT_EQ(state("chosen"), i);
        expectHint(hand(), {596, 412}, {606, 412}, 360);
        for (int k = 1; k <= 10 && holding(); ++k) d.move(710, p.y + (411 - p.y) * k / 10);
        EXPECT_EQ(holding(), 0);
        expectAt(cloth(i), 749, 421);
        EXPECT_EQ(cloth(i)->getOpacity(), i == 1 ? 241 : 249);
        EXPECT_EQ(cloth(i)->getLocalZOrder(), 19);
        d.up(710, 411);
        if (i > 1) {
            expectHint(hand(), {452, 168}, {462, 168}, 360);
            Film hand = film(d, motherHand, 108);
            EXPECT_EQ(hand, (Film{{"Anim_hand1.png", 16}, {"Anim_hand2.png", 18}, {"Anim_hand3.png", 18},
                                  {"Anim_hand4.png", 18}, {"Anim_hand5.png", 18}, {"Anim_hand1.png", 20}}));
            expectAt(cloth(i), 539, 389);
            EXPECT_EQ(cloth(i)->getLocalZOrder(), 1);
        }
    }
    // The fifth: flowers again, the hint at the detergent at once, step 4 0.2 s later.
    EXPECT_EQ(state("machine"), 5);
    EXPECT_EQ(particles(), 2);
    expectAt(level->particle(), 489, 152);
    expectHint(hand(), {245, 370}, {235, 370}, 180);
    for (int i = 1; i <= 9; i += 2) EXPECT_EQ(cloth(i)->getOpacity(), 241) << i;
    d.frames(9);  // 11 of the 12 frames of 0.2 s, with the move's and the touch end's
    EXPECT_EQ(step(), 2);
    d.frames(1);
    EXPECT_EQ(step(), 4);
    d.wait(0.7);
    expectAt(cloth(1), 539, 389);
    EXPECT_EQ(cloth(1)->getLocalZOrder(), 1);

    // 4. The detergent onto her hands: she pours it, and it is back on the table after 3 s.
    Sprite* detergent = sprite("detergent.png");
    Sprite* pour = sprite("detergent_anim1.png");
    d.down(113, 397);
    EXPECT_EQ(detergent->getLocalZOrder(), 21);
    expectHint(hand(), {603, 392}, {613, 392}, 360);
    for (int k = 1; k <= 10 && holding(); ++k) d.move(113 + 59.7f * k, 397 + 1.4f * k);
    EXPECT_EQ(holding(), 0);
    EXPECT_FALSE(motherHand->isVisible());
    EXPECT_FALSE(hand()->isVisible());
    d.up(710, 411);
    Film poured = film(d, pour, 100);
    EXPECT_EQ(poured, (Film{{"detergent_anim1.png", 22}, {"detergent_anim2.png", 24}, {"detergent_anim3.png", 24},
                            {"detergent_anim4.png", 24}, {"-", 6}}));
    EXPECT_TRUE(motherHand->isVisible());
    EXPECT_EQ(particles(), 3);
    expectAt(level->particle(), 587, 431);
    EXPECT_FALSE(detergent->isVisible());
    expectAt(detergent, 113, 397);
    EXPECT_EQ(step(), 4);
    d.wait(3 - 102.0 / 60);
    EXPECT_EQ(step(), 5);
    EXPECT_TRUE(detergent->isVisible());
    EXPECT_EQ(detergent->getLocalZOrder(), 0);
    d.frames(1);
    expectHint(hand(), {242, 545}, {232, 545}, 180);

    // 5. The bottle: poured in 1.2 s; the hint then points at the switch.
    Sprite* bottle = sprite("botl_laundry.png");
    Sprite* bottlePour = sprite("botl_anim1.png");
    d.down(110, 552);
    EXPECT_EQ(bottle->getLocalZOrder(), 21);
    for (int k = 1; k <= 10 && holding(); ++k) d.move(110 + 60 * k, 552 - 14.1f * k);
    EXPECT_EQ(holding(), 0);
    d.up(710, 411);
    Film bottleFilm = film(d, bottlePour, 78);
    EXPECT_EQ(bottleFilm,
              (Film{{"botl_anim1.png", 22}, {"botl_anim2.png", 24}, {"botl_anim3.png", 24}, {"-", 8}}));
    EXPECT_EQ(step(), 6);
    EXPECT_TRUE(bottle->isVisible());
    expectAt(bottle, 110, 552);
    EXPECT_EQ(bottle->getLocalZOrder(), 0);
    EXPECT_EQ(particles(), 4);
    expectHint(hand(), {431, 623}, {441, 623}, 360);

    // 6. The switch: the drum turns 2.8 s, the timer 3 s; at 4 s the switch is off again.
    Sprite* sw = sprite("off.png");
    Sprite* drum = sprite("washing_anim6.png");
    Sprite* timer = sprite("TIME-PLET.png");
    d.down(560, 635);
    EXPECT_EQ(sw->getOpacity(), 249);
    EXPECT_FALSE(hand()->isVisible());
    EXPECT_EQ(sw->imageName(), "on.png");
    EXPECT_TRUE(timer->isVisible());
    d.up(560, 635);
    Film washing = film(d, drum, 170);
    // Frame k of the 14 shows from 12k frames after the tap (0.2 s each); the film starts at 2.
    const char* frames[] = {"washing_anim1.png", "washing_anim2.png", "washing_anim3.png", "washing_anim4.png",
                            "washing_anim1.png", "washing_anim2.png", "washing_anim3.png", "washing_anim4.png",
                            "washing_anim4.png", "washing_anim1.png", "washing_anim2.png", "washing_anim3.png",
                            "washing_anim4.png", "washing_anim5.png"};
    Film expectedWash;
    for (int e = 2; e < 172; ++e) {
        std::string f = frames[std::min(e / 12, 13)];
        if (!expectedWash.empty() && expectedWash.back().first == f)
            ++expectedWash.back().second;
        else
            expectedWash.push_back({f, 1});
    }
    EXPECT_EQ(washing, expectedWash);
    EXPECT_EQ(particles(), 5);
    expectAt(level->particle(), 587, 431);
    EXPECT_EQ(timer->imageName(), "clock10.png");
    EXPECT_TRUE(timer->isVisible());
    EXPECT_EQ(sw->imageName(), "on.png");
    d.wait(4 - 172.0 / 60);
    EXPECT_FALSE(timer->isVisible());
    EXPECT_EQ(sw->imageName(), "off.png");
    EXPECT_EQ(drum->imageName(), "washing_anim5.png");

    // The end: a second tap on the switch, and touches on every item, change nothing.
    std::string before = d.dump().substr(d.dump().find('\n'));
    size_t m = d.mark();
    for (auto [x, y] : {std::pair{560.f, 635.f}, {113.f, 397.f}, {110.f, 552.f}, {539.f, 389.f}, {710.f, 150.f}})
        d.drag(x, y, 710, 411, 3);
    EXPECT_EQ(level->stateLine(), "step=6 holding=0 coloured=5 white=5 machine=5 chosen=1");
    size_t touchLogs = 0;
    for (const std::string& l : d.lines("log", m)) touchLogs += l.rfind("Vec2(", 0) == 0;
    EXPECT_EQ(touchLogs, 5u);
    std::string after2 = d.dump().substr(d.dump().find('\n'));
    EXPECT_EQ(before.substr(0, before.find("SettingPanel")), after2.substr(0, after2.find("SettingPanel")));
    EXPECT_EQ(sw->imageName(), "off.png");
}

// ---- Sorting: the wrong basket, a sorted cloth, the heap and a cancelled drag.

TEST_F(Level10, SortingTakesOnlyTheRightBasketAndTheTopUnsortedCloth) {
    // Cloth 10 lies on top of the heap: a touch over 1, 3, 4, 7 and 10 picks 10.
    d.down(80, 134);
    EXPECT_EQ(state("chosen"), 10);
    d.up(80, 134);

    // A coloured cloth over the white target is not taken; released, it goes home at z 19.
    d.drag(80, 134, 457, 165);
    EXPECT_EQ(state("coloured") + state("white"), 0);
    expectAt(cloth(10), 80, 134);
    EXPECT_EQ(cloth(10)->getLocalZOrder(), 19);
    EXPECT_EQ(cloth(10)->getOpacity(), 255);
    expectHint(hand(), {827, 294}, {827, 304}, 90);  // still at the basket the pick chose

    // Sorted, cloth 10 no longer reacts, though it lies in the basket; the next one is 9.
    d.drag(80, 134, 822, 159);
    EXPECT_EQ(state("coloured"), 1);
    d.drag(824, 158, 100, 100);
    expectAt(cloth(10), 824, 158);
    EXPECT_EQ(holding(), 0);
    d.down(80, 134);
    EXPECT_EQ(state("chosen"), 7);  // the highest unsorted one under the finger
    d.move(822, 159);  // white over the coloured target: kept following the finger
    EXPECT_EQ(holding(), 1);
    expectAt(cloth(7), 822, 159);
    d.cancel(822, 159);  // a cancelled drag ends like a released one
    EXPECT_EQ(holding(), 0);
    expectAt(cloth(7), 47, 139);
    EXPECT_EQ(cloth(7)->getLocalZOrder(), 19);

    // A cloth (80 wide) whose box just touches the target's (40 wide at 457) counts.
    d.drag(47, 139, 457 + 20 + 40 + 0.5f, 165, 1);
    EXPECT_EQ(state("white"), 0);
    d.drag(47, 139, 457 + 20 + 40, 165, 1);
    EXPECT_EQ(state("white"), 1);
}

// The sorting ends once, in the move of the tenth delivery; the following 0.8 s pick nothing.
TEST_F(Level10, NoClothReactsWhileTheBasketsMoveAway) {
    for (int i = 10; i >= 2; --i) d.drag(kHome[i].x, kHome[i].y, white(i) ? 457 : 822, white(i) ? 165 : 159);
    EXPECT_EQ(particles(), 0);
    d.drag(59, 137, 457, 165);
    EXPECT_EQ(particles(), 1);
    d.drag(460, 149, 710, 411);
    d.drag(824, 158, 457, 165);
    EXPECT_EQ(level->stateLine(), "step=1 holding=0 coloured=5 white=5 machine=0 chosen=1");
    EXPECT_EQ(particles(), 1);
    d.wait(0.8);
    EXPECT_EQ(step(), 2);
}

// ---- Loading: a drop beside her hands, a cloth on its way into the machine, the used ones.

TEST_F(Level10, ClothesMissingHerHandsLieInTheBasketAndCanBeHandedAgain) {
    sortAll();
    // Dropped away from her hands: into the basket at (698,177), z 13; the hint stays at her hands.
    d.drag(710, 116, 400, 500);
    EXPECT_EQ(level->stateLine(), "step=2 holding=0 coloured=5 white=5 machine=0 chosen=9");
    expectAt(cloth(9), 698, 177);
    EXPECT_EQ(cloth(9)->getLocalZOrder(), 13);
    expectHint(hand(), {596, 412}, {606, 412}, 360);

    // Picked again from there and delivered; the next is picked while it is still on its way.
    d.drag(698, 177, 710, 411);
    EXPECT_EQ(state("machine"), 1);
    d.wait(0.4);
    d.down(710, 154);
    EXPECT_EQ(state("chosen"), 7);
    d.move(600, 300);
    d.wait(0.6);
    expectAt(cloth(9), 539, 389);
    EXPECT_EQ(cloth(9)->getLocalZOrder(), 1);
    expectAt(cloth(7), 600, 300);
    EXPECT_EQ(cloth(7)->getLocalZOrder(), 19);
    d.move(710, 411);
    d.up(710, 411);
    d.wait(1);
    EXPECT_EQ(cloth(7)->getLocalZOrder(), 1);

    // A cloth behind the machine does not react; neither do the coloured ones off the canvas.
    d.drag(539, 389, 710, 411);
    EXPECT_EQ(state("machine"), 2);
    EXPECT_EQ(holding(), 0);
    for (int i = 5; i >= 1; i -= 2) d.drag(cloth(i)->getPositionX(), cloth(i)->getPositionY(), 710, 411);
    EXPECT_EQ(state("machine"), 5);
}

// ---- The detergent and the bottle: released away, dragged about, hidden on their way back.

namespace {
struct PourRow {
    const char* name;
    int step;
    const char* image;
    float x, y;       // home
    int zAfterRelease;
    Vec2 hintA, hintB;  // after a release away from her hands
    float rest;       // seconds hidden after the pour
};
const PourRow kPours[] = {
    {"detergent", 4, "detergent.png", 113, 397, 0, {242, 376}, {232, 376}, 3},
    {"bottle", 5, "botl_laundry.png", 110, 552, 21, {242, 545}, {232, 545}, 1.2f},
};
void PrintTo(const PourRow& r, std::ostream* os) { *os << r.name; }
}  // namespace

class Level10Pour : public Level10, public ::testing::WithParamInterface<PourRow> {};

TEST_P(Level10Pour, ReleasedAwayGoesHomeAndAHiddenItemDoesNotReact) {
    const PourRow& row = GetParam();
    sortAll();
    loadAll();
    if (row.step == 5) {
        d.drag(113, 397, 710, 411);
        d.wait(3);
    }
    ASSERT_EQ(step(), row.step);
    Sprite* item = sprite(row.image);

    // Dragged about without reaching her hands: the hint restarts at her hands on every move.
    d.down(row.x, row.y);
    for (int i = 0; i < 40; ++i) d.move(400 + float(i % 2), 300);
    EXPECT_NEAR(hand()->getPositionX(), 603 + 10.f / 18, 0.01f);
    // Lifted with the finger outside the item's box (no move to there): nothing happens.
    d.up(600, 600);
    EXPECT_EQ(holding(), 1);
    // Lifted on it: home, and the hint points at it.
    d.down(400, 300);
    d.up(400, 300);
    EXPECT_EQ(holding(), 0);
    expectAt(item, row.x, row.y);
    EXPECT_EQ(item->getLocalZOrder(), row.zAfterRelease);
    expectHint(hand(), row.hintA, row.hintB, 180);
    EXPECT_EQ(step(), row.step);

    // Poured; hidden on the table until it is due no more, it cannot be picked again.
    d.drag(row.x, row.y, 710, 411);
    d.frames(1);
    EXPECT_FALSE(item->isVisible());
    d.drag(row.x, row.y, 710, 411);
    EXPECT_EQ(holding(), 0);
    expectAt(item, row.x, row.y);
    d.wait(row.rest);
    EXPECT_EQ(step(), row.step + 1);
    EXPECT_EQ(particles(), 3 + (row.step - 4));
}

INSTANTIATE_TEST_SUITE_P(Level10Steps, Level10Pour, ::testing::ValuesIn(kPours),
                         [](const auto& info) { return std::string(info.param.name); });
