#pragma once
#include "shell/level_frame.h"

// Level 1. Its own content is not built yet: it shows its background and the overlay.
class DressupView : public LevelView {
public:
    DressupView() : LevelView(1) {}
    static engine::Scene* createScene() { return createLevelSceneOf<DressupView>(); }
    static DressupView* create() { return createLevel<DressupView>(); }

protected:
    void buildContent() override { addBackground(); }
};
