// Level 5, the bath: played headless as a child plays it, from the title screen to the drain,
// with the erase canvas, the rinse counts, the failed drops and the tools whose chains run on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <source_location>

#include "app/globals.h"
#include "levels/bath/bath_view.h"
#include "shell/setting_panel.h"
#include "support/level_checks.h"
#include "support/navigation.h"

using namespace engine;

namespace level5 {  // the whole play, in play_level5.cpp
void paint(GameDriver& d);
int rub(GameDriver& d, float x, float y, int moves);
void act(GameDriver& d, int s);
bool play(GameDriver& d, int s);
}  // namespace level5

namespace {

constexpr Vec2 kShowerHome{82, 528};
constexpr Vec2 kHead{245, 654};  // the head drop target
constexpr Vec2 kBath{685, 325};  // the bath drop target

class Level5 : public ::testing::Test {
protected:
    void SetUp() override {
        d.start();
        goToLevel(d, 5);  // PLAY, next page, level 5 (page 2, slot 1)
        level = d.layerAs<BathView>();
        ASSERT_NE(level, nullptr);
        for (const char* image :
             {"FLOWER-PLET_THUMB.png", "bottle_thumb.png", "BRUSH_THUMB.png", "showr_thumb.png", "CUP_THUMB.png",
              "hand_on_stomatch.png", "shampoo_thumb.png", "hair_dryer1.png", "lyr5_btn.png", "handd.png", "FACE5.png",
              "facemask.png", "stomatchmask.png", "hair_bubble.png", "clk1.png", "maskhand1.png", "maskhand2.png"})
            sprite[image] = d.findByImage(image, level);
        for (Sprite* s : d.findAllByImage("transparentDummy.png", level))
            if (s->getPosition() == Vec2(851, 74)) hitBox = s;
        dots = d.findAllByImage("dot.png", level);
        for (int i = 1; i <= 9; ++i) petals.push_back(d.findByImage("flwr" + std::to_string(i) + ".png", level));
    }

    int state(const std::string& key) const { return stateValue(level->stateLine(), key); }
    int step() const { return state("step"); }
    int holding() const { return state("holding"); }

    Sprite* hand() { return sprite["handd.png"]; }
    Sprite* shower() { return sprite["showr_thumb.png"]; }

    void paint() { level5::paint(d); }
    int rub(float x, float y, int moves = 1000) { return level5::rub(d, x, y, moves); }
    void act(int s) { level5::act(d, s); }
    void play(int s) { ASSERT_TRUE(level5::play(d, s)) << "step " << s; }
    void playUpTo(int s) {
        for (int i = 1; i < s; ++i) play(i);
        ASSERT_EQ(step(), s);
    }

    // The hint hand shown and wiggling between A and B, with its rotation (360 looks like 0) and flip.
    void expectHint(Vec2 a, Vec2 b, float rotation, bool flipped,
                    std::source_location at = std::source_location::current()) {
        SCOPED_TRACE(::testing::Message() << "hint checked at line " << at.line());
        ::expectHint(hand(), a, b, rotation);
        EXPECT_GT(hand()->getNumberOfRunningActions(), 0);
        EXPECT_EQ(hand()->isFlippedX(), flipped);
    }
    void expectHintHidden(std::source_location at = std::source_location::current()) {
        SCOPED_TRACE(::testing::Message() << "hint checked at line " << at.line());
        EXPECT_FALSE(hand()->isVisible());
        EXPECT_EQ(hand()->getNumberOfRunningActions(), 0);
    }

    // The erase canvas's alpha over a design point.
    int canvasAlpha(int x, int y) const {
        const Image& img = level->eraseCanvas()->image();
        return img.at(x, img.height - 1 - y)[3];
    }
    int opaqueCanvasPixels() const {
        const Image& img = level->eraseCanvas()->image();
        int n = 0;
        for (size_t i = 3; i < img.pixels.size(); i += 4) n += img.pixels[i] != 0;
        return n;
    }

    GameDriver d{placeholderOptions()};
    BathView* level = nullptr;
    std::map<std::string, Sprite*> sprite;
    Sprite* hitBox = nullptr;
    std::vector<Sprite*> dots;
    std::vector<Sprite*> petals;  // 0-based here: petals[0] is petal 1
};

const Vec2 kPetalSpots[] = {{331, 302}, {409, 264}, {492, 223}, {549, 277}, {575, 235},
                            {611, 214}, {703, 254}, {705, 208}, {749, 230}};

struct Placed {
    const char* image;
    float x, y;
    int z;
    float scale;
    bool visible;
    int opacity;
};

}  // namespace

