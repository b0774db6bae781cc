// Level 14: the scene, its layout, the idle animations and the touch dispatch.
#include "levels/hospital/operate_view.h"

using namespace engine;

using shell::hidden;
using shell::shown;

namespace {
constexpr Vec2 kCentre{0.5f, 0.5f};
}  // namespace

// After the frame's background "OperateView_Bg.png" at (512,384), z 0, scaled (POSX, POSY).
const OperateView::Placement OperateView::kRoom[] = {
    // sprite                     image                  place       z   scale  at start
    {&OperateView::hand_,         "handd.png",           {516, 702}, 15, 0.7f,  shown},
    {&OperateView::dropTarget_,   "dotDumy.png",         {317, 358}, 12, 3,     hidden},
    {&OperateView::basketTarget_, "dot.png",             {635, 470}, 12, 4,     hidden},
    {&OperateView::table_,        "OVtabel.png",         {201, 80},  0,  1.3f,  shown},
    {&OperateView::scalpel_,      "OV_ceaserTool1.png",  {643, 693}, 1,  1,     shown},
    {&OperateView::face_,         "lvl16_FACE.png",      {229, 498}, 0,  1,     shown},
    {&OperateView::restingArm_,   "char1hand.png",       {325, 313}, 0,  1,     hidden},
    {&OperateView::eyelids_,      "char_blink2.png",     {231, 496}, 1,  1,     shown},
};

// Holding arm k: "OVchar_hand%d.png", on the level layer, after the eyelids.
const OperateView::Numbered OperateView::kArms[] = {
    {{288, 397}, 0, {0.1f, 0.9f}},
    {{181, 359}, 1, {0.1f, 0.8f}},
};

// Baby part k: "baby_anim%d.png", in the baby layer.
const OperateView::Numbered OperateView::kBabyParts[] = {
    {{284, 361}, 0, kCentre},      {{292, 359}, 0, kCentre}, {{242, 387}, 5, {0.3f, 0.6f}},
    {{284, 357}, 0, kCentre},      {{322, 376}, 0, {0.7f, 0.6f}}, {{246, 385}, 5, {0.3f, 0.6f}},
    {{287, 349}, 0, kCentre},
};

// In the incision layer: the tube, then incision edge k, "lvl16_ceaser%d.png".
const OperateView::Placement OperateView::kTube[] = {
    {&OperateView::tube_, "lvl16_babytube.png", {371, 309}, 2, 1, shown},
};
const OperateView::Numbered OperateView::kIncisionEdges[] = {
    {{346, 322}, 0},
    {{344, 329}, 3},
};

// Before the weight label.
const OperateView::Placement OperateView::kTools[] = {
    {&OperateView::towel_,       "lvl16_towelTool.png",    {281, 91},  0, 1.2f, shown},
    {&OperateView::stethoscope_, "OV_stethoscopetool.png", {98, 72},   0, 1.2f, shown},
    {&OperateView::injection_,   "OV_injectionTool.png",   {132, 108}, 0, 1,    shown},
    {&OperateView::syringe_,     "OV_injectionOnBotl.png", {492, 736}, 0, 1.4f, shown},
    {&OperateView::bottles_,     "OV_bloodbottles.png",    {464, 697}, 0, 1.3f, shown},
    {&OperateView::basket_,      "weight_baskettool.png",  {630, 481}, 0, 1.1f, shown},
};

// After the weight label.
const OperateView::Placement OperateView::kBed[] = {
    {&OperateView::upperBasket_,   "upperweight_baskettool.png", {647, 441}, 0,  1.1f, shown},
    {&OperateView::pinkCircle_,    "pink_circle.png",            {317, 358}, 0,  0.6f, hidden},
    {&OperateView::heart_,         "heart_animation1.png",       {521, 620}, 15, 1,    hidden},
    {&OperateView::bed_,           "bed1.png",                   {725, 140}, 0,  1,    shown},
    {&OperateView::wrappedBaby_,   "bedBaby.png",                {178, 337}, 0,  1,    hidden},
    {&OperateView::sleepingBaby_,  "babyblink1.png",             {725, 142}, 0,  1,    hidden},
    {&OperateView::bedFront_,      "bed2.png",                   {723, 141}, 0,  1,    shown},
    {&OperateView::cloth_,         "baby_cloth.png",             {536, 82},  0,  1,    shown},
    {&OperateView::tester_,        "bloodTester.png",            {833, 494}, 0,  1,    shown},
    {&OperateView::star_,          "bloodStar.png",              {830, 493}, 0,  0,    shown},
    {&OperateView::bloodResult_,   "bloodAB4.png",               {830, 493}, 0,  1,    hidden},
    {&OperateView::feedingBottle_, "feed.png",                   {300, 338}, 0,  1,    hidden},
};

