#pragma once
#include "shell/level_frame.h"

// Level 6. Its own content is not built yet: it shows its background and the overlay.
class MakeupView : public LevelView {
public:
    MakeupView() : LevelView(6) {}
    static engine::Scene* createScene() { return createLevelSceneOf<MakeupView>(); }
    static MakeupView* create() { return createLevel<MakeupView>(); }

protected:
    void buildContent() override { addBackground(); }
};
