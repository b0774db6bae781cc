/*
 * Writes audio, host and platform calls to the journal instead of performing them, and holds the
 * installed set of services. The recording versions serve until install replaces them, and log
 * sends its formatted text through whichever platform is current.
 */
#include "engine/services.h"

#include <cstdarg>
#include <cstdio>

#include "engine/journal.h"
#include "engine/node.h"

namespace engine {

void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    journal::record("music", "play " + file + (loop ? " loop" : " once"));
}
void RecordingAudio::setBackgroundMusicVolume(float v) { journal::record("music", format("volume %.2g", v)); }
void RecordingAudio::pauseBackgroundMusic() { journal::record("music", "pause"); }
void RecordingAudio::resumeBackgroundMusic() { journal::record("music", "resume"); }
void RecordingAudio::stopBackgroundMusic(bool) { journal::record("music", "stop"); }
// Every effect gets the same id, 1, so the result can't tell two playing effects apart.
unsigned RecordingAudio::playEffect(const std::string& file) {
    journal::record("sfx", file);
    return 1;
}
void RecordingAudio::pauseAllEffects() { journal::record("sfx", "pause-all"); }
void RecordingAudio::resumeAllEffects() { journal::record("sfx", "resume-all"); }
void RecordingAudio::stopAllEffects() { journal::record("sfx", "stop-all"); }

bool RecordingHostBridge::callStaticVoid(const std::string&, const std::string& method,
                                         const std::string& signature, std::optional<bool> arg) {
    // With no set given, every method counts as present. Otherwise an unlisted name is journalled
    // as missing and the call reports false; the class path plays no part.
    if (present_ && !present_->count(method)) {
        journal::record("host-missing", method);
        return false;
    }
    std::string d = method + " " + signature;
    if (arg) d += *arg ? " true" : " false";
    journal::record("host", d);
    return true;
}

RecordingPlatform::RecordingPlatform(std::string writableDir, uint32_t seed)
    : writable_(std::move(writableDir)), rng_(seed) {
    // Keeps the trailing slash that writablePath promises: "/tmp" becomes "/tmp/", and an empty
    // path becomes "/".
    if (writable_.empty() || writable_.back() != '/') writable_ += '/';
}
void RecordingPlatform::messageBox(const std::string& message, const std::string& title) {
    journal::record("msgbox", "\"" + message + "\" \"" + title + "\"");
}
void RecordingPlatform::debugLog(const std::string& text) { journal::record("log", text); }
void RecordingPlatform::platformLog(int, const std::string& tag, const std::string& text) {
    journal::record("plog", tag + " " + text);
}
void RecordingPlatform::openUrl(const std::string& url) { journal::record("url", url); }
int RecordingPlatform::random() {
    // Scripted values are returned unchanged and don't advance the generator. After them, the mask
    // clears the top bit so that the result is never negative.
    if (next_ < scripted_.size()) return scripted_[next_++];
    return int(rng_() & 0x7fffffff);
}

namespace services {
namespace {
struct Installed {
    std::unique_ptr<Audio> audio = std::make_unique<RecordingAudio>();
    std::unique_ptr<HostBridge> host = std::make_unique<RecordingHostBridge>();
    std::unique_ptr<Platform> platform = std::make_unique<RecordingPlatform>("/tmp/", 1);
};
// Built on first use, so services can be reached even from another file's static initialisation.
Installed& inst() {
    static Installed i;
    return i;
}
}  // namespace
Audio& audio() { return *inst().audio; }
HostBridge& host() { return *inst().host; }
Platform& platform() { return *inst().platform; }
// A null argument leaves that service as it is. Replacing one destroys the old object, so
// references obtained earlier from audio(), host() or platform() must not be kept across this
// call.
void install(std::unique_ptr<Audio> a, std::unique_ptr<HostBridge> h, std::unique_ptr<Platform> p) {
    if (a) inst().audio = std::move(a);
    if (h) inst().host = std::move(h);
    if (p) inst().platform = std::move(p);
}
}  // namespace services

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char buf[2048];
    // Longer messages are cut to 2047 characters plus the terminator.
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    services::platform().debugLog(buf);
}

}  // namespace engine