TEST_F(Level5, ChildPlaysFromTitleToTheEnd) {
    // ---- The scene as it opens: every child in drawing order, with its place and state.
    EXPECT_EQ(d.sceneClass(), "BathView");
    EXPECT_EQ(whichLevel, 5);
    EXPECT_EQ(sett_level5, level->overlay());
    EXPECT_EQ(level->stateLine(), "step=1 holding=0 dots=0 rub=1 busy=0");
    const Placed start[] = {
        {"BACKGRND_LVL5.png", 512, 384, 0, 1, true, 255},   {"LEGLVL5.png", 685, 325, 0, 1, false, 255},
        {"transparentDummy.png", 245, 654, 0, 1, true, 255}, {"transparentDummy.png", 851, 74, 0, 1, true, 255},
        {"FACE5.png", 256, 570, 1, 1, true, 255},           {"facemask.png", 247, 578, 1, 1, false, 255},
        {"", 512, 384, 2, 1, true, 255},  // the erase canvas
        {"FLOWER-PLET_THUMB.png", 174, 212, 5, 1.3f, true, 255},
        {"shampoo_thumb.png", 923, 513, 5, 1, true, 255},   {"hair_dryer1.png", 809, 482, 5, 1, true, 255},
        {"CUP_THUMB.png", 91, 277, 5, 1.3f, true, 255},     {"flwr1.png", 881, 318, 5, 1, false, 255},
        {"flwr2.png", 881, 318, 5, 1, false, 255},          {"flwr3.png", 881, 318, 5, 1, false, 255},
        {"flwr4.png", 881, 318, 5, 1, false, 255},          {"flwr5.png", 881, 318, 5, 1, false, 255},
        {"flwr6.png", 881, 318, 5, 1, false, 255},          {"flwr7.png", 881, 318, 5, 1, false, 255},
        {"flwr8.png", 881, 318, 5, 1, false, 255},          {"flwr9.png", 881, 318, 5, 1, false, 255},
        {"bottle_thumb.png", 700, 515, 5, 1, true, 255},    {"transparentDummy.png", 360, 378, 5, 1, true, 255},
        {"stomatchmask.png", 364, 372, 11, 1, true, 0},     {"BRUSH_THUMB.png", 59, 193, 12, 1, true, 255},
        {"clk1.png", 788, 511, 12, 1, false, 255},          {"hair_bubble.png", 263, 595, 12, 1, true, 0},
        {"hand_on_stomatch.png", 115, 337, 12, 1, false, 255}, {"lyr5_btn.png", 506, 130, 12, 1.2f, false, 255},
        {"maskhand1.png", 345, 346, 13, 1, false, 255},     {"maskhand2.png", 406, 390, 13, 1, false, 255},
        {"dot.png", 243, 627, 13, 0.5f, false, 255},        {"dot.png", 224, 567, 13, 0.5f, false, 255},
        {"dot.png", 273, 564, 13, 0.5f, false, 255},        {"showr_thumb.png", 82, 528, 15, 1, true, 255},
        {"handd.png", 326, 215, 15, 0.6f, true, 255},
    };
    const auto& children = level->getChildren();
    ASSERT_EQ(children.size(), std::size(start) + 1);  // and the overlay
    for (size_t i = 0; i < std::size(start); ++i) {
        const Placed& p = start[i];
        SCOPED_TRACE(std::to_string(i) + " " + p.image);
        Node* n = children[i];
        if (*p.image) {
            auto* s = dynamic_cast<Sprite*>(n);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->imageName(), p.image);
        } else {
            EXPECT_EQ(n, level->eraseCanvas());
            EXPECT_EQ(n->getContentSize(), Size(1024, 768));
            EXPECT_EQ(opaqueCanvasPixels(), 0);
        }
        expectAt(n, p.x, p.y, p.image == std::string("handd.png") ? 20.f : 0.01f);
        EXPECT_EQ(n->getLocalZOrder(), p.z);
        EXPECT_FLOAT_EQ(n->getScaleX(), p.scale);
        EXPECT_EQ(n->isVisible(), p.visible);
        EXPECT_EQ(n->getOpacity(), p.opacity);
    }
    EXPECT_EQ(children.back(), level->overlay());
    expectHint({326, 215}, {306, 215}, 0, true);

    // ---- 1. The bowl onto the bath: the petals fly from where it lands; 1.2 s later it is empty.
    Sprite* bowl = sprite["FLOWER-PLET_THUMB.png"];
    d.down(174, 212);
    EXPECT_EQ(holding(), 1);
    d.move(500, 300);
    expectAt(bowl, 500, 300);
    expectHint({794, 280}, {784, 280}, 0, true);
    d.move(kBath.x, kBath.y);
    d.up(kBath.x, kBath.y);
    EXPECT_EQ(level->stateLine(), "step=1 holding=0 dots=0 rub=1 busy=1");
    expectAt(bowl, 881, 318);
    expectHintHidden();
    d.wait(1.0);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_TRUE(petals[i]->isVisible()) << i + 1;
        expectAt(petals[i], kPetalSpots[i].x, kPetalSpots[i].y, 0.01f);
    }
    d.wait(0.2);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(bowl->imageName(), "empty_PLET.png");
    EXPECT_FLOAT_EQ(bowl->getScale(), 0.8f);
    EXPECT_EQ(bowl->getOpacity(), 249);
    expectHint({640, 498}, {630, 498}, 0, false);
    d.wait(0.3);
    expectAt(bowl, 183, 231);

    // ---- 2. The oil: the bottle pours at the bath for 2 s and comes home.
    Sprite* bottle = sprite["bottle_thumb.png"];
    d.drag(700, 515, kBath.x, kBath.y);
    EXPECT_EQ(holding(), 0);
    expectHintHidden();
    d.wait(0.2);
    expectAt(bottle, 818, 298);
    d.wait(0.8);
    EXPECT_EQ(bottle->imageName(), "botl1 animation.png");
    d.wait(1.0);
    EXPECT_EQ(bottle->imageName(), "bottle_thumb.png");
    EXPECT_EQ(step(), 2);
    d.wait(0.4);
    EXPECT_EQ(step(), 3);
    expectAt(bottle, 700, 515);
    EXPECT_EQ(bottle->getOpacity(), 255);
    expectHint({84, 208}, {74, 208}, 0, true);

    // ---- 3. The brush: the canvas copies the scene, the brush erases it, three dots finish.
    Sprite* brush = sprite["BRUSH_THUMB.png"];
    Sprite* mask = sprite["facemask.png"];
    d.down(59, 193);
    EXPECT_TRUE(mask->isVisible());
    EXPECT_GT(canvasAlpha(600, 100), 0);  // the background's copy
    EXPECT_GT(canvasAlpha(256, 570), 0);  // the face's copy over the mask
    expectHint({140, 554}, {150, 554}, 0, false);
    d.move(243, 627);
    expectAt(brush, 243, 627);
    expectAt(hitBox, 243, 627);
    EXPECT_EQ(canvasAlpha(243, 647), 0);  // erased 20 above the finger
    EXPECT_EQ(state("dots"), 1);
    d.move(224, 567);
    EXPECT_EQ(state("dots"), 2);
    d.move(273, 564);
    EXPECT_EQ(level->stateLine(), "step=4 holding=0 dots=0 rub=1 busy=0");
    EXPECT_EQ(opaqueCanvasPixels(), 0);
    for (Sprite* dot : dots) EXPECT_EQ(dot->getOpacity(), 200);
    EXPECT_TRUE(mask->isVisible());
    EXPECT_EQ(mask->getOpacity(), 255);
    EXPECT_EQ(brush->getOpacity(), 249);
    expectHint({156, 520}, {146, 520}, 0, true);
    d.up(273, 564);
    d.wait(0.5);
    expectAt(brush, 59, 193);

    // ---- 4. The shower rinses the face mask: 16 rubbing events.
    d.down(kShowerHome.x, kShowerHome.y);
    EXPECT_EQ(shower()->imageName(), "showe_anim.png");
    expectHint({156, 571}, {146, 571}, 0, false);
    d.move(247, 578);
    EXPECT_EQ(mask->getOpacity(), 245);
    expectHintHidden();
    for (int i = 0; i < 15; ++i) d.move(247 + float(i % 2) * 10, 578);
    EXPECT_EQ(step(), 5);
    EXPECT_EQ(mask->getOpacity(), 0);
    EXPECT_EQ(shower()->imageName(), "showr_thumb.png");
    expectAt(shower(), 82, 528);
    EXPECT_EQ(shower()->getOpacity(), 249);
    expectHint({73, 400}, {73, 390}, 90, false);
    d.up(257, 578);

    // ---- 5. The cup: the hand carries the mask to the belly; two hands massage it in.
    Sprite* bellyHand = sprite["hand_on_stomatch.png"];
    Sprite* bellyMask = sprite["stomatchmask.png"];
    d.down(91, 277);
    EXPECT_TRUE(bellyHand->isVisible());
    expectAt(bellyHand, 115, 337);
    expectHint({265, 355}, {275, 355}, 180, true);
    d.move(360, 378);
    d.up(360, 378);
    EXPECT_EQ(level->stateLine(), "step=6 holding=0 dots=0 rub=1 busy=0");
    EXPECT_FALSE(bellyHand->isVisible());
    EXPECT_EQ(sprite["CUP_THUMB.png"]->getOpacity(), 249);
    EXPECT_EQ(shower()->getOpacity(), 255);
    EXPECT_TRUE(sprite["maskhand1.png"]->isVisible());
    EXPECT_TRUE(sprite["maskhand2.png"]->isVisible());
    EXPECT_FALSE(hand()->isVisible());  // the hint waits for the massage
    d.frames(17);  // 0.3 s after the drop
    expectAt(sprite["maskhand1.png"], 335, 346);
    expectAt(sprite["maskhand2.png"], 416, 390);
    d.wait(2.0);
    EXPECT_EQ(bellyMask->getOpacity(), 255);
    EXPECT_TRUE(sprite["maskhand1.png"]->isVisible());
    d.wait(0.1);
    EXPECT_FALSE(sprite["maskhand1.png"]->isVisible());
    EXPECT_FALSE(sprite["maskhand2.png"]->isVisible());
    expectHint({156, 520}, {146, 520}, 180, false);

    // ---- 6. The belly mask rinsed off: 32 events.
    EXPECT_EQ(rub(364, 372), 32);
    EXPECT_EQ(step(), 7);
    EXPECT_EQ(bellyMask->getOpacity(), 0);
    expectHint({156, 520}, {146, 520}, 360, true);

    // ---- 7. The face rinsed: 110 events over the face.
    EXPECT_EQ(rub(256, 570), 110);
    EXPECT_EQ(level->stateLine(), "step=8 holding=0 dots=0 rub=0 busy=0");
    expectHint({850, 508}, {860, 508}, 360, false);

    // ---- 8. The shampoo: it pours on the head, the foam comes and two hands massage it.
    Sprite* shampoo = sprite["shampoo_thumb.png"];
    Sprite* foam = sprite["hair_bubble.png"];
    d.drag(923, 513, kHead.x, kHead.y);
    EXPECT_EQ(holding(), 0);
    expectAt(shampoo, 275, 694);
    expectHint({366, 640}, {356, 640}, 180, false);
    d.wait(1.3);
    EXPECT_EQ(shampoo->imageName(), "shampoo_anim13.png");
    d.frames(100);
    expectHint({366, 640}, {356, 640}, 180, false);
    d.frames(1);  // 3 s after the drop: the foam and the massaging hands
    expectHintHidden();
    expectAt(sprite["maskhand1.png"], 222, 622);
    expectAt(sprite["maskhand2.png"], 286, 651);
    EXPECT_TRUE(sprite["maskhand1.png"]->isVisible());
    EXPECT_TRUE(sprite["maskhand2.png"]->isVisible());
    EXPECT_EQ(foam->getOpacity(), 0);
    d.frames(1);
    EXPECT_GT(foam->getOpacity(), 0);
    d.wait(1.1);
    EXPECT_EQ(shampoo->imageName(), "shampoo_thumb.png");
    expectAt(shampoo, 923, 513);
    EXPECT_EQ(step(), 8);
    d.wait(1.5);
    EXPECT_EQ(level->stateLine(), "step=9 holding=0 dots=0 rub=0 busy=0");
    EXPECT_EQ(foam->getOpacity(), 255);
    EXPECT_FALSE(sprite["maskhand2.png"]->isVisible());
    EXPECT_EQ(shampoo->getOpacity(), 255);
    expectHint({156, 520}, {146, 520}, 360, true);

    // ---- 9. The foam rinsed out: 32 events.
    EXPECT_EQ(rub(263, 595), 32);
    EXPECT_EQ(step(), 10);
    EXPECT_EQ(foam->getOpacity(), 0);
    expectHint({711, 504}, {721, 504}, 180, true);

    // ---- 10. The hair dryer at the head blows for 1.8 s and comes home.
    Sprite* dryer = sprite["hair_dryer1.png"];
    d.drag(809, 482, kHead.x, kHead.y);
    expectHintHidden();
    d.wait(0.1);
    expectAt(dryer, 390, 621);
    d.wait(1.0);
    EXPECT_EQ(dryer->imageName(), "hair_dryer2.png");
    d.frames(160);
    EXPECT_EQ(step(), 10);
    d.frames(1);  // 3.8 s after the drop
    EXPECT_EQ(level->stateLine(), "step=11 holding=0 dots=0 rub=0 busy=0");
    EXPECT_EQ(dryer->imageName(), "hair_dryer1.png");
    expectAt(dryer, 809, 482);
    EXPECT_EQ(dryer->getOpacity(), 255);
    d.frames(1);  // the re-aimed hand shows on the next frame
    expectHint({399, 139}, {411, 139}, 180, true);

    // ---- 11. A tap where the hidden drain button lies: the clock runs, the petals drain away.
    Sprite* button = sprite["lyr5_btn.png"];
    Sprite* clock = sprite["clk1.png"];
    EXPECT_FALSE(button->isVisible());
    d.tap(450, 100);  // inside its box, away from its centre
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->getOpacity(), 249);
    EXPECT_EQ(holding(), 0);
    expectHintHidden();
    d.frames(34);  // 0.6 s after the tap
    EXPECT_FALSE(clock->isVisible());
    for (Sprite* p : petals) expectAt(p, 728, 257);
    d.frames(23);
    EXPECT_FALSE(clock->isVisible());
    d.frames(1);  // 1 s
    EXPECT_TRUE(clock->isVisible());
    d.frames(6);  // 1.1 s
    for (Sprite* p : petals) EXPECT_FLOAT_EQ(p->getScale(), 0);
    std::vector<std::string> faces;
    for (int i = 0; i < 200; ++i, d.frames(1))
        if (faces.empty() || faces.back() != clock->imageName()) faces.push_back(clock->imageName());
    EXPECT_EQ(faces, (std::vector<std::string>{"clk1.png", "clk2.png", "clk3.png", "clk4.png", "clk5.png", "clk6.png",
                                               "clk7.png", "clk8.png", "clk9.png"}));
    EXPECT_FLOAT_EQ(clock->getScale(), 0);

    // The end: the drain answers once, and nothing else reacts but the touch log.
    EXPECT_EQ(level->stateLine(), "step=11 holding=0 dots=0 rub=0 busy=0");
    std::string before = d.dump().substr(d.dump().find('\n'));
    size_t m = d.mark();
    d.tap(506, 130);
    for (Vec2 p : {Vec2{174, 212}, {700, 515}, {59, 193}, kShowerHome, {91, 277}, {923, 513}, {809, 482}})
        d.drag(p.x, p.y, kHead.x, kHead.y, 3);
    EXPECT_EQ(level->stateLine(), "step=11 holding=0 dots=0 rub=0 busy=0");
    EXPECT_EQ(d.lines("log", m).size(), 8u);
    std::string after = d.dump().substr(d.dump().find('\n'));
    EXPECT_EQ(before.substr(0, before.find("SettingPanel")), after.substr(0, after.find("SettingPanel")));

    // Every image the level named was found.
    for (const std::string& l : d.lines("log")) EXPECT_EQ(l.find("missing asset"), std::string::npos) << l;
}

