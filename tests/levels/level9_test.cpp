// Level 9, the fruit face pack: played headless as a child plays it, from the title screen to
// the sprays on the tattoo, with the failed drops, the praise lockout, items picked again while
// their chains run, and the tattoo panel's corners.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "app/globals.h"
#include "levels/dressup/fruits_view.h"
#include "shell/setting_panel.h"
#include "support/level_checks.h"
#include "support/navigation.h"

using namespace engine;

// The step plays, from play_level9.cpp.
namespace play9 {
void play(GameDriver& d, int s);
}  // namespace play9

namespace {

class Level9 : public ::testing::Test {
protected:
    void SetUp() override {
        d.start();
        goToLevel(d, 9);
        level = d.layerAs<FruitsView>();
        ASSERT_NE(level, nullptr);
        for (const char* image :
             {"handd.png", "Pimple.png", "MixtureDummy.png", "FV_MainTools_1.png", "FV_MainTools_2.png",
              "FV_MainTools_3.png", "FV_MainTools_4.png", "FV_MainTools_5.png", "FV_MainTools_6.png",
              "img_mixtureUpper.png", "img_mixtureInner1.png", "FV_Dhakkan.png", "fruit1.png", "fruit2.png",
              "fruit3.png", "bowlupper.png", "img_mixtureNew1.png", "FV_music1.png", "FV_tattooApply1.png",
              "FV_PANEL.png", "true_button.png", "FV_Body1.png", "FV_Body2.png", "FV_Body3.png"}) {
            sprite[image] = d.findByImage(image);
            ASSERT_NE(sprite[image], nullptr) << image;
        }
        for (int k = 1; k <= 5; ++k) {
            thumb[k] = d.findByImage("FV_tattooThumb" + std::to_string(k) + ".png");
            ASSERT_NE(thumb[k], nullptr) << k;
        }
    }

    int state(const std::string& key) const { return stateValue(level->stateLine(), key); }
    int step() const { return state("step"); }
    int holding() const { return state("holding"); }

    Sprite* hand() { return sprite["handd.png"]; }
    Sprite* tool(int n) { return sprite["FV_MainTools_" + std::to_string(n) + ".png"]; }
    Sprite* fruit(int n) { return sprite["fruit" + std::to_string(n) + ".png"]; }
    Sprite* target() { return sprite["Pimple.png"]; }
    Sprite* tattoo() { return sprite["FV_tattooApply1.png"]; }
    Sprite* confirm() { return sprite["true_button.png"]; }
    Sprite* mixture() { return sprite["img_mixtureNew1.png"]; }
    Sprite* jarFill() { return sprite["img_mixtureInner1.png"]; }

    // A drag whose drop starts a chain; returns the frame count before the drop's frame, so
    // that `at(t0, s)` is s seconds of that chain.
    uint64_t drop(float x1, float y1, float x2, float y2, int steps = 10) {
        d.drag(x1, y1, x2, y2, steps);
        return d.frame() - 1;
    }
    uint64_t tapEnd(float x, float y) {
        d.tap(x, y);
        return d.frame() - 1;
    }
    void at(uint64_t t0, double seconds) {
        int64_t n = int64_t(t0) + std::llround(seconds * 60) - int64_t(d.frame());
        ASSERT_GE(n, 0);
        d.frames(int(n));
    }
    void untilStep(int s) { ASSERT_TRUE(d.runUntil([&] { return step() == s; }, 800)) << "step " << s; }

    // One successful play of each step (play_level9.cpp), up to the next step.
    void play(int s) { play9::play(d, s); }
    void playUpTo(int s) {
        static const int order[] = {5, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12};
        for (int i : order) {
            if (i == s) break;
            play(i);
        }
        ASSERT_EQ(step(), s);
    }

    std::vector<std::string> praise(size_t from) const {
        std::vector<std::string> out;
        for (const std::string& s : d.lines("sfx", from))
            if (s != "click.mp3" && s != "thumb_click.mp3") out.push_back(s);
        return out;
    }
    // Images shown by a sprite over the next frames, each read after its frame has run.
    Film film(Sprite* s, int frames) {
        Film out;
        for (int i = 0; i < frames; ++i) {
            d.frames(1);
            addFrame(out, s->imageName());
        }
        return out;
    }

    GameDriver d{placeholderOptions()};
    FruitsView* level = nullptr;
    std::map<std::string, Sprite*> sprite;
    Sprite* thumb[6] = {};
};

struct Placed {
    const char* image;
    const char* parent;  // "level", "jar" or "panel"
    float x, y;
    int z;
    bool visible;
    float scale;
};

}  // namespace

