#pragma once
#include "shell/level_frame.h"

// Level 10. Its own content is not built yet: it shows its background and the overlay.
class LaundryView : public LevelView {
public:
    LaundryView() : LevelView(10) {}
    static engine::Scene* createScene() { return createLevelSceneOf<LaundryView>(); }
    static LaundryView* create() { return createLevel<LaundryView>(); }

protected:
    void buildContent() override { addBackground(); }
};
