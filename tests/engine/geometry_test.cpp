// Bounding boxes, hit and drop tests, and draw order after a z change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "runner/game_driver.h"
#include "support/navigation.h"

using namespace engine;

namespace {


// The default anchor puts `pos` at the centre, so {200, 100} with size 100x50 spans x 150..250 and
// y 75..125. With a null parent the node stays detached.
Node* box(Node* parent, Vec2 pos, Size size, Vec2 anchor = {0.5f, 0.5f}) {
    Node* n = Node::create();
    n->setContentSize(size);
    n->setAnchorPoint(anchor);
    n->setPosition(pos);
    if (parent) parent->addChild(n);
    return n;
}

// Compares within 1e-3 because rotation and scale leave float rounding behind.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.minX(), x, 1e-3);
    EXPECT_NEAR(r.minY(), y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

TEST(BoundingBox, FollowsTheNodeToParentTransformOnly) {
    GameDriver d(placeholderOptions());
    Scene* scene = Scene::create();
    struct Case {
        const char* name;
        // Runs inside the loop, under the case's trace, so a failure while building the node
        // carries the case name too.
        std::function<Node*()> make;
        Rect expected;
    };
    const Case cases[] = {
        {"anchored at the centre", [&] { return box(scene, {200, 100}, {100, 50}); }, {150, 75, 100, 50}},
        {"hidden and transparent",
         [&] {
             Node* n = box(scene, {200, 100}, {100, 50});
             n->setVisible(false);
             n->setOpacity(0);
             return n;
         },
         {150, 75, 100, 50}},
        {"rotated 90", [&] {
             Node* n = box(scene, {0, 0}, {100, 50});
             // A quarter turn about the centre swaps the sides: 100x50 becomes 50x100, with its
             // lower left corner at (-25, -50).
             n->setRotation(90);
             return n;
         }, {-25, -50, 50, 100}},
        {"rotated 45", [&] {
             Node* n = box(scene, {0, 0}, {100, 50});
             // Each side of the enclosing box is (100 + 50) * 0.70711 = 106.066, half of it on
             // either side of the origin.
             n->setRotation(45);
             return n;
         }, {-53.033f, -53.033f, 106.066f, 106.066f}},
        {"scale 0", [&] {
             Node* n = box(scene, {40, 30}, {100, 50});
             n->setScale(0);
             return n;
         }, {40, 30, 0, 0}},
        {"child of a scale-0 layer", [&] {
             Layer* layer = Layer::create();
             // The parent's scale must not enter the result: the child still reports 100 - 10 = 90
             // and its full size of 20.
             layer->setScale(0);
             scene->addChild(layer);
             return box(layer, {100, 100}, {20, 20});
         }, {90, 90, 20, 20}},
        {"layer at scale 0.8, pivot at its centre", [&] {
             Layer* layer = Layer::create();
             // The expected size means a 1024x768 layer. Scaling about its centre moves the corner
             // inwards by a tenth of each side: 313 + 102.4 = 415.4 and 131 + 76.8 = 207.8.
             layer->setPosition(313, 131);
             layer->setScale(0.8f);
             scene->addChild(layer);
             return layer;
         }, {415.4f, 207.8f, 819.2f, 614.4f}},
        {"flipped sprite", [&] {
             Sprite* s = Sprite::create("home.png");
             s->setPosition(100, 100);
             s->setFlippedX(true);
             scene->addChild(s);
             return s;
         }, {55, 55, 90, 90}},
        {"sprite after an image swap", [&] {
             Sprite* s = Sprite::create("home.png");
             s->setPosition(300, 300);
             // The box must use the new image's size, 260x120 around (300, 300), not that of the
             // image the sprite was created with.
             s->setTexture("MS_PLAY.png");
             scene->addChild(s);
             return s;
         }, {170, 240, 260, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect r = c.make()->getBoundingBox();
        expectRect(r, c.expected.minX(), c.expected.minY(), c.expected.size.width, c.expected.size.height);
    }
}

TEST(BoundingBox, EdgesCountForHitsAndDrops) {
    GameDriver d;
    Node* a = box(nullptr, {5, 5}, {10, 10});  // 0..10
    Rect r = a->getBoundingBox();
    EXPECT_TRUE(r.containsPoint({0, 0}));
    EXPECT_TRUE(r.containsPoint({10, 10}));
    EXPECT_FALSE(r.containsPoint({10.01f, 5}));
    EXPECT_TRUE(r.intersectsRect(box(nullptr, {15, 15}, {10, 10})->getBoundingBox()));  // corner touch
    // The second box starts at 15.01 - 5 = 10.01, just past the edge at 10.
    EXPECT_FALSE(r.intersectsRect(box(nullptr, {15.01f, 5}, {10, 10})->getBoundingBox()));
}

// Spells the child order as letters, 'a' for names[0] and so on. Children not in `names` add
// nothing.
std::string order(Node* parent, const std::vector<Node*>& names) {
    std::string s;
    for (Node* c : parent->getChildren())
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == c) s += char('a' + i);
    return s;
}

TEST(ZOrder, AChangedZMakesTheNodeTheLatestAmongItsNewEquals) {
    GameDriver d;
    Scene* scene = Scene::create();
    std::vector<Node*> n;
    for (int z : {0, 0, 1, 1}) {
        n.push_back(Node::create());
        scene->addChild(n.back(), z);
    }
    EXPECT_EQ(order(scene, n), "abcd");
    // Node a leaves the z 0 group and lands behind c and d, which had z 1 before it.
    n[0]->setLocalZOrder(1);
    EXPECT_EQ(order(scene, n), "bcda");
    n[2]->setLocalZOrder(1);  // the same value changes nothing
    EXPECT_EQ(order(scene, n), "bcda");
    // Node d joins b at z 0 as the later one, while c and a keep their order at z 1.
    n[3]->setLocalZOrder(0);
    EXPECT_EQ(order(scene, n), "bdca");
}

}  // namespace
