#pragma once
// Level 12, ironing: five dresses, in the order 1 to 5, each dragged from its thumbnail onto the
// board, ironed by the girl for 6 s and folded away by three taps; then the girl's new outfit.
#include <array>
#include <cstdint>
#include <string>

#include "engine/action.h"
#include "shell/level_frame.h"

class LaundryView3 : public LevelView {
public:
    LaundryView3() : LevelView(12) {}
    static engine::Scene* createScene() { return createLevelSceneOf<LaundryView3>(); }
    static LaundryView3* create() { return createLevel<LaundryView3>(); }

    // "step=N holding=0|1 dress=N fold=N"
    std::string stateLine() const override;

    void after_iron();
    void iron_apply_animation();
    void common_handindicatin();

    engine::Sprite* thumbnail(int k) const { return thumbs_[size_t(k)]; }
    engine::Sprite* boardDress(int k) const { return boardDresses_[size_t(k)]; }

protected:
    void buildContent() override;
    void touchBegan(engine::Vec2 t) override;
    void touchMoved(engine::Vec2 t) override;
    void touchEnded(engine::Vec2 t) override;

private:
    using Placement = shell::Placement<LaundryView3>;

    void aim(engine::Vec2 a, engine::Vec2 b);
    void aimAtDue(int k);  // the hint where it points while thumbnail k is due
    void fold(engine::Vec2 t);
    bool due(int k) const { return k >= 1 && k <= 5; }

    static const Placement kLayoutTop[];
    static const Placement kLayoutBottom[];
    static const engine::Vec2 kHome[8];

    int step_ = 1;
    int currentDress_ = 0;
    uint8_t holding_ = 0;
    int foldPhase_ = 0;
    std::array<engine::Sprite*, 6> thumbs_{};        // 1..5
    std::array<engine::Sprite*, 6> boardDresses_{};  // 1..5

    engine::Sprite* behindArm_ = nullptr;
    engine::Sprite* ironingHand_ = nullptr;
    engine::Sprite* desk_ = nullptr;
    engine::Sprite* hand_ = nullptr;  // the hint hand
    engine::Sprite* girl_ = nullptr;
    engine::Sprite* face_ = nullptr;
    engine::Sprite* iron_ = nullptr;
    engine::Sprite* boardTarget_ = nullptr;
};
