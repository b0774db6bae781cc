#pragma once
// A level's whole play as a child plays it, for the tests that mix it with noise: each level's
// file registers one entry (by a static `RegisterPlay`), the random-play test runs them all.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/sprite.h"
#include "runner/game_driver.h"
#include "shell/level_frame.h"
#include "support/level_checks.h"

struct WholePlay {
    int level = 0;
    // Plays step `s` once, successfully, from a resting level whose counter is at `s`; waits
    // where the step's chain must end before the next can start.
    std::function<void(GameDriver&, int s)> play;
    int firstStep = 1;  // the counter when the level is entered
    int finalStep = 1;  // the counter once the whole play is done
    // The counter's values in play order, where they do not simply rise (empty: they rise).
    std::vector<int> stepOrder = {};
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

// One number of a node's state line, by its key; -1 when the node or the key is not there.
inline int stateNumber(const engine::Node* n, const std::string& key) {
    std::string line = n ? " " + n->stateLine() : std::string();
    size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 2);
}

// The running level's step counter; -1 when the running screen has none (a play that a stray
// touch took out of its level goes on harmlessly).
inline int stepOf(GameDriver& d) { return stateNumber(d.layer(), "step"); }

// What is wrong at rest or at the end, one phrase each; empty when all holds.
struct Findings {
    std::string text;
    void expect(bool ok, const std::string& what) {
        if (!ok) text += (text.empty() ? "" : "; ") + what;
    }
    // A node at (x, y), within 0.01 on each axis.
    void at(const engine::Node* n, engine::Vec2 p, const std::string& name) {
        engine::Vec2 q = n->getPosition();
        expect(std::fabs(q.x - p.x) <= 0.01f && std::fabs(q.y - p.y) <= 0.01f,
               name + " at (" + std::to_string(q.x) + "," + std::to_string(q.y) + ")");
    }
    // A hint hand runs at most one wiggle.
    void oneWiggle(const engine::Node* hand, const std::string& name = "the hint hand") {
        expect(hand->getNumberOfRunningActions() <= 1,
               name + " runs " + std::to_string(hand->getNumberOfRunningActions()) + " actions");
    }
};

// Every sprite of the running level but its background and its settings overlay: the noise's
// default targets.
inline std::vector<engine::Node*> ownSprites(GameDriver& d) {
    std::vector<engine::Node*> out;
    auto* level = dynamic_cast<LevelView*>(d.layer());
    if (!level) return out;
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        for (engine::Node* c : n->getChildren()) {
            if (std::string(c->kind()) == "SettingPanel") continue;
            if (dynamic_cast<engine::Sprite*>(c) && c != level->backgroundSprite()) out.push_back(c);
            walk(c);
        }
    };
    walk(level);
    return out;
}
