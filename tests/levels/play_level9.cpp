// Level 9's whole play, the fruit face pack: the jar, the mixture, tool 3, three fruits, the
// music tool, the tattoo panel and the tattoo, then a spray.
#include <cmath>
#include <string>
#include <vector>

#include "levels/dressup/fruits_view.h"
#include "support/level_checks.h"
#include "support/whole_play.h"

using namespace engine;

namespace play9 {

namespace {
int step(GameDriver& d) { return stateValue(d.layer()->stateLine(), "step"); }
void untilStep(GameDriver& d, int s) { d.runUntil([&] { return step(d) == s; }, 800); }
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

std::string misplaced(const Node* n, const std::string& what, float x, float y) {
    if (!n) return what + " not found; ";
    if (std::abs(n->getPositionX() - x) <= 0.01f && std::abs(n->getPositionY() - y) <= 0.01f) return {};
    return what + " at (" + std::to_string(n->getPositionX()) + "," + std::to_string(n->getPositionY()) + "); ";
}

int step(GameDriver& d) { return stateValue(d.layer()->stateLine(), "step"); }

// Tools and fruits at home (a fruit until its slices have shrunk it away), the mixture on the
// table once it shows, the panel down or up as its step says, one wiggle of the hint.
std::string atRest(GameDriver& d) {
    auto* level = d.layerAs<FruitsView>();
    const int s = step(d);
    std::string out;
    out += misplaced(own(d, s == 5 ? "FV_MainTools_5.png" : "FV_emptyBowl.png"), "tool 5", 627, 116);
    out += misplaced(own(d, s == 4 ? "FV_MainTools3Use.png" : "FV_MainTools_3.png"), "tool 3", 324, 150);
    out += misplaced(own(d, "FV_MainTools_2.png"), "tool 2", 154, 155);
    const Vec2 fruitHome[] = {{}, {387, 427}, {495, 442}, {453, 410}};
    for (int k = 1; k <= 3; ++k) {
        // The fruit's image changes as it is sliced: "fruitK.png", "fruitK__N.png".
        auto* fruit = static_cast<Sprite*>(d.find([&](Node* n) {
            auto* sp = dynamic_cast<Sprite*>(n);
            return sp && sp->getParent() == level && sp->imageName().rfind("fruit" + std::to_string(k), 0) == 0;
        }));
        if (fruit && fruit->getScale() != 0) out += misplaced(fruit, "fruit " + std::to_string(k), fruitHome[k].x, fruitHome[k].y);
    }
    if (Sprite* m = own(d, "img_mixtureNew1.png"); m && m->isVisible()) out += misplaced(m, "mixture", 484, 238);
    out += misplaced(level->tattooPanel(), "tattoo panel", 0, s >= 11 ? 0 : -1111);
    Sprite* hand = own(d, "handd.png");
    int wiggles = hand->getNumberOfRunningActions();
    if (wiggles > 1 || (hand->isVisible() && wiggles != 1))
        out += "hint hand shown with " + std::to_string(wiggles) + " actions; ";
    return out;
}

std::string finalState(GameDriver& d) {
    auto* level = d.layerAs<FruitsView>();
    if (!level) return "not in level 9";
    std::string out;
    if (step(d) != 12 || stateValue(level->stateLine(), "holding") != 0) out += level->stateLine() + "; ";
    if (Sprite* m = own(d, "img_mixtureNew1.png"); !m || !m->isVisible()) out += "no mixture; ";
    for (Node* c : level->getChildren())
        if (auto* sp = dynamic_cast<Sprite*>(c); sp && sp->imageName().rfind("fruit", 0) == 0 && sp->getScale() != 0)
            out += sp->imageName() + " still there; ";
    return out + atRest(d);
}

const RegisterPlay kPlay{{.level = 9,
                          .play = play9::play,
                          .firstStep = 5,
                          .finalStep = 12,
                          .finalState = finalState,
                          .atRest = atRest,
                          .noiseTargets = nullptr}};

}  // namespace
