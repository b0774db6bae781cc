/*
 * Declares the title layer, which keeps pointers to its sprites so that the touch handler can
 * later test the buttons that init() placed. The parent set in init() is the layer itself.
 */
#pragma once
#include "engine/input.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "shell/screen.h"

// The title screen: title art, PLAY and More Apps; any key quits.
class Main_screen : public engine::Layer {
public:
    static engine::Scene* createScene();
    static Main_screen* create() { return engine::createAutoreleased<Main_screen>(); }
    bool init() override;
    const char* kind() const override { return "Main_screen"; }

    void onTouchesBegan(const engine::TouchList& touches);
    void onTouchesMoved(const engine::TouchList& touches);
    void onTouchesEnded(const engine::TouchList& touches);
    void onKeyReleased(int keyCode);

    // Null until init() has run; the test for a press uses this same sprite.
    engine::Sprite* playButton() const { return play_; }
    engine::Sprite* moreAppsButton() const { return moreApps_; }

private:
    shell::LayoutFactors f_;
    engine::Vec2 charPos_[3];  // 1-based
    engine::Sprite* bg_ = nullptr;
    engine::Sprite* road_ = nullptr;
    // Uses the indices of charPos_, so slot 0 stays null.
    engine::Sprite* chars_[3] = {};
    engine::Sprite* title_ = nullptr;
    engine::Sprite* glitter_ = nullptr;
    engine::Sprite* play_ = nullptr;
    engine::Sprite* moreApps_ = nullptr;
};
