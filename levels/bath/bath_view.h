#pragma once
// Level 5, the bath: eleven steps selected by the step counter. Petals and oil into the bath,
// a face mask painted on by erasing a copy of the scene in the erase canvas, four rinses with
// the hand shower, the belly mask, the shampoo, the hair dryer and the drain button.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/action.h"
#include "engine/canvas.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "shell/idioms.h"
#include "shell/level_frame.h"

class BathView : public LevelView {
public:
    BathView() : LevelView(5) {}
    static engine::Scene* createScene() { return createLevelSceneOf<BathView>(); }
    static BathView* create() { return createLevel<BathView>(); }

    // "step=N holding=0|1 dots=N rub=N busy=0|1"
    std::string stateLine() const override;

    void clockAnimation();
    void shampooAnimation();
    void bubble();
    void dryer();

    engine::RenderCanvas* eraseCanvas() const { return eraseCanvas_; }
    const engine::SpriteList& erasers() const { return erasers_; }

protected:
    void buildContent() override;
    void touchBegan(engine::Vec2 t) override;
    void touchMoved(engine::Vec2 t) override;
    void touchEnded(engine::Vec2 t) override;

private:
    // Sprites that come as a 1-based group with a table of places.
    enum class Group { None, MassageHands, Petals, Dots, Canvas };
    // One row of the layout table.
    struct Placement {
        engine::Sprite* BathView::*sprite;  // None only
        Group group;
        const char* image;    // a format with %d for the numbered groups
        engine::Vec2 place;   // design coordinates; groups take theirs from their tables
        int z;
        float scale;
        bool shown;
        int opacity;
    };
    // One re-aim of the hint hand: A, B, both move times, the pause; flip and rotation when named.
    struct Aim {
        engine::Vec2 a, b;
        float t, u;
        std::optional<bool> flip = std::nullopt;
        std::optional<float> rotation = std::nullopt;
        float leadingWait = 0;
    };
    // One of the four rinses with the hand shower.
    struct Rinse {
        int step;
        engine::Sprite* BathView::*target;
        int opacityStep;     // taken off the target's opacity per rubbing event; 0: the rub counter
        bool needsOpacity;   // the target counts only above opacity 49
        bool marksShower;    // the shower gets the used marker when done
        Aim atPick, whenDone;
        int next;
    };

    void lay(std::span<const Placement> rows);
    void aim(const Aim& a);
    bool picks(engine::Sprite* tool, engine::Vec2 t) const;
    const Rinse* rinse() const;  // the rinse of the current step, if any

    // Steps 1 and 2.
    void scatterPetals();
    void pourOil();
    // Step 3.
    void pickBrush();
    void brushMoved(engine::Vec2 t);
    void erasePass();
    void maskDone();
    // Steps 4, 6, 7, 9.
    void pickShower(const Rinse& r);
    void showerMoved(const Rinse& r, engine::Vec2 t);
    void rinseDone(const Rinse& r);
    void releaseShower();
    // Step 5.
    void bellyMaskOn();
    // Steps 8 and 10.
    void shampooOnHead();
    void dryerOnHead();

    static const Placement kLayout[];
    static const Rinse kRinses[];
    static constexpr engine::Vec2 kMassageHomes[3] = {{}, {345, 346}, {406, 390}};  // 1-based
    static constexpr engine::Vec2 kShowerHome{82, 528}, kShampooHome{923, 513}, kDryerHome{809, 482};

    int step_ = 1;
    uint8_t holding_ = 0;
    int dotHitCount_ = 0;
    int faceRinseCount_ = 1;
    // Set by the success of steps 1, 2, 8 and 10 until their chain hands over the step: a tool
    // whose chain still runs is not picked again.
    bool busy_ = false;

    // The first touch's own locations at the latest move event, as the engine reports them.
    engine::Vec2 trailNow_, trailPrev_;

    engine::RefPtr<engine::Animation> clockAnim_, shampooAnim_, dryerAnim_;
    engine::RenderCanvas* eraseCanvas_ = nullptr;
    engine::SpriteList erasers_;

    engine::Sprite* bathTarget_ = nullptr;
    engine::Sprite* bowl_ = nullptr;
    engine::Sprite* bellyMask_ = nullptr;
    engine::Sprite* shower_ = nullptr;
    engine::Sprite* shampoo_ = nullptr;
    engine::Sprite* hairDryer_ = nullptr;
    engine::Sprite* face_ = nullptr;
    engine::Sprite* faceMask_ = nullptr;
    engine::Sprite* cup_ = nullptr;
    engine::Sprite* hand_ = nullptr;  // the hint hand
    engine::Sprite* bottle_ = nullptr;
    engine::Sprite* headTarget_ = nullptr;
    engine::Sprite* hitBox_ = nullptr;
    engine::Sprite* bellyTarget_ = nullptr;
    engine::Sprite* brush_ = nullptr;
    engine::Sprite* clock_ = nullptr;
    engine::Sprite* hairFoam_ = nullptr;
    engine::Sprite* bellyHand_ = nullptr;  // the hand on the belly
    engine::Sprite* drainButton_ = nullptr;
    // 1-based; entry 0 stays empty.
    engine::Sprite* massageHands_[3] = {};
    engine::Sprite* petals_[10] = {};
    engine::Sprite* dots_[4] = {};
};
