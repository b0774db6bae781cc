// Level 2, the shower: played headless as a child plays it, from the title screen to the door,
// with early releases, the picks that must not answer, the razor's working point and its tuft
// chains, and the spray's count over several drags.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "app/globals.h"
#include "engine/particles.h"
#include "levels/bath/shower_view.h"
#include "shell/setting_panel.h"
#include "support/level_checks.h"
#include "support/navigation.h"

using namespace engine;

namespace level2 {  // the whole play, in play_level2.cpp
void play(GameDriver& d, int s);
void shave(GameDriver& d, float x, float y);
void rubSpray(GameDriver& d, int moves);
}  // namespace level2

namespace {

class Level2 : public ::testing::Test {
protected:
    void SetUp() override {
        d.start();
        goToLevel(d, 2);  // PLAY, the fade, level 2 (page 1, slot 2), the fade
        level = d.layerAs<ShowerView>();
        ASSERT_NE(level, nullptr);
        for (const char* image : {"seaser.png", "tool4.png", "towel_stable.png", "slipper1.png", "door.png",
                                  "hairPin.png", "bathingsuit.png", "dress.png", "jwellery1.png", "jwellery2.png",
                                  "jwellery3.png", "jwellery4.png", "spray1.png", "rezer.png", "lyr_hair1.png",
                                  "lyr_hair2.png", "transparentDummy.png"})
            sprite[image] = d.findByImage(image, level);
        hand = d.findByImage("handd.png", level);
        closeHand = d.findByImage("handd.png", level->closeUpLayer());
        ASSERT_NE(hand, closeHand);
    }

    int state(const std::string& key) const { return stateValue(level->stateLine(), key); }
    int step() const { return state("step"); }
    int holding() const { return state("holding"); }
    Sprite* jewel(int k) { return sprite["jwellery" + std::to_string(k) + ".png"]; }
    Sprite* tuft(int k) { return sprite["lyr_hair" + std::to_string(k) + ".png"]; }

    void play(int s) { level2::play(d, s); }
    void playUpTo(int s) {
        for (int i : {1, 4, 5, 6, 7})
            if (i < s) play(i);
        ASSERT_EQ(step(), s);
    }
    void shave(float x, float y) { level2::shave(d, x, y); }
    void rubSpray(int moves) { level2::rubSpray(d, moves); }

    // A hint hand wiggling between A and B, shown, at a rotation (exactly, not modulo a full turn)
    // and flip.
    static void expectHint(const Sprite* h, Vec2 a, Vec2 b, float rotation, bool flipped = false) {
        expectHintBetween(h, a, b);
        EXPECT_FLOAT_EQ(h->getRotation(), rotation);
        EXPECT_EQ(h->isFlippedX(), flipped);
    }
    std::vector<ParticleSystem*> bursts() {
        std::vector<ParticleSystem*> out;
        for (Node* n : level->getChildren())
            if (auto* p = dynamic_cast<ParticleSystem*>(n); p && p->plistFile() == "jwelry_break.plist") out.push_back(p);
        return out;
    }

    GameDriver d{placeholderOptions()};
    ShowerView* level = nullptr;
    Sprite* hand = nullptr;       // the main hint hand
    Sprite* closeHand = nullptr;  // the close-up's hint hand
    std::map<std::string, Sprite*> sprite;
};

// Pixels that differ between two renders inside a design rectangle (row 0 is the top).
int changedPixels(const Image& a, const Image& b, Vec2 lo, Vec2 hi) {
    int n = 0;
    for (int y = int(lo.y); y <= int(hi.y); ++y)
        for (int x = int(lo.x); x <= int(hi.x); ++x)
            n += std::memcmp(a.at(x, 767 - y), b.at(x, 767 - y), 4) != 0;
    return n;
}

struct Placed {
    const char* image;
    int parent;  // 0 level, 1 body layer, 2 close-up layer
    float x, y;
    int z;
    float scale;
    int opacity;
};

}  // namespace