TEST_F(Level9, ChildPlaysFromTitleToTheSprays) {
    // ---- The scene as it opens.
    EXPECT_EQ(d.sceneClass(), "FruitsView");
    EXPECT_EQ(whichLevel, 9);
    EXPECT_EQ(sett_level9, level->overlay());
    EXPECT_EQ(level->overlay()->getLocalZOrder(), 1000);
    EXPECT_EQ(level->backgroundSprite()->imageName(), "FV_Bg.png");
    EXPECT_EQ(level->stateLine(), "step=5 holding=0 praise=0 tattoo=0 spray=0");
    Layer* panel = level->tattooPanel();
    ASSERT_EQ(panel->getParent(), level);
    expectAt(panel, 0, -1111);
    const Placed start[] = {
        // image                  parent   x      y      z   shown  scale
        {"FV_Body1.png",             "level", 186,   429,   0,  true,  1},
        {"FV_Body2.png",             "level", 196,   371,   0,  true,  1},
        {"FV_Body3.png",             "level", 172,   570,   0,  true,  1},
        {"Pimple.png",               "level", 11111, 11111, 22, false, 1},
        {"MixtureDummy.png",         "level", 482,   228,   22, false, 1},
        {"FV_MainTools_1.png",       "level", 425,   391,   0,  true,  1},
        {"FV_MainTools_2.png",       "level", 154,   155,   0,  true,  1},
        {"FV_MainTools_3.png",       "level", 324,   150,   0,  true,  1},
        {"FV_MainTools_4.png",       "level", 474,   179,   0,  true,  1},
        {"FV_MainTools_5.png",       "level", 627,   116,   0,  true,  1},
        {"FV_MainTools_6.png",       "level", 772,   102,   0,  true,  1},
        {"img_mixtureUpper.png",     "jar",   85,    188,   0,  true,  1},
        {"img_mixtureInner1.png",    "jar",   78,    137,   0,  true,  0},
        {"FV_Dhakkan.png",           "jar",   81,    248,   0,  false, 1},
        {"fruit1.png",               "level", 387,   427,   0,  true,  1},
        {"fruit2.png",               "level", 495,   442,   0,  true,  1},
        {"fruit3.png",               "level", 453,   410,   0,  true,  1},
        {"bowlupper.png",            "level", 447,   398,   0,  true,  1},
        {"img_mixtureNew1.png",      "level", 484,   238,   0,  false, 1},
        {"FV_music1.png",            "level", 261,   313,   11, true,  0},
        {"FV_tattooApply1.png",      "level", 233,   290,   0,  false, 1},
        {"FV_PANEL.png",             "panel", 516,   508,   0,  true,  1},
        {"true_button.png",          "level", 1111,  264,   0,  true,  1},
        {"FV_tattooThumb1.png",      "panel", 249,   514,   0,  true,  0.9f},
        {"FV_tattooThumb2.png",      "panel", 371,   514,   0,  true,  0.9f},
        {"FV_tattooThumb3.png",      "panel", 501,   514,   0,  true,  0.9f},
        {"FV_tattooThumb4.png",      "panel", 626,   514,   0,  true,  0.9f},
        {"FV_tattooThumb5.png",      "panel", 756,   514,   0,  true,  0.9f},
    };
    const std::map<std::string, Node*> parents{{"level", level}, {"jar", tool(4)}, {"panel", panel}};
    for (const Placed& p : start) {
        SCOPED_TRACE(p.image);
        Sprite* s = d.findByImage(p.image);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent(), parents.at(p.parent));
        expectAt(s, p.x, p.y);
        EXPECT_EQ(s->getLocalZOrder(), p.z);
        EXPECT_EQ(s->isVisible(), p.visible);
        EXPECT_FLOAT_EQ(s->getScaleX(), p.scale);
        EXPECT_FLOAT_EQ(s->getScaleY(), p.scale);
    }
    // Among equal z the later one is drawn on top: the bowl rim over the fruits, and so on.
    std::vector<std::string> drawn, listed;
    for (Node* n : level->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(n); s && n->getLocalZOrder() == 0 && s != level->backgroundSprite())
            drawn.push_back(s->imageName());
    for (const Placed& p : start)
        if (p.parent == std::string("level") && p.z == 0) listed.push_back(p.image);
    EXPECT_EQ(drawn, listed);
    EXPECT_EQ(jarFill()->getAnchorPoint(), Vec2(0.5f, 0));
    // The hand points down at tool 5 and wiggles 10 below from the start, without a show step.
    EXPECT_EQ(hand()->getLocalZOrder(), 45);
    EXPECT_FLOAT_EQ(hand()->getScale(), 0.7f);
    float low = 1e9, high = -1e9;
    for (int i = 0; i < 54; ++i) {
        expectHint(hand(), {635, 199}, {635, 189}, 90);
        low = std::min(low, hand()->getPositionY());
        high = std::max(high, hand()->getPositionY());
        d.frames(1);
    }
    EXPECT_NEAR(low, 189, 0.01);
    EXPECT_NEAR(high, 199, 0.01);

    // ---- Step 5: tool 5 over the jar. The jar fills from 0.6 s to 1.6 s; step 2 at 4.0 s.
    Sprite* tool5 = tool(5);
    d.down(627, 116);
    EXPECT_EQ(holding(), 1);
    EXPECT_EQ(tool5->getLocalZOrder(), 15);
    expectHint(hand(), {479, 359}, {479, 369}, 90);
    d.move(550, 200);
    expectAt(tool5, 550, 200);
    expectAt(target(), 550, 200);  // tool 5's hit box
    d.move(482, 228);
    uint64_t t0 = d.frame();
    d.up(482, 228);
    EXPECT_EQ(level->stateLine(), "step=5 holding=0 praise=0 tattoo=0 spray=0");
    EXPECT_EQ(tool5->getOpacity(), 241);
    EXPECT_EQ(tool5->getLocalZOrder(), 0);
    expectAt(target(), 445, 108);
    EXPECT_FALSE(hand()->isVisible());
    at(t0, 0.5);
    expectAt(tool5, 543, 329);
    EXPECT_FLOAT_EQ(jarFill()->getScale(), 0);
    at(t0, 1.0);
    EXPECT_FLOAT_EQ(tool5->getRotation(), -20);
    at(t0, 1.6 - 1 / 60.0);
    EXPECT_LT(jarFill()->getScale(), 1);
    EXPECT_GT(jarFill()->getScale(), 0.9f);
    at(t0, 1.6);
    EXPECT_FLOAT_EQ(jarFill()->getScale(), 1);
    at(t0, 3.0);
    EXPECT_EQ(tool5->imageName(), "FV_emptyBowl.png");
    at(t0, 4.0 - 1 / 60.0);
    EXPECT_EQ(step(), 5);
    EXPECT_FALSE(sprite["FV_Dhakkan.png"]->isVisible());
    at(t0, 4.0);
    EXPECT_EQ(step(), 2);
    expectAt(tool5, 627, 116);
    EXPECT_FLOAT_EQ(tool5->getRotation(), 0);
    EXPECT_TRUE(sprite["FV_Dhakkan.png"]->isVisible());
    d.frames(1);  // the re-aimed hand shows from the next frame
    expectHint(hand(), {523, 105}, {513, 105}, 180);

    // ---- Step 2: a tap on the jar shakes its fill for 2.0 s; a praise sound.
    d.platform().scriptRandom({7});  // 7 % 6 + 1 = 2
    size_t m = d.mark();
    t0 = tapEnd(445, 108);
    EXPECT_EQ(praise(m), std::vector<std::string>{"fantastic.mp3"});
    EXPECT_EQ(state("praise"), 1);
    EXPECT_FALSE(hand()->isVisible());
    expectAt(target(), 326, 155);
    Film shake = film(jarFill(), 118);
    EXPECT_EQ(shake, (Film{{"img_mixtureInner1.png", 10}, {"img_mixtureInner2.png", 12}, {"img_mixtureInner1.png", 12},
                           {"img_mixtureInner2.png", 12}, {"img_mixtureInner1.png", 12}, {"img_mixtureInner2.png", 12},
                           {"img_mixtureInner3.png", 12}, {"img_mixtureInner4.png", 12}, {"img_mixtureInner3.png", 12},
                           {"img_mixtureInner4.png", 12}}));
    at(t0, 2.0);
    EXPECT_EQ(step(), 3);
    EXPECT_TRUE(mixture()->isVisible());
    for (const char* part : {"img_mixtureInner1.png", "FV_Dhakkan.png", "img_mixtureUpper.png"})
        EXPECT_FALSE(sprite[part]->isVisible()) << part;
    d.frames(1);  // the re-aimed hand shows from the next frame
    expectHint(hand(), {479, 359}, {479, 369}, 90);

    // ---- Step 3: the mixture onto tool 3; tool 3 takes it at 0.4 s; step 4 at 2.3 s.
    d.down(484, 238);
    EXPECT_EQ(holding(), 1);
    expectHint(hand(), {326, 233}, {326, 243}, 90);
    d.move(400, 200);
    expectAt(mixture(), 400, 200);
    d.move(326, 155);
    t0 = d.frame();
    d.up(326, 155);
    EXPECT_EQ(holding(), 0);
    EXPECT_FALSE(hand()->isVisible());
    at(t0, 0.4);
    EXPECT_FLOAT_EQ(tool(3)->getScale(), 1.2f);
    EXPECT_EQ(tool(3)->imageName(), "FV_MainTools3Use.png");
    expectAt(mixture(), 420, 268);
    Film stir = film(mixture(), 90);
    EXPECT_EQ(stir, (Film{{"img_mixtureNeww1.png", 17}, {"img_mixtureNeww2.png", 36}, {"img_mixtureNeww1.png", 18},
                          {"img_mixtureNew1.png", 19}}));
    at(t0, 2.3);
    EXPECT_EQ(step(), 4);
    expectAt(mixture(), 484, 238);
    EXPECT_TRUE(mixture()->isVisible());
    d.frames(1);  // the re-aimed hand shows from the next frame
    expectHint(hand(), {326, 233}, {326, 243}, 90);

    // ---- Step 4: tool 3 on the face for a second, then home; step 6 at 2.0 s.
    d.down(324, 150);
    expectAt(target(), 169, 534);
    expectHint(hand(), {245, 533}, {235, 533}, 180);
    d.move(169, 534);
    t0 = d.frame();
    d.up(169, 534);
    EXPECT_FALSE(hand()->isVisible());
    at(t0, 0.4);
    expectAt(tool(3), 200, 471);
    at(t0, 1.4);
    EXPECT_EQ(tool(3)->imageName(), "FV_MainTools_3.png");
    at(t0, 2.0);
    EXPECT_EQ(step(), 6);
    expectAt(tool(3), 324, 150);
    EXPECT_FLOAT_EQ(tool(3)->getScale(), 1.2f);
    d.frames(1);  // the re-aimed hand shows from the next frame
    expectHint(hand(), {440, 537}, {440, 547}, 90);

    // ---- Steps 6 to 8: fruit 3, fruit 1, fruit 2; each sliced four times in 5.8 s.
    struct FruitPlay {
        int fruit;
        float x, y;
        int next;
        Vec2 hintA, hintB;
    };
    const FruitPlay fruits[] = {{3, 453, 410, 7, {440, 537}, {440, 547}},
                                {1, 387, 427, 8, {440, 537}, {440, 547}},
                                {2, 495, 442, 9, {149, 318}, {149, 308}}};
    for (const FruitPlay& f : fruits) {
        SCOPED_TRACE(f.fruit);
        Sprite* s = fruit(f.fruit);
        const std::string n = std::to_string(f.fruit);
        d.down(f.x, f.y);
        EXPECT_EQ(s->getLocalZOrder(), 11);
        expectHint(hand(), {245, 533}, {235, 533}, 180);
        d.move(169, 534);
        t0 = d.frame();
        d.up(169, 534);
        EXPECT_FALSE(hand()->isVisible());
        d.frames(1);
        expectAt(s, 169, 527);
        at(t0, 0.6);
        expectAt(s, 469, 527);
        at(t0, 1.5);
        expectAt(s, 169, 527);
        Film slices = film(s, 347 - 90);
        EXPECT_EQ(slices, (Film{{"fruit" + n + "__2.png", 89}, {"fruit" + n + "__3.png", 90},
                                {"fruit" + n + "__4.png", 78}}));
        EXPECT_EQ(step(), f.next - 1);
        at(t0, 5.8);
        EXPECT_EQ(step(), f.next);
        expectAt(s, 469, 527);
        EXPECT_FLOAT_EQ(s->getScale(), 0);
        EXPECT_EQ(s->getLocalZOrder(), 11);
        d.frames(1);  // the re-aimed hand shows from the next frame
        expectHint(hand(), f.hintA, f.hintB, 90);
    }
    EXPECT_EQ(sprite["bowlupper.png"]->getLocalZOrder(), 0);

    // ---- Step 9: the music tool; nine notes in 5.4 s; step 10 at 6 s.
    Sprite* tool2 = tool(2);
    Sprite* note = sprite["FV_music1.png"];
    m = d.mark();
    d.down(154, 155);
    expectAt(target(), 245, 301);
    EXPECT_EQ(tool2->getLocalZOrder(), 11);
    expectHint(hand(), {354, 301}, {344, 301}, 180);
    d.move(245, 301);
    t0 = d.frame();
    d.up(245, 301);
    EXPECT_EQ(tool2->imageName(), "FV_MainTools2Use.png");
    expectAt(tool2, 245, 301);
    EXPECT_FALSE(hand()->isVisible());
    std::vector<std::string> pops;
    float last = 0;
    while (d.frame() < t0 + 6 * 60 - 1) {
        d.frames(1);
        if (note->getScale() > 0 && last == 0) pops.push_back(note->imageName());
        last = note->getScale();
        if (d.frame() == t0 + 18) {
            EXPECT_FLOAT_EQ(note->getScale(), 1);
        }
    }
    EXPECT_EQ(pops, (std::vector<std::string>{"FV_music1.png", "FV_music2.png", "FV_music3.png", "FV_music3.png",
                                              "FV_music2.png", "FV_music3.png", "FV_music3.png", "FV_music2.png",
                                              "FV_music3.png"}));
    EXPECT_FLOAT_EQ(note->getScale(), 0);
    EXPECT_EQ(step(), 9);
    d.frames(1);
    EXPECT_EQ(step(), 10);
    EXPECT_EQ(tool2->imageName(), "FV_MainTools_2.png");
    expectAt(tool2, 154, 155);
    EXPECT_EQ(tool2->getLocalZOrder(), 11);
    d.frames(1);  // the re-aimed hand shows from the next frame
    expectHint(hand(), {780, 230}, {780, 240}, 90);
    EXPECT_TRUE(praise(m).empty());

    // ---- Step 10: a tap on tool 6 slides the tattoo panel up in 0.4 s.
    d.down(772, 102);
    t0 = d.frame() - 1;
    d.up(772, 102);
    at(t0, 0.4 - 1 / 60.0);
    EXPECT_EQ(step(), 10);
    at(t0, 0.4);
    EXPECT_EQ(step(), 11);
    expectAt(panel, 0, 0);
    d.frames(1);  // the re-aimed hand shows from the next frame
    expectHint(hand(), {95, 515}, {105, 515}, 360);

    // ---- Step 11: tattoo 2, then tattoo 4 (silent within the lockout), then the confirm.
    d.platform().scriptRandom({5, 0});
    m = d.mark();
    d.down(371, 514);
    EXPECT_EQ(state("tattoo"), 2);
    expectAt(confirm(), 828, 264);
    EXPECT_TRUE(tattoo()->isVisible());
    EXPECT_EQ(tattoo()->imageName(), "FV_tattooApply2.png");
    EXPECT_LT(thumb[2]->getScale(), 0.9f);
    d.up(371, 514);
    EXPECT_EQ(praise(m), std::vector<std::string>{"wow.mp3"});
    EXPECT_FALSE(hand()->isVisible());
    d.wait(0.6);
    EXPECT_FLOAT_EQ(thumb[2]->getScale(), 0.9f);
    d.tap(626, 514);
    EXPECT_EQ(state("tattoo"), 4);
    EXPECT_EQ(tattoo()->imageName(), "FV_tattooApply4.png");
    EXPECT_EQ(praise(m).size(), 1u);
    t0 = tapEnd(828, 264);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(thumb[k]->imageName(), "FV_sprayThumb" + std::to_string(k) + ".png");
    expectHint(hand(), {95, 515}, {105, 515}, 360);
    at(t0, 0.4);
    expectAt(confirm(), 1111, 264);
    at(t0, 1.0 - 1 / 60.0);
    EXPECT_EQ(step(), 11);
    at(t0, 1.0);
    EXPECT_EQ(level->stateLine(), "step=12 holding=0 praise=1 tattoo=4 spray=0");

    // ---- Step 12: spray 3 onto tattoo 4, then spray 5; the step never ends.
    d.wait(1);  // past the praise lockout of the tattoo tap
    d.platform().scriptRandom({2, 3});
    m = d.mark();
    d.down(501, 514);
    EXPECT_EQ(holding(), 1);
    EXPECT_EQ(state("spray"), 3);
    EXPECT_EQ(thumb[3]->getLocalZOrder(), 15);
    EXPECT_EQ(tattoo()->imageName(), "FVtattooApply4__3.png");
    expectHint(hand(), {328, 288}, {318, 288}, 180);
    d.move(400, 400);
    expectAt(thumb[3], 400, 400);
    d.move(233, 290);
    d.up(233, 290);
    EXPECT_EQ(holding(), 0);
    EXPECT_EQ(tattoo()->imageName(), "FVsprayApply2__3");
    EXPECT_EQ(tattoo()->getContentSize(), Size(120, 120));  // the extensionless image loaded
    EXPECT_FALSE(hand()->isVisible());
    expectAt(thumb[3], 233, 290);
    EXPECT_EQ(thumb[3]->getLocalZOrder(), 15);
    EXPECT_EQ(praise(m), std::vector<std::string>{"nice.mp3"});

    d.wait(2);
    d.drag(756, 514, 240, 300);
    EXPECT_EQ(tattoo()->imageName(), "FVsprayApply2__5");
    EXPECT_EQ(praise(m), (std::vector<std::string>{"nice.mp3", "awesome.mp3"}));
    expectAt(thumb[3], 233, 290);
    expectAt(thumb[5], 240, 300);
    EXPECT_EQ(level->stateLine(), "step=12 holding=0 praise=1 tattoo=4 spray=5");

    // The end as the screen shows it.
    for (int f = 1; f <= 3; ++f) EXPECT_FLOAT_EQ(fruit(f)->getScale(), 0) << f;
    EXPECT_EQ(tool5->imageName(), "FV_emptyBowl.png");
    EXPECT_EQ(tool(3)->imageName(), "FV_MainTools_3.png");
    expectAt(mixture(), 484, 238);
    EXPECT_TRUE(mixture()->isVisible());
    expectAt(panel, 0, 0);
    const float slotX[] = {0, 249, 371, 501, 626, 756};
    for (int k : {1, 2, 4}) expectAt(thumb[k], slotX[k], 514);

    // Every touch end of the play was logged with a counter running from 1.
    int n = 0;
    for (const std::string& l : d.lines("log")) {
        if (l.rfind("form_posi[", 0) != 0) continue;
        ++n;
        EXPECT_EQ(l.substr(0, l.find(']') + 1), "form_posi[" + std::to_string(n) + "]");
    }
    EXPECT_EQ(n, 14);
    EXPECT_EQ(d.lines("log").back(), "form_posi[" + std::to_string(n) + "]=Vec2(POSX*240,POSY*300);");
}

