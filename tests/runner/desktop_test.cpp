// The desktop window under a virtual X server: title, mouse after a resize, a key that quits.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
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

    // Starts Xvfb on a display number it picks itself; returns ":N" or "" on failure.
    std::string startXvfb(const std::string& xvfb) {
        int fds[2];
        if (pipe(fds) != 0) return {};
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // only the write end is inherited
        xvfb_.emplace(std::vector<std::string>{xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                               "1280x1024x24", "-nolisten", "tcp"},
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

TEST_F(DesktopTest, WindowShowsTitleTakesMouseAndQuitsOnKey) {
    std::string xvfb = findInPath("Xvfb"), xdotool = findInPath("xdotool");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb); the window is not tested";
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool); the window is not tested";
    std::string display = startXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << readFile(dir_ / "xvfb.err");

    auto env = environment({{"DISPLAY", display},
                            {"WAYLAND_DISPLAY", std::nullopt},
                            {"SDL_AUDIODRIVER", "dummy"},
                            // No GL on the virtual server: its software driver leaks at exit.
                            {"SDL_RENDER_DRIVER", "software"},
                            {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
                            {"XDG_DATA_HOME", (dir_ / "data").string()}});
    Process game({LARKSPUR_RUNNER}, env, dir_ / "game.out", dir_ / "game.err");
    ASSERT_TRUE(game.started());
    auto log = [&] { return readFile(dir_ / "game.err"); };

    std::string id;
    bool shown = waitUntil(
        [&] {
            auto [rc, out] = run({xdotool, "search", "--onlyvisible", "--name", "^Larkspurtrolley$"}, env, dir_);
            if (rc == 0 && !out.empty()) id = out.substr(0, out.find('\n'));
            return !id.empty() || !game.running();
        },
        10s);
    ASSERT_TRUE(shown && !id.empty()) << "no window titled Larkspurtrolley; runner said:\n" << log();
    EXPECT_NE(log().find("ScreenSizeW:1024"), std::string::npos) << log();
    EXPECT_TRUE(fs::is_directory(dir_ / "data" / "larkspurtrolley"));

    // Half the size: window pixel (100,100) from the top-left is design (200, 768-200).
    EXPECT_EQ(run({xdotool, "windowsize", "--sync", id, "512", "384"}, env, dir_).first, 0);
    EXPECT_EQ(run({xdotool, "mousemove", "--sync", "--window", id, "100", "100", "click", "1"}, env, dir_).first, 0);
    EXPECT_TRUE(waitUntil([&] { return log().find("Vec2(POSX*200,POSY*568)") != std::string::npos; }, 5s))
        << log();

    EXPECT_EQ(run({xdotool, "windowfocus", "--sync", id, "key", "Escape"}, env, dir_).first, 0);
    EXPECT_EQ(game.wait(10s), 0) << log();
    EXPECT_NE(log().find("quit"), std::string::npos) << log();
    xvfb_->terminate();
    xvfb_->wait(5s);
}

}  // namespace
