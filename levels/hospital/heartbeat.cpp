#include "levels/hospital/heartbeat.h"

#include <string>

#include "shell/idioms.h"

using namespace engine;

namespace heartbeat {

namespace {
Vec2 at(const Kit& kit, Vec2 design) { return {kit.layout.x * design.x, kit.layout.y * design.y}; }
}  // namespace

void pick(const Kit& kit, Sprite* stethoscope, const Values& v) {
    kit.target->setPosition(at(kit, v.targetPlace));
    kit.target->setVisible(true);
    stethoscope->setTexture(v.useImage);
}

void follow(const Kit& kit, Sprite* stethoscope, Vec2 touch, const Values& v) {
    stethoscope->setPosition(touch);
    kit.hitBox->setPosition(touch + v.hitOffset);
}

bool hits(const Kit& kit) { return idiom::dropHits(kit.hitBox, kit.target); }

void listen(const Kit& kit, Sprite* stethoscope, const Values& v, Extras extras) {
    stethoscope->setPosition(at(kit, v.listeningPlace));

    std::vector<Action*> run{show()};
    for (int k = kFirstFrame; k <= kLastFrame; ++k) {
        std::string frame = format("heart_animation%d.png", k);
        std::function<void()> extra = k == kFirstFrame ? extras.withFirstFrame : nullptr;
        run.push_back(callFunc([heart = kit.heart, frame, extra] {
            heart->setTexture(frame);
            if (extra) extra();
        }));
        run.push_back(delay(kFrameDelay));
    }
    // A second run of the same step may finish after the counter has moved on: then the
    // counter and the level's extras are left alone.
    run.push_back(callFunc([kit, stethoscope, v, from = *kit.step, afterFinish = extras.afterFinish] {
        kit.target->setVisible(false);
        kit.heart->setVisible(false);  // keeps frame 9 until the next run's first call
        stethoscope->setTexture(v.restImage);
        stethoscope->setPosition(at(kit, v.restPlace));
        idiom::markUsed(stethoscope);
        if (idiom::advanceStep(*kit.step, from, v.nextStep) && afterFinish) afterFinish();
    }));
    run.insert(run.end(), extras.then.begin(), extras.then.end());
    kit.heart->runAction(sequence(run));
}

}  // namespace heartbeat
