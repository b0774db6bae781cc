/*
 * Shows a figure whose dress follows the tapped thumbnail. buildContent lays the figure, starts
 * the endless blink and the single wiggle of the hint hands, then adds thumbnails and dress; after
 * that touchBegan only swaps the dress texture, which stateLine reports.
 */
#include "levels/dressup/dressup_view4.h"

#include "engine/action.h"
#include "levels/dressup/dressup_common.h"

using namespace engine;

namespace {
constexpr Vec2 kThumbPlaces[] = {{922, 573}, {920, 435}, {924, 314}};
// Each hand rests 80 to 84 units left of its thumbnail and 3 lower: 840 against 922 and 570
// against 573 for the first.
constexpr Vec2 kHandPlaces[] = {{840, 570}, {840, 432}, {840, 311}};
constexpr Vec2 kDressPlace{576, 319};
constexpr int kHandZ = 5;
constexpr float kHandScale = 0.6f;
const char* const kDresses[] = {"dresslvl41.png", "dresslvl42.png", "dresslvl43.png"};
}  // namespace

// After the frame's background "lvl4_bg.png" at z 0.
const DressupView4::Placement DressupView4::kLayout[] = {
    {&DressupView4::body_,      "body4.png",  {607, 306}, 0},
    {&DressupView4::handLayer_, "HAND4.png",  {606, 351}, 3},
    {&DressupView4::blink_,     "blink4.png", {607, 351}, 1},
    {&DressupView4::face_,      "FACE4.png",  {611, 324}, 0},
};

void DressupView4::buildContent() {
    addBackground();
    lay(kLayout, this);
    blink_->runAction(repeatForever(sequence({delay(1.5f), blink(0.3f, 1)})));

    for (int k = 1; k <= 3; ++k) handPlaces_[k] = kHandPlaces[k - 1];
    for (int k = 1; k <= 3; ++k) {
        hands_[k] = addSprite("handd.png", handPlaces_[k].x, handPlaces_[k].y, kHandZ);
        hands_[k]->setScale(kHandScale);
        hands_[k]->setVisible(false);
    }
    for (int k = 1; k <= 3; ++k) wiggleOnce(hands_[k], handPlaces_[k]);

    dressup::addNumbered(this, "dressthumblvl4%d.png", kThumbPlaces, thumbPlaces_, thumbs_, 0, {POSX, POSY});
    // z 0 also keeps the dress below the eyelids at z 1 and the hand layer at z 3.
    dress_ = addSprite(kDresses[0], kDressPlace.x, kDressPlace.y, 0);  // above the body and the face
}

// The hands are created hidden, so show() must open the chain; hide() ends it. The first hand
// moves between x 840 and x 850.
void DressupView4::wiggleOnce(Sprite* hand, Vec2 place) {
    const Vec2 rest = P(place), out = P(place.x + 10, place.y);
    hand->runAction(sequence({show(), moveTo(0.3f, out), moveTo(0.3f, rest), delay(0.3f), moveTo(0.3f, out),
                              moveTo(0.3f, rest), delay(0.3f), hide()}));
}

std::string DressupView4::stateLine() const { return format("dress=%s", dress_->imageName().c_str()); }

// Only the first thumbnail whose box holds the point; the dress keeps its place.
void DressupView4::touchBegan(Vec2 t) {
    if (int k = dressup::firstHit(thumbs_, 3, t)) {
        dressup::playClick();
        dress_->setTexture(kDresses[k - 1]);
    }
}
