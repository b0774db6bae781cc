#pragma once
// Level 4, the dress choice: three thumbnails on the right swap the worn dress. The eyelids
// blink every 1.8 s, and three hint hands wiggle once beside the thumbnails at the start.
#include <string>

#include "shell/level_frame.h"

class DressupView4 : public LevelView {
public:
    DressupView4() : LevelView(4) {}
    static engine::Scene* createScene() { return createLevelSceneOf<DressupView4>(); }
    static DressupView4* create() { return createLevel<DressupView4>(); }

    // "dress=IMAGE"
    std::string stateLine() const override;

protected:
    void buildContent() override;
    void touchBegan(engine::Vec2 t) override;

private:
    using Placement = shell::Placement<DressupView4>;

    // Once: show, two wiggles of 10 units to the right in 1.8 s, hide.
    void wiggleOnce(engine::Sprite* hand, engine::Vec2 place);

    static const Placement kLayout[];

    engine::Vec2 thumbPlaces_[5];  // design coordinates, 1..3 used
    engine::Vec2 handPlaces_[5];
    engine::Sprite* body_ = nullptr;
    engine::Sprite* handLayer_ = nullptr;
    engine::Sprite* blink_ = nullptr;
    engine::Sprite* thumbs_[5] = {};  // 1..3
    engine::Sprite* dress_ = nullptr;
    engine::Sprite* face_ = nullptr;
    engine::Sprite* hands_[5] = {};  // the hint hands, 1..3
};
