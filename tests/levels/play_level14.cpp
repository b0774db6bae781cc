// Level 14's whole play, the birth: eleven steps from cutting the tube to the baby in its bed.
#include <cmath>
#include <initializer_list>
#include <string>

#include "levels/hospital/operate_view.h"
#include "support/level_checks.h"
#include "support/whole_play.h"

using namespace engine;

namespace play14 {

// Times of a step's chain count from the release; these return the frame it came in.
uint64_t release(GameDriver& d, float x, float y) {
    uint64_t t0 = d.frame();
    d.up(x, y);
    return t0;
}

// A drag as a child makes it: down on the tool, five moves, up at the end point.
uint64_t dragTo(GameDriver& d, float x1, float y1, float x2, float y2) {
    d.down(x1, y1);
    for (int i = 1; i <= 5; ++i) d.move(x1 + (x2 - x1) * float(i) / 5, y1 + (y2 - y1) * float(i) / 5);
    return release(d, x2, y2);
}

uint64_t tapAt(GameDriver& d, float x, float y) {
    d.down(x, y);
    return release(d, x, y);
}

// Runs to the frame where what is due t seconds after the release at t0 has acted.
void at(GameDriver& d, uint64_t t0, double t) {
    uint64_t f = t0 + uint64_t(std::lround(t * 60));
    if (d.frame() < f) d.frames(int(f - d.frame()));
}

// One successful play of each step; waits until its chain has ended.
void play(GameDriver& d, int s) {
    switch (s) {
        case 1: at(d, dragTo(d, 643, 693, 371, 309), 4.6); break;
        case 2: at(d, dragTo(d, 281, 91, 317, 358), 2.2); break;
        case 3: at(d, dragTo(d, 132, 108, 226, 323), 1.0); break;
        case 4: at(d, dragTo(d, 300, 308, 859, 517), 3.2); break;
        case 5: at(d, dragTo(d, 98, 72, 229, 370), 2.4); break;
        case 6: at(d, tapAt(d, 464, 697), 6.0); break;
        case 7: at(d, dragTo(d, 300, 350, 635, 470), 3.4); break;
        case 8: at(d, dragTo(d, 536, 82, 285, 348), 0.4); break;
        case 9: at(d, tapAt(d, 299, 359), 2.0); break;
        case 10: at(d, tapAt(d, 299, 359), 2.0); break;
        case 11: at(d, tapAt(d, 188, 337), 0.4); break;
    }
}

}  // namespace play14

namespace {

Sprite* own(GameDriver& d, std::initializer_list<const char*> images) {
    for (const char* image : images)
        if (Sprite* s = d.findByImage(image, d.layer())) return s;
    return nullptr;
}

// A sprite by one of its images, at a place.
void at(GameDriver& d, Findings& f, std::initializer_list<const char*> images, Vec2 p, const std::string& name) {
    Sprite* s = own(d, images);
    f.expect(s, name + " with its resting image");
    if (s) f.at(s, p, name);
}


// The tools on their rest places, the baby in her arms until it is wrapped, the wrapped baby
// where its step leaves it, the syringe and the bottles where step 6 leaves them, one wiggle.
std::string atRest(GameDriver& d) {
    auto* level = d.layerAs<OperateView>();
    Layer* baby = level->babyLayer();
    const int s = stepOf(d);
    Findings f;
    if (s >= 2) at(d, f, {"OV_ceaserTool1.png"}, {643, 693}, "the scalpel");
    if (s >= 3) at(d, f, {"lvl16_towelTool.png"}, {281, 91}, "the towel");
    if (s == 4) at(d, f, {"injection3.png", "injection1.png"}, {300, 308}, "the injection");
    if (s >= 5) at(d, f, {"OV_injectionTool.png"}, {132, 108}, "the injection");
    at(d, f, {"OV_stethoscopetool.png"}, {98, 72}, "the stethoscope");
    if (s <= 8) {
        f.at(baby, {0, 0}, "the baby");
        f.expect(baby->getScale() == 1 && baby->isVisible(), "the baby not in her arms");
        f.expect(!own(d, {"char1hand.png"})->isVisible(), "the resting arm shown");
    }
    if (s <= 7) at(d, f, {"baby_cloth.png"}, {536, 82}, "the cloth");
    if (s >= 7) {
        at(d, f, {"injection1.png"}, {297, 349}, "the syringe");
        at(d, f, {"OV_bloodbottles.png"}, {464, 681}, "the bottles");
    }
    if (s >= 9) {
        f.expect(!baby->isVisible(), "the baby layer beside the wrapped baby");
        Sprite* wrapped = own(d, {"bedBaby.png"});
        if (s == 10) f.at(wrapped, {178, 337}, "the wrapped baby");
        if (s == 11 && own(d, {"babyblink1.png"})->isVisible()) f.at(wrapped, {723, 144}, "the baby in bed");
    }
    f.oneWiggle(own(d, {"handd.png"}));
    return f.text;
}

// The end picture: the baby asleep in its bed, the mother's eyes shut, the weight shown.
std::string finalState(GameDriver& d) {
    auto* level = d.layerAs<OperateView>();
    Findings f;
    f.expect(level->stateLine() == "step=11 holding=0", level->stateLine());
    f.expect(own(d, {"babyblink1.png"})->isVisible(), "no sleeping baby");
    f.at(own(d, {"bedBaby.png"}), {723, 144}, "the baby in bed");
    f.expect(own(d, {"char_blink3.png"}), "the mother's eyes open");
    f.expect(!own(d, {"baby_cloth.png"})->isVisible(), "the cloth shown");
    f.expect(level->weightLabel()->getString() == "3:67" && level->weightLabel()->getScale() == 0, "the weight label");
    return f.text.empty() ? atRest(d) : f.text;
}

const RegisterPlay kPlay{{.level = 14,
                          .play = play14::play,
                          .firstStep = 1,
                          .finalStep = 11,
                          .finalState = finalState,
                          .atRest = atRest,
                          .noiseTargets = nullptr}};

}  // namespace
