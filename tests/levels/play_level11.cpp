// Level 11's whole play, drying: five dresses hung on the line, then taken down, dry.
#include <string>

#include "levels/laundry/laundry_view2.h"
#include "support/level_checks.h"
#include "support/whole_play.h"

using namespace engine;

namespace play11 {

const Vec2 kBasket[6] = {{}, {160, 198}, {103, 183}, {143, 202}, {130, 220}, {153, 219}};
const Vec2 kDry[6] = {{}, {122, 507}, {290, 452}, {486, 535}, {712, 493}, {909, 471}};
const Vec2 kCharacter{722, 422};  // the drop target in the character layer

// Steps 1 to 5: dress s to the character, who hangs it (after the fifth, day and night pass);
// steps 6 to 10: dry cloth s - 5 tapped and taken down.
void play(GameDriver& d, int s) {
    if (s <= 5) {
        d.drag(kBasket[s].x, kBasket[s].y, kCharacter.x, kCharacter.y);
        d.wait(s < 5 ? 2.5 : 8.8);
    } else {
        d.tap(kDry[s - 5].x, kDry[s - 5].y);
        d.wait(2.6);
    }
}

}  // namespace play11

namespace {

// The dresses in the basket, the character at home while shown, one wiggle of the hint.
std::string atRest(GameDriver& d) {
    auto* level = d.layerAs<LaundryView2>();
    Findings f;
    for (int i = 1; i <= 5; ++i) f.at(level->dress(i), play11::kBasket[i], "dress " + std::to_string(i));
    if (level->character()->isVisible()) f.at(level->character(), {0, 0}, "the character");
    f.oneWiggle(d.findByImage("handd.png", level));
    return f.text;
}

// Every dress back in the basket, dry and shown; the line empty; the character gone.
std::string finalState(GameDriver& d) {
    auto* level = d.layerAs<LaundryView2>();
    Findings f;
    f.expect(level->stateLine() == "step=10 holding=0", level->stateLine());
    for (int i = 1; i <= 5; ++i) {
        f.expect(level->dress(i)->isVisible(), "dress " + std::to_string(i) + " not back");
        f.expect(!level->dryCloth(i)->isVisible() && !level->pin(i)->isVisible(), "cloth " + std::to_string(i) + " on the line");
    }
    f.expect(!level->character()->isVisible(), "the character shown");
    return f.text.empty() ? atRest(d) : f.text;
}
const RegisterPlay kPlay{{.level = 11,
                          .play = play11::play,
                          .firstStep = 1,
                          .finalStep = 10,
                          .finalState = finalState,
                          .atRest = atRest,
                          .noiseTargets = nullptr}};

}  // namespace
