// Level 3, the steam spa: played headless as a child plays it, from the title screen through both
// passes of bottle, jug and towel to the creams, with the used markers, early releases, the
// towel's count, a pour started twice and quick taps on the moving circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "app/globals.h"
#include "levels/bath/steam_view.h"
#include "shell/setting_panel.h"
#include "support/level_checks.h"
#include "support/navigation.h"

using namespace engine;

namespace level3 {  // the whole play, in play_level3.cpp
void play(GameDriver& d, int s);
void wipe(GameDriver& d, float x, float y, int moves);
}  // namespace level3

namespace {

class Level3 : public ::testing::Test {
protected:
    void SetUp() override {
        d.start();
        goToLevel(d, 3);  // PLAY, the fade, level 3 (page 1, slot 3), the fade
        level = d.layerAs<SteamView>();
        ASSERT_NE(level, nullptr);
        for (const char* image :
             {"grill_hot.png", "transparentDummy.png", "clockAnim1.png", "jug_thumb.png", "botl_thumb.png",
              "stone_thumb.png", "pinktowel1.png", "cream_thumb.png", "handd.png", "circle.png", "HAND_cream.png",
              "botl_1_1.png", "girl_hand1.png", "stone1.png", "stone2.png", "stone3.png", "1botl.png", "2botl.png",
              "3botl.png", "stoneapply1.png", "stoneapply2.png", "stoneapply3.png", "1cream.png", "2cream.png",
              "3cream.png", "4cream.png"})
            sprite[image] = d.findByImage(image, level);
        drops = d.findAllByImage("drop.png", level);
        ASSERT_EQ(drops.size(), 32u);
    }

    int state(const std::string& key) const { return stateValue(level->stateLine(), key); }
    int step() const { return state("step"); }
    int holding() const { return state("holding"); }
    Sprite* hand() { return sprite["handd.png"]; }
    Sprite* jug() { return sprite["jug_thumb.png"]; }
    Sprite* towel() { return sprite["pinktowel1.png"]; }
    Sprite* tube() { return sprite["cream_thumb.png"]; }
    Sprite* circle() { return sprite["circle.png"]; }
    Sprite* pour() { return sprite["botl_1_1.png"]; }
    Sprite* cream(int k) { return sprite[std::to_string(k) + "cream.png"]; }
    Sprite* drop(int i) { return drops[size_t(i - 1)]; }  // in index order: one z, added in order

    void play(int s) { level3::play(d, s); }
    void playUpTo(int s) {
        for (int i = 1; i < s; ++i)
            if (i != 9) play(i);
        ASSERT_EQ(step(), s);
    }
    void wipe(float x, float y, int moves) { level3::wipe(d, x, y, moves); }
    // Images shown by a sprite over the next frames; "-" at scale 0.
    Film film(Sprite* s, int frames) {
        return filmOf(d, frames, [s] { return s->getScale() > 0 ? s->imageName() : std::string("-"); });
    }
    std::vector<int> hiddenDrops() const {
        std::vector<int> out;
        for (size_t i = 0; i < drops.size(); ++i)
            if (!drops[i]->isVisible()) out.push_back(int(i) + 1);
        return out;
    }

    // The hint hand wiggling between A and B, shown, unflipped, at a rotation (exactly, not modulo
    // a full turn).
    void expectHint(Vec2 a, Vec2 b, float rotation) {
        expectHintBetween(hand(), a, b);
        EXPECT_FLOAT_EQ(hand()->getRotation(), rotation);
        EXPECT_FALSE(hand()->isFlippedX());
    }
    // A hint with a leading wait: hidden at first, at A once the wait is over.
    void expectHintAfter(float wait, Vec2 a, Vec2 b, float rotation) {
        d.frames(1);
        EXPECT_FALSE(hand()->isVisible());
        d.wait(wait);
        expectHint(a, b, rotation);
    }

