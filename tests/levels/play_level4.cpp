// Level 4's whole play (a free dress choice: dress 2, then dress 3), for the random-play test.
#include "levels/dressup/dressup_view4.h"
#include "support/whole_play.h"

using namespace engine;

namespace {

// Entry 0 is a filler so that the step number is the index: step 1 taps (920, 435), step 2 taps
// (924, 314).
constexpr Vec2 kTaps[] = {{}, {920, 435}, {924, 314}};

void play(GameDriver& d, int s) {
    d.tap(kTaps[s].x, kTaps[s].y);
    d.wait(0.2);
}

// An empty string means success; otherwise the state line itself is the message.
std::string finalState(GameDriver& d) {
    const std::string line = d.layer()->stateLine();
    return line == "dress=dresslvl43.png" ? "" : line;
}

std::string atRest(GameDriver& d) {
    auto* level = d.layerAs<DressupView4>();
    Findings f;
    f.at(d.findByImage("dresslvl43.png", level), {576, 319}, "the dress");
    // Counted from 0 while the images count from 1, hence k - 1; the last two are the places that
    // kTaps touches.
    const Vec2 thumbs[] = {{922, 573}, {920, 435}, {924, 314}};
    for (int k = 1; k <= 3; ++k)
        f.at(d.findByImage(format("dressthumblvl4%d.png", k), level), thumbs[k - 1], "a thumbnail");
    for (Sprite* hand : d.findAllByImage("handd.png", level)) f.expect(!hand->isVisible(), "a hint hand is shown");
    return f.text;
}

const RegisterPlay kPlay{{
    .level = 4,
    .play = play,
    .firstStep = 1,
    .finalStep = 2,
    .finalState = finalState,
    .atRest = atRest,
}};

}  // namespace