// The stethoscope step (the heartbeat): design coordinates, the hit offset raw.
const heartbeat::Values OperateView::kListen{
    .useImage = "OV_stethoscopeuse.png", .targetPlace = {317, 358}, .hitOffset = {81, -11},
    .listeningPlace = {229, 370}, .restImage = "OV_stethoscopetool.png", .restPlace = {98, 72}, .nextStep = 6};

// ---- Scene

void OperateView::buildContent() {
    addBackground();
    lay(kRoom, this);
    layNumbered("OVchar_hand%d.png", kArms, 1, shown, this, arm_);

    babyLayer_ = Layer::create();
    addChild(babyLayer_, 0);
    layNumbered("baby_anim%d.png", kBabyParts, 1, shown, babyLayer_, babyPart_);

    incisionLayer_ = Layer::create();
    addChild(incisionLayer_, 1);
    lay(kTube, incisionLayer_);
    layNumbered("lvl16_ceaser%d.png", kIncisionEdges, 1.2f, hidden, incisionLayer_, incisionEdge_);

    lay(kTools, this);
    weightLabel_ = Label::createWithTTF("0:00", "cars.ttf", 37);
    weightLabel_->setPosition(P(637, 537));
    weightLabel_->setColor({255, 255, 0});
    addChild(weightLabel_, 0);
    lay(kBed, this);

    // The hand is shown at rotation 0 with its first wiggle already running.
    idiom::startWiggle(hand_, P(516, 702), P(526, 702));
    eyelids_->runAction(repeatForever(sequence({delay(1), blink(0.5f, 1)})));

    kit_ = {heart_, pinkCircle_, dropTarget_, &step_, {POSX, POSY}};
    babyMove();
    step_ = 1;
}

template <size_t N>
void OperateView::layNumbered(const char* pattern, std::span<const Numbered> rows, float scale, bool shown,
                              Node* parent, std::array<Sprite*, N>& out) {
    for (size_t k = 1; k <= rows.size() && k < N; ++k) {
        const Numbered& r = rows[k - 1];
        Sprite* s = shell::addSprite(parent, format(pattern, int(k)), P(r.place), r.z);
        s->setScale(scale);
        s->setVisible(shown);
        s->setAnchorPoint(r.anchor);
        out[k] = s;
    }
}

void OperateView::babyMove() {
    babyPart_[2]->runAction(repeatForever(jumpTo(1, P(292, 362), 1, 1)));
    for (int k : {6, 3, 4, 5})
        babyPart_[size_t(k)]->runAction(repeatForever(sequence({rotateTo(1, -2), rotateTo(0.5f, 2)})));
}

std::string OperateView::stateLine() const { return format("step=%d holding=%d", step_, holding_); }

void OperateView::aim(Vec2 a, Vec2 b, std::optional<float> rotation) {
    idiom::reaim(hand_, idiom::handAim(P(a), P(b), rotation));
}

void OperateView::drag(Sprite* tool, Vec2 t, Vec2 a, Vec2 b, std::optional<float> rotation) {
    tool->setPosition(t);
    if (idiom::tapHits(tool, t)) aim(a, b, rotation);
}

// ---- Touch dispatch

// Touch began looks at the step alone, never at the holding flag; steps 9 to 11 have none.
void OperateView::touchBegan(Vec2 t) {
    if (step_ >= 1 && step_ <= 8) pick(t);
}

void OperateView::touchMoved(Vec2 t) {
    if (holding_ && step_ != 6) dragDue(t);
}

// While a tool is held the drop of the current step is judged, else the tap of steps 9 to 11.
void OperateView::touchEnded(Vec2 t) {
    if (holding_)
        drop(t);
    else
        tap(t);
}

void OperateView::pick(Vec2 t) {
    switch (step_) {
        case 1:
            if (!idiom::tapHits(scalpel_, t)) return;
            scalpel_->setTexture("OV_ceaserTool2.png");
            scalpel_->setLocalZOrder(2);
            aim({513, 312}, {503, 312}, 180);
            break;
        case 2:
            if (!idiom::tapHits(towel_, t)) return;
            towel_->setLocalZOrder(5);
            towel_->setTexture("lvl16_towelUse.png");
            aim({406, 359}, {397, 359}, 180);
            break;
        case 3:
            if (!idiom::tapHits(injection_, t)) return;
            dropTarget_->setPosition(P(226, 323));
            injection_->setLocalZOrder(5);
            aim({316, 310}, {306, 310}, 90);
            break;
        case 4:
            if (!idiom::tapHits(injection_, t)) return;
            dropTarget_->setPosition(P(859, 517));
            injection_->setLocalZOrder(5);
            aim({858, 567}, {858, 577}, 90);
            break;
        case 5:
            if (!idiom::tapHits(stethoscope_, t)) return;
            heartbeat::pick(kit_, stethoscope_, kListen);
            stethoscope_->setLocalZOrder(5);
            aim({400, 356}, {391, 356}, 180);
            break;
        case 6:  // the first half of a tap on the bottles
            if (!idiom::tapHits(bottles_, t)) return;
            idiom::hideHand(hand_);
            break;
        case 7:  // the baby layer covers the screen: any touch lifts the baby
            if (!idiom::tapHits(babyLayer_, t)) return;
            restingArm_->setVisible(true);
            arm_[1]->setVisible(false);
            arm_[2]->setVisible(false);
            babyLayer_->setLocalZOrder(5);
            aim({635, 568}, {635, 558}, 90);
            break;
        case 8:
            if (!idiom::tapHits(cloth_, t)) return;
            cloth_->setLocalZOrder(8);
            aim({354, 323}, {344, 323}, 180);
            break;
    }
    holding_ = 1;
}