// ---- Failed drops: the item goes home at once, the hint points at it again, the step stays.

namespace {
struct MissRow {
    const char* name;
    int step;
    const char* image;  // the item as it opens
    float x, y;         // its home, where it is picked
    Vec2 hintA, hintB;
    float hintRotation;
};

const MissRow kMisses[] = {
    {"tool5", 5, "FV_MainTools_5.png", 627, 116, {635, 199}, {635, 209}, 90},
    {"mixture", 3, "img_mixtureNew1.png", 484, 238, {479, 359}, {479, 369}, 90},
    {"tool3", 4, "FV_MainTools_3.png", 324, 150, {326, 233}, {326, 243}, 90},
    {"fruit3", 6, "fruit3.png", 453, 410, {440, 537}, {440, 547}, 90},
    {"fruit1", 7, "fruit1.png", 387, 427, {440, 537}, {440, 547}, 90},
    {"fruit2", 8, "fruit2.png", 495, 442, {440, 537}, {440, 547}, 90},
    {"musicTool", 9, "FV_MainTools_2.png", 154, 155, {149, 318}, {149, 308}, 90},
};

void PrintTo(const MissRow& r, std::ostream* os) { *os << r.name; }
}  // namespace

class Level9Miss : public Level9, public ::testing::WithParamInterface<MissRow> {};

