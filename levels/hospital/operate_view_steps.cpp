// Level 14: the success chains of the eleven steps. Times count from the touch end that
// completes the step; the step counter moves on in each chain's last call, only from the
// chain's own step: a second success during a chain ends without touching counter or hint.
#include "levels/hospital/operate_view.h"

using namespace engine;

// 1. The scalpel opens the tube; the baby is uncovered at 3.2 s, step 2 begins at 4.6 s.
void OperateView::cutTube() {
    scalpel_->setScale(0);
    scalpel_->setTexture("OV_ceaserTool1.png");
    scalpel_->setPosition(P(643, 693));
    incisionEdge_[1]->setVisible(true);
    incisionEdge_[2]->setVisible(true);
    incisionEdge_[1]->runAction(sequence({delay(1), rotateTo(1, 15), rotateTo(1, 0)}));
    incisionEdge_[2]->runAction(sequence({delay(1), rotateTo(1, -15), rotateTo(1, 0)}));
    tube_->runAction(sequence({
        delay(3.2f),
        callFunc([this] {
            tube_->setVisible(false);
            incisionLayer_->runAction(moveTo(0.3f, {11, 11}));  // raw
        }),
        delay(0.3f),
        callFunc([this] { incisionLayer_->setVisible(false); }),
        delay(1.1f),
        callFunc([this] {
            if (!idiom::advanceStep(step_, 1, 2)) return;
            // Back on its rest place, also when it was picked again during the cut.
            scalpel_->setTexture("OV_ceaserTool1.png");
            scalpel_->setPosition(P(643, 693));
            scalpel_->setScale(1);
            aim({407, 90}, {397, 90}, 180);
        }),
    }));
}

// 2. The towel wipes along six points, rocking, while baby part 7 fades; step 3 at 1.8 s.
void OperateView::wipeBaby() {
    babyPart_[7]->runAction(fadeTo(1.5f, 0));
    towel_->runAction(sequence({
        moveTo(0.3f, P(359, 406)),
        moveTo(0.3f, P(287, 361)),
        moveTo(0.3f, P(312, 294)),
        moveTo(0.3f, P(253, 310)),
        moveTo(0.3f, P(265, 257)),
        moveTo(0.3f, P(363, 184)),
        scaleTo(0.2f, 0),
        callFunc([this] {
            towel_->setTexture("lvl16_towelTool.png");
            towel_->setPosition(P(281, 91));
        }),
        scaleTo(0.2f, 1),
        delay(0.2f),
    }));
    towel_->runAction(sequence({
        rotateTo(0.3f, 15), rotateTo(0.3f, 0),
        rotateTo(0.3f, 15), rotateTo(0.3f, 0),
        rotateTo(0.3f, 15), rotateTo(0.3f, 0),
        callFunc([this] {
            if (!idiom::advanceStep(step_, 2, 3)) return;
            dropTarget_->setPosition(P(226, 323));  // for a towel held into step 3, as its pick would
            aim({153, 192}, {153, 182}, 90);
        }),
    }));
}

// 3. The injection takes the blood sample; step 4 at 1.0 s with the injection left there.
void OperateView::takeSample() {
    injection_->setPosition(P(300, 308));
    injection_->setTexture("injection1.png");
    injection_->runAction(sequence({
        delay(0.8f),
        callFunc([this] { injection_->setTexture("injection3.png"); }),
        delay(0.2f),
        callFunc([this] {
            if (!idiom::advanceStep(step_, 3, 4)) return;
            dropTarget_->setPosition(P(859, 517));  // for an injection held into step 4, as its pick would
            aim({300, 373}, {300, 383}, 90);
        }),
    }));
}

