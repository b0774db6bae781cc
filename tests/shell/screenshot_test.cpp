// Screenshot and share from a level's overlay: the file, the host calls and their frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "app/globals.h"
#include "engine/image.h"
#include "engine/input.h"
#include "support/navigation.h"

using namespace engine;

namespace {
const Vec2 kGear{52, 710}, kCamera{242, 710}, kShare{337, 710};

struct ScreenshotFixture : ::testing::Test {
    GameDriver d{placeholderOptions()};
    void SetUp() override {
        d.start();
        goToLevel(d, 4);
        d.tap(kGear.x, kGear.y);
        d.wait(0.9);
    }
    std::string shotPath() const { return d.writableDir() + "/Marigoldparadewear.png"; }
    const JournalEvent* find(const std::string& kind, const std::string& details, size_t from) const {
        const auto& e = d.events();
        for (size_t i = from; i < e.size(); ++i)
            if (e[i].kind == kind && e[i].details.find(details) == 0) return &e[i];
        return nullptr;
    }
};
}  // namespace

TEST_F(ScreenshotFixture, CameraWritesThePictureSavesItAndShowsTheMessage) {
    size_t m = d.mark();
    d.tap(kCamera.x, kCamera.y);
    d.wait(0.5);
    auto* cam = find("sfx", "btn_camera.mp3", m);
    auto* file = find("file", shotPath(), m);
    auto* save = find("host", "SaveImageAndroidJNI (Z)V true", m);
    auto* box = find("msgbox", "\"Image Saved\" \"Image Saved To Gallery !\"", m);
    ASSERT_TRUE(cam && file && save && box);
    EXPECT_EQ(cam->frame, file->frame);
    EXPECT_EQ(file->frame, save->frame);
    EXPECT_EQ(save->frame, box->frame);
    EXPECT_LT(file, save);
    EXPECT_EQ(find("host", "OpenShareSheetJNI", m), nullptr);
    EXPECT_TRUE(input::isEnabled());

    Image img;
    ASSERT_TRUE(loadImageFile(shotPath(), img));
    EXPECT_EQ(img.width, 1024);
    EXPECT_EQ(img.height, 768);

    // A second press 0.8 s later writes and asks again.
    d.wait(0.4);
    size_t m2 = d.mark();
    d.tap(kCamera.x, kCamera.y);
    d.wait(0.5);
    EXPECT_NE(find("file", shotPath(), m2), nullptr);
    EXPECT_NE(find("msgbox", "\"Image Saved\"", m2), nullptr);
}

// The saved picture is the level as the window showed it in the frame the file was written.
TEST_F(ScreenshotFixture, ThePictureHoldsThePixelsOfItsFrame) {
    d.tap(500, 300);  // the overlay's sparkle, which the picture takes in too
    d.wait(0.1);
    size_t m = d.mark();
    d.tap(kCamera.x, kCamera.y);
    ASSERT_TRUE(d.runUntil([&] { return find("file", shotPath(), m) != nullptr; }, 60));
    const Image frame = d.renderFrame();
    Image shot;
    ASSERT_TRUE(loadImageFile(shotPath(), shot));
    ASSERT_EQ(shot.width, frame.width);
    ASSERT_EQ(shot.height, frame.height);
    // The canvas starts transparent and the window black, so the picture over black is the
    // frame; its straight-alpha PNG rounds each premultiplied channel by one at the most.
    size_t off = 0;
    int worst = 0;
    for (size_t i = 0; i < shot.pixels.size(); i += 4) {
        for (size_t k = 0; k < 3; ++k) {
            const int diff = std::abs(int(shot.pixels[i + k]) - int(frame.pixels[i + k]));
            worst = std::max(worst, diff);
            off += diff > 1;
        }
    }
    EXPECT_EQ(off, 0u) << "worst channel difference " << worst;

    // Not a uniform picture: the background, the overlay's buttons and the dresses differ.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < shot.pixels.size(); i += 4 * 97) {
        const uint8_t* p = &shot.pixels[i];
        colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
    EXPECT_GT(colours.size(), 20u);
}

TEST_F(ScreenshotFixture, ShareSavesThenOpensTheSheetAndBlocksInputForTwoSeconds) {
    size_t m = d.mark();
    d.tap(kShare.x, kShare.y);
    d.wait(0.5);
    auto* click = find("sfx", "click.mp3", m);
    auto* file = find("file", shotPath(), m);
    auto* save = find("host", "SaveImageAndroidJNI (Z)V true", m);
    auto* sheet = find("host", "OpenShareSheetJNI ()V", m);
    ASSERT_TRUE(click && file && save && sheet);
    EXPECT_EQ(file->frame, click->frame + 23);  // 0.4 s: the 24th scheduler pass from the press
    EXPECT_EQ(save->frame, file->frame);
    EXPECT_EQ(sheet->frame, save->frame + 1);
    EXPECT_EQ(find("msgbox", "", m), nullptr);
    EXPECT_EQ(share, 0);
    EXPECT_FALSE(input::isEnabled());

    // Touches and the back key are ignored until 2.0 s after the screenshot.
    size_t m2 = d.mark();
    d.tap(500, 300);
    d.key(kKeyBack);
    d.wait(1.2);
    EXPECT_TRUE(d.lines("log", m2).empty());
    EXPECT_EQ(d.sceneClass(), "DressupView4");
    d.wait(0.6);  // 2.4 s after the press, less a frame
    EXPECT_FALSE(input::isEnabled());
    d.frames(1);
    EXPECT_TRUE(input::isEnabled());
    d.key(kKeyBack);
    d.wait(0.6);
    EXPECT_EQ(d.sceneClass(), "Level_screen");
}

TEST_F(ScreenshotFixture, BackKeyRightAfterAShareDoesNotLeaveTheGameWithoutInput) {
    d.tap(kShare.x, kShare.y);
    d.wait(0.1);
    size_t m = d.mark();
    d.key(kKeyBack);  // before the screenshot's 0.4 s are up
    d.wait(3);
    EXPECT_EQ(d.sceneClass(), "Level_screen");
    EXPECT_EQ(find("host", "OpenShareSheetJNI", m), nullptr);
    EXPECT_TRUE(input::isEnabled());
    d.tap(972, 366);  // the level select answers
    EXPECT_TRUE(d.has("sfx", "thumb_click.mp3", m));
}
