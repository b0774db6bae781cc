// Level 7's whole play (top 3, bottom 5, bracelet 1), for the random-play test.
#include "levels/dressup/dress_view7.h"
#include "support/side_panel_play.h"

using namespace engine;

namespace {

// Played out of category order: the bracelet, category 2, comes last, so the run ends on
// category=2 thumbnail=1 and not on the bottom's 3 and 5.
constexpr sidepanelplay::Choices kChoices = {{1, 3}, {3, 5}, {2, 1}};

std::string finalState(GameDriver& d) {
    return sidepanelplay::finalState(d, "category=2 thumbnail=1 top_apply3.png breslet_apply1.png bottom_apply5.png");
}

// Indexed by category and not by play order: places[3] belongs to the bottom, though it is played
// second.
std::string atRest(GameDriver& d) {
    const Vec2 places[4] = {{}, {493, 427}, {381, 273}, {543, 147}};  // bottom 5 stands apart
    return sidepanelplay::atRest(d, [&](int c) { return places[c]; });
}

// No stepOrder is given, so the random test ranks steps by their number, 1 to 6.
const RegisterPlay kPlay{{
    .level = 7,
    .play = [](GameDriver& d, int s) { sidepanelplay::play(d, kChoices, s); },
    .firstStep = 1,
    .finalStep = 6,
    .finalState = finalState,
    .atRest = atRest,
}};

}  // namespace
