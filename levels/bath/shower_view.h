#pragma once
// Level 2, the shower: scissors cut four jewels off the girl, a close-up opens in which a razor
// shaves two hair tufts and a spray is rubbed in, a towel dresses her, slippers go on her feet
// and the door is tapped.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "engine/action.h"
#include "engine/particles.h"
#include "engine/ref.h"
#include "shell/idioms.h"
#include "shell/level_frame.h"

class ShowerView : public LevelView {
public:
    ShowerView() : LevelView(2) {}
    static engine::Scene* createScene() { return createLevelSceneOf<ShowerView>(); }
    static ShowerView* create() { return createLevel<ShowerView>(); }

    // "step=N holding=0|1 scissors=N razor=N towel=N slipper=N spray=N rub=N tuft=N"
    std::string stateLine() const override;

    void lyr_create_tool();
    void animCall();
    void jwel_broken();
    void isBackRezer();
    void isDeo();

    engine::Layer* bodyLayer() const { return bodyLayer_; }
    engine::Layer* closeUpLayer() const { return closeUp_; }
    engine::ParticleSystem* jewelParticle() const { return jewelParticle_; }

protected:
    void buildContent() override;
    void touchBegan(engine::Vec2 t) override;
    void touchMoved(engine::Vec2 t) override;
    void touchEnded(engine::Vec2 t) override;

private:
    static constexpr int kRoom = 10;  // sprite arrays, 1-based: entry 0 unused

    // One row of a layout table. A row with a group fills entries 1..count of that member
    // array from "%d" in the image and the 1-based places.
    struct Placement {
        const char* image;
        engine::Vec2 place;
        int z;
        engine::Sprite* ShowerView::*sprite = nullptr;
        engine::Sprite* (ShowerView::*group)[kRoom] = nullptr;
        const engine::Vec2* places = nullptr;
        int count = 0;
    };

    void lay(std::span<const Placement> rows, engine::Node* parent);
    // A re-aim of a hint hand; most in this level take 0.2 s there and back and pause 0.3 s.
    struct Aim {
        engine::Vec2 a, b;
        std::optional<float> rotation;
        std::optional<bool> flip;
        float there = 0.2f, back = 0.2f, pause = 0.3f, wait = 0;
    };
    void aim(engine::Sprite* hand, const Aim& v);
    // forever [show; move 0.2 s to b; move 0.2 s to a; wait 0.3 s] from where the hand stands.
    void wiggleFromHere(engine::Sprite* hand, engine::Vec2 a, engine::Vec2 b);
    void mainHandStartWiggle();

    // Step 1
    void pickScissors();
    void dragScissors(engine::Vec2 t);
    void returnScissors();
    void scissorsTour();
    engine::Action* snip(int jewel, engine::Vec2 particleAt);
    engine::Action* vanish(float after);
    // Step 4
    void openCloseUp();
    void pickRazor();
    void strokeRazor(engine::Vec2 t);
    void returnRazor();
    engine::Action* shaveChain(std::function<void()> end);
    // Step 5
    void pickSpray();
    void rubSpray(engine::Vec2 t);
    void returnSpray();
    // Step 6
    void pickTowel();
    void dragTowel(engine::Vec2 t);
    void returnTowel();
    // Step 7
    void pickSlippers();
    void dragSlippers(engine::Vec2 t);
    void returnSlippers();
    // Step 8
    void tapDoor();

    static const Placement kLayout[];
    static const Placement kBodyLayout[];
    static const Placement kCloseUpLayout[];
    static constexpr engine::Vec2 kJewelPlaces[9] = {{}, {640, 140}, {743, 408}, {634, 434}, {639, 515}};
    static constexpr engine::Vec2 kTuftPlaces[4] = {{}, {439, 527}, {615, 504}};

    int step_ = 1;
    int scissorsState_ = 0;  // 0 not held, 1 held before the cut, 2 cut made
    int razorPhase_ = 0;
    int towelFlag_ = 0;
    int slipperFlag_ = 0;
    int sprayFlag_ = 0;
    int sprayRub_ = 0;
    int nextTuft_ = 0;  // 0: tuft 1 is due; 1: tuft 2
    uint8_t holding_ = 0;
    engine::RefPtr<engine::Animation> scissorsAnim_;
    engine::ParticleSystem* jewelParticle_ = nullptr;

    engine::Layer* bodyLayer_ = nullptr;
    engine::Layer* closeUp_ = nullptr;

    // Level layer
    engine::Sprite* hand_ = nullptr;  // the main hint hand
    engine::Sprite* towel_ = nullptr;
    engine::Sprite* slippers_ = nullptr;
    engine::Sprite* blueTowel_ = nullptr;
    engine::Sprite* door_ = nullptr;
    engine::Sprite* hairPin_ = nullptr;
    engine::Sprite* scissors_ = nullptr;
    engine::Sprite* closeUpButton_ = nullptr;
    engine::Sprite* jewels_[kRoom] = {};
    engine::Sprite* shower_ = nullptr;
    // Body layer
    engine::Sprite* body_ = nullptr;
    engine::Sprite* face_ = nullptr;
    engine::Sprite* blink_ = nullptr;
    engine::Sprite* bathingSuit_ = nullptr;
    engine::Sprite* dress_ = nullptr;
    engine::Sprite* rightHand_ = nullptr;
    // Close-up layer
    engine::Sprite* closeUpBg_ = nullptr;
    engine::Sprite* closeUpBody_ = nullptr;
    engine::Sprite* hitBox_ = nullptr;  // the razor's working point, later the slippers' target
    engine::Sprite* spray_ = nullptr;
    engine::Sprite* razor_ = nullptr;
    engine::Sprite* closeHand_ = nullptr;  // the close-up hint hand
    engine::Sprite* tufts_[kRoom] = {};
};
