/*
 * Runs a guided ten-step check-up in which step_ decides which tool can be picked up and what each
 * touch means. A touch travels from touchBegan, which arms holding_, through touchMoved to
 * touchEnded; drop steps are settled in judge, which calls succeed or sendBack, while the rubbing
 * and listening steps finish inside touchMoved. Success advances step_ at once and leaves a timed
 * action chain running, so a chain has to check step_ again before it moves the hint hand. Steps 9
 * and 10 play on a zoom layer that exists from the end of step 8. At step 11 no tool is due and
 * touches do nothing.
 */
#include "levels/hospital/chechup_view8.h"

#include "engine/services.h"
#include "shell/idioms.h"

using namespace engine;

using shell::hidden;
using shell::shown;

namespace {
// Compared for equality, so the image changes once, on the 80th contact.
constexpr int kGelHalfway = 80;        // the gel's second image
// The test is "greater than", so the 150th contact ends the rub.
constexpr int kGelDone = 149;          // the rub ends above this count
// The 75th count ends the step. Each count also names an image, so baby1.png to baby75.png must
// all exist.
constexpr int kProbeDone = 74;         // the ultrasound ends above this count
// With 75 counts needed, the probe has to stay in use for at least 74 x 0.1 = 7.4 s.
constexpr float kProbeThrottle = 0.1f;  // at most one probe count in this time
}  // namespace

// After the frame's background "lvl8_bg.png" at (512,384), z 0, scaled (POSX, POSY).
const ChechupView8::Placement ChechupView8::kLayout[] = {
    // sprite                       image                    place       z   scale  at start
    {&ChechupView8::mother_,      "full-dress.png",        {195, 376},  0, 1,     shown},
    {&ChechupView8::hand_,        "handd.png",             {679, 521}, 15, 0.7f,  shown},
    {&ChechupView8::doctorHand_,  "doctor_hand.png",       {369, 402},  5, 1,     hidden},
    {&ChechupView8::panel_,       "panel_lvl8.png",        {877, 455},  0, 1,     shown},
    {&ChechupView8::heart_,       "heart_animation1.png",  {521, 620}, 15, 1,     hidden},
    {&ChechupView8::stethoscope_, "stethoscope_tool.png",  {879, 639},  8, 1,     shown},
    {&ChechupView8::bpMachine_,   "bpmachine_tool.png",    {912, 381},  9, 1,     shown},
    {&ChechupView8::probe_,       "sonoGraphy1.png",       {652, 476},  7, 1,     shown},
    {&ChechupView8::tube_,        "tube_tool.png",         {926, 216},  5, 1,     shown},
    {&ChechupView8::tape_,        "messureap_tool.png",    {787, 281},  5, 1,     shown},
    {&ChechupView8::cap_,         "cap_tool.png",          {813, 527},  7, 1,     shown},
    {&ChechupView8::capOnHead_,   "cap_apply.png",         {136, 565},  0, 1,     hidden},
    {&ChechupView8::gel_,         "sonography_cream1.png", {281, 344},  0, 1,     hidden},
    {&ChechupView8::dropTarget_,  "transparentDummy.png",  {149, 600},  5, 1,     shown},
    {&ChechupView8::hitBox_,      "dot.png",               {149, 600}, 12, 1,     hidden},
    {&ChechupView8::thermometer_, "thrmomiter-tool.png",   {371, 465},  5, 1,     shown},
    {&ChechupView8::pinkCircle_,  "pink_circle.png",       {204, 446}, 13, 1,     hidden},
    {&ChechupView8::screen_,      "baby1.png",             {517, 621},  7, 1,     hidden},
};

// Inside the zoom layer (z 9 in the level, at the origin, scale 1).
const ChechupView8::Placement ChechupView8::kZoomLayout[] = {
    {&ChechupView8::lyrBg_,          "lyr_bg.png",          {512, 384}, 11, 1, shown},
    {&ChechupView8::lyrBaby_,        "lyr_baby1.png",       {500, 366}, 11, 1, shown},
    {&ChechupView8::lyrStethoscope_, "lyr_stethoscope.png", {748, 72},  11, 1, shown},
    {&ChechupView8::lyrTape_,        "lyr_tap.png",         {254, 71},  11, 1, shown},
};

