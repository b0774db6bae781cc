// Level 5: the layout, the touch routing and steps 1 to 3 (petals, oil, the face mask on the
// erase canvas). Steps 4 to 11 are in bath_view_steps.cpp.
#include "levels/bath/bath_view.h"

#include "engine/input.h"
#include "engine/services.h"

using namespace engine;

namespace {
constexpr bool shown = true, hidden = false;

// 1-based tables; entry 0 is never read.
constexpr Vec2 kPetalStarts[] = {{},         {881, 318}, {881, 318}, {881, 318}, {881, 318},
                                 {881, 318}, {881, 318}, {881, 318}, {881, 318}, {881, 318}};
constexpr Vec2 kPetalSpots[] = {{},         {331, 302}, {409, 264}, {492, 223}, {549, 277},
                                {575, 235}, {611, 214}, {703, 254}, {705, 208}, {749, 230}};
constexpr Vec2 kDotPlaces[] = {{}, {243, 627}, {224, 567}, {273, 564}};

constexpr Vec2 kBowlHome{174, 212}, kBowlInBath{881, 318}, kBowlEmptyPlace{183, 231};
constexpr Vec2 kBottleHome{700, 515}, kBottlePouring{818, 298};
constexpr Vec2 kBrushHome{59, 193};

constexpr int kDotPassed = 200;  // a dot's opacity once passed
constexpr float kEraserLift = 20;  // erasers stand this far above the finger's line (raw)
}  // namespace

// After the frame's background "BACKGRND_LVL5.png" at (512,384), z 0, scaled (POSX, POSY).
// Children of equal z draw in the order of the rows.
const BathView::Placement BathView::kLayout[] = {
    // sprite                  group                  image                     place       z  scale  at start  opacity
    {&BathView::bathTarget_,  Group::None,         "LEGLVL5.png",            {685, 325},  0, 1,    hidden, 255},
    {&BathView::bowl_,        Group::None,         "FLOWER-PLET_THUMB.png",  {174, 212},  5, 1.3f, shown,  255},
    {&BathView::bellyMask_,   Group::None,         "stomatchmask.png",       {364, 372}, 11, 1,    shown,  0},
    {&BathView::shower_,      Group::None,         "showr_thumb.png",        {82, 528},  15, 1,    shown,  255},
    {&BathView::shampoo_,     Group::None,         "shampoo_thumb.png",      {923, 513},  5, 1,    shown,  255},
    {&BathView::hairDryer_,   Group::None,         "hair_dryer1.png",        {809, 482},  5, 1,    shown,  255},
    {&BathView::face_,        Group::None,         "FACE5.png",              {256, 570},  1, 1,    shown,  255},
    {&BathView::faceMask_,    Group::None,         "facemask.png",           {247, 578},  1, 1,    hidden, 255},
    {&BathView::cup_,         Group::None,         "CUP_THUMB.png",          {91, 277},   5, 1.3f, shown,  255},
    {&BathView::hand_,        Group::None,         "handd.png",              {326, 215}, 15, 0.6f, shown,  255},
    {nullptr,                 Group::MassageHands, "maskhand%d.png",         {},         13, 1,    hidden, 255},
    {nullptr,                 Group::Petals,       "flwr%d.png",             {},          5, 1,    hidden, 255},
    {&BathView::bottle_,      Group::None,         "bottle_thumb.png",       {700, 515},  5, 1,    shown,  255},
    {&BathView::headTarget_,  Group::None,         "transparentDummy.png",   {245, 654},  0, 1,    shown,  255},
    {&BathView::hitBox_,      Group::None,         "transparentDummy.png",   {851, 74},   0, 1,    shown,  255},
    {&BathView::bellyTarget_, Group::None,         "transparentDummy.png",   {360, 378},  5, 1,    shown,  255},
    {nullptr,                 Group::Dots,         "dot.png",                {},         13, 0.5f, hidden, 255},
    {nullptr,                 Group::Canvas,       nullptr,                  {512, 384},  2, 1,    shown,  255},
    {&BathView::brush_,       Group::None,         "BRUSH_THUMB.png",        {59, 193},  12, 1,    shown,  255},
    {&BathView::clock_,       Group::None,         "clk1.png",               {788, 511}, 12, 1,    hidden, 255},
    {&BathView::hairFoam_,    Group::None,         "hair_bubble.png",        {263, 595}, 12, 1,    shown,  0},
    {&BathView::bellyHand_,   Group::None,         "hand_on_stomatch.png",   {115, 337}, 12, 1,    hidden, 255},
    {&BathView::drainButton_, Group::None,         "lyr5_btn.png",           {506, 130}, 12, 1.2f, hidden, 255},
};

