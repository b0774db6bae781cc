// Level 8, the check-up: played headless as a child plays it, from the title screen to the
// closing of the close-up, with the failed drops, early releases, the used marker, the probe's
// throttle, the back key and the blood-pressure chain around it.
#include <gtest/gtest.h>

#include <map>

#include "app/globals.h"
#include "levels/hospital/chechup_view8.h"
#include "shell/setting_panel.h"
#include "support/level_checks.h"
#include "support/navigation.h"

using namespace engine;

// The step plays, from play_level8.cpp.
namespace play8 {
void play(GameDriver& d, int s);
void listen(GameDriver& d, float x, float y, float lx, float ly);
void rubGel(GameDriver& d, int moves);
void rubProbe(GameDriver& d, int moves);
}  // namespace play8

namespace {

class Level8 : public ::testing::Test {
protected:
    void SetUp() override {
        d.start();
        goToLevel(d, 8);  // PLAY, the fade, next page once, level 8 (page 2, slot 4), the fade
        level = d.layerAs<ChechupView8>();
        ASSERT_NE(level, nullptr);
        for (const char* image : {"cap_tool.png", "thrmomiter-tool.png", "stethoscope_tool.png",
                                  "messureap_tool.png", "bpmachine_tool.png", "tube_tool.png", "doctor_hand.png",
                                  "sonoGraphy1.png", "handd.png", "heart_animation1.png", "pink_circle.png",
                                  "baby1.png", "sonography_cream1.png", "full-dress.png", "cap_apply.png"})
            sprite[image] = d.findByImage(image);
    }

    // The dump's state line as numbers.
    int state(const std::string& key) const { return stateValue(level->stateLine(), key); }
    int step() const { return state("step"); }
    int holding() const { return state("holding"); }

    Sprite* hand() { return sprite["handd.png"]; }
    Sprite* heart() { return sprite["heart_animation1.png"]; }
    Sprite* zoomed(const char* image) { return d.findByImage(image, level->zoomLayer()); }

    // The step plays of the whole play (play_level8.cpp).
    void play(int s) { play8::play(d, s); }
    void playUpTo(int s) {
        for (int i = 1; i < s; ++i) play(i);
        ASSERT_EQ(step(), s);
    }
    void listen(float x, float y, float lx, float ly) { play8::listen(d, x, y, lx, ly); }
    void rubGel(int moves) { play8::rubGel(d, moves); }
    void rubProbe(int moves) { play8::rubProbe(d, moves); }

    GameDriver d{placeholderOptions()};
    ChechupView8* level = nullptr;
    std::map<std::string, Sprite*> sprite;
};

Film heartFrames() {
    Film f;
    for (int k = 2; k <= 9; ++k) f.push_back({"heart_animation" + std::to_string(k) + ".png", 18});
    f.front().second = 17;  // the hit's own frame already shows frame 2
    return f;
}

struct Placed {
    const char* image;
    float x, y;
    int z;
    bool visible;
};

}  // namespace

