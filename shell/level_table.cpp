/*
 * Maps a level number to a newly built scene by calling the static createScene() of the view class
 * chosen for it. The level headers are included here, so callers need only the small header.
 */
#include "shell/level_table.h"

#include "levels/dressup/dressup_view.h"
#include "levels/bath/shower_view.h"
#include "levels/bath/steam_view.h"
#include "levels/dressup/dressup_view4.h"
#include "levels/bath/bath_view.h"
#include "levels/dressup/makeup_view.h"
#include "levels/dressup/dress_view7.h"
#include "levels/hospital/chechup_view8.h"
#include "levels/dressup/fruits_view.h"
#include "levels/laundry/laundry_view.h"
#include "levels/laundry/laundry_view2.h"
#include "levels/laundry/laundry_view3.h"
#include "levels/hospital/laubur_pain_view.h"
#include "levels/hospital/operate_view.h"

namespace shell {

engine::Scene* createLevelScene(int level) {
    // The digit in a class name is not a reliable level number: LaundryView2 is level 11, while
    // DressupView4 is level 4.
    switch (level) {
        case 1: return DressupView::createScene();
        case 2: return ShowerView::createScene();
        case 3: return SteamView::createScene();
        case 4: return DressupView4::createScene();
        case 5: return BathView::createScene();
        case 6: return MakeupView::createScene();
        case 7: return DressView7::createScene();
        case 8: return ChechupView8::createScene();
        case 9: return FruitsView::createScene();
        case 10: return LaundryView::createScene();
        case 11: return LaundryView2::createScene();
        case 12: return LaundryView3::createScene();
        case 13: return LauburPainView::createScene();
        case 14: return OperateView::createScene();
        // Reached for 0, negatives and 15 upwards. shell::fadeTo passes its pointer on unchecked,
        // so test for null first.
        default: return nullptr;
    }
}

}  // namespace shell
