// Level 3's whole play, for its own test and the random-play test.
#include "levels/bath/steam_view.h"
#include "support/whole_play.h"

using namespace engine;

namespace level3 {

// Picks the towel and rubs with the finger at (x, y), `moves` times or until the step ends.
void wipe(GameDriver& d, float x, float y, int moves) {
    const int from = stepOf(d);
    d.down(540, 504);
    for (int i = 0; i < moves && stepOf(d) == from; ++i) d.move(x + float(i % 2), y);
    d.up(x, y);
}

// One successful play of each step as a child does it; waits where a chain must end first.
void play(GameDriver& d, int s) {
    switch (s) {
        case 1: d.tap(767, 89); break;
        case 2: d.tap(79, 582); break;
        case 3: d.tap(399, 97); break;
        case 4:
        case 8: d.tap(80, 520); break;
        case 5:
        case 10:
            d.tap(527, 91);
            d.wait(5.5);
            break;
        case 6:
        case 11:
            d.drag(88, 366, 851, 74);
            d.wait(7.0);  // the clock's end: the towel is usable again
            break;
        case 7:
        case 12: wipe(d, 500, 240, 100); break;
        case 13: d.tap(85, 440); break;
        case 14:
        case 15:
        case 16: {  // the circle, where it stands
            Sprite* circle = d.findByImage("circle.png", d.layer());
            if (!circle) break;
            Vec2 at = circle->getPosition();
            d.tap(at.x, at.y);
            d.wait(0.2);
            break;
        }
        case 17:
            d.tap(600, 400);
            d.wait(1.8);
            break;
    }
}

}  // namespace level3

namespace {

std::string finalState(GameDriver& d) {
    Findings f;
    f.expect(stepOf(d) == 18, "step " + d.layer()->stateLine());
    return f.text;
}

std::string atRest(GameDriver& d) {
    auto* level = d.layerAs<SteamView>();
    Findings f;
    Sprite* tube = d.findByImage("cream_thumb.png", level);
    f.expect(tube != nullptr, "the tube shows another image");
    if (tube) f.at(tube, {85, 440}, "the tube");
    f.at(d.findByImage("jug_thumb.png", level), {88, 366}, "the jug");
    f.at(d.findByImage("pinktowel1.png", level), {540, 504}, "the towel");
    for (int k = 1; k <= 4; ++k)
        f.expect(d.findByImage(std::to_string(k) + "cream.png", level)->getScale() == 0, "a cream is still on");
    f.expect(level->stonesPanel()->getScale() == 0 && level->bottlesPanel()->getScale() == 0, "a panel is open");
    f.oneWiggle(d.findByImage("handd.png", level));
    return f.text;
}

const RegisterPlay kPlay{{
    .level = 3,
    .play = level3::play,
    .firstStep = 1,
    .finalStep = 18,
    .finalState = finalState,
    .atRest = atRest,
}};

}  // namespace
