// Level 9's whole play, the fruit face pack: the jar, the mixture, tool 3, three fruits, the
// music tool, the tattoo panel and the tattoo, then a spray.
#include <string>

#include "levels/dressup/fruits_view.h"
#include "support/level_checks.h"
#include "support/whole_play.h"

using namespace engine;

namespace play9 {

namespace {
void untilStep(GameDriver& d, int s) { d.runUntil([&] { return stepOf(d) == s || stepOf(d) < 0; }, 800); }
}  // namespace

// One successful play of each step, as a child drags, up to the next step.
void play(GameDriver& d, int s) {
    switch (s) {
        case 5: d.drag(627, 116, 482, 228); untilStep(d, 2); break;
        case 2: d.tap(445, 108); untilStep(d, 3); break;
        case 3: d.drag(484, 238, 326, 155); untilStep(d, 4); break;
        case 4: d.drag(324, 150, 169, 534); untilStep(d, 6); break;
        case 6: d.drag(453, 410, 169, 534); untilStep(d, 7); break;
        case 7: d.drag(387, 427, 169, 534); untilStep(d, 8); break;
        case 8: d.drag(495, 442, 169, 534); untilStep(d, 9); break;
        case 9: d.drag(154, 155, 245, 301); untilStep(d, 10); break;
        case 10: d.tap(772, 102); untilStep(d, 11); break;
        case 11:
            d.tap(249, 514);
            d.tap(828, 264);
            untilStep(d, 12);
            break;
        case 12: d.drag(501, 514, 233, 290); break;  // a spray on the tattoo; the step stays
    }
}

}  // namespace play9

namespace {

Sprite* own(GameDriver& d, const std::string& image) { return d.findByImage(image, d.layer()); }

// A sprite by its image, at a place.
void at(GameDriver& d, Findings& f, const std::string& image, Vec2 p) {
    Sprite* s = own(d, image);
    f.expect(s, image + " not found");
    if (s) f.at(s, p, image);
}

// Tools and fruits at home (a fruit until its slices have shrunk it away), the mixture on the
// table once it shows, the panel down or up as its step says, one wiggle of the hint.
std::string atRest(GameDriver& d) {
    auto* level = d.layerAs<FruitsView>();
    const int s = stateValue(level->stateLine(), "step");
    Findings f;
    at(d, f, s == 5 ? "FV_MainTools_5.png" : "FV_emptyBowl.png", {627, 116});
    at(d, f, s == 4 ? "FV_MainTools3Use.png" : "FV_MainTools_3.png", {324, 150});
    at(d, f, "FV_MainTools_2.png", {154, 155});
    const Vec2 fruitHome[] = {{}, {387, 427}, {495, 442}, {453, 410}};
    for (int k = 1; k <= 3; ++k) {
        // The fruit's image changes as it is sliced: "fruitK.png", "fruitK__N.png".
        Node* fruit = d.find([&](Node* n) {
            auto* sp = dynamic_cast<Sprite*>(n);
            return sp && sp->getParent() == level && sp->imageName().rfind("fruit" + std::to_string(k), 0) == 0;
        });
        if (fruit && fruit->getScale() != 0) f.at(fruit, fruitHome[k], "fruit " + std::to_string(k));
    }
    if (Sprite* m = own(d, "img_mixtureNew1.png"); m && m->isVisible()) f.at(m, {484, 238}, "the mixture");
    f.at(level->tattooPanel(), {0, s >= 11 ? 0.f : -1111.f}, "the tattoo panel");
    f.oneWiggle(own(d, "handd.png"));
    return f.text;
}

// Step 12: the face pack on, the fruits gone, the tattoo panel up.
std::string finalState(GameDriver& d) {
    auto* level = d.layerAs<FruitsView>();
    Findings f;
    f.expect(level->stateLine().rfind("step=12 holding=0", 0) == 0, level->stateLine());
    Sprite* mixture = own(d, "img_mixtureNew1.png");
    f.expect(mixture && mixture->isVisible(), "no mixture");
    for (Node* c : level->getChildren())
        if (auto* sp = dynamic_cast<Sprite*>(c); sp && sp->imageName().rfind("fruit", 0) == 0)
            f.expect(sp->getScale() == 0, sp->imageName() + " still there");
    return f.text.empty() ? atRest(d) : f.text;
}

const RegisterPlay kPlay{{.level = 9,
                          .play = play9::play,
                          .firstStep = 5,
                          .finalStep = 12,
                          .stepOrder = {5, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12},
                          .finalState = finalState,
                          .atRest = atRest,
                          .noiseTargets = nullptr}};

}  // namespace
