/*
 * Runs a laundry level as a chain of touch steps: sort ten clothes into two baskets, carry the
 * white ones to the mother's hands, pour detergent, pour from the bottle, then press the switch.
 * step_ selects the handler for each touch, and holding_ with chosen_ ties a drag to the item
 * picked at touch began. Drops are judged during the move, so a delivery clears holding_ and the
 * touch end then only deals with failed drags. Most steps advance from a callback at the end of an
 * action, after the movement has played. The hint hand is re-aimed at each stage to show the next
 * gesture.
 */
#include "levels/laundry/laundry_view.h"

#include "shell/idioms.h"

using namespace engine;
using shell::hidden;

namespace {
constexpr int kSorted = 10;  // the tag of a cloth in its basket
// Seconds, shared by the baskets and clothes in endSorting so that they travel together and arrive
// at the same time.
constexpr float kSortedAway = 0.8f;
}  // namespace

// After the frame's background "lvl10_bg.png" at (512,384), z 0, scaled (POSX, POSY).
const LaundryView::Placement LaundryView::kLayoutBeforeClothes[] = {
    // sprite                           image                 place        z   scale         at start
    {&LaundryView::machineBody_,    "washing_dumy.png",   {549, 432},   9, {1.3f, 1.3f}},
    {&LaundryView::body_,           "body_lvl10.png",     {781, 390},  11},
    {&LaundryView::face_,           "FACE_lvl10.png",     {784, 617},  12},
    {&LaundryView::detergent_,      "detergent.png",      {113, 397},   0},
    {&LaundryView::whiteBasket_,    "white_basket.png",   {425, 116},  13, {1.2f, 1.2f}},
    {&LaundryView::colouredBasket_, "clred_basket.png",   {825, 115},  13, {1.2f, 1.2f}},
    {&LaundryView::whiteFront_,     "upperwhite.png",     {468, 125},  18, {1.2f, 1.2f}},
    {&LaundryView::colouredFront_,  "upper_clred.png",    {832, 117},  18, {1.2f, 1.2f}},
    {&LaundryView::hand_,           "handd.png",          {224, 141},  19, {0.6f, 0.6f}},
    {&LaundryView::bottle_,         "botl_laundry.png",   {110, 552},   0},
    {&LaundryView::whiteTarget_,    "dot.png",            {457, 165},  15, {2, 2},       hidden},
    {&LaundryView::colouredTarget_, "dot.png",            {822, 159},  15, {2, 2},       hidden},
    {&LaundryView::drum_,           "washing_anim6.png",  {442, 445},  10},
};

// Clothes 1..10 at their home slots, z 15, come between the two tables.
const LaundryView::Placement LaundryView::kLayoutAfterClothes[] = {
    {&LaundryView::table_,         "table_pipe.png",       {109, 387},  1},
    {&LaundryView::motherHand_,    "Anim_hand1.png",       {663, 401}, 15},
    {&LaundryView::handsTarget_,   "transparentDummy.png", {710, 411}, 15},  // shown, see-through
    {&LaundryView::bottlePour_,    "botl_anim1.png",       {631, 424}, 15, {1, 1}, hidden},
    {&LaundryView::detergentPour_, "detergent_anim1.png",  {622, 409}, 15, {1, 1}, hidden},
    {&LaundryView::switch_,        "off.png",              {560, 635},  0},
    {&LaundryView::timer_,         "TIME-PLET.png",        {331, 510},  0, {1, 1}, hidden},
};

// Entry 0 is a blank, so a cloth's number is its index here and in clothes_.
const Vec2 LaundryView::kHome[11] = {
    {},         {59, 137}, {117, 112}, {73, 130}, {75, 129}, {75, 108},
    {133, 129}, {47, 139}, {90, 86},   {134, 101}, {80, 134},
};

// While step 4 or 5 runs, this row supplies the item, its film and where it goes next. A delivered
// detergent stays hidden for 3 s, then the hint moves to (242, 545) and step 5 begins; the bottle
// waits 1.2 s and leads to step 6.
const LaundryView::PourStep LaundryView::kDetergent{
    .item = &LaundryView::detergent_, .pour = &LaundryView::detr_anim, .home = {113, 397},
    .backHint = {242, 376}, .backWiggle = {232, 376}, .backRotation = 180, .zAfterRelease = 0,
    .rest = 3, .nextHint = {242, 545}, .nextWiggle = {232, 545}, .nextRotation = 180, .nextStep = 5};
const LaundryView::PourStep LaundryView::kBottle{
    .item = &LaundryView::bottle_, .pour = &LaundryView::botl_anim, .home = {110, 552},
    .backHint = {242, 545}, .backWiggle = {232, 545}, .backRotation = 180, .zAfterRelease = 21,
    .rest = 1.2f, .nextHint = {431, 623}, .nextWiggle = {441, 623}, .nextRotation = 360, .nextStep = 6};

