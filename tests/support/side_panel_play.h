#pragma once
// The whole play of the side-panel levels 6 and 7: each category opened in turn, one thumbnail of
// it tapped; and what every item shows at rest.
#include <string>
#include <utility>

#include "engine/sprite.h"
#include "levels/dressup/side_panel.h"
#include "support/whole_play.h"

namespace sidepanelplay {

inline constexpr float kRows[6] = {0, 589, 484, 381, 274, 170};  // thumbnail rows, 1-based
inline constexpr engine::Vec2 kButtons[4] = {{}, {895, 641}, {895, 443}, {895, 251}};

// Three (category, thumbnail) choices: odd steps open the category, even steps tap its thumbnail.
using Choices = std::pair<int, int>[3];

inline void play(GameDriver& d, const Choices& choices, int s) {
    auto [category, thumbnail] = choices[(s - 1) / 2];
    if (s % 2) {
        d.tap(kButtons[category].x, kButtons[category].y);
        d.wait(0.4);  // the panel and the columns are in place
    } else {
        d.tap(77, kRows[thumbnail]);
    }
}

// Empty when the state line and the three apply sprites' images read `expected`, else what shows.
inline std::string finalState(GameDriver& d, const std::string& expected) {
    auto* level = d.layerAs<SidePanelView>();
    std::string shown = level->stateLine();
    for (int c = 1; c <= sidepanel::kCategories; ++c) shown += " " + level->applySprite(c)->imageName();
    return shown == expected ? "" : shown;
}

// The open category's column on its slots, the others parked, the panel open, the hint hands gone
// and each apply sprite at `applyAt(category)`.
template <class ApplyAt>
std::string atRest(GameDriver& d, ApplyAt applyAt) {
    auto* level = d.layerAs<SidePanelView>();
    Findings f;
    for (int c = 1; c <= sidepanel::kCategories; ++c) {
        for (int k = 1; k <= sidepanel::kThumbnails; ++k)
            f.at(level->thumbnail(c, k), {c == level->openCategory() ? 77.f : -77.f, kRows[k]},
                 level->thumbnail(c, k)->imageName());
        f.at(level->applySprite(c), applyAt(c), level->applySprite(c)->imageName());
        f.expect(level->hintHand(c)->getScale() == 0, "a hint hand is shown");
    }
    f.at(level->panelSprite(), {86, 378}, "the panel");
    return f.text;
}

}  // namespace sidepanelplay