// ---- Scene

void BathView::buildContent() {
    addBackground();
    lay(kLayout);
    // The first wiggle: the hand is already shown, flipped, at rotation 0.
    hand_->setFlippedX(true);
    idiom::startWiggle(hand_, P(326, 215), P(306, 215));
    step_ = 1;
    faceRinseCount_ = 1;
}

void BathView::lay(std::span<const Placement> rows) {
    auto place = [&](Sprite* s, const Placement& r) {
        s->setScale(r.scale);
        s->setVisible(r.shown);
        s->setOpacity(r.opacity);
        return s;
    };
    for (const Placement& r : rows) {
        switch (r.group) {
            case Group::None:
                this->*r.sprite = place(addSprite(r.image, r.place.x, r.place.y, r.z), r);
                break;
            case Group::MassageHands:
                for (int i = 1; i <= 2; ++i)
                    massageHands_[i] = place(addSprite(format(r.image, i), kMassageHomes[i].x, kMassageHomes[i].y, r.z), r);
                break;
            case Group::Petals:
                for (int i = 1; i <= 9; ++i)
                    petals_[i] = place(addSprite(format(r.image, i), kPetalStarts[i].x, kPetalStarts[i].y, r.z), r);
                break;
            case Group::Dots:
                for (int i = 1; i <= 3; ++i)
                    dots_[i] = place(addSprite(r.image, kDotPlaces[i].x, kDotPlaces[i].y, r.z), r);
                break;
            case Group::Canvas:
                // The window's size in whole units, centred on it: canvas pixel (x, y) lies over
                // design point (x, y). Transparent until the brush is picked.
                eraseCanvas_ = RenderCanvas::create(int(winSize.width), int(winSize.height));
                eraseCanvas_->setPosition(P(r.place));
                addChild(eraseCanvas_, r.z);
                // The erase pass needs the touch's own current and previous locations. The canvas
                // is drawn above this layer, so it hears each move before the layer does.
                input::addListener(eraseCanvas_, TouchAllAtOnceListener{nullptr, [this](const TouchList& touches) {
                                       if (touches.empty()) return;
                                       trailNow_ = touches.front()->getLocation();
                                       trailPrev_ = touches.front()->getPreviousLocation();
                                   }, nullptr, nullptr});
                break;
        }
    }
}

void BathView::aim(const Aim& a) {
    idiom::HandAim h = idiom::handAim(P(a.a), P(a.b), a.rotation, {a.t, a.t, a.u});
    h.flip = a.flip;
    h.leadingWait = a.leadingWait;
    idiom::reaim(hand_, h);
}

bool BathView::picks(Sprite* tool, Vec2 t) const { return idiom::tapHits(tool, t) && idiom::pickable(tool); }

std::string BathView::stateLine() const {
    return format("step=%d holding=%d dots=%d rub=%d busy=%d", step_, holding_, dotHitCount_, faceRinseCount_,
                  busy_ ? 1 : 0);
}

// ---- Touch routing: the step counter alone selects the branch.

