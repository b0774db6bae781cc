#include "levels/bath/shower_view.h"

#include "engine/services.h"
#include "shell/screen.h"

using namespace engine;

namespace {
constexpr int kSprayDone = 69;  // the spray ends above this many move events
constexpr float kRazorReach = 60;  // the razor's working point right of the finger, raw
}  // namespace

// After the frame's background "lvl2_bg.png" at (512,384), z 0, scaled (POSX, POSY).
const ShowerView::Placement ShowerView::kLayout[] = {
    // image                place        z   sprite
    {"handd.png",         {855, 404},  71, &ShowerView::hand_},
    {"towel_stable.png",  {799, 598},   9, &ShowerView::towel_},
    {"slipper1.png",      {918, 290},   5, &ShowerView::slippers_},
    {"blueTowel1.png",    {40, 543},   13, &ShowerView::blueTowel_},
    {"door.png",          {473, 551},   3, &ShowerView::door_},
    {"hairPin.png",       {630, 570},   5, &ShowerView::hairPin_},
    {"seaser.png",        {925, 407},  12, &ShowerView::scissors_},
    {"tool4.png",         {932, 545},  11, &ShowerView::closeUpButton_},
    {"jwellery%d.png",    {},          11, nullptr, &ShowerView::jewels_, kJewelPlaces, 4},
    {"shower1.png",       {276, 626},  25, &ShowerView::shower_},
};

// The body layer: z 4 in the level, at the origin.
const ShowerView::Placement ShowerView::kBodyLayout[] = {
    {"BODY_lvl2.png",     {685, 298},   3, &ShowerView::body_},
    {"FACE_lvl2.png",     {643, 533},   4, &ShowerView::face_},
    {"play2_blink.png",   {644, 533},   5, &ShowerView::blink_},
    {"bathingsuit.png",   {635, 401},   3, &ShowerView::bathingSuit_},
    {"dress.png",         {634, 383},   6, &ShowerView::dress_},
    {"righthand.png",     {624, 435},   8, &ShowerView::rightHand_},  // the towel's drop target
};

// The close-up layer: z 101 in the level, at the origin, scale 0 until the button is tapped.
const ShowerView::Placement ShowerView::kCloseUpLayout[] = {
    {"level_back-ground.png", {518, 403},  63, &ShowerView::closeUpBg_},
    {"level_body.png",        {543, 473},  63, &ShowerView::closeUpBody_},
    {"transparentDummy.png",  {0, 0},     125, &ShowerView::hitBox_},
    {"spray1.png",            {318, 254},  71, &ShowerView::spray_},
    {"rezer.png",             {735, 213},  71, &ShowerView::razor_},
    {"handd.png",             {718, 296},  71, &ShowerView::closeHand_},
    {"lyr_hair%d.png",        {},          64, nullptr, &ShowerView::tufts_, kTuftPlaces, 2},
};

// ---- Scene

void ShowerView::buildContent() {
    addBackground();
    bodyLayer_ = Layer::create();
    addChild(bodyLayer_, 4);
    lay(kBodyLayout, bodyLayer_);
    blink_->runAction(repeatForever(sequence({delay(1.5f), blink(0.3f, 1)})));
    lay(kLayout, this);
    hand_->setScale(0.5f);
    mainHandStartWiggle();
    door_->setOpacity(0);
    hairPin_->setScale(0);
    dress_->setScale(0);
    lyr_create_tool();
    step_ = 1;
}

void ShowerView::lyr_create_tool() {
    closeUp_ = idiom::addPopupLayer(this, 101);
    lay(kCloseUpLayout, closeUp_);
    closeHand_->setRotation(90);
    closeHand_->setScale(0.5f);
}

void ShowerView::lay(std::span<const Placement> rows, Node* parent) {
    for (const Placement& r : rows) {
        if (r.group) {
            for (int i = 1; i <= r.count; ++i)
                (this->*r.group)[i] = shell::addSprite(parent, format(r.image, i), P(r.places[i]), r.z);
        } else {
            this->*r.sprite = shell::addSprite(parent, r.image, P(r.place), r.z);
        }
    }
}

