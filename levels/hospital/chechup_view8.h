#pragma once
// Level 8, the check-up: eleven steps, each one drag of one tool from the panel; the last two
// are played in a close-up of the baby (the zoom layer).
#include <optional>
#include <span>
#include <string>

#include "engine/action.h"
#include "engine/ref.h"
#include "levels/hospital/heartbeat.h"
#include "shell/idioms.h"
#include "shell/level_frame.h"

class ChechupView8 : public LevelView {
public:
    ChechupView8() : LevelView(8) {}
    static engine::Scene* createScene() { return createLevelSceneOf<ChechupView8>(); }
    static ChechupView8* create() { return createLevel<ChechupView8>(); }

    // "step=N holding=0|1 rub=N probe=N"
    std::string stateLine() const override;

    void bpAnimation();
    void showBaby();
    void lyr_isBaby();
    void babyAnimation();

    engine::Layer* zoomLayer() const { return zoomLayer_; }

protected:
    void buildContent() override;
    void touchBegan(engine::Vec2 t) override;
    void touchMoved(engine::Vec2 t) override;
    void touchEnded(engine::Vec2 t) override;
    // Stops sound effects and the level's scheduled calls; the scene stays and plays on.
    void onBackKey() override;

private:
    // One row of a layout table; the place is also the sprite's home slot.
    using Placement = shell::Placement<ChechupView8>;

    void home(engine::Sprite* tool);  // back to its place in the layout
    // The hint hand's re-aim with this level's times: 0.3 s there, 0.3 s back, 0.3 s pause.
    void aim(engine::Vec2 a, engine::Vec2 b, std::optional<float> rotation = std::nullopt);
    // A dragged tool at the touch point, the hint re-aimed at every move event.
    void drag(engine::Sprite* tool, engine::Vec2 t, engine::Vec2 a, engine::Vec2 b,
              std::optional<float> rotation = std::nullopt);

    engine::Sprite* dueTool() const;
    void judge(engine::Sprite* tool, engine::Node* target);
    void succeed();
    void sendBack();  // a failed drop or an early release
    void rubGel(engine::Vec2 t);
    void rubProbe(engine::Vec2 t);
    void heardMother();
    void heardBaby();
    void closeZoom();

    static const Placement kLayout[];
    static const Placement kZoomLayout[];
    static const heartbeat::Values kListenMother;  // step 3
    static const heartbeat::Values kListenBaby;    // step 10

    int step_ = 1;
    uint8_t holding_ = 0;
    int gelRubCount_ = 1;
    int probeCount_ = 1;  // also the number of the ultrasound image shown
    engine::RefPtr<engine::Animation> bpAnim_;
    engine::RefPtr<engine::Animation> babyAnim_;
    engine::Layer* zoomLayer_ = nullptr;
    heartbeat::Kit kit_;

    engine::Sprite* mother_ = nullptr;
    engine::Sprite* hand_ = nullptr;  // the hint hand
    engine::Sprite* doctorHand_ = nullptr;
    engine::Sprite* panel_ = nullptr;
    engine::Sprite* heart_ = nullptr;
    engine::Sprite* stethoscope_ = nullptr;
    engine::Sprite* bpMachine_ = nullptr;
    engine::Sprite* probe_ = nullptr;  // the ultrasound machine with its probe
    engine::Sprite* tube_ = nullptr;
    engine::Sprite* tape_ = nullptr;
    engine::Sprite* cap_ = nullptr;
    engine::Sprite* capOnHead_ = nullptr;
    engine::Sprite* gel_ = nullptr;
    engine::Sprite* dropTarget_ = nullptr;
    engine::Sprite* hitBox_ = nullptr;
    engine::Sprite* thermometer_ = nullptr;
    engine::Sprite* pinkCircle_ = nullptr;  // the stethoscope target
    engine::Sprite* screen_ = nullptr;      // the ultrasound screen

    // Children of the zoom layer.
    engine::Sprite* lyrBg_ = nullptr;
    engine::Sprite* lyrBaby_ = nullptr;
    engine::Sprite* lyrStethoscope_ = nullptr;
    engine::Sprite* lyrTape_ = nullptr;
};