    GameDriver d{placeholderOptions()};
    SteamView* level = nullptr;
    std::map<std::string, Sprite*> sprite;
    std::vector<Sprite*> drops;
};

Film pourFrames(int bottle) {
    Film f;
    for (int i = 1; i <= 17; ++i) f.push_back({"botl_" + std::to_string(bottle) + "_" + std::to_string(i) + ".png", 12});
    f.front().second = 10;      // the tap's two frames already ran the animation
    f.back().second = 12 + 120 + 6;  // the last frame, the 2 s rest and the shrink
    f.push_back({"-", 2});
    return f;
}

struct Placed {
    const char* image;
    int parent;  // 0 level, 1 stones panel, 2 bottles panel
    float x, y;
    int z;
    float scale;
    bool visible;
};

}  // namespace

TEST_F(Level3, ChildPlaysFromTitleThroughBothPassesToTheCreams) {
    // The scene as it opens.
    EXPECT_EQ(d.sceneClass(), "SteamView");
    EXPECT_EQ(whichLevel, 3);
    EXPECT_EQ(sett_level3, level->overlay());
    EXPECT_EQ(level->backgroundSprite()->imageName(), "lvl3_bg.png");
    EXPECT_EQ(level->stateLine(), "step=1 holding=0 jug=0 towel=0 bottle=0 rub=0");
    Node* parents[] = {level, level->stonesPanel(), level->bottlesPanel()};
    for (Layer* panel : {level->stonesPanel(), level->bottlesPanel()}) {
        EXPECT_EQ(panel->getParent(), level);
        EXPECT_EQ(panel->getLocalZOrder(), 4);
        EXPECT_FLOAT_EQ(panel->getScale(), 0);
    }
    const Placed start[] = {
        {"grill_hot.png", 0, 767, 89, 0, 1, false},      {"transparentDummy.png", 0, 851, 74, 0, 0, true},
        {"clockAnim1.png", 0, 514, 627, 0, 0, true},     {"jug_thumb.png", 0, 88, 366, 4, 1, true},
        {"botl_thumb.png", 0, 80, 520, 0, 1, true},      {"stone_thumb.png", 0, 79, 582, 0, 1, true},
        {"pinktowel1.png", 0, 540, 504, 6, 1, true},     {"cream_thumb.png", 0, 85, 440, 2, 1, true},
        {"handd.png", 0, 739, 198, 4, 0.4f, true},       {"1cream.png", 0, 303, 515, 2, 0, true},
        {"2cream.png", 0, 413, 517, 2, 0, true},         {"3cream.png", 0, 487, 339, 2, 0, true},
        {"4cream.png", 0, 509, 206, 2, 0, true},         {"lvl3_body.png", 0, 428, 404, 0, 1, true},
        {"girl_hand1.png", 0, 431, 144, 0, 1, true},     {"lvl3_FACE.png", 0, 428, 406, 0, 1, true},
        {"HAND_cream.png", 0, 428, 406, 5, 0, true},     {"circle.png", 0, 303, 520, 5, 0, true},
        {"stoneapply1.png", 0, 847, 58, 2, 0, true},     {"stoneapply2.png", 0, 847, 58, 2, 0, true},
        {"stoneapply3.png", 0, 847, 58, 2, 0, true},     {"botl_1_1.png", 0, 839, 169, 2, 0, true},
        {"stone1.png", 1, 399, 97, 5, 1, true},          {"stone2.png", 1, 536, 97, 5, 1, true},
        {"stone3.png", 1, 656, 97, 5, 1, true},          {"1botl.png", 2, 402, 91, 5, 1, true},
        {"2botl.png", 2, 527, 91, 5, 1, true},           {"3botl.png", 2, 652, 91, 5, 1, true},
    };
    for (const Placed& p : start) {
        SCOPED_TRACE(p.image);
        Sprite* s = d.findByImage(p.image, level);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent(), parents[p.parent]);
        expectAt(s, p.x, p.y, p.image == std::string("handd.png") ? 12.f : 0.01f);
        EXPECT_EQ(s->getLocalZOrder(), p.z);
        EXPECT_FLOAT_EQ(s->getScale(), p.scale);
        EXPECT_EQ(s->isVisible(), p.visible);
    }
    for (Layer* panel : {level->stonesPanel(), level->bottlesPanel()}) {
        Sprite* image = d.findByImage("PENAL.png", panel);
        ASSERT_NE(image, nullptr);
        expectAt(image, 530, 93);
        EXPECT_EQ(image->getLocalZOrder(), 4);
    }
    static const Vec2 kDropPlaces[] = {
        {347, 534}, {297, 510}, {301, 472}, {317, 444}, {344, 460}, {378, 473}, {405, 523}, {417, 494},
        {342, 546}, {472, 353}, {485, 316}, {478, 301}, {495, 293}, {500, 265}, {488, 256}, {503, 231},
        {521, 224}, {521, 200}, {528, 173}, {548, 165}, {461, 187}, {459, 215}, {450, 233}, {462, 263},
        {475, 251}, {514, 356}, {501, 374}, {484, 373}, {517, 337}, {464, 267}, {456, 201}, {457, 186}};
    for (int i = 1; i <= 32; ++i) {
        SCOPED_TRACE(i);
        expectAt(drop(i), kDropPlaces[i - 1].x, kDropPlaces[i - 1].y);
        EXPECT_FALSE(drop(i)->isVisible());
        EXPECT_FLOAT_EQ(drop(i)->getScaleX(), 0.1f);
        EXPECT_EQ(drop(i)->getLocalZOrder(), 5);
    }
    EXPECT_FLOAT_EQ(hand()->getRotation(), 90);
    EXPECT_TRUE(hand()->isVisible());
    EXPECT_EQ(sprite["girl_hand1.png"]->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_GT(circle()->getRotation(), 0);  // spinning while still hidden
    d.wait(3);
    EXPECT_FLOAT_EQ(sprite["girl_hand1.png"]->getRotation(), 0);
    EXPECT_EQ(sprite["girl_hand1.png"]->getNumberOfRunningActions(), 0);

    // 1. The grill, hidden, answers a tap on its place.
    d.tap(767, 89);
    EXPECT_TRUE(sprite["grill_hot.png"]->isVisible());
    EXPECT_EQ(sprite["grill_hot.png"]->getOpacity(), 249);
    EXPECT_EQ(step(), 2);
    expectHint({185, 585}, {175, 585}, 180);

    // 2 and 3. The stones panel; the second stone lies on the grill and turns red.
    d.tap(79, 582);
    EXPECT_EQ(sprite["stone_thumb.png"]->getOpacity(), 249);
    EXPECT_FLOAT_EQ(level->stonesPanel()->getScale(), 1);
    EXPECT_EQ(step(), 3);
    expectHintAfter(0.5f, {818, 99}, {808, 99}, 180);
    d.tap(536, 97);
    EXPECT_FLOAT_EQ(level->stonesPanel()->getScale(), 0);
    EXPECT_FLOAT_EQ(sprite["stoneapply2.png"]->getScale(), 1);
    EXPECT_FLOAT_EQ(sprite["stoneapply1.png"]->getScale(), 0);
    EXPECT_FLOAT_EQ(sprite["stoneapply3.png"]->getScale(), 0);
    EXPECT_EQ(step(), 4);
    expectHintAfter(0.9f, {185, 519}, {175, 519}, 180);
    Color3 red = sprite["stoneapply2.png"]->getColor();
    EXPECT_EQ((std::tuple{red.r, red.g, red.b}), (std::tuple{255, 10, 10}));

    // 4 and 5. The bottles panel; the third bottle pours for 3.4 s, rests 2 s and shrinks away.
    d.tap(80, 520);
    EXPECT_EQ(sprite["botl_thumb.png"]->getOpacity(), 249);
    EXPECT_FLOAT_EQ(level->bottlesPanel()->getScale(), 1);
    EXPECT_EQ(step(), 5);
    d.wait(1);
    jug()->setOpacity(200);  // the bottle's tap makes the jug pickable, whatever it was
    d.tap(652, 91);
    EXPECT_EQ(state("bottle"), 3);
    EXPECT_FLOAT_EQ(level->bottlesPanel()->getScale(), 0);
    EXPECT_EQ(jug()->getOpacity(), 255);
    Sprite* hitBox = sprite["transparentDummy.png"];
    expectAt(hitBox, 851, 74);
    EXPECT_FLOAT_EQ(hitBox->getScale(), 1);
    Film poured = film(pour(), 330);
    EXPECT_EQ(poured, pourFrames(3));
    EXPECT_EQ(step(), 6);
    expectHint({185, 368}, {175, 368}, 180);

    // 6. The jug to the grill: it pours, goes home, and the clock and the sweat drops come.
    d.down(88, 366);
    EXPECT_EQ(holding(), 1);
    EXPECT_EQ(jug()->imageName(), "jugAnim1.png");
    expectHint({343, 449}, {343, 439}, 90);
    d.move(600, 200);
    expectAt(jug(), 600, 200);
    expectHint({853, 150}, {853, 140}, 90);
    d.move(851, 74);
    EXPECT_EQ(level->stateLine(), "step=6 holding=0 jug=0 towel=0 bottle=3 rub=0");
    expectAt(jug(), 861, 188);
    EXPECT_FLOAT_EQ(hitBox->getScale(), 0);
    EXPECT_EQ(jug()->getOpacity(), 249);
    d.up(851, 74);
    Film jugFilm = film(jug(), 239);
    Film expectedJug;
    for (int i = 1; i <= 10; ++i) expectedJug.push_back({"jugAnim" + std::to_string(i) + ".png", 12});
    expectedJug.front().second = 10;  // the drop's and the lift's frames
    expectedJug.back().second = 12 + 120;
    expectedJug.push_back({"jug_thumb.png", 1});
    EXPECT_EQ(jugFilm, expectedJug);
    EXPECT_EQ(step(), 6);
    EXPECT_FALSE(drop(1)->isVisible());
    d.frames(6);  // 0.1 s home
    expectAt(jug(), 88, 366);
    EXPECT_EQ(step(), 7);
    EXPECT_TRUE(hiddenDrops().empty());
    Sprite* clock = sprite["clockAnim1.png"];
    EXPECT_FLOAT_EQ(clock->getScale(), 1);
    Film clockFilm = film(clock, 180);
    Film expectedClock;  // 1 s still, then 9 frames of 0.2 s, then the 0.1 s shrink
    for (int i = 1; i <= 9; ++i) expectedClock.push_back({"clockAnim" + std::to_string(i) + ".png", 12});
    expectedClock.front().second = 60 + 12 - 1;  // it started in the frame before
    expectedClock.back().second = 12 + 6;
    expectedClock.push_back({"-", 7});
    EXPECT_EQ(clockFilm, expectedClock);
    EXPECT_EQ(towel()->getOpacity(), 255);
    d.wait(2);
    expectHint({475, 522}, {485, 522}, 360);

    // 7. The towel wipes the drops under it; past 25 hits, the first drop it misses ends it.
    d.down(540, 504);
    EXPECT_FLOAT_EQ(hitBox->getScale(), 1);
    expectHint({254, 520}, {264, 520}, 360);
    for (int i = 0; i < 6; ++i) d.move(500, 240);  // the hit box covers drops 14, 15, 16 and 25
    EXPECT_EQ(state("rub"), 24);
    EXPECT_EQ(towel()->imageName(), "pinktowel2.png");
    expectAt(towel(), 500, 260);
    expectAt(hitBox, 500, 260);
    EXPECT_EQ(hiddenDrops(), (std::vector<int>{14, 15, 16, 25}));
    EXPECT_EQ(step(), 7);
    d.move(500, 240);  // 25, 26, 27 from drops 14 to 16, then drop 17 is missed
    EXPECT_EQ(level->stateLine(), "step=8 holding=0 jug=0 towel=1 bottle=3 rub=27");
    EXPECT_EQ(hiddenDrops(), (std::vector<int>{14, 15, 16, 17, 25}));
    EXPECT_EQ(towel()->imageName(), "pinktowel1.png");
    expectAt(towel(), 540, 504);
    EXPECT_EQ(towel()->getOpacity(), 240);
    EXPECT_EQ(sprite["botl_thumb.png"]->getOpacity(), 255);
    expectHintAfter(0.9f, {185, 519}, {175, 519}, 180);
    d.up(500, 240);

    // 8 to 11. The second pass: bottle button, the first bottle, the jug.
    d.tap(80, 520);
    EXPECT_EQ(step(), 10);
    d.tap(402, 91);
    EXPECT_EQ(state("bottle"), 1);
    EXPECT_EQ(film(pour(), 330), pourFrames(1));
    EXPECT_EQ(step(), 11);
    d.drag(88, 366, 851, 74);
    d.wait(4.1);
    EXPECT_EQ(step(), 12);
    EXPECT_TRUE(hiddenDrops().empty());

    // 12. The used towel waits for the clock; then it ends at drop 10, which it never covered.
    d.down(540, 504);
    EXPECT_EQ(holding(), 0);
    d.up(540, 504);
    d.wait(2.9);
    EXPECT_EQ(towel()->getOpacity(), 255);
    EXPECT_EQ(state("rub"), 0);
    d.down(540, 504);
    for (int i = 0; i < 12; ++i) d.move(345, 520);  // the hit box covers drops 1 and 9
    EXPECT_EQ(state("rub"), 24);
    EXPECT_EQ(step(), 12);
    d.move(345, 520);
    EXPECT_EQ(step(), 13);
    EXPECT_EQ(state("rub"), 26);
    EXPECT_EQ(hiddenDrops(), (std::vector<int>{1, 9, 10}));
    d.up(345, 520);
    expectHintAfter(0.9f, {185, 519}, {175, 519}, 180);

    // 13. Only the cream tube answers now, though the bottle button is pickable again.
    d.tap(80, 520);
    EXPECT_FLOAT_EQ(level->bottlesPanel()->getScale(), 0);
    EXPECT_EQ(step(), 13);
    d.tap(85, 440);
    EXPECT_EQ(tube()->imageName(), "creamapply.png");
    EXPECT_EQ(tube()->getOpacity(), 249);
    EXPECT_FLOAT_EQ(circle()->getScale(), 1);
    EXPECT_EQ(step(), 14);

    // 14 to 16. Each tap on the spinning circle shows a cream; tube and circle move on.
    struct Tap {
        Vec2 at;
        int cream;
        Vec2 tube, circle;
    };
    const Tap taps[] = {{{303, 520}, 1, {314, 520}, {409, 518}},
                        {{409, 518}, 2, {430, 538}, {487, 335}},
                        {{487, 335}, 3, {512, 351}, {521, 200}}};
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.cream);
        d.tap(200, 700);  // off the circle: nothing
        EXPECT_FLOAT_EQ(cream(t.cream)->getScale(), 0);
        d.tap(t.at.x, t.at.y);
        EXPECT_FLOAT_EQ(cream(t.cream)->getScale(), 1);
        d.wait(0.2);
        expectAt(tube(), t.tube.x, t.tube.y, 0.05f);
        expectAt(circle(), t.circle.x, t.circle.y, 0.05f);
    }
    EXPECT_EQ(step(), 17);

    // 17. Any touch: the fourth cream, then the hand rubs them in; they go in the order 2, 1, 3, 4.
    const uint64_t touched = d.frame();  // the chains start before the next frame
    auto at = [&](int frames) { d.frames(frames - int(d.frame() - touched)); };
    d.tap(950, 700);
    EXPECT_EQ(step(), 18);
    EXPECT_FLOAT_EQ(circle()->getScale(), 0);
    EXPECT_EQ(tube()->imageName(), "cream_thumb.png");
    expectAt(tube(), 85, 440);
    EXPECT_FLOAT_EQ(tube()->getScale(), 1);
    EXPECT_EQ(tube()->getOpacity(), 249);
    Sprite* creamHand = sprite["HAND_cream.png"];
    EXPECT_FLOAT_EQ(creamHand->getScale(), 1);
    EXPECT_FLOAT_EQ(cream(4)->getScale(), 1);
    std::vector<int> order;
    for (int f = 0; f < 60 && order.size() < 4; ++f) {
        for (int k = 1; k <= 4; ++k)
            if (cream(k)->getScale() == 0 && std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
        d.frames(1);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3, 4}));
    at(96);  // 1.6 s: the four moves
    expectAt(creamHand, 480, 302, 0.05f);
    at(113);
    EXPECT_GT(creamHand->getScale(), 0);
    at(114);  // 0.2 s later and the 0.1 s shrink
    EXPECT_FLOAT_EQ(creamHand->getScale(), 0);

    // The end: nothing answers any more.
    const std::string line = level->stateLine();
    EXPECT_EQ(line, "step=18 holding=0 jug=0 towel=1 bottle=1 rub=26");
    for (auto [x, y] : {std::pair{85.f, 440.f}, {88.f, 366.f}, {540.f, 504.f}, {80.f, 520.f}, {521.f, 200.f}})
        d.drag(x, y, 851, 74, 3);
    EXPECT_EQ(level->stateLine(), line);
    expectAt(jug(), 88, 366);
    expectAt(towel(), 540, 504);
    for (int k = 1; k <= 4; ++k) EXPECT_FLOAT_EQ(cream(k)->getScale(), 0);
}

