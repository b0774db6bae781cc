#include "levels/dressup/makeup_view.h"

// After the frame's background "lvl6_bg.png": the face, then the dress.
const sidepanel::Design MakeupView::kDesign{
    .dress = "DRESSlvl5.png",
    .buttonImage = "menu%d.png",
    .categories = {{
        // apply sprite            place       thumbnails                scale  shown at start
        {"lipstick_apply%d.png", {506, 564}, "lip_thumb%d.png", 0.9f, true},
        {"eyeshadow_apply%d.png", {505, 621}, "eyeshadow_thumb%d.png", 1, false},
        {"mascara_apply%d.png", {504, 622}, "mascara_thumb%d.png", 1, false},
    }},
    .applyOrder = {1, 2, 3},   // the mascara covers the eye shadow
    .columnOrder = {1, 2, 3},
    .clickSound = nullptr,
};

MakeupView::MakeupView() : SidePanelView(6, kDesign) {}
