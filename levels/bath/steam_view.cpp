#include "levels/bath/steam_view.h"

#include "shell/screen.h"

using namespace engine;

namespace {
constexpr bool shown = true, hidden = false;

constexpr int kTowelDone = 25;     // the towel is done above this many hits
constexpr float kTowelLift = 20;   // the towel above the finger, raw
constexpr int kBottleFrames = 17, kJugFrames = 10, kClockFrames = 9;
constexpr float kFrameDelay = 0.2f;
constexpr idiom::AimTimes kAimTimes{0.2f, 0.2f, 0.3f};  // every re-aim but the first
}  // namespace

// After the frame's background "lvl3_bg.png" at (512,384), z 0, scaled (POSX, POSY).
const SteamView::Placement SteamView::kLayout[] = {
    // image                  place        z  scale shown   sprite / group
    {"grill_hot.png",        {767, 89},   0, 1,    hidden, &SteamView::grill_},
    {"transparentDummy.png", {851, 74},   0, 0,    shown,  &SteamView::hitBox_},
    {"clockAnim1.png",       {514, 627},  0, 0,    shown,  &SteamView::clock_},
    {"jug_thumb.png",        {88, 366},   4, 1,    shown,  &SteamView::jug_},
    {"botl_thumb.png",       {80, 520},   0, 1,    shown,  &SteamView::bottleButton_},
    {"stone_thumb.png",      {79, 582},   0, 1,    shown,  &SteamView::stoneButton_},
    {"pinktowel1.png",       {540, 504},  6, 1,    shown,  &SteamView::towel_},
    {"cream_thumb.png",      {85, 440},   2, 1,    shown,  &SteamView::tube_},
    {"handd.png",            {739, 198},  4, 0.4f, shown,  &SteamView::hand_},
    {"drop.png",             {},          5, 1,    hidden, nullptr, &SteamView::drops_, kDropPlaces, kDrops},
    {"%dcream.png",          {},          2, 0,    shown,  nullptr, &SteamView::creams_, kCreamPlaces, 4},
    {"lvl3_body.png",        {428, 404},  0, 1,    shown,  &SteamView::body_},
    {"girl_hand1.png",       {431, 144},  0, 1,    shown,  &SteamView::girlHand_},
    {"lvl3_FACE.png",        {428, 406},  0, 1,    shown,  &SteamView::face_},
    {"HAND_cream.png",       {428, 406},  5, 0,    shown,  &SteamView::creamHand_},
    {"circle.png",           {303, 520},  5, 0,    shown,  &SteamView::circle_},
    {"stoneapply%d.png",     {},          2, 0,    shown,  nullptr, &SteamView::grillStones_, kGrillSlots, 3},
    {"botl_1_1.png",         {839, 169},  2, 0,    shown,  &SteamView::pour_},
};

// The two pop-up panels: z 4 in the level, at the origin, scale 0.
const SteamView::Placement SteamView::kStonesPanel[] = {
    {"PENAL.png",  {530, 93}, 4, 1, shown, &SteamView::stonesPanelImage_},
    {"stone%d.png", {},       5, 1, shown, nullptr, &SteamView::stones_, kStonePlaces, 3},
};
const SteamView::Placement SteamView::kBottlesPanel[] = {
    {"PENAL.png",  {530, 93}, 4, 1, shown, &SteamView::bottlesPanelImage_},
    {"%dbotl.png",  {},       5, 1, shown, nullptr, &SteamView::bottles_, kBottlePlaces, 3},
};

// Steps 14 to 16: the cream shown, where the tube and the circle move in 0.2 s.
const SteamView::CreamTap SteamView::kCreamTaps[] = {
    {1, {314, 520}, {409, 518}},
    {2, {430, 538}, {487, 335}},
    {3, {512, 351}, {521, 200}},
};

// ---- Scene

