// Level 13, the labour pains: the 23.1 s story watched headless from the title screen, frame by
// frame at each of its moments, plus touches that change nothing and a back key mid-story.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "app/globals.h"
#include "levels/hospital/laubur_pain_view.h"
#include "shell/setting_panel.h"
#include "support/navigation.h"

using namespace engine;

namespace {

// The story's frame 0: the level is built in the input phase of the frame that records its
// scene, and its actions first advance in that frame; what is due at t seconds has acted in
// frame start + 60 t.
uint64_t storyStart(const GameDriver& d) {
    for (const JournalEvent& e : d.events())
        if (e.kind == "scene" && e.details == "LauburPainView") return e.frame - 1;
    return 0;
}

bool near(const Node* n, float x, float y) {
    return std::fabs(n->getPositionX() - x) < 0.01f && std::fabs(n->getPositionY() - y) < 0.01f;
}

// The dump of the level without its first line and without the overlay.
std::string levelPart(const GameDriver& d) {
    std::string s = d.dump();
    s = s.substr(s.find('\n'));
    return s.substr(0, s.find("SettingPanel"));
}

class Level13 : public ::testing::Test {
protected:
    void SetUp() override {
        d.start();
        goToLevel(d, 13);
        level = d.layerAs<LauburPainView>();
        ASSERT_NE(level, nullptr);
        start = storyStart(d);
        ASSERT_GT(start, 0u);
        for (const char* image : {"lvl13_characte2.png", "face_lvl13.png", "left-hand_lvl13.png",
                                  "right-hand_lvl13.png", "phone_tool.png", "AMBULANCE.png", "road_strip.png",
                                  "lvl14_door.png", "nurse2.png", "lvl15_clk.png", "lvl15_arrow1.png",
                                  "lvl15_arrow2.png", "curtain1.png", "balloon.png"})
            sprite[image] = d.findByImage(image);
    }

    double storyTime() const { return double(d.frame() - start) / 60; }
    void runTo(double t) {
        uint64_t target = start + uint64_t(std::lround(t * 60));
        ASSERT_LE(d.frame(), target) << "already at " << storyTime();
        d.frames(int(target - d.frame()));
    }

    Sprite* bg() const { return level->backgroundSprite(); }
    static void expectAt(const Node* n, float x, float y) {
        EXPECT_TRUE(near(n, x, y)) << n->getPositionX() << "," << n->getPositionY() << " not " << x << "," << y;
    }

    GameDriver d{placeholderOptions()};
    LauburPainView* level = nullptr;
    uint64_t start = 0;
    std::map<std::string, Sprite*> sprite;
};

struct Placed {
    const char* image;
    float x, y;
    int z;
    float scale;
    bool visible;
};

// A moment of the story: what must not have happened one frame before it, and must at it.
struct Moment {
    double time;
    const char* what;
    std::function<bool()> happened;
};

}  // namespace