std::string ShowerView::stateLine() const {
    return format("step=%d holding=%d scissors=%d razor=%d towel=%d slipper=%d spray=%d rub=%d tuft=%d", step_,
                  holding_, scissorsState_, razorPhase_, towelFlag_, slipperFlag_, sprayFlag_, sprayRub_, nextTuft_);
}

// ---- Hint hands

void ShowerView::aim(Sprite* hand, const Aim& v) {
    idiom::HandAim h = idiom::handAim(P(v.a), P(v.b), v.rotation, {v.there, v.back, v.pause});
    h.flip = v.flip;
    h.leadingWait = v.wait;
    idiom::reaim(hand, h);
}

void ShowerView::wiggleFromHere(Sprite* hand, Vec2 a, Vec2 b) {
    hand->stopAllActions();
    hand->runAction(repeatForever(sequence({show(), moveTo(0.2f, P(b)), moveTo(0.2f, P(a)), delay(0.3f)})));
}

// The start wiggle by the scissors; no show step, the hand keeps its visibility.
void ShowerView::mainHandStartWiggle() { idiom::startWiggle(hand_, P(855, 404), P(845, 404), {0.2f, 0.2f, 0.3f}); }

// ---- Touch routing

void ShowerView::touchBegan(Vec2 t) {
    switch (step_) {
        case 1:
            // The scissors answer only while unused, so not during their tour.
            if (idiom::tapHits(scissors_, t) && !holding_ && idiom::pickable(scissors_)) pickScissors();
            break;
        case 4:
            if (idiom::tapHits(closeUpButton_, t) && closeUpButton_->getOpacity() == 255) {
                openCloseUp();
            } else if (razorPhase_ == 1 && idiom::pickable(razor_)) {
                if (idiom::tapHits(razor_, t) && !holding_) pickRazor();
            }
            break;
        case 5:
            if (idiom::tapHits(spray_, t) && !holding_) pickSpray();
            break;
        case 6:
            if (idiom::tapHits(towel_, t) && !holding_) pickTowel();
            break;
        case 7:
            if (idiom::tapHits(slippers_, t) && !holding_) pickSlippers();
            break;
        case 8:
            if (idiom::tapHits(door_, t)) tapDoor();
            break;
    }
}

// Drops succeed here, at the first move event on which the box test holds.
void ShowerView::touchMoved(Vec2 t) {
    if (!holding_) return;
    if (scissorsState_ == 1) dragScissors(t);
    if (!holding_) return;
    if (razorPhase_ == 1)
        strokeRazor(t);
    else if (sprayFlag_ == 1)
        rubSpray(t);
    else if (towelFlag_ == 1)
        dragTowel(t);
    else if (slipperFlag_ == 1)
        dragSlippers(t);
}

// Returns a tool that has not yet succeeded; after the cut, starts the scissors' tour.
void ShowerView::touchEnded(Vec2) {
    if (!holding_) return;
    if (scissorsState_ == 1)
        returnScissors();
    else if (scissorsState_ == 2 && idiom::pickable(scissors_))
        scissorsTour();
    else if (razorPhase_ == 1)
        returnRazor();
    else if (sprayFlag_ == 1)
        returnSpray();
    else if (towelFlag_ == 1)
        returnTowel();
    else if (slipperFlag_ == 1)
        returnSlippers();
}

// ---- Step 1: scissors and jewels

void ShowerView::pickScissors() {
    holding_ = 1;
    scissorsState_ = 1;
    shell::playEffect("thumb_click.mp3");
}

void ShowerView::dragScissors(Vec2 t) {
    aim(hand_, {{575, 425}, {565, 425}});
    scissors_->setPosition(t);
    if (!idiom::dropHits(scissors_, jewels_[3])) return;
    animCall();
    jwel_broken();
    jewelParticle_->setPosition(P(636, 435));
    jewels_[3]->runAction(vanish(0.3f));
    scissorsState_ = 2;
    idiom::hideHand(hand_);
}

void ShowerView::returnScissors() {
    scissors_->setPosition(P(925, 407));
    hand_->stopAllActions();
    mainHandStartWiggle();
    holding_ = 0;
}

