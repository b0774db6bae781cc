#pragma once
#include "shell/level_frame.h"

// Level 9. Its own content is not built yet: it shows its background and the overlay.
class FruitsView : public LevelView {
public:
    FruitsView() : LevelView(9) {}
    static engine::Scene* createScene() { return createLevelSceneOf<FruitsView>(); }
    static FruitsView* create() { return createLevel<FruitsView>(); }

protected:
    void buildContent() override { addBackground(); }
};
