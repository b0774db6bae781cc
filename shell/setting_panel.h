#pragma once
// The settings overlay of every level: the gear and its row (level page, camera, share),
// and the sparkle under the finger.
#include "engine/input.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "shell/screen.h"

namespace engine {
class ParticleSystem;
}

class SettingPanel : public engine::Layer {
public:
    static SettingPanel* create() { return engine::createAutoreleased<SettingPanel>(); }
    bool init() override;
    const char* kind() const override { return "SettingPanel"; }
    std::string stateLine() const override;

    void onTouchesBegan(const engine::TouchList& touches);
    void onTouchesMoved(const engine::TouchList& touches);
    void onTouchesEnded(const engine::TouchList& touches);

    void Setting_btn_effect_Open();
    void Setting_btn_effect_Close();
    void Touch_true();
    void Level_page();
    void ClickCameraAndShare();

    engine::Sprite* button(int i) const { return buttons_[i]; }  // 1 gear, 2 level page, 3 camera, 4 share
    engine::ParticleSystem* sparkle() const { return sparkle_; }
    bool isOpen() const { return open_ != 0; }
    bool isLocked() const { return lock_ != 0; }

    static constexpr int kActive = 10, kInactive = 100;

private:
    void press(int i);
    engine::Action* gearTurn(float angle) const;

    shell::LayoutFactors f_;
    engine::ParticleSystem* sparkle_ = nullptr;
    engine::Sprite* buttons_[5] = {};
    uint8_t open_ = 0;
    uint8_t lock_ = 0;
};
