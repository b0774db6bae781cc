/*
 * Runs the parts that the level scenes share, steered by one row of a fixed table per level. init
 * sets up listeners, layout factors and the settings overlay in the order the row asks for, then
 * hands over to the level's buildContent. Touches are converted to the layer's space and passed to
 * the level's virtual handlers, with a log line when a touch ends. The screenshot path draws the
 * view into a canvas, saves it and passes the result to the host, with the global share deciding
 * between a share and a plain save.
 */
#include "shell/level_frame.h"

#include "app/globals.h"
#include "engine/canvas.h"
#include "shell/host.h"
#include "shell/level_screen.h"
#include "shell/setting_panel.h"

using namespace engine;

// Rows are found by position, not by their number field, so they must stay in level order. A
// number outside 1 to 14 gives level 1's row. The table is static, so the reference each LevelView
// keeps stays valid.
const LevelTraits& levelTraits(int number) {
    static const LevelTraits table[] = {
        {1, "DressupView", "lvl1_bg.png", InitOrder::TouchOnFirst, TouchLog::PlainAfter},
        {2, "ShowerView", "lvl2_bg.png", InitOrder::Standard, TouchLog::PlainAfter},
        {3, "SteamView", "lvl3_bg.png", InitOrder::OverlayBeforeTouch, TouchLog::PlainAfter},
        {4, "DressupView4", "lvl4_bg.png", InitOrder::Standard, TouchLog::PlainAfter},
        {5, "BathView", "BACKGRND_LVL5.png", InitOrder::Standard, TouchLog::PlainBefore},
        {6, "MakeupView", "lvl6_bg.png", InitOrder::Standard, TouchLog::PlainAfter},
        {7, "DressView7", "lvl7_bg.png", InitOrder::OverlayFirst, TouchLog::PlainAfter},
        {8, "ChechupView8", "lvl8_bg.png", InitOrder::Standard, TouchLog::PlainAfter},
        {9, "FruitsView", "FV_Bg.png", InitOrder::OverlayBeforeTouch, TouchLog::FormPosi},
        {10, "LaundryView", "lvl10_bg.png", InitOrder::OverlayBeforeTouch, TouchLog::PlainAfter},
        {11, "LaundryView2", "LaundryView2_Bg.png", InitOrder::Standard, TouchLog::PlainAfter},
        {12, "LaundryView3", "lvl12_bg.png", InitOrder::OverlayBeforeTouch, TouchLog::PlainAfter},
        {13, "LauburPainView", "lvl13_bg.png", InitOrder::Standard, TouchLog::PlainAfter},
        {14, "OperateView", "OperateView_Bg.png", InitOrder::Standard, TouchLog::Baby},
    };
    return table[(number >= 1 && number <= 14 ? number : 1) - 1];
}

bool LevelView::init() {
    if (!Layer::init()) return false;
    const InitOrder order = traits_.order;
    // The factors POSX and POSY are still 1 at this point.
    if (order == InitOrder::OverlayFirst) addOverlay();

    shell::listenToKeys(this);

    winSize = Stage::get().getWinSize();
    // Factors from the 1024x768 design to the window: 1280x768 gives POSX 1.25, POSY 1 and
    // scaleAvg 1.125.
    POSX = winSize.width / 1024;
    POSY = winSize.height / 768;
    scaleAvg = (POSX + POSY) / 2;

    if (order == InitOrder::OverlayBeforeTouch) addOverlay();
    shell::listenToTouches(this, true);
    scheduleUpdate();

    if (order == InitOrder::TouchOnFirst) TouchOn();
    if (order == InitOrder::Standard || order == InitOrder::TouchOnFirst) addOverlay();
    if (order != InitOrder::TouchOnFirst) TouchOn();

    // The number printed by the first logged touch; logTouchEnd adds one after each numbered line.
    logCounter_ = traits_.log == TouchLog::FormPosi ? 1 : traits_.log == TouchLog::Baby ? 3 : 0;
    // Comes last because P(), addBackground() and lay() need the window size and factors set
    // above.
    buildContent();
    return true;
}

