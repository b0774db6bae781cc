// Level 6's whole play (lipstick 2, eye shadow 4, mascara 5), for the random-play test.
#include "levels/dressup/makeup_view.h"
#include "support/side_panel_play.h"

using namespace engine;

namespace {

// Each pair is a category and the thumbnail picked in it, in play order, so the last pair, {3, 5},
// must agree with the category=3 thumbnail=5 that finalState expects.
constexpr sidepanelplay::Choices kChoices = {{1, 2}, {2, 4}, {3, 5}};

std::string finalState(GameDriver& d) {
    return sidepanelplay::finalState(d, "category=3 thumbnail=5 lipstick_apply2.png eyeshadow_apply4.png mascara_apply5.png");
}

// Categories count from 1, so places[0] is only a filler.
std::string atRest(GameDriver& d) {
    const Vec2 places[4] = {{}, {506, 564}, {505, 621}, {504, 622}};
    return sidepanelplay::atRest(d, [&](int c) { return places[c]; });
}

const RegisterPlay kPlay{{
    .level = 6,
    .play = [](GameDriver& d, int s) { sidepanelplay::play(d, kChoices, s); },
    .firstStep = 1,
    .finalStep = 6,
    .finalState = finalState,
    .atRest = atRest,
}};

}  // namespace
