#pragma once
// The desktop's real services: SDL_mixer audio, a host bridge that prints, and the platform.
#include <SDL_mixer.h>

#include <map>
#include <random>
#include <string>

#include "engine/services.h"

namespace desktop {

// Music and effects through SDL_mixer, loaded by content from the asset search path. Without an
// audio device every call is a no-op.
class SdlAudio : public engine::Audio {
public:
    SdlAudio();
    ~SdlAudio() override;
    bool available() const { return open_; }

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void setBackgroundMusicVolume(float v) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic(bool releaseData) override;
    unsigned playEffect(const std::string& file) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;

private:
    void freeMusic();

    bool open_ = false;
    Mix_Music* music_ = nullptr;
    std::map<std::string, Mix_Chunk*> effects_;
};

// Every method is present; each call is written to stderr.
class StderrHostBridge : public engine::HostBridge {
public:
    bool callStaticVoid(const std::string& classPath, const std::string& method, const std::string& signature,
                        std::optional<bool> arg) override;
};

class DesktopPlatform : public engine::Platform {
public:
    explicit DesktopPlatform(std::string writableDir);
    std::string writablePath() override { return writable_; }
    void messageBox(const std::string& message, const std::string& title) override;
    void debugLog(const std::string& text) override;
    void platformLog(int priority, const std::string& tag, const std::string& text) override;
    void openUrl(const std::string& url) override;
    int random() override;

private:
    std::string writable_;
    std::mt19937 rng_;
};

// The game's folder in the user's data directory ($XDG_DATA_HOME or ~/.local/share), created,
// ending in '/'.
std::string userDataDir();

// Message boxes run in a child process of this program so the frame loop never waits for them.
// Returns true (after showing the box) when this process is such a child.
bool runAsMessageBoxChild();

// Collects the exit status of finished helper processes (message boxes, URL openers).
void reapChildren();

}  // namespace desktop
