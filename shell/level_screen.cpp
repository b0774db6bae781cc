/*
 * Shows the fourteen level thumbnails on four pages and opens the level that is tapped. All
 * thumbnails exist from init on; those of other pages wait at parking places beyond the sides, and
 * the next and previous buttons slide pages in and out. page_, from 0 to 3, says which page is in
 * place. A button's opacity is also its switch: onTouchesEnded accepts a press only above 250, and
 * this alone keeps page_ in range.
 */
#include "shell/level_screen.h"

#include "app/globals.h"
#include "shell/host.h"
#include "shell/idioms.h"
#include "shell/level_table.h"
#include "shell/main_screen.h"

using namespace engine;

Scene* Level_screen::createScene() { return shell::sceneWith(Level_screen::create()); }

bool Level_screen::init() {
    if (!Layer::init()) return false;
    f_.read();

    input::addListener(this, TouchOneByOneListener{
                                 [this](Touch* t) { return onTouchesBegan(t); },
                                 [this](Touch* t) { onTouchesMoved(t); },
                                 [this](Touch* t) { onTouchesEnded(t); },
                                 nullptr});
    input::setEnabled(true);  // undoes a share's input switch a level may have left behind
    shell::listenToKeys(this);
    host::showInterstitial();

    bg_ = shell::addSprite(this, "LS_BG.png", {f_.win.width / 2, f_.win.height / 2});
    bg_->setScale(f_.POSX, f_.POSY);

    // Entry 0 is a filler, so that indexes match the 1 to 4 in the image names. The arrays of
    // places and sprites are also used from 1.
    const Vec2 grid[5] = {{}, {265, 504}, {765, 504}, {265, 239}, {765, 239}};
    for (int i = 1; i <= 4; ++i) {
        places1_[i] = places2_[i] = places3_[i] = f_.at(grid[i].x, grid[i].y);
        // Odd thumbnails, the left column, park to the left and even ones to the right, each at
        // its own height, so a page parts sideways. Both x values lie outside the design's 0 to
        // 1024.
        parking_[i] = i % 2 ? f_.at(-501, grid[i].y) : f_.at(1222, grid[i].y);
    }
    places4_[1] = f_.at(291, 418);
    places4_[2] = f_.at(740, 418);
    parking4_[1] = f_.at(-501, 418);
    parking4_[2] = f_.at(1222, 418);

    // Only the first page starts on its places, which matches page_ = 0 below.
    for (int i = 1; i <= 4; ++i) page1_[i] = shell::addSprite(this, format("LS1_%d.png", i), places1_[i]);
    for (int i = 1; i <= 4; ++i) page2_[i] = shell::addSprite(this, format("LS2_%d.png", i), parking_[i]);
    for (int i = 1; i <= 4; ++i) page3_[i] = shell::addSprite(this, format("LS3_%d.png", i), parking_[i]);
    for (int i = 1; i <= 2; ++i) page4_[i] = shell::addSprite(this, format("LS4_%d.png", i), parking4_[i]);

    home_ = shell::addSprite(this, "home.png", f_.at(66, 688));
    home_->setScale(f_.POSX, f_.POSY);
    next_ = shell::addSprite(this, "next.png", f_.at(972, 366));
    next_->setScale(0.8f * f_.POSX, 0.8f * f_.POSY);
    next_->setOpacity(255);
    previous_ = shell::addSprite(this, "privius.png", f_.at(57, 366));
    previous_->setScale(0.8f * f_.POSX, 0.8f * f_.POSY);
    // 201 is below the limit of 250, so there is no going back from the first page.
    previous_->setOpacity(201);
    moreApps_ = shell::addSprite(this, "More_Apps.png", f_.at(942, 688));
    moreApps_->setScale(f_.POSX, f_.POSY);
    page_ = 0;
    return true;
}

std::string Level_screen::stateLine() const { return format("page=%d", page_); }

// Maps a level to its page and its index there: level 7 is page2_[3] and level 14 is page4_[2].
// Other numbers give nullptr; onTouchesEnded asks only for 1 to 14 and so uses the result
// unchecked.
Sprite* Level_screen::thumbnail(int level) const {
    if (level >= 1 && level <= 4) return page1_[level];
    if (level >= 5 && level <= 8) return page2_[level - 4];
    if (level >= 9 && level <= 12) return page3_[level - 8];
    if (level >= 13 && level <= 14) return page4_[level - 12];
    return nullptr;
}

void Level_screen::onKeyReleased(int keyCode) {
    if (keyCode == kKeyBack) shell::fadeTo(Main_screen::createScene());
}