void SteamView::buildContent() {
    addBackground();
    lay(kLayout, this);
    hand_->setRotation(90);
    idiom::startWiggle(hand_, P(739, 198), P(739, 210), {0.3f, 0.3f, 0.4f});  // shown already
    for (int i = 1; i <= kDrops; ++i)
        drops_[size_t(i)]->setScale(float(0.1 * double(POSX)), float(0.1 * double(POSY)));
    girlHand_->setAnchorPoint({0.5f, 0});
    girlHand_->runAction(sequence({rotateTo(0.5f, 0.6f), rotateTo(0.5f, 0), rotateTo(0.5f, 0.6f), rotateTo(0.5f, 0),
                                   rotateTo(0.5f, 0.6f), rotateTo(0.5f, 0)}));
    circle_->runAction(repeatForever(rotateBy(0.1f, 20)));
    stonesPanel_ = idiom::addPopupLayer(this, 4);
    lay(kStonesPanel, stonesPanel_);
    bottlesPanel_ = idiom::addPopupLayer(this, 4);
    lay(kBottlesPanel, bottlesPanel_);
    step_ = 1;
}

void SteamView::lay(std::span<const Placement> rows, Node* parent) {
    auto add = [&](const Placement& r, const std::string& image, Vec2 place) {
        Sprite* s = shell::addSprite(parent, image, P(place), r.z);
        s->setScale(r.scale);
        s->setVisible(r.shown);
        return s;
    };
    for (const Placement& r : rows) {
        if (r.group) {
            Sprites& g = this->*r.group;
            g.assign(size_t(r.count) + 1, nullptr);
            for (int i = 1; i <= r.count; ++i) g[size_t(i)] = add(r, format(r.image, i), r.places[i]);
        } else {
            this->*r.sprite = add(r, r.image, r.place);
        }
    }
}

std::string SteamView::stateLine() const {
    return format("step=%d holding=%d jug=%d towel=%d bottle=%d rub=%d", step_, holding_, jugFlag_, towelFlag_,
                  bottleIndex_, towelRub_);
}

void SteamView::aim(const Aim& v) {
    idiom::HandAim h = idiom::handAim(P(v.a), P(v.b), v.rotation, kAimTimes);
    h.leadingWait = v.wait;
    idiom::reaim(hand_, h);
}

void SteamView::aimUnflipped(Vec2 a, Vec2 b) {
    idiom::HandAim h = idiom::handAim(P(a), P(b), std::nullopt, kAimTimes);
    h.flip = false;
    idiom::reaim(hand_, h);
}

// ---- Touch routing: one branch per step

void SteamView::touchBegan(Vec2 t) {
    switch (step_) {
        case 1:
            if (idiom::tapHits(grill_, t) && idiom::pickable(grill_)) tapGrill();
            break;
        case 2:
            if (idiom::tapHits(stoneButton_, t) && idiom::pickable(stoneButton_)) tapStoneButton();
            break;
        case 3:  // every stone under the finger, in index order
            for (int k = 1; k <= 3; ++k)
                if (idiom::tapHits(stones_[size_t(k)], t)) chooseStone(k);
            break;
        case 4:
        case 8:
            if (idiom::tapHits(bottleButton_, t) && idiom::pickable(bottleButton_)) tapBottleButton();
            break;
        case 5:
        case 10:  // every bottle under the finger; the last one pours
            for (int k = 1; k <= 3; ++k)
                if (idiom::tapHits(bottles_[size_t(k)], t)) chooseBottle(k);
            break;
        case 6:
        case 11:
            if (idiom::pickable(jug_) && !holding_ && idiom::tapHits(jug_, t)) pickJug();
            break;
        case 7:
        case 12:
            if (idiom::pickable(towel_) && !holding_ && idiom::tapHits(towel_, t)) pickTowel();
            break;
        case 13:
            if (idiom::tapHits(tube_, t) && idiom::pickable(tube_)) tapTube();
            break;
        case 14:
        case 15:
        case 16:
            if (idiom::tapHits(circle_, t)) tapCircle(kCreamTaps[step_ - 14]);
            break;
        case 17:  // any touch at all
            finishCreams();
            break;
    }
}

// The jug and the towel succeed here; the end handler only returns them.
void SteamView::touchMoved(Vec2 t) {
    if (holding_ && jugFlag_) dragJug(t);
    if (holding_ && towelFlag_ && (step_ == 7 || step_ == 12)) rubTowel(t);
}

