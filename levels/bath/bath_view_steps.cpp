// Level 5, steps 4 to 11: the four rinses with the hand shower, the belly mask, the shampoo,
// the hair dryer and the drain.
#include "levels/bath/bath_view.h"

using namespace engine;

namespace {
constexpr int kCountsAbove = 49;    // a mask counts under the shower only above this opacity
constexpr int kRinsedBelow = 100;   // a mask or the foam is rinsed off below this opacity
constexpr int kFaceRinseDone = 110;  // the face rinse ends when its counter exceeds this
constexpr Vec2 kShampooOnHead{275, 694}, kDryerOnHead{390, 621};
constexpr Vec2 kDrainPlace{728, 257};  // where the petals go down
}  // namespace

const BathView::Rinse BathView::kRinses[] = {
    // step target                 per event  >49    marks  re-aim at pick                                      re-aim when done                                      next
    {4, &BathView::faceMask_,  10, true,  true,  {{156, 571}, {146, 571}, 0.2f, 0.3f, false},       {{73, 400}, {73, 390}, 0.2f, 0.3f, std::nullopt, 90},  5},
    {6, &BathView::bellyMask_, 5,  true,  false, {{274, 353}, {284, 353}, 0.2f, 0.3f, false, 360},  {{156, 520}, {146, 520}, 0.2f, 0.3f, true},              7},
    {7, &BathView::face_,      0,  false, false, {{140, 621}, {150, 621}, 0.2f, 0.3f, false},       {{850, 508}, {860, 508}, 0.2f, 0.3f, false},             8},
    {9, &BathView::hairFoam_,  5,  false, false, {{112, 640}, {122, 640}, 0.2f, 0.3f, false},       {{711, 504}, {721, 504}, 0.2f, 0.3f, true, 180},         10},
};

const BathView::Rinse* BathView::rinse() const {
    for (const Rinse& r : kRinses)
        if (r.step == step_) return &r;
    return nullptr;
}

// ---- Steps 4, 6, 7 and 9: the rinses

void BathView::pickShower(const Rinse& r) {
    shower_->setTexture("showe_anim.png");
    aim(r.atPick);
}

void BathView::showerMoved(const Rinse& r, Vec2 t) {
    shower_->setTexture("showe_anim.png");
    shower_->setPosition(t);
    hitBox_->setPosition(t);
    Sprite* target = this->*r.target;
    if (!idiom::dropHits(hitBox_, target)) return;
    if (r.needsOpacity && target->getOpacity() <= kCountsAbove) return;
    idiom::hideHand(hand_);
    bool done;
    if (r.opacityStep) {
        target->setOpacity(target->getOpacity() - r.opacityStep);
        done = target->getOpacity() < kRinsedBelow;
    } else {
        ++faceRinseCount_;
        done = faceRinseCount_ > kFaceRinseDone;
    }
    if (done) rinseDone(r);
}

void BathView::rinseDone(const Rinse& r) {
    shower_->setTexture("showr_thumb.png");
    shower_->setPosition(P(kShowerHome));
    if (r.marksShower) idiom::markUsed(shower_);
    if (r.opacityStep) {
        Sprite* target = this->*r.target;
        target->stopAllActions();  // a fade-in still running must not bring a rinsed mask back
        target->setOpacity(0);
    } else {
        faceRinseCount_ = 0;
    }
    aim(r.whenDone);
    holding_ = 0;
    step_ = r.next;
}

// Released before the rinse is done: the progress stays.
void BathView::releaseShower() {
    shower_->setTexture("showr_thumb.png");
    shower_->setPosition(P(kShowerHome));
    aim({{156, 520}, {146, 520}, 0.3f, 0.3f, true});
    holding_ = 0;
}

// ---- Step 5: the hand puts the belly mask on; two hands massage it in

void BathView::bellyMaskOn() {
    idiom::markUsed(cup_);
    bellyHand_->setVisible(false);
    const Vec2 nudge[] = {{}, {335, 346}, {416, 390}};
    for (int i = 1; i <= 2; ++i) {
        Sprite* h = massageHands_[i];
        h->setPosition(P(kMassageHomes[i]));
        h->setVisible(true);
        Action* wiggle = sequence({moveTo(0.3f, P(nudge[i])), moveTo(0.3f, P(kMassageHomes[i])), delay(0.2f)});
        h->runAction(sequence({repeat(wiggle, 3), callFunc([h] { h->setVisible(false); })}));
    }
    bellyMask_->runAction(fadeTo(2.3f, 255));
    aim({{156, 520}, {146, 520}, 0.2f, 0.3f, false, 180, 2.4f});  // shows when the massage ends
    holding_ = 0;
    shower_->setOpacity(255);  // pickable again after step 4's used marker
    step_ = 6;  // at once, while the mask still fades in
}