// 4. The sample in the tester: the result and its star from 1.2 s, gone at 3.2 s, step 5.
void OperateView::testBlood() {
    injection_->setPosition(P(939, 467));
    bloodResult_->runAction(sequence({delay(1.6f), scaleTo(0.5f, 1.05f), scaleTo(0.5f, 1)}));
    injection_->runAction(sequence({
        delay(0.8f),
        callFunc([this] { injection_->setTexture("injection1.png"); }),
        delay(0.2f),
        scaleTo(0.2f, 0),
        callFunc([this] {
            star_->runAction(scaleTo(0.5f, 1));
            bloodResult_->setVisible(true);
        }),
        delay(2),
        callFunc([this] {
            bloodResult_->setVisible(false);
            star_->setScale(0);
            injection_->setTexture("OV_injectionTool.png");
            injection_->setPosition(P(132, 108));
            injection_->setScale(1);
            injection_->setVisible(true);
            if (idiom::advanceStep(step_, 4, 5)) aim({84, 134}, {84, 144}, 90);
        }),
    }));
}

// 5. The heartbeat; its finish at 2.4 s puts the stethoscope back, used, and sets step 6.
void OperateView::listen() {
    heartbeat::Extras extras;
    extras.afterFinish = [this] { aim({611, 720}, {601, 720}); };
    heartbeat::listen(kit_, stethoscope_, kListen, extras);
}

// 6. The syringe is filled from the upturned bottles and given to the baby; step 7 at 6.0 s.
void OperateView::fillSyringe() {
    holding_ = 0;
    syringe_->setVisible(false);
    syringe_->setRotation(81);
    syringe_->setLocalZOrder(7);
    syringe_->setScale(1);
    syringe_->setPosition(P(484, 453));
    syringe_->setTexture("injection1.png");
    bottles_->setTexture("OV_botltool.png");
    bottles_->setScale(1.3f);

    bottles_->runAction(sequence({
        moveTo(0.7f, P(485, 557)),
        rotateTo(0.6f, 180),
        delay(0.2f),
        callFunc([this] { syringe_->setTexture("injection2.png"); }),
        delay(1),
        callFunc([this] { bottles_->setTexture("OV_botltoolEmpty.png"); }),
    }));
    bottles_->runAction(sequence({
        delay(2.5f),
        scaleTo(0.2f, 0),
        moveTo(0.1f, P(464, 681)),
        callFunc([this] { bottles_->setPosition(P(464, 681)); }),  // exactly, when chains' moves overlapped
        delay(2),
        scaleTo(0.1f, 1.3f),
    }));
    syringe_->runAction(sequence({delay(3), rotateTo(1, 321)}));
    syringe_->runAction(sequence({
        delay(1.3f),
        callFunc([this] { syringe_->setVisible(true); }),
        delay(3),
        callFunc([this] { bottles_->runAction(rotateTo(0.1f, 360)); }),
        moveTo(1, P(297, 349)),
        callFunc([this] {
            bottles_->setTexture("OV_bloodbottles.png");
            syringe_->setPosition(P(297, 349));  // exactly there, also when a second chain's move overlapped
        }),
        delay(0.3f),
        callFunc([this] { syringe_->setTexture("injection1.png"); }),
        scaleTo(0.4f, 0),
        callFunc([this] {
            // Stopped first too: a stethoscope held into step 6 taps the bottles with the hand
            // still wiggling from step 5's finish.
            if (idiom::advanceStep(step_, 6, 7)) aim({439, 390}, {429, 390}, 180);
        }),
    }));
    dropTarget_->setPosition(P(639, 484));
}

// 7. The baby in the weighing basket: "3:67" at 0.7 s, back in the arms at 3.4 s, step 8.
void OperateView::weighBaby() {
    upperBasket_->setLocalZOrder(6);  // now over the baby layer
    babyLayer_->setScale(0.8f);
    babyLayer_->setPosition(313, 131);  // raw
    weightLabel_->runAction(sequence({delay(0.7f), callFunc([this] { weightLabel_->setString("3:67"); })}));
    weightLabel_->runAction(sequence({
        delay(0.7f),
        scaleTo(0.2f, 1.1f),
        delay(0.5f),
        scaleTo(1.1f, 1),
        delay(0.5f),
        scaleTo(0.2f, 0),
        callFunc([this] {
            if (step_ != 7) return;  // a second weighing, after step 8 has begun
            babyLayer_->setVisible(false);
            babyInArms();
        }),
        delay(0.2f),
        // Step 8 begins with the baby in her arms and the cloth's target on it, also when the
        // baby was lifted again (and dragged the target) during the weighing.
        callFunc([this] {
            if (!idiom::advanceStep(step_, 7, 8)) return;
            babyInArms();
            babyLayer_->setVisible(true);
            dropTarget_->setPosition(P(285, 348));
            aim({547, 199}, {547, 209}, 90);
        }),
    }));
    dropTarget_->setPosition(P(285, 348));
}

