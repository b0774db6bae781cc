// The desktop window under a virtual X server: its pixels against the headless render, the mouse
// after a resize, a drag across a minimise, the message box, the close button, a key that quits.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/image.h"
#include "support/navigation.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string findInPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string d; std::getline(dirs, d, ':');) {
        std::string p = d + "/" + tool;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The current environment with some variables set (a value) or removed (nullopt).
std::vector<std::string> environment(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v(*e);
        if (!changes.count(v.substr(0, v.find('=')))) env.push_back(v);
    }
    for (const auto& [k, v] : changes)
        if (v) env.push_back(k + "=" + *v);
    return env;
}

// A child process with stdout and stderr going to files; killed if still running at the end.
class Process {
public:
    Process(std::vector<std::string> args, const std::vector<std::string>& env, const fs::path& out,
            const fs::path& err) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envCopy = env;
        for (auto& e : envCopy) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Process() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    bool running() { return started() && !poll(); }
    void terminate() {
        if (running()) kill(pid_, SIGTERM);
    }
    // Exit code, or -1 after a timeout, or 128+signal.
    int wait(std::chrono::milliseconds timeout) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (!poll()) {
            if (std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(20ms);
        }
        return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : 128 + WTERMSIG(*status_);
    }

private:
    bool poll() {
        if (status_) return true;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) status_ = st;
        return status_.has_value();
    }
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a short command to completion; returns its exit code and stdout.
std::pair<int, std::string> run(std::vector<std::string> args, const std::vector<std::string>& env,
                                const fs::path& dir) {
    Process p(std::move(args), env, dir / "tool.out", dir / "tool.err");
    if (!p.started()) return {-1, ""};
    int rc = p.wait(10s);
    return {rc, readFile(dir / "tool.out")};
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/larkspur-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Starts Xvfb on a display number it picks itself, its screen kept as an XWD file in
    // dir_/fb; returns ":N" or "" on failure.
    std::string startXvfb(const std::string& xvfb) {
        int fds[2];
        if (pipe(fds) != 0) return {};
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // only the write end is inherited
        fs::create_directories(dir_ / "fb");
        xvfb_.emplace(std::vector<std::string>{xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                               "1280x1024x24", "-fbdir", (dir_ / "fb").string(), "-nolisten",
                                               "tcp"},
                      environment({}), dir_ / "xvfb.out", dir_ / "xvfb.err");
        close(fds[1]);
        std::string number;
        pollfd pfd{fds[0], POLLIN, 0};
        char buf[32];
        while (::poll(&pfd, 1, 10000) > 0) {
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, size_t(n));
            if (number.find('\n') != std::string::npos) break;
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        return number.empty() ? "" : ":" + number;
    }

    fs::path dir_;
    std::optional<Process> xvfb_;
};