TEST_F(Level2, ChildPlaysFromTitleToTheDoor) {
    // The scene as it opens.
    EXPECT_EQ(d.sceneClass(), "ShowerView");
    EXPECT_EQ(whichLevel, 2);
    EXPECT_EQ(sett_level2, level->overlay());
    EXPECT_EQ(level->backgroundSprite()->imageName(), "lvl2_bg.png");
    EXPECT_EQ(level->stateLine(), "step=1 holding=0 scissors=0 razor=0 towel=0 slipper=0 spray=0 rub=0 tuft=0");
    Node* parents[] = {level, level->bodyLayer(), level->closeUpLayer()};
    EXPECT_EQ(level->bodyLayer()->getLocalZOrder(), 4);
    EXPECT_EQ(level->closeUpLayer()->getLocalZOrder(), 101);
    EXPECT_FLOAT_EQ(level->closeUpLayer()->getScale(), 0);
    const Placed start[] = {
        {"towel_stable.png", 0, 799, 598, 9, 1, 255},   {"slipper1.png", 0, 918, 290, 5, 1, 255},
        {"blueTowel1.png", 0, 40, 543, 13, 1, 255},     {"door.png", 0, 473, 551, 3, 1, 0},
        {"hairPin.png", 0, 630, 570, 5, 0, 255},        {"seaser.png", 0, 925, 407, 12, 1, 255},
        {"tool4.png", 0, 932, 545, 11, 1, 255},         {"jwellery1.png", 0, 640, 140, 11, 1, 255},
        {"jwellery2.png", 0, 743, 408, 11, 1, 255},     {"jwellery3.png", 0, 634, 434, 11, 1, 255},
        {"jwellery4.png", 0, 639, 515, 11, 1, 255},     {"shower1.png", 0, 276, 626, 25, 1, 255},
        {"BODY_lvl2.png", 1, 685, 298, 3, 1, 255},      {"FACE_lvl2.png", 1, 643, 533, 4, 1, 255},
        {"play2_blink.png", 1, 644, 533, 5, 1, 255},    {"bathingsuit.png", 1, 635, 401, 3, 1, 255},
        {"dress.png", 1, 634, 383, 6, 0, 255},          {"righthand.png", 1, 624, 435, 8, 1, 255},
        {"level_back-ground.png", 2, 518, 403, 63, 1, 255}, {"level_body.png", 2, 543, 473, 63, 1, 255},
        {"transparentDummy.png", 2, 0, 0, 125, 1, 255}, {"spray1.png", 2, 318, 254, 71, 1, 255},
        {"rezer.png", 2, 735, 213, 71, 1, 255},         {"lyr_hair1.png", 2, 439, 527, 64, 1, 255},
        {"lyr_hair2.png", 2, 615, 504, 64, 1, 255},
    };
    for (const Placed& p : start) {
        SCOPED_TRACE(p.image);
        Sprite* s = d.findByImage(p.image, level);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent(), parents[p.parent]);
        expectAt(s, p.x, p.y);
        EXPECT_EQ(s->getLocalZOrder(), p.z);
        EXPECT_FLOAT_EQ(s->getScale(), p.scale);
        EXPECT_EQ(s->getOpacity(), p.opacity);
    }
    EXPECT_EQ(hand->getLocalZOrder(), 71);
    EXPECT_FLOAT_EQ(hand->getScale(), 0.5f);
    expectHint(hand, {855, 404}, {845, 404}, 0);
    EXPECT_EQ(closeHand->getParent(), level->closeUpLayer());
    expectAt(closeHand, 718, 296);
    EXPECT_FLOAT_EQ(closeHand->getRotation(), 90);
    EXPECT_FLOAT_EQ(closeHand->getScale(), 0.5f);
    EXPECT_EQ(closeHand->getNumberOfRunningActions(), 0);
    // The girl blinks every 1.8 s.
    Sprite* blinker = d.findByImage("play2_blink.png", level);
    int hiddenFrames = 0;
    for (int i = 0; i < 108; ++i, d.frames(1)) hiddenFrames += !blinker->isVisible();
    EXPECT_EQ(hiddenFrames, 9);  // half of one 0.3 s blink

    // 1. The scissors: picked with a click, they cut jewel 3 and stay there until lifted.
    Sprite* scissors = sprite["seaser.png"];
    size_t m = d.mark();
    d.down(925, 407);
    EXPECT_TRUE(d.has("sfx", "thumb_click.mp3", m));
    EXPECT_EQ(holding(), 1);
    d.move(800, 300);
    expectAt(scissors, 800, 300);
    expectHint(hand, {575, 425}, {565, 425}, 0);
    d.move(660, 440);  // the scissors' box meets jewel 3's
    EXPECT_EQ(state("scissors"), 2);
    EXPECT_FALSE(hand->isVisible());
    ASSERT_EQ(bursts().size(), 1u);
    expectAt(bursts()[0], 636, 435);
    EXPECT_EQ(bursts()[0]->getLocalZOrder(), 22);
    EXPECT_FLOAT_EQ(bursts()[0]->getScale(), 0.2f);
    EXPECT_FLOAT_EQ(bursts()[0]->getDuration(), 0.2f);
    d.move(500, 200);
    expectAt(scissors, 660, 440);
    d.wait(0.4);
    EXPECT_FLOAT_EQ(jewel(3)->getScale(), 0);
    EXPECT_EQ(scissors->imageName(), "seaser_use2.png");

    // The lift starts the tour: jewels 2, 1 and 4 go, the scissors come home after 3.6 s.
    d.up(500, 200);
    EXPECT_EQ(holding(), 0);
    EXPECT_EQ(scissors->getOpacity(), 240);
    std::map<int, int> goneAt;  // jewel -> frames after the lift; the lift's own frame is 1
    for (int f = 2; f <= 216; ++f) {
        d.frames(1);
        for (int k : {1, 2, 4})
            if (!goneAt.count(k) && jewel(k)->getScale() == 0) goneAt[k] = f;
        if (f == 30) expectAt(scissors, 776, 409);
        if (f == 72) expectAt(scissors, 674, 142);
        if (f == 114) expectAt(scissors, 697, 517);
        if (f < 216) {
            EXPECT_EQ(step(), 1) << f;
        }
    }
    EXPECT_EQ(goneAt, (std::map<int, int>{{2, 30}, {1, 102}, {4, 144}}));
    EXPECT_EQ(step(), 4);
    expectAt(scissors, 925, 407);
    std::vector<ParticleSystem*> b = bursts();
    ASSERT_EQ(b.size(), 4u);
    expectAt(b[1], 748, 408);
    expectAt(b[2], 636, 140);
    expectAt(b[3], 663, 520);
    EXPECT_FALSE(hand->isVisible());  // the hint at the close-up button waits 4 s
    d.wait(0.45);
    expectHint(hand, {848, 548}, {858, 548}, 0);

    // 4. The close-up button opens the close-up; the razor shaves the two tufts.
    d.tap(932, 545);
    EXPECT_FLOAT_EQ(level->closeUpLayer()->getScale(), 1);
    EXPECT_EQ(sprite["tool4.png"]->getOpacity(), 250);
    EXPECT_EQ(state("razor"), 1);
    EXPECT_EQ(step(), 4);
    expectAt(closeHand, 718, 296);
    Sprite* razor = sprite["rezer.png"];
    Sprite* hitBox = sprite["transparentDummy.png"];
    d.down(735, 213);
    expectHint(closeHand, {406, 507}, {416, 507}, 90);
    d.move(406, 507);
    expectAt(razor, 466, 507);
    expectAt(hitBox, 466, 507);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_FLOAT_EQ(closeHand->getRotation(), -30);
    d.up(406, 507);  // lifted at once: the tuft still goes
    expectAt(razor, 735, 213);
    d.wait(0.9);
    EXPECT_EQ(tuft(1)->getOpacity(), 0);
    EXPECT_EQ(state("tuft"), 0);
    d.wait(0.8);
    EXPECT_EQ(state("tuft"), 1);
    expectHint(closeHand, {582, 491}, {592, 491}, -30);
    d.down(735, 213);
    expectHint(closeHand, {540, 487}, {550, 487}, -30);
    d.move(540, 487);
    d.wait(1.7);
    EXPECT_EQ(tuft(2)->getOpacity(), 0);
    EXPECT_EQ(level->stateLine(), "step=5 holding=0 scissors=0 razor=0 towel=0 slipper=0 spray=0 rub=0 tuft=1");
    expectAt(razor, 735, 213);
    EXPECT_EQ(razor->getOpacity(), 240);
    expectHint(closeHand, {296, 366}, {296, 356}, 90);
    d.up(540, 487);

    // 5. The spray, rubbed for 70 move events; the close-up closes 4 s later.
    Sprite* spray = sprite["spray1.png"];
    d.down(318, 254);
    EXPECT_EQ(state("spray"), 1);
    expectHint(closeHand, {406, 507}, {416, 507}, 90);
    for (int i = 0; i < 69; ++i) d.move(i % 2 ? 420 : 400, 300);
    EXPECT_EQ(spray->imageName(), "spray2.png");
    expectAt(spray, 400, 300);
    EXPECT_EQ(step(), 5);
    d.move(410, 300);
    EXPECT_EQ(level->stateLine(), "step=6 holding=0 scissors=0 razor=0 towel=0 slipper=0 spray=0 rub=0 tuft=1");
    EXPECT_EQ(spray->imageName(), "spray1.png");
    expectAt(spray, 318, 254);
    EXPECT_FALSE(closeHand->isVisible());
    expectHint(hand, {803, 544}, {803, 534}, -90);
    d.up(410, 300);
    d.wait(3.9);
    EXPECT_FLOAT_EQ(level->closeUpLayer()->getScale(), 1);
    d.wait(0.2);
    EXPECT_FLOAT_EQ(level->closeUpLayer()->getScale(), 0);

    // 6. The towel over the right hand: the bathing suit goes, the dress and the hair pin come.
    d.down(799, 598);
    expectHint(hand, {730, 416}, {720, 416}, -90);
    d.move(700, 500);
    d.move(630, 440);
    EXPECT_EQ(step(), 7);
    EXPECT_FLOAT_EQ(sprite["towel_stable.png"]->getScale(), 0);
    EXPECT_FLOAT_EQ(sprite["bathingsuit.png"]->getScale(), 0);
    EXPECT_FLOAT_EQ(sprite["dress.png"]->getScale(), 1);
    EXPECT_FLOAT_EQ(sprite["hairPin.png"]->getScale(), 1);
    expectHint(hand, {823, 292}, {833, 292}, 180, true);
    d.up(630, 440);

    // 7. The slippers onto the feet.
    Sprite* slippers = sprite["slipper1.png"];
    d.down(918, 290);
    expectAt(hitBox, 683, 110);
    expectHint(hand, {588, 98}, {598, 98}, 180, true);
    d.move(683, 110);
    EXPECT_EQ(step(), 8);
    EXPECT_EQ(slippers->imageName(), "slipper2.png");
    expectAt(slippers, 679, 102);
    expectHint(hand, {475, 551}, {475, 561}, 90, true);
    d.up(683, 110);

    // 8. The door appears; the hint goes.
    Image before = d.renderFrame();
    d.tap(473, 551);
    EXPECT_EQ(sprite["door.png"]->getOpacity(), 255);
    EXPECT_FALSE(hand->isVisible());
    Image after = d.renderFrame();
    EXPECT_GT(changedPixels(before, after, {390, 620}, {560, 690}), 5000);  // the door's top, clear of the hand

    // The end: taps on the door and every tool change nothing but the touch log.
    std::string line = level->stateLine();
    EXPECT_EQ(line, "step=8 holding=0 scissors=0 razor=0 towel=0 slipper=0 spray=0 rub=0 tuft=1");
    for (auto [x, y] : {std::pair{473.f, 551.f}, {925.f, 407.f}, {932.f, 545.f}, {679.f, 102.f}, {318.f, 254.f}})
        d.drag(x, y, 600, 300, 3);
    EXPECT_EQ(level->stateLine(), line);
    expectAt(slippers, 679, 102);
    expectAt(scissors, 925, 407);
    EXPECT_EQ(sprite["door.png"]->getOpacity(), 255);
    EXPECT_FALSE(hand->isVisible());
}