// The baby back in the mother's arms: the layer at the origin, unscaled, under her arms.
void OperateView::babyInArms() {
    babyLayer_->setPosition(0, 0);
    babyLayer_->setLocalZOrder(0);
    babyLayer_->setScale(1);
    restingArm_->setVisible(false);
    arm_[1]->setVisible(true);
    arm_[2]->setVisible(true);
}

// 8. The cloth wraps the baby; step 9 at 0.4 s.
void OperateView::wrapBaby() {
    cloth_->setVisible(false);
    babyLayer_->setVisible(false);
    wrappedBaby_->setPosition(P(178, 337));
    wrappedBaby_->setVisible(true);
    cloth_->runAction(sequence({
        delay(0.4f),
        callFunc([this] {
            if (idiom::advanceStep(step_, 8, 9)) aim({378, 355}, {368, 355});
        }),
    }));
    dropTarget_->setPosition(P(299, 359));
}

// 9. Feeding: the bottle for 2.0 s; step 10 at 0.4 s.
void OperateView::feed() {
    idiom::hideHand(hand_);
    feedingBottle_->setLocalZOrder(1);
    feedingBottle_->setVisible(true);
    babyLayer_->setVisible(false);
    wrappedBaby_->setVisible(true);
    // On the bottle itself, so that stopping the wrapped baby's moves keeps it.
    feedingBottle_->runAction(sequence({delay(2), callFunc([this] { feedingBottle_->setVisible(false); })}));
    cloth_->runAction(sequence({
        delay(0.4f),
        callFunc([this] {
            if (idiom::advanceStep(step_, 9, 10)) aim({378, 355}, {368, 355});
        }),
    }));
}

// 10. Rocking in the mother's arms for 2.0 s; step 11 at 1.5 s.
void OperateView::rock() {
    idiom::hideHand(hand_);
    for (Sprite* arm : {arm_[2], arm_[1]})
        arm->runAction(sequence({rotateTo(0.5f, 15), rotateTo(0.5f, 0), rotateTo(0.5f, 15), rotateTo(0.5f, 0)}));
    wrappedBaby_->stopAllActions();  // a second rocking: moves add up, so it starts afresh
    wrappedBaby_->runAction(sequence({
        moveTo(0.5f, P(178, 337)),
        moveTo(0.5f, P(188, 337)),
        moveTo(0.5f, P(178, 337)),
        moveTo(0.5f, P(188, 337)),
    }));
    backgroundSprite()->runAction(sequence({
        delay(1.5f),
        callFunc([this] {
            if (idiom::advanceStep(step_, 10, 11)) aim({392, 340}, {382, 340}, 180);
        }),
    }));
}

// 11. To bed: the sleeping baby shows at 0.4 s and the mother's eyes stay closed. The step
// stays 11, so a later tap repeats this. A rocking still under way no longer carries the baby
// out of the bed.
void OperateView::toBed() {
    idiom::hideHand(hand_);
    idiom::placeAt(wrappedBaby_, P(723, 144));
    sleepingBaby_->runAction(sequence({delay(0.4f), callFunc([this] { sleepingBaby_->setVisible(true); })}));
    eyelids_->runAction(callFunc([this] {
        eyelids_->stopAllActions();
        eyelids_->setTexture("char_blink3.png");
    }));
    restingArm_->setVisible(true);
    arm_[1]->setVisible(false);
    arm_[2]->setVisible(false);
}
