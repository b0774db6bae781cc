// Level 11's whole play, drying: five dresses hung on the line, then taken down, dry.
#include <cmath>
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

std::string misplaced(const Node* n, const std::string& what, float x, float y) {
    if (std::abs(n->getPositionX() - x) <= 0.01f && std::abs(n->getPositionY() - y) <= 0.01f) return {};
    return what + " at (" + std::to_string(n->getPositionX()) + "," + std::to_string(n->getPositionY()) + "); ";
}

// The dresses in the basket, the character at home while shown, one wiggle of the hint.
std::string atRest(GameDriver& d) {
    auto* level = d.layerAs<LaundryView2>();
    std::string out;
    for (int i = 1; i <= 5; ++i)
        out += misplaced(level->dress(i), "dress " + std::to_string(i), play11::kBasket[i].x, play11::kBasket[i].y);
    if (level->character()->isVisible()) out += misplaced(level->character(), "character", 0, 0);
    Sprite* hand = d.findByImage("handd.png", level);
    int wiggles = hand->getNumberOfRunningActions();
    if (wiggles > 1 || (hand->isVisible() && wiggles != 1))
        out += "hint hand shown with " + std::to_string(wiggles) + " actions; ";
    return out;
}

// Every dress back in the basket, dry and shown; the line empty; the character gone.
std::string finalState(GameDriver& d) {
    auto* level = d.layerAs<LaundryView2>();
    if (!level) return "not in level 11";
    std::string out;
    if (level->stateLine() != "step=10 holding=0") out += level->stateLine() + "; ";
    for (int i = 1; i <= 5; ++i) {
        if (!level->dress(i)->isVisible()) out += "dress " + std::to_string(i) + " not back; ";
        if (level->dryCloth(i)->isVisible() || level->pin(i)->isVisible()) out += "cloth " + std::to_string(i) + " on the line; ";
    }
    if (level->character()->isVisible()) out += "character shown; ";
    return out + atRest(d);
}

const RegisterPlay kPlay{{.level = 11,
                          .play = play11::play,
                          .firstStep = 1,
                          .finalStep = 10,
                          .finalState = finalState,
                          .atRest = atRest,
                          .noiseTargets = nullptr}};

}  // namespace
