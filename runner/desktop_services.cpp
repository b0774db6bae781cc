/*
 * Supplies the desktop build's sound, host calls, message boxes, logging and URL opening. Sound
 * files are found along the asset search path and decoded by SDL_mixer; music is held one piece at
 * a time, while effects stay cached by file name. Message boxes and URLs are handed to helper
 * processes whose ids go into one shared list, which reapChildren() must empty regularly. A
 * message box is this program started again with its text in the environment, so startup has to
 * call runAsMessageBoxChild() before anything else.
 */
#include "runner/desktop_services.h"

#include <SDL.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/assets.h"

// Handed on unchanged to the URL opener; the message box works from an edited copy.
extern char** environ;

namespace desktop {

namespace {
// The other two names begin with this one, and messageBox() relies on that to filter out the three
// variables with a single prefix test.
constexpr const char* kBoxFlag = "LARKSPUR_MESSAGE_BOX";
constexpr const char* kBoxTitle = "LARKSPUR_MESSAGE_BOX_TITLE";
constexpr const char* kBoxText = "LARKSPUR_MESSAGE_BOX_TEXT";

// Ids of helpers not yet collected: spawn() adds them and reapChildren() removes them.
std::vector<pid_t>& children() {
    static std::vector<pid_t> pids;
    return pids;
}

// Starts a helper process without a shell; the frame loop reaps it later.
bool spawn(const char* file, bool searchPath, std::vector<std::string> args, char** envp) {
    // The pointers refer to the strings in args, which is taken by value so they are writable and
    // live until the call returns. The list must end in null.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = searchPath ? posix_spawnp(&pid, file, nullptr, nullptr, argv.data(), envp)
                        : posix_spawn(&pid, file, nullptr, nullptr, argv.data(), envp);
    // The posix_spawn calls return an error number directly, not -1 with errno.
    if (rc != 0) return false;
    children().push_back(pid);
    return true;
}

// The first copy of a sound along the search path that passes the sniff and that `load` (an
// SDL_mixer loader, by content) decodes; each other copy is reported, and with none the sound
// is a missing asset. Null when there is none.
template <class T>
T* loadSound(const std::string& file, T* (*load)(SDL_RWops*, int)) {
    // Set from inside the resolve callback: an empty string accepts the copy, other text is the
    // reason it was refused. So a path comes back together with a loaded sound.
    T* loaded = nullptr;
    const std::string path = engine::assets::resolve(file, [&](const std::string& p) -> std::string {
        if (std::string problem = engine::assets::checkSound(p); !problem.empty()) return problem;
        SDL_RWops* rw = SDL_RWFromFile(p.c_str(), "rb");
        if (!rw) return std::string("cannot be opened: ") + SDL_GetError();
        // The 1 makes the loader close rw itself, whether decoding succeeds or not.
        loaded = load(rw, 1);
        return loaded ? std::string() : std::string("cannot be decoded: ") + Mix_GetError();
    });
    if (path.empty()) std::fprintf(stderr, "missing asset: %s\n", file.c_str());
    return loaded;
}
}  // namespace

// ---- Audio ----

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: no device (%s); running without sound\n", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // 44.1 kHz stereo with a buffer of 1024 sample frames, about 23 ms of sound per buffer.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "audio: cannot open the mixer (%s); running without sound\n", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(16);
    // Set last, after each step that can fail. The other methods test it, and the destructor uses
    // it to know there is something to shut down.
    open_ = true;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    // Channels stop before their chunks are freed, and music and chunks are freed before the mixer
    // closes. Null entries left by failed loads are harmless, as Mix_FreeChunk ignores null.
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& [name, chunk] : effects_) Mix_FreeChunk(chunk);
    effects_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::freeMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
}

void SdlAudio::playBackgroundMusic(const std::string& file, bool loop) {
    if (!open_) return;
    // The old piece is stopped and freed before the new one loads, so a file that fails to load
    // leaves silence, not the previous music.
    freeMusic();
    music_ = loadSound(file, Mix_LoadMUS_RW);
    if (!music_) return;
    // For SDL_mixer, -1 repeats without end and 0 plays once through.
    if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0)
        std::fprintf(stderr, "audio: cannot play %s: %s\n", file.c_str(), Mix_GetError());
}

void SdlAudio::setBackgroundMusicVolume(float v) {
    if (!open_) return;
    // Maps 0 to 1 onto SDL_mixer's 0 to 128, rounded: 0.3 gives 38.4 + 0.5, cut to 38. Values
    // outside the range are clamped first.
    Mix_VolumeMusic(int(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
}

void SdlAudio::pauseBackgroundMusic() {
    if (open_) Mix_PauseMusic();
}

void SdlAudio::resumeBackgroundMusic() {
    if (open_) Mix_ResumeMusic();
}

void SdlAudio::stopBackgroundMusic(bool releaseData) {
    if (!open_) return;
    Mix_HaltMusic();
    // Without releaseData the piece stays loaded until the next one is played or this object is
    // destroyed.
    if (releaseData) freeMusic();
}

unsigned SdlAudio::playEffect(const std::string& file) {
    if (!open_) return 0;
    auto it = effects_.find(file);
    if (it == effects_.end()) {
        // A failure is remembered, not retried every call.
        it = effects_.emplace(file, loadSound(file, Mix_LoadWAV_RW)).first;
    }
    if (!it->second) return 0;
    // The -1 picks a free channel out of the 16; when none is free the call fails and the sound is
    // skipped.
    int channel = Mix_PlayChannel(-1, it->second, 0);
    // Channels count from 0, so 1 is added to keep 0 for "not played": channel 0 is returned as 1.
    return channel < 0 ? 0 : unsigned(channel) + 1;
}

void SdlAudio::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}

void SdlAudio::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

void SdlAudio::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
}