TEST_P(Level9Miss, FailedDropGoesHomeAndCanBePlayedAgain) {
    const MissRow& row = GetParam();
    playUpTo(row.step);
    Sprite* item = sprite[row.image];
    const std::string before = level->stateLine();

    // A tap with no move at all (for tool 5 the drop target still stands far off the screen),
    // then a drag that ends away from its place.
    d.tap(row.x, row.y);
    EXPECT_EQ(level->stateLine(), before);
    expectAt(item, row.x, row.y);
    d.drag(row.x, row.y, 700, 620);
    EXPECT_EQ(level->stateLine(), before);
    expectAt(item, row.x, row.y);
    EXPECT_EQ(item->getLocalZOrder(), 0);
    EXPECT_EQ(item->getOpacity(), 255);
    expectHint(hand(), row.hintA, row.hintB, row.hintRotation);
    if (row.step >= 6 && row.step <= 8) {
        EXPECT_EQ(sprite["bowlupper.png"]->getLocalZOrder(), 13);
    }

    play(row.step);
}

INSTANTIATE_TEST_SUITE_P(Level9Steps, Level9Miss, ::testing::ValuesIn(kMisses),
                         [](const auto& info) { return std::string(info.param.name); });

// After a failed fruit drop the bowl rim is drawn over the next held fruit.
TEST_F(Level9, BowlRimCoversHeldFruitsOnceAFruitDropHasFailed) {
    playUpTo(6);
    auto drawnAfter = [&](Node* a, Node* b) {
        const auto& kids = level->getChildren();
        return std::find(kids.begin(), kids.end(), a) > std::find(kids.begin(), kids.end(), b);
    };
    d.down(453, 410);
    EXPECT_TRUE(drawnAfter(fruit(3), sprite["bowlupper.png"]));
    d.up(700, 620);
    d.down(453, 410);
    EXPECT_TRUE(drawnAfter(sprite["bowlupper.png"], fruit(3)));
    d.up(169, 534);
}

