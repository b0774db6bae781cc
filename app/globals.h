#pragma once
// Process-wide game state: zero at load, never saved.

class SettingPanel;

extern int whichLevel;  // the chosen level, 1..14, written by the level-select screen
extern int share;       // 0 after a camera press, 10 from a share press until its save completes

extern SettingPanel* sett_level1;
extern SettingPanel* sett_level2;
extern SettingPanel* sett_level3;
extern SettingPanel* sett_level4;
extern SettingPanel* sett_level5;
extern SettingPanel* sett_level6;
extern SettingPanel* sett_level7;
extern SettingPanel* sett_level8;
extern SettingPanel* sett_level9;
extern SettingPanel* sett_level10;
extern SettingPanel* sett_level11;
extern SettingPanel* sett_level12;
extern SettingPanel* sett_level13;
extern SettingPanel* sett_level14;

// The overlay slot of level 1..14 (sett_level1 .. sett_level14).
SettingPanel*& settingSlot(int level);

// Back to the values at load (a new process in tests).
void resetGameState();
