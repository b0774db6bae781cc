// Level 1, the free dress-up: played headless from the title screen, tapping thumbnails as a
// child does, then the garment table, the skirt hit areas, overlapping thumbnails and the
// touches that must change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "app/globals.h"
#include "engine/particles.h"
#include "levels/dressup/dressup_view.h"
#include "shell/setting_panel.h"
#include "support/level_checks.h"
#include "support/navigation.h"

using namespace engine;

namespace {

class Level1 : public ::testing::Test {
protected:
    void SetUp() override {
        d.start();
        goToLevel(d, 1);
        level = d.layerAs<DressupView>();
        ASSERT_NE(level, nullptr);
        top = d.findByImage("top1.png", level);
        skirt = d.findByImage("bottom1.png", level);
        trousers = d.findByImage("pent1.png", level);
        cap = d.findByImage("cap1.png", level);
        ASSERT_TRUE(top && skirt && trousers && cap);
    }

    // Thumbnail k of a group, by its numbered image ("topDemo", "BottomDemo", ...).
    Sprite* thumb(const std::string& group, int k) {
        Sprite* s = d.findByImage(group + std::to_string(k) + ".png", level);
        EXPECT_NE(s, nullptr) << group << k;
        return s;
    }
    size_t clicksSince(size_t mark) const {
        size_t n = 0;
        for (const std::string& s : d.lines("sfx", mark)) n += s == "thumb_click.mp3";
        return n;
    }
    // The thumbnails of all four groups that are pulsing now.
    std::vector<std::string> pulsing() {
        std::vector<std::string> out;
        for (const char* g : {"topDemo", "BottomDemo", "pentDemo", "capDemo"})
            for (int k = 1; k <= 4; ++k)
                if (thumb(g, k)->getNumberOfRunningActions() > 0) out.push_back(g + std::to_string(k));
        return out;
    }
    // Skirt shown and trousers at scale 0, or the other way round.
    void expectShows(bool skirtShown) {
        EXPECT_FLOAT_EQ(skirt->getScaleX(), skirtShown ? 1 : 0);
        EXPECT_FLOAT_EQ(skirt->getScaleY(), skirtShown ? 1 : 0);
        EXPECT_FLOAT_EQ(trousers->getScaleX(), skirtShown ? 0 : 1);
        EXPECT_FLOAT_EQ(trousers->getScaleY(), skirtShown ? 0 : 1);
    }

    GameDriver d{placeholderOptions()};
    DressupView* level = nullptr;
    Sprite *top = nullptr, *skirt = nullptr, *trousers = nullptr, *cap = nullptr;
};

struct Placed {
    const char* image;
    float x, y;
    int z;
    float scale;
    bool visible;
};

const char* const kStart = "top=top1.png skirt=bottom1.png trousers=pent1.png cap=cap1.png shows=skirt";

}  // namespace