void BathView::touchBegan(Vec2 t) {
    if (holding_ || busy_) return;
    switch (step_) {
        case 1:
            if (!picks(bowl_, t)) return;
            aim({{794, 280}, {784, 280}, 0.3f, 0.3f});
            break;
        case 2:
            if (!picks(bottle_, t)) return;
            aim({{794, 280}, {784, 280}, 0.3f, 0.3f});
            break;
        case 3:
            if (!picks(brush_, t)) return;
            pickBrush();
            break;
        case 4:
        case 6:
        case 7:
        case 9:
            if (!picks(shower_, t)) return;
            pickShower(*rinse());
            break;
        case 5:
            if (!picks(cup_, t)) return;
            bellyHand_->setVisible(true);
            aim({{265, 355}, {275, 355}, 0.2f, 0.3f, true, 180});
            break;
        case 8:
            if (!picks(shampoo_, t)) return;
            aim({{366, 640}, {356, 640}, 0.2f, 0.3f, false, 180});
            break;
        case 10:
            if (!picks(hairDryer_, t)) return;
            aim({{340, 648}, {330, 648}, 0.2f, 0.3f, false, 180});
            break;
        case 11:  // a tap: the holding flag is not set
            if (idiom::tapHits(drainButton_, t) && drainButton_->getOpacity() > 251) {
                idiom::markUsed(drainButton_);
                drainButton_->setVisible(true);
                clockAnimation();
                idiom::hideHand(hand_);
            }
            return;
        default: return;
    }
    holding_ = 1;
}

void BathView::touchMoved(Vec2 t) {
    if (!holding_) return;
    switch (step_) {
        case 1:
            bowl_->setPosition(t);
            aim({{794, 280}, {784, 280}, 0.3f, 0.3f});
            break;
        case 2:  // a finger that has left the bottle moves nothing
            if (!idiom::tapHits(bottle_, t)) return;
            bottle_->setPosition(t);
            aim({{794, 280}, {784, 280}, 0.3f, 0.3f});
            break;
        case 3: brushMoved(t); break;
        case 4:
        case 6:
        case 7:
        case 9: showerMoved(*rinse(), t); break;
        case 5:
            bellyHand_->setPosition(t);
            aim({{265, 355}, {275, 355}, 0.2f, 0.3f, true, 180});
            break;
        case 8:
            shampoo_->setPosition(t);
            if (picks(shampoo_, t)) aim({{366, 640}, {356, 640}, 0.2f, 0.3f, false, 180});
            break;
        case 10:
            hairDryer_->setPosition(t);
            if (picks(hairDryer_, t)) aim({{340, 648}, {330, 648}, 0.2f, 0.3f, false, 180});
            break;
    }
}

void BathView::touchEnded(Vec2) {
    if (!holding_) return;
    switch (step_) {
        case 1:
            if (idiom::dropHits(bowl_, bathTarget_)) {
                scatterPetals();
            } else {  // the holding flag stays set: the next move drags the bowl again
                bowl_->setPosition(P(kBowlHome));
                aim({{326, 215}, {306, 215}, 0.3f, 0.3f});
            }
            break;
        case 2:
            if (idiom::dropHits(bottle_, bathTarget_)) {
                pourOil();
            } else {  // the holding flag stays set
                bottle_->setPosition(P(kBottleHome));
                aim({{630, 515}, {640, 515}, 0.3f, 0.3f});
            }
            break;
        case 3:  // released before the mask is done; the flag stays set, the canvas as it is
            brush_->setPosition(P(kBrushHome));
            aim({{118, 178}, {108, 178}, 0.3f, 0.3f, true});
            break;
        case 4:
        case 6:
        case 7:
        case 9: releaseShower(); break;
        case 5:
            if (idiom::dropHits(bellyHand_, bellyTarget_)) {
                bellyMaskOn();
            } else {
                bellyHand_->setVisible(false);
                aim({{73, 400}, {73, 390}, 0.2f, 0.3f, std::nullopt, 270});
                holding_ = 0;
            }
            break;
        case 8:
            if (idiom::dropHits(shampoo_, headTarget_)) {
                shampooOnHead();
            } else {  // the holding flag stays set
                shampoo_->setPosition(P(kShampooHome));
                aim({{850, 508}, {860, 508}, 0.2f, 0.3f, std::nullopt, 360});
            }
            break;
        case 10:
            if (idiom::dropHits(hairDryer_, headTarget_)) {
                dryerOnHead();
            } else {  // the holding flag stays set
                hairDryer_->setPosition(P(kDryerHome));
                aim({{711, 504}, {721, 504}, 0.2f, 0.3f, true, 180});
            }
            break;
    }
}

// ---- Step 1: the petals