// ---- Scene

void LaundryView::buildContent() {
    addBackground();
    lay(kLayoutBeforeClothes, this);
    for (int i = 1; i <= 10; ++i)
        clothes_[size_t(i)] = shell::addSprite(this, format("coomon_dressesss%d.png", i), P(kHome[i]), 15);
    lay(kLayoutAfterClothes, this);
    aim({224, 141}, {214, 141}, 180);
}

// Takes design coordinates and scales them through P; a is where the hand rests and b the far end
// of its wiggle.
void LaundryView::aim(Vec2 a, Vec2 b, float rotation) {
    idiom::reaim(hand_, idiom::handAim(P(a), P(b), rotation));
}

std::string LaundryView::stateLine() const {
    return format("step=%d holding=%d coloured=%d white=%d machine=%d chosen=%d", step_, holding_, colouredCount_,
                  whiteCount_, machineCount_, chosen_);
}

void LaundryView::prt_call() {
    // Each call makes a new particle system and points particle_ at it, so placeParticle positions
    // the newest one. Its z of 22 is above the hint hand (19) and a carried pour item (21).
    particle_ = ParticleSystem::create("flower.plist");
    addChild(particle_, 22);
}

void LaundryView::placeParticle(Vec2 p) {
    prt_call();
    particle_->setPosition(P(p));
}

// ---- Touch routing: every drop is judged while the finger moves.

void LaundryView::touchBegan(Vec2 t) {
    // There is no step 3: dragToLoad goes from 2 straight to 4. Step 6 acts on the touch itself
    // and never sets holding_.
    switch (step_) {
        case 1: pickToSort(t); break;
        case 2: pickToLoad(t); break;
        case 4: pickPour(kDetergent, t); break;
        case 5: pickPour(kBottle, t); break;
        case 6: tapSwitch(t); break;
    }
}

void LaundryView::touchMoved(Vec2 t) {
    // A delivery clears holding_ in mid-drag, so the rest of that same finger movement is ignored.
    if (!holding_) return;
    switch (step_) {
        case 1: dragToSort(t); break;
        case 2: dragToLoad(t); break;
        case 4: dragPour(kDetergent, t); break;
        case 5: dragPour(kBottle, t); break;
    }
}

// A drag that ends without a delivery.
void LaundryView::touchEnded(Vec2 t) {
    if (!holding_) return;
    switch (step_) {
        case 1:  // back to the heap; its z-order stays 19
            cloth(chosen_)->setPosition(P(kHome[chosen_]));
            holding_ = 0;
            break;
        case 2:  // into the white basket, not back to its place there
            // 13 is below the basket's front at 18, so the front covers the cloth again.
            cloth(chosen_)->setLocalZOrder(13);
            cloth(chosen_)->setPosition(P(698, 177));
            holding_ = 0;
            break;
        case 4: releasePour(kDetergent, t); break;
        case 5: releasePour(kBottle, t); break;
    }
}

// ---- Step 1: sorting into the baskets

// Every unsorted cloth under the finger is taken in turn, so the highest index wins.
void LaundryView::pickToSort(Vec2 t) {
    for (int i = 1; i <= 10; ++i) {
        Sprite* c = cloth(i);
        // The tag keeps a cloth already in its basket from being taken out and counted twice.
        if (!idiom::tapHits(c, t) || c->getTag() == kSorted) continue;
        chosen_ = i;
        holding_ = 1;
        if (isWhite(i))
            aim({463, 294}, {463, 304}, 90);
        else
            aim({827, 294}, {827, 304}, 90);
    }
}

void LaundryView::dragToSort(Vec2 t) {
    Sprite* c = cloth(chosen_);
    c->setPosition(t);
    c->setLocalZOrder(19);
    // A cloth counts only over the basket of its own kind and at nearly full opacity; over the
    // other basket it just keeps following the finger.
    if (!isWhite(chosen_) && idiom::dropHits(c, colouredTarget_) && c->getOpacity() >= 251) {
        ++colouredCount_;
        sortInto(c, {824, 158});
    } else if (isWhite(chosen_) && idiom::dropHits(c, whiteTarget_) && c->getOpacity() >= 251) {
        ++whiteCount_;
        sortInto(c, {460, 149});
    }
    // Five and five means all ten carry the tag, so pickToSort finds nothing more, holding_ stays
    // 0 and this test is not reached again before step 2.
    if (colouredCount_ == 5 && whiteCount_ == 5) endSorting();
}

