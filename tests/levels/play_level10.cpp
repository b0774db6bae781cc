// Level 10's whole play, the laundry: sorting, the white clothes to her hands, the detergent,
// the bottle and the switch.
#include <cmath>
#include <string>

#include "levels/laundry/laundry_view.h"
#include "support/level_checks.h"
#include "support/whole_play.h"

using namespace engine;

namespace play10 {

namespace {
bool white(int i) { return i % 2 == 1; }
}  // namespace

// Step 1: every cloth still on the heap, top one first, to its basket; step 2 after 0.8 s.
// Step 2: every white cloth not yet handed over, top one first, to her hands.
// Steps 4 and 5: the detergent and the bottle poured; step 6: the switch.
void play(GameDriver& d, int s) {
    auto* level = d.layerAs<LaundryView>();
    switch (s) {
        case 1:
            for (int i = 10; i >= 1; --i) {
                Sprite* c = level->cloth(i);
                if (c->getTag() == 10) continue;  // sorted
                Vec2 p = c->getPosition();
                Vec2 target = white(i) ? Vec2{457, 165} : Vec2{822, 159};
                d.drag(p.x, p.y, target.x, target.y);
            }
            d.wait(0.8);
            break;
        case 2:
            for (int i = 9; i >= 1; i -= 2) {
                Sprite* c = level->cloth(i);
                if (c->getOpacity() <= 250) continue;  // handed over
                Vec2 p = c->getPosition();
                d.drag(p.x, p.y, 710, 411);
            }
            d.wait(0.2);
            break;
        case 4: d.drag(113, 397, 710, 411); d.wait(3); break;
        case 5: d.drag(110, 552, 710, 411); d.wait(1.3); break;
        case 6: d.tap(560, 635); d.wait(4); break;
    }
}

}  // namespace play10

namespace {

Sprite* own(GameDriver& d, const std::string& image) { return d.findByImage(image, d.layer()); }

std::string misplaced(const Node* n, const std::string& what, float x, float y) {
    if (!n) return what + " not found; ";
    if (std::abs(n->getPositionX() - x) <= 0.01f && std::abs(n->getPositionY() - y) <= 0.01f) return {};
    return what + " at (" + std::to_string(n->getPositionX()) + "," + std::to_string(n->getPositionY()) + "); ";
}

// The detergent and the bottle on the table, shown; once loaded, the white clothes in the
// machine; one wiggle of the hint.
std::string atRest(GameDriver& d) {
    auto* level = d.layerAs<LaundryView>();
    const int s = stateValue(level->stateLine(), "step");
    std::string out;
    for (auto [image, x, y] : {std::tuple{"detergent.png", 113.f, 397.f}, {"botl_laundry.png", 110.f, 552.f}}) {
        Sprite* item = own(d, image);
        out += misplaced(item, image, x, y);
        if (item && !item->isVisible()) out += std::string(image) + " hidden; ";
    }
    if (s >= 4)
        for (int i = 1; i <= 9; i += 2) out += misplaced(level->cloth(i), "cloth " + std::to_string(i), 539, 389);
    Sprite* hand = own(d, "handd.png");
    int wiggles = hand->getNumberOfRunningActions();
    if (wiggles > 1 || (hand->isVisible() && wiggles != 1))
        out += "hint hand shown with " + std::to_string(wiggles) + " actions; ";
    return out;
}

std::string finalState(GameDriver& d) {
    auto* level = d.layerAs<LaundryView>();
    if (!level) return "not in level 10";
    std::string out;
    const std::string line = level->stateLine();
    if (line.rfind("step=6 holding=0 coloured=5 white=5 machine=5", 0) != 0) out += line + "; ";
    Sprite* sw = own(d, "off.png");
    if (!sw || sw->getOpacity() != 249) out += "switch not used or still on; ";
    if (!own(d, "washing_anim5.png")) out += "the machine has not washed; ";
    if (Sprite* timer = own(d, "clock10.png"); !timer || timer->isVisible()) out += "timer not done; ";
    return out + atRest(d);
}

const RegisterPlay kPlay{{.level = 10,
                          .play = play10::play,
                          .firstStep = 1,
                          .finalStep = 6,
                          .finalState = finalState,
                          .atRest = atRest,
                          .noiseTargets = nullptr}};

}  // namespace