TEST_F(Level8, ChildPlaysFromTitleToTheEnd) {
    // The scene as it opens.
    EXPECT_EQ(d.sceneClass(), "ChechupView8");
    EXPECT_EQ(whichLevel, 8);
    EXPECT_EQ(level->stateLine(), "step=1 holding=0 rub=1 probe=1");
    EXPECT_EQ(sett_level8, level->overlay());
    EXPECT_EQ(level->overlay()->getLocalZOrder(), 1000);
    EXPECT_EQ(level->backgroundSprite()->imageName(), "lvl8_bg.png");
    const Placed start[] = {
        {"full-dress.png", 195, 376, 0, true},        {"handd.png", 679, 521, 15, true},
        {"doctor_hand.png", 369, 402, 5, false},      {"panel_lvl8.png", 877, 455, 0, true},
        {"heart_animation1.png", 521, 620, 15, false}, {"stethoscope_tool.png", 879, 639, 8, true},
        {"bpmachine_tool.png", 912, 381, 9, true},    {"sonoGraphy1.png", 652, 476, 7, true},
        {"tube_tool.png", 926, 216, 5, true},         {"messureap_tool.png", 787, 281, 5, true},
        {"cap_tool.png", 813, 527, 7, true},          {"cap_apply.png", 136, 565, 0, false},
        {"sonography_cream1.png", 281, 344, 0, false}, {"transparentDummy.png", 149, 600, 5, true},
        {"dot.png", 149, 600, 12, false},             {"thrmomiter-tool.png", 371, 465, 5, true},
        {"pink_circle.png", 204, 446, 13, false},     {"baby1.png", 517, 621, 7, false},
    };
    for (const Placed& p : start) {
        Sprite* s = d.findByImage(p.image, level);
        ASSERT_NE(s, nullptr) << p.image;
        EXPECT_EQ(s->getParent(), level) << p.image;
        expectAt(s, p.x, p.y, p.image == std::string("handd.png") ? 10.f : 0.01f);
        EXPECT_EQ(s->getLocalZOrder(), p.z) << p.image;
        EXPECT_EQ(s->isVisible(), p.visible) << p.image;
        EXPECT_EQ(s->getOpacity(), 255) << p.image;
    }
    EXPECT_FLOAT_EQ(hand()->getScale(), 0.7f);

    // 1. The cap onto the mother's head.
    d.drag(813, 527, 149, 600);
    EXPECT_EQ(level->stateLine(), "step=2 holding=0 rub=1 probe=1");
    EXPECT_EQ(sprite["full-dress.png"]->imageName(), "half_dress.png");
    expectAt(sprite["full-dress.png"], 209, 390);
    EXPECT_TRUE(sprite["cap_apply.png"]->isVisible());
    expectAt(sprite["cap_tool.png"], 813, 527);
    EXPECT_EQ(sprite["cap_tool.png"]->getOpacity(), 249);
    expectHint(hand(), {461, 468}, {451, 468}, 180);

    // 2. The thermometer: 2.2 s under the arm and on the screen, then home.
    Sprite* thermometer = sprite["thrmomiter-tool.png"];
    d.drag(371, 465, 147, 510);
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(thermometer->getOpacity(), 249);
    d.frames(1);
    expectAt(thermometer, 204, 526);
    EXPECT_FALSE(hand()->isVisible());
    d.wait(1.0);
    EXPECT_EQ(thermometer->imageName(), "thermo_apply.png");
    expectAt(thermometer, 493, 354);
    d.wait(1.2);
    EXPECT_EQ(thermometer->imageName(), "thrmomiter-tool.png");
    expectAt(thermometer, 371, 465);
    expectHint(hand(), {705, 642}, {715, 642}, 360);

    // 3. The stethoscope on the pink circle; the heart beats frames 2 to 9, 0.3 s each.
    Sprite* stethoscope = sprite["stethoscope_tool.png"];
    d.down(879, 639);
    EXPECT_EQ(holding(), 1);
    EXPECT_TRUE(sprite["pink_circle.png"]->isVisible());
    EXPECT_EQ(stethoscope->imageName(), "stethoscope_use.png");
    d.move(600, 550);
    EXPECT_FALSE(heart()->isVisible());
    d.move(278, 426);  // the hit box meets the circle while the finger is down
    EXPECT_EQ(holding(), 0);
    expectAt(stethoscope, 278, 426);
    EXPECT_FALSE(sprite["pink_circle.png"]->isVisible());
    d.up(278, 426);  // only the touch log: nothing is held
    EXPECT_EQ(holding(), 0);
    Film beat = film(d, heart(), 150);
    Film expected = heartFrames();
    expected.front().second -= 1;  // the touch end's frame
    expected.push_back({"-", 8});
    EXPECT_EQ(beat, expected);
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(stethoscope->imageName(), "stethoscope_tool.png");
    expectAt(stethoscope, 879, 639);
    EXPECT_EQ(stethoscope->getOpacity(), 249);
    expectHint(hand(), {660, 274}, {670, 274}, 360);

    // 4. The measuring tape round the belly, 4 s; it rests with the close-up image.
    Sprite* tape = sprite["messureap_tool.png"];
    d.drag(787, 281, 284, 351);
    EXPECT_EQ(step(), 5);
    d.frames(1);
    EXPECT_EQ(tape->imageName(), "tap_use.png");
    EXPECT_FLOAT_EQ(tape->getScale(), 0.5f);
    expectAt(tape, 285, 301);
    EXPECT_FALSE(hand()->isVisible());
    d.wait(2);
    EXPECT_FLOAT_EQ(tape->getRotation(), 90);
    expectAt(tape, 351, 341);
    d.wait(2);
    EXPECT_EQ(tape->imageName(), "lyr_tap.png");
    EXPECT_FLOAT_EQ(tape->getScale(), 0.6f);
    EXPECT_FLOAT_EQ(tape->getRotation(), 0);
    expectAt(tape, 787, 281);
    EXPECT_EQ(tape->getOpacity(), 249);
    expectHint(hand(), {789, 364}, {799, 364}, 360);

    // 5. The blood-pressure machine on the arm: 19 frames of 0.3 s, home at 6.0 s.
    Sprite* machine = sprite["bpmachine_tool.png"];
    d.drag(912, 381, 87, 363);
    EXPECT_EQ(step(), 6);
    EXPECT_EQ(machine->getOpacity(), 249);
    Film bp = film(d, machine, 60 * 57 / 10 + 1);
    ASSERT_EQ(bp.size(), 19u);
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(bp[size_t(i)].first, "bp_animation" + std::to_string(i + 1) + ".png");
        if (i > 0) {
            EXPECT_EQ(bp[size_t(i)].second, 18) << i;
        }
    }
    EXPECT_EQ(bp.back().first, "bpmachine_tool.png");
    expectAt(machine, 56, 382);
    d.wait(0.3);
    expectAt(machine, 912, 381);
    expectHint(hand(), {791, 199}, {801, 199}, 360);
    EXPECT_EQ(step(), 6);

    // 6. The gel tube: gel and doctor's hand appear; the hint stays by the gel.
    d.drag(926, 216, 298, 349);
    d.frames(1);
    EXPECT_EQ(step(), 7);
    expectAt(sprite["tube_tool.png"], 926, 216);
    EXPECT_EQ(sprite["tube_tool.png"]->getOpacity(), 249);
    Sprite* gel = sprite["sonography_cream1.png"];
    EXPECT_TRUE(gel->isVisible());
    expectAt(gel, 281, 344);
    EXPECT_TRUE(sprite["doctor_hand.png"]->isVisible());
    expectHint(hand(), {179, 350}, {189, 350}, 360);

    // 7. The doctor's hand rubs the gel: its image changes at 80 hits and at 150 the step ends.
    std::vector<std::pair<std::string, int>> gelImages{{gel->imageName(), 1}};
    d.down(369, 402);
    for (int i = 0; i < 300 && step() == 7; ++i) {
        d.move(i % 2 ? 291 : 271, 344);
        if (gel->imageName() != gelImages.back().first) gelImages.push_back({gel->imageName(), state("rub")});
    }
    d.up(291, 344);
    EXPECT_EQ(gelImages, (std::vector<std::pair<std::string, int>>{
                             {"sonography_cream1.png", 1}, {"sonography_cream2.png", 80}, {"sonography_cream3.png", 150}}));
    EXPECT_EQ(level->stateLine(), "step=8 holding=0 rub=150 probe=1");
    EXPECT_FALSE(sprite["doctor_hand.png"]->isVisible());
    EXPECT_EQ(sprite["doctor_hand.png"]->getOpacity(), 249);
    expectHint(hand(), {549, 467}, {559, 467}, 360);

    // 8. The probe over the gel: the screen shows baby2 to baby75, at most one every 0.1 s.
    Sprite* probe = sprite["sonoGraphy1.png"];
    Sprite* screen = sprite["baby1.png"];
    d.down(652, 476);
    EXPECT_EQ(probe->imageName(), "sonoGraphy2.png");
    EXPECT_FALSE(screen->isVisible());
    std::vector<std::string> shown;
    std::vector<uint64_t> countFrames;
    for (int i = 0; i < 1000 && step() == 8; ++i) {
        d.move(i % 2 ? 269 : 267, 369);
        if (screen->isVisible() && (shown.empty() || shown.back() != screen->imageName())) {
            shown.push_back(screen->imageName());
            countFrames.push_back(d.frame());
        }
    }
    d.up(268, 369);
    ASSERT_EQ(shown.size(), 73u);  // the 74th count ends the step and hides the screen
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], "baby" + std::to_string(i + 2) + ".png");
    for (size_t i = 1; i < countFrames.size(); ++i) EXPECT_EQ(countFrames[i] - countFrames[i - 1], 6u);
    EXPECT_EQ(level->stateLine(), "step=9 holding=0 rub=150 probe=75");
    EXPECT_EQ(screen->imageName(), "baby75.png");
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(probe->imageName(), "sonoGraphy1.png");
    expectAt(probe, 652, 476);
    EXPECT_EQ(probe->getOpacity(), 249);
    expectHint(hand(), {268, 185}, {268, 195}, 90);

    // The close-up of the baby opens over the scene, under the hint and the heart.
    Layer* zoom = level->zoomLayer();
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->getParent(), level);
    EXPECT_EQ(zoom->getLocalZOrder(), 9);
    EXPECT_FLOAT_EQ(zoom->getScale(), 1);
    const Placed closeUp[] = {{"lyr_bg.png", 512, 384, 11, true},
                              {"lyr_baby1.png", 500, 366, 11, true},
                              {"lyr_stethoscope.png", 748, 72, 11, true},
                              {"lyr_tap.png", 254, 71, 11, true}};
    ASSERT_EQ(zoom->getChildren().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        auto* s = dynamic_cast<Sprite*>(zoom->getChildren()[i]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->imageName(), closeUp[i].image);
        expectAt(s, closeUp[i].x, closeUp[i].y);
        EXPECT_EQ(s->getLocalZOrder(), 11);
    }
    Sprite* baby = zoomed("lyr_baby1.png");
    Film babyFilm = film(d, baby, 72);
    EXPECT_EQ(babyFilm, (Film{{"lyr_baby1.png", 16}, {"lyr_baby2.png", 18}, {"lyr_baby1.png", 18},
                              {"lyr_baby2.png", 18}, {"lyr_baby1.png", 2}}));

    // 9. The zoomed tape over the baby, 4 s.
    Sprite* zTape = zoomed("lyr_tap.png");
    d.drag(254, 71, 518, 327);
    EXPECT_EQ(step(), 10);
    d.frames(1);
    EXPECT_EQ(zTape->imageName(), "tap_use.png");
    EXPECT_FLOAT_EQ(zTape->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(zTape->getRotation(), 131);
    expectAt(zTape, 581, 248);
    d.wait(2);
    EXPECT_FLOAT_EQ(zTape->getRotation(), 231);
    expectAt(zTape, 583, 413);
    d.wait(2);
    EXPECT_EQ(zTape->imageName(), "lyr_tap.png");
    EXPECT_FLOAT_EQ(zTape->getScale(), 1);
    EXPECT_FLOAT_EQ(zTape->getRotation(), 0);
    expectAt(zTape, 254, 71);
    EXPECT_EQ(zTape->getOpacity(), 249);
    expectHint(hand(), {548, 69}, {558, 69}, 360);

    // 10. The zoomed stethoscope on the baby; the heart beats; the close-up closes 1.5 s later.
    Sprite* zSteth = zoomed("lyr_stethoscope.png");
    Sprite* circle = sprite["pink_circle.png"];
    d.down(748, 72);
    EXPECT_EQ(zSteth->imageName(), "stethoscope_use.png");
    EXPECT_TRUE(circle->isVisible());
    expectAt(circle, 503, 362);
    d.move(572, 344);
    EXPECT_EQ(holding(), 0);
    expectAt(zSteth, 572, 344);
    EXPECT_EQ(zSteth->getLocalZOrder(), 14);
    EXPECT_FALSE(hand()->isVisible());
    Film babyBeat = film(d, heart(), 144);
    expected = heartFrames();
    expected.push_back({"-", 1});
    EXPECT_EQ(babyBeat, expected);
    d.up(572, 344);
    EXPECT_EQ(step(), 11);
    EXPECT_FALSE(circle->isVisible());
    EXPECT_EQ(zSteth->imageName(), "stethoscope_tool.png");
    expectAt(zSteth, 748, 72);
    EXPECT_EQ(zSteth->getOpacity(), 249);
    EXPECT_FLOAT_EQ(zoom->getScale(), 1);
    d.wait(1.5);
    EXPECT_FLOAT_EQ(zoom->getScale(), 0);
    EXPECT_FALSE(gel->isVisible());
    EXPECT_EQ(baby->getNumberOfRunningActions(), 0);

    // The end: every tool at home and used, nothing reacts but the touch log.
    struct Home {
        const char* role;
        Sprite* tool;
        float x, y;
    };
    const Home homes[] = {{"cap", sprite["cap_tool.png"], 813, 527},
                          {"thermometer", thermometer, 371, 465},
                          {"stethoscope", stethoscope, 879, 639},
                          {"tape", tape, 787, 281},
                          {"blood pressure", machine, 912, 381},
                          {"gel tube", sprite["tube_tool.png"], 926, 216},
                          {"ultrasound", probe, 652, 476}};
    for (const Home& h : homes) {
        SCOPED_TRACE(h.role);
        expectAt(h.tool, h.x, h.y);
        EXPECT_EQ(h.tool->getOpacity(), 249);
    }
    EXPECT_EQ(sprite["full-dress.png"]->imageName(), "half_dress.png");
    EXPECT_TRUE(sprite["cap_apply.png"]->isVisible());
    EXPECT_FALSE(sprite["doctor_hand.png"]->isVisible());
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(hand()->isVisible());
    EXPECT_FALSE(heart()->isVisible());

    std::string before = d.dump().substr(d.dump().find('\n'));
    size_t m = d.mark();
    for (auto [x, y] : {std::pair{813.f, 527.f}, {879.f, 639.f}, {748.f, 72.f}, {254.f, 71.f}, {652.f, 476.f}})
        d.drag(x, y, 300, 350, 3);
    EXPECT_EQ(level->stateLine(), "step=11 holding=0 rub=150 probe=75");
    size_t touchLogs = 0;
    for (const std::string& l : d.lines("log", m)) touchLogs += l.rfind("Vec2(", 0) == 0;
    EXPECT_EQ(touchLogs, 5u);
    d.frames(1);
    std::string after = d.dump().substr(d.dump().find('\n'));
    EXPECT_EQ(before.substr(0, before.find("SettingPanel")), after.substr(0, after.find("SettingPanel")));
}

