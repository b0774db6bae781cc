/*
 * Plays the drying level as a chain of steps in which a touch starts timed actions and a later
 * callback opens the next step. In steps 1 to 5 a dress dragged to the character is hidden, and a
 * walk puts its wet cloth and pin on the line. After the fifth, backChange plays the night while
 * dry fades the wet cloths into dry ones. In steps 6 to 10 a tap sends the character out again and
 * the dress reappears in the basket. The actions run side by side on different nodes, so their
 * delays have to agree with each other.
 */
#include "levels/laundry/laundry_view2.h"

#include "shell/idioms.h"

using namespace engine;
using shell::hidden;
using shell::shown;

// After the frame's day background "LaundryView2_Bg.png" at (512,384), z 0, scaled (POSX, POSY).
const LaundryView2::Placement LaundryView2::kLayoutTop[] = {
    // sprite                       image              place        z   scale          shown   opacity
    {&LaundryView2::night_,       "night_bg.png",    {512, 384},  0, {1, 1},        shown,  0},
    {&LaundryView2::hand_,        "handd.png",       {314, 198}, 19, {0.6f, 0.6f}},
    {&LaundryView2::basket_,      "white_basket.png", {104, 161}, 1},
    {&LaundryView2::basketFront_, "upperwhite.png",  {140, 166},  6},
};
// Dry clothes 1..5 (z 0, opacity 0) come between these tables.
const LaundryView2::Placement LaundryView2::kLayoutMiddle[] = {
    {&LaundryView2::sun1_, "sun1.png",  {752, 745}, 1, {1, 1},       shown, 0},
    {&LaundryView2::sun2_, "sun2.png",  {721, 801}, 0, {1, 1},       shown, 0},
    {&LaundryView2::line_, "RASSI.png", {503, 634}, 0, {1.3f, 1.0f}},
};
// Then wet clothes 1..5 (z 0, opacity 0) and basket dresses 1..5 (z 5..1).
const LaundryView2::Placement LaundryView2::kLayoutWatch[] = {
    {&LaundryView2::watch_, "watch2.png",       {488, 513}, 0, {1, 1}, hidden},
    {&LaundryView2::arrow_, "watch_arrow1.png", {489, 512}, 0, {1, 1}, hidden},
};
// Then pins 1..5 (z 15, hidden), then the character layer at (0,0), z 0, holding these.
const LaundryView2::Placement LaundryView2::kCharacter[] = {
    {&LaundryView2::movingHand_, "char_hand1.png",       {721, 477},  1, {1, 1}, hidden},
    {&LaundryView2::charHand_,   "character_hand.png",   {721, 479},  1},
    {&LaundryView2::charBody_,   "laundry2_BODY.png",    {722, 298},  0},
    {&LaundryView2::charHair_,   "laundryview_hair.png", {722, 499},  2},
    {&LaundryView2::dropTarget_, "transparentDummy.png", {722, 422}, 15},  // shown, see-through
};

// Slot 0 is a filler in these tables, so that the index is the dress number, 1 to 5.
const Vec2 LaundryView2::kBasket[6] = {{}, {160, 198}, {103, 183}, {143, 202}, {130, 220}, {153, 219}};
const Vec2 LaundryView2::kWetSpot[6] = {{}, {108, 489}, {299, 457}, {485, 499}, {709, 491}, {907, 444}};
const Vec2 LaundryView2::kDrySpot[6] = {{}, {122, 507}, {290, 452}, {486, 535}, {712, 493}, {909, 471}};
const Vec2 LaundryView2::kPinSpot[6] = {{}, {106, 651}, {300, 647}, {487, 641}, {728, 643}, {902, 645}};
// The character layer's x at spot i; raw, not multiplied by POSX.
const float LaundryView2::kWalkOffset[6] = {0, -621, -420, -250, 0, 181};

namespace {
int startZ(int i) { return 6 - i; }  // dress 1 on top of the heap
}  // namespace

