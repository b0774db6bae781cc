#pragma once
#include "shell/level_frame.h"

// Level 4. Its own content is not built yet: it shows its background and the overlay.
class DressupView4 : public LevelView {
public:
    DressupView4() : LevelView(4) {}
    static engine::Scene* createScene() { return createLevelSceneOf<DressupView4>(); }
    static DressupView4* create() { return createLevel<DressupView4>(); }

protected:
    void buildContent() override { addBackground(); }
};
