#pragma once
#include "shell/level_frame.h"

// Level 2. Its own content is not built yet: it shows its background and the overlay.
class ShowerView : public LevelView {
public:
    ShowerView() : LevelView(2) {}
    static engine::Scene* createScene() { return createLevelSceneOf<ShowerView>(); }
    static ShowerView* create() { return createLevel<ShowerView>(); }

protected:
    void buildContent() override { addBackground(); }
};