// ---- Only the due item reacts; tool 5 never again once used.

TEST_F(Level9, OnlyTheDueItemReacts) {
    // At step 5: everything but tool 5 is inert, and the jar has no tap yet.
    std::vector<std::pair<Node*, Vec2>> others;
    for (const char* image : {"FV_MainTools_1.png", "FV_MainTools_2.png", "FV_MainTools_3.png", "FV_MainTools_6.png",
                              "fruit1.png", "fruit2.png", "fruit3.png", "FV_Body1.png", "FV_Body2.png", "FV_Body3.png"})
        others.push_back({sprite[image], sprite[image]->getPosition()});
    size_t m = d.mark();
    for (auto& [node, home] : others) d.drag(home.x, home.y, 482, 228, 3);
    d.drag(900, 650, 169, 534, 3);  // the background
    d.tap(445, 108);
    EXPECT_EQ(level->stateLine(), "step=5 holding=0 praise=0 tattoo=0 spray=0");
    for (auto& [node, home] : others) expectAt(node, home.x, home.y);
    EXPECT_TRUE(praise(m).empty());
    EXPECT_EQ(d.lines("log", m).size(), others.size() + 2);

    // Tapping the jar while tool 5's chain runs does nothing: step 5 has no tap.
    d.drag(627, 116, 482, 228);
    d.wait(1);
    d.tap(445, 108);
    EXPECT_EQ(jarFill()->imageName(), "img_mixtureInner1.png");
    EXPECT_TRUE(praise(m).empty());
    untilStep(2);

    // Tool 5 at opacity 241 is not picked at any later step.
    for (int s : {2, 3, 4, 6}) {
        SCOPED_TRACE(s);
        ASSERT_EQ(step(), s);
        d.down(627, 116);
        EXPECT_EQ(holding(), 0);
        d.move(482, 228);
        d.up(482, 228);
        expectAt(tool(5), 627, 116);
        play(s);
    }

    // At step 7 fruit 1 is due: fruit 2 stays, and fruit 1 succeeds at step 6's target.
    d.drag(495, 442, 169, 534);
    expectAt(fruit(2), 495, 442);
    EXPECT_EQ(step(), 7);
    play(7);
    EXPECT_EQ(step(), 8);
}

