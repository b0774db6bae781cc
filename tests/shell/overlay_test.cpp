// The settings overlay: the gear row, the touch lock, the tags, the sparkle.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "engine/particles.h"
#include "shell/setting_panel.h"
#include "support/navigation.h"

using namespace engine;

namespace {
// Works the settings overlay of level 2 by touch: the gear opens a row of three more buttons,
// which answer only while the row is open. A gear press locks the panel for a while, so the tests
// wait 0.9 s for the row to come to rest before they touch it again. Results are read from the
// button tags and positions, the count of click sounds, the scene and the global share.
const Vec2 kGear{52, 710}, kLevelPage{147, 710}, kCamera{242, 710}, kShare{337, 710};

struct OverlayFixture : ::testing::Test {
    GameDriver d{placeholderOptions()};
    SettingPanel* panel = nullptr;
    void SetUp() override {
        d.start();
        goToLevel(d, 2);
        // Fetched after the level is entered, because the slots are null until then.
        panel = settingSlot(2);
        ASSERT_NE(panel, nullptr);
    }
    int clicks(size_t from) const {
        int n = 0;
        for (auto& s : d.lines("sfx", from)) n += s == "click.mp3";
        return n;
    }
};
}  // namespace

TEST_F(OverlayFixture, GearOpensAndClosesTheRow) {
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(panel->button(i)->getTag(), SettingPanel::kInactive);
    d.tap(kGear.x, kGear.y);
    EXPECT_TRUE(panel->isOpen());
    d.wait(0.9);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(panel->button(i)->getTag(), SettingPanel::kActive);
        // Buttons stand 95 apart from the gear's x: the third is at 52 + 190 = 242, the camera's
        // place.
        EXPECT_NEAR(panel->button(i)->getPositionX(), 52 + 95 * (i - 1), 0.01);
        EXPECT_NEAR(panel->button(i)->getPositionY(), 710, 0.01);
    }
    EXPECT_NEAR(panel->button(1)->getRotation(), 360, 0.01);  // one full clockwise turn

    d.tap(kGear.x, kGear.y);
    EXPECT_FALSE(panel->isOpen());
    d.frames(1);  // the close runs on the next frame
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(panel->button(i)->getTag(), SettingPanel::kInactive);
    d.wait(0.9);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(panel->button(i)->getPositionX(), 52, 0.01);
    // Closing ends on -360, a turn the opposite way from the opening one.
    EXPECT_NEAR(panel->button(1)->getRotation(), -360, 0.01);
}

TEST_F(OverlayFixture, TwoPressesWithinTheLockActOnce) {
    size_t m = d.mark();
    d.tap(kGear.x, kGear.y);
    d.wait(0.3);
    d.tap(kGear.x, kGear.y);  // locked
    EXPECT_TRUE(panel->isOpen());
    // Still one click: a locked press makes no sound either.
    EXPECT_EQ(clicks(m), 1);
    d.wait(0.5);  // 0.8 s after the first press the lock has gone
    EXPECT_FALSE(panel->isLocked());
    d.tap(kGear.x, kGear.y);
    EXPECT_FALSE(panel->isOpen());
    EXPECT_EQ(clicks(m), 2);
}

TEST_F(OverlayFixture, ClosedRowAnswersOnlyTheGear) {
    size_t m = d.mark();
    // The stacked buttons lie under the gear: a touch there is the gear's. Their own open places do nothing.
    d.tap(kCamera.x, kCamera.y);
    d.tap(kShare.x, kShare.y);
    d.tap(kLevelPage.x, kLevelPage.y);
    EXPECT_EQ(clicks(m), 0);
    // Gives a delayed action time to show itself, as the level button changes scene only some time
    // after its press.
    d.wait(1);
    EXPECT_EQ(d.sceneClass(), "ShowerView");
    EXPECT_EQ(share, 0);
}

TEST_F(OverlayFixture, SharePressSetsShareAndCameraClearsIt) {
    d.tap(kGear.x, kGear.y);
    d.wait(0.9);
    d.tap(kShare.x, kShare.y);
    EXPECT_EQ(share, 10);
    // Long enough for the delayed screenshot and the block on input after it, so the camera tap
    // below gets through.
    d.wait(3);
    EXPECT_EQ(share, 0);  // reset by the save
    d.tap(kCamera.x, kCamera.y);
    EXPECT_EQ(share, 0);
}

TEST_F(OverlayFixture, SparkleFollowsTheFingerAndIsParkedAfterTheTouch) {
    ParticleSystem* s = panel->sparkle();
    // The parking place lies far outside the 1024 by 768 stage.
    EXPECT_EQ(s->getPosition(), Vec2(15000, 15000));
    d.down(400, 300);
    EXPECT_EQ(s->getPosition(), Vec2(400, 300));
    d.move(420, 310);
    EXPECT_EQ(s->getPosition(), Vec2(420, 310));
    d.up(420, 310);
    d.wait(0.1);
    EXPECT_EQ(s->getPosition(), Vec2(420, 310));
    // Now 0.3 s after release; at 0.1 s the sparkle was still where the finger left it.
    d.wait(0.2);
    EXPECT_EQ(s->getPosition(), Vec2(15000, 15000));
}

TEST_F(OverlayFixture, LevelButtonLeadsToLevelSelect) {
    d.tap(kGear.x, kGear.y);
    d.wait(0.9);
    size_t m = d.mark();
    d.tap(kLevelPage.x, kLevelPage.y);
    d.wait(0.15);
    EXPECT_EQ(d.sceneClass(), "ShowerView");
    // The two checks bracket the delay: no change at 0.15 s, the new scene by 0.25 s.
    d.wait(0.1);
    EXPECT_TRUE(d.has("scene", "Level_screen", m));
    EXPECT_TRUE(d.has("host", "showInterstitial ()V", m));
}
