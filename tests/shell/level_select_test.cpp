// The level-select screen played headless: paging, thumbnails, home, back, More Apps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/input.h"
#include "engine/stage.h"
#include "shell/level_screen.h"
#include "runner/game_driver.h"
#include "support/navigation.h"

using namespace engine;

namespace {


// Plays the level-select screen through GameDriver and checks it in two ways: by the journal of
// events since a mark and by where the thumbnails stand. A mark has to be taken before the tap it
// is meant to cover, since only later events are compared. Journal lines begin with a frame
// number, which is cut off here so that the expected lists hold only kind and details. The fixture
// and the free-standing tests both reach the screen by way of the title, and the timed waits
// between taps matter because a pulsing button refuses input.
std::vector<std::string> eventsSince(const GameDriver& d, size_t mark) {
    std::vector<std::string> out;
    for (const auto& e : d.since(mark)) out.push_back(e.line().substr(e.line().find(' ') + 1));
    return out;
}

constexpr Vec2 kNext{972, 366}, kPrevious{57, 366}, kHome{66, 688}, kMoreApps{942, 688};
// Index 0 is an unused filler, so slots count from 1 as they do in the tests.
constexpr Vec2 kGrid[5] = {{}, {265, 504}, {765, 504}, {265, 239}, {765, 239}};
constexpr Vec2 kPage4[3] = {{}, {291, 418}, {740, 418}};

// Where thumbnail `slot` of page `page` (1..4) stands while page `shown` (1..4) is shown.
Vec2 expectedPlace(int page, int slot, int shown) {
    // Page 4 has places for two slots only, so callers must keep slot at 1 or 2 there or the read
    // runs past the array.
    Vec2 place = page == 4 ? kPage4[slot] : kGrid[slot];
    if (page == shown) return place;
    // Hidden thumbnails park off the 1024-wide stage at their own height, odd slots to the left
    // and even ones to the right. Page 2, slot 3 seen from page 1 is expected at (-501, 239).
    return {slot % 2 ? -501.0f : 1222.0f, place.y};
}

// The tap lands on PLAY and the half second lets the fade end. A failed ASSERT leaves only this
// helper: called from SetUp it makes gtest skip the test body, but a test that calls it directly
// runs on.
void startOnLevelSelect(GameDriver& d) {
    d.start();
    d.tap(748, 310);
    d.wait(0.5);
    ASSERT_EQ(d.sceneClass(), "Level_screen");
}

// Taps through the pages to the one holding `level`, waiting out each pulse.
void pageTo(GameDriver& d, int level) {
    // Four levels to a page: level 4 needs no tap, level 5 one, and level 14 needs 13 / 4 = 3.
    for (int page = 0; page < (level - 1) / 4; ++page) {
        d.tap(kNext.x, kNext.y);
        // The pulse lasts 1.0 s and a tap during it is refused, so a shorter wait would leave the
        // loop on too early a page.
        d.wait(1.1);
    }
}

// Level 13 gives index 1 on page 4; level 7 gives 6 % 4 + 1 = 3, the slot at (265, 239).
Vec2 thumbnailPlace(int level) { return level > 12 ? kPage4[level - 12] : kGrid[(level - 1) % 4 + 1]; }

class LevelSelect : public ::testing::Test {
protected:
    GameDriver d{placeholderOptions()};
    void SetUp() override { startOnLevelSelect(d); }
    Level_screen* screen() { return d.layerAs<Level_screen>(); }
    Sprite* next() { return d.findByImage("next.png"); }
    Sprite* previous() { return d.findByImage("privius.png"); }
    void tap(Vec2 p) { d.tap(p.x, p.y); }
    void expectPage(int shown) {
        // The screen counts pages from 0, the tests from 1.
        EXPECT_EQ(screen()->pageIndex(), shown - 1);
        for (int page = 1; page <= 4; ++page)
            for (int slot = 1; slot <= (page == 4 ? 2 : 4); ++slot) {
                SCOPED_TRACE(testing::Message() << "page " << page << " slot " << slot);
                // Thumbnails are numbered by level across the pages, so page 4, slot 2 is 12 + 2 =
                // 14.
                Vec2 at = screen()->thumbnail((page - 1) * 4 + slot)->getPosition();
                Vec2 want = expectedPlace(page, slot, shown);
                EXPECT_NEAR(at.x, want.x, 1e-2);
                EXPECT_NEAR(at.y, want.y, 1e-2);
            }
    }
};

TEST_F(LevelSelect, PagesForwardToFourAndBackWithTheButtonsFlags) {
    size_t m = d.mark();
    // Opacity 201 goes with a button that refuses presses, 255 with one that takes them.
    EXPECT_EQ(previous()->getOpacity(), 201);
    tap(kPrevious);  // disabled on page 1: only the log line
    EXPECT_EQ(eventsSince(d, m), (std::vector<std::string>{"log Vec2(POSX*57,POSY*366)"}));
    expectPage(1);

    m = d.mark();
    tap(kNext);
    EXPECT_EQ(eventsSince(d, m), (std::vector<std::string>{"sfx thumb_click.mp3"}));
    EXPECT_EQ(previous()->getOpacity(), 255);
    d.frames(29);
    // Part of the way through the pulse the scale is 0.75; once it is over the button is back at
    // 0.8, as checked below.
    EXPECT_NEAR(next()->getScaleX(), 0.75f, 1e-4);
    m = d.mark();
    tap(kNext);  // still pulsing: not pressed
    EXPECT_EQ(eventsSince(d, m), (std::vector<std::string>{"log Vec2(POSX*972,POSY*366)"}));
    d.wait(1.0);
    EXPECT_NEAR(next()->getScaleX(), 0.8f, 1e-4);
    expectPage(2);

    for (int shown : {3, 4}) {
        tap(kNext);
        d.wait(1.1);
        expectPage(shown);
    }
    EXPECT_EQ(next()->getOpacity(), 201);
    m = d.mark();
    tap(kNext);  // disabled on page 4
    EXPECT_EQ(eventsSince(d, m), (std::vector<std::string>{"log Vec2(POSX*972,POSY*366)"}));

    for (int shown : {3, 2, 1}) {
        tap(kPrevious);
        d.wait(1.1);
        expectPage(shown);
        EXPECT_EQ(next()->getOpacity(), 255);
    }
    EXPECT_EQ(previous()->getOpacity(), 201);
}

TEST_F(LevelSelect, EachPageButtonChecksOnlyItsOwnPulse) {
    size_t m = d.mark();
    tap(kNext);
    // Each press moves the page index at once, without waiting for the slide, so the two cancel
    // out to page index 0 in the same moment.
    tap(kPrevious);  // next still pulses; previous is accepted
    EXPECT_EQ(d.lines("sfx", m), (std::vector<std::string>{"thumb_click.mp3", "thumb_click.mp3"}));
    EXPECT_EQ(screen()->pageIndex(), 0);
    EXPECT_EQ(previous()->getOpacity(), 201);
    // One action on each button shows that the second press neither stopped nor doubled the first
    // pulse.
    EXPECT_EQ(next()->getNumberOfRunningActions(), 1);
    EXPECT_EQ(previous()->getNumberOfRunningActions(), 1);
}

// Presses that come while the pages still slide take over from the earlier moves: whatever the
// order and speed, every thumbnail ends on its place or its parking place and opens its level.
TEST_F(LevelSelect, QuickPagePressesLeaveEveryThumbnailOnItsPlace) {
    struct Row {
        const char* name;
        std::vector<std::pair<Vec2, int>> presses;  // button, frames after it
        int shown;
    };
    // 61 frames is just over the one-second pulse, so the same button can be pressed again; the
    // gaps of 10, 15 and 20 frames cut into a slide that is still running.
    const Row rows[] = {
        {"next then previous", {{kNext, 10}, {kPrevious, 0}}, 1},
        {"next, previous, next", {{kNext, 61}, {kPrevious, 20}, {kNext, 0}}, 2},
        {"to page 3 and straight back", {{kNext, 61}, {kNext, 15}, {kPrevious, 0}}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameDriver fresh(placeholderOptions());
        startOnLevelSelect(fresh);
        for (auto [button, after] : row.presses) {
            fresh.tap(button.x, button.y);
            fresh.frames(after);
        }
        fresh.wait(1.1);
        auto* ls = fresh.layerAs<Level_screen>();
        ASSERT_EQ(ls->pageIndex(), row.shown - 1);
        for (int page = 1; page <= 4; ++page)
            for (int slot = 1; slot <= (page == 4 ? 2 : 4); ++slot) {
                Vec2 at = ls->thumbnail((page - 1) * 4 + slot)->getPosition();
                Vec2 want = expectedPlace(page, slot, row.shown);
                EXPECT_NEAR(at.x, want.x, 1e-2) << "page " << page << " slot " << slot;
                EXPECT_NEAR(at.y, want.y, 1e-2) << "page " << page << " slot " << slot;
            }
        // Slot 2 of the page shown: page 2 gives 4 + 2 = 6. The rows end on page 1 or 2, so the
        // grid places hold for the tap.
        const int level = (row.shown - 1) * 4 + 2;
        fresh.tap(kGrid[2].x, kGrid[2].y);
        EXPECT_EQ(whichLevel, level);
    }
}

TEST_F(LevelSelect, AThumbnailTappedWhileAPageButtonPulsesIsIgnored) {
    tap(kNext);
    d.wait(0.9);  // page 2 is in place, the pulse runs to 1.0 s
    size_t m = d.mark();
    tap(kGrid[1]);
    EXPECT_EQ(whichLevel, 0);
    EXPECT_EQ(eventsSince(d, m), (std::vector<std::string>{"log Vec2(POSX*265,POSY*504)"}));
    // Brings the time since the press to 1.1 s, past the pulse, and the same tap now opens slot 1
    // of page 2, level 5.
    d.wait(0.2);
    tap(kGrid[1]);
    EXPECT_EQ(whichLevel, 5);
    EXPECT_TRUE(d.has("sfx", "thumb_click.mp3", m));
}

TEST(LevelSelectThumbnails, EachThumbnailChoosesItsLevel) {
    for (int level = 1; level <= 14; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        // A new driver for each level, because a chosen level may replace the scene.
        GameDriver d(placeholderOptions());
        startOnLevelSelect(d);
        pageTo(d, level);
        size_t m = d.mark();
        Vec2 p = thumbnailPlace(level);
        d.tap(p.x, p.y);
        EXPECT_EQ(whichLevel, level);
        EXPECT_TRUE(d.has("sfx", "thumb_click.mp3", m));
        EXPECT_TRUE(d.has("log", engine::format("Vec2(POSX*%2.0f,POSY*%2.0f)", p.x, p.y), m));
        // Where the level exists, its scene replaces this one through the fade.
        auto scenes = d.lines("scene", m);
        // No scene event means the tap only set whichLevel, and the screen must then still be the
        // level select.
        ASSERT_LE(scenes.size(), 1u);
        d.wait(0.5);
        EXPECT_EQ(d.sceneClass(), scenes.empty() ? "Level_screen" : scenes[0]);
    }
}

TEST_F(LevelSelect, HomeAndTheBackKeyReturnToTheTitle) {
    struct Case {
        const char* name;
        bool byKey;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"home", false,
         {"sfx thumb_click.mp3", "host cacheInterstitial ()V", "scene Main_screen", "log Vec2(POSX*66,POSY*688)"}},
        {"back key", true, {"host cacheInterstitial ()V", "scene Main_screen"}},
    };
    // Home clicks and logs its point after the scene change; the back key does neither, which is
    // why the two lists differ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameDriver g(placeholderOptions());
        startOnLevelSelect(g);
        size_t m = g.mark();
        g.key(5);  // other keys do nothing
        EXPECT_TRUE(g.since(m).empty());
        if (c.byKey)
            g.key(kKeyBack);
        else
            g.tap(kHome.x, kHome.y);
        EXPECT_EQ(eventsSince(g, m), c.events);
        g.wait(0.5);
        EXPECT_EQ(g.sceneClass(), "Main_screen");
        g.key(kKeyBack);  // on the title the back key quits
        EXPECT_TRUE(g.has("quit", "", m));
    }
}