// The two listening steps (the heartbeat); design coordinates, the hit offset raw.
const heartbeat::Values ChechupView8::kListenMother{
    .useImage = "stethoscope_use.png", .targetPlace = {204, 446}, .hitOffset = {-70, 20},
    .listeningPlace = {278, 426}, .restImage = "stethoscope_tool.png", .restPlace = {879, 639}, .nextStep = 4};
// Same tool image and hit offset as above, but placed for the zoom layer: restPlace must agree
// with the lyr_stethoscope.png row of kZoomLayout. The next step, 11, has no due tool, which ends
// play.
const heartbeat::Values ChechupView8::kListenBaby{
    .useImage = "stethoscope_use.png", .targetPlace = {503, 362}, .hitOffset = {-70, 20},
    .listeningPlace = {572, 344}, .restImage = "stethoscope_tool.png", .restPlace = {748, 72}, .nextStep = 11};

// ---- Scene

void ChechupView8::buildContent() {
    addBackground();
    lay(kLayout, this);
    idiom::startWiggle(hand_, P(679, 521), P(689, 521));  // already shown, at rotation 0
    // Copies sprite pointers that come from the layout, so it must stay after lay. It also takes
    // the address of step_, which gives the heartbeat functions access to the level's own counter.
    kit_ = {heart_, pinkCircle_, hitBox_, &step_, {POSX, POSY}};
}

// Finds the tool's row in either table by comparing sprite pointers and restores the position
// alone: tape_ goes back to P(787, 281), for example. Scale, rotation, image and z order stay as
// they are, so callers that changed those must reset them. A sprite without a row is left where it
// is.
void ChechupView8::home(Sprite* tool) {
    auto seek = [&](std::span<const Placement> rows) {
        for (const Placement& r : rows)
            if (this->*r.sprite == tool) tool->setPosition(P(r.place));
    };
    seek(kLayout);
    seek(kZoomLayout);
}

// Both points are design coordinates and are converted here; passing a point already run through P
// would scale it twice.
void ChechupView8::aim(Vec2 a, Vec2 b, std::optional<float> rotation) {
    idiom::reaim(hand_, idiom::handAim(P(a), P(b), rotation));
}

// Here t is a touch point and is used unconverted, while a and b are design coordinates. The hint
// is aimed again on every move event.
void ChechupView8::drag(Sprite* tool, Vec2 t, Vec2 a, Vec2 b, std::optional<float> rotation) {
    tool->setPosition(t);
    aim(a, b, rotation);
}

// Neither count is reset by an early release or a finished step, so after the rubs they stay at
// 150 and 75.
std::string ChechupView8::stateLine() const {
    return format("step=%d holding=%d rub=%d probe=%d", step_, holding_, gelRubCount_, probeCount_);
}

void ChechupView8::onBackKey() {
    services::audio().stopAllEffects();
    unscheduleAllCallbacks();
}

// ---- Touch routing

Sprite* ChechupView8::dueTool() const {
    // This order must agree with the step switches in touchBegan, touchMoved, touchEnded, succeed
    // and sendBack. The zoom layer's tools are returned from step 9 on, after lyr_isBaby has
    // created them.
    switch (step_) {
        case 1: return cap_;
        case 2: return thermometer_;
        case 3: return stethoscope_;
        case 4: return tape_;
        case 5: return bpMachine_;
        case 6: return tube_;
        case 7: return doctorHand_;
        case 8: return probe_;
        case 9: return lyrTape_;
        case 10: return lyrStethoscope_;
        default: return nullptr;  // 11: done
    }
}

