// Level 12's whole play, ironing: five dresses onto the board, ironed and folded by three taps.
#include <string>

#include "levels/laundry/laundry_view3.h"
#include "support/level_checks.h"
#include "support/whole_play.h"

using namespace engine;

namespace play12 {

const Vec2 kHome[6] = {{}, {726, 600}, {790, 561}, {854, 597}, {916, 607}, {988, 586}};
const Vec2 kBoard{403, 240};    // the drop target
const Vec2 kFolding{165, 221};  // where the ironed dress lies for its fold taps

// Dress k onto the board, ironed, folded, and the next one due.
void play(GameDriver& d, int k) {
    d.drag(kHome[k].x, kHome[k].y, kBoard.x, kBoard.y);
    d.wait(6.7);
    for (int i = 0; i < 3; ++i) d.tap(kFolding.x, kFolding.y);
    d.wait(0.4);
}

}  // namespace play12

namespace {

// The dresses not yet ironed at home, one wiggle of the hint.
std::string atRest(GameDriver& d) {
    auto* level = d.layerAs<LaundryView3>();
    Findings f;
    for (int k = 1; k <= 5; ++k)
        if (level->thumbnail(k)->isVisible()) f.at(level->thumbnail(k), play12::kHome[k], "dress " + std::to_string(k));
    f.oneWiggle(d.findByImage("handd.png", level));
    return f.text;
}

// Every dress ironed and folded away; the girl in her own clothes.
std::string finalState(GameDriver& d) {
    auto* level = d.layerAs<LaundryView3>();
    Findings f;
    f.expect(level->stateLine().rfind("step=6 holding=0", 0) == 0, level->stateLine());
    for (int k = 1; k <= 5; ++k)
        f.expect(!level->thumbnail(k)->isVisible() && !level->boardDress(k)->isVisible(),
                 "dress " + std::to_string(k) + " still out");
    f.expect(d.findByImage("BODY_lvl12.png", level), "the girl not changed");
    return f.text.empty() ? atRest(d) : f.text;
}
const RegisterPlay kPlay{{.level = 12,
                          .play = play12::play,
                          .firstStep = 1,
                          .finalStep = 6,
                          .finalState = finalState,
                          .atRest = atRest,
                          .noiseTargets = nullptr}};

}  // namespace