// ---- Scene

void LaundryView2::buildContent() {
    addBackground();
    lay(kLayoutTop, this);
    addRow(dry_, "KPDA SUKA%d.png", kDrySpot, 0, 0, shown);
    lay(kLayoutMiddle, this);
    // Anchored at its top edge, so the rotations in backChange swing it from there and not about
    // its middle.
    sun2_->setAnchorPoint({0.5f, 1});
    // Wet and dry rows are laid out visible at opacity 0: hang reveals a wet cloth by raising its
    // opacity, and dry trades the rows by fading. Pins are switched by visibility instead.
    addRow(wet_, "KPDA GILA%d.png", kWetSpot, 0, 0, shown);
    for (int i = 1; i <= 5; ++i)
        dresses_[size_t(i)] = shell::addSprite(this, format("white_dress%d.png", i), P(kBasket[i]), startZ(i));
    lay(kLayoutWatch, this);
    addRow(pins_, "pin_sequence%d.png", kPinSpot, 15, 255, hidden);

    // Body, hair, hands and drop target are children of one layer, so a walk is a single move of
    // that layer and their own positions stay fixed.
    characterLayer_ = Layer::create();
    characterLayer_->setPosition(0, 0);
    addChild(characterLayer_, 0);
    lay(kCharacter, characterLayer_);

    // Nothing refers to the stool again; it stands at the layer's origin.
    stool_ = Sprite::create("stool.png");
    addChild(stool_, 0);

    aim({314, 198}, {304, 198}, 180);
}

void LaundryView2::addRow(Row& row, const char* fmt, const Vec2 (&places)[6], int z, int opacity, bool visible) {
    for (int i = 1; i <= 5; ++i) {
        Sprite* s = shell::addSprite(this, format(fmt, i), P(places[i]), z);
        s->setOpacity(opacity);
        s->setVisible(visible);
        row[size_t(i)] = s;
    }
}

// Both points go through P here, so callers pass unscaled design positions.
void LaundryView2::aim(Vec2 a, Vec2 b, float rotation) {
    idiom::reaim(hand_, idiom::handAim(P(a), P(b), rotation));
}

std::string LaundryView2::stateLine() const { return format("step=%d holding=%d", step_, holding_); }

// Takes 0.5 s whatever the distance, even for spot 4 with its offset of 0, so one set of delays
// fits all spots. Example at scale 1: for spot 1 the body goes from 722 to 722 - 621 = 101, next
// to the wet cloth at 108.
Action* LaundryView2::walkTo(int i) const { return moveTo(0.5f, {kWalkOffset[i], 0}); }
Action* LaundryView2::walkBack() const { return moveTo(0.5f, {0, 0}); }

// ---- Touch routing

void LaundryView2::touchBegan(Vec2 t) {
    switch (step_) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: pickToHang(step_, t); break;
        case 6:
        case 7:
        case 8:
        case 9:
        case 10: takeDown(step_ - 5, t); break;
    }
}

void LaundryView2::touchMoved(Vec2 t) {
    if (!holding_) return;
    switch (step_) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            // The touch point is used as it comes; only the design positions of basket and hint
            // need P.
            dress(step_)->setPosition(t);
            aim({536, 411}, {546, 411}, 360);
            break;
    }
}

void LaundryView2::touchEnded(Vec2) {
    if (!holding_) return;
    switch (step_) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: hang(step_); break;
    }
}

// ---- Steps 1 to 5: hanging

// A dress already handed over lies hidden in the basket until the walk ends; it does not react.
void LaundryView2::pickToHang(int i, Vec2 t) {
    if (!idiom::tapHits(dress(i), t) || !dress(i)->isVisible()) return;
    // In front of the basket front at z 6; in the heap the dresses lie behind it, at 5 to 1.
    dress(i)->setLocalZOrder(7);
    holding_ = 1;
    aim({536, 411}, {546, 411}, 360);
}

