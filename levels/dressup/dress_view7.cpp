#include "levels/dressup/dress_view7.h"

// After the frame's background "lvl7_bg.png": the face; no dress.
const sidepanel::Design DressView7::kDesign{
    .dress = nullptr,
    .buttonImage = "lvl7_menu%d.png",
    .categories = {{
        // apply sprite          place       thumbnails              scale  shown  image 5 at
        {"top_apply%d.png", {493, 427}, "thumb_top%d.png", 1, true},
        {"breslet_apply%d.png", {381, 273}, "thumb_brec%d.png", 1, true},
        {"bottom_apply%d.png", {517, 142}, "thumb_bottom%d.png", 1, true, engine::Vec2{543, 147}},
    }},
    .applyOrder = {1, 3, 2},   // top, bottom, bracelet
    .columnOrder = {1, 3, 2},  // tops, bottoms, bracelets
    .clickSound = "thumb_click.mp3",
};

DressView7::DressView7() : SidePanelView(7, kDesign) {}
