#include "levels/dressup/side_panel.h"

#include "engine/action.h"
#include "shell/idioms.h"
#include "shell/screen.h"

using namespace engine;
using namespace sidepanel;

namespace {

// Design coordinates, 1-based tables.
constexpr Vec2 kFacePlace{506, 604};
constexpr Vec2 kDressPlace{513, 258};
constexpr Vec2 kHandPlaces[4] = {{}, {743, 632}, {743, 436}, {743, 247}};
constexpr Vec2 kButtonPlaces[4] = {{}, {895, 641}, {895, 443}, {895, 251}};
constexpr Vec2 kSlots[6] = {{}, {77, 589}, {77, 484}, {77, 381}, {77, 274}, {77, 170}};
constexpr Vec2 kPanelClosed{-151, 378};
constexpr Vec2 kPanelOpen{86, 378};

constexpr int kFaceZ = 0, kDressZ = 5, kHandZ = 9, kButtonZ = 5, kApplyZ = 5;
constexpr int kPanelLayerZ = 4, kPanelZ = 5, kFirstColumnZ = 6, kColumnZ = 5;

constexpr float kHandScale = 0.7f;
constexpr float kHandWiggle = 10;    // units to the right and back
constexpr float kHandMove = 0.3f;    // each move, and the pause after each wiggle
constexpr int kHandWiggles = 3;
constexpr float kHandShrink = 0.1f;  // to nothing at 2.8 s
constexpr float kPanelSlide = 0.13f;
constexpr float kColumnSlide = 0.3f;

}  // namespace

std::string SidePanelView::stateLine() const {
    return format("category=%d thumbnail=%d", openCategory_, lastThumbnail_);
}

// ---- Scene

void SidePanelView::buildContent() {
    addBackground();
    face_ = addSprite("lvl5FACE.png", kFacePlace.x, kFacePlace.y, kFaceZ);
    if (design_.dress) dress_ = addSprite(design_.dress, kDressPlace.x, kDressPlace.y, kDressZ);

    for (int k = 1; k <= kCategories; ++k) {
        hands_[k] = addSprite("handd.png", kHandPlaces[k].x, kHandPlaces[k].y, kHandZ);
        hands_[k]->setScale(kHandScale);
    }
    for (int k = 1; k <= kCategories; ++k) startHintHand(hands_[k], kHandPlaces[k]);

    for (int k = 1; k <= kCategories; ++k)
        buttons_[k] = addSprite(format(design_.buttonImage, k), kButtonPlaces[k].x, kButtonPlaces[k].y, kButtonZ);

    for (int c : design_.applyOrder) {
        const Category& cat = category(c);
        apply_[c] = addSprite(format(cat.applyImage, 1), cat.applyPlace.x, cat.applyPlace.y, kApplyZ);
    }

    panelLayer_ = Layer::create();
    addChild(panelLayer_, kPanelLayerZ);
    panel_ = shell::addSprite(panelLayer_, "PENALlvl5.png", P(kPanelClosed), kPanelZ);
    panel_->setVisible(false);

    for (int c : design_.columnOrder) {
        const Category& cat = category(c);
        for (int k = 1; k <= kThumbnails; ++k) {
            Sprite* s = shell::addSprite(panelLayer_, format(cat.thumbImage, k), parked(k),
                                         c == 1 ? kFirstColumnZ : kColumnZ);
            s->setScale(cat.thumbScale);
            s->setVisible(cat.thumbShown);
            columns_[c][k] = s;
        }
    }
}

// Three wiggles beside the button, then shrunk to nothing; the later passes run unseen.
void SidePanelView::startHintHand(Sprite* hand, Vec2 place) {
    std::vector<Action*> pass;
    for (int i = 0; i < kHandWiggles; ++i) {
        pass.push_back(moveTo(kHandMove, P(place)));
        pass.push_back(moveTo(kHandMove, P(place.x + kHandWiggle, place.y)));
        pass.push_back(delay(kHandMove));
    }
    pass.push_back(scaleTo(kHandShrink, 0));
    hand->runAction(repeatForever(sequence(pass)));
}

Vec2 SidePanelView::parked(int k) const {
    Vec2 slot = P(kSlots[k]);
    return {-slot.x, slot.y};
}

// ---- Touch: every button and every thumbnail whose box contains the point acts.

void SidePanelView::touchBegan(Vec2 t) {
    for (int i = 1; i <= kCategories; ++i)
        if (idiom::tapHits(buttons_[i], t)) openCategoryTapped(i);
    for (int c = 1; c <= kCategories; ++c)
        for (int k = 1; k <= kThumbnails; ++k)
            if (idiom::tapHits(columns_[c][k], t)) thumbnailTapped(c, k);
}

// The panel slides in; the chosen column slides to its slots, the others to their parked places.
// Running moves are not stopped: moves at once on one thumbnail add up.
void SidePanelView::openCategoryTapped(int i) {
    if (design_.clickSound) shell::playEffect(design_.clickSound);
    panel_->runAction(sequence({show(), moveTo(kPanelSlide, P(kPanelOpen))}));
    openCategory_ = i;
    for (int k = 1; k <= kThumbnails; ++k) {
        columns_[i][k]->runAction(sequence({show(), moveTo(kColumnSlide, P(kSlots[k]))}));
        for (int c = 1; c <= kCategories; ++c)
            if (c != i) columns_[c][k]->runAction(sequence({show(), moveTo(kColumnSlide, parked(k))}));
    }
}

// The column, not the open category, decides which apply sprite changes.
void SidePanelView::thumbnailTapped(int c, int k) {
    const Category& cat = category(c);
    if (design_.clickSound) shell::playEffect(design_.clickSound);
    if (cat.fifthPlace) apply_[c]->setPosition(P(cat.applyPlace));
    lastThumbnail_ = k;
    apply_[c]->setTexture(format(cat.applyImage, k));
    if (cat.fifthPlace && k == 5) apply_[c]->setPosition(P(*cat.fifthPlace));
}