void SteamView::touchEnded(Vec2) {
    if (holding_ && jugFlag_) releaseJug();
    if (holding_ && towelFlag_) releaseTowel();
}

// ---- Steps 1 to 4: grill, stone button, stone, bottle button

void SteamView::tapGrill() {
    idiom::markUsed(grill_);
    grill_->setVisible(true);
    aim({180, {185, 585}, {175, 585}});
    step_ = 2;
}

void SteamView::tapStoneButton() {
    idiom::markUsed(stoneButton_);
    stonesPanel_->setScale(1);
    aim({180, {818, 99}, {808, 99}, 0.5f});
    step_ = 3;
}

void SteamView::chooseStone(int k) {
    stonesPanel_->setScale(0);
    grillStones_[size_t(k)]->setScale(1);
    grillStones_[size_t(k)]->runAction(tintTo(0.7f, 255, 10, 10));
    aim({180, {185, 519}, {175, 519}, 0.9f});
    step_ = 4;
}

// Step 4 opens the first pass's bottles, step 8 the second's.
void SteamView::tapBottleButton() {
    idiom::markUsed(bottleButton_);
    bottlesPanel_->setScale(1);
    aim({180, {818, 99}, {808, 99}, 0.5f});
    step_ = step_ == 4 ? 5 : 10;
}

// ---- Steps 5 and 10: a bottle poured

void SteamView::chooseBottle(int k) {
    bottleIndex_ = k;
    pour_->setScale(1);
    bottlesPanel_->setScale(0);
    if (step_ == 5)
        bottleAnimation1();
    else
        bottleAnimation2();
    aim({180, {185, 368}, {175, 368}, 5.3f});
    jug_->setOpacity(255);
    hitBox_->setPosition(P(851, 74));
    hitBox_->setScale(1);
}

void SteamView::bottleAnimation1() { pour(6); }
void SteamView::bottleAnimation2() { pour(11); }

// 5.5 s: the 17 frames, a 2 s rest, the bottle shrinks away, the jug is due.
void SteamView::pour(int nextStep) {
    const int k = bottleIndex_;
    pour_->setTexture(format("botl_%d_1.png", k));
    std::vector<std::string> frames;
    for (int i = 1; i <= kBottleFrames; ++i) frames.push_back(format("botl_%d_%d.png", k, i));
    bottleAnims_[k] = Animation::create(frames, kFrameDelay);
    pour_->runAction(sequence({
        animate(bottleAnims_[k].get()),
        delay(2),
        scaleTo(0.1f, 0),
        // A pour started again while one ran ends later; it must not take the step back.
        callFunc([this, nextStep] { idiom::advanceStep(step_, nextStep - 1, nextStep); }),
    }));
}

// ---- Steps 6 and 11: the jug emptied at the grill

void SteamView::pickJug() {
    hitBox_->setScale(1);
    jug_->setTexture("jugAnim1.png");
    aim({90, {343, 449}, {343, 439}});
    jugFlag_ = 1;
    holding_ = 1;
}

void SteamView::dragJug(Vec2 t) {
    jug_->setPosition(t);
    aim({90, {853, 150}, {853, 140}});
    if (!idiom::dropHits(jug_, hitBox_)) return;
    hitBox_->setScale(0);
    jug_->setPosition(P(861, 188));
    jugAnim();
    aim({360, {475, 522}, {485, 522}, 9});
    jugFlag_ = 0;
    holding_ = 0;
}

// 4.1 s: the pour, a rest, the jug goes home; then the clock, the drops and the towel step.
void SteamView::jugAnim() {
    const int due = step_;  // 6 or 11
    jugAnim_ = Animation::create(idiom::numbered("jugAnim%d.png", 1, kJugFrames), kFrameDelay);
    jug_->runAction(sequence({
        animate(jugAnim_.get()),
        delay(2),
        callFunc([this] { jug_->setTexture("jug_thumb.png"); }),
        moveTo(0.1f, P(88, 366)),
        callFunc([this] { clockAnimation(); }),
        callFunc([this, due] {
            dropAppear();
            idiom::advanceStep(step_, due, due + 1);
        }),
    }));
    idiom::markUsed(jug_);
}

