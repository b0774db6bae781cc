#pragma once
// The interaction idioms of the guided levels: hint hand, drop and tap tests, used marker,
// pop-up layers. Points are design coordinates; callers multiply by POSX, POSY.
#include <optional>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace idiom {

// A tool can be picked only while its opacity is above 250.
inline bool pickable(const engine::Node* n) { return n->getOpacity() > 250; }
inline void markUsed(engine::Node* n, int opacity = 249) { n->setOpacity(opacity); }

// A tap hits an item when its box contains the point (edges inside).
inline bool tapHits(const engine::Node* item, engine::Vec2 p) { return item->getBoundingBox().containsPoint(p); }
// A drop succeeds when the boxes intersect (touching counts). Visibility does not enter.
inline bool dropHits(const engine::Node* tool, const engine::Node* target) {
    return tool->getBoundingBox().intersectsRect(target->getBoundingBox());
}

// One re-aim of the hint hand.
struct HandAim {
    engine::Vec2 place;                 // A, where the hand rests
    engine::Vec2 wiggle;                // B, where it moves to and back from
    std::optional<float> rotation;      // set before placing, when given
    std::optional<bool> flip;           // set before placing, when given
    float moveTime = 0.5f;              // to B
    float backTime = 0.5f;              // back to A
    float pause = 0;                    // wait after the move back
    float leadingWait = 0;              // wait before the show step, inside the loop
    bool stopFirst = true;              // steps 1 to 3: stop, hide, rotation and flip
    bool showStep = true;
};

// Stop, hide, turn, place at A, then forever [wait; show; move to B; move to A; wait].
inline void reaim(engine::Sprite* hand, const HandAim& a) {
    if (a.stopFirst) {
        hand->stopAllActions();
        hand->setVisible(false);
        if (a.rotation) hand->setRotation(*a.rotation);
        if (a.flip) hand->setFlippedX(*a.flip);
    }
    hand->setPosition(a.place);
    std::vector<engine::Action*> loop;
    if (a.leadingWait > 0) loop.push_back(engine::delay(a.leadingWait));
    if (a.showStep) loop.push_back(engine::show());
    loop.push_back(engine::moveTo(a.moveTime, a.wiggle));
    loop.push_back(engine::moveTo(a.backTime, a.place));
    loop.push_back(engine::delay(a.pause));
    hand->runAction(engine::repeatForever(engine::sequence(loop)));
}

// Moves that run at once on one node add up, so an item put at a place while one of its moves
// still runs would end elsewhere. These stop the item's actions first: for items whose only
// actions are moves.
inline void placeAt(engine::Node* item, engine::Vec2 p) {
    item->stopAllActions();
    item->setPosition(p);
}
inline void moveOnlyTo(engine::Node* item, float seconds, engine::Vec2 p) {
    item->stopAllActions();
    item->runAction(engine::moveTo(seconds, p));
}

// The fixed times of a level's re-aims: to B, back to A, the pause after.
struct AimTimes {
    float moveTime = 0.3f, backTime = 0.3f, pause = 0.3f;
};

// A re-aim at A and B (in the hand's parent space) with a level's times.
inline HandAim handAim(engine::Vec2 place, engine::Vec2 wiggle, std::optional<float> rotation = std::nullopt,
                       AimTimes t = {}) {
    HandAim h;
    h.place = place;
    h.wiggle = wiggle;
    h.rotation = rotation;
    h.moveTime = t.moveTime;
    h.backTime = t.backTime;
    h.pause = t.pause;
    return h;
}

// The first wiggle of a hand shown at the start: no stop, hide or turn, and no show step.
inline void startWiggle(engine::Sprite* hand, engine::Vec2 place, engine::Vec2 wiggle, AimTimes t = {}) {
    HandAim h = handAim(place, wiggle, std::nullopt, t);
    h.stopFirst = h.showStep = false;
    reaim(hand, h);
}

// Hides the hand: steps 1 and 2 alone.
inline void hideHand(engine::Sprite* hand) {
    hand->stopAllActions();
    hand->setVisible(false);
}

// A plain layer created at scale 0; shown by scale 1.
inline engine::Layer* addPopupLayer(engine::Node* parent, int z) {
    engine::Layer* l = engine::Layer::create();
    l->setScale(0);
    parent->addChild(l, z);
    return l;
}

// The frame names `fmt` with from..to, e.g. "clock%d.png" 1..10.
inline std::vector<std::string> numbered(const char* fmt, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(engine::format(fmt, i));
    return out;
}

}  // namespace idiom

namespace idiom {

// A chain or finish moves the step counter forward only from the step it belongs to: true when
// the counter was at `from` and now is `to`; false, leaving it alone, when it has moved on.
inline bool advanceStep(int& step, int from, int to) {
    if (step != from) return false;
    step = to;
    return true;
}

}  // namespace idiom