// ---- Used markers: a tapped button or a used tool does not answer until re-enabled.

TEST_F(Level3, UsedMarkersAndTheStepDecideWhatAnswers) {
    // Before step 1 is done nothing else answers.
    for (auto [x, y] : {std::pair{79.f, 582.f}, {80.f, 520.f}, {85.f, 440.f}, {399.f, 97.f}, {402.f, 91.f}})
        d.tap(x, y);
    d.drag(88, 366, 851, 74);
    d.drag(540, 504, 500, 240);
    EXPECT_EQ(level->stateLine(), "step=1 holding=0 jug=0 towel=0 bottle=0 rub=0");
    expectAt(jug(), 88, 366);
    expectAt(towel(), 540, 504);

    // The stone button at the used marker and just above it.
    play(1);
    Sprite* button = sprite["stone_thumb.png"];
    for (auto [opacity, answers] : {std::pair{249, false}, {250, false}, {251, true}}) {
        SCOPED_TRACE(opacity);
        button->setOpacity(opacity);
        d.tap(79, 582);
        EXPECT_EQ(step(), answers ? 3 : 2);
    }

    // The jug cannot be picked while its own chain runs.
    play(3);
    play(4);
    play(5);
    d.drag(88, 366, 851, 74);
    d.wait(1);
    EXPECT_EQ(step(), 6);
    d.down(861, 188);
    EXPECT_EQ(holding(), 0);
    d.up(861, 188);
    d.wait(3.1);
    EXPECT_EQ(step(), 7);
    expectAt(jug(), 88, 366);
}