TEST_F(Level1, ChildDressesHerFromTheTitle) {
    // The scene as it opens.
    EXPECT_EQ(d.sceneClass(), "DressupView");
    EXPECT_EQ(whichLevel, 1);
    EXPECT_EQ(sett_level1, level->overlay());
    EXPECT_EQ(level->overlay()->getLocalZOrder(), 1000);
    EXPECT_EQ(level->stateLine(), kStart);

    auto* stars = dynamic_cast<ParticleSystem*>(
        d.find([&](Node* n) { return dynamic_cast<ParticleSystem*>(n) && n->getParent() == level; }));
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->plistFile(), "flash_map_star.plist");
    expectAt(stars, 384, 512);
    EXPECT_FLOAT_EQ(stars->getDuration(), -1);
    EXPECT_TRUE(stars->emitting());

    const Placed layout[] = {
        {"lvl1_bg.png", 512, 384, 0, 1, true},      {"body.png", 331, 332, 1, 1, true},
        {"FACE.png", 359, 598, 4, 1, true},         {"top1.png", 374, 442, 4, 1, true},
        {"bottom1.png", 373, 351, 2, 1, true},      {"pent1.png", 374, 290, 2, 0, true},
        {"cap1.png", 353, 655, 15, 1, true},        {"skirtDummy1.png", 733, 615, 15, 1, false},
        {"skirtDummy2.png", 795, 610, 15, 1, false}, {"skirtDummy3.png", 871, 614, 15, 1, false},
        {"skirtDummy4.png", 970, 566, 15, 1, false}, {"topDemo1.png", 137, 440, 1, 1, true},
        {"topDemo2.png", 72, 387, 1, 1, true},      {"topDemo3.png", 144, 334, 1, 1, true},
        {"topDemo4.png", 84, 276, 1, 1, true},      {"BottomDemo1.png", 779, 620, 1, 1, true},
        {"BottomDemo2.png", 816, 633, 1, 1, true},  {"BottomDemo3.png", 885, 599, 1, 1, true},
        {"BottomDemo4.png", 960, 583, 1, 1, true},  {"pentDemo1.png", 840, 457, 1, 1, true},
        {"pentDemo2.png", 968, 391, 1, 1, true},    {"pentDemo3.png", 820, 395, 1, 1, true},
        {"pentDemo4.png", 930, 316, 1, 1, true},    {"capDemo1.png", 484, 717, 2, 1, true},
        {"capDemo2.png", 533, 647, 2, 1, true},     {"capDemo3.png", 456, 605, 2, 1, true},
        {"capDemo4.png", 547, 557, 2, 1, true},
    };
    for (const Placed& p : layout) {
        SCOPED_TRACE(p.image);
        Sprite* s = d.findByImage(p.image, level);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent(), level);
        expectAt(s, p.x, p.y);
        EXPECT_EQ(s->getLocalZOrder(), p.z);
        EXPECT_FLOAT_EQ(s->getScaleX(), p.scale);
        EXPECT_FLOAT_EQ(s->getScaleY(), p.scale);
        EXPECT_EQ(s->isVisible(), p.visible);
    }
    // Drawn in the order of addition among equal z: the body over the stars, the thumbnails over the body.
    const auto& kids = level->getChildren();
    auto at = [&](Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
    EXPECT_LT(at(stars), at(d.findByImage("body.png", level)));
    EXPECT_LT(at(d.findByImage("body.png", level)), at(thumb("topDemo", 1)));
    EXPECT_LT(at(d.findByImage("FACE.png", level)), at(top));

    // A top: the worn top changes in place, its thumbnail pulses 0.2 s down to 0.9 and 0.2 s back.
    size_t m = d.mark();
    Sprite* top3 = thumb("topDemo", 3);
    d.down(144, 334);
    d.frames(11);
    EXPECT_FLOAT_EQ(top3->getScale(), 0.9f);
    d.frames(6);
    EXPECT_GT(top3->getScale(), 0.9f);
    EXPECT_LT(top3->getScale(), 1.f);
    d.frames(6);
    EXPECT_FLOAT_EQ(top3->getScale(), 1.f);
    d.up(144, 334);
    EXPECT_EQ(top->imageName(), "top3.png");
    expectAt(top, 374, 442);
    EXPECT_EQ(clicksSince(m), 1u);
    EXPECT_EQ(d.lines("log", m), std::vector<std::string>{"Vec2(POSX*144,POSY*334)"});

    // A skirt through its hit area: image and place of its own, and skirt thumbnail 2 pulses.
    d.tap(795, 610);
    EXPECT_EQ(skirt->imageName(), "bottom2.png");
    expectAt(skirt, 359, 376);
    EXPECT_EQ(pulsing(), std::vector<std::string>{"BottomDemo2"});
    expectShows(true);
    d.wait(0.4);

    // Trousers: the skirt goes to scale 0 and keeps its image.
    d.tap(930, 316);
    EXPECT_EQ(level->stateLine(), "top=top3.png skirt=bottom2.png trousers=pent4.png cap=cap1.png shows=trousers");
    expectShows(false);
    expectAt(trousers, 374, 290);
    d.wait(0.4);

    // Back to a skirt: the newly chosen one, at its own place; the trousers keep theirs.
    d.tap(871, 614);
    EXPECT_EQ(level->stateLine(), "top=top3.png skirt=bottom3.png trousers=pent4.png cap=cap1.png shows=skirt");
    expectAt(skirt, 376, 355);
    expectShows(true);

    // A cap, then the same cap again while its pulse still runs: two clicks, one image, back at 1.
    m = d.mark();
    Sprite* cap2 = thumb("capDemo", 2);
    d.tap(533, 647);
    d.frames(4);
    d.tap(533, 647);
    EXPECT_EQ(cap->imageName(), "cap2.png");
    expectAt(cap, 353, 655);
    EXPECT_EQ(clicksSince(m), 2u);
    d.wait(0.5);
    EXPECT_FLOAT_EQ(cap2->getScale(), 1.f);
    EXPECT_EQ(cap2->getNumberOfRunningActions(), 0);
    EXPECT_EQ(pulsing(), std::vector<std::string>{});

    const std::string dressed = "top=top3.png skirt=bottom3.png trousers=pent4.png cap=cap2.png shows=skirt";
    EXPECT_EQ(level->stateLine(), dressed);
    EXPECT_TRUE(stars->emitting());

    // A photo through the overlay (gear, then camera) keeps the outfit.
    m = d.mark();
    d.tap(52, 710);
    d.wait(1);
    d.tap(242, 710);
    d.wait(0.6);
    EXPECT_EQ(d.lines("file", m), std::vector<std::string>{d.writableDir() + "/Marigoldparadewear.png"});
    EXPECT_EQ(level->stateLine(), dressed);
    EXPECT_EQ(clicksSince(m), 0u);

    // The back key leads to the level select; a new visit starts from the start outfit.
    d.key(kKeyBack);
    d.wait(0.6);
    EXPECT_EQ(d.sceneClass(), "Level_screen");
    d.tap(265, 504);
    d.wait(0.6);
    auto* again = d.layerAs<DressupView>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->stateLine(), kStart);
    EXPECT_EQ(sett_level1, again->overlay());
}