TEST_F(DesktopTest, WithoutDisplayPointsToHeadless) {
    struct Case {
        const char* name;
        std::map<std::string, std::optional<std::string>> env;
    };
    const Case cases[] = {
        {"no display variable", {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}},
        {"unreachable display",
         {{"DISPLAY", ":987654"}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt},
          {"XDG_RUNTIME_DIR", dir_.string()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Process p({LARKSPUR_RUNNER}, environment(c.env), dir_ / "out", dir_ / "err");
        ASSERT_TRUE(p.started());
        EXPECT_EQ(p.wait(10s), 1);
        EXPECT_NE(readFile(dir_ / "err").find("no display: use --headless --script FILE"), std::string::npos)
            << readFile(dir_ / "err");
    }
}

// ---- The X server's side, without a client library ----

uint32_t be32(const std::string& b, size_t at) {
    auto u = [&](size_t i) { return uint32_t(uint8_t(b[at + i])); };
    return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

uint32_t le32(const std::string& b, size_t at) {
    auto u = [&](size_t i) { return uint32_t(uint8_t(b[at + i])); };
    return u(3) << 24 | u(2) << 16 | u(1) << 8 | u(0);
}

// The screen as Xvfb keeps it under -fbdir: an XWD file (a big-endian header of 32-bit fields,
// the window name, the colour map, then the pixels in the header's byte order). Empty when the
// file is not a 32-bit true-colour picture.
engine::Image readScreen(const fs::path& file) {
    std::string b = readFile(file);
    if (b.size() < 100 || be32(b, 4) != 7 || be32(b, 8) != 2 || be32(b, 44) != 32) return {};
    int w = int(be32(b, 16)), h = int(be32(b, 20));
    bool msbFirst = be32(b, 28) != 0;
    size_t stride = be32(b, 48);
    uint32_t masks[3] = {be32(b, 56), be32(b, 60), be32(b, 64)};
    size_t offset = size_t(be32(b, 0)) + size_t(be32(b, 76)) * 12;  // header, then colour map entries
    if (w <= 0 || h <= 0 || b.size() < offset + stride * size_t(h)) return {};
    engine::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char* p = &b[offset + stride * size_t(y) + size_t(x) * 4];
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(p[i])) << (msbFirst ? 24 - 8 * i : 8 * i);
            uint8_t* o = img.at(x, y);
            for (int c = 0; c < 3; ++c) o[c] = uint8_t((v & masks[c]) >> __builtin_ctz(masks[c]));
            o[3] = 255;
        }
    return img;
}

// Pixels of `frame` that differ from the screen's at (x0, y0), colour only (the frame is opaque).
size_t differingPixels(const engine::Image& screen, int x0, int y0, const engine::Image& frame) {
    if (x0 < 0 || y0 < 0 || screen.width < x0 + frame.width || screen.height < y0 + frame.height)
        return size_t(frame.width) * size_t(frame.height);
    size_t n = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (!std::equal(frame.at(x, y), frame.at(x, y) + 3, screen.at(x0 + x, y0 + y))) ++n;
    return n;
}

// The close button of a title bar: the window manager's WM_DELETE_WINDOW message, sent in the X
// protocol over the display's local socket.
bool sendCloseRequest(const std::string& display, uint32_t window) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "/tmp/.X11-unix/X%s", display.substr(1).c_str());
    std::vector<uint8_t> req;
    auto put16 = [&](uint32_t v) { req.insert(req.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto put32 = [&](uint32_t v) { put16(v & 0xffff), put16(v >> 16); };
    auto exchange = [&](size_t replyBytes) {
        std::string reply(replyBytes, '\0');
        bool ok = write(fd, req.data(), req.size()) == ssize_t(req.size());
        for (size_t got = 0; ok && got < replyBytes;) {
            ssize_t n = read(fd, reply.data() + got, replyBytes - got);
            ok = n > 0;
            got += ok ? size_t(n) : 0;
        }
        req.clear();
        return ok ? reply : std::string();
    };
    auto intern = [&](const std::string& name) -> uint32_t {
        req = {16, 0};  // InternAtom, also when it does not exist yet
        put16(uint32_t(2 + (name.size() + 3) / 4));
        put16(uint32_t(name.size()));
        put16(0);
        req.insert(req.end(), name.begin(), name.end());
        req.resize((req.size() + 3) / 4 * 4, 0);
        std::string r = exchange(32);
        return r.size() == 32 && r[0] == 1 ? le32(r, 8) : 0;
    };
    bool ok = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        req = {'l', 0};  // little-endian, protocol 11.0, no authorisation
        put16(11), put16(0), put16(0), put16(0), put16(0);
        std::string head = exchange(8);  // then the server's description, of head[6..7] words
        bool accepted = head.size() == 8 && head[0] == 1;
        if (accepted && !exchange((size_t(uint8_t(head[6])) | size_t(uint8_t(head[7])) << 8) * 4).empty()) {
            uint32_t protocols = intern("WM_PROTOCOLS"), del = intern("WM_DELETE_WINDOW");
            req = {25, 0};  // SendEvent to the window itself, no event mask
            put16(11), put32(window), put32(0);
            req.insert(req.end(), {33, 32});  // ClientMessage, 32-bit data
            put16(0), put32(window), put32(protocols), put32(del), put32(0), put32(0), put32(0), put32(0);
            exchange(0);
            req = {43, 0};  // GetInputFocus: its reply comes once the event has gone out
            put16(1);
            std::string r = exchange(32);
            ok = protocols && del && r.size() == 32 && r[0] == 1;
        }
    }
    close(fd);
    return ok;
}

// ---- The window ----

struct Renderer {
    const char* name;
    std::map<std::string, std::optional<std::string>> env;
};
void PrintTo(const Renderer& r, std::ostream* os) { *os << r.name; }

