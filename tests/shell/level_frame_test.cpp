// The frame shared by the fourteen levels: entry and exit, the touch log, cancelled touches.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "engine/stage.h"
#include "shell/level_frame.h"
#include "shell/setting_panel.h"
#include "support/navigation.h"

using namespace engine;

namespace {
struct LevelRow {
    int level;
    const char* cls;
    const char* firstLog;   // the first touch end's log line
    const char* secondLog;  // the second one's
};

const LevelRow kLevels[] = {
    {1, "DressupView", "Vec2(POSX*500,POSY*300)", "Vec2(POSX*501,POSY*301)"},
    {2, "ShowerView", "Vec2(POSX*500,POSY*300)", "Vec2(POSX*501,POSY*301)"},
    {3, "SteamView", "Vec2(POSX*500,POSY*300)", "Vec2(POSX*501,POSY*301)"},
    {4, "DressupView4", "Vec2(POSX*500,POSY*300)", "Vec2(POSX*501,POSY*301)"},
    {5, "BathView", "Vec2(POSX*500,POSY*300)", "Vec2(POSX*501,POSY*301)"},
    {6, "MakeupView", "Vec2(POSX*500,POSY*300)", "Vec2(POSX*501,POSY*301)"},
    {7, "DressView7", "Vec2(POSX*500,POSY*300)", "Vec2(POSX*501,POSY*301)"},
    {8, "ChechupView8", "Vec2(POSX*500,POSY*300)", "Vec2(POSX*501,POSY*301)"},
    {9, "FruitsView", "form_posi[1]=Vec2(POSX*500,POSY*300);", "form_posi[2]=Vec2(POSX*501,POSY*301);"},
    {10, "LaundryView", "Vec2(POSX*500,POSY*300)", "Vec2(POSX*501,POSY*301)"},
    {11, "LaundryView2", "Vec2(POSX*500,POSY*300)", "Vec2(POSX*501,POSY*301)"},
    {12, "LaundryView3", "Vec2(POSX*500,POSY*300)", "Vec2(POSX*501,POSY*301)"},
    {13, "LauburPainView", "Vec2(POSX*500,POSY*300)", "Vec2(POSX*501,POSY*301)"},
    {14, "OperateView", "baby[3]=Vec2(POSX*500,POSY*300);", "baby[4]=Vec2(POSX*501,POSY*301);"},
};

void PrintTo(const LevelRow& r, std::ostream* os) { *os << r.cls; }

std::vector<std::string> touchLogs(const GameDriver& d, size_t from) {
    std::vector<std::string> out;
    for (auto& l : d.lines("log", from))
        if (l.find("Vec2(") != std::string::npos) out.push_back(l);
    return out;
}
}  // namespace

class LevelFrameTest : public ::testing::TestWithParam<LevelRow> {};

TEST_P(LevelFrameTest, EntersLogsTouchesAndLeavesByItsWayBack) {
    const LevelRow& row = GetParam();
    GameDriver d(placeholderOptions());
    d.start();
    goToLevel(d, row.level);

    ASSERT_EQ(d.sceneClass(), row.cls);
    EXPECT_EQ(whichLevel, row.level);
    EXPECT_TRUE(d.has("scene", row.cls));
    auto* level = d.layerAs<LevelView>();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->isUpdateScheduled());
    EXPECT_TRUE(input::isEnabled());

    // The overlay: its own slot, a child at z 1000, and a cached interstitial from its build.
    SettingPanel* overlay = settingSlot(row.level);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getParent(), level);
    EXPECT_EQ(overlay->getLocalZOrder(), 1000);
    auto hosts = d.lines("host");
    ASSERT_GE(hosts.size(), 2u);
    EXPECT_EQ(hosts.back(), "cacheInterstitial ()V");

    // Touch log: an ended touch and a cancelled one, each logged once, in the level's form.
    size_t m = d.mark();
    d.tap(500, 300);
    d.down(501, 301);
    d.cancel(501, 301);
    auto logs = touchLogs(d, m);
    ASSERT_EQ(logs.size(), 2u) << row.cls;
    EXPECT_EQ(logs[0], row.firstLog);
    EXPECT_EQ(logs[1], row.secondLog);

    // Another key does nothing; the back key (or, in level 8, the overlay's level button) leads back.
    d.key(5);
    d.wait(0.6);
    EXPECT_EQ(d.sceneClass(), row.cls);
    m = d.mark();
    if (row.level == 8) {
        d.tap(52, 710);  // gear
        d.wait(0.9);
        d.tap(147, 710);  // level page
    } else {
        d.key(kKeyBack);
    }
    d.wait(0.8);
    EXPECT_EQ(d.sceneClass(), "Level_screen");
    EXPECT_TRUE(d.has("host", "showInterstitial ()V", m));
}

INSTANTIATE_TEST_SUITE_P(AllLevels, LevelFrameTest, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.cls); });

TEST(LevelFrame, OnlyTheFirstTouchOfAListCounts) {
    GameDriver d(placeholderOptions());
    d.start();
    goToLevel(d, 2);
    size_t m = d.mark();
    d.touches(TouchPhase::Began, {{0, {100, 100}}, {1, {900, 700}}});
    d.touches(TouchPhase::Ended, {{0, {100, 100}}, {1, {900, 700}}});
    EXPECT_EQ(touchLogs(d, m), std::vector<std::string>{"Vec2(POSX*100,POSY*100)"});
}