TEST_F(LevelSelect, MoreAppsOpensTheStorePageWithoutALogLine) {
    size_t m = d.mark();
    tap(kMoreApps);
    auto events = eventsSince(d, m);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "sfx thumb_click.mp3");
    // rfind with position 0 tests for a prefix.
    EXPECT_EQ(events[1].rfind("url https://", 0), 0u);
    EXPECT_NE(events[1].find("/store/apps/developer?id=Quenlake%20Games&hl=en"), std::string::npos);
}

TEST(LevelSelectHost, AHostWithoutShowInterstitialStillGetsTheScreen) {
    DriverOptions o = placeholderOptions();
    // Only the listed methods exist on this host, so the call to show the interstitial is
    // journalled as host-missing and the screen must carry on.
    o.hostMethods = std::set<std::string>{"cacheInterstitial", "OpenShareSheetJNI", "SaveImageAndroidJNI"};
    GameDriver d(o);
    size_t m = d.mark();
    startOnLevelSelect(d);
    EXPECT_TRUE(d.has("host-missing", "showInterstitial", m));
    EXPECT_FALSE(d.has("host", "showInterstitial ()V", m));
    d.tap(kNext.x, kNext.y);
    EXPECT_EQ(d.layerAs<Level_screen>()->pageIndex(), 1);
}

TEST_F(LevelSelect, EveryBuildAsksForTheInterstitialStartsOnPageOneAndSwitchesInputOn) {
    // Leaves from page 2, so that coming back to page 1 shows the page is not carried over between
    // builds.
    tap(kNext);
    d.wait(1.1);
    tap(kHome);
    d.wait(0.5);
    tap({748, 310});
    d.wait(0.5);
    ASSERT_EQ(d.sceneClass(), "Level_screen");
    EXPECT_EQ(screen()->pageIndex(), 0);
    expectPage(1);

    // A level that leaves with input switched off.
    input::setEnabled(false);
    Stage::get().replaceScene(Level_screen::createScene(), 0.5f);
    // Read before another frame runs: input must be on by the time the replacement call returns.
    EXPECT_TRUE(input::isEnabled());
    // Taken from the start of the journal: title, level select, title, level select, then the
    // build made directly above.
    EXPECT_EQ(d.lines("host"),
              (std::vector<std::string>{"cacheInterstitial ()V", "showInterstitial ()V", "cacheInterstitial ()V",
                                        "showInterstitial ()V", "showInterstitial ()V"}));
}

}  // namespace
