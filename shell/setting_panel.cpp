/*
 * Runs a row of four buttons that lie stacked on one spot until the gear slides them out. A touch
 * picks a button tagged kActive, sets a lock and schedules the button's effect; a timer clears the
 * lock 0.8 s later. The tags say which buttons may answer, and open_ decides whether the gear
 * opens or closes the row.
 */
#include "shell/setting_panel.h"

#include "app/globals.h"
#include "engine/particles.h"
#include "shell/host.h"
#include "shell/level_frame.h"
#include "shell/level_screen.h"

using namespace engine;

namespace {
const Vec2 kParking{15000, 15000};  // raw, far outside the canvas
}

bool SettingPanel::init() {
    if (!Layer::init()) return false;
    f_.read();
    shell::listenToTouches(this, true);
    input::addListener(this, KeyboardListener{nullptr, [](int) {}});
    host::cacheInterstitial();

    for (int i = 1; i <= 4; ++i) {
        buttons_[i] = Sprite::create(format("setting_%d.png", i));
        buttons_[i]->setScale(f_.avg);
        buttons_[i]->setTag(kInactive);
        // Gives z 4, 3, 2, 1, so the gear lies on top of the stack while the row is closed.
        addChild(buttons_[i], 5 - i);
        buttons_[i]->setPosition(f_.at(52, 710));
    }
    buttons_[1]->setTag(kActive);

    sparkle_ = ParticleSystem::create("correct_move.plist");
    // Emits without end, so it is put out of sight by parking it rather than by stopping it.
    sparkle_->setDuration(-1);
    sparkle_->setPosition(kParking);
    sparkle_->setScale(0.3f);
    addChild(sparkle_, 200);
    return true;
}

std::string SettingPanel::stateLine() const { return format("open=%d lock=%d", open_, lock_); }

void SettingPanel::onTouchesBegan(const TouchList& touches) {
    Vec2 p = shell::firstTouch(this, touches);
    sparkle_->setPosition(p);
    for (int i = 1; i <= 4; ++i) {
        if (buttons_[i]->getBoundingBox().containsPoint(p) && lock_ == 0 && buttons_[i]->getTag() == kActive) {
            press(i);
            return;
        }
    }
}

void SettingPanel::onTouchesMoved(const TouchList& touches) { sparkle_->setPosition(shell::firstTouch(this, touches)); }

// Also runs for a cancelled touch, because init() registers with cancelAsEnded set.
void SettingPanel::onTouchesEnded(const TouchList&) {
    sparkle_->runAction(sequence({delay(0.2f), moveTo(0, kParking)}));
}

Action* SettingPanel::gearTurn(float angle) const {
    return parallel({sequence({scaleTo(0.3f, f_.avg), scaleTo(0.3f, f_.avg)}), rotateTo(0.3f, angle)});
}

void SettingPanel::press(int i) {
    // Camera and share end in the same call; this global, set before the call is scheduled, tells
    // them apart.
    if (i == 3) share = 0;
    if (i == 4) share = 10;
    shell::playEffect("click.mp3");
    // The 0.8 s outlast the 0.5 s slide and the 0.6 s button animations.
    lock_ = 1;
    scheduleOnce([this] { Touch_true(); }, 0.8f, "Touch_true");
    Sprite* b = buttons_[i];
    switch (i) {
        case 1:
            if (open_ == 0) {
                open_ = 1;
                scheduleOnce([this] { Setting_btn_effect_Open(); }, 0, "Setting_btn_effect_Open");
                // From 0 this is one clockwise turn ending at 360, since rotateTo takes 360 off a
                // difference above 180 once.
                b->runAction(gearTurn(720));
            } else {
                open_ = 0;
                scheduleOnce([this] { Setting_btn_effect_Close(); }, 0, "Setting_btn_effect_Close");
                b->runAction(gearTurn(-720));
            }
            break;
        case 2:
            scheduleOnce([this] { Level_page(); }, 0.2f, "Level_page");
            b->runAction(sequence({scaleTo(0.2f, 0.95f * f_.avg), scaleTo(0.2f, f_.avg)}));
            break;
        default:  // camera, share
            scheduleOnce([this] { ClickCameraAndShare(); }, 0.4f, "ClickCameraAndShare");
            b->runAction(sequence({scaleTo(0.3f, 0.95f * f_.avg), scaleTo(0.3f, f_.avg)}));
            break;
    }
}

void SettingPanel::Setting_btn_effect_Open() {
    for (int i = 1; i <= 4; ++i) {
        // Places the buttons at x = 52, 147, 242 and 337 before scaling.
        buttons_[i]->runAction(moveTo(0.5f, f_.at(52 + 95 * (i - 1), 710)));
        buttons_[i]->setTag(kActive);
    }
}

void SettingPanel::Setting_btn_effect_Close() {
    for (int i = 1; i <= 4; ++i) {
        buttons_[i]->runAction(moveTo(0.5f, f_.at(52, 710)));
        // The gear stays active, or the row could not be opened again.
        buttons_[i]->setTag(i == 1 ? kActive : kInactive);
    }
}

void SettingPanel::Touch_true() { lock_ = 0; }

void SettingPanel::Level_page() { shell::fadeTo(Level_screen::createScene()); }

void SettingPanel::ClickCameraAndShare() {
    if (whichLevel < 1 || whichLevel > 14) return;
    // The running level, as the class that whichLevel names.
    auto* level = dynamic_cast<LevelView*>(getParent());
    // Does nothing when the parent is no LevelView or its number differs from whichLevel.
    if (level && level->levelNumber() == whichLevel) level->click_Charecter_pic();
}