const Renderer kRenderers[] = {
    // What SDL picks for a user: GL where the server has it. Mesa's GL driver leaks at exit and
    // is unloaded before the leak check runs, so no suppression can name it.
    {"Default", {{"ASAN_OPTIONS", std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
                                      ":detect_leaks=0"}}},
    {"Software", {{"SDL_RENDER_DRIVER", "software"}, {"SDL_FRAMEBUFFER_ACCELERATION", "0"}}},
};

// The level-select screen once it has settled, as the headless stage draws it.
const engine::Image& settledLevelSelect() {
    static const engine::Image frame = [] {
        GameDriver d(placeholderOptions());
        d.start();
        d.tap(748, 310);  // PLAY
        d.wait(2);
        return d.renderFrame();
    }();
    return frame;
}

// The game in a window on a fresh virtual X server, driven with xdotool.
class DesktopWindowTest : public DesktopTest, public ::testing::WithParamInterface<Renderer> {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        xvfbPath_ = findInPath("Xvfb");
        xdotool_ = findInPath("xdotool");
        if (xvfbPath_.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb); the window is not tested";
        if (xdotool_.empty())
            GTEST_SKIP() << "xdotool is not installed (Debian package xdotool); the window is not tested";
        display_ = startXvfb(xvfbPath_);
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start: " << readFile(dir_ / "xvfb.err");
        std::map<std::string, std::optional<std::string>> changes = {{"DISPLAY", display_},
                                                                      {"WAYLAND_DISPLAY", std::nullopt},
                                                                      {"SDL_VIDEODRIVER", std::nullopt},
                                                                      {"SDL_RENDER_DRIVER", std::nullopt},
                                                                      {"SDL_AUDIODRIVER", "dummy"},
                                                                      {"XDG_DATA_HOME", (dir_ / "data").string()}};
        for (const auto& [k, v] : GetParam().env) changes[k] = v;
        env_ = environment(changes);
        game_.emplace(std::vector<std::string>{LARKSPUR_RUNNER}, env_, dir_ / "game.out", dir_ / "game.err");
        ASSERT_TRUE(game_->started());
        bool shown = waitUntil(
            [&] {
                auto [rc, out] = xdo({"search", "--onlyvisible", "--name", "^Larkspurtrolley$"});
                if (rc == 0 && !out.empty()) window_ = out.substr(0, out.find('\n'));
                return !window_.empty() || !game_->running();
            },
            20s);
        ASSERT_TRUE(shown && !window_.empty()) << "no window titled Larkspurtrolley; runner said:\n" << log();
    }
    void TearDown() override {
        game_.reset();
        if (xvfb_) {
            xvfb_->terminate();
            xvfb_->wait(5s);
        }
        DesktopTest::TearDown();
    }

    std::pair<int, std::string> xdo(std::vector<std::string> args) {
        args.insert(args.begin(), xdotool_);
        return run(std::move(args), env_, dir_);
    }
    std::string log() { return readFile(dir_ / "game.err"); }
    size_t count(const std::string& text) {
        std::string l = log();
        size_t n = 0;
        for (size_t at = l.find(text); at != std::string::npos; at = l.find(text, at + 1)) ++n;
        return n;
    }
    bool logged(const std::string& text, std::chrono::milliseconds timeout) {
        return waitUntil([&] { return count(text) > 0; }, timeout);
    }
    // Window pixels of a design point while the window is 1024x768.
    static std::string wx(float x) { return std::to_string(int(x)); }
    static std::string wy(float y) { return std::to_string(768 - int(y)); }
    // No --sync: it waits for the pointer to move, forever when it is there already. The server
    // takes the move and the button in order anyway.
    void click(float x, float y) { xdo({"mousemove", "--window", window_, wx(x), wy(y), "click", "1"}); }
    // Clicks a design point until the running level logs the touch there: input flows (no fade,
    // the event switch on, the frame loop running).
    bool clickUntilLogged(float x, float y) {
        const std::string line = "Vec2(POSX*" + std::to_string(int(x)) + ",POSY*" + std::to_string(int(y)) + ")";
        size_t before = count(line);
        return waitUntil(
            [&] {
                click(x, y);
                return waitUntil([&] { return count(line) > before; }, 1500ms);
            },
            30s);
    }
    // The top-level windows titled `title`.
    bool windowTitled(const std::string& title) {
        auto [rc, ids] = xdo({"search", "--onlyvisible", "--classname", ".*"});  // also those without a class
        std::stringstream in(ids);
        for (std::string id; std::getline(in, id);)
            if (xdo({"getwindowname", id}).second == title + "\n") return true;
        return false;
    }
    // The window's place on the screen.
    std::pair<int, int> windowPlace() {
        std::string geo = xdo({"getwindowgeometry", "--shell", window_}).second;
        auto field = [&](const std::string& k) {
            size_t at = geo.find(k + "=");
            return at == std::string::npos ? -1 : std::atoi(geo.c_str() + at + k.size() + 1);
        };
        return {field("X"), field("Y")};
    }

    std::string xvfbPath_, xdotool_, display_, window_;
    std::vector<std::string> env_;
    std::optional<Process> game_;
};

