/*
 * Holds the thumbnails in one sprite array per page, each paired with an array of places of the
 * same length, and keeps the shown page as one index. The arrays have 5 + 5 + 5 + 3 = 18 slots,
 * more than the fourteen levels.
 */
#pragma once
#include "engine/input.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "shell/screen.h"

// The level-select screen: fourteen thumbnails on four pages, home, paging and More Apps.
class Level_screen : public engine::Layer {
public:
    static engine::Scene* createScene();
    static Level_screen* create() { return engine::createAutoreleased<Level_screen>(); }
    bool init() override;
    const char* kind() const override { return "Level_screen"; }
    std::string stateLine() const override;

    void onKeyReleased(int keyCode);
    // Takes one touch, not a TouchList, so shell::listenToTouches cannot register these handlers.
    bool onTouchesBegan(engine::Touch* touch);
    void onTouchesMoved(engine::Touch* touch);
    void onTouchesEnded(engine::Touch* touch);

    int pageIndex() const { return page_; }
    engine::Sprite* thumbnail(int level) const;  // 1..14

private:
    void pressNext();
    void pressPrevious();
    // count must fit both arrays: at most 5, or 3 for the fourth page.
    void movePage(engine::Sprite* const* thumbs, int count, const engine::Vec2* places);

    engine::Vec2 touch_;
    // Its factors stay at 1 until read() runs.
    shell::LayoutFactors f_;
    int page_ = 0;
    engine::Sprite* page1_[5] = {};
    engine::Sprite* page2_[5] = {};
    engine::Sprite* page3_[5] = {};
    engine::Sprite* page4_[3] = {};
    engine::Vec2 places1_[5], places2_[5], places3_[5], places4_[3];
    engine::Vec2 parking_[5], parking4_[3];
    engine::Sprite* bg_ = nullptr;
    engine::Sprite* home_ = nullptr;
    engine::Sprite* next_ = nullptr;
    engine::Sprite* previous_ = nullptr;
    engine::Sprite* moreApps_ = nullptr;
};
