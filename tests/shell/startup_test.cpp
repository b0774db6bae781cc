// Start-up and the life-cycle hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/globals.h"
#include "engine/stage.h"
#include "shell/main_screen.h"
#include "runner/game_driver.h"
#include "support/navigation.h"

using namespace engine;

namespace {


// Starts the app through GameDriver and compares its journal with exact lists, then sends it to
// the background and back. Lines keep their frame number here, so the start-up list fixes the
// frame of each event as well as the order. The scale of the pulsing PLAY button serves as a clock
// that shows whether frames really ran.
std::vector<std::string> lines(const std::vector<JournalEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.line());
    return out;
}

TEST(StartUp, LogsSizesStartsTheMusicAndRunsTheTitle) {
    DriverOptions o = placeholderOptions();
    // Differs from the 1024 by 768 design size on purpose: the log must report the device,
    // getWinSize the design.
    o.frameSize = {1280, 800};
    GameDriver d(o);
    d.start();
    EXPECT_EQ(lines(d.events()),
              (std::vector<std::string>{"0 plog main native_app_init", "0 log ScreenSizeW:1280.000000",
                                        "0 log ScreenSizeH:800.000000", "0 music play Mainscreen.mp3 loop",
                                        "0 music volume 0.6", "0 host cacheInterstitial ()V",
                                        "0 scene Main_screen"}));
    Stage& s = Stage::get();
    EXPECT_EQ(s.viewName(), "Larkspurtrolley");
    EXPECT_FALSE(s.displayStats());
    EXPECT_DOUBLE_EQ(s.frameInterval(), 1.0 / 60);
    EXPECT_EQ(s.getWinSize(), Size(1024, 768));
    GLContextAttrs gl = Application::current()->glContextAttrs();
    EXPECT_EQ(std::vector<int>({gl.red, gl.green, gl.blue, gl.alpha, gl.depth, gl.stencil}),
              std::vector<int>({8, 8, 8, 8, 24, 8}));
    // Laid out in design units whatever the device size.
    EXPECT_EQ(d.layerAs<Main_screen>()->playButton()->getPosition(), Vec2(748, 310));
    EXPECT_EQ(whichLevel, 0);
    EXPECT_EQ(share, 0);
    // No level has been entered yet, so no overlay is registered.
    for (int i = 1; i <= 14; ++i) EXPECT_EQ(settingSlot(i), nullptr) << i;
}

TEST(StartUp, AnExistingViewIsKept) {
    DriverOptions o = placeholderOptions();
    o.viewExists = true;
    GameDriver d(o);
    d.start();
    EXPECT_EQ(Stage::get().viewName(), "existing");
    EXPECT_TRUE(d.has("scene", "Main_screen"));
    EXPECT_TRUE(d.has("music", "play Mainscreen.mp3 loop"));
}

TEST(StartUp, BackgroundPausesSoundAndFreezesTheTitleUntilForeground) {
    GameDriver d(placeholderOptions());
    d.start();
    Sprite* play = d.layerAs<Main_screen>()->playButton();
    d.frames(6);
    const float scale = play->getScale();
    // The button shrinks from 1 to 0.8 over 24 frames, so after 6 it stands at 1 - 0.05 = 0.95.
    EXPECT_NEAR(scale, 1 - 0.2f * 6 / 24, 1e-4);
    size_t m = d.mark();
    d.background();
    d.frames(100);
    d.tap(748, 310);  // dropped while stopped
    // The 100 frames asked for while stopped are not counted.
    EXPECT_EQ(d.frame(), 6u);
    EXPECT_FLOAT_EQ(play->getScale(), scale);
    d.foreground();
    d.frames(1);
    // Frame 7 follows straight on from frame 6: the pulse neither jumps ahead nor restarts.
    EXPECT_NEAR(play->getScale(), 1 - 0.2f * 7 / 24, 1e-4);
    std::vector<std::string> got;
    for (const auto& e : d.since(m)) got.push_back(e.kind + " " + e.details);
    // The dropped tap would show up here as an extra entry.
    EXPECT_EQ(got, (std::vector<std::string>{"music pause", "sfx pause-all", "music resume", "sfx resume-all"}));
}

}  // namespace