// ---- Picks: only the due tool, only above opacity 250, never while something is held.

TEST_F(Level5, PicksOnlyTheDueToolAboveTheUsedMarker) {
    // Tools not due, dropped where they would belong, change nothing.
    d.drag(700, 515, kBath.x, kBath.y);
    d.drag(923, 513, kHead.x, kHead.y);
    d.tap(506, 130);
    EXPECT_EQ(level->stateLine(), "step=1 holding=0 dots=0 rub=1 busy=0");
    expectAt(sprite["bottle_thumb.png"], 700, 515);
    expectAt(sprite["shampoo_thumb.png"], 923, 513);
    EXPECT_EQ(sprite["lyr5_btn.png"]->getOpacity(), 255);

    Sprite* bowl = sprite["FLOWER-PLET_THUMB.png"];
    for (auto [opacity, picks] : {std::pair{249, false}, {250, false}, {251, true}}) {
        SCOPED_TRACE(opacity);
        bowl->setOpacity(opacity);
        d.down(174, 212);
        EXPECT_EQ(holding(), picks ? 1 : 0);
        d.move(400, 600);
        expectAt(bowl, picks ? 400 : 174, picks ? 600 : 212);
        d.up(400, 600);  // a miss: the bowl goes home
        expectAt(bowl, 174, 212);
        if (picks) {
            EXPECT_EQ(holding(), 1);
            // While held, a new touch on another tool picks nothing: its moves drag the bowl.
            d.down(700, 515);
            d.move(710, 520);
            expectAt(bowl, 710, 520);
            expectAt(sprite["bottle_thumb.png"], 700, 515);
            d.up(710, 520);
        }
    }
}

