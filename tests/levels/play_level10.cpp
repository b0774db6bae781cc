// Level 10's whole play, the laundry: sorting, the white clothes to her hands, the detergent,
// the bottle and the switch.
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
    if (!level) return;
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

// The detergent and the bottle shown on the table; once loaded, the white clothes in the
// machine; one wiggle of the hint.
std::string atRest(GameDriver& d) {
    auto* level = d.layerAs<LaundryView>();
    Findings f;
    for (auto [image, place] : {std::pair{"detergent.png", Vec2{113, 397}}, {"botl_laundry.png", Vec2{110, 552}}}) {
        Sprite* item = own(d, image);
        f.at(item, place, image);
        f.expect(item->isVisible(), std::string(image) + " hidden");
    }
    if (stateValue(level->stateLine(), "step") >= 4)
        for (int i = 1; i <= 9; i += 2) f.at(level->cloth(i), {539, 389}, "cloth " + std::to_string(i));
    f.oneWiggle(own(d, "handd.png"));
    return f.text;
}

// Sorted, loaded, poured, and the machine has washed.
std::string finalState(GameDriver& d) {
    auto* level = d.layerAs<LaundryView>();
    Findings f;
    const std::string line = level->stateLine();
    f.expect(line.rfind("step=6 holding=0 coloured=5 white=5 machine=5", 0) == 0, line);
    Sprite* sw = own(d, "off.png");
    f.expect(sw && sw->getOpacity() == 249, "the switch not used, or still on");
    f.expect(own(d, "washing_anim5.png"), "the machine has not washed");
    Sprite* timer = own(d, "clock10.png");
    f.expect(timer && !timer->isVisible(), "the timer not done");
    return f.text.empty() ? atRest(d) : f.text;
}
const RegisterPlay kPlay{{.level = 10,
                          .play = play10::play,
                          .firstStep = 1,
                          .finalStep = 6,
                          .finalState = finalState,
                          .atRest = atRest,
                          .noiseTargets = nullptr}};

}  // namespace