// ---- Early releases: the tool goes home, the hint points at it again, the step stays.

namespace {
struct ReleaseRow {
    const char* name;
    int step;
    bool openCloseUp;  // the razor needs the close-up open
    Vec2 pick, away;
    const char* tool;  // its image at the start
    Vec2 home;
    bool closeUpHand;
    Vec2 hintA, hintB;
    float rotation;
    bool flipped;
    bool cancelled;  // ended by a cancelled touch
};

const ReleaseRow kReleases[] = {
    {"scissors", 1, false, {925, 407}, {800, 300}, "seaser.png", {925, 407}, false, {855, 404}, {845, 404}, 0, false, false},
    {"razor", 4, true, {735, 213}, {300, 300}, "rezer.png", {735, 213}, true, {718, 296}, {718, 286}, 90, false, true},
    {"spray", 5, false, {318, 254}, {600, 150}, "spray1.png", {318, 254}, true, {296, 366}, {296, 356}, 90, false, false},
    {"towel", 6, false, {799, 598}, {850, 300}, "towel_stable.png", {799, 598}, false, {803, 544}, {803, 534}, -90, false, true},
    {"slippers", 7, false, {918, 290}, {900, 500}, "slipper1.png", {918, 290}, false, {823, 292}, {833, 292}, 180, true, false},
};
}  // namespace