// Pick: only the due tool, only while nothing is held, only above the used marker.
void ChechupView8::touchBegan(Vec2 t) {
    // A further touch while a tool is held must not run the pick again.
    if (holding_) return;
    Sprite* tool = dueTool();
    if (!tool || !idiom::tapHits(tool, t) || !idiom::pickable(tool)) return;
    switch (step_) {
        case 1: aim({265, 586}, {255, 586}, 180); break;
        case 2: aim({214, 511}, {204, 511}, 180); break;
        case 3:
            heartbeat::pick(kit_, stethoscope_, kListenMother);
            aim({119, 446}, {129, 446});
            break;
        case 4:
            // One drop target serves several steps, so it has to be moved for each. Step 1 uses
            // its layout place, step 2 the place set when the cap succeeds, and steps 4, 6, 8 and
            // 9 set it on the pick.
            dropTarget_->setPosition(P(284, 351));
            aim({161, 327}, {171, 327});
            break;
        case 5:
            // hitBox_ has three uses: the listening steps' kit, the target here, and the contact
            // point of the gel rub. Each use must place it afresh.
            hitBox_->setPosition(P(87, 363));  // the machine's drop target
            aim({171, 370}, {161, 370}, 180);
            break;
        case 6:
            dropTarget_->setPosition(P(298, 349));
            aim({179, 350}, {189, 350});
            break;
        case 7: aim({160, 350}, {170, 350}); break;
        case 8:
            // The in-use image; both sendBack and the end of rubProbe change it back.
            probe_->setTexture("sonoGraphy2.png");
            dropTarget_->setPosition(P(282, 344));
            aim({179, 338}, {189, 338});
            break;
        case 9:
            // The target belongs to the level and the tape to the zoom layer, but that layer sits
            // at the origin with scale 1, so the same coordinates fit both.
            dropTarget_->setPosition(P(518, 327));
            aim({412, 313}, {422, 313}, 360);
            break;
        case 10:
            heartbeat::pick(kit_, lyrStethoscope_, kListenBaby);
            aim({396, 349}, {406, 349}, 360);
            break;
    }
    holding_ = 1;
}

void ChechupView8::touchMoved(Vec2 t) {
    if (!holding_) return;
    switch (step_) {
        case 1: drag(cap_, t, {265, 586}, {255, 586}); break;
        case 2: drag(thermometer_, t, {214, 511}, {204, 511}, 180); break;
        case 3:
            heartbeat::follow(kit_, stethoscope_, t, kListenMother);
            // A hit clears holding_ inside heardMother, so the moves that follow return at the top
            // and cannot start the listening twice.
            if (heartbeat::hits(kit_)) heardMother();
            break;
        case 4: drag(tape_, t, {161, 327}, {171, 327}); break;
        case 5: drag(bpMachine_, t, {171, 370}, {161, 370}); break;
        case 6: drag(tube_, t, {179, 350}, {189, 350}); break;
        case 7: rubGel(t); break;
        case 8: rubProbe(t); break;
        case 9: drag(lyrTape_, t, {412, 313}, {422, 313}, 360); break;
        case 10:
            // Lifts the tool above the other zoom sprites, which are laid at z 11.
            lyrStethoscope_->setLocalZOrder(14);
            heartbeat::follow(kit_, lyrStethoscope_, t, kListenBaby);
            if (heartbeat::hits(kit_)) heardBaby();
            break;
    }
}

// Drops are judged here; the rubs and the stethoscope end while dragging, so a touch end that
// finds them still held is an early release (also one that ends off the rubbing tool: nothing
// would be held with no finger down).
void ChechupView8::touchEnded(Vec2) {
    // Also covers steps that finished during the drag: after the 150th gel contact step_ is
    // already 8, and without this check lifting the finger would run sendBack for the probe.
    if (!holding_) return;
    switch (step_) {
        case 1: judge(cap_, dropTarget_); break;
        case 2: judge(thermometer_, dropTarget_); break;
        case 4: judge(tape_, dropTarget_); break;
        case 5: judge(bpMachine_, hitBox_); break;
        case 6: judge(tube_, dropTarget_); break;
        case 9: judge(lyrTape_, dropTarget_); break;
        case 3:
        case 7:
        case 8:
        case 10: sendBack(); break;
    }
}