void OperateView::dragDue(Vec2 t) {
    switch (step_) {
        case 1: drag(scalpel_, t, {513, 312}, {503, 312}); break;
        case 2: drag(towel_, t, {406, 359}, {397, 359}); break;
        case 3: drag(injection_, t, {316, 310}, {306, 310}, 180); break;  // the pick said 90
        case 4: drag(injection_, t, {858, 567}, {858, 577}); break;
        case 5:
            heartbeat::follow(kit_, stethoscope_, t, kListen);
            if (idiom::tapHits(stethoscope_, t)) aim({400, 356}, {391, 356});
            break;
        case 7:
            dropTarget_->setPosition(t);             // the baby's hit box
            babyLayer_->setPosition(t - Vec2(301, 401));  // raw offset
            if (idiom::tapHits(babyLayer_, t)) aim({635, 568}, {635, 558}, 90);
            break;
        case 8: drag(cloth_, t, {354, 323}, {344, 323}); break;
    }
}

void OperateView::drop(Vec2 t) {
    switch (step_) {
        case 1: judge(idiom::dropHits(scalpel_, tube_)); break;
        case 2: judge(idiom::dropHits(towel_, dropTarget_)); break;
        case 3:
        case 4: judge(idiom::dropHits(injection_, dropTarget_)); break;
        case 5: judge(heartbeat::hits(kit_)); break;
        case 6:  // a touch end off the bottles leaves the flag set
            if (idiom::tapHits(bottles_, t)) fillSyringe();
            break;
        case 7: judge(idiom::dropHits(dropTarget_, basketTarget_)); break;
        case 8: judge(idiom::dropHits(cloth_, dropTarget_)); break;
        default:
            // A cloth picked again just before step 9 and released after it: nothing to judge,
            // but a flag left set would keep the taps of steps 9 to 11 from ever counting.
            holding_ = 0;
            break;
    }
}

void OperateView::judge(bool hit) {
    if (hit) {
        holding_ = 0;
        idiom::hideHand(hand_);
        succeed();
    } else {
        sendBack();
        holding_ = 0;
    }
}

void OperateView::succeed() {
    switch (step_) {
        case 1: cutTube(); break;
        case 2: wipeBaby(); break;
        case 3: takeSample(); break;
        case 4: testBlood(); break;
        case 5: listen(); break;
        case 7: weighBaby(); break;
        case 8: wrapBaby(); break;
    }
}

// A missed drop: the tool goes back and the hint points at it again; the step stays.
void OperateView::sendBack() {
    switch (step_) {
        case 1:
            scalpel_->setLocalZOrder(0);
            scalpel_->setTexture("OV_ceaserTool1.png");
            scalpel_->setPosition(P(643, 693));
            aim({516, 702}, {526, 702}, 360);
            break;
        case 2:
            towel_->setLocalZOrder(0);
            towel_->setTexture("lvl16_towelTool.png");
            towel_->setPosition(P(281, 91));
            aim({407, 90}, {397, 90});
            break;
        case 3:
            injection_->setLocalZOrder(0);
            injection_->setPosition(P(132, 108));
            aim({153, 192}, {153, 182}, 90);
            break;
        case 4:  // back to where step 4 starts; the z-order stays 5
            injection_->setPosition(P(300, 308));
            aim({287, 383}, {287, 393}, 90);
            break;
        case 5:  // the stethoscope target stays shown
            stethoscope_->setTexture("OV_stethoscopetool.png");
            stethoscope_->setPosition(P(98, 72));
            stethoscope_->setLocalZOrder(0);
            aim({81, 192}, {81, 182}, 90);
            break;
        case 7:
            babyInArms();
            aim({439, 390}, {449, 390}, 180);
            break;
        case 8:  // the z-order stays 8
            cloth_->setPosition(P(536, 82));
            aim({547, 199}, {547, 209}, 90);
            break;
    }
}

// Steps 9 to 11: taps judged at the touch end while nothing is held.
void OperateView::tap(Vec2 t) {
    switch (step_) {
        case 9:
            if (idiom::tapHits(dropTarget_, t)) feed();
            break;
        case 10:
            if (idiom::tapHits(dropTarget_, t)) rock();
            break;
        case 11:
            if (idiom::tapHits(wrappedBaby_, t)) toBed();
            break;
    }
}
