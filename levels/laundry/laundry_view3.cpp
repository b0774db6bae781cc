#include "levels/laundry/laundry_view3.h"

#include "shell/idioms.h"

using namespace engine;
using shell::hidden;

// After the frame's background "lvl12_bg.png" at (512,384), z 0, scaled (POSX, POSY).
const LaundryView3::Placement LaundryView3::kLayoutTop[] = {
    // sprite                      image                 place       z   scale         at start
    {&LaundryView3::behindArm_,   "behind_hand.png",    {305, 392}, 0},
    {&LaundryView3::ironingHand_, "iron_hand1.png",     {278, 424}, 9, {1, 1},       hidden},
    {&LaundryView3::desk_,        "iron_desk.png",      {504, 135}, 3, {1.4f, 1.4f}},
    {&LaundryView3::hand_,        "handd.png",          {601, 556}, 19, {0.6f, 0.6f}},
    {&LaundryView3::girl_,        "iron_character.png", {462, 381}, 2},
    {&LaundryView3::face_,        "FACE_lvl12.png",     {461, 593}, 2},
};
// Thumbnails 1..5 (z 8..4) and board dresses 1..5 (z 4, hidden) come between these tables.
const LaundryView3::Placement LaundryView3::kLayoutBottom[] = {
    {&LaundryView3::iron_,        "iron2.png",            {934, 270}, 4},
    {&LaundryView3::boardTarget_, "transparentDummy.png", {403, 240}, 15},  // see-through
};

// Home slots of the thumbnails; room for 7, 1..5 used.
const Vec2 LaundryView3::kHome[8] = {{}, {726, 600}, {790, 561}, {854, 597}, {916, 607}, {988, 586}, {}, {}};

// ---- Scene

void LaundryView3::buildContent() {
    addBackground();
    lay(kLayoutTop, this);
    ironingHand_->setAnchorPoint({0.1f, 1});
    for (int k = 1; k <= 5; ++k)
        thumbs_[size_t(k)] = shell::addSprite(this, format("dress_thumb%d.png", k), P(kHome[k]), 9 - k);
    for (int k = 1; k <= 5; ++k) {
        boardDresses_[size_t(k)] = shell::addSprite(this, format("dress%d_use.png", k), P(409, 220), 4);
        boardDress(k)->setVisible(false);
    }
    lay(kLayoutBottom, this);

    // Shown from the start, at rotation 0: the re-aim without its stop, hide and turn.
    idiom::HandAim first = idiom::handAim(P(601, 556), P(611, 556));
    first.stopFirst = false;
    idiom::reaim(hand_, first);
    step_ = 1;
}

void LaundryView3::aim(Vec2 a, Vec2 b) { idiom::reaim(hand_, idiom::handAim(P(a), P(b))); }

void LaundryView3::aimAtDue(int k) {
    static const Vec2 at[6][2] = {
        {},
        {{601, 556}, {611, 556}},
        {{701, 581}, {711, 581}},
        {{751, 581}, {761, 581}},
        {{771, 581}, {781, 581}},
        {{801, 581}, {811, 581}},
    };
    if (due(k)) aim(at[k][0], at[k][1]);
}

std::string LaundryView3::stateLine() const {
    return format("step=%d holding=%d dress=%d fold=%d", step_, holding_, currentDress_, foldPhase_);
}

// ---- Touch routing: the pick of the due thumbnail, then the fold test, on every touch

// A thumbnail left hidden on the board (its dress being ironed or folded) does not react.
void LaundryView3::touchBegan(Vec2 t) {
    const int k = step_;
    if (due(k) && idiom::tapHits(thumbnail(k), t) && thumbnail(k)->isVisible()) {
        currentDress_ = k;
        aim({275, 236}, {285, 236});
        holding_ = 1;
    }
    fold(t);
}

void LaundryView3::touchMoved(Vec2 t) {
    if (!holding_ || !due(step_)) return;
    Sprite* thumb = thumbnail(step_);
    thumb->setPosition(t);
    if (idiom::tapHits(thumb, t)) aim({275, 236}, {285, 236});
}

void LaundryView3::touchEnded(Vec2) {
    if (!holding_ || !due(step_)) return;
    const int k = step_;
    holding_ = 0;
    if (idiom::dropHits(thumbnail(k), boardTarget_)) {
        iron_->setVisible(false);
        idiom::hideHand(hand_);
        after_iron();
    } else {
        thumbnail(k)->setPosition(P(kHome[k]));
        aimAtDue(k);
    }
}

// ---- Ironing: 6.1 s on the board, then 0.5 s to the folding place

void LaundryView3::after_iron() {
    const int c = currentDress_;
    idiom::hideHand(hand_);
    thumbnail(c)->setVisible(false);
    boardDress(c)->setVisible(true);
    boardDress(c)->runAction(sequence({
        callFunc([this] { iron_apply_animation(); }),
        delay(6.1f),
        moveTo(0.5f, P(165, 221)),
        callFunc([this] { common_handindicatin(); }),
    }));
}

void LaundryView3::iron_apply_animation() {
    ironingHand_->runAction(repeat(sequence({rotateTo(1, -10), rotateTo(1, 0)}), 3));
    backgroundSprite()->runAction(sequence({
        callFunc([this] {
            behindArm_->setVisible(false);
            ironingHand_->setVisible(true);
        }),
        delay(6),
        callFunc([this] {
            behindArm_->setVisible(true);
            ironingHand_->setVisible(false);
            iron_->setVisible(true);
        }),
    }));
}

// Takes effect on the next frame, through the hint hand's own call.
void LaundryView3::common_handindicatin() {
    hand_->runAction(callFunc([this] {
        idiom::reaim(hand_, idiom::handAim(P(199, 345), P(199, 335), 90));
        foldPhase_ = 1;
    }));
}

// ---- Folding: three taps on the ironed dress

void LaundryView3::fold(Vec2 t) {
    const int c = currentDress_;
    if (!due(c) || foldPhase_ == 0 || !idiom::tapHits(boardDress(c), t)) return;
    switch (foldPhase_) {
        case 1:
            boardDress(c)->setTexture(format("dress%d_use2.png", c));
            foldPhase_ = 2;
            break;
        case 2:
            boardDress(c)->setTexture(format("dress%d_use3.png", c));
            foldPhase_ = 3;
            break;
        case 3:
            boardDress(c)->runAction(sequence({
                callFunc([this, c] { boardDress(c)->setVisible(false); }),
                delay(0.4f),
                callFunc([this] { ++step_; }),
            }));
            foldPhase_ = 0;
            idiom::hideHand(hand_);
            hand_->setRotation(360);
            if (c < 5) {
                aimAtDue(c + 1);
            } else {
                girl_->setPosition(P(492, 311));
                girl_->setTexture("BODY_lvl12.png");
            }
            break;
    }
}