void BathView::scatterPetals() {
    bowl_->setPosition(P(kBowlInBath));
    for (int i = 1; i <= 9; ++i) petals_[i]->runAction(sequence({show(), moveTo(1.0f, P(kPetalSpots[i]))}));
    busy_ = true;
    bowl_->runAction(sequence({
        delay(1.2f),
        callFunc([this] {
            bowl_->setTexture("empty_PLET.png");
            bowl_->setScale(0.8f);
            idiom::markUsed(bowl_);
            if (idiom::advanceStep(step_, 1, 2)) aim({{640, 498}, {630, 498}, 0.3f, 0.3f, false});
            busy_ = false;
        }),
        moveTo(0.3f, P(kBowlEmptyPlace)),
    }));
    idiom::hideHand(hand_);
    holding_ = 0;
}

// ---- Step 2: the oil

void BathView::pourOil() {
    busy_ = true;
    bottle_->runAction(moveTo(0.2f, P(kBottlePouring)));
    bottle_->runAction(sequence({
        delay(1),
        callFunc([this] { bottle_->setTexture("botl1 animation.png"); }),
        delay(1),
        callFunc([this] { bottle_->setTexture("bottle_thumb.png"); }),
        delay(0.2f),
        moveTo(0.2f, P(kBottleHome)),
        callFunc([this] {
            if (idiom::advanceStep(step_, 2, 3)) aim({{84, 208}, {74, 208}, 0.3f, 0.3f, true});
            busy_ = false;
        }),
    }));
    idiom::hideHand(hand_);
    holding_ = 0;
}

// ---- Step 3: the face mask painted on by erasing the canvas's copy of the scene

void BathView::pickBrush() {
    aim({{140, 554}, {150, 554}, 0.3f, 0.3f, false});
    faceMask_->setVisible(true);
    // A copy of the background and the face, exactly over the scene: the mask is still unseen.
    eraseCanvas_->begin();
    eraseCanvas_->drawNode(backgroundSprite());
    eraseCanvas_->drawNode(face_);
    eraseCanvas_->end();
}

void BathView::brushMoved(Vec2 t) {
    brush_->setPosition(t);
    hitBox_->setPosition(t);
    aim({{140, 554}, {150, 554}, 0.3f, 0.3f, false});
    if (!idiom::dropHits(hitBox_, faceMask_)) return;
    erasePass();
    for (int k = 1; k <= 3; ++k) {
        if (!idiom::dropHits(hitBox_, dots_[k]) || !idiom::pickable(dots_[k])) continue;
        ++dotHitCount_;
        dots_[k]->setOpacity(kDotPassed);
        if (dotHitCount_ > 2) {
            maskDone();
            return;
        }
    }
}

// One eraser per unit of travel from the current point back to the previous one, each
// replacing the canvas pixels it covers with its own (transparent) ones.
void BathView::erasePass() {
    const Vec2 c = trailNow_, p = trailPrev_;
    eraseCanvas_->begin();
    const float d = distance(c, p);
    erasers_.clear();
    for (int i = 0; float(i) < d; ++i) {
        Sprite* eraser = Sprite::create("Blank.png");
        eraser->setScale(POSX, POSY);
        erasers_.pushBack(eraser);
    }
    for (size_t j = 0; j < erasers_.size(); ++j) {
        Sprite* eraser = erasers_.at(j);
        eraser->setBlendFunc({gl::SRC_ALPHA, gl::ZERO});
        eraser->setPosition(c + (p - c) * (float(j) / d) + Vec2(0, kEraserLift));
        eraser->setRotation(float(services::platform().random() % 360));
        eraseCanvas_->drawNode(eraser);
    }
    eraseCanvas_->end();
}

void BathView::maskDone() {
    dotHitCount_ = 0;
    holding_ = 0;
    eraseCanvas_->clear({0, 0, 0, 0});
    faceMask_->setOpacity(255);
    faceMask_->setVisible(true);
    idiom::markUsed(brush_);
    brush_->runAction(sequence({delay(0.2f), moveTo(0.3f, P(kBrushHome))}));
    aim({{156, 520}, {146, 520}, 0.2f, 0.3f, true});
    step_ = 4;
}
