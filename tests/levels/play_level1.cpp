// Level 1's whole play (a free dress-up: one garment of each group), for the random-play test.
#include "levels/dressup/dressup_view.h"
#include "support/whole_play.h"

using namespace engine;

namespace {

// Taps that dress her: top 3, skirt 2, trousers 4, skirt 3, cap 2; each pulse ends.
constexpr Vec2 kTaps[] = {{}, {144, 334}, {795, 610}, {930, 316}, {871, 614}, {533, 647}};

void play(GameDriver& d, int s) {
    d.tap(kTaps[s].x, kTaps[s].y);
    d.wait(0.4);
}

std::string finalState(GameDriver& d) {
    const std::string dressed = "top=top3.png skirt=bottom3.png trousers=pent4.png cap=cap2.png shows=skirt";
    const std::string line = d.layer()->stateLine();
    return line == dressed ? "" : line;
}

std::string atRest(GameDriver& d) {
    auto* level = d.layerAs<DressupView>();
    Findings f;
    f.at(d.findByImage("top3.png", level), {374, 442}, "the top");
    f.at(d.findByImage("bottom3.png", level), {376, 355}, "the skirt");
    f.at(d.findByImage("pent4.png", level), {374, 290}, "the trousers");
    f.at(d.findByImage("cap2.png", level), {353, 655}, "the cap");
    for (const char* group : {"topDemo%d.png", "BottomDemo%d.png", "pentDemo%d.png", "capDemo%d.png"})
        for (int k = 1; k <= 4; ++k)
            f.expect(d.findByImage(format(group, k), level)->getScale() == 1, format(group, k) + " not at scale 1");
    return f.text;
}

const RegisterPlay kPlay{{
    .level = 1,
    .play = play,
    .firstStep = 1,
    .finalStep = 5,
    .finalState = finalState,
    .atRest = atRest,
}};

}  // namespace