// ---- Early releases: the jug and the towel go home; the towel keeps its count.

TEST_F(Level3, EarlyReleasesSendTheJugAndTheTowelHome) {
    playUpTo(6);
    d.drag(88, 366, 600, 300);
    EXPECT_EQ(holding(), 0);
    EXPECT_EQ(jug()->imageName(), "jug_thumb.png");
    expectAt(jug(), 88, 366);
    expectHint({139, 371}, {129, 371}, 180);
    EXPECT_EQ(step(), 6);
    play(6);
    EXPECT_EQ(step(), 7);

    wipe(500, 240, 3);  // 12 hits, then a cancelled touch ends it like a lift
    d.down(540, 504);
    d.move(500, 240);
    d.cancel(500, 240);
    EXPECT_EQ(state("rub"), 16);
    EXPECT_EQ(state("towel"), 0);
    EXPECT_EQ(holding(), 0);
    EXPECT_EQ(towel()->imageName(), "pinktowel1.png");
    expectAt(towel(), 540, 504);
    EXPECT_EQ(towel()->getOpacity(), 255);
    d.frames(1);
    expectHint({474, 516}, {484, 516}, 360);
    // Rubbing away from the drops counts nothing.
    d.down(540, 504);
    for (int i = 0; i < 5; ++i) d.move(800, 600);
    EXPECT_EQ(state("rub"), 16);
    d.up(800, 600);
    wipe(500, 240, 100);
    EXPECT_EQ(step(), 8);
}