// ---- The praise routine: one sound in 2.0 s, chosen by (random % 6) + 1.

TEST_F(Level9, PraiseMapsTheRandomNumberAndLocksForTwoSeconds) {
    const std::pair<int, const char*> table[] = {{0, "awesome.mp3"}, {1, "fantastic.mp3"}, {2, "nice.mp3"},
                                                 {3, "awesome.mp3"}, {10, "nice.mp3"},     {11, "wow.mp3"}};
    for (auto [number, sound] : table) {
        SCOPED_TRACE(number);
        d.platform().scriptRandom({number, 1});
        size_t m = d.mark();
        level->Sound_Rendom();
        EXPECT_EQ(state("praise"), 1);
        d.wait(2.0 - 1 / 60.0);
        level->Sound_Rendom();  // still locked: no sound, no new lockout
        EXPECT_EQ(praise(m), std::vector<std::string>{sound});
        d.frames(1);
        EXPECT_EQ(state("praise"), 0);
    }
}

// ---- Items picked again while their chains run.

TEST_F(Level9, SecondJarTapDuringTheShakeShakesAgainSilently) {
    playUpTo(2);
    size_t m = d.mark();
    uint64_t t0 = tapEnd(445, 108);
    at(t0, 1.0);
    d.tap(326, 155);  // the drop target already stands at tool 3
    EXPECT_EQ(praise(m).size(), 1u);
    at(t0, 2.0);
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(jarFill()->getNumberOfRunningActions(), 1);  // the second shake runs on
    d.wait(1.1);
    EXPECT_EQ(jarFill()->imageName(), "img_mixtureInner4.png");
    EXPECT_EQ(step(), 3);
    EXPECT_FALSE(jarFill()->isVisible());
    play(3);
}