// The scissors snip jewels 2, 1 and 4 on their way home (3.6 s); then the close-up button.
void ShowerView::scissorsTour() {
    idiom::markUsed(scissors_, 240);
    jewels_[2]->runAction(vanish(0.4f));
    scissors_->runAction(sequence({
        moveTo(0.5f, P(776, 409)),
        snip(2, {748, 408}),
        delay(0.2f),
        moveTo(0.5f, P(674, 142)),
        snip(1, {636, 140}),
        delay(0.2f),
        moveTo(0.5f, P(697, 517)),
        snip(4, {663, 520}),
        delay(1),
        delay(0.2f),
        moveTo(0.5f, P(925, 407)),
        callFunc([this] { idiom::advanceStep(step_, 1, 4); }),
    }));
    aim(hand_, {.a = {848, 548}, .b = {858, 548}, .flip = false, .wait = 4});
    holding_ = 0;
    scissorsState_ = 0;
}

Action* ShowerView::snip(int jewel, Vec2 particleAt) {
    return callFunc([this, jewel, particleAt] {
        animCall();
        jewels_[jewel]->runAction(vanish(0.4f));
        jwel_broken();
        jewelParticle_->setPosition(P(particleAt));
    });
}

Action* ShowerView::vanish(float after) { return sequence({delay(after), scaleTo(0.1f, 0)}); }

void ShowerView::animCall() {
    scissorsAnim_ = Animation::create({"seaser_use1.png", "seaser_use2.png", "seaser_use1.png", "seaser_use2.png"}, 0.1f);
    scissors_->runAction(animate(scissorsAnim_.get()));
}

void ShowerView::jwel_broken() {
    jewelParticle_ = ParticleSystem::create("jwelry_break.plist");
    addChild(jewelParticle_, 22);
    jewelParticle_->setDuration(0.2f);
    jewelParticle_->setScale(0.2f);
}

// ---- Step 4: the close-up and the razor

void ShowerView::openCloseUp() {
    idiom::markUsed(closeUpButton_, 250);
    closeUp_->setScale(1);
    closeHand_->setRotation(90);
    razorPhase_ = 1;
}

void ShowerView::pickRazor() {
    holding_ = 1;
    if (nextTuft_ == 0)
        aim(closeHand_, {{406, 507}, {416, 507}});
    else
        aim(closeHand_, {{540, 487}, {550, 487}});
}

// Every move event on which the working point meets the due tuft starts one more chain on it.
void ShowerView::strokeRazor(Vec2 t) {
    idiom::hideHand(hand_);
    Vec2 at{t.x + kRazorReach, t.y};
    razor_->setPosition(at);
    hitBox_->setPosition(at);
    closeHand_->stopAllActions();
    closeHand_->setRotation(-30);
    if (nextTuft_ == 0 && idiom::dropHits(hitBox_, tufts_[1])) {
        // Only the first chain to end finishes tuft 1; a later one would take the razor from the
        // finger on its way to tuft 2 (or the spray after it) and point the hint back.
        tufts_[1]->runAction(shaveChain([this] {
            if (!idiom::advanceStep(nextTuft_, 0, 1)) return;
            isBackRezer();
            holding_ = 0;
        }));
        wiggleFromHere(closeHand_, {406, 507}, {416, 507});
    } else if (nextTuft_ == 1 && idiom::dropHits(hitBox_, tufts_[2])) {
        wiggleFromHere(closeHand_, {540, 487}, {550, 487});
        tufts_[2]->runAction(shaveChain([this] {
            // Only the first chain to end finishes the razor; a later one would take the step
            // back from the spray or the towel and drop the tool the child holds.
            if (!idiom::advanceStep(step_, 4, 5)) return;
            isDeo();
            holding_ = 0;
        }));
    }
}

// 1.7 s: each fade takes the tuft from the opacity it finds.
Action* ShowerView::shaveChain(std::function<void()> end) {
    return sequence({fadeOut(0.9f), fadeOut(0.6f), fadeOut(0.2f), fadeOut(0), callFunc(std::move(end))});
}

