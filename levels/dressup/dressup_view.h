#pragma once
// Level 1, a free dress-up: four groups of four thumbnails (tops, skirts, trousers, caps) put
// their garment on the standing character. Every touch runs the same four tests; there is no
// step counter and no end.
#include <string>

#include "engine/particles.h"
#include "shell/level_frame.h"

class DressupView : public LevelView {
public:
    DressupView() : LevelView(1) {}
    static engine::Scene* createScene() { return createLevelSceneOf<DressupView>(); }
    static DressupView* create() { return createLevel<DressupView>(); }

    // What is worn: "top=IMAGE skirt=IMAGE trousers=IMAGE cap=IMAGE shows=skirt|trousers".
    std::string stateLine() const override;

protected:
    void buildContent() override;
    void touchBegan(engine::Vec2 t) override;

private:
    // One single sprite of the layout table; scale 0: not seen.
    using Placement = shell::Placement<DressupView>;
    // One group of four numbered thumbnails.
    struct Group {
        engine::Sprite* (DressupView::*slots)[10];
        engine::Vec2 (DressupView::*places)[10];
        const char* thumbnail;  // numbered file name
        engine::Vec2 table[4];  // design coordinates of thumbnails 1..4
        int z;
    };
    // Skirt hit area k: its image (the size of the tap area) and place; z 15, hidden.
    struct SkirtArea {
        const char* image;
        engine::Vec2 place;
    };
    // What skirt hit area k puts on.
    struct SkirtFit {
        const char* image;
        engine::Vec2 place;
    };

    // sequence [scale 0.2 s to 0.9 x the scale average; scale 0.2 s to the scale average]
    void pulse(engine::Sprite* thumbnail);
    void wearSkirt(int k);
    void wearTrousers(int k);

    static const Placement kLayout[];
    static const SkirtArea kSkirtAreas[4];
    static const Group kGroups[];
    static const SkirtFit kSkirtFits[4];

    engine::Sprite* body_ = nullptr;
    engine::Sprite* face_ = nullptr;
    engine::Sprite* top_ = nullptr;       // the worn garment layers
    engine::Sprite* skirt_ = nullptr;
    engine::Sprite* trousers_ = nullptr;
    engine::Sprite* cap_ = nullptr;
    engine::Sprite* skirtAreas_[5] = {};  // hidden hit areas of the skirt thumbnails, 1..4
    engine::Sprite* tops_[10] = {};       // thumbnails, 1..4 used
    engine::Sprite* skirts_[10] = {};
    engine::Sprite* trousersThumbs_[10] = {};
    engine::Sprite* caps_[10] = {};
    engine::Vec2 topPlaces_[10];  // design coordinates, 1..4 used
    engine::Vec2 skirtPlaces_[10];
    engine::Vec2 trousersPlaces_[10];
    engine::Vec2 capPlaces_[10];
    engine::ParticleSystem* stars_ = nullptr;
};
