#pragma once
// Checks that the level tests share: the dump's state line as numbers, node places, the hint
// hand, films of what a sprite shows, and sprites found by their image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runner/game_driver.h"

// One number of a level's state line ("step=N holding=0|1 ..."), by its key; a failure when
// the key is not there.
inline int stateValue(const std::string& line, const std::string& key) {
    std::istringstream in(line);
    std::string item;
    while (in >> item)
        if (item.rfind(key + "=", 0) == 0) return std::stoi(item.substr(key.size() + 1));
    ADD_FAILURE() << "no " << key << " in " << line;
    return -1;
}

// A node at (x, y), within tol on each axis.
inline void expectAt(const engine::Node* n, float x, float y, float tol = 0.01f) {
    EXPECT_NEAR(n->getPositionX(), x, tol);
    EXPECT_NEAR(n->getPositionY(), y, tol);
}

// A hint hand shown and somewhere on its wiggle between A and B (0.01 either side).
inline void expectHintBetween(const engine::Sprite* hand, engine::Vec2 a, engine::Vec2 b) {
    EXPECT_TRUE(hand->isVisible());
    engine::Vec2 p = hand->getPosition();
    EXPECT_GE(p.x, std::min(a.x, b.x) - 0.01f);
    EXPECT_LE(p.x, std::max(a.x, b.x) + 0.01f);
    EXPECT_GE(p.y, std::min(a.y, b.y) - 0.01f);
    EXPECT_LE(p.y, std::max(a.y, b.y) + 0.01f);
}

// A hint hand shown, wiggling between A and B, with a rotation (360 looks like 0).
inline void expectHint(const engine::Sprite* hand, engine::Vec2 a, engine::Vec2 b, float rotation) {
    expectHintBetween(hand, a, b);
    EXPECT_NEAR(std::fmod(hand->getRotation(), 360.f), std::fmod(rotation, 360.f), 1e-3);
}

// What a sprite shows over a run of frames, as runs of (image, frames).
using Film = std::vector<std::pair<std::string, int>>;

// One frame more of a film: the last run grows, or a new one starts.
inline void addFrame(Film& film, const std::string& shown) {
    if (film.empty() || film.back().first != shown)
        film.push_back({shown, 1});
    else
        ++film.back().second;
}

// What `shown()` says over the next frames, read before each frame runs.
template <class Shown>
Film filmOf(GameDriver& d, int frames, Shown shown) {
    Film out;
    for (int i = 0; i < frames; ++i) {
        addFrame(out, shown());
        d.frames(1);
    }
    return out;
}

// Images shown by a sprite over the next frames; "-" while hidden.
inline Film film(GameDriver& d, const engine::Sprite* s, int frames) {
    return filmOf(d, frames, [s] { return s->isVisible() ? s->imageName() : std::string("-"); });
}

// The sprite showing an image below root (the whole scene when null); a failure when none does.
inline engine::Sprite* expectSprite(const GameDriver& d, const std::string& image, engine::Node* root = nullptr) {
    engine::Sprite* s = d.findByImage(image, root);
    EXPECT_NE(s, nullptr) << image;
    return s;
}
