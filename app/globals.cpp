#include "app/globals.h"

int whichLevel = 0;
int share = 0;

SettingPanel* sett_level1 = nullptr;
SettingPanel* sett_level2 = nullptr;
SettingPanel* sett_level3 = nullptr;
SettingPanel* sett_level4 = nullptr;
SettingPanel* sett_level5 = nullptr;
SettingPanel* sett_level6 = nullptr;
SettingPanel* sett_level7 = nullptr;
SettingPanel* sett_level8 = nullptr;
SettingPanel* sett_level9 = nullptr;
SettingPanel* sett_level10 = nullptr;
SettingPanel* sett_level11 = nullptr;
SettingPanel* sett_level12 = nullptr;
SettingPanel* sett_level13 = nullptr;
SettingPanel* sett_level14 = nullptr;

SettingPanel*& settingSlot(int level) {
    static SettingPanel** const slots[] = {
        &sett_level1, &sett_level2,  &sett_level3,  &sett_level4,  &sett_level5,
        &sett_level6, &sett_level7,  &sett_level8,  &sett_level9,  &sett_level10,
        &sett_level11, &sett_level12, &sett_level13, &sett_level14};
    static SettingPanel* none;
    if (level < 1 || level > 14) {
        none = nullptr;
        return none;
    }
    return *slots[level - 1];
}

void resetGameState() {
    whichLevel = 0;
    share = 0;
    for (int i = 1; i <= 14; ++i) settingSlot(i) = nullptr;
}
