// Level 14's whole play, the birth: eleven steps from cutting the tube to the baby in its bed.
#include <cmath>
#include <string>
#include <vector>

#include "levels/hospital/operate_view.h"
#include "support/level_checks.h"
#include "support/whole_play.h"

using namespace engine;

namespace play14 {

// Times of a step's chain count from the release; these return the frame it came in.
uint64_t release(GameDriver& d, float x, float y) {
    uint64_t t0 = d.frame();
    d.up(x, y);
    return t0;
}

// A drag as a child makes it: down on the tool, five moves, up at the end point.
uint64_t dragTo(GameDriver& d, float x1, float y1, float x2, float y2) {
    d.down(x1, y1);
    for (int i = 1; i <= 5; ++i) d.move(x1 + (x2 - x1) * float(i) / 5, y1 + (y2 - y1) * float(i) / 5);
    return release(d, x2, y2);
}

uint64_t tapAt(GameDriver& d, float x, float y) {
    d.down(x, y);
    return release(d, x, y);
}

// Runs to the frame where what is due t seconds after the release at t0 has acted.
void at(GameDriver& d, uint64_t t0, double t) {
    uint64_t f = t0 + uint64_t(std::lround(t * 60));
    if (d.frame() < f) d.frames(int(f - d.frame()));
}

// One successful play of each step; waits until its chain has ended.
void play(GameDriver& d, int s) {
    switch (s) {
        case 1: at(d, dragTo(d, 643, 693, 371, 309), 4.6); break;
        case 2: at(d, dragTo(d, 281, 91, 317, 358), 2.2); break;
        case 3: at(d, dragTo(d, 132, 108, 226, 323), 1.0); break;
        case 4: at(d, dragTo(d, 300, 308, 859, 517), 3.2); break;
        case 5: at(d, dragTo(d, 98, 72, 229, 370), 2.4); break;
        case 6: at(d, tapAt(d, 464, 697), 6.0); break;
        case 7: at(d, dragTo(d, 300, 350, 635, 470), 3.4); break;
        case 8: at(d, dragTo(d, 536, 82, 285, 348), 0.4); break;
        case 9: at(d, tapAt(d, 299, 359), 2.0); break;
        case 10: at(d, tapAt(d, 299, 359), 2.0); break;
        case 11: at(d, tapAt(d, 188, 337), 0.4); break;
    }
}

}  // namespace play14

namespace {

Sprite* own(GameDriver& d, std::initializer_list<const char*> images) {
    for (const char* image : images)
        if (Sprite* s = d.findByImage(image, d.layer())) return s;
    return nullptr;
}

std::string misplaced(const Node* n, const std::string& what, float x, float y) {
    if (!n) return what + " not found; ";
    if (std::abs(n->getPositionX() - x) <= 0.05f && std::abs(n->getPositionY() - y) <= 0.05f) return {};
    return what + " at (" + std::to_string(n->getPositionX()) + "," + std::to_string(n->getPositionY()) + "); ";
}

int step(GameDriver& d) { return stateValue(d.layer()->stateLine(), "step"); }

// The tools on their rest places, the baby in her arms (steps 1 to 8, but while weighed), the
// wrapped baby where its step leaves it, and one wiggle of the hint.
std::string atRest(GameDriver& d) {
    auto* level = d.layerAs<OperateView>();
    const int s = step(d);
    std::string out;
    if (s >= 2) out += misplaced(own(d, {"OV_ceaserTool1.png"}), "scalpel", 643, 693);
    if (s >= 3) out += misplaced(own(d, {"lvl16_towelTool.png"}), "towel", 281, 91);
    if (s == 4) out += misplaced(own(d, {"injection3.png", "injection1.png"}), "injection", 300, 308);
    if (s >= 5) out += misplaced(own(d, {"OV_injectionTool.png"}), "injection", 132, 108);
    out += misplaced(own(d, {"OV_stethoscopetool.png"}), "stethoscope", 98, 72);
    if (s <= 8) {
        out += misplaced(level->babyLayer(), "baby", 0, 0);
        if (level->babyLayer()->getScale() != 1 || !level->babyLayer()->isVisible()) out += "baby not in her arms; ";
        if (own(d, {"char1hand.png"})->isVisible()) out += "resting arm shown; ";
    }
    if (s <= 7) out += misplaced(own(d, {"baby_cloth.png"}), "cloth", 536, 82);
    if (s >= 9 && s <= 10) out += misplaced(own(d, {"bedBaby.png"}), "wrapped baby", s == 9 ? 178 : 178, 337);
    if (s == 11 && own(d, {"babyblink1.png"})->isVisible()) out += misplaced(own(d, {"bedBaby.png"}), "baby in bed", 723, 144);
    if (s >= 7) {
        out += misplaced(own(d, {"OV_injectionOnBotl.png", "injection1.png", "injection2.png"}), "syringe", 297, 349);
        out += misplaced(own(d, {"OV_bloodbottles.png"}), "bottles", 464, 681);
    }
    if (s >= 9 && level->babyLayer()->isVisible()) out += "baby layer beside the wrapped baby; ";
    Sprite* hand = own(d, {"handd.png"});
    int wiggles = hand->getNumberOfRunningActions();
    if (wiggles > 1 || (hand->isVisible() && wiggles != 1))
        out += "hint hand shown with " + std::to_string(wiggles) + " actions; ";
    return out;
}

std::string finalState(GameDriver& d) {
    auto* level = d.layerAs<OperateView>();
    if (!level) return "not in level 14";
    std::string out;
    if (level->stateLine() != "step=11 holding=0") out += level->stateLine() + "; ";
    out += misplaced(own(d, {"bedBaby.png"}), "baby in bed", 723, 144);
    if (!own(d, {"babyblink1.png"})->isVisible()) out += "no sleeping baby; ";
    if (!own(d, {"char_blink3.png"})) out += "eyes open; ";
    if (own(d, {"baby_cloth.png"})->isVisible() || level->babyLayer()->isVisible()) out += "cloth or baby layer shown; ";
    if (level->weightLabel()->getString() != "3:67" || level->weightLabel()->getScale() != 0) out += "weight label; ";
    return out + atRest(d);
}

std::vector<Node*> noiseTargets(GameDriver& d) {
    auto* level = d.layerAs<OperateView>();
    std::vector<Node*> out;
    for (Node* parent : {static_cast<Node*>(level), static_cast<Node*>(level->babyLayer())})
        for (Node* c : parent->getChildren())
            if (dynamic_cast<Sprite*>(c) && c != level->backgroundSprite()) out.push_back(c);
    return out;
}

const RegisterPlay kPlay{{.level = 14,
                          .play = play14::play,
                          .firstStep = 1,
                          .finalStep = 11,
                          .finalState = finalState,
                          .atRest = atRest,
                          .noiseTargets = noiseTargets}};

}  // namespace
