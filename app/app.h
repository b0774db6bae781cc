#pragma once
#include "engine/stage.h"

// The application object: created by the start hook, lives as long as the process.
class GameApp : public engine::Application {
public:
    engine::GLContextAttrs glContextAttrs() override;
    bool onLaunchFinished() override;
    void onEnterBackground() override;
    void onEnterForeground() override;
};

// Start hook, called once by the host after the library is loaded.
extern "C" void native_app_init(void* env);