TEST_F(Level9, SecondMusicDropStartsMoreNotesButStepTenComesWithTheFirst) {
    playUpTo(9);
    uint64_t t0 = drop(154, 155, 245, 301);
    at(t0, 3.0);
    d.drag(245, 301, 245, 301, 2);
    EXPECT_EQ(tool(2)->getLocalZOrder(), 11);
    at(t0, 6.0);
    EXPECT_EQ(step(), 10);
    at(t0, 8.0);
    EXPECT_GT(sprite["FV_music1.png"]->getNumberOfRunningActions(), 0);  // the second set of notes
    EXPECT_EQ(step(), 10);
    play(10);
    // The second timer ends at about 9 s, when the panel is already open: no way back to 10.
    at(t0, 9.5);
    EXPECT_EQ(step(), 11);
    expectHint(hand(), {95, 515}, {105, 515}, 360);
    play(11);
    EXPECT_EQ(step(), 12);
}

// Tool 2 held when its 6 s end: step 10 has no drop, and the touch end must still end the
// drag, or the confirm of step 11 (a touch end with nothing held) could never be made.
TEST_F(Level9, MusicToolHeldPastItsTimerDoesNotBlockTheConfirm) {
    playUpTo(9);
    uint64_t t0 = drop(154, 155, 245, 301);
    at(t0, 5.5);
    d.down(245, 301);
    EXPECT_EQ(holding(), 1);
    at(t0, 6.2);
    EXPECT_EQ(step(), 10);
    d.move(600, 600);
    expectAt(tool(2), 154, 155);  // step 10 drags nothing
    d.up(600, 600);
    EXPECT_EQ(holding(), 0);
    play(10);
    play(11);
    EXPECT_EQ(step(), 12);
}

// The mixture dropped a second time just before its first chain ends: that second chain ends
// after tool 3's, and must not take the level back to step 4.
TEST_F(Level9, LateChainDoesNotTakeTheStepBack) {
    playUpTo(3);
    uint64_t t0 = drop(484, 238, 326, 155);
    at(t0, 2.2);
    Vec2 p = mixture()->getPosition();
    d.down(p.x, p.y);
    ASSERT_EQ(holding(), 1);
    d.move(326, 155);
    d.up(326, 155);  // a second success: its chain ends about 2.3 s from now
    untilStep(4);
    d.drag(324, 150, 169, 534, 2);
    untilStep(6);
    d.frames(1);  // the re-aimed hand shows from the next frame
    expectHint(hand(), {440, 537}, {440, 547}, 90);
    d.wait(2.5);
    EXPECT_EQ(step(), 6);
    expectHint(hand(), {440, 537}, {440, 547}, 90);
    play(6);
}