// The drop test reads the target's box in the character layer's own space.
void LaundryView2::hang(int i) {
    // The layer stands at x 0 during a drag, because step_ moves on only after walkBack, so its
    // own space lines up with the scene's. A miss restores the z, the place and the hint, and
    // leaves step_ alone so the same dress can be picked again.
    if (!idiom::dropHits(dress(i), dropTarget_)) {
        holding_ = 0;
        dress(i)->setLocalZOrder(startZ(i));
        dress(i)->setPosition(P(kBasket[i]));
        aim({314, 198}, {304, 198}, 180);
        return;
    }
    idiom::hideHand(hand_);
    dress(i)->setVisible(false);
    // Put back while hidden: takeDown only sets the z and makes the dress visible, so it must
    // already lie in the basket.
    dress(i)->setPosition(P(kBasket[i]));
    // Counted from the drop. The walk takes 0.5 + 0.5 + 1 + 0.5 = 2.5 s, so drying starts 1 s into
    // backChange and its 4 s fade ends 5 s into it, before step 6 opens at 6.3 s.
    if (i == 5) wetCloth(1)->runAction(sequence({delay(3.5f), callFunc([this] { dry(); })}));
    characterLayer_->runAction(sequence({
        walkTo(i),
        callFunc([this] { mov_hand_anim(); }),
        delay(0.5f),
        callFunc([this, i] {
            wetCloth(i)->setOpacity(255);
            pin(i)->setVisible(true);
        }),
        delay(1),
        walkBack(),
        callFunc([this, i] { endHanging(i); }),
    }));
    holding_ = 0;
}

// After dress 5, step_ stays 5 through the night; that dress is hidden, so touches do nothing
// until backChange sets step 6.
void LaundryView2::endHanging(int i) {
    if (i < 5) {
        step_ = i + 1;
        handindicate_fun();
        return;
    }
    idiom::hideHand(hand_);
    characterLayer_->setVisible(false);
    clock_anim();
}

void LaundryView2::handindicate_fun() { aim({341, 198}, {331, 198}, 180); }

void LaundryView2::mov_hand_anim() {
    // charHand_ is not shown again: the last frame of the animation is the same image, so
    // movingHand_ takes over the resting look. Seven frames of 0.3 s last 2.1 s.
    charHand_->setVisible(false);
    movingHand_->setVisible(true);
    handAnim_ = Animation::create({"char_hand1.png", "char_hand2.png", "char_hand1.png", "char_hand2.png",
                                   "char_hand1.png", "char_hand2.png", "character_hand.png"},
                                  0.3f);
    movingHand_->runAction(animate(handAnim_.get()));
}

// ---- Day and night; the clothes dry

void LaundryView2::dry() {
    for (int i = 1; i <= 5; ++i) {
        wetCloth(i)->runAction(fadeTo(4, 0));
        dryCloth(i)->runAction(fadeTo(4, 255));
    }
}

void LaundryView2::clock_anim() {
    watch_->setVisible(true);
    arrow_->setVisible(true);
    arrow_->setAnchorPoint({0.5f, 0.5f});
    // Has no end of its own; backChange stops it at 4 s, after a turn of about 120 degrees.
    arrow_->runAction(repeatForever(rotateBy(1, 30)));
    backChange();
}

