#pragma once
// Level 14, the birth in the operating room: eleven guided steps, from cutting the tube that
// covers the baby to laying the baby in its bed.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/label.h"
#include "levels/hospital/heartbeat.h"
#include "shell/idioms.h"
#include "shell/level_frame.h"

class OperateView : public LevelView {
public:
    OperateView() : LevelView(14) {}
    static engine::Scene* createScene() { return createLevelSceneOf<OperateView>(); }
    static OperateView* create() { return createLevel<OperateView>(); }

    // "step=N holding=0|1"
    std::string stateLine() const override;

    // The baby's idle motion, started once by the initialiser.
    void babyMove();

    engine::Layer* babyLayer() const { return babyLayer_; }
    engine::Layer* incisionLayer() const { return incisionLayer_; }
    engine::Label* weightLabel() const { return weightLabel_; }

protected:
    void buildContent() override;
    void touchBegan(engine::Vec2 t) override;
    void touchMoved(engine::Vec2 t) override;
    void touchEnded(engine::Vec2 t) override;

private:
    using Placement = shell::Placement<OperateView>;
    // One sprite of a numbered family ("OVchar_hand%d.png", ...), k from 1.
    struct Numbered {
        engine::Vec2 place;
        int z;
        engine::Vec2 anchor{0.5f, 0.5f};
    };
    template <size_t N>
    void layNumbered(const char* pattern, std::span<const Numbered> rows, float scale, bool shown,
                     engine::Node* parent, std::array<engine::Sprite*, N>& out);

    // The hint hand's re-aim with this level's times: 0.3 s there, 0.3 s back, 0.3 s pause.
    void aim(engine::Vec2 a, engine::Vec2 b, std::optional<float> rotation = std::nullopt);
    // A dragged tool at the touch point; the hint re-aimed while the touch is on the tool.
    void drag(engine::Sprite* tool, engine::Vec2 t, engine::Vec2 a, engine::Vec2 b,
              std::optional<float> rotation = std::nullopt);

    // Steps 1 to 8: the pick, the drag and the judged drop; steps 9 to 11: the taps.
    void pick(engine::Vec2 t);
    void dragDue(engine::Vec2 t);
    void drop(engine::Vec2 t);
    void tap(engine::Vec2 t);
    void judge(bool hit);
    void succeed();
    void sendBack();

    void cutTube();        // 1
    void wipeBaby();       // 2
    void takeSample();     // 3
    void testBlood();      // 4
    void listen();         // 5
    void fillSyringe();    // 6
    void weighBaby();      // 7
    void babyInArms();
    void wrapBaby();       // 8
    void feed();           // 9
    void rock();           // 10
    void toBed();          // 11

    static const Placement kRoom[];
    static const Placement kTube[];
    static const Placement kTools[];
    static const Placement kBed[];
    static const Numbered kArms[];
    static const Numbered kBabyParts[];
    static const Numbered kIncisionEdges[];
    static const heartbeat::Values kListen;

    int step_ = 1;
    uint8_t holding_ = 0;
    heartbeat::Kit kit_;

    engine::Layer* babyLayer_ = nullptr;
    engine::Layer* incisionLayer_ = nullptr;
    engine::Label* weightLabel_ = nullptr;

    // Indexed from 1, as the layout numbers them.
    std::array<engine::Sprite*, 3> arm_{};
    std::array<engine::Sprite*, 8> babyPart_{};
    std::array<engine::Sprite*, 3> incisionEdge_{};

    engine::Sprite* hand_ = nullptr;  // the hint hand
    engine::Sprite* dropTarget_ = nullptr;
    engine::Sprite* basketTarget_ = nullptr;
    engine::Sprite* table_ = nullptr;
    engine::Sprite* scalpel_ = nullptr;
    engine::Sprite* face_ = nullptr;
    engine::Sprite* restingArm_ = nullptr;
    engine::Sprite* eyelids_ = nullptr;
    engine::Sprite* tube_ = nullptr;
    engine::Sprite* towel_ = nullptr;
    engine::Sprite* stethoscope_ = nullptr;
    engine::Sprite* injection_ = nullptr;
    engine::Sprite* syringe_ = nullptr;
    engine::Sprite* bottles_ = nullptr;
    engine::Sprite* basket_ = nullptr;
    engine::Sprite* upperBasket_ = nullptr;
    engine::Sprite* pinkCircle_ = nullptr;  // the stethoscope target
    engine::Sprite* heart_ = nullptr;
    engine::Sprite* bed_ = nullptr;
    engine::Sprite* wrappedBaby_ = nullptr;
    engine::Sprite* sleepingBaby_ = nullptr;
    engine::Sprite* bedFront_ = nullptr;
    engine::Sprite* cloth_ = nullptr;
    engine::Sprite* tester_ = nullptr;
    engine::Sprite* star_ = nullptr;
    engine::Sprite* bloodResult_ = nullptr;
    engine::Sprite* feedingBottle_ = nullptr;
};
