#pragma once
#include "shell/level_frame.h"

// Level 3. Its own content is not built yet: it shows its background and the overlay.
class SteamView : public LevelView {
public:
    SteamView() : LevelView(3) {}
    static engine::Scene* createScene() { return createLevelSceneOf<SteamView>(); }
    static SteamView* create() { return createLevel<SteamView>(); }

protected:
    void buildContent() override { addBackground(); }
};
