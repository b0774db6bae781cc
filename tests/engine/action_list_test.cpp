// The action list when nodes go: a scene's nodes at its release, and a node destroyed by another
// node's call in the middle of the action pass.
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/stage.h"
#include "runner/game_driver.h"

using namespace engine;

TEST(ActionList, DestroyedNodesLeaveTheOtherActionsAndTheCountsIntact) {
    GameDriver d;
    Stage& stage = Stage::get();
    Scene* a = Scene::create();
    for (int i = 0; i < 50; ++i) {
        Node* n = Node::create();
        a->addChild(n);
        n->runAction(repeatForever(rotateBy(1, 60)));
    }
    stage.runWithScene(a);

    RefPtr<Scene> b(Scene::create());
    Node* y = Node::create();
    b->addChild(y);
    y->runAction(repeatForever(rotateBy(1, 60)));  // one degree a frame
    RefPtr<Node> x(Node::create());                 // in no scene: its actions wait
    x->runAction(rotateBy(1, 60));
    x->runAction(fadeOut(1));
    y->runAction(sequence({delay(0.05f), callFunc([&] { x.reset(); })}));  // in the third frame of b
    stage.frame();
    EXPECT_EQ(actions::count(), 54u);

    stage.replaceScene(b.get(), 0);
    stage.frame();  // b runs from this frame; a and its nodes go at its end
    EXPECT_EQ(actions::count(), 4u);
    EXPECT_EQ(y->getNumberOfRunningActions(), 2);
    EXPECT_FLOAT_EQ(y->getRotation(), 1);

    stage.frame();
    EXPECT_TRUE(x);
    stage.frame();
    EXPECT_FALSE(x);
    EXPECT_EQ(actions::count(), 1u);
    EXPECT_EQ(y->getNumberOfRunningActions(), 1);
    stage.frame();
    EXPECT_FLOAT_EQ(y->getRotation(), 4);
}