// ---- Host bridge ----

bool StderrHostBridge::callStaticVoid(const std::string& classPath, const std::string& method,
                                      const std::string& signature, std::optional<bool> arg) {
    std::fprintf(stderr, "host %s.%s %s%s\n", classPath.c_str(), method.c_str(), signature.c_str(),
                 arg ? (*arg ? " true" : " false") : "");
    return true;
}

// ---- Platform ----

DesktopPlatform::DesktopPlatform(std::string writableDir)
    : writable_(std::move(writableDir)),
      rng_(uint32_t(std::chrono::system_clock::now().time_since_epoch().count())) {
    // Callers can append a file name directly, as the path is made to end in a slash.
    if (writable_.empty() || writable_.back() != '/') writable_ += '/';
}

void DesktopPlatform::messageBox(const std::string& message, const std::string& title) {
    std::fprintf(stderr, "msgbox \"%s\" \"%s\"\n", message.c_str(), title.c_str());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // Drops box variables already in the environment, so the child cannot find an older title
        // or text beside the new ones.
        std::string_view v(*e);
        if (!v.starts_with(kBoxFlag)) env.emplace_back(v);
    }
    env.push_back(std::string(kBoxFlag) + "=1");
    env.push_back(std::string(kBoxTitle) + "=" + title);
    env.push_back(std::string(kBoxText) + "=" + message);
    // Collected after env is complete: adding a string could move the others and leave these
    // pointers dangling.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // /proc/self/exe is the running program itself, wherever it is installed; the child finds the
    // flag and shows the box.
    if (!spawn("/proc/self/exe", false, {"larkspurtrolley"}, envp.data()))
        std::fprintf(stderr, "msgbox: cannot start the message box process\n");
}

void DesktopPlatform::debugLog(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

void DesktopPlatform::platformLog(int priority, const std::string& tag, const std::string& text) {
    std::fprintf(stderr, "[%s/%d] %s\n", tag.c_str(), priority, text.c_str());
}

void DesktopPlatform::openUrl(const std::string& url) {
    std::fprintf(stderr, "url %s\n", url.c_str());
    if (!spawn("xdg-open", true, {"xdg-open", url}, environ))
        std::fprintf(stderr, "url: cannot start xdg-open\n");
}

// Clearing the top bit keeps the result from 0 to 2147483647, never negative.
int DesktopPlatform::random() { return int(rng_() & 0x7fffffff); }

// ---- Helpers ----

std::string userDataDir() {
    namespace fs = std::filesystem;
    fs::path base;
    // A relative XDG_DATA_HOME is ignored. With HOME=/home/a and no XDG_DATA_HOME the result is
    // /home/a/.local/share/larkspurtrolley/.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') {
        base = x;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            // With no usable HOME, the password database names the home folder, and /tmp is the
            // last resort.
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = fs::path(home) / ".local" / "share";
    }
    fs::path dir = base / "larkspurtrolley";
    std::error_code ec;
    // The error_code form reports failure without throwing; the path is returned even then.
    fs::create_directories(dir, ec);
    if (ec) std::fprintf(stderr, "cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return dir.string() + "/";
}

bool runAsMessageBoxChild() {
    const char* flag = std::getenv(kBoxFlag);
    if (!flag || std::string_view(flag) != "1") return false;
    const char* title = std::getenv(kBoxTitle);
    const char* text = std::getenv(kBoxText);
    // SDL allows this call before SDL_Init(), and it blocks until the box is dismissed, which
    // holds up the child and not the game.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title ? title : "", text ? text : "", nullptr) != 0)
        std::fprintf(stderr, "msgbox: no box could be shown (SDL's X11 box needs the core fonts of xfonts-base): %s\n",
                     SDL_GetError());
    // True even if no box appeared, so the child still exits instead of going on to start the
    // game.
    return true;
}

void reapChildren() {
    auto& pids = children();
    std::erase_if(pids, [](pid_t pid) {
        int status = 0;
        // WNOHANG keeps this from blocking: 0 means still running and the id stays, the id itself
        // means finished, and -1 means there is nothing left to wait for.
        return waitpid(pid, &status, WNOHANG) != 0;  // finished, or not ours any more
    });
}

}  // namespace desktop

// Leak checking (sanitizer builds): the session bus library SDL opens keeps a buffer at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