// The overlay is also stored in the level's global slot. Its z of 1000 keeps it above content
// added with a smaller z.
void LevelView::addOverlay() {
    overlay_ = SettingPanel::create();
    settingSlot(traits_.number) = overlay_;
    addChild(overlay_, 1000);
}

void LevelView::update(float) {}

void LevelView::onTouchesBegan(const TouchList& touches) { touchBegan(shell::firstTouch(this, touches)); }

void LevelView::onTouchesMoved(const TouchList& touches) { touchMoved(shell::firstTouch(this, touches)); }

void LevelView::onTouchesEnded(const TouchList& touches) {
    Vec2 p = shell::firstTouch(this, touches);
    if (traits_.log == TouchLog::PlainBefore) logTouchEnd(p);
    touchEnded(p);
    if (traits_.log != TouchLog::PlainBefore) logTouchEnd(p);
}

// "%2.0f" prints whole numbers, so 12.6 appears as 13.
void LevelView::logTouchEnd(Vec2 p) {
    switch (traits_.log) {
        case TouchLog::PlainAfter:
        case TouchLog::PlainBefore:
            shell::logTouch(p);
            break;
        case TouchLog::FormPosi:
            log("form_posi[%d]=Vec2(POSX*%2.0f,POSY*%2.0f);", logCounter_++, p.x, p.y);
            break;
        case TouchLog::Baby:
            log("baby[%d]=Vec2(POSX*%2.0f,POSY*%2.0f);", logCounter_++, p.x, p.y);
            break;
    }
}

void LevelView::onKeyReleased(int keyCode) {
    if (keyCode == kKeyBack) onBackKey();
}

void LevelView::onBackKey() { shell::fadeTo(Level_screen::createScene()); }

void LevelView::TouchOn() { input::setEnabled(true); }
void LevelView::TouchOff() { input::setEnabled(false); }

// Also records the sprite in background_, whose content size click_Charecter_pic uses for the
// canvas.
Sprite* LevelView::addBackground(int z) {
    background_ = shell::addSprite(this, traits_.background, {winSize.width / 2, winSize.height / 2}, z);
    background_->setScale(POSX, POSY);
    return background_;
}

// ---- Screenshot family

void LevelView::click_Charecter_pic() {
    shell::playEffect("btn_camera.mp3");
    Size s = background_ ? background_->getContentSize() : Size();
    renderCanvas_ = RenderCanvas::create(int(s.width), int(s.height));
    renderCanvas_->begin();
    renderCanvas_->drawNode(this);
    renderCanvas_->end();
    // The callback leads through Screenshot_saved to SaveImageAndroidJNI, which sets share from 10
    // back to 0. The test below therefore sees 10 only while the callback has not yet run.
    renderCanvas_->saveToFile("Marigoldparadewear.png",
                              [this](RenderCanvas* c, const std::string& path) { Screenshot_saved(c, path); });
    // For a share, touches go off, the share sheet opens from a scheduled call and touches return
    // after 2 seconds. Level_screen::init also switches input on, in case the level is left before
    // that.
    if (share == 10) {
        TouchOff();
        scheduleOnce([this] { Open_shareUrPhotos(); }, 0, "Open_shareUrPhotos");
        scheduleOnce([] { TouchOn(); }, 2.0f, "TouchOn");
    }
}

void LevelView::Screenshot_saved(RenderCanvas*, const std::string&) { SaveImageAndroidJNI(true); }

void LevelView::Open_shareUrPhotos() { host::openShareSheet(); }

void LevelView::SaveImageAndroidJNI(bool flag) {
    host::saveImageToGallery(flag);
    // A share skips the message box and clears the mark, so the next plain save shows the box
    // again.
    if (share == 10)
        share = 0;
    else
        services::platform().messageBox("Image Saved", "Image Saved To Gallery !");
}
