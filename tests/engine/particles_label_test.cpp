// Labels (content size follows the text, colour, missing font) and particle systems from the
// placeholder plists (emission, duration, free positioning, missing file).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/label.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/stage.h"
#include "runner/game_driver.h"

using namespace engine;

namespace {

// Checks labels and particle systems by their reported state and by the pixels they draw. The two
// aliases below give both groups the same driver, asset folder and scene. Tests advance time with
// d.frames(), then draw a single node into a canvas through picture() and measure regions of it
// with alphaIn(). The driver's log lines show whether an asset was missing.
class Fixture : public ::testing::Test {
protected:
    // options() is static because it runs while the fixture's members are still being initialised.
    GameDriver d{options()};
    Scene* scene = nullptr;

    static DriverOptions options() {
        DriverOptions o;
        o.assetDirs = {LARKSPUR_ASSET_DIR};
        return o;
    }
    void SetUp() override {
        scene = Scene::create();
        Stage::get().runWithScene(scene);
    }
    // Alpha summed over a box of design points [x0, x1) x [y0, y1) of a 1024x768 picture.
    static long alphaIn(const Image& img, int x0, int y0, int x1, int y1) {
        long sum = 0;
        // Design y counts up while image row 0 is the top: in a picture 768 high, y = 0 reads row
        // 767. The box has to lie inside the picture.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += img.at(x, img.height - 1 - y)[3];
        return sum;
    }
    // Returns a copy of the pixels, so a picture taken earlier stays as it was while the node
    // moves on.
    Image picture(Node* n) {
        RenderCanvas* c = RenderCanvas::create(1024, 768);
        c->drawNode(n);
        return c->image();
    }
};

using LabelTest = Fixture;
using ParticleTest = Fixture;

TEST_F(LabelTest, ContentSizeFollowsTheText) {
    Label* l = Label::createWithTTF("0:00", "cars.ttf", 37);
    EXPECT_EQ(l->getString(), "0:00");
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
    const Size four = l->getContentSize();
    EXPECT_GT(four.width, 37);
    EXPECT_GT(four.height, 37);
    // Between one and two times the font size, so this is the height of a single line.
    EXPECT_LT(four.height, 2 * 37);
    EXPECT_EQ(l->image().width, int(four.width));

    l->setString("0:0000");
    EXPECT_EQ(l->getString(), "0:0000");
    EXPECT_GT(l->getContentSize().width, four.width);
    // The height comes from the number of lines, not from the characters in them.
    EXPECT_EQ(l->getContentSize().height, four.height);

    l->setString("0:00\n3:67");
    EXPECT_EQ(l->getContentSize().height, 2 * four.height);

    l->setString("");
    // Empty text has no box at all, not one that is still a line high.
    EXPECT_EQ(l->getContentSize(), Size(0, 0));

    // A bigger size gives a bigger box for the same text.
    EXPECT_GT(Label::createWithTTF("0:00", "cars.ttf", 74)->getContentSize().width, 1.8f * four.width);
    EXPECT_TRUE(d.lines("log").empty());
}

TEST_F(LabelTest, DrawsItsGlyphsInTheNodeColour) {
    Label* l = Label::createWithTTF("3:67", "cars.ttf", 37);
    l->setColor({255, 255, 0});
    l->setPosition(512, 384);
    const Image img = picture(l);
    int yellow = 0, other = 0;
    // Pixels are premultiplied, so yellow at a soft glyph edge has red and green equal to alpha:
    // (100, 100, 0, 100) counts as yellow. Clear pixels are skipped.
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
        const uint8_t* p = &img.pixels[i];
        if (p[3] == 0) continue;
        (p[0] == p[3] && p[1] == p[3] && p[2] == 0 ? yellow : other)++;
    }
    EXPECT_GT(yellow, 100);
    EXPECT_EQ(other, 0);
    const Size s = l->getContentSize();
    // The label is centred on y = 384. For a height of 43 the box ends at 362.5 and the sum covers
    // y 0 to 361.
    EXPECT_EQ(alphaIn(img, 0, 0, 1024, 384 - int(s.height / 2) - 1), 0);  // nothing below the box
}

TEST_F(LabelTest, MissingFontGivesAnEmptyLabelAndOneLogLine) {
    Label* l = Label::createWithTTF("0:00", "nofont.ttf", 37);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    // The text is still stored without a font, and the second layout must not log the missing file
    // again.
    l->setString("3:67");
    EXPECT_EQ(l->getString(), "3:67");
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    EXPECT_EQ(d.lines("log"), std::vector<std::string>{"missing asset: nofont.ttf"});
}