// ---- Failed drops: home at once and the hint points at the tool; the flag stays set but in step 5.

namespace {
struct MissRow {
    const char* name;
    int step;
    const char* image;
    Vec2 home;
    Vec2 hintA, hintB;
    float rotation;
    bool flipped;
    int holdingAfter;
};

const MissRow kMisses[] = {
    {"bowl", 1, "FLOWER-PLET_THUMB.png", {174, 212}, {326, 215}, {306, 215}, 0, true, 1},
    {"bottle", 2, "bottle_thumb.png", {700, 515}, {630, 515}, {640, 515}, 0, false, 1},
    {"bellyHand", 5, "hand_on_stomatch.png", {91, 277}, {73, 400}, {73, 390}, 270, true, 0},
    {"shampoo", 8, "shampoo_thumb.png", {923, 513}, {850, 508}, {860, 508}, 360, false, 1},
    {"dryer", 10, "hair_dryer1.png", {809, 482}, {711, 504}, {721, 504}, 180, true, 1},
};
void PrintTo(const MissRow& r, std::ostream* os) { *os << r.name; }
}  // namespace

class Level5Miss : public Level5, public ::testing::WithParamInterface<MissRow> {};

TEST_P(Level5Miss, FailedDropGoesHomeAndTheNextPlayStillWorks) {
    const MissRow& row = GetParam();
    playUpTo(row.step);
    Sprite* tool = sprite[row.image];
    d.drag(row.home.x, row.home.y, 560, 160);
    EXPECT_EQ(step(), row.step);
    EXPECT_EQ(holding(), row.holdingAfter);
    expectHint(row.hintA, row.hintB, row.rotation, row.flipped);
    if (row.step == 5) {  // the hand stays where it was dropped, hidden
        expectAt(tool, 560, 160);
        EXPECT_FALSE(tool->isVisible());
        d.down(91, 277);
        EXPECT_TRUE(tool->isVisible());
        expectAt(tool, 560, 160);
        d.up(91, 277);  // released there: a miss again
        EXPECT_EQ(step(), 5);
    } else {
        expectAt(tool, row.home.x, row.home.y);
        EXPECT_EQ(tool->getOpacity(), 255);
        d.tap(row.home.x, row.home.y);  // a tap without a move is judged at home: a miss
        EXPECT_EQ(step(), row.step);
    }
    play(row.step);
    EXPECT_EQ(step(), row.step + 1);
}

