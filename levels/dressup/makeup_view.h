#pragma once
// Level 6, make-up: lipstick, eye shadow and mascara from the side panel. Silent.
#include "levels/dressup/side_panel.h"

class MakeupView : public SidePanelView {
public:
    MakeupView();
    static engine::Scene* createScene() { return createLevelSceneOf<MakeupView>(); }
    static MakeupView* create() { return createLevel<MakeupView>(); }

    static const sidepanel::Design kDesign;
};