// t = 0 is the end of the walk after dress 5; step 6 is due at 6.3 s.
void LaundryView2::backChange() {
    Sprite* day = backgroundSprite();
    sun1_->runAction(fadeTo(0.3f, 255));
    // Hides at 0.5 + 0.9 + 0.9 = 2.3 s, just before sun1_ starts to set, and returns at 5.3 s.
    sun2_->runAction(sequence({
        fadeTo(0.5f, 255),
        rotateTo(0.9f, 15),
        rotateTo(0.9f, 0),
        callFunc([this] { sun2_->setVisible(false); }),
        delay(3),
        callFunc([this] { sun2_->setVisible(true); }),
    }));
    // Runs beside the fade above. The clock goes and the character returns at 2.4 + 0.4 + 0.6 +
    // 0.4 + 0.2 = 4.0 s.
    sun1_->runAction(sequence({
        delay(2.4f),
        moveTo(0.4f, P(752, 367)),  // sets
        delay(0.6f),
        moveTo(0.4f, P(752, 745)),  // rises
        delay(0.2f),
        callFunc([this] {
            watch_->setVisible(false);
            arrow_->setVisible(false);
            arrow_->stopAllActions();
            characterLayer_->setVisible(true);
        }),
    }));
    // The fade back begins at 3.3 s, while the fade out still runs until 3.9 s. It ends last, at
    // 4.8 s, and so leaves the day opaque and the night clear.
    day->runAction(sequence({delay(2.4f), callFunc([day] { day->runAction(fadeTo(1.5f, 0)); })}));
    night_->runAction(sequence({delay(2.4f), callFunc([this] { night_->runAction(fadeTo(1.5f, 255)); })}));
    day->runAction(sequence({delay(3.3f), callFunc([day] { day->runAction(fadeTo(1.5f, 255)); })}));
    // Each fade is started as an action of its own, so the sequence does not wait for it: 3.3 + 3
    // gives 6.3 s. Placed directly in the sequence, the 1.5 s fade would push step 6 to 7.8 s.
    night_->runAction(sequence({
        delay(3.3f),
        callFunc([this] { night_->runAction(fadeTo(1.5f, 0)); }),
        delay(3),
        callFunc([this] {
            aim({232, 589}, {222, 589}, 180);
            step_ = 6;
        }),
    }));
}

// ---- Steps 6 to 10: taking down

// One walk at a time: a tap while the character is still out does not send it again.
void LaundryView2::takeDown(int j, Vec2 t) {
    if (!idiom::tapHits(dryCloth(j), t) || characterLayer_->getNumberOfRunningActions() > 0) return;
    idiom::hideHand(hand_);
    // Stacks in the order of taking down, the reverse of startZ: dress 1 gets z 1 and dress 5 gets
    // z 5, still behind the basket front.
    dress(j)->setLocalZOrder(j);
    dryCloth(j)->runAction(sequence({
        // Timed against the walk below: the character arrives at 0.5 s, the cloth goes at 1.3 s
        // and the stay ends at 2.0 s. Change these delays together.
        delay(1.3f),
        callFunc([this, j] {
            pin(j)->setVisible(false);
            dryCloth(j)->setVisible(false);
            dress(j)->setVisible(true);
        }),
    }));
    if (j < 5) {
        characterLayer_->runAction(sequence({
            walkTo(j),
            callFunc([this] { mov_hand_anim(); }),
            delay(1.5f),
            walkBack(),
            callFunc([this, j] { endTakingDown(j); }),
        }));
    } else {
        // The last walk has no way back: the layer is hidden at 2.0 s, and step_ stays 10.
        characterLayer_->runAction(sequence({
            walkTo(5),
            callFunc([this] { mov_hand_anim(); }),
            delay(1.5f),
            callFunc([this] { characterLayer_->setVisible(false); }),
        }));
    }
}

void LaundryView2::endTakingDown(int j) {
    struct Next {
        Vec2 place, wiggle;
        float rotation;
    };
    // Indexed by the cloth just taken down, so slot j holds the hint for cloth j + 1. Only 1 to 4
    // are valid, which the j < 5 test in takeDown ensures.
    static const Next next[5] = {
        {},
        {{426, 589}, {416, 589}, 180},
        {{581, 589}, {591, 589}, 180},
        {{842, 589}, {832, 589}, 180},
        {{832, 589}, {842, 589}, 360},
    };
    aim(next[j].place, next[j].wiggle, next[j].rotation);
    // Cloth 1 gives step 7, which touchBegan turns into cloth 2.
    step_ = j + 6;
}