void LaundryView::sortInto(Sprite* c, Vec2 place) {
    c->setTag(kSorted);
    c->setPosition(P(place));
    idiom::markUsed(c);
    // 15 lies between the basket at 13 and its front at 18, so the cloth appears inside.
    c->setLocalZOrder(15);
    holding_ = 0;
    aim({245, 158}, {235, 158}, 180);
}

// The coloured basket and its clothes leave to the right; the white one moves to the machine.
void LaundryView::endSorting() {
    placeParticle({489, 152});
    colouredBasket_->runAction(moveTo(kSortedAway, P(1333, 115)));
    colouredFront_->runAction(moveTo(kSortedAway, P(1333, 117)));
    whiteBasket_->runAction(moveTo(kSortedAway, P(670, 116)));
    whiteFront_->runAction(moveTo(kSortedAway, P(714, 126)));
    const Vec2 away[] = {{1333, 112}, {1333, 129}, {1333, 129}, {1333, 86}, {1333, 134}};  // 2, 4, .. 10
    // Entry k belongs to cloth 2k + 2: k = 2 sends cloth 6 to (1333, 129). The white loop below
    // uses 2k + 1, so k = 3 is cloth 7.
    for (int k = 0; k < 5; ++k) cloth(2 * k + 2)->runAction(moveTo(kSortedAway, P(away[k])));
    const Vec2 basket[] = {{710, 150}, {710, 145}, {710, 123}, {710, 154}};  // 1, 3, 5, 7
    for (int k = 0; k < 4; ++k) cloth(2 * k + 1)->runAction(moveTo(kSortedAway, P(basket[k])));
    // The fifth white cloth also carries the step change. Its move takes as long as the others, so
    // step 2 begins once the basket and clothes are in place.
    cloth(9)->runAction(sequence({
        moveTo(kSortedAway, P(710, 116)),
        callFunc([this] {
            aim({522, 175}, {532, 175}, 360);
            step_ = 2;
        }),
    }));
    // sortInto marked these as used; they go back to full opacity because step 2 handles them
    // again.
    for (int i = 1; i <= 9; i += 2) cloth(i)->setOpacity(255);
    // Overrides the hint sortInto has just aimed at the heap; the hand is aimed again when cloth 9
    // arrives.
    idiom::hideHand(hand_);
}

// ---- Step 2: the white clothes to the mother's hands

void LaundryView::pickToLoad(Vec2 t) {
    for (int i = 1; i <= 10; ++i) {
        Sprite* c = cloth(i);
        // The tag is no use here, since every cloth has it by now. As in step 1, the last match in
        // the loop wins.
        if (!idiom::tapHits(c, t) || !idiom::pickable(c)) continue;
        holding_ = 1;
        chosen_ = i;
        if (isWhite(i)) aim({596, 412}, {606, 412}, 360);
    }
}

void LaundryView::dragToLoad(Vec2 t) {
    Sprite* c = cloth(chosen_);
    c->setPosition(t);
    c->setLocalZOrder(19);
    if (!isWhite(chosen_) || !idiom::dropHits(c, handsTarget_)) return;
    // Must be raised before hand_anim, which reads the count to choose its hint.
    ++machineCount_;
    c->setPosition(P(749, 421));
    idiom::markUsed(c);
    holding_ = 0;
    hand_anim();
    if (machineCount_ > 4) {
        placeParticle({489, 152});
        for (int i = 1; i <= 9; i += 2) idiom::markUsed(cloth(i), 241);
        // The background sprite serves as a timer; step 4 opens 0.2 s after the fifth cloth.
        backgroundSprite()->runAction(sequence({delay(0.2f), callFunc([this] { step_ = 4; })}));
    }
}

void LaundryView::hand_anim() {
    handAnim_ = Animation::create(
        {"Anim_hand1.png", "Anim_hand2.png", "Anim_hand3.png", "Anim_hand4.png", "Anim_hand5.png", "Anim_hand1.png"},
        0.3f);
    motherHand_->runAction(animate(handAnim_.get()));
    Sprite* c = cloth(chosen_);  // the closure keeps this cloth, whatever is picked next
    c->setLocalZOrder(19);
    // Starts from (749, 421), where dragToLoad put the cloth, and takes 0.3 + 0.3 + 0.3 = 0.9 s to
    // reach the machine.
    c->runAction(sequence({
        delay(0.3f),
        moveTo(0.3f, P(791, 448)),
        moveTo(0.3f, P(539, 389)),
        callFunc([c] { c->setLocalZOrder(1); }),  // behind the machine body
    }));
    aim({452, 168}, {462, 168}, 360);
    // After the fifth cloth this replaces the hint just set at the basket with one at the
    // detergent.
    if (machineCount_ > 4) aim({245, 370}, {235, 370}, 180);
}

// ---- Steps 4 and 5: the detergent and the bottle