class Level2Release : public Level2, public ::testing::WithParamInterface<ReleaseRow> {};

TEST_P(Level2Release, ToolGoesHomeAndCanBeUsedAgain) {
    const ReleaseRow& row = GetParam();
    playUpTo(row.step);
    if (row.openCloseUp) d.tap(932, 545);
    Sprite* tool = sprite[row.tool];
    d.down(row.pick.x, row.pick.y);
    EXPECT_EQ(holding(), 1);
    for (int i = 1; i <= 5; ++i)
        d.move(row.pick.x + (row.away.x - row.pick.x) * float(i) / 5, row.pick.y + (row.away.y - row.pick.y) * float(i) / 5);
    if (row.cancelled)
        d.cancel(row.away.x, row.away.y);
    else
        d.up(row.away.x, row.away.y);
    EXPECT_EQ(holding(), 0);
    EXPECT_EQ(step(), row.step);
    expectAt(tool, row.home.x, row.home.y);
    EXPECT_EQ(tool->getOpacity(), 255);
    EXPECT_EQ(tool->imageName(), row.tool);
    d.frames(1);
    expectHint(row.closeUpHand ? closeHand : hand, row.hintA, row.hintB, row.rotation, row.flipped);

    if (row.openCloseUp) {
        shave(406, 507);
        shave(540, 487);
    } else {
        play(row.step);
    }
    EXPECT_GT(step(), row.step);
}