// ---- Failed drops: the tool goes home, the hint points at it again, the step stays.

namespace {
struct MissRow {
    const char* name;
    int step;
    float x, y;          // the tool at home
    Vec2 hintA, hintB;   // the hint after the failure
    float hintRotation;
};
void PrintTo(const MissRow& r, std::ostream* os) { *os << r.name; }

const MissRow kMisses[] = {
    {"cap", 1, 813, 527, {679, 521}, {689, 521}, 360},
    {"thermometer", 2, 371, 465, {461, 468}, {451, 468}, 180},
    {"tape", 4, 787, 281, {660, 274}, {670, 274}, 360},
    {"bloodPressure", 5, 912, 381, {789, 364}, {799, 364}, 360},
    {"gelTube", 6, 926, 216, {791, 199}, {801, 199}, 360},
    {"zoomedTape", 9, 254, 71, {268, 185}, {268, 195}, 90},
};
}  // namespace

class Level8Miss : public Level8, public ::testing::WithParamInterface<MissRow> {};

TEST_P(Level8Miss, FailedDropGoesHomeAndTheToolStaysPickable) {
    const MissRow& row = GetParam();
    playUpTo(row.step);
    Node* tool = d.find([&](Node* n) {
        return dynamic_cast<Sprite*>(n) && n->getBoundingBox().containsPoint({row.x, row.y}) &&
               n->getPosition() == Vec2(row.x, row.y);
    });
    ASSERT_NE(tool, nullptr);

    // A drag that ends away from the target, then a tap with no move at all.
    d.drag(row.x, row.y, 500, 150);
    EXPECT_EQ(step(), row.step);
    EXPECT_EQ(holding(), 0);
    expectAt(tool, row.x, row.y);
    EXPECT_EQ(tool->getOpacity(), 255);
    expectHint(hand(), row.hintA, row.hintB, row.hintRotation);
    d.tap(row.x, row.y);
    EXPECT_EQ(step(), row.step);
    expectAt(tool, row.x, row.y);

    play(row.step);
    EXPECT_GT(step(), row.step);
    EXPECT_EQ(tool->getOpacity(), 249);
}