// Two taps on tool 6 while the panel slides: it still comes to rest at (0,0), not beyond.
TEST_F(Level9, SecondToolSixTapDuringTheSlideKeepsThePanelInView) {
    playUpTo(10);
    d.tap(772, 102);
    d.wait(0.1);
    d.tap(772, 102);
    untilStep(11);
    d.wait(1);
    expectAt(level->tattooPanel(), 0, 0);
    play(11);
    EXPECT_EQ(step(), 12);
}

// ---- Tattoos and sprays.

TEST_F(Level9, TattooChoiceInTheSecondAfterTheConfirmAndSprayCorners) {
    playUpTo(11);
    d.tap(249, 514);
    EXPECT_EQ(state("tattoo"), 1);

    // In the second after the confirm a thumbnail tap is still a tattoo choice, although it
    // shows its spray; the confirm button comes back on screen.
    uint64_t t0 = tapEnd(828, 264);
    at(t0, 0.3);
    d.tap(501, 514);
    EXPECT_EQ(state("tattoo"), 3);
    EXPECT_EQ(tattoo()->imageName(), "FV_tattooApply3.png");
    EXPECT_EQ(thumb[3]->imageName(), "FV_sprayThumb3.png");
    at(t0, 1.0);
    EXPECT_EQ(step(), 12);
    d.wait(0.5);
    Vec2 button = confirm()->getPosition();
    EXPECT_LT(button.x + 50, 1024);  // wholly on screen

    // A spray released away: back to its slot with its spray image; the pick's tattoo stays.
    d.drag(249, 514, 600, 650);
    expectAt(thumb[1], 249, 514);
    EXPECT_EQ(thumb[1]->getLocalZOrder(), 0);
    EXPECT_EQ(thumb[1]->imageName(), "FV_sprayThumb1.png");
    EXPECT_EQ(tattoo()->imageName(), "FVtattooApply3__1.png");
    EXPECT_FALSE(hand()->isVisible());

    // Two sprays on the tattoo; a touch where they overlap picks the higher one.
    d.drag(371, 514, 233, 290);
    d.drag(626, 514, 240, 295);
    EXPECT_EQ(tattoo()->imageName(), "FVsprayApply2__4");
    d.down(236, 292);
    EXPECT_EQ(state("spray"), 4);
    d.move(238, 294);
    d.up(238, 294);
    expectAt(thumb[2], 233, 290);

    // A spray released on the confirm button sends the panel above the screen.
    d.drag(756, 514, button.x, button.y);
    d.wait(0.4);
    expectAt(confirm(), 1111, 264, 0.5f);
    expectAt(level->tattooPanel(), 0, 1111);
    expectAt(thumb[5], button.x, button.y);

    // The unseen thumbnails keep their boxes in the panel: a touch at a slot picks one, and
    // a drop onto the tattoo still succeeds.
    d.drag(249, 514, 233, 290);
    EXPECT_EQ(state("spray"), 1);
    EXPECT_EQ(tattoo()->imageName(), "FVsprayApply2__1");
    EXPECT_EQ(step(), 12);
}

// An item dropped off its target while its own chain still carries it home: it comes to rest
// exactly home (the chain's move would have carried it past).
TEST_F(Level9, ItemMissedDuringItsWayHomeRestsAtHome) {
    playUpTo(3);
    uint64_t t0 = drop(484, 238, 326, 155);
    at(t0, 2.0);  // on its last move back to the table
    Vec2 p = mixture()->getPosition();
    d.down(p.x, p.y);
    d.up(700, 700);  // missed: home at once, and the move goes on
    untilStep(4);
    expectAt(mixture(), 484, 238);

    t0 = drop(324, 150, 169, 534);
    at(t0, 1.7);  // tool 3 on its last move home
    p = tool(3)->getPosition();
    d.down(p.x, p.y);
    d.up(700, 700);
    untilStep(6);
    expectAt(tool(3), 324, 150);
}

// The mixture picked again and still held when step 4 begins: the rest of the drag moves tool 3,
// judged against tool 3's own target on the face.
TEST_F(Level9, MixtureHeldIntoStepFourLeavesToolThreeItsTarget) {
    playUpTo(3);
    uint64_t t0 = drop(484, 238, 326, 155);
    at(t0, 2.25);
    Vec2 p = mixture()->getPosition();
    d.down(p.x, p.y);
    untilStep(4);
    d.move(169, 534);
    d.up(169, 534);
    untilStep(6);
}
