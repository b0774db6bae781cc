#pragma once
// Level 10, the laundry: ten clothes sorted into a white and a coloured basket, the five white
// ones handed to the mother for the machine, then the detergent, the bottle and the switch.
#include <array>
#include <string>

#include "engine/action.h"
#include "engine/particles.h"
#include "engine/ref.h"
#include "shell/level_frame.h"

class LaundryView : public LevelView {
public:
    LaundryView() : LevelView(10) {}
    static engine::Scene* createScene() { return createLevelSceneOf<LaundryView>(); }
    static LaundryView* create() { return createLevel<LaundryView>(); }

    // "step=N holding=0|1 coloured=N white=N machine=N chosen=N"
    std::string stateLine() const override;

    void prt_call();
    void hand_anim();
    void detr_anim();
    void botl_anim();
    void washingMachine_anim();
    void clock_anim();

    engine::Sprite* cloth(int i) const { return clothes_[size_t(i)]; }
    engine::ParticleSystem* particle() const { return particle_; }

protected:
    void buildContent() override;
    void touchBegan(engine::Vec2 t) override;
    void touchMoved(engine::Vec2 t) override;
    void touchEnded(engine::Vec2 t) override;

private:
    using Placement = shell::Placement<LaundryView>;

    // Steps 4 and 5: an item dragged onto the mother's hands, poured, then back on the table.
    struct PourStep {
        engine::Sprite* LaundryView::*item;
        void (LaundryView::*pour)();
        engine::Vec2 home;
        engine::Vec2 backHint, backWiggle;  // the hint after a release away from her hands
        float backRotation;
        int zAfterRelease;
        float rest;                         // wait before the next step is due
        engine::Vec2 nextHint, nextWiggle;  // the hint at the next item
        float nextRotation;
        int nextStep;
    };

    static bool isWhite(int i) { return i % 2 == 1; }
    void aim(engine::Vec2 a, engine::Vec2 b, float rotation);
    void placeParticle(engine::Vec2 p);

    void pickToSort(engine::Vec2 t);
    void dragToSort(engine::Vec2 t);
    void sortInto(engine::Sprite* c, engine::Vec2 place);
    void endSorting();
    void pickToLoad(engine::Vec2 t);
    void dragToLoad(engine::Vec2 t);
    void pickPour(const PourStep& s, engine::Vec2 t);
    void dragPour(const PourStep& s, engine::Vec2 t);
    void releasePour(const PourStep& s, engine::Vec2 t);
    void tapSwitch(engine::Vec2 t);

    static const Placement kLayoutBeforeClothes[];
    static const Placement kLayoutAfterClothes[];
    static const engine::Vec2 kHome[11];
    static const PourStep kDetergent;
    static const PourStep kBottle;

    int step_ = 1;
    int colouredCount_ = 0;
    int whiteCount_ = 0;
    int machineCount_ = 0;
    int holding_ = 0;
    int chosen_ = 0;
    engine::ParticleSystem* particle_ = nullptr;
    std::array<engine::Sprite*, 11> clothes_{};  // 1..10
    engine::RefPtr<engine::Animation> handAnim_, botlAnim_, detrAnim_, machineAnim_, clockAnim_;

    engine::Sprite* machineBody_ = nullptr;
    engine::Sprite* body_ = nullptr;
    engine::Sprite* face_ = nullptr;
    engine::Sprite* detergent_ = nullptr;
    engine::Sprite* whiteBasket_ = nullptr;
    engine::Sprite* colouredBasket_ = nullptr;
    engine::Sprite* whiteFront_ = nullptr;
    engine::Sprite* colouredFront_ = nullptr;
    engine::Sprite* hand_ = nullptr;  // the hint hand
    engine::Sprite* bottle_ = nullptr;
    engine::Sprite* whiteTarget_ = nullptr;
    engine::Sprite* colouredTarget_ = nullptr;
    engine::Sprite* drum_ = nullptr;
    engine::Sprite* table_ = nullptr;
    engine::Sprite* motherHand_ = nullptr;
    engine::Sprite* handsTarget_ = nullptr;
    engine::Sprite* bottlePour_ = nullptr;
    engine::Sprite* detergentPour_ = nullptr;
    engine::Sprite* switch_ = nullptr;
    engine::Sprite* timer_ = nullptr;
};