INSTANTIATE_TEST_SUITE_P(Level8Steps, Level8Miss, ::testing::ValuesIn(kMisses),
                         [](const auto& info) { return std::string(info.param.name); });

// The cap (100 wide) against the drop target (50 wide at x 149): boxes that only touch count.
TEST_F(Level8, CapDropCountsWhenTheBoxesJustTouch) {
    d.drag(813, 527, 224.5f, 600);
    EXPECT_EQ(step(), 1);
    d.drag(813, 527, 224, 600);
    EXPECT_EQ(step(), 2);
}

// ---- Picks: only the due tool, only above opacity 250.

TEST_F(Level8, PicksOnlyTheDueToolAboveTheUsedMarker) {
    Sprite* cap = sprite["cap_tool.png"];
    for (auto [opacity, picks] : {std::pair{249, false}, {250, false}, {251, true}}) {
        SCOPED_TRACE(opacity);
        cap->setOpacity(opacity);
        d.down(813, 527);
        EXPECT_EQ(holding(), picks ? 1 : 0);
        d.move(500, 150);
        expectAt(cap, picks ? 500 : 813, picks ? 150 : 527);
        d.up(500, 150);
        EXPECT_EQ(holding(), 0);
        expectAt(cap, 813, 527);
    }
    cap->setOpacity(255);

    // A tool that is not due, dropped where it would belong, and a touch on nothing.
    d.drag(371, 465, 147, 510);
    d.drag(600, 150, 149, 600);
    EXPECT_EQ(level->stateLine(), "step=1 holding=0 rub=1 probe=1");
    expectAt(sprite["thrmomiter-tool.png"], 371, 465);

    // The used cap no longer moves once its step is over.
    play(1);
    d.drag(813, 527, 149, 600);
    expectAt(cap, 813, 527);
    EXPECT_EQ(step(), 2);
}

