#include "app/app.h"

#include "engine/node.h"
#include "engine/services.h"
#include "shell/main_screen.h"

using namespace engine;

extern "C" void native_app_init(void* /*env*/) {
    constexpr int kLogDebug = 3;
    services::platform().platformLog(kLogDebug, "main", "native_app_init");
    new GameApp();  // registers itself as the current application
}

GLContextAttrs GameApp::glContextAttrs() { return {8, 8, 8, 8, 24, 8}; }

bool GameApp::onLaunchFinished() {
    Stage& stage = Stage::get();
    if (!stage.hasView()) stage.createView("Larkspurtrolley");
    stage.setDisplayStats(false);
    stage.setFrameInterval(1.0 / 60);
    Size frame = stage.getWinSize();
    log("ScreenSizeW:%f", frame.width);
    log("ScreenSizeH:%f", frame.height);
    stage.setDesignResolutionExactFit(1024, 768);
    services::audio().playBackgroundMusic("Mainscreen.mp3", true);
    services::audio().setBackgroundMusicVolume(0.6f);
    stage.runWithScene(Main_screen::createScene());
    return true;
}

void GameApp::onEnterBackground() {
    Stage::get().stopAnimation();
    services::audio().pauseBackgroundMusic();
    services::audio().pauseAllEffects();
}

void GameApp::onEnterForeground() {
    Stage::get().startAnimation();
    services::audio().resumeBackgroundMusic();
    services::audio().resumeAllEffects();
}
