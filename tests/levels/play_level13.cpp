// Level 13's whole play: the story of the labour pains takes no input; it is watched to its
// last picture in the operating room.
#include <string>

#include "levels/hospital/laubur_pain_view.h"
#include "support/whole_play.h"

using namespace engine;

namespace {

// The story runs 23.1 s from the scene's start; a little more lets every last action end.
void watch(GameDriver& d, int) { d.wait(24); }

std::string finalState(GameDriver& d) {
    auto* level = d.layerAs<LauburPainView>();
    if (!level) return "not in level 13";
    if (level->stateLine() != "stage=3") return level->stateLine();
    engine::Sprite* balloon = d.findByImage("balloon.png", level);
    if (!balloon || !balloon->isVisible() || balloon->getNumberOfRunningActions() != 0) return "the balloon has not landed";
    return {};
}

const RegisterPlay kPlay{{.level = 13,
                          .play = watch,
                          .firstStep = 1,
                          .finalStep = 1,
                          .finalState = finalState,
                          .atRest = nullptr,
                          .noiseTargets = nullptr}};

}  // namespace