INSTANTIATE_TEST_SUITE_P(Level2Tools, Level2Release, ::testing::ValuesIn(kReleases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Only the due tool answers.

TEST_F(Level2, OnlyTheDueToolAnswers) {
    const std::string start = level->stateLine();
    // Step 1: every other tool, the door, and the close-up's tools while it is closed.
    for (auto [x, y] : {std::pair{932.f, 545.f}, {799.f, 598.f}, {918.f, 290.f}, {473.f, 551.f}, {735.f, 213.f},
                        {318.f, 254.f}})
        d.drag(x, y, 624, 435, 4);
    EXPECT_EQ(level->stateLine(), start);
    EXPECT_FLOAT_EQ(level->closeUpLayer()->getScale(), 0);
    EXPECT_EQ(sprite["door.png"]->getOpacity(), 0);
    expectAt(sprite["towel_stable.png"], 799, 598);
    expectAt(sprite["slipper1.png"], 918, 290);

    // The scissors on their tour do not answer; the tour ends as usual.
    d.down(925, 407);
    d.move(634, 434);
    d.up(634, 434);
    d.wait(1.0);
    Vec2 travelling = sprite["seaser.png"]->getPosition();
    d.down(travelling.x, travelling.y);
    EXPECT_EQ(holding(), 0);
    d.move(300, 600);
    d.up(300, 600);
    d.wait(2.6);
    EXPECT_EQ(step(), 4);
    expectAt(sprite["seaser.png"], 925, 407);
    d.drag(925, 407, 634, 434, 4);  // used: 240
    EXPECT_EQ(state("scissors"), 0);

    // Step 4: the razor only after the button; a second tap on the button does nothing.
    d.drag(735, 213, 406, 507, 4);
    EXPECT_EQ(tuft(1)->getOpacity(), 255);
    EXPECT_EQ(holding(), 0);
    d.tap(932, 545);
    d.tap(932, 545);
    EXPECT_FLOAT_EQ(level->closeUpLayer()->getScale(), 1);
    EXPECT_EQ(sprite["tool4.png"]->getOpacity(), 250);
    // In the razor phase neither the spray nor the towel answers.
    d.drag(318, 254, 400, 300, 4);
    d.drag(799, 598, 624, 435, 4);
    expectAt(sprite["spray1.png"], 318, 254);
    EXPECT_EQ(state("rub"), 0);
    expectAt(sprite["towel_stable.png"], 799, 598);
    EXPECT_EQ(step(), 4);
}

// ---- The razor works 60 units right of the finger; every hit starts one more tuft chain.

TEST_F(Level2, RazorWorkingPointAndTuftChains) {
    playUpTo(4);
    d.tap(932, 545);
    d.down(735, 213);
    d.move(479, 527);  // the finger on tuft 1's right edge, the working point past it
    d.frames(3);
    EXPECT_EQ(tuft(1)->getOpacity(), 255);
    d.move(380, 527);  // the finger left of tuft 1, the working point on it
    const uint64_t firstHit = d.frame() - 1;  // the chain started before the move's frame
    d.frames(1);
    EXPECT_LT(tuft(1)->getOpacity(), 255);
    for (int i = 0; i < 29; ++i) d.move(380 + float(i % 2), 527);  // 30 hits in all
    EXPECT_EQ(tuft(1)->getNumberOfRunningActions(), 30);
    d.up(380, 527);
    EXPECT_TRUE(d.runUntil([&] { return state("tuft") == 1; }));
    EXPECT_EQ(d.frame() - firstHit, 102u);  // the first chain's 1.7 s
    EXPECT_EQ(tuft(1)->getOpacity(), 0);
    d.wait(0.6);
    EXPECT_EQ(tuft(1)->getNumberOfRunningActions(), 0);
    EXPECT_EQ(holding(), 0);

    // Tuft 2 held for its whole chain: late chains end after the step has moved on and must not
    // take it back while the child rubs the spray.
    d.down(735, 213);
    for (int i = 0; i < 300 && step() == 4; ++i) d.move(540 + float(i % 2), 487);
    EXPECT_EQ(step(), 5);
    EXPECT_GT(tuft(2)->getNumberOfRunningActions(), 50);
    d.up(540, 487);
    rubSpray(70);
    EXPECT_EQ(step(), 6);
    d.down(799, 598);  // the towel held while the late chains end
    d.wait(1.7);
    EXPECT_EQ(tuft(2)->getNumberOfRunningActions(), 0);
    EXPECT_EQ(step(), 6);
    EXPECT_EQ(holding(), 1);
    d.move(624, 435);
    EXPECT_EQ(step(), 7);
}

// ---- The spray counts move events wherever it is, summed over its drags.

TEST_F(Level2, SprayCountsSeventyMovesOverSeveralDrags) {
    playUpTo(5);
    rubSpray(30);
    EXPECT_EQ(state("rub"), 30);
    EXPECT_EQ(state("spray"), 1);
    EXPECT_EQ(holding(), 0);
    expectAt(sprite["spray1.png"], 318, 254);
    EXPECT_EQ(sprite["spray1.png"]->imageName(), "spray1.png");
    rubSpray(39);
    EXPECT_EQ(state("rub"), 69);
    EXPECT_EQ(step(), 5);
    rubSpray(1);
    EXPECT_EQ(step(), 6);
    EXPECT_EQ(state("rub"), 0);
}

// ---- A late chain of tuft 1 leaves the razor on its way to tuft 2 alone.

TEST_F(Level2, LateTuftOneChainsLeaveTheRazorOnItsWayToTuftTwo) {
    playUpTo(4);
    d.tap(932, 545);
    d.down(735, 213);
    for (int i = 0; i < 80; ++i) d.move(406 + float(i % 2), 507);  // 80 chains on tuft 1
    d.up(406, 507);
    ASSERT_TRUE(d.runUntil([&] { return state("tuft") == 1; }));
    ASSERT_GT(tuft(1)->getNumberOfRunningActions(), 30);

    // Picked again at once and held on its way while the late chains of tuft 1 end.
    d.down(735, 213);
    d.move(400, 300);
    ASSERT_TRUE(d.runUntil([&] { return tuft(1)->getNumberOfRunningActions() == 0; }));
    EXPECT_EQ(holding(), 1);
    d.move(410, 300);
    expectAt(sprite["rezer.png"], 470, 300);  // the working point, 60 right of the finger
    EXPECT_FLOAT_EQ(closeHand->getRotation(), -30);
    EXPECT_EQ(state("tuft"), 1);
    d.move(540, 487);
    d.wait(1.7);
    EXPECT_EQ(step(), 5);
    expectHint(closeHand, {296, 366}, {296, 356}, 90);
    d.up(540, 487);
}
