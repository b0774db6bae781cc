#pragma once
// Level 7, the third outfit: tops, bracelets and bottoms from the side panel, a click per hit.
#include "levels/dressup/side_panel.h"

class DressView7 : public SidePanelView {
public:
    DressView7();
    static engine::Scene* createScene() { return createLevelSceneOf<DressView7>(); }
    static DressView7* create() { return createLevel<DressView7>(); }

    static const sidepanel::Design kDesign;
};
