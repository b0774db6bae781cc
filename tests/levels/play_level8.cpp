// Level 8's whole play, the check-up: one drag of one tool per step, the last two in the
// close-up of the baby.
#include <string>
#include <vector>

#include "levels/hospital/chechup_view8.h"
#include "support/level_checks.h"
#include "support/whole_play.h"

using namespace engine;

namespace play8 {

namespace {
int step(GameDriver& d) { return stateValue(d.layer()->stateLine(), "step"); }
}  // namespace

// Picks the stethoscope and brings it to the listening place; the heart beats from there.
void listen(GameDriver& d, float x, float y, float lx, float ly) {
    d.down(x, y);
    d.move(600, 550);
    d.move(lx, ly);
    d.up(lx, ly);
}

// Rubs the doctor's hand over the gel, `moves` times or until the step ends.
void rubGel(GameDriver& d, int moves) {
    d.down(369, 402);
    for (int i = 0; i < moves && step(d) == 7; ++i) d.move(i % 2 ? 291 : 271, 344);
    d.up(291, 344);
}

// Rubs the probe over its target (probe = touch + (15,-25)), `moves` times or until it ends.
void rubProbe(GameDriver& d, int moves) {
    d.down(652, 476);
    for (int i = 0; i < moves && step(d) == 8; ++i) d.move(i % 2 ? 269 : 267, 369);
    d.up(268, 369);
}

// One successful play of each step, as a child drags; waits where a chain must end first.
void play(GameDriver& d, int s) {
    switch (s) {
        case 1: d.drag(813, 527, 149, 600); break;
        case 2: d.drag(371, 465, 147, 510); d.wait(2.2); break;
        case 3: listen(d, 879, 639, 278, 426); d.wait(2.4); break;
        case 4: d.drag(787, 281, 284, 351); d.wait(4); break;
        case 5: d.drag(912, 381, 87, 363); d.wait(6); break;
        case 6: d.drag(926, 216, 298, 349); d.frames(1); break;
        case 7: rubGel(d, 1000); break;
        case 8: rubProbe(d, 1000); break;
        case 9: d.drag(254, 71, 518, 327); d.wait(4); break;
        case 10: listen(d, 748, 72, 572, 344); d.wait(3.9); break;
    }
}

}  // namespace play8

namespace {

// A level's sprite by one of its images, a child of `parent` (the level when null).
Sprite* own(GameDriver& d, std::initializer_list<const char*> images, Node* parent = nullptr) {
    if (!parent) parent = d.layer();
    for (const char* image : images)
        for (Sprite* s : d.findAllByImage(image, parent))
            if (s->getParent() == parent) return s;
    return nullptr;
}

// What is wrong with a node's place, or nothing.
std::string misplaced(const Node* n, const std::string& what, float x, float y) {
    if (!n) return what + " not found; ";
    if (std::abs(n->getPositionX() - x) <= 0.01f && std::abs(n->getPositionY() - y) <= 0.01f) return {};
    return what + " at (" + std::to_string(n->getPositionX()) + "," + std::to_string(n->getPositionY()) + "); ";
}

struct Home {
    std::initializer_list<const char*> images;  // the images it rests with
    float x, y;
};
const Home kPanel[] = {
    {{"cap_tool.png"}, 813, 527},         {{"thrmomiter-tool.png"}, 371, 465},
    {{"stethoscope_tool.png"}, 879, 639}, {{"messureap_tool.png", "lyr_tap.png"}, 787, 281},
    {{"bpmachine_tool.png"}, 912, 381},   {{"tube_tool.png"}, 926, 216},
    {{"sonoGraphy1.png"}, 652, 476},
};

std::string toolsAtHome(GameDriver& d) {
    std::string out;
    for (const Home& h : kPanel) out += misplaced(own(d, h.images), *h.images.begin(), h.x, h.y);
    if (Layer* zoom = d.layerAs<ChechupView8>()->zoomLayer()) {
        out += misplaced(own(d, {"lyr_tap.png"}, zoom), "zoomed tape", 254, 71);
        out += misplaced(own(d, {"lyr_stethoscope.png", "stethoscope_tool.png"}, zoom), "zoomed stethoscope", 748, 72);
    }
    return out;
}

std::string atRest(GameDriver& d) {
    std::string out = toolsAtHome(d);
    if (Sprite* doctorHand = own(d, {"doctor_hand.png"}); doctorHand && doctorHand->isVisible())
        out += misplaced(doctorHand, "doctor's hand", 369, 402);
    if (own(d, {"pink_circle.png"})->isVisible()) out += "stethoscope target shown; ";
    Sprite* hand = own(d, {"handd.png"});
    int wiggles = hand->getNumberOfRunningActions();
    if (wiggles > 1 || (hand->isVisible() && wiggles != 1))
        out += "hint hand shown with " + std::to_string(wiggles) + " actions; ";
    return out;
}

std::string finalState(GameDriver& d) {
    auto* level = d.layerAs<ChechupView8>();
    if (!level) return "not in level 8";
    std::string out;
    if (level->stateLine() != "step=11 holding=0 rub=150 probe=75") out += level->stateLine() + "; ";
    out += toolsAtHome(d);
    for (const Home& h : kPanel)
        if (Sprite* s = own(d, h.images); s && s->getOpacity() != 249) out += std::string(*h.images.begin()) + " not used; ";
    if (!level->zoomLayer() || level->zoomLayer()->getScale() != 0) out += "close-up open; ";
    if (!own(d, {"half_dress.png"}) || !own(d, {"cap_apply.png"})->isVisible()) out += "mother not dressed; ";
    for (const char* hidden : {"sonography_cream3.png", "baby75.png", "doctor_hand.png", "heart_animation9.png"})
        if (Sprite* s = own(d, {hidden}); !s || s->isVisible()) out += std::string(hidden) + " shown; ";
    return out;
}

// The level's own sprites (those of the close-up too), without the background.
std::vector<Node*> noiseTargets(GameDriver& d) {
    auto* level = d.layerAs<ChechupView8>();
    std::vector<Node*> out;
    for (Node* parent : {static_cast<Node*>(level), static_cast<Node*>(level->zoomLayer())})
        if (parent)
            for (Node* c : parent->getChildren())
                if (dynamic_cast<Sprite*>(c) && c != level->backgroundSprite()) out.push_back(c);
    return out;
}

const RegisterPlay kPlay{{.level = 8,
                          .play = play8::play,
                          .firstStep = 1,
                          .finalStep = 11,
                          .finalState = finalState,
                          .atRest = atRest,
                          .noiseTargets = noiseTargets}};

}  // namespace