void ShowerView::returnRazor() {
    holding_ = 0;
    closeHand_->setRotation(90);
    razor_->setPosition(P(735, 213));
    aim(closeHand_, {{718, 296}, {718, 286}});
}

void ShowerView::isBackRezer() {
    idiom::hideHand(closeHand_);
    closeHand_->setRotation(-30);
    aim(closeHand_, {{582, 491}, {592, 491}});
    razor_->setPosition(P(735, 213));
    nextTuft_ = 1;
}

void ShowerView::isDeo() {
    closeHand_->stopAllActions();
    aim(closeHand_, {{296, 366}, {296, 356}, 90});
    razor_->setPosition(P(735, 213));
    idiom::markUsed(razor_, 240);
    razorPhase_ = 0;
    step_ = 5;
}

// ---- Step 5: the spray, 70 move events summed over its drags

void ShowerView::pickSpray() {
    holding_ = 1;
    sprayFlag_ = 1;
    aim(closeHand_, {{406, 507}, {416, 507}, 90});
}

void ShowerView::rubSpray(Vec2 t) {
    spray_->setTexture("spray2.png");
    spray_->setPosition(t);
    if (++sprayRub_ <= kSprayDone) return;
    idiom::hideHand(closeHand_);
    holding_ = 0;
    spray_->setTexture("spray1.png");
    spray_->setPosition(P(318, 254));
    closeUp_->runAction(sequence({delay(4), scaleTo(0.1f, 0)}));
    step_ = 6;
    sprayFlag_ = 0;
    sprayRub_ = 0;
    aim(hand_, {{803, 544}, {803, 534}, -90, {}, 0.2f, 0.7f, 0.3f});
}

void ShowerView::returnSpray() {
    holding_ = 0;
    spray_->setTexture("spray1.png");
    spray_->setPosition(P(318, 254));
    aim(closeHand_, {{296, 366}, {296, 356}, 90});
}

// ---- Step 6: the towel over the right hand dresses the girl

void ShowerView::pickTowel() {
    holding_ = 1;
    aim(hand_, {{730, 416}, {720, 416}, {}, false, 0.2f, 0.2f, 0.4f});
    towelFlag_ = 1;
}

void ShowerView::dragTowel(Vec2 t) {
    towel_->setPosition(t);
    if (!idiom::dropHits(towel_, rightHand_)) return;
    bathingSuit_->setScale(0);
    towel_->setScale(0);
    hairPin_->setScale(1);
    dress_->setScale(1);
    holding_ = 0;
    towelFlag_ = 0;
    step_ = 7;
    aim(hand_, {{823, 292}, {833, 292}, 180, true, 0.2f, 0.7f, 0.3f});
}

void ShowerView::returnTowel() {
    holding_ = 0;
    towel_->setPosition(P(799, 598));
    aim(hand_, {{803, 544}, {803, 534}, {}, false, 0.2f, 0.7f, 0.3f});
}

// ---- Step 7: the slippers onto the feet (the hit box, moved there)

void ShowerView::pickSlippers() {
    holding_ = 1;
    hitBox_->setPosition(P(683, 110));
    aim(hand_, {{588, 98}, {598, 98}, 180, {}, 0.2f, 0.2f, 0.4f});
    slipperFlag_ = 1;
}

void ShowerView::dragSlippers(Vec2 t) {
    slippers_->setPosition(t);
    if (!idiom::dropHits(slippers_, hitBox_)) return;
    slippers_->setTexture("slipper2.png");
    slippers_->setPosition(P(679, 102));
    holding_ = 0;
    slipperFlag_ = 0;
    step_ = 8;
    aim(hand_, {{475, 551}, {475, 561}, 90, {}, 0.2f, 0.7f, 0.3f});
}

void ShowerView::returnSlippers() {
    holding_ = 0;
    slippers_->setPosition(P(918, 290));
    aim(hand_, {{823, 292}, {833, 292}, {}, true, 0.2f, 0.7f, 0.3f});
}

// ---- Step 8: the door shows; the step stays 8

void ShowerView::tapDoor() {
    door_->setOpacity(255);
    idiom::hideHand(hand_);
}