// ---- Early releases: the rubs and the stethoscope go home; the counts are kept.

TEST_F(Level8, EarlyReleasesSendToolsHomeAndKeepTheCounts) {
    playUpTo(3);
    Sprite* stethoscope = sprite["stethoscope_tool.png"];
    d.down(879, 639);
    d.move(600, 550);
    d.cancel(600, 550);  // a cancelled touch ends like a released one
    EXPECT_EQ(holding(), 0);
    EXPECT_FALSE(sprite["pink_circle.png"]->isVisible());
    EXPECT_EQ(stethoscope->imageName(), "stethoscope_tool.png");
    expectAt(stethoscope, 879, 639);
    EXPECT_EQ(stethoscope->getOpacity(), 255);
    expectHint(hand(), {705, 642}, {715, 642}, 360);
    play(3);
    play(4);
    play(5);
    play(6);

    // Step 7: 30 hits, a release, then rubbing off the gel counts nothing.
    Sprite* doctorHand = sprite["doctor_hand.png"];
    rubGel(30);
    EXPECT_EQ(state("rub"), 31);
    EXPECT_EQ(holding(), 0);
    expectAt(doctorHand, 369, 402);
    expectHint(hand(), {160, 350}, {170, 350}, 360);
    d.drag(369, 402, 600, 150, 20);
    EXPECT_EQ(state("rub"), 31);
    rubGel(48);
    EXPECT_EQ(state("rub"), 79);
    EXPECT_EQ(sprite["sonography_cream1.png"]->imageName(), "sonography_cream1.png");
    rubGel(1);
    EXPECT_EQ(sprite["sonography_cream1.png"]->imageName(), "sonography_cream2.png");
    rubGel(1000);
    EXPECT_EQ(level->stateLine(), "step=8 holding=0 rub=150 probe=1");

    // Step 8: ten counts, a release; the screen keeps its image and the next rub goes on.
    Sprite* probe = sprite["sonoGraphy1.png"];
    Sprite* screen = sprite["baby1.png"];
    rubProbe(55);
    EXPECT_EQ(state("probe"), 11);
    EXPECT_EQ(holding(), 0);
    EXPECT_EQ(probe->imageName(), "sonoGraphy1.png");
    expectAt(probe, 652, 476);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->imageName(), "baby11.png");
    expectHint(hand(), {549, 467}, {559, 467}, 360);
    d.wait(0.2);
    rubProbe(1);
    EXPECT_EQ(screen->imageName(), "baby12.png");
    rubProbe(1000);
    EXPECT_EQ(step(), 9);
    play(9);

    // Step 10: released before the hit.
    Sprite* zSteth = zoomed("lyr_stethoscope.png");
    d.drag(748, 72, 600, 550, 3);
    EXPECT_EQ(holding(), 0);
    EXPECT_FALSE(sprite["pink_circle.png"]->isVisible());
    EXPECT_EQ(zSteth->imageName(), "lyr_stethoscope.png");
    expectAt(zSteth, 748, 72);
    expectHint(hand(), {548, 69}, {558, 69}, 360);
    play(10);
    EXPECT_EQ(step(), 11);
    EXPECT_FLOAT_EQ(level->zoomLayer()->getScale(), 0);
}