bool Level_screen::onTouchesBegan(Touch* touch) {
    touch_ = convertToNodeSpace(touch->getLocation());
    return true;
}

void Level_screen::onTouchesMoved(Touch* touch) { touch_ = convertToNodeSpace(touch->getLocation()); }

// A press while the earlier moves still run takes over from them: every thumbnail ends on its
// place or its parking place, however fast the presses come.
void Level_screen::movePage(Sprite* const* thumbs, int count, const Vec2* places) {
    // count is the last index used, not the array size; element 0 is skipped.
    for (int i = 1; i <= count; ++i) idiom::moveOnlyTo(thumbs[i], 0.8f, places[i]);
}

// Ends at the 0.8 scale that init gave the buttons, so repeated pulses do not drift. It lasts 1
// second against 0.8 for the slides, so the thumbnails have arrived by the time the pressed button
// is idle again.
static Action* pagePulse(const shell::LayoutFactors& f) {
    return sequence({scaleTo(0.5f, 0.75f * f.POSX, 0.75f * f.POSY), scaleTo(0.5f, 0.8f * f.POSX, 0.8f * f.POSY)});
}

// Has no range check of its own: on reaching page 3 it dims next_ to 201, which makes
// onTouchesEnded refuse a further press. Leaving page 0 switches previous_ on.
void Level_screen::pressNext() {
    shell::playEffect("thumb_click.mp3");
    next_->runAction(pagePulse(f_));
    ++page_;
    if (page_ == 1) {
        movePage(page1_, 4, parking_);
        movePage(page2_, 4, places2_);
        previous_->setOpacity(255);
    } else if (page_ == 2) {
        movePage(page2_, 4, parking_);
        movePage(page3_, 4, places3_);
    } else if (page_ == 3) {
        movePage(page3_, 4, parking_);
        next_->setOpacity(201);
        movePage(page4_, 2, places4_);
    }
}

// The reverse of pressNext: going from page 3 to 2 switches next_ back on, and arriving at page 0
// dims previous_.
void Level_screen::pressPrevious() {
    shell::playEffect("thumb_click.mp3");
    previous_->runAction(pagePulse(f_));
    --page_;
    if (page_ == 2) {
        movePage(page3_, 4, places3_);
        next_->setOpacity(255);
        movePage(page4_, 2, parking4_);
    } else if (page_ == 1) {
        movePage(page3_, 4, parking_);
        movePage(page2_, 4, places2_);
    } else if (page_ == 0) {
        movePage(page2_, 4, parking_);
        movePage(page1_, 4, places1_);
        previous_->setOpacity(201);
    }
}

void Level_screen::onTouchesEnded(Touch* touch) {
    touch_ = convertToNodeSpace(touch->getLocation());
    const Vec2 p = touch_;
    // A running pulse blocks only its own button, so previous can be pressed during next's pulse;
    // movePage then redirects the slides.
    if (next_->getBoundingBox().containsPoint(p) && next_->getOpacity() > 250 &&
        next_->getNumberOfRunningActions() == 0) {
        pressNext();
        return;
    }
    if (previous_->getBoundingBox().containsPoint(p) && previous_->getOpacity() > 250 &&
        previous_->getNumberOfRunningActions() == 0) {
        pressPrevious();
        return;
    }
    bool acted = false;
    // Thumbnails may still be sliding while either button pulses, so taps on them are ignored
    // until both are idle.
    bool pagesIdle = next_->getNumberOfRunningActions() == 0 && previous_->getNumberOfRunningActions() == 0;
    // Tests every page, not just the current one; parked thumbnails are missed only because their
    // boxes lie away from the tap.
    for (int level = 1; level <= 14 && !acted; ++level) {
        if (!pagesIdle || !thumbnail(level)->getBoundingBox().containsPoint(p)) continue;
        // Set before the scene is created, so code that runs while the level is built already
        // finds the new number.
        whichLevel = level;
        shell::playEffect("thumb_click.mp3");
        if (Scene* scene = shell::createLevelScene(level)) shell::fadeTo(scene);
        // Set even when no scene was made, so the same tap cannot also reach the home or store
        // button.
        acted = true;
    }
    // Unlike the thumbnails, home and the store button work during a pulse.
    if (!acted && home_->getBoundingBox().containsPoint(p)) {
        shell::playEffect("thumb_click.mp3");
        shell::fadeTo(Main_screen::createScene());
    } else if (!acted && moreApps_->getBoundingBox().containsPoint(p)) {
        shell::playEffect("thumb_click.mp3");
        host::openStorePage();
        return;
    }
    // Reached by taps on thumbnails, on home or on nothing; page turns and the store button return
    // earlier and are not logged.
    shell::logTouch(p);
}
