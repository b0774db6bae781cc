#pragma once
// The side-panel design of levels 6 and 7: three category buttons at the right edge; a tap on
// one slides a panel in from the left edge with that category's column of five thumbnails, and
// a tap on a thumbnail changes its category's apply sprite on the character. Free play: no step
// counter, no holding flag, no end. Each level supplies only a `sidepanel::Design`.
#include <array>
#include <optional>
#include <string>

#include "engine/sprite.h"
#include "shell/level_frame.h"

namespace sidepanel {

inline constexpr int kCategories = 3;
inline constexpr int kThumbnails = 5;

// One category: its apply sprite and its column of thumbnails.
struct Category {
    const char* applyImage;   // "%d" = 1..5: the image that thumbnail k puts on; 1 at start
    engine::Vec2 applyPlace;  // design coordinates
    const char* thumbImage;   // "%d" = 1..5
    float thumbScale = 1;
    bool thumbShown = true;   // at start
    // Where the apply sprite stands with image 5, when elsewhere; the sprite is then put back at
    // its place before every change of this category.
    std::optional<engine::Vec2> fifthPlace = std::nullopt;
};

// Everything in which the levels differ.
struct Design {
    const char* dress;                              // z 5, after the face; nullptr: none
    const char* buttonImage;                        // "%d" = 1..3
    std::array<Category, kCategories> categories;   // categories 1 to 3
    std::array<int, kCategories> applyOrder;        // categories in the order their apply sprites are added
    std::array<int, kCategories> columnOrder;       // categories in the order their columns are created
    const char* clickSound;                         // first of all on every hit; nullptr: silent
};

}  // namespace sidepanel

class SidePanelView : public LevelView {
public:
    // "category=N thumbnail=N": the open category (0 before the first tap), the last thumbnail.
    std::string stateLine() const override;

    int openCategory() const { return openCategory_; }
    int lastThumbnail() const { return lastThumbnail_; }
    // 1-based, as the level keeps them.
    engine::Sprite* categoryButton(int i) const { return buttons_[i]; }
    engine::Sprite* hintHand(int i) const { return hands_[i]; }
    engine::Sprite* applySprite(int category) const { return apply_[category]; }
    engine::Sprite* thumbnail(int category, int k) const { return columns_[category][k]; }
    engine::Layer* panelLayer() const { return panelLayer_; }
    engine::Sprite* panelSprite() const { return panel_; }

protected:
    SidePanelView(int levelNumber, const sidepanel::Design& design)
        : LevelView(levelNumber), design_(design) {}

    void buildContent() override;
    void touchBegan(engine::Vec2 t) override;

private:
    const sidepanel::Category& category(int i) const { return design_.categories[size_t(i - 1)]; }
    void startHintHand(engine::Sprite* hand, engine::Vec2 place);
    void openCategoryTapped(int i);
    void thumbnailTapped(int category, int k);
    engine::Vec2 parked(int k) const;  // the slot mirrored left of the screen's edge

    const sidepanel::Design& design_;
    engine::Sprite* face_ = nullptr;
    engine::Sprite* dress_ = nullptr;
    std::array<engine::Sprite*, 4> hands_{};
    std::array<engine::Sprite*, 4> buttons_{};
    std::array<engine::Sprite*, 4> apply_{};
    engine::Layer* panelLayer_ = nullptr;
    engine::Sprite* panel_ = nullptr;
    std::array<std::array<engine::Sprite*, 6>, 4> columns_{};
    int openCategory_ = 0;
    int lastThumbnail_ = 0;
};
