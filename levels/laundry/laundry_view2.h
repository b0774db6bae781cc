#pragma once
#include "shell/level_frame.h"

// Level 11. Its own content is not built yet: it shows its background and the overlay.
class LaundryView2 : public LevelView {
public:
    LaundryView2() : LevelView(11) {}
    static engine::Scene* createScene() { return createLevelSceneOf<LaundryView2>(); }
    static LaundryView2* create() { return createLevel<LaundryView2>(); }

protected:
    void buildContent() override { addBackground(); }
};