// Both outcomes switch on step_, so it must still hold the step of the dropped tool when they are
// called.
void ChechupView8::judge(Sprite* tool, Node* target) {
    holding_ = 0;
    if (idiom::dropHits(tool, target))
        succeed();
    else
        sendBack();
}

// ---- Success of the drops: the step counter moves on at once, the chains run on; a chain's
// last re-aim points at the next tool only while that tool is still due.

void ChechupView8::succeed() {
    switch (step_) {
        case 1:  // cap
            mother_->setPosition(P(209, 390));
            mother_->setTexture("half_dress.png");
            idiom::markUsed(cap_);
            capOnHead_->setVisible(true);
            home(cap_);
            step_ = 2;
            // Step 2's pick does not move the target, so it is placed here.
            dropTarget_->setPosition(P(147, 510));
            aim({461, 468}, {451, 468});
            break;

        case 2:  // thermometer, 2.2 s
            idiom::markUsed(thermometer_);
            // Advancing before the chain ends lets the player pick up the stethoscope while the
            // thermometer is still being shown.
            step_ = 3;
            thermometer_->runAction(sequence({
                callFunc([this] {
                    thermometer_->setPosition(P(204, 526));
                    idiom::hideHand(hand_);
                }),
                delay(1.0f),
                callFunc([this] {
                    thermometer_->setTexture("thermo_apply.png");
                    thermometer_->setPosition(P(493, 354));
                }),
                delay(1.2f),
                callFunc([this] {
                    thermometer_->setTexture("thrmomiter-tool.png");
                    home(thermometer_);
                }),
                callFunc([this] {
                    // If step 3 was finished within those 2.2 s, step_ is already 4 and the hint
                    // must not be pulled back to the stethoscope.
                    if (step_ == 3) aim({705, 642}, {715, 642}, 360);
                }),
            }));
            break;

        case 4:  // measuring tape, 4 s; it rests on the panel with the close-up image
            idiom::markUsed(tape_);
            step_ = 5;
            tape_->runAction(sequence({
                callFunc([this] {
                    idiom::hideHand(hand_);
                    tape_->setScale(0.5f);
                    tape_->setPosition(P(285, 301));
                    tape_->setTexture("tap_use.png");
                }),
                delay(2),
                callFunc([this] {
                    tape_->setRotation(90);
                    tape_->setPosition(P(351, 341));
                }),
                delay(2),
                callFunc([this] {
                    // home restores just the position, so the rotation of 90 and the scale of 0.5
                    // set by this chain are undone separately.
                    home(tape_);
                    tape_->setRotation(0);
                    tape_->setScale(0.6f);
                    tape_->setTexture("lyr_tap.png");
                    if (step_ == 5) aim({789, 364}, {799, 364});
                }),
            }));
            break;

        case 5:  // blood pressure, 6.0 s
            bpAnimation();
            idiom::markUsed(bpMachine_);
            step_ = 6;
            break;

        case 6:  // gel tube; the hint stays by the gel
            tube_->runAction(callFunc([this] { home(tube_); }));
            gel_->setPosition(P(281, 344));
            gel_->setVisible(true);
            // The hand has been hidden since the start and becomes the due tool with step 7, so it
            // must be visible before it can be picked.
            doctorHand_->setPosition(P(369, 402));
            doctorHand_->setVisible(true);
            idiom::markUsed(tube_);
            step_ = 7;
            break;

        case 9:  // zoomed tape, 4 s
            step_ = 10;
            lyrTape_->runAction(sequence({
                callFunc([this] {
                    idiom::hideHand(hand_);
                    lyrTape_->setScale(0.5f);
                    lyrTape_->setRotation(131);
                    lyrTape_->setPosition(P(581, 248));
                    lyrTape_->setTexture("tap_use.png");
                }),
                delay(2),
                callFunc([this] {
                    lyrTape_->setRotation(231);
                    lyrTape_->setPosition(P(583, 413));
                }),
                delay(2),
                callFunc([this] {
                    home(lyrTape_);
                    lyrTape_->setRotation(0);
                    // Marked at the end of the chain, unlike the other drops. Until then the tape
                    // cannot be picked again because step 10 makes the stethoscope the due tool.
                    idiom::markUsed(lyrTape_);
                    lyrTape_->setScale(1);
                    lyrTape_->setTexture("lyr_tap.png");
                    if (step_ == 10) aim({548, 69}, {558, 69});
                }),
            }));
            break;
    }
}

