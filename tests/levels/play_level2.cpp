// Level 2's whole play, for its own test and the random-play test.
#include "levels/bath/shower_view.h"
#include "support/whole_play.h"

using namespace engine;

namespace level2 {

// The razor from its home to a finger place, lifted there; the tuft's chain ends 1.7 s later.
void shave(GameDriver& d, float x, float y) {
    d.down(735, 213);
    d.move(x, y);
    d.up(x, y);
    d.wait(1.7);
}

// Picks the spray at its home, then swings x between 400 for even i and 420 for odd i, so that no
// two moves in a row land on the same point.
void rubSpray(GameDriver& d, int moves) {
    d.down(318, 254);
    for (int i = 0; i < moves; ++i) d.move(i % 2 ? 420 : 400, 300);
    d.up(410, 300);
}

// One successful play of each step, as a child does it; waits where a chain must end first.
void play(GameDriver& d, int s) {
    // Steps 2 and 3 have no case, so a call with either touches nothing and returns at once.
    switch (s) {
        case 1:
            d.down(925, 407);
            d.move(634, 434);  // over jewel 3
            d.up(634, 434);
            d.wait(3.6);
            break;
        case 4:
            d.tap(932, 545);
            // Each shave waits out its own chain, so the razor is picked up for the second tuft
            // only after the first is done.
            shave(d, 406, 507);
            shave(d, 540, 487);
            break;
        case 5: rubSpray(d, 70); break;
        case 6: d.drag(799, 598, 624, 435); break;
        case 7: d.drag(918, 290, 683, 110); break;
        case 8: d.tap(473, 551); break;
    }
}

}  // namespace level2

namespace {

// Returns the first listed image found in the current layer, or null if there is none; for tools
// that may rest with one of several pictures.
Sprite* anyOf(GameDriver& d, std::initializer_list<const char*> images) {
    for (const char* i : images)
        if (Sprite* s = d.findByImage(i, d.layer())) return s;
    return nullptr;
}

std::string finalState(GameDriver& d) {
    auto* level = d.layerAs<ShowerView>();
    Findings f;
    f.expect(stateValue(level->stateLine(), "step") == 8, "step " + level->stateLine());
    Sprite* door = d.findByImage("door.png", level);
    // Step 8 is also the number of the last play, so the step alone would not tell that its tap
    // took effect.
    f.expect(door->getOpacity() == 255, "the door is not shown");
    return f.text;
}

std::string atRest(GameDriver& d) {
    auto* level = d.layerAs<ShowerView>();
    Findings f;
    // The scissors, the razor and the spray must be back exactly where play puts its finger down,
    // such as (925, 407) in step 1.
    f.at(anyOf(d, {"seaser.png", "seaser_use1.png", "seaser_use2.png"}), {925, 407}, "the scissors");
    f.at(d.findByImage("rezer.png", level), {735, 213}, "the razor");
    f.at(anyOf(d, {"spray1.png", "spray2.png"}), {318, 254}, "the spray");
    f.at(d.findByImage("slipper2.png", level), {679, 102}, "the slippers");
    f.expect(level->closeUpLayer()->getScale() == 0, "the close-up is open");
    for (int k = 1; k <= 4; ++k)
        f.expect(d.findByImage(format("jwellery%d.png", k), level)->getScale() == 0, "a jewel is still on");
    for (int k = 1; k <= 2; ++k)
        f.expect(d.findByImage(format("lyr_hair%d.png", k), level)->getOpacity() == 0, "a tuft is still there");
    f.expect(d.findByImage("dress.png", level)->getScale() == 1, "she is not dressed");
    f.expect(d.findByImage("bathingsuit.png", level)->getScale() == 0, "the bathing suit is still on");
    // More than one sprite can carry the hint image, so each one found is checked.
    for (Sprite* hand : d.findAllByImage("handd.png", level)) {
        f.oneWiggle(hand);
        f.expect(!hand->isVisible(), "a hint hand still points");
    }
    return f.text;
}

const RegisterPlay kPlay{{
    .level = 2,
    .play = level2::play,
    .firstStep = 1,
    .finalStep = 8,
    .finalState = finalState,
    .atRest = atRest,
}};

}  // namespace