// ---- Every thumbnail puts on its own garment, and only its own thumbnail pulses.

namespace {
struct GarmentRow {
    float x, y;             // the tap, inside the thumbnail (or the skirt's hit area)
    const char* pulses;     // the thumbnail that pulses
    const char* layer;      // "top", "skirt", "trousers" or "cap"
    const char* image;
    float wornX, wornY;     // where the worn layer stands afterwards
};

const GarmentRow kGarments[] = {
    {137, 440, "topDemo1", "top", "top1.png", 374, 442},
    {72, 387, "topDemo2", "top", "top2.png", 374, 442},
    {144, 334, "topDemo3", "top", "top3.png", 374, 442},
    {84, 276, "topDemo4", "top", "top4.png", 374, 442},
    {733, 615, "BottomDemo1", "skirt", "bottom1.png", 373, 351},
    {795, 610, "BottomDemo2", "skirt", "bottom2.png", 359, 376},
    {871, 614, "BottomDemo3", "skirt", "bottom3.png", 376, 355},
    {970, 566, "BottomDemo4", "skirt", "bottom4.png", 373, 351},
    {840, 457, "pentDemo1", "trousers", "pent1.png", 374, 290},
    {968, 391, "pentDemo2", "trousers", "pent2.png", 374, 290},
    {820, 395, "pentDemo3", "trousers", "pent3.png", 374, 290},
    {930, 316, "pentDemo4", "trousers", "pent4.png", 374, 290},
    {484, 717, "capDemo1", "cap", "cap1.png", 353, 655},
    {533, 647, "capDemo2", "cap", "cap2.png", 353, 655},
    {456, 605, "capDemo3", "cap", "cap3.png", 353, 655},
    {547, 557, "capDemo4", "cap", "cap4.png", 353, 655},
};
}  // namespace

TEST_F(Level1, EveryThumbnailPutsOnItsGarment) {
    std::map<std::string, Sprite*> worn{{"top", top}, {"skirt", skirt}, {"trousers", trousers}, {"cap", cap}};
    // Last rows first, so that every row changes what is worn.
    for (auto it = std::rbegin(kGarments); it != std::rend(kGarments); ++it) {
        const GarmentRow& r = *it;
        SCOPED_TRACE(r.image);
        size_t m = d.mark();
        d.tap(r.x, r.y);
        Sprite* s = worn[r.layer];
        EXPECT_EQ(s->imageName(), r.image);
        expectAt(s, r.wornX, r.wornY);
        EXPECT_EQ(pulsing(), std::vector<std::string>{r.pulses});
        EXPECT_EQ(clicksSince(m), 1u);
        if (r.layer == std::string("skirt")) {
            expectShows(true);
        } else if (r.layer == std::string("trousers")) {
            expectShows(false);
        }
        d.wait(0.4);
    }
}

