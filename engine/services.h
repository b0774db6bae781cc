#pragma once
// Services behind interfaces: audio, the host bridge and the platform. Each has a recording
// implementation (headless, tests) and a real one (desktop).
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Audio {
public:
    virtual ~Audio() = default;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void setBackgroundMusicVolume(float v) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void stopBackgroundMusic(bool releaseData = false) = 0;
    // Effects always play once, at pitch 1.0, pan 0.0 and gain 1.0.
    virtual unsigned playEffect(const std::string& file) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
};

class HostBridge {
public:
    virtual ~HostBridge() = default;
    // Calls a static void method of a host class; returns false when the method is missing.
    virtual bool callStaticVoid(const std::string& classPath, const std::string& method,
                                const std::string& signature, std::optional<bool> arg) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual std::string writablePath() = 0;  // ends in '/'
    virtual void messageBox(const std::string& message, const std::string& title) = 0;
    virtual void debugLog(const std::string& text) = 0;
    virtual void platformLog(int priority, const std::string& tag, const std::string& text) = 0;
    virtual void openUrl(const std::string& url) = 0;
    virtual int random() = 0;  // >= 0
};

// Recording implementations: every call becomes a journal event.
class RecordingAudio : public Audio {
public:
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void setBackgroundMusicVolume(float v) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic(bool releaseData) override;
    unsigned playEffect(const std::string& file) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
};

class RecordingHostBridge : public HostBridge {
public:
    // Without a set, every method is present.
    explicit RecordingHostBridge(std::optional<std::set<std::string>> present = std::nullopt)
        : present_(std::move(present)) {}
    bool callStaticVoid(const std::string& classPath, const std::string& method,
                        const std::string& signature, std::optional<bool> arg) override;

private:
    std::optional<std::set<std::string>> present_;
};

class RecordingPlatform : public Platform {
public:
    RecordingPlatform(std::string writableDir, uint32_t seed);
    std::string writablePath() override { return writable_; }
    void messageBox(const std::string& message, const std::string& title) override;
    void debugLog(const std::string& text) override;
    void platformLog(int priority, const std::string& tag, const std::string& text) override;
    void openUrl(const std::string& url) override;
    int random() override;
    // Values returned by random() before the seeded generator is used again.
    void scriptRandom(std::vector<int> values) { scripted_ = std::move(values); next_ = 0; }

private:
    std::string writable_;
    std::mt19937 rng_;
    std::vector<int> scripted_;
    size_t next_ = 0;
};

namespace services {
Audio& audio();
HostBridge& host();
Platform& platform();
void install(std::unique_ptr<Audio> a, std::unique_ptr<HostBridge> h, std::unique_ptr<Platform> p);
}

// printf-style debug log through the platform.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