TEST_F(Level13, ChildWatchesTheStoryToItsLastPicture) {
    EXPECT_EQ(d.sceneClass(), "LauburPainView");
    EXPECT_EQ(whichLevel, 13);
    EXPECT_EQ(sett_level13, level->overlay());
    EXPECT_EQ(level->stateLine(), "stage=1");
    EXPECT_LT(storyTime(), 0.7);  // the fade is over, the first stage still as built

    // The first stage as it opens; the two layers wait off screen with their sprites.
    EXPECT_EQ(bg()->imageName(), "lvl13_bg.png");
    expectAt(bg(), 512, 384);
    const Placed home[] = {
        {"lvl13_characte2.png", 523, 284, 0, 1, true},  // the pains began at 0.0
        {"face_lvl13.png", 514, 491, 0, 1, true},        {"left-hand_lvl13.png", 568, 302, 1, 1.5f, true},
        {"right-hand_lvl13.png", 383, 281, 0, 1, true},  {"phone_tool.png", 177, 306, 0, 1.4f, true},
        {"AMBULANCE.png", 741, 635, 0, 1, false},        {"road_strip.png", 197, 94, 0, 1, false},
        {"lvl14_door.png", 949, 305, 1, 1, true},        {"lvl15_clk.png", 561, 568, 1, 1, false},
        {"lvl15_arrow1.png", 559, 551, 1, 1, false},     {"lvl15_arrow2.png", 567, 561, 1, 1, false},
        {"curtain1.png", 269, 519, 0, 1.3f, false},      {"balloon.png", 563, 421, 0, 1.2f, false},
    };
    for (const Placed& p : home) {
        SCOPED_TRACE(p.image);
        Sprite* s = d.findByImage(p.image, level);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent(), level);
        expectAt(s, p.x, p.y);
        EXPECT_EQ(s->getLocalZOrder(), p.z);
        EXPECT_FLOAT_EQ(s->getScale(), p.scale);
        EXPECT_EQ(s->isVisible(), p.visible);
    }
    EXPECT_EQ(sprite["lvl14_door.png"]->getOpacity(), 0);
    EXPECT_EQ(sprite["lvl15_arrow1.png"]->getAnchorPoint(), Vec2(0.5f, 0.4f));
    EXPECT_EQ(sprite["lvl15_arrow2.png"]->getAnchorPoint(), Vec2(0.5f, 0.09f));

    Layer* nurses = level->nurseLayer();
    Layer* ambulance = level->ambulanceLayer();
    expectAt(nurses, 1111, 11);
    expectAt(ambulance, -1111, 11);
    const std::pair<Layer*, std::vector<Placed>> inLayers[] = {
        {nurses,
         {{"lvl14_BODY.png", 394, 214, 0, 1, true},
          {"lvl14_FACE.png", 241, 328, 0, 1, true},
          {"nurse1.png", 120, 343, 0, 1, true},
          {"nurse2.png", 112, 161, 0, 1, true}}},
        {ambulance, {{"lvl14_tyre.png", 660, 134, 0, 1, true}, {"lvl14_AMBULANCE.png", 619, 285, 0, 1, true}}},
    };
    for (const auto& [layer, rows] : inLayers) {
        ASSERT_EQ(layer->getChildren().size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {  // in draw order: the tyre under the ambulance
            SCOPED_TRACE(rows[i].image);
            auto* s = dynamic_cast<Sprite*>(layer->getChildren()[i]);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->imageName(), rows[i].image);
            expectAt(s, rows[i].x, rows[i].y);
            EXPECT_TRUE(s->isVisible());
        }
    }
    // Nothing of either layer lies on the canvas before 11 s.
    for (Layer* l : {nurses, ambulance})
        for (Node* c : l->getChildren()) {
            Rect box = c->getBoundingBox();
            float left = l->getPositionX() + box.minX(), right = l->getPositionX() + box.maxX();
            EXPECT_TRUE(right < 0 || left > 1024) << dynamic_cast<Sprite*>(c)->imageName();
        }

    Sprite* mother = sprite["lvl13_characte2.png"];
    Sprite* rightHand = sprite["right-hand_lvl13.png"];
    Sprite* walker = sprite["nurse2.png"];
    Sprite* clock = sprite["lvl15_clk.png"];
    Sprite* hourHand = sprite["lvl15_arrow1.png"];
    Sprite* minuteHand = sprite["lvl15_arrow2.png"];
    Sprite* balloon = sprite["balloon.png"];
    auto firstStageHidden = [&] {
        for (const char* image : {"lvl13_characte2.png", "face_lvl13.png", "left-hand_lvl13.png",
                                  "right-hand_lvl13.png", "AMBULANCE.png", "phone_tool.png"})
            if (sprite[image]->isVisible()) return false;
        return true;
    };

    // The mother's pains: her image changes every 0.7 s until 11.9 s, also while hidden.
    std::vector<std::pair<std::string, uint64_t>> pains;
    std::vector<std::pair<std::string, uint64_t>> expectedPains;
    for (int i = 1; i < 18; ++i)
        expectedPains.push_back({i % 2 ? "lvl13_characte1.png" : "lvl13_characte2.png", start + uint64_t(42 * i)});

    const Moment moments[] = {
        {2.0, "right hand to the phone",
         [&] {
             return rightHand->imageName() == "right_hand2_lvl13.png" && rightHand->getPosition() == Vec2(395, 305);
         }},
        {6.1, "ambulance picture", [&] { return sprite["AMBULANCE.png"]->isVisible(); }},
        {6.9, "the call",
         [&] {
             return !sprite["phone_tool.png"]->isVisible() && rightHand->imageName() == "phone_use.png" &&
                    rightHand->getPosition() == Vec2(342, 390);
         }},
        {11.0, "ambulance stage",
         [&] { return bg()->imageName() == "LauburPainview2_Bg.png" && firstStageHidden(); }},
        {12.0, "ambulance arrived",
         [&] { return near(ambulance, 655, 11) && sprite["road_strip.png"]->isVisible(); }},
        {12.2, "door open", [&] { return sprite["lvl14_door.png"]->getOpacity() == 255; }},
        {12.5, "walking nurse's second frame", [&] { return walker->imageName() == "nurse3.png"; }},
        {14.7, "nurses arrived", [&] { return near(nurses, 111, 11); }},
        {15.0, "operating room",
         [&] {
             return bg()->imageName() == "lvl15_BG.png" && !nurses->isVisible() && !ambulance->isVisible() &&
                    !sprite["lvl14_door.png"]->isVisible() && !sprite["road_strip.png"]->isVisible() &&
                    sprite["curtain1.png"]->isVisible() && clock->isVisible() && hourHand->isVisible() &&
                    minuteHand->isVisible();
         }},
        {15.5 + 1.0 / 60, "hands turning", [&] { return minuteHand->getRotation() > 0; }},
        {20.1 + 1.0 / 60, "clock shrinking", [&] { return clock->getScale() < 0.9f; }},
        {20.2, "balloon shown",
         [&] {
             return clock->getScale() == 0 && balloon->isVisible() && !hourHand->isVisible() &&
                    !minuteHand->isVisible() && !sprite["curtain1.png"]->isVisible();
         }},
        {20.5, "hands at rest", [&] { return hourHand->getRotation() == 30 && minuteHand->getRotation() == 360; }},
        {23.1, "balloon landed", [&] { return balloon->getNumberOfRunningActions() == 0; }},
    };
    auto watchTo = [&](double t) {
        uint64_t target = start + uint64_t(std::lround(t * 60));
        while (d.frame() < target) {
            d.frames(1);
            if (mother->imageName() != (pains.empty() ? "lvl13_characte2.png" : pains.back().first))
                pains.push_back({mother->imageName(), d.frame()});
        }
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        watchTo(m.time - 1.0 / 60);
        EXPECT_FALSE(m.happened()) << "early, at " << storyTime();
        watchTo(m.time);
        EXPECT_TRUE(m.happened()) << "late, at " << storyTime();

        // What each stage shows besides its moment.
        if (m.time == 11.0) {
            EXPECT_EQ(level->stateLine(), "stage=2");
            expectAt(ambulance, -1111, 11);  // the drive starts on the next frame
            expectAt(nurses, 1111, 11);
        }
        if (m.time == 12.0) {
            EXPECT_EQ(sprite["lvl14_door.png"]->getOpacity(), 0);
            expectAt(nurses, 1111, 11);
        }
        if (m.time == 14.7) {
            EXPECT_EQ(walker->getNumberOfRunningActions(), 0);  // stopped on whatever frame it shows
            expectAt(nurses, 111, 11);
            EXPECT_TRUE(nurses->isVisible());
        }
        if (m.time == 15.0) {
            EXPECT_EQ(level->stateLine(), "stage=3");
        }
        if (m.time == 20.2) {
            EXPECT_NEAR(minuteHand->getRotation(), 360 * 4.7 / 5, 0.5);  // still turning, hidden
        }
    }
    EXPECT_EQ(pains, expectedPains);
    EXPECT_EQ(mother->getNumberOfRunningActions(), 0);  // 12.6 s
    EXPECT_FALSE(mother->isVisible());

    // The last picture: the operating room with the balloon, the clock shrunk away.
    expectAt(balloon, 563, 431);
    EXPECT_EQ(bg()->imageName(), "lvl15_BG.png");
    EXPECT_EQ(bg()->getContentSize(), Size(1024, 768));  // the placeholder's size
    EXPECT_EQ(clock->getScale(), 0);
    std::string last = d.dump().substr(d.dump().find('\n'));
    d.wait(5);
    EXPECT_EQ(d.dump().substr(d.dump().find('\n')), last);
}

