/*
 * Plays a timed story with no input: buildContent lays out the sprites of all three stages at
 * once, hidden, transparent or in layers parked off screen, and then starts the timers. From there
 * control passes through delayed callbacks attached to sprites, where each stage hides the
 * previous one's nodes and swaps the background image. The chains share no clock signal, only
 * matching delays, so changing one duration means checking the others. The background's image name
 * doubles as the record of the current stage.
 */
#include "levels/hospital/laubur_pain_view.h"

using namespace engine;

using shell::hidden;
using shell::shown;

namespace {
// Where the two layers wait off screen and where they stop; raw, without the layout factors.
constexpr Vec2 kNurseLayerStart{1111, 11}, kNurseLayerEnd{111, 11};
constexpr Vec2 kAmbulanceLayerStart{-1111, 11}, kAmbulanceLayerEnd{655, 11};

constexpr const char* kHomeBackground = "lvl13_bg.png";
constexpr const char* kAmbulanceBackground = "LauburPainview2_Bg.png";
constexpr const char* kTheatreBackground = "lvl15_BG.png";
}  // namespace

// After the frame's background "lvl13_bg.png" at (512,384), z 0, scaled (POSX, POSY).
const LauburPainView::Placement LauburPainView::kHome[] = {
    // sprite                              image                    place       z  scale  at start
    {&LauburPainView::mother_,           "lvl13_characte1.png",   {523, 284}, 0, 1,     shown},
    {&LauburPainView::face_,             "face_lvl13.png",        {514, 491}, 0, 1,     shown},
    {&LauburPainView::leftHand_,         "left-hand_lvl13.png",   {568, 302}, 1, 1.5f,  shown},
    {&LauburPainView::rightHand_,        "right-hand_lvl13.png",  {383, 281}, 0, 1,     shown},
    {&LauburPainView::phone_,            "phone_tool.png",        {177, 306}, 0, 1.4f,  shown},
    {&LauburPainView::ambulancePicture_, "AMBULANCE.png",         {741, 635}, 0, 1,     hidden},
    {&LauburPainView::roadStrip_,        "road_strip.png",        {197, 94},  0, 1,     hidden},
    {&LauburPainView::door_,             "lvl14_door.png",        {949, 305}, 1, 1,     shown, 0},
};

// Places are relative to the nurse layer: with layout factors of 1, the body starts at x 394 +
// 1111 = 1505 and stops at 394 + 111 = 505.
const LauburPainView::Placement LauburPainView::kNurses[] = {
    {&LauburPainView::body_,         "lvl14_BODY.png", {394, 214}, 0, 1, shown},
    {&LauburPainView::bodyFace_,     "lvl14_FACE.png", {241, 328}, 0, 1, shown},
    {&LauburPainView::nurse_,        "nurse1.png",     {120, 343}, 0, 1, shown},
    {&LauburPainView::walkingNurse_, "nurse2.png",     {112, 161}, 0, 1, shown},
};

const LauburPainView::Placement LauburPainView::kAmbulance[] = {
    {&LauburPainView::tyre_,      "lvl14_tyre.png",      {660, 134}, 0, 1, shown},  // never turns
    {&LauburPainView::ambulance_, "lvl14_AMBULANCE.png", {619, 285}, 0, 1, shown},
};

// Hidden until inOperationroom, and the balloon for 5.2 s longer. The curtain also carries the 15
// s timer while hidden, so its actions must not be stopped before then.
const LauburPainView::Placement LauburPainView::kTheatre[] = {
    {&LauburPainView::clock_,      "lvl15_clk.png",    {561, 568}, 1, 1,    hidden},
    {&LauburPainView::hourHand_,   "lvl15_arrow1.png", {559, 551}, 1, 1,    hidden, 255, {0.5f, 0.4f}},
    {&LauburPainView::minuteHand_, "lvl15_arrow2.png", {567, 561}, 1, 1,    hidden, 255, {0.5f, 0.09f}},
    {&LauburPainView::curtain_,    "curtain1.png",     {269, 519}, 0, 1.3f, hidden},
    {&LauburPainView::balloon_,    "balloon.png",      {563, 421}, 0, 1.2f, hidden},
};

// ---- Scene

void LauburPainView::buildContent() {
    addBackground();
    lay(kHome, this);

    nurseLayer_ = Layer::create();
    nurseLayer_->setPosition(kNurseLayerStart);
    addChild(nurseLayer_, 0);
    lay(kNurses, nurseLayer_);

    ambulanceLayer_ = Layer::create();
    ambulanceLayer_->setPosition(kAmbulanceLayerStart);
    addChild(ambulanceLayer_, 0);
    lay(kAmbulance, ambulanceLayer_);

    lay(kTheatre, this);
    // Must come last: the story runs actions on sprites from several tables, including the
    // curtain, which the lay call just above creates.
    startStory();
}