// ---- The probe counts at most once in 0.1 s, and only on move events over the gel.

TEST_F(Level8, ProbeCountsAtMostTenTimesASecond) {
    playUpTo(8);
    Sprite* screen = sprite["baby1.png"];
    d.down(652, 476);
    EXPECT_FALSE(screen->isVisible());  // not at the pick
    for (int i = 0; i < 60; ++i) d.move(267, 369);  // one second of moves on one spot
    EXPECT_EQ(state("probe"), 11);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->imageName(), "baby11.png");
    d.wait(1);  // held still: no move events, no counts
    EXPECT_EQ(state("probe"), 11);
    for (int i = 0; i < 30; ++i) d.move(600 + float(i % 2), 150);  // off the gel
    EXPECT_EQ(state("probe"), 11);
    EXPECT_EQ(holding(), 1);
    d.up(600, 150);
}

// ---- The back key stops sounds and the level's scheduled calls; the level plays on.

TEST_F(Level8, BackKeyStopsEffectsAndCallsButTheLevelPlaysOn) {
    play(1);
    d.drag(371, 465, 147, 510);  // the thermometer's 2.2 s chain starts
    bool fired = false;
    level->scheduleOnce([&] { fired = true; }, 0.5f, "pending");

    size_t m = d.mark();
    d.key(5);
    EXPECT_TRUE(level->isUpdateScheduled());
    EXPECT_FALSE(d.has("sfx", "stop-all", m));

    d.key(kKeyBack);
    EXPECT_TRUE(d.has("sfx", "stop-all", m));
    EXPECT_FALSE(level->isUpdateScheduled());
    d.wait(2.2);
    EXPECT_FALSE(fired);
    EXPECT_EQ(d.sceneClass(), "ChechupView8");
    EXPECT_EQ(d.layer(), level);
    expectAt(sprite["thrmomiter-tool.png"], 371, 465);
    expectHint(hand(), {705, 642}, {715, 642}, 360);
    play(3);
    EXPECT_EQ(step(), 4);
}

