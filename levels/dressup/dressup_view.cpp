/*
 * Shows a character and changes its clothes when a thumbnail is tapped. buildContent makes the
 * worn garments, the hidden skirt areas and the thumbnails; touchBegan tests a touch against each
 * group and swaps the texture of the garment that was hit. Skirt and trousers exclude each other
 * through scale: wearSkirt and wearTrousers set the other one to 0, and stateLine reads the
 * skirt's scale to tell which is seen.
 */
#include "levels/dressup/dressup_view.h"

#include "engine/action.h"
#include "levels/dressup/dressup_common.h"
#include "shell/idioms.h"

using namespace engine;

using shell::hidden;
using shell::shown;

// After the stars at (384,512), z 1, and the frame's background "lvl1_bg.png" at z 0.
const DressupView::Placement DressupView::kLayout[] = {
    // sprite                  image          place       z   scale  at start
    {&DressupView::body_,     "body.png",    {331, 332},  1, 1,     shown},
    {&DressupView::face_,     "FACE.png",    {359, 598},  4, 1,     shown},
    {&DressupView::top_,      "top1.png",    {374, 442},  4, 1,     shown},
    {&DressupView::skirt_,    "bottom1.png", {373, 351},  2, 1,     shown},
    {&DressupView::trousers_, "pent1.png",   {374, 290},  2, 0,     shown},
    {&DressupView::cap_,      "cap1.png",    {353, 655}, 15, 1,     shown},
};

const DressupView::SkirtArea DressupView::kSkirtAreas[4] = {
    {"skirtDummy1.png", {733, 615}},
    {"skirtDummy2.png", {795, 610}},
    {"skirtDummy3.png", {871, 614}},
    {"skirtDummy4.png", {970, 566}},
};

const DressupView::Group DressupView::kGroups[] = {
    {&DressupView::tops_, &DressupView::topPlaces_, "topDemo%d.png",
     {{137, 440}, {72, 387}, {144, 334}, {84, 276}}, 1},
    {&DressupView::skirts_, &DressupView::skirtPlaces_, "BottomDemo%d.png",
     {{779, 620}, {816, 633}, {885, 599}, {960, 583}}, 1},
    {&DressupView::trousersThumbs_, &DressupView::trousersPlaces_, "pentDemo%d.png",
     {{840, 457}, {968, 391}, {820, 395}, {930, 316}}, 1},
    {&DressupView::caps_, &DressupView::capPlaces_, "capDemo%d.png",
     {{484, 717}, {533, 647}, {456, 605}, {547, 557}}, 2},
};

// Skirts 2 and 3 need a place of their own, so wearSkirt moves the sprite along with the texture;
// without the move bottom2.png would stay at the place of the skirt worn before.
const DressupView::SkirtFit DressupView::kSkirtFits[4] = {
    {"bottom1.png", {373, 351}},
    {"bottom2.png", {359, 376}},
    {"bottom3.png", {376, 355}},
    {"bottom4.png", {373, 351}},
};

// ---- Scene

void DressupView::buildContent() {
    // The stars share z 1 with the body and are added first, so the body is drawn over them.
    stars_ = ParticleSystem::create("flash_map_star.plist");
    addChild(stars_, 1);
    stars_->setPosition(P(384, 512));
    stars_->setDuration(-1);

    addBackground();
    lay(kLayout, this);
    for (int k = 1; k <= 4; ++k) {
        const SkirtArea& a = kSkirtAreas[k - 1];
        skirtAreas_[k] = addSprite(a.image, a.place.x, a.place.y, 15);
        skirtAreas_[k]->setVisible(hidden);
    }
    for (const Group& g : kGroups)
        dressup::addNumbered(this, g.thumbnail, g.table, this->*g.places, this->*g.slots, g.z, {POSX, POSY});
}

std::string DressupView::stateLine() const {
    return format("top=%s skirt=%s trousers=%s cap=%s shows=%s", top_->imageName().c_str(),
                  skirt_->imageName().c_str(), trousers_->imageName().c_str(), cap_->imageName().c_str(),
                  skirt_->getScaleX() != 0 ? "skirt" : "trousers");
}

// ---- Touch: four groups in a fixed order, no early exit between them.

void DressupView::touchBegan(Vec2 t) {
    // No break after a hit: where two boxes overlap, both thumbnails pulse and click, and the
    // higher k decides the texture, since it is set last.
    for (int k = 1; k <= 4; ++k) {
        if (!idiom::tapHits(tops_[k], t)) continue;
        top_->setTexture(format("top%d.png", k));
        pulse(tops_[k]);
        dressup::playClick();
    }
    // Only the first hit area that holds the point; the skirt thumbnails' own boxes are never tested.
    if (int k = dressup::firstHit(skirtAreas_, 4, t)) wearSkirt(k);
    for (int k = 1; k <= 4; ++k)
        if (idiom::tapHits(trousersThumbs_[k], t)) wearTrousers(k);
    for (int k = 1; k <= 4; ++k) {
        if (!idiom::tapHits(caps_[k], t)) continue;
        cap_->setTexture(format("cap%d.png", k));
        pulse(caps_[k]);
        dressup::playClick();
    }
}

// k runs from 1 and the table from 0: area 2 reads kSkirtFits[1], which puts bottom2.png at (359,
// 376).
void DressupView::wearSkirt(int k) {
    const SkirtFit& fit = kSkirtFits[k - 1];
    skirt_->setTexture(fit.image);
    skirt_->setPosition(P(fit.place));
    pulse(skirts_[k]);
    trousers_->setScale(0);
    skirt_->setScale(POSX, POSY);
    dressup::playClick();
}

// No setPosition here: the place from kLayout, (374, 290), serves all four trousers.
void DressupView::wearTrousers(int k) {
    trousers_->setTexture(format("pent%d.png", k));
    pulse(trousersThumbs_[k]);
    trousers_->setScale(POSX, POSY);
    skirt_->setScale(0);
    dressup::playClick();
}

// Both targets are absolute scales, so a thumbnail tapped many times does not shrink further with
// each tap.
void DressupView::pulse(Sprite* thumbnail) {
    thumbnail->runAction(sequence({scaleTo(0.2f, 0.9f * scaleAvg), scaleTo(0.2f, scaleAvg)}));
}
