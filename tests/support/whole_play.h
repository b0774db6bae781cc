#pragma once
// A level's whole play as a child plays it, for the tests that mix it with noise: each level's
// file registers one entry (by a static `RegisterPlay`), the random-play test runs them all.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/node.h"
#include "runner/game_driver.h"

struct WholePlay {
    int level = 0;
    // Plays step `s` once, successfully, from a resting level whose counter is at `s`; waits
    // where the step's chain must end before the next can start.
    std::function<void(GameDriver&, int s)> play;
    int firstStep = 1;  // the counter when the level is entered
    int finalStep = 1;  // the counter once the whole play is done
    // The level's final state after the whole play: empty when it holds, else what is wrong.
    std::function<std::string(GameDriver&)> finalState;
    // With every finger up and no chain running: empty when every item the level gives a resting
    // place is there (and the hint hand wiggles once), else what is wrong.
    std::function<std::string(GameDriver&)> atRest;
    // What the noise aims at: the level's own sprites and drop targets, in layer space.
    std::function<std::vector<engine::Node*>(GameDriver&)> noiseTargets;
};

inline std::map<int, WholePlay>& wholePlays() {
    static std::map<int, WholePlay> plays;
    return plays;
}

struct RegisterPlay {
    explicit RegisterPlay(WholePlay p) { wholePlays()[p.level] = std::move(p); }
};