// ---- The gel tube used while the blood-pressure animation still runs.

TEST_F(Level8, GelTubeDuringTheBloodPressureAnimationKeepsTheLevelPlayable) {
    playUpTo(5);
    d.drag(912, 381, 87, 363);
    d.wait(1);
    d.drag(926, 216, 298, 349);
    EXPECT_EQ(step(), 7);
    d.wait(5.5);  // the blood-pressure chain ends
    expectAt(sprite["bpmachine_tool.png"], 912, 381);
    EXPECT_EQ(sprite["bpmachine_tool.png"]->imageName(), "bpmachine_tool.png");
    EXPECT_EQ(step(), 7);
    rubGel(1000);
    EXPECT_EQ(step(), 8);
    for (int s = 8; s <= 10; ++s) play(s);
    EXPECT_EQ(step(), 11);
}

// ---- A second heartbeat that ends after the level has moved on leaves the counter alone.

TEST_F(Level8, LateSecondHeartbeatKeepsTheCounterAndTheHint) {
    playUpTo(3);
    listen(879, 639, 278, 426);  // the first run starts
    d.wait(0.5);
    d.down(278, 426);  // picked again at the listening place: a second run starts
    d.move(278, 426);
    d.up(278, 426);
    ASSERT_TRUE(d.runUntil([&] { return step() == 4; }, 200));
    d.drag(787, 281, 284, 351);  // the tape, before the second run ends
    ASSERT_EQ(step(), 5);
    d.wait(1);  // the second finish has come
    EXPECT_EQ(step(), 5);
    EXPECT_FALSE(hand()->isVisible());  // the tape's chain hid it; no re-aim at the tape
    d.wait(3);
    expectHint(hand(), {789, 364}, {799, 364}, 360);
    for (int s = 5; s <= 10; ++s) play(s);
    EXPECT_EQ(step(), 11);
}

