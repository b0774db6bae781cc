#pragma once
#include "shell/level_frame.h"

// Level 12. Its own content is not built yet: it shows its background and the overlay.
class LaundryView3 : public LevelView {
public:
    LaundryView3() : LevelView(12) {}
    static engine::Scene* createScene() { return createLevelSceneOf<LaundryView3>(); }
    static LaundryView3* create() { return createLevel<LaundryView3>(); }

protected:
    void buildContent() override { addBackground(); }
};
