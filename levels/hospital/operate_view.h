#pragma once
#include "shell/level_frame.h"

// Level 14. Its own content is not built yet: it shows its background and the overlay.
class OperateView : public LevelView {
public:
    OperateView() : LevelView(14) {}
    static engine::Scene* createScene() { return createLevelSceneOf<OperateView>(); }
    static OperateView* create() { return createLevel<OperateView>(); }

protected:
    void buildContent() override { addBackground(); }
};