// Touches at any moment of the story only write the touch log: the story stays the same, frame
// for frame, as one watched without a touch.
TEST(Level13Touches, ChangeNothingButTheLog) {
    std::vector<std::pair<uint64_t, std::string>> touched;  // frame, the level's dump
    {
        GameDriver d(placeholderOptions());
        d.start();
        goToLevel(d, 13);
        uint64_t start = storyStart(d);
        size_t m = d.mark();
        int touches = 0;
        for (double t : {1.0, 6.5, 11.5, 13.0, 15.2, 20.15, 22.0}) {
            d.frames(int(start + uint64_t(std::lround(t * 60)) - d.frame()));
            for (auto [x, y] : {std::pair{523.f, 284.f}, {177.f, 306.f}, {949.f, 305.f}, {563.f, 421.f}}) {
                d.drag(x, y, 600, 400, 3);
                ++touches;
            }
            d.down(383, 281);
            d.cancel(383, 281);
            ++touches;
            touched.push_back({d.frame(), levelPart(d)});
        }
        int logged = 0;
        for (const std::string& l : d.lines("log", m)) logged += l.rfind("Vec2(POSX*", 0) == 0;
        EXPECT_EQ(logged, touches);
    }
    GameDriver d(placeholderOptions());
    d.start();
    goToLevel(d, 13);
    for (const auto& [frame, dump] : touched) {
        d.frames(int(frame - d.frame()));
        EXPECT_EQ(levelPart(d), dump) << "frame " << frame;
    }
}

