/*
 * Builds the title art, starts looping animations on the title and both buttons, then waits for
 * input. Buttons are tested only when a touch ends, so where the finger came down does not matter.
 * PLAY fades to the level screen, More Apps goes to the host, and a released key ends the stage.
 */
#include "shell/main_screen.h"

#include "shell/host.h"
#include "shell/level_screen.h"

using namespace engine;

Scene* Main_screen::createScene() { return shell::sceneWith(Main_screen::create()); }

bool Main_screen::init() {
    if (!Layer::init()) return false;
    // Must come before the first at(): in a window 2048 wide, POSX is 2 and x = 111 lands at 222.
    f_.read();

    shell::listenToTouches(this, false);  // a cancelled touch does nothing here
    shell::listenToKeys(this);
    host::cacheInterstitial();

    charPos_[1] = f_.at(111, 259);
    charPos_[2] = f_.at(394, 213);

    // Only the background and the road are scaled here; the other sprites just have their
    // positions adapted to the window.
    bg_ = shell::addSprite(this, "MS_bg.png", {f_.win.width / 2, f_.win.height / 2});
    bg_->setScale(f_.POSX, f_.POSY);
    road_ = shell::addSprite(this, "MS_road.png", f_.at(189, 85));
    road_->setScale(f_.POSX, f_.POSY * 1.3f);
    for (int i = 1; i <= 2; ++i) chars_[i] = shell::addSprite(this, format("MS_char%d.png", i), charPos_[i]);
    title_ = shell::addSprite(this, "MS_title.png", f_.at(614, 564));
    glitter_ = shell::addSprite(this, "MS_GLITTER.png", f_.at(608, 553));
    play_ = shell::addSprite(this, "MS_PLAY.png", f_.at(748, 310), 5);
    moreApps_ = shell::addSprite(this, "More_Apps.png", f_.at(901, 172), 5);

    // One round lasts 1.5 + 1.6 = 3.1 s and ends at angle 0 and scale 1, so the next starts
    // without a jump.
    title_->runAction(repeatForever(sequence({rotateTo(0.5f, -2), rotateTo(0.5f, 2), rotateTo(0.5f, 0),
                                              scaleTo(0.4f, 1.2f), scaleTo(0.4f, 0.8f),
                                              scaleTo(0.4f, 1.2f), scaleTo(0.4f, 1)})));
    play_->runAction(repeatForever(sequence({scaleTo(0.4f, 0.8f), scaleTo(0.4f, 1), delay(0.2f)})));
    moreApps_->runAction(
        repeatForever(sequence({delay(0.8f), scaleTo(0.4f, 1.1f), scaleTo(0.4f, 1), delay(0.2f)})));
    return true;
}

// The point is dropped, but the method must exist because shell::listenToTouches calls all three
// handlers.
void Main_screen::onTouchesBegan(const TouchList& touches) { shell::firstTouch(this, touches); }
void Main_screen::onTouchesMoved(const TouchList& touches) { shell::firstTouch(this, touches); }

void Main_screen::onTouchesEnded(const TouchList& touches) {
    Vec2 p = shell::firstTouch(this, touches);
    if (play_->getBoundingBox().containsPoint(p)) {
        shell::playEffect("thumb_click.mp3");
        shell::fadeTo(Level_screen::createScene());
    } else if (moreApps_->getBoundingBox().containsPoint(p)) {
        shell::playEffect("thumb_click.mp3");
        host::openStorePage();
        // Skips the touch log below, which a press on PLAY still reaches.
        return;
    }
    shell::logTouch(p);
}

void Main_screen::onKeyReleased(int /*keyCode*/) {
    Stage::get().end();
    services::audio().stopBackgroundMusic(false);
}