// A hidden item (on its way back to the table) does not react.
void LaundryView::pickPour(const PourStep& s, Vec2 t) {
    Sprite* item = this->*s.item;
    if (!idiom::tapHits(item, t) || !item->isVisible()) return;
    item->setLocalZOrder(21);
    aim({603, 392}, {613, 392}, 360);
    holding_ = 1;
}

void LaundryView::dragPour(const PourStep& s, Vec2 t) {
    Sprite* item = this->*s.item;
    item->setPosition(t);
    if (!idiom::dropHits(item, handsTarget_)) {
        aim({603, 392}, {613, 392}, 360);
        return;
    }
    // Cleared before the pour starts, so further finger moves can't start a second one.
    holding_ = 0;
    motherHand_->setVisible(false);
    (this->*s.pour)();
    // Runs alongside the pour film. The callbacks hold s by reference after this method has
    // returned, so a PourStep must outlive the action, as the two static rows do.
    item->runAction(sequence({
        hide(),
        callFunc([this, &s, item] { item->setPosition(P(s.home)); }),
        delay(s.rest),
        show(),
        callFunc([this, &s, item] {
            aim(s.nextHint, s.nextWiggle, s.nextRotation);
            step_ = s.nextStep;
            item->setLocalZOrder(0);
        }),
    }));
}

// Only a release inside the item's box sends it back.
void LaundryView::releasePour(const PourStep& s, Vec2 t) {
    Sprite* item = this->*s.item;
    if (!idiom::tapHits(item, t)) return;
    holding_ = 0;
    item->setPosition(P(s.home));
    // The pick raised the item to 21. A missed detergent drops to 0 again, while a missed bottle
    // stays at 21 until its delivery resets it.
    item->setLocalZOrder(s.zAfterRelease);
    aim(s.backHint, s.backWiggle, s.backRotation);
}

void LaundryView::detr_anim() {
    detrAnim_ = Animation::create(idiom::numbered("detergent_anim%d.png", 1, 4), 0.4f);
    detergentPour_->runAction(sequence({
        show(),
        animate(detrAnim_.get()),
        hide(),
        callFunc([this] {
            // dragPour hid the mother's hand so the pouring sprite could stand in for it; it
            // returns when the film ends.
            motherHand_->setVisible(true);
            placeParticle({587, 431});
        }),
    }));
    idiom::hideHand(hand_);
}

void LaundryView::botl_anim() {
    botlAnim_ = Animation::create(idiom::numbered("botl_anim%d.png", 1, 3), 0.4f);
    bottlePour_->runAction(sequence({
        show(),
        animate(botlAnim_.get()),
        hide(),
        callFunc([this] {
            motherHand_->setVisible(true);
            placeParticle({587, 431});
        }),
    }));
    // The hint stays away until dragPour's last callback aims it at the switch.
    idiom::hideHand(hand_);
}

// ---- Step 6: the switch runs the machine and the timer

void LaundryView::tapSwitch(Vec2 t) {
    if (!idiom::tapHits(switch_, t) || !idiom::pickable(switch_)) return;
    idiom::hideHand(hand_);
    washingMachine_anim();
    clock_anim();
    // Together with the pickable test above, this stops a second tap from restarting the machine;
    // step_ stays 6.
    idiom::markUsed(switch_);
    backgroundSprite()->runAction(sequence({
        // Counted from the tap and independent of the drum's film, which runs on its own sprite.
        delay(4),
        callFunc([this] {
            timer_->setVisible(false);
            switch_->setTexture("off.png");
        }),
    }));
}

void LaundryView::washingMachine_anim() {
    machineAnim_ = Animation::create(
        {"washing_anim1.png", "washing_anim2.png", "washing_anim3.png", "washing_anim4.png", "washing_anim1.png",
         "washing_anim2.png", "washing_anim3.png", "washing_anim4.png", "washing_anim4.png", "washing_anim1.png",
         "washing_anim2.png", "washing_anim3.png", "washing_anim4.png", "washing_anim5.png"},
        0.2f);
    // The first callback shows the timer and turns the switch on before the drum's frames begin.
    drum_->runAction(sequence({
        callFunc([this] {
            timer_->setVisible(true);
            switch_->setTexture("on.png");
        }),
        animate(machineAnim_.get()),
        callFunc([this] { placeParticle({587, 431}); }),
    }));
    idiom::hideHand(hand_);
}

void LaundryView::clock_anim() {
    // Plays on timer_ itself, so its frames are seen only while washingMachine_anim and tapSwitch
    // keep that sprite visible.
    clockAnim_ = Animation::create(idiom::numbered("clock%d.png", 1, 10), 0.3f);
    timer_->runAction(animate(clockAnim_.get()));
}