// The back key mid-story leaves through the fade, whatever the story is doing.
TEST_F(Level13, BackKeyMidStoryLeaves) {
    runTo(14.9);
    d.key(kKeyBack);
    d.wait(0.6);
    EXPECT_EQ(d.sceneClass(), "Level_screen");
    d.wait(10);  // past every call the story had pending
    EXPECT_EQ(d.sceneClass(), "Level_screen");
}

// Backgrounds of their own sizes ahead of the placeholders: a camera press in each stage of the
// story writes a picture the size of the background shown at that moment.
TEST(Level13Screenshot, FollowsTheSwappedBackground) {
    char tmpl[] = "/tmp/larkspur-level13-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    struct Removed {
        std::string dir;
        ~Removed() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } removed{dir};
    struct Shown {
        double time;
        const char* background;
        int width, height;
    };
    const Shown stages[] = {{3.0, "lvl13_bg.png", 1024, 768},
                            {12.0, "LauburPainview2_Bg.png", 900, 700},
                            {16.0, "lvl15_BG.png", 800, 600}};
    for (const Shown& s : stages) {
        if (s.width == 1024) continue;  // the placeholder
        Image img(s.width, s.height);
        for (size_t i = 0; i < img.pixels.size(); i += 4) img.pixels[i + 1] = img.pixels[i + 3] = 255;
        ASSERT_TRUE(writePng(dir + "/" + s.background, img));
    }
    DriverOptions o = placeholderOptions();
    o.assetDirs.insert(o.assetDirs.begin(), dir);
    GameDriver d(o);
    d.start();
    goToLevel(d, 13);
    auto* level = d.layerAs<LauburPainView>();
    ASSERT_NE(level, nullptr);
    const uint64_t start = storyStart(d);
    d.tap(52, 710);  // the gear opens the overlay
    d.wait(0.9);
    const std::string shot = d.writableDir() + "/Marigoldparadewear.png";
    for (const Shown& s : stages) {
        SCOPED_TRACE(s.background);
        const uint64_t due = start + uint64_t(std::lround(s.time * 60));
        ASSERT_LT(d.frame(), due);
        d.frames(int(due - d.frame()));
        size_t m = d.mark();
        d.tap(242, 710);  // camera
        ASSERT_TRUE(d.runUntil([&] { return d.has("file", shot, m); }, 60));
        EXPECT_EQ(level->backgroundSprite()->imageName(), s.background);
        EXPECT_EQ(level->backgroundSprite()->getContentSize(), Size(float(s.width), float(s.height)));
        Image img;
        ASSERT_TRUE(loadImageFile(shot, img));
        EXPECT_EQ(img.width, s.width);
        EXPECT_EQ(img.height, s.height);
    }
    for (const std::string& l : d.lines("log")) EXPECT_EQ(l.find("asset"), std::string::npos) << l;
}
