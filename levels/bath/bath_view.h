#pragma once
#include "shell/level_frame.h"

// Level 5. Its own content is not built yet: it shows its background and the overlay.
class BathView : public LevelView {
public:
    BathView() : LevelView(5) {}
    static engine::Scene* createScene() { return createLevelSceneOf<BathView>(); }
    static BathView* create() { return createLevel<BathView>(); }

protected:
    void buildContent() override { addBackground(); }
};
