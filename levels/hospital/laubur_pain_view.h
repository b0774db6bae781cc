#pragma once
// Level 13, the labour pains: a fixed story of 23.1 s in three stages (at home, in the
// ambulance, in the operating room) that takes no input.
#include <string>

#include "engine/action.h"
#include "engine/ref.h"
#include "shell/level_frame.h"

class LauburPainView : public LevelView {
public:
    LauburPainView() : LevelView(13) {}
    static engine::Scene* createScene() { return createLevelSceneOf<LauburPainView>(); }
    static LauburPainView* create() { return createLevel<LauburPainView>(); }

    // "stage=1|2|3", read from the background shown.
    std::string stateLine() const override;

    // The timeline's stages, called from call-function actions.
    void inAmbulance();       // 11.0 s
    void nurse_Walking();     // 12.3 s
    void inOperationroom();   // 15.0 s
    void clockAnimation();    // 15.5 s

    engine::Layer* nurseLayer() const { return nurseLayer_; }
    engine::Layer* ambulanceLayer() const { return ambulanceLayer_; }

protected:
    void buildContent() override;

private:
    using Placement = shell::Placement<LauburPainView>;

    void startStory();

    static const Placement kHome[];       // before the nurse layer
    static const Placement kNurses[];     // in the nurse layer
    static const Placement kAmbulance[];  // in the ambulance layer
    static const Placement kTheatre[];    // after the ambulance layer

    engine::RefPtr<engine::Animation> walking_;
    engine::Layer* nurseLayer_ = nullptr;
    engine::Layer* ambulanceLayer_ = nullptr;

    engine::Sprite* mother_ = nullptr;
    engine::Sprite* face_ = nullptr;
    engine::Sprite* leftHand_ = nullptr;
    engine::Sprite* rightHand_ = nullptr;
    engine::Sprite* phone_ = nullptr;
    engine::Sprite* ambulancePicture_ = nullptr;
    engine::Sprite* roadStrip_ = nullptr;
    engine::Sprite* door_ = nullptr;
    engine::Sprite* body_ = nullptr;
    engine::Sprite* bodyFace_ = nullptr;
    engine::Sprite* nurse_ = nullptr;
    engine::Sprite* walkingNurse_ = nullptr;
    engine::Sprite* tyre_ = nullptr;
    engine::Sprite* ambulance_ = nullptr;
    engine::Sprite* clock_ = nullptr;
    engine::Sprite* hourHand_ = nullptr;
    engine::Sprite* minuteHand_ = nullptr;
    engine::Sprite* curtain_ = nullptr;
    engine::Sprite* balloon_ = nullptr;
};
