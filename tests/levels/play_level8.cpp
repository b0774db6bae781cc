// Level 8's whole play, the check-up: one drag of one tool per step, the last two in the
// close-up of the baby.
#include <initializer_list>
#include <string>
#include <vector>

#include "levels/hospital/chechup_view8.h"
#include "support/level_checks.h"
#include "support/whole_play.h"

using namespace engine;

namespace play8 {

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
    for (int i = 0; i < moves && stepOf(d) == 7; ++i) d.move(i % 2 ? 291 : 271, 344);
    d.up(291, 344);
}

// Rubs the probe over its target (probe = touch + (15,-25)), `moves` times or until it ends.
void rubProbe(GameDriver& d, int moves) {
    d.down(652, 476);
    for (int i = 0; i < moves && stepOf(d) == 8; ++i) d.move(i % 2 ? 269 : 267, 369);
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

struct Home {
    std::initializer_list<const char*> images;  // the images it rests with
    Vec2 place;
};
const Home kPanel[] = {
    {{"cap_tool.png"}, {813, 527}},         {{"thrmomiter-tool.png"}, {371, 465}},
    {{"stethoscope_tool.png"}, {879, 639}}, {{"messureap_tool.png", "lyr_tap.png"}, {787, 281}},
    {{"bpmachine_tool.png"}, {912, 381}},   {{"tube_tool.png"}, {926, 216}},
    {{"sonoGraphy1.png"}, {652, 476}},
};

// Every tool at home with its resting image, the close-up's two as well once it is there.
void toolsAtHome(GameDriver& d, Findings& f) {
    for (const Home& h : kPanel) {
        Sprite* tool = own(d, h.images);
        f.expect(tool, std::string(*h.images.begin()) + " with its resting image");
        if (tool) f.at(tool, h.place, *h.images.begin());
    }
    if (Layer* zoom = d.layerAs<ChechupView8>()->zoomLayer()) {
        Sprite* tape = own(d, {"lyr_tap.png"}, zoom);
        Sprite* stethoscope = own(d, {"lyr_stethoscope.png", "stethoscope_tool.png"}, zoom);
        f.expect(tape && stethoscope, "the close-up's tools with their resting images");
        if (tape) f.at(tape, {254, 71}, "the zoomed tape");
        if (stethoscope) f.at(stethoscope, {748, 72}, "the zoomed stethoscope");
    }
}

std::string atRest(GameDriver& d) {
    Findings f;
    toolsAtHome(d, f);
    if (Sprite* doctorHand = own(d, {"doctor_hand.png"}); doctorHand->isVisible())
        f.at(doctorHand, {369, 402}, "the doctor's hand");
    f.expect(!own(d, {"pink_circle.png"})->isVisible(), "the stethoscope target shown");
    f.oneWiggle(own(d, {"handd.png"}));
    return f.text;
}

std::string finalState(GameDriver& d) {
    auto* level = d.layerAs<ChechupView8>();
    Findings f;
    f.expect(level->stateLine() == "step=11 holding=0 rub=150 probe=75", level->stateLine());
    toolsAtHome(d, f);
    for (const Home& h : kPanel)
        if (Sprite* s = own(d, h.images)) f.expect(s->getOpacity() == 249, std::string(*h.images.begin()) + " not used");
    f.expect(level->zoomLayer() && level->zoomLayer()->getScale() == 0, "the close-up open");
    f.expect(own(d, {"half_dress.png"}) && own(d, {"cap_apply.png"})->isVisible(), "the mother not dressed");
    for (const char* hidden : {"sonography_cream3.png", "baby75.png", "doctor_hand.png", "heart_animation9.png"}) {
        Sprite* s = own(d, {hidden});
        f.expect(s && !s->isVisible(), std::string(hidden) + " shown");
    }
    return f.text;
}

// The tool of each step by the images it shows at rest and in use, and whether it lies in the
// close-up.
struct StepTool {
    std::initializer_list<const char*> images;
    bool zoomed = false;
};
const StepTool kStepTools[] = {
    {{"cap_tool.png"}},
    {{"thrmomiter-tool.png", "thermo_apply.png"}},
    {{"stethoscope_tool.png", "stethoscope_use.png"}},
    {{"messureap_tool.png", "tap_use.png", "lyr_tap.png"}},
    {{"bpmachine_tool.png", "bp_animation1.png"}},
    {{"tube_tool.png"}},
    {{"doctor_hand.png"}},
    {{"sonoGraphy1.png", "sonoGraphy2.png"}},
    {{"lyr_tap.png", "tap_use.png"}, true},
    {{"lyr_stethoscope.png", "stethoscope_use.png", "stethoscope_tool.png"}, true},
};

// Every sprite of the level, and more often what a child goes for: the due tool and the one
// whose chain may still run (to be picked or dropped again), and the targets.
std::vector<Node*> noiseTargets(GameDriver& d) {
    auto* level = d.layerAs<ChechupView8>();
    std::vector<Node*> out = ownSprites(d);
    const int s = stepOf(d);
    for (int k : {s, s - 1}) {
        if (k < 1 || k > 10) continue;
        Node* parent = kStepTools[k - 1].zoomed ? level->zoomLayer() : level;
        if (Node* tool = parent ? own(d, kStepTools[k - 1].images, parent) : nullptr) out.insert(out.end(), 4, tool);
    }
    for (const char* target : {"transparentDummy.png", "dot.png", "pink_circle.png"})
        if (Node* n = own(d, {target})) out.insert(out.end(), 2, n);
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