// ---- Failure and early release: the tool goes home and the hint points at it again.

void ChechupView8::sendBack() {
    // step_ is left alone, so the same tool remains due and the player can try again. Each case
    // also undoes what its pick or drag changed, such as the image or the pink circle.
    holding_ = 0;
    switch (step_) {
        case 1:
            home(cap_);
            aim({679, 521}, {689, 521}, 360);
            break;
        case 2:
            home(thermometer_);
            aim({461, 468}, {451, 468});
            break;
        case 3:
            pinkCircle_->setVisible(false);
            stethoscope_->setTexture("stethoscope_tool.png");
            home(stethoscope_);
            aim({705, 642}, {715, 642});
            break;
        case 4:
            home(tape_);
            aim({660, 274}, {670, 274});
            break;
        case 5:
            home(bpMachine_);
            aim({789, 364}, {799, 364}, 360);
            break;
        case 6:
            home(tube_);
            aim({791, 199}, {801, 199}, 360);
            break;
        case 7:  // the rub count is kept
            // A hand released after 100 contacts needs 50 more when it is picked up again.
            home(doctorHand_);
            aim({160, 350}, {170, 350});
            break;
        case 8:  // the probe count and the screen's image are kept
            probe_->setTexture("sonoGraphy1.png");
            home(probe_);
            aim({549, 467}, {559, 467});
            break;
        case 9:
            home(lyrTape_);
            aim({268, 185}, {268, 195}, 90);
            break;
        case 10:
            pinkCircle_->setVisible(false);
            lyrStethoscope_->setTexture("lyr_stethoscope.png");
            home(lyrStethoscope_);
            aim({548, 69}, {558, 69});
            break;
    }
}

// ---- Step 3 and step 10: the heartbeat

void ChechupView8::heardMother() {
    // Cleared first, so that lifting the finger does not send the stethoscope home in the middle
    // of the listening.
    holding_ = 0;
    pinkCircle_->setVisible(false);
    heartbeat::Extras extras;
    extras.afterFinish = [this] {
        dropTarget_->setPosition(P(284, 351));  // also for a stethoscope picked again and held into step 4
        aim({660, 274}, {670, 274});
    };
    heartbeat::listen(kit_, stethoscope_, kListenMother, extras);
}

void ChechupView8::heardBaby() {
    holding_ = 0;
    heartbeat::Extras extras;
    extras.withFirstFrame = [this] {
        lyrStethoscope_->setLocalZOrder(14);
        idiom::hideHand(hand_);
    };
    // Holds the close-up for another 1.5 s before the zoom layer is closed.
    extras.then = {delay(1.5f), callFunc([this] { closeZoom(); })};
    heartbeat::listen(kit_, lyrStethoscope_, kListenBaby, extras);
}

// The layer is scaled to nothing but stays a child of the level, so the pointers to its sprites
// remain valid. The baby's animation repeats for ever and has to be stopped explicitly.
void ChechupView8::closeZoom() {
    gel_->setVisible(false);
    zoomLayer_->setScale(0);
    lyrBaby_->stopAllActions();
}

// ---- Step 5: the blood-pressure animation