// ---- In the first pass the clock's end resets the count of a towel already in use.

TEST_F(Level3, ClockEndResetsTheFirstTowelCount) {
    playUpTo(6);
    d.drag(88, 366, 851, 74);
    d.wait(4.1);
    ASSERT_EQ(step(), 7);
    d.down(540, 504);  // picked at once, 2.9 s before the clock ends
    for (int i = 0; i < 6; ++i) d.move(500, 240);
    EXPECT_EQ(state("rub"), 24);
    d.wait(2.9);
    EXPECT_EQ(state("rub"), 0);
    EXPECT_EQ(holding(), 1);
    for (int i = 0; i < 6; ++i) d.move(500, 240);
    EXPECT_EQ(step(), 7);
    d.move(500, 240);
    EXPECT_EQ(step(), 8);
}

// ---- A second bottle tapped during the pour starts it again; its end must not take the step back.

TEST_F(Level3, BottleTappedAgainDuringThePour) {
    playUpTo(5);
    d.tap(402, 91);
    d.wait(4.5);
    d.tap(527, 91);  // the panel is hidden, its bottles still answer
    EXPECT_EQ(state("bottle"), 2);
    d.frames(1);
    EXPECT_EQ(pour()->imageName(), "botl_2_1.png");
    EXPECT_FLOAT_EQ(pour()->getScale(), 1);
    EXPECT_TRUE(d.runUntil([&] { return step() == 6; }));
    EXPECT_FLOAT_EQ(pour()->getScale(), 0);  // the first pour's shrink; the second runs on
    EXPECT_EQ(pour()->imageName().rfind("botl_2_", 0), 0u);
    d.drag(88, 366, 851, 74);
    d.wait(4.1);
    EXPECT_EQ(step(), 7);
    d.wait(1.5);  // the second pour has ended
    EXPECT_EQ(pour()->getNumberOfRunningActions(), 0);
    EXPECT_EQ(step(), 7);
    play(7);
    EXPECT_EQ(step(), 8);
}