// A chain's last re-aim points at its next tool only while that tool is still due.
TEST_F(Level8, ChainEndingAfterTheNextToolWasUsedLeavesTheHint) {
    playUpTo(5);
    d.drag(912, 381, 87, 363);  // the blood-pressure chain: 6 s
    d.wait(1);
    d.drag(926, 216, 298, 349);  // the gel tube meanwhile
    expectHint(hand(), {179, 350}, {189, 350}, 180);
    d.wait(5.5);
    expectHint(hand(), {179, 350}, {189, 350}, 180);  // still by the gel, not at the used tube
}

// A rub released with the finger off the tool still sends the tool home: nothing stays held.
TEST_F(Level8, RubReleasedOffTheToolGoesHome) {
    playUpTo(7);
    d.down(369, 402);
    d.move(281, 344);
    d.up(900, 700);
    EXPECT_EQ(holding(), 0);
    expectAt(sprite["doctor_hand.png"], 369, 402);
    rubGel(1000);
    d.down(652, 476);
    d.move(267, 369);
    d.up(900, 700);
    EXPECT_EQ(holding(), 0);
    EXPECT_EQ(sprite["sonoGraphy1.png"]->imageName(), "sonoGraphy1.png");
    expectAt(sprite["sonoGraphy1.png"], 652, 476);
}

// The stethoscope picked again and still held when its first finish sets step 4: the rest of
// the drag moves the tape, judged against the tape's own target.
TEST_F(Level8, StethoscopeHeldIntoStepFourLeavesTheTapeItsTarget) {
    playUpTo(3);
    listen(879, 639, 278, 426);
    d.wait(0.5);
    d.down(278, 426);  // picked again; no move, so no second hit
    ASSERT_TRUE(d.runUntil([&] { return step() == 4; }, 200));
    d.move(284, 351);
    d.up(284, 351);
    EXPECT_EQ(step(), 5);
}