TEST_F(ParticleTest, EmitsForItsDurationThenLetsParticlesFinish) {
    struct Case {
        const char* file;
        float setDuration;   // 0: keep the file's
        int lastEmitFrame;   // the frame in which emitting stops
    };
    // A duration of 0.1 ending in frame 6 fits 60 frames per unit of duration; at that rate 48
    // frames are 0.8.
    for (const Case& c : {Case{"flower.plist", 0, 48}, Case{"jwelry_break.plist", 0.1f, 6}}) {
        SCOPED_TRACE(c.file);
        ParticleSystem* p = ParticleSystem::create(c.file);
        EXPECT_EQ(p->plistFile(), c.file);
        if (c.setDuration > 0) p->setDuration(c.setDuration);
        p->setPosition(300, 300);
        scene->addChild(p);
        EXPECT_TRUE(p->emitting());
        // Stopping one frame short and then adding one pins the exact frame in which emission
        // ends.
        d.frames(c.lastEmitFrame - 1);
        EXPECT_TRUE(p->emitting());
        EXPECT_GT(p->liveCount(), 0);
        d.frames(1);
        EXPECT_FALSE(p->emitting());
        const int live = p->liveCount();
        EXPECT_GT(live, 0);
        EXPECT_LE(live, p->config().maxParticles);
        d.frames(1);
        // With emission over the count can only fall, and it must reach zero within the next 120
        // frames.
        EXPECT_LE(p->liveCount(), live);
        EXPECT_TRUE(d.runUntil([&] { return p->liveCount() == 0; }, 120));
        EXPECT_FALSE(p->emitting());
    }
    EXPECT_TRUE(d.lines("log").empty());
}

TEST_F(ParticleTest, ParticlesStayWhereTheyWereEmittedWhenTheEmitterMoves) {
    Node* parent = Node::create();
    scene->addChild(parent);
    ParticleSystem* p = ParticleSystem::create("correct_move.plist");
    // A duration of -1 sets no end, so the system is still emitting in the last check, 18 frames
    // on.
    p->setDuration(-1);
    p->setPosition(150, 150);
    parent->addChild(p);
    d.frames(12);
    // Without live particles the picture comparisons below would prove nothing.
    ASSERT_GT(p->liveCount(), 3);
    const Image before = picture(p);
    EXPECT_GT(alphaIn(before, 50, 50, 250, 250), 0);

    parent->setPosition(600, 400);  // the emitter is now at (750, 550)
    const Image moved = picture(p);
    EXPECT_EQ(moved.pixels, before.pixels);  // nothing emitted yet: same particles, same place
    d.frames(6);
    const Image after = picture(p);
    EXPECT_GT(alphaIn(after, 50, 50, 250, 250), 0);    // the earlier particles, still there
    EXPECT_GT(alphaIn(after, 650, 450, 850, 650), 0);  // new ones at the new place
    EXPECT_TRUE(p->emitting());
}

TEST_F(ParticleTest, SameFileSameFramesSamePicture) {
    // The second run starts 30 frames later with the first system still in the scene. Equal
    // pictures therefore mean that emission depends neither on the frame number nor on random
    // state used up by another system.
    auto run = [&] {
        ParticleSystem* p = ParticleSystem::create("flash_map_star.plist");
        p->setPosition(384, 512);
        p->setScale(0.5f);
        scene->addChild(p);
        d.frames(30);
        Image img = picture(p);
        return img;
    };
    const Image a = run(), b = run();
    // Two blank pictures would be equal as well.
    EXPECT_GT(alphaIn(a, 0, 0, 1024, 768), 0);
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST_F(ParticleTest, MissingPlistEmitsNothing) {
    ParticleSystem* p = ParticleSystem::create("nothing.plist");
    // A missing file still gives a usable node that keeps the name it was asked for.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->plistFile(), "nothing.plist");
    p->setPosition(100, 100);
    scene->addChild(p);
    d.frames(30);
    EXPECT_FALSE(p->emitting());
    EXPECT_EQ(p->liveCount(), 0);
    EXPECT_EQ(alphaIn(picture(p), 0, 0, 1024, 768), 0);
    // One line after 30 frames: the file is not looked for again on each frame.
    EXPECT_EQ(d.lines("log"), std::vector<std::string>{"missing asset: nothing.plist"});
}

}  // namespace
