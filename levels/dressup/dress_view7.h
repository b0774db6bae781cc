#pragma once
#include "shell/level_frame.h"

// Level 7. Its own content is not built yet: it shows its background and the overlay.
class DressView7 : public LevelView {
public:
    DressView7() : LevelView(7) {}
    static engine::Scene* createScene() { return createLevelSceneOf<DressView7>(); }
    static DressView7* create() { return createLevel<DressView7>(); }

protected:
    void buildContent() override { addBackground(); }
};