INSTANTIATE_TEST_SUITE_P(Level5Steps, Level5Miss, ::testing::ValuesIn(kMisses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Level5, BathDropCountsWhenTheBoxesJustTouch) {
    // The bowl is 130 wide at scale 1.3; the bath's box begins at x 505.
    d.drag(174, 212, 439.9f, 325);
    EXPECT_EQ(state("busy"), 0);
    d.drag(174, 212, 440, 325);
    EXPECT_EQ(state("busy"), 1);
}

// ---- Step 3: the erase canvas and the checkpoint dots.

TEST_F(Level5, BrushErasesItsTrailAndFinishesAtTheThirdDistinctDot) {
    playUpTo(3);
    d.down(59, 193);
    const int copied = opaqueCanvasPixels();
    EXPECT_EQ(copied, 1024 * 768);  // the whole background is in the copy

    // Off the mask's box: the brush follows, nothing is erased and no dot is tested.
    d.move(243, 450);
    expectAt(sprite["BRUSH_THUMB.png"], 243, 450);
    EXPECT_EQ(level->erasers().size(), 0u);
    EXPECT_EQ(opaqueCanvasPixels(), copied);

    // Onto dot 1 from 177 units below: one eraser per unit, from the finger back along the trail.
    d.platform().scriptRandom({725});
    d.move(243, 627);
    ASSERT_EQ(level->erasers().size(), 177u);
    expectAt(level->erasers().at(0), 243, 647);
    expectAt(level->erasers().at(176), 243, 471);
    EXPECT_FLOAT_EQ(level->erasers().at(0)->getRotation(), 5);
    EXPECT_EQ(level->erasers().at(0)->getBlendFunc(), (BlendFunc{gl::SRC_ALPHA, gl::ZERO}));
    EXPECT_EQ(level->erasers().at(0)->getParent(), nullptr);
    for (int y : {471, 560, 647}) EXPECT_EQ(canvasAlpha(243, y), 0) << y;
    EXPECT_GT(canvasAlpha(300, 560), 0);
    EXPECT_EQ(state("dots"), 1);

    // What the screen shows: where erased, the canvas adds nothing; elsewhere the copy covers.
    auto pixel = [&](int x, int y) {
        Image img = d.renderFrame();
        const uint8_t* p = img.at(x, img.height - 1 - y);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    auto withoutCanvas = [&](int x, int y) {
        level->eraseCanvas()->setVisible(false);
        auto p = pixel(x, y);
        level->eraseCanvas()->setVisible(true);
        return p;
    };
    EXPECT_EQ(pixel(243, 600), withoutCanvas(243, 600));
    EXPECT_NE(pixel(300, 560), withoutCanvas(300, 560));

    // A move with no travel makes no erasers but still tests the dots; dot 1 counts once.
    d.move(243, 627);
    EXPECT_EQ(level->erasers().size(), 0u);
    EXPECT_EQ(state("dots"), 1);

    // Released: the brush jumps home, the holes and the dot stay; the next touch needs no pick.
    d.up(243, 627);
    EXPECT_EQ(holding(), 1);
    expectAt(sprite["BRUSH_THUMB.png"], 59, 193);
    expectHint({118, 178}, {108, 178}, 0, true);
    EXPECT_EQ(canvasAlpha(243, 600), 0);
    d.down(600, 100);
    d.move(600, 100);
    expectAt(sprite["BRUSH_THUMB.png"], 600, 100);
    d.move(224, 567);
    EXPECT_EQ(level->erasers().size(), 600u);  // back to where this touch was before
    EXPECT_EQ(state("dots"), 2);
    d.move(243, 627);
    EXPECT_EQ(state("dots"), 2);
    EXPECT_EQ(step(), 3);
    d.move(273, 564);  // the third distinct dot, with most of the face still unerased
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(opaqueCanvasPixels(), 0);
    d.up(273, 564);
    EXPECT_EQ(holding(), 0);
}

// ---- The rinses: events over the target count, a release keeps the progress.

namespace {
struct RinseRow {
    const char* name;
    int step;
    Vec2 over;             // where the shower rubs
    int events;            // rubbing events to the end
    const char* target;    // measured by opacity; null: the rub counter
    int perEvent;
    Vec2 hintA, hintB;     // after the end
    float rotation;
    bool flipped;
};

const RinseRow kRinses[] = {
    {"faceMask", 4, {247, 578}, 16, "facemask.png", 10, {73, 400}, {73, 390}, 90, false},
    {"bellyMask", 6, {364, 372}, 32, "stomatchmask.png", 5, {156, 520}, {146, 520}, 360, true},
    {"face", 7, {256, 570}, 110, nullptr, 1, {850, 508}, {860, 508}, 360, false},
    {"foam", 9, {263, 595}, 32, "hair_bubble.png", 5, {711, 504}, {721, 504}, 180, true},
};
void PrintTo(const RinseRow& r, std::ostream* os) { *os << r.name; }
}  // namespace

class Level5Rinse : public Level5, public ::testing::WithParamInterface<RinseRow> {};

TEST_P(Level5Rinse, EndsAtItsEventCountAndAReleaseKeepsTheProgress) {
    const RinseRow& row = GetParam();
    playUpTo(row.step);
    Sprite* target = row.target ? sprite[row.target] : nullptr;
    auto progress = [&] { return target ? 255 - target->getOpacity() : state("rub") - 1; };

    // Off the target the shower moves with its hit box and the hint wiggles on.
    d.down(kShowerHome.x, kShowerHome.y);
    d.move(600, 150);
    expectAt(shower(), 600, 150);
    expectAt(hitBox, 600, 150);
    EXPECT_TRUE(hand()->isVisible());
    EXPECT_EQ(progress(), 0);

    // All but one event, a move off the target, then a release.
    for (int i = 0; i < row.events - 1; ++i) d.move(row.over.x + float(i % 2) * 10, row.over.y);
    EXPECT_EQ(progress(), (row.events - 1) * row.perEvent);
    expectHintHidden();
    d.move(600, 150);
    expectHintHidden();
    d.up(600, 150);
    EXPECT_EQ(step(), row.step);
    EXPECT_EQ(holding(), 0);
    EXPECT_EQ(shower()->imageName(), "showr_thumb.png");
    expectAt(shower(), kShowerHome.x, kShowerHome.y);
    expectHint({156, 520}, {146, 520}, hand()->getRotation(), true);

    // Picked again, the last event ends it.
    EXPECT_EQ(rub(row.over.x, row.over.y), 1);
    EXPECT_EQ(step(), row.step + 1);
    EXPECT_EQ(holding(), 0);
    EXPECT_EQ(target ? target->getOpacity() : state("rub"), 0);
    expectAt(shower(), kShowerHome.x, kShowerHome.y);
    EXPECT_EQ(shower()->getOpacity(), row.step == 4 ? 249 : 255);
    expectHint(row.hintA, row.hintB, row.rotation, row.flipped);
}

INSTANTIATE_TEST_SUITE_P(Level5Steps, Level5Rinse, ::testing::ValuesIn(kRinses),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A tool whose success chain still runs is not picked again.

namespace {
struct ChainRow {
    const char* name;
    int step;
    const char* image;
    double after;  // seconds after the drop
    Vec2 touch;    // where the tool then is
};

const ChainRow kChains[] = {
    {"bowlInTheBath", 1, "FLOWER-PLET_THUMB.png", 0.5, {881, 318}},
    {"bottlePouring", 2, "botl1 animation.png", 1.1, {818, 298}},
    {"shampooOnTheHead", 8, "shampoo_anim10.png", 1.1, {275, 694}},
    {"shampooHomeBeforeTheFoamEnds", 8, "shampoo_thumb.png", 4.5, {923, 513}},
    {"dryerBlowing", 10, "hair_dryer2.png", 1.1, {390, 621}},
};
void PrintTo(const ChainRow& r, std::ostream* os) { *os << r.name; }
}  // namespace

class Level5Chain : public Level5, public ::testing::WithParamInterface<ChainRow> {};

TEST_P(Level5Chain, TouchingTheToolDuringItsChainChangesNothing) {
    const ChainRow& row = GetParam();
    playUpTo(row.step);
    act(row.step);
    d.wait(row.after);
    Sprite* tool = d.findByImage(row.image, level);
    ASSERT_NE(tool, nullptr);
    expectAt(tool, row.touch.x, row.touch.y);
    d.drag(row.touch.x, row.touch.y, 560, 160);
    EXPECT_EQ(holding(), 0);
    EXPECT_EQ(step(), row.step);
    expectAt(tool, row.touch.x, row.touch.y, 0.01f);
    ASSERT_TRUE(d.runUntil([&] { return step() == row.step + 1; }, 600));
    EXPECT_EQ(holding(), 0);
    for (int s = row.step + 1; s <= 11; ++s) play(s);
    EXPECT_EQ(sprite["lyr5_btn.png"]->getOpacity(), 249);  // the drain answered
    d.wait(4);
    EXPECT_EQ(step(), 11);
    EXPECT_EQ(sprite["hair_bubble.png"]->getOpacity(), 0);
    const std::pair<const char*, Vec2> homes[] = {{"empty_PLET.png", {183, 231}},
                                                  {"bottle_thumb.png", {700, 515}},
                                                  {"shampoo_thumb.png", {923, 513}},
                                                  {"hair_dryer1.png", {809, 482}}};
    for (auto& [image, place] : homes) {
        Sprite* s = d.findByImage(image, level);
        ASSERT_NE(s, nullptr) << image;
        expectAt(s, place.x, place.y);
    }
}

INSTANTIATE_TEST_SUITE_P(Level5Steps, Level5Chain, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The belly mask rinsed off while it still fades in stays off.

TEST_F(Level5, BellyMaskRinsedDuringItsFadeInStaysOff) {
    playUpTo(5);
    Sprite* bellyMask = sprite["stomatchmask.png"];
    d.drag(91, 277, 360, 378);
    EXPECT_EQ(step(), 6);
    ASSERT_TRUE(d.runUntil([&] { return bellyMask->getOpacity() >= 60; }));
    d.down(kShowerHome.x, kShowerHome.y);
    d.move(364, 372);  // about 63, less 5: below 100 at the first event
    EXPECT_EQ(step(), 7);
    EXPECT_EQ(bellyMask->getOpacity(), 0);
    d.up(364, 372);
    d.wait(2.5);
    EXPECT_EQ(bellyMask->getOpacity(), 0);
}
