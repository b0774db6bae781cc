// Level 5's whole play, for its own test and the random-play test.
#include "levels/bath/bath_view.h"
#include "support/whole_play.h"

using namespace engine;

namespace level5 {

constexpr Vec2 kShowerHome{82, 528};
constexpr Vec2 kHead{245, 654};  // the head drop target
constexpr Vec2 kBath{685, 325};  // the bath drop target

// The brush over the three dots, one move each.
void paint(GameDriver& d) {
    d.down(59, 193);
    d.move(243, 627);
    d.move(224, 567);
    d.move(273, 564);
    d.up(273, 564);
}

// The shower picked at home and rubbed to and fro at (x, y), `moves` times or until the step ends.
int rub(GameDriver& d, float x, float y, int moves) {
    const int s = stepOf(d);
    d.down(kShowerHome.x, kShowerHome.y);
    int n = 0;
    for (; n < moves && stepOf(d) == s; ++n) d.move(x + float(n % 2) * 10, y);
    d.up(x, y);
    return n;
}

// The touches of one successful play of each step.
void act(GameDriver& d, int s) {
    switch (s) {
        case 1: d.drag(174, 212, kBath.x, kBath.y); break;
        case 2: d.drag(700, 515, kBath.x, kBath.y); break;
        case 3: paint(d); break;
        case 4: rub(d, 247, 578, 200); break;
        case 5: d.drag(91, 277, 360, 378); break;
        case 6: rub(d, 364, 372, 200); break;
        case 7: rub(d, 256, 570, 200); break;
        case 8: d.drag(923, 513, kHead.x, kHead.y); break;
        case 9: rub(d, 263, 595, 200); break;
        case 10: d.drag(809, 482, kHead.x, kHead.y); break;
        case 11: d.tap(506, 130); break;
    }
}

// One successful play of a step; waits until the next step can begin (false when it does not).
bool play(GameDriver& d, int s) {
    act(d, s);
    if (s == 5) d.wait(2.4);  // the belly mask fades in, the hands massage
    return s == 11 || d.runUntil([&] { return stepOf(d) == s + 1; }, 600);
}

}  // namespace level5

namespace {

std::string finalState(GameDriver& d) {
    auto* level = d.layerAs<BathView>();
    Findings f;
    f.expect(stepOf(d) == 11, "step " + level->stateLine());
    Sprite* drain = d.findByImage("lyr5_btn.png", level);
    f.expect(drain->isVisible() && drain->getOpacity() == 249, "the drain button was not tapped");
    return f.text;
}

std::string atRest(GameDriver& d) {
    auto* level = d.layerAs<BathView>();
    Findings f;
    f.at(d.findByImage("empty_PLET.png", level), {183, 231}, "the bowl");
    f.at(d.findByImage("bottle_thumb.png", level), {700, 515}, "the bottle");
    f.at(d.findByImage("BRUSH_THUMB.png", level), {59, 193}, "the brush");
    f.at(d.findByImage("showr_thumb.png", level), level5::kShowerHome, "the shower");
    f.at(d.findByImage("shampoo_thumb.png", level), {923, 513}, "the shampoo");
    f.at(d.findByImage("hair_dryer1.png", level), {809, 482}, "the dryer");
    for (const char* mask : {"facemask.png", "stomatchmask.png", "hair_bubble.png"})
        f.expect(d.findByImage(mask, level)->getOpacity() == 0, std::string(mask) + " is still on");
    for (int i = 1; i <= 2; ++i) {
        Sprite* hand = d.findByImage("maskhand" + std::to_string(i) + ".png", level);
        f.expect(!hand->isVisible(), "a massage hand is shown");
    }
    for (int i = 1; i <= 9; ++i) {
        Sprite* petal = d.findByImage("flwr" + std::to_string(i) + ".png", level);
        f.expect(petal->getScale() == 0, "a petal is still in the bath");
        f.at(petal, {728, 257}, "a petal");
    }
    f.expect(d.findByImage("clk9.png", level) && d.findByImage("clk9.png", level)->getScale() == 0, "the clock shows");
    Sprite* hand = d.findByImage("handd.png", level);
    f.expect(!hand->isVisible() && hand->getNumberOfRunningActions() == 0, "the hint hand still points");
    return f.text;
}

const RegisterPlay kPlay{{
    .level = 5,
    .play = [](GameDriver& d, int s) { level5::play(d, s); },
    .firstStep = 1,
    .finalStep = 11,
    .finalState = finalState,
    .atRest = atRest,
}};

}  // namespace