// ---- Step 8: the shampoo, then foam and massaging hands

void BathView::shampooOnHead() {
    shampoo_->setPosition(P(kShampooOnHead));
    busy_ = true;
    backgroundSprite()->runAction(sequence({
        callFunc([this] { shampooAnimation(); }),
        delay(3),
        callFunc([this] { bubble(); }),
    }));
    holding_ = 0;  // the hint wiggles at the head until the foam comes
}

void BathView::shampooAnimation() {
    shampooAnim_ = Animation::create({"shampoo_anim10.png", "shampoo_anim13.png", "shampoo_anim10.png",
                                      "shampoo_anim13.png", "shampoo_anim10.png", "shampoo_anim13.png",
                                      "shampoo_thumb.png"},
                                     0.3f);
    shampoo_->runAction(sequence({
        delay(1),
        show(),
        animate(shampooAnim_.get()),
        delay(1),
        callFunc([this] { shampoo_->setPosition(P(kShampooHome)); }),
    }));
}

void BathView::bubble() {
    idiom::hideHand(hand_);
    const Vec2 rest[] = {{}, {222, 622}, {286, 651}};
    const Vec2 nudge[] = {{}, {212, 662}, {296, 651}};
    for (int i = 1; i <= 2; ++i) {
        massageHands_[i]->setPosition(P(rest[i]));
        massageHands_[i]->setVisible(true);
    }
    hairFoam_->runAction(fadeTo(2.3f, 255));
    for (int i = 1; i <= 2; ++i) {
        Sprite* h = massageHands_[i];
        Action* wiggle = sequence({moveTo(0.3f, P(nudge[i])), moveTo(0.3f, P(rest[i])), delay(0.2f)});
        Action* done = i == 1 ? callFunc([h] { h->setVisible(false); }) : callFunc([this, h] {
            h->setVisible(false);
            if (idiom::advanceStep(step_, 8, 9)) aim({{156, 520}, {146, 520}, 0.3f, 0.6f, true, 360});
            busy_ = false;
        });
        h->runAction(sequence({repeat(wiggle, 3), delay(0.2f), done}));
    }
}

// ---- Step 10: the hair dryer

void BathView::dryerOnHead() {
    busy_ = true;
    hairDryer_->runAction(moveTo(0.1f, P(kDryerOnHead)));
    dryer();
    idiom::hideHand(hand_);
    holding_ = 0;
}

void BathView::dryer() {
    dryerAnim_ = Animation::create({"hair_dryer2.png", "hair_dryer3.png", "hair_dryer2.png", "hair_dryer3.png",
                                    "hair_dryer2.png", "hair_dryer3.png"},
                                   0.3f);
    hairDryer_->runAction(sequence({
        delay(1),
        show(),
        animate(dryerAnim_.get()),
        delay(1),
        callFunc([this] {
            hairDryer_->setTexture("hair_dryer1.png");
            hairDryer_->setPosition(P(kDryerHome));
            if (idiom::advanceStep(step_, 10, 11)) aim({{399, 139}, {411, 139}, 0.2f, 0.3f, true, 180});
            busy_ = false;
        }),
    }));
}

// ---- Step 11: the clock runs and the petals drain away

void BathView::clockAnimation() {
    clockAnim_ = Animation::create(idiom::numbered("clk%d.png", 1, 9), 0.3f);
    clock_->runAction(sequence({delay(1), show(), animate(clockAnim_.get()), scaleTo(0.1f, 0)}));
    for (int i = 1; i <= 9; ++i) {
        petals_[i]->runAction(sequence({scaleTo(0.2f, 0.9f), scaleTo(0.2f, 0.7f), scaleTo(0.2f, 0.5f),
                                        scaleTo(0.2f, 0.3f), scaleTo(0.2f, 0.1f), scaleTo(0.1f, 0)}));
        petals_[i]->runAction(moveTo(0.6f, P(kDrainPlace)));
    }
}