// ---- Every stone and bottle under the finger reacts, in index order (a fixture overlaps them).

TEST_F(Level3, EveryStoneAndBottleUnderTheFingerReacts) {
    playUpTo(3);
    sprite["stone3.png"]->setPosition(440, 97);  // over stone 1's right half
    d.tap(420, 97);
    EXPECT_FLOAT_EQ(sprite["stoneapply1.png"]->getScale(), 1);
    EXPECT_FLOAT_EQ(sprite["stoneapply2.png"]->getScale(), 0);
    EXPECT_FLOAT_EQ(sprite["stoneapply3.png"]->getScale(), 1);
    EXPECT_EQ(step(), 4);
    play(4);
    sprite["1botl.png"]->setPosition(500, 91);  // over bottle 2's left half
    d.tap(500, 91);
    EXPECT_EQ(state("bottle"), 2);
    d.frames(1);
    EXPECT_EQ(pour()->imageName(), "botl_2_1.png");
}

// ---- Quick taps on the circle test it where it is; moves started at once add up.

TEST_F(Level3, QuickCircleTapsTestTheMovingCircle) {
    playUpTo(13);
    d.tap(85, 440);
    d.tap(303, 520);  // step 14: the circle starts for (409,518)
    d.tap(303, 520);  // still under the finger: step 15 at once
    EXPECT_EQ(step(), 16);
    EXPECT_FLOAT_EQ(cream(2)->getScale(), 1);
    d.wait(0.3);
    // Both moves' offsets: (106,-2) and, from where the circle was, toward (487,335).
    Vec2 c = circle()->getPosition();
    EXPECT_NE(c, Vec2(487, 335));
    d.tap(487, 335);
    EXPECT_EQ(step(), 16);
    d.tap(c.x, c.y);
    EXPECT_EQ(step(), 17);
    EXPECT_FLOAT_EQ(cream(3)->getScale(), 1);
}

// The last touch may come while the tube still moves to its third place: it goes home exactly.
TEST_F(Level3, TubeGoesHomeExactlyWhileItsLastMoveRuns) {
    playUpTo(13);
    for (int s = 13; s <= 15; ++s) play(s);
    d.tap(487, 335);  // the circle: the tube moves 0.2 s towards (512,351)
    ASSERT_EQ(step(), 17);
    d.tap(600, 400);  // at once, while that move still runs
    EXPECT_EQ(step(), 18);
    d.wait(1);
    expectAt(tube(), 85, 440);
    EXPECT_EQ(tube()->imageName(), "cream_thumb.png");
}
