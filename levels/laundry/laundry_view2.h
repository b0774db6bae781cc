/*
 * Declares a touch-driven level that runs on one counter, step_, which decides what a touch means.
 * The sprite pointers are null until buildContent fills them, and the touch handlers and
 * animations rely on that having happened.
 */
#pragma once
// Level 11, drying: five wet dresses handed one by one to the character, who hangs each on the
// line; a day and a night pass and the clothes dry; each dry cloth tapped is taken down again.
#include <array>
#include <string>

#include "engine/action.h"
#include "engine/ref.h"
#include "shell/level_frame.h"

class LaundryView2 : public LevelView {
public:
    LaundryView2() : LevelView(11) {}
    static engine::Scene* createScene() { return createLevelSceneOf<LaundryView2>(); }
    static LaundryView2* create() { return createLevel<LaundryView2>(); }

    // "step=N holding=0|1"
    std::string stateLine() const override;

    void mov_hand_anim();
    void handindicate_fun();
    void clock_anim();
    void backChange();

    // For this and the next three, i runs from 1 to 5; slot 0 stays null and the index is not
    // checked.
    engine::Sprite* dress(int i) const { return dresses_[size_t(i)]; }
    engine::Sprite* wetCloth(int i) const { return wet_[size_t(i)]; }
    engine::Sprite* dryCloth(int i) const { return dry_[size_t(i)]; }
    engine::Sprite* pin(int i) const { return pins_[size_t(i)]; }
    engine::Layer* character() const { return characterLayer_; }

protected:
    void buildContent() override;
    void touchBegan(engine::Vec2 t) override;
    void touchMoved(engine::Vec2 t) override;
    void touchEnded(engine::Vec2 t) override;

private:
    using Placement = shell::Placement<LaundryView2>;
    using Row = std::array<engine::Sprite*, 6>;  // 1..5

    void aim(engine::Vec2 a, engine::Vec2 b, float rotation);
    void addRow(Row& row, const char* fmt, const engine::Vec2 (&places)[6], int z, int opacity, bool visible);
    // Builds a new action on each call; nothing moves until characterLayer_ runs it.
    engine::Action* walkTo(int i) const;
    engine::Action* walkBack() const;

    void pickToHang(int i, engine::Vec2 t);
    void hang(int i);
    void endHanging(int i);
    void dry();
    void takeDown(int j, engine::Vec2 t);
    void endTakingDown(int j);

    static const Placement kLayoutTop[];
    static const Placement kLayoutMiddle[];
    static const Placement kLayoutWatch[];
    static const Placement kCharacter[];
    static const engine::Vec2 kBasket[6], kWetSpot[6], kDrySpot[6], kPinSpot[6];
    static const float kWalkOffset[6];

    // 1 to 5 is the dress to hang; 6 to 10 is the cloth to take down, as step_ - 5. It changes
    // only in callbacks at the end of a walk or of the night.
    int step_ = 1;
    // 1 from a hit in pickToHang until the release in hang; it stays 0 in steps 6 to 10, which are
    // plain taps.
    int holding_ = 0;
    Row dresses_{}, wet_{}, dry_{}, pins_{};
    // Its x is the character's walk, with 0 as the resting place; dropTarget_ moves along with it.
    engine::Layer* characterLayer_ = nullptr;
    // Keeps a reference to the latest hand animation; each mov_hand_anim call replaces it.
    engine::RefPtr<engine::Animation> handAnim_;

    engine::Sprite* night_ = nullptr;
    engine::Sprite* hand_ = nullptr;  // the hint hand
    engine::Sprite* basket_ = nullptr;
    engine::Sprite* basketFront_ = nullptr;
    engine::Sprite* sun1_ = nullptr;
    engine::Sprite* sun2_ = nullptr;
    engine::Sprite* line_ = nullptr;
    engine::Sprite* watch_ = nullptr;
    engine::Sprite* arrow_ = nullptr;
    engine::Sprite* movingHand_ = nullptr;
    engine::Sprite* charHand_ = nullptr;
    engine::Sprite* charBody_ = nullptr;
    engine::Sprite* charHair_ = nullptr;
    engine::Sprite* dropTarget_ = nullptr;
    engine::Sprite* stool_ = nullptr;
};