void ChechupView8::bpAnimation() {
    // Eighteen numbered frames plus the resting image make 19 x 0.3 = 5.7 s; the 0.3 s delay below
    // brings the chain to 6.0 s. Ending on the resting image means no texture has to be restored
    // afterwards.
    std::vector<std::string> frames = idiom::numbered("bp_animation%d.png", 1, 18);
    frames.push_back("bpmachine_tool.png");
    bpAnim_ = Animation::create(frames, 0.3f);
    bpMachine_->runAction(sequence({
        callFunc([this] {
            idiom::hideHand(hand_);
            bpMachine_->setPosition(P(56, 382));
        }),
        animate(bpAnim_.get()),
        delay(0.3f),
        // Leaves the step counter alone, and the hint once the gel tube has been used meanwhile.
        callFunc([this] {
            home(bpMachine_);
            if (step_ == 6) aim({791, 199}, {801, 199}, 360);
        }),
    }));
}

// ---- Step 7: the doctor's hand rubs the gel

void ChechupView8::rubGel(Vec2 t) {
    // Contact is tested with the small hit box at the finger, not with the hand's larger image.
    // Each move event that touches the gel counts once, so progress depends on movement and a
    // still finger adds nothing.
    doctorHand_->setPosition(t);
    hitBox_->setPosition(t);
    if (!idiom::dropHits(hitBox_, gel_)) return;
    ++gelRubCount_;
    if (gelRubCount_ == kGelHalfway) gel_->setTexture("sonography_cream2.png");
    if (gelRubCount_ > kGelDone) {
        gel_->setTexture("sonography_cream3.png");
        // Ends the hold in mid-drag, so the remaining moves of this touch do not reach rubProbe
        // when step_ becomes 8.
        holding_ = 0;
        doctorHand_->setVisible(false);
        idiom::markUsed(doctorHand_);
        aim({549, 467}, {559, 467});
        step_ = 8;
    }
}

// ---- Step 8: the probe, throttled by the background's running actions

void ChechupView8::rubProbe(Vec2 t) {
    probe_->setPosition(t + Vec2(15, -25));  // raw offset
    if (!idiom::dropHits(probe_, dropTarget_)) return;
    // The background serves as a timer: while its 0.1 s delay runs, contacts are not counted. Any
    // other action run on the background would hold up the count for as long as it lasted.
    Sprite* throttle = backgroundSprite();
    if (throttle->getNumberOfRunningActions() == 0) {
        throttle->runAction(delay(kProbeThrottle));
        ++probeCount_;
        showBaby();
    }
    if (probeCount_ > kProbeDone) {
        holding_ = 0;
        idiom::markUsed(probe_);
        probe_->setTexture("sonoGraphy1.png");
        home(probe_);
        screen_->setVisible(false);
        // Must come before step_ becomes 9, since dueTool then returns a sprite created here.
        lyr_isBaby();
        aim({268, 185}, {268, 195}, 90);
        step_ = 9;
    }
}

// Called after the count is raised, so the first image number is 1 and never 0.
void ChechupView8::showBaby() {
    screen_->setVisible(true);
    screen_->setTexture(format("baby%d.png", probeCount_));
}

// ---- The zoom layer

void ChechupView8::lyr_isBaby() {
    // Runs once, at the end of step 8. At z 9 the layer lies below the hint hand (15) and the pink
    // circle (13), which therefore stay visible over the close-up.
    zoomLayer_ = Layer::create();
    addChild(zoomLayer_, 9);
    lay(kZoomLayout, zoomLayer_);
    babyAnimation();
}

// Four frames of 0.3 s make a 1.2 s cycle, repeated until closeZoom stops it.
void ChechupView8::babyAnimation() {
    babyAnim_ = Animation::create({"lyr_baby1.png", "lyr_baby2.png", "lyr_baby1.png", "lyr_baby2.png"}, 0.3f);
    lyrBaby_->runAction(repeatForever(animate(babyAnim_.get())));
}
