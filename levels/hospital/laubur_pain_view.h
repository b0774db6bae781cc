#pragma once
#include "shell/level_frame.h"

// Level 13. Its own content is not built yet: it shows its background and the overlay.
class LauburPainView : public LevelView {
public:
    LauburPainView() : LevelView(13) {}
    static engine::Scene* createScene() { return createLevelSceneOf<LauburPainView>(); }
    static LauburPainView* create() { return createLevel<LauburPainView>(); }

protected:
    void buildContent() override { addBackground(); }
};