TEST_P(DesktopWindowTest, ShowsTheFramesTakesTheMouseSurvivesAMinimiseAndCloses) {
    EXPECT_NE(log().find("ScreenSizeW:1024"), std::string::npos) << log();
    EXPECT_TRUE(fs::is_directory(dir_ / "data" / "larkspurtrolley"));

    // Half the size: window pixel (100,100) from the top-left is design (200, 768-200).
    EXPECT_EQ(xdo({"windowsize", "--sync", window_, "512", "384"}).first, 0);
    EXPECT_EQ(xdo({"mousemove", "--sync", "--window", window_, "100", "100", "click", "1"}).first, 0);
    EXPECT_TRUE(logged("Vec2(POSX*200,POSY*568)", 10s)) << log();
    EXPECT_EQ(xdo({"windowsize", "--sync", window_, "1024", "768"}).first, 0);

    // The level-select screen, once settled, is on the screen pixel for pixel as headless.
    click(748, 310);  // PLAY
    const engine::Image& expected = settledLevelSelect();
    size_t differing = 0;
    bool same = waitUntil(
        [&] {
            auto [x, y] = windowPlace();
            differing = differingPixels(readScreen(dir_ / "fb" / "Xvfb_screen0"), x, y, expected);
            return differing == 0;
        },
        30s);
    EXPECT_TRUE(same) << differing << " pixels differ from the headless frame; runner said:\n" << log();

    // Level 1; a drag that the window's minimise cuts short ends in the level before the pause.
    click(265, 504);
    ASSERT_TRUE(clickUntilLogged(600, 740)) << log();
    xdo({"mousemove", "--window", window_, wx(500), wy(400), "mousedown", "1"});
    xdo({"mousemove", "--window", window_, wx(520), wy(380)});
    xdo({"windowunmap", "--sync", window_});
    EXPECT_TRUE(logged("Vec2(POSX*520,POSY*380)", 10s)) << "the cancelled drag never reached the level:\n" << log();
    xdo({"windowmap", "--sync", window_});
    xdo({"mouseup", "1"});
    EXPECT_TRUE(clickUntilLogged(600, 740)) << "no frames after the restore:\n" << log();

    // The camera: the gear, then its button; the picture is saved, the box shows, frames go on.
    ASSERT_TRUE(clickUntilLogged(52, 710)) << log();
    const std::string box = "msgbox \"Image Saved\" \"Image Saved To Gallery !\"";
    EXPECT_TRUE(waitUntil(
        [&] {
            click(242, 710);
            return logged(box, 3s);
        },
        30s))
        << log();
    EXPECT_TRUE(fs::is_regular_file(dir_ / "data" / "larkspurtrolley" / "Marigoldparadewear.png")) << log();
    EXPECT_TRUE(waitUntil([&] { return windowTitled("Image Saved To Gallery !"); }, 10s))
        << "no message box on the screen:\n" << log();
    EXPECT_EQ(log().find("msgbox:"), std::string::npos) << log();
    EXPECT_TRUE(clickUntilLogged(900, 100)) << "no frames while the box shows:\n" << log();

    // The close button ends the game.
    ASSERT_TRUE(sendCloseRequest(display_, uint32_t(std::stoul(window_))));
    EXPECT_EQ(game_->wait(20s), 0) << log();
    EXPECT_NE(log().find(" quit\n"), std::string::npos) << log();
}

TEST_P(DesktopWindowTest, AnyKeyOnTheTitleQuits) {
    EXPECT_EQ(xdo({"windowfocus", "--sync", window_, "key", "q"}).first, 0);
    EXPECT_EQ(game_->wait(20s), 0) << log();
    EXPECT_NE(log().find(" quit\n"), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(Renderers, DesktopWindowTest, ::testing::ValuesIn(kRenderers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