// 2.9 s; its end makes the towel usable again and starts its count afresh.
void SteamView::clockAnimation() {
    clock_->setScale(1);
    clockAnim_ = Animation::create(idiom::numbered("clockAnim%d.png", 1, kClockFrames), kFrameDelay);
    clock_->runAction(sequence({
        delay(1),
        animate(clockAnim_.get()),
        scaleTo(0.1f, 0),
        callFunc([this] {
            towel_->setOpacity(255);
            towelRub_ = 0;
        }),
    }));
}

void SteamView::dropAppear() {
    for (int i = 1; i <= kDrops; ++i) drops_[size_t(i)]->setVisible(true);
}

void SteamView::releaseJug() {
    jug_->setTexture("jug_thumb.png");
    jug_->setPosition(P(88, 366));
    aim({180, {139, 371}, {129, 371}});
    holding_ = 0;
}

// ---- Steps 7 and 12: the towel wipes the drops

void SteamView::pickTowel() {
    hitBox_->setScale(1);
    aimUnflipped({254, 520}, {264, 520});
    holding_ = 1;
    towelFlag_ = 1;
}

// Counts the drops under the hit box, a hidden one too; once the count is past the threshold,
// the first drop in index order that the hit box misses ends the towel.
void SteamView::rubTowel(Vec2 t) {
    for (int i = 1; i <= kDrops && holding_; ++i) {
        Vec2 at{t.x, t.y + kTowelLift};
        towel_->setPosition(at);
        hitBox_->setPosition(at);
        if (!idiom::tapHits(towel_, t)) continue;
        aimUnflipped({254, 520}, {264, 520});
        towel_->setTexture("pinktowel2.png");
        Sprite* drop = drops_[size_t(i)];
        if (idiom::dropHits(hitBox_, drop)) {
            drop->setVisible(false);
            ++towelRub_;
        } else if (towelRub_ > kTowelDone) {
            drop->setVisible(false);
            towelDone();
        }
    }
}

void SteamView::towelDone() {
    towel_->setTexture("pinktowel1.png");
    towel_->setPosition(P(540, 504));
    idiom::markUsed(towel_, 240);
    holding_ = 0;
    aim({180, {185, 519}, {175, 519}, 0.9f});
    bottleButton_->setOpacity(255);
    step_ = step_ == 7 ? 8 : 13;
}

void SteamView::releaseTowel() {
    aim({360, {474, 516}, {484, 516}});
    towel_->setTexture("pinktowel1.png");
    towel_->setPosition(P(540, 504));
    holding_ = 0;
    towelFlag_ = 0;
}

// ---- Steps 13 to 17: the creams

void SteamView::tapTube() {
    tube_->setTexture("creamapply.png");
    idiom::markUsed(tube_);
    circle_->setScale(1);
    step_ = 14;
}

void SteamView::tapCircle(const CreamTap& c) {
    creams_[size_t(c.cream)]->setScale(1);
    tube_->runAction(moveTo(0.2f, P(c.tubeTo)));
    circle_->runAction(moveTo(0.2f, P(c.circleTo)));
    step_ += 1;
}

// The fourth cream; the hand rubs them in (1.8 s) while they vanish in the order 2, 1, 3, 4.
void SteamView::finishCreams() {
    creams_[4]->setScale(1);
    tube_->setScale(0);
    idiom::placeAt(tube_, P(85, 440));  // also when the last tap's move still runs
    tube_->setTexture("cream_thumb.png");
    tube_->setScale(1);
    circle_->setScale(0);
    step_ = 18;
    creamHand_->setScale(1);
    creamHand_->runAction(sequence({moveTo(0.4f, P(310, 510)), moveTo(0.4f, P(490, 332)), moveTo(0.4f, P(530, 193)),
                                    moveTo(0.4f, P(480, 302)), delay(0.2f), scaleTo(0.1f, 0)}));
    backgroundSprite()->runAction(sequence({
        callFunc([this] { creams_[2]->setScale(0); }),
        delay(0.3f),
        callFunc([this] { creams_[1]->setScale(0); }),
        delay(0.3f),
        callFunc([this] { creams_[3]->setScale(0); }),
        delay(0.3f),
        callFunc([this] { creams_[4]->setScale(0); }),
    }));
}