// ---- Skirts answer only through their hit areas, also beside the thumbnail's image.

TEST_F(Level1, SkirtsAnswerOnlyThroughTheirHitAreas) {
    d.tap(930, 316);  // trousers on, so a skirt hit shows
    d.wait(0.4);

    // On skirt thumbnail 1's uncovered top, outside every hit area: nothing.
    size_t m = d.mark();
    d.tap(740, 675);
    EXPECT_EQ(clicksSince(m), 0u);
    expectShows(false);
    EXPECT_EQ(pulsing(), std::vector<std::string>{});

    // Inside hit area 1 but left of thumbnail 1's image: skirt 1, thumbnail 1 pulses.
    d.tap(710, 600);
    EXPECT_EQ(skirt->imageName(), "bottom1.png");
    expectShows(true);
    EXPECT_EQ(pulsing(), std::vector<std::string>{"BottomDemo1"});
    d.wait(0.4);

    // The centre of thumbnail 1 lies in hit area 2: skirt 2.
    d.tap(779, 620);
    EXPECT_EQ(skirt->imageName(), "bottom2.png");
    EXPECT_EQ(pulsing(), std::vector<std::string>{"BottomDemo2"});
}

// ---- Overlapping boxes: every group acts in the order tops, skirts, trousers, caps; inside
// tops, trousers and caps every hit acts in index order, among the skirt areas only the first.

TEST_F(Level1, OverlappingThumbnailsAllActInGroupOrder) {
    const Vec2 spot{300, 120};  // an empty place; the fixture moves thumbnails onto it
    for (Sprite* s : {thumb("topDemo", 1), thumb("topDemo", 3), thumb("pentDemo", 2), thumb("capDemo", 4),
                      d.findByImage("skirtDummy2.png", level), d.findByImage("skirtDummy3.png", level)})
        s->setPosition(spot);

    size_t m = d.mark();
    d.tap(spot.x, spot.y);
    EXPECT_EQ(level->stateLine(), "top=top3.png skirt=bottom2.png trousers=pent2.png cap=cap4.png shows=trousers");
    expectAt(skirt, 359, 376);  // skirt area 2 acted, area 3 did not
    EXPECT_EQ(pulsing(), (std::vector<std::string>{"topDemo1", "topDemo3", "BottomDemo2", "pentDemo2", "capDemo4"}));
    EXPECT_EQ(clicksSince(m), 5u);
    d.wait(0.4);

    // A skirt area alone on top of a top thumbnail: both act, the skirt shows again.
    d.findByImage("skirtDummy4.png", level)->setPosition(thumb("topDemo", 2)->getPosition());
    m = d.mark();
    d.tap(72, 387);
    EXPECT_EQ(level->stateLine(), "top=top2.png skirt=bottom4.png trousers=pent2.png cap=cap4.png shows=skirt");
    EXPECT_EQ(clicksSince(m), 2u);
}

// ---- Touches that hit nothing change nothing and play nothing; only the first finger counts.

TEST_F(Level1, TouchesOnNothingChangeNothing) {
    auto snapshot = [&] {
        std::string s = d.dump();
        s = s.substr(s.find('\n'));
        return s.substr(0, s.find("SettingPanel"));  // the overlay's sparkle follows the finger
    };
    d.frames(1);
    const std::string before = snapshot();
    size_t m = d.mark();

    for (Vec2 p : {Vec2{600, 100}, Vec2{331, 332} /* the body */, Vec2{920, 520} /* between groups */}) d.tap(p.x, p.y);
    d.down(600, 100);
    d.cancel(144, 334);  // a cancel over a thumbnail: only the log line
    d.touches(TouchPhase::Began, {{0, {600, 100}}, {1, {144, 334}}});  // a second finger on a top
    d.touches(TouchPhase::Ended, {{0, {600, 100}}, {1, {144, 334}}});

    EXPECT_EQ(d.lines("sfx", m), std::vector<std::string>{});
    EXPECT_EQ(level->stateLine(), kStart);
    d.frames(1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(d.lines("log", m), (std::vector<std::string>{"Vec2(POSX*600,POSY*100)", "Vec2(POSX*331,POSY*332)",
                                                           "Vec2(POSX*920,POSY*520)", "Vec2(POSX*144,POSY*334)",
                                                           "Vec2(POSX*600,POSY*100)"}));
}
