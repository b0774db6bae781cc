#pragma once
#include "shell/level_frame.h"

// Level 8. Its own content is not built yet: it shows its background and the overlay.
class ChechupView8 : public LevelView {
public:
    ChechupView8() : LevelView(8) {}
    static engine::Scene* createScene() { return createLevelSceneOf<ChechupView8>(); }
    static ChechupView8* create() { return createLevel<ChechupView8>(); }

protected:
    void buildContent() override { addBackground(); }
};
