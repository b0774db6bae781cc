// The title screen played headless: PLAY, More Apps, the pulsing PLAY box, keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/stage.h"
#include "shell/main_screen.h"
#include "runner/game_driver.h"
#include "support/navigation.h"

using namespace engine;

namespace {


// "KIND DETAILS" of every event since a mark.
std::vector<std::string> eventsSince(const GameDriver& d, size_t mark) {
    std::vector<std::string> out;
    for (const auto& e : d.since(mark)) out.push_back(e.line().substr(e.line().find(' ') + 1));
    return out;
}

class Title : public ::testing::Test {
protected:
    GameDriver d{placeholderOptions()};
    void SetUp() override {
        d.start();
        ASSERT_EQ(d.sceneClass(), "Main_screen");
    }
    Sprite* play() { return d.layerAs<Main_screen>()->playButton(); }
};

TEST_F(Title, PlayClicksAndFadesToLevelSelectThenLogsThePoint) {
    size_t m = d.mark();
    d.tap(748, 310);
    // The point is logged last, after the scene change has been asked for, so PLAY doesn't cut the
    // touch handling short.
    EXPECT_EQ(eventsSince(d, m),
              (std::vector<std::string>{"sfx thumb_click.mp3", "host showInterstitial ()V", "scene Level_screen",
                                        "log Vec2(POSX*748,POSY*310)"}));
    m = d.mark();
    d.tap(901, 172);  // More Apps of the fading title: no input during the fade
    d.wait(0.5);
    EXPECT_EQ(d.sceneClass(), "Level_screen");
    // Not even a log line: touches during the fade never reach the title's handler.
    EXPECT_TRUE(d.since(m).empty());
}

TEST_F(Title, MoreAppsOpensTheStorePageWithoutALogLine) {
    size_t m = d.mark();
    d.tap(901, 172);
    auto urls = d.lines("url", m);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].rfind("https://", 0), 0u);
    EXPECT_NE(urls[0].find("/store/apps/developer?id=Quenlake%20Games&hl=en"), std::string::npos);
    EXPECT_EQ(d.lines("sfx", m), (std::vector<std::string>{"thumb_click.mp3"}));
    EXPECT_TRUE(d.lines("log", m).empty());
    EXPECT_EQ(d.sceneClass(), "Main_screen");
}

TEST_F(Title, OnlyTheEndPointOfATouchCounts) {
    size_t m = d.mark();
    // Where the finger went down isn't remembered; the release point alone decides, so this logs
    // (500, 600) and PLAY stays unpressed.
    d.down(748, 310);  // starts on PLAY, ends elsewhere
    d.move(600, 600);
    d.up(500, 600);
    d.down(748, 310);  // cancelled on PLAY: nothing at all
    d.cancel(748, 310);
    EXPECT_EQ(eventsSince(d, m), (std::vector<std::string>{"log Vec2(POSX*500,POSY*600)"}));

    d.drag(100, 100, 748, 310);  // starts elsewhere, ends on PLAY
    // The mark is still the first one, but the list above held no scene event, so this one comes
    // from the drag.
    EXPECT_TRUE(d.has("scene", "Level_screen", m));
}

TEST_F(Title, ThePlayBoxFollowsItsPulse) {
    // Builds a condition for runUntil that holds once the pulse reaches the given scale.
    auto near = [&](float s) { return [this, s] { return std::fabs(play()->getScale() - s) < 1e-4f; }; };
    // The finger is held on an empty spot while the pulse runs, so that the release can fall on
    // the exact frame wanted.
    d.down(400, 700);
    ASSERT_TRUE(d.runUntil(near(0.8f), 120));
    size_t m = d.mark();
    // The point is 126 left of the centre at 748. Half the box is 130 wide at scale 1 but only 104
    // at 0.8, so the same release misses now and hits further down.
    d.up(622, 310);  // 4 units inside PLAY at scale 1, outside at 0.8
    EXPECT_EQ(eventsSince(d, m), (std::vector<std::string>{"log Vec2(POSX*622,POSY*310)"}));

    d.down(400, 700);
    ASSERT_TRUE(d.runUntil(near(1.0f), 120));
    d.up(622, 310);
    EXPECT_TRUE(d.has("scene", "Level_screen", m));
}

TEST(TitleKeys, AnyKeyQuitsAndStopsTheMusic) {
    // The title doesn't look at the key code, unlike the level select, which answers only the back
    // key.
    for (int code : {kKeyBack, 4, 82}) {
        SCOPED_TRACE(code);
        GameDriver d(placeholderOptions());
        d.start();
        size_t m = d.mark();
        d.key(code);
        EXPECT_EQ(eventsSince(d, m), (std::vector<std::string>{"quit", "music stop"}));
        EXPECT_TRUE(Stage::get().endRequested());
        uint64_t f = d.frame();
        // Once the end has been requested, frames asked for no longer advance the count.
        d.frames(5);
        EXPECT_EQ(d.frame(), f);
    }
}

}  // namespace
