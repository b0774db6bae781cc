#pragma once
// Gets a started game from the title screen into a level, as a child would.
#include "runner/game_driver.h"

inline engine::Vec2 levelThumbnailPlace(int level) {
    static const engine::Vec2 grid[4] = {{265, 504}, {765, 504}, {265, 239}, {765, 239}};
    if (level >= 13) return level == 13 ? engine::Vec2{291, 418} : engine::Vec2{740, 418};
    return grid[(level - 1) % 4];
}

// Title -> PLAY -> page to the level -> its thumbnail; waits for each fade to end.
inline void goToLevel(GameDriver& d, int level) {
    d.tap(748, 310);  // PLAY
    d.wait(0.6);
    for (int page = 0; page < (level - 1) / 4; ++page) {
        d.tap(972, 366);  // next
        d.wait(1.1);
    }
    engine::Vec2 p = levelThumbnailPlace(level);
    d.tap(p.x, p.y);
    d.wait(0.6);
}

// A driver on the generated placeholder assets, started on the title screen.
inline DriverOptions placeholderOptions() {
    DriverOptions o;
    o.assetDirs = {LARKSPUR_ASSET_DIR};
    return o;
}