std::string LauburPainView::stateLine() const {
    const std::string& bg = backgroundSprite()->imageName();
    // Any image other than the two later backgrounds counts as stage 1, so the result changes
    // exactly when inAmbulance and inOperationroom set their textures.
    return format("stage=%d", bg == kTheatreBackground ? 3 : bg == kAmbulanceBackground ? 2 : 1);
}

// ---- The four chains of the story, each run by a sprite that serves as its timer.

void LauburPainView::startStory() {
    // The pains: 9 x 1.4 s, until 12.6 s.
    mother_->runAction(repeat(sequence({
                                  callFunc([this] { mother_->setTexture("lvl13_characte2.png"); }),
                                  delay(0.7f),
                                  callFunc([this] { mother_->setTexture("lvl13_characte1.png"); }),
                                  delay(0.7f),
                              }),
                              9));

    // The hand to the phone (2.0 s), the ambulance picture (6.1 s), the call (6.9 s).
    rightHand_->runAction(sequence({
        delay(2),
        callFunc([this] {
            rightHand_->setPosition(P(395, 305));
            rightHand_->setTexture("right_hand2_lvl13.png");
        }),
        delay(4.1f),
        callFunc([this] { ambulancePicture_->setVisible(true); }),
        delay(0.8f),
        callFunc([this] {
            phone_->setVisible(false);
            rightHand_->setPosition(P(342, 390));
            rightHand_->setTexture("phone_use.png");
        }),
    }));

    // Both delays count from the start of the story, not from each other, so the ambulance stage
    // has 15 - 11 = 4 s for everything in it.
    door_->runAction(sequence({delay(11), callFunc([this] { inAmbulance(); })}));
    curtain_->runAction(sequence({delay(15), callFunc([this] { inOperationroom(); })}));
}

void LauburPainView::inAmbulance() {
    // The door is left out because it is still fully transparent and fades in once the ambulance
    // layer has arrived, at 12.0 s.
    for (Sprite* s : {mother_, face_, leftHand_, rightHand_, ambulancePicture_, phone_}) s->setVisible(false);
    backgroundSprite()->setTexture(kAmbulanceBackground);

    ambulanceLayer_->runAction(sequence({
        moveTo(1, kAmbulanceLayerEnd),
        callFunc([this] {
            roadStrip_->setVisible(true);
            door_->runAction(fadeTo(0.2f, 255));
        }),
    }));
    // Moves from 12.3 s to 14.7 s, 0.3 s before the operating room replaces this stage. The walk
    // cycle repeats forever, so it has to be stopped here.
    nurseLayer_->runAction(sequence({
        delay(1.3f),
        moveTo(2.4f, kNurseLayerEnd),
        callFunc([this] { walkingNurse_->stopAllActions(); }),  // on whatever frame it shows
    }));
    // Same 1.3 s as the layer's delay above, so that the steps begin with the movement; change the
    // two together.
    backgroundSprite()->runAction(sequence({delay(1.3f), callFunc([this] { nurse_Walking(); })}));
}

void LauburPainView::nurse_Walking() {
    // One cycle is 4 x 0.2 = 0.8 s, so the 2.4 s move spans three cycles.
    walking_ = Animation::create({"nurse2.png", "nurse3.png", "nurse4.png", "nurse2.png"}, 0.2f);
    walkingNurse_->runAction(repeatForever(animate(walking_.get())));
}

void LauburPainView::inOperationroom() {
    // Hiding the two layers takes their children along, so the nurses and the ambulance need no
    // entries of their own.
    for (Node* n : std::initializer_list<Node*>{ambulanceLayer_, nurseLayer_, door_, roadStrip_})
        n->setVisible(false);
    for (Sprite* s : {curtain_, clock_, hourHand_, minuteHand_}) s->setVisible(true);
    backgroundSprite()->setTexture(kTheatreBackground);

    backgroundSprite()->runAction(sequence({delay(0.5f), callFunc([this] { clockAnimation(); })}));
    // The clock vanishes by shrinking to scale 0 from 20.1 s to 20.2 s, which is why the callback
    // hides only the hands and curtain.
    clock_->runAction(sequence({
        delay(5.1f),
        scaleTo(0.1f, 0),
        callFunc([this] {
            hourHand_->setVisible(false);
            minuteHand_->setVisible(false);
            curtain_->setVisible(false);
            balloon_->setVisible(true);
        }),
    }));
    // Starts with the clock's shrinking, so the first 0.1 s of the jump is unseen; it ends at 15 +
    // 5.1 + 3 = 23.1 s.
    balloon_->runAction(sequence({delay(5.1f), jumpTo(3, P(563, 431), 5, 2)}));
}

void LauburPainView::clockAnimation() {
    // The 30 and 360 degrees keep a clock's 1:12 ratio, one hour in 5 s. The hands are hidden 4.7
    // s into the turn, before it completes.
    hourHand_->runAction(rotateBy(5, 30));
    minuteHand_->runAction(rotateBy(5, 360));
}
