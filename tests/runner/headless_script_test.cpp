// The built runner: a small script's start-up lines, a touch and the dump format; its command
// line, script errors and where pictures go; and scripts/play's paths.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// Starts the built runner, or the play script, as a child process through a shell and judges it by
// exit code, printed text and the files it leaves. The fixture gives each test a fresh folder; a
// test writes its script there, passes a command line to the fixture's runner helper and compares
// the collected result. The scene dump test opens its own pipe instead, splits the output into
// lines and checks their text, their order and the frame number they start with.
const std::string kRunner = LARKSPUR_RUNNER;

// A file that cannot be opened yields an empty string, so a caller cannot tell a missing file from
// an empty one.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A temporary folder of the test's own, removed at the end.
class RunnerScript : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so the template must be a writable array and is
        // copied to dir_ after the call.
        char tmpl[] = "/tmp/larkspur-runner-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // With an error_code a failed removal is ignored instead of throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // An rc of -1 means that the shell could not be started or did not exit normally, for example
    // after a signal.
    struct Result {
        int rc = -1;
        std::string out, err;
    };
    // Runs a shell command line; stdout and stderr kept apart.
    Result run(const std::string& command) {
        Result r;
        // popen hands back one stream, so stderr goes through a file that every run overwrites.
        // The redirection is added at the end of the command line, so in an "a && b" line it
        // covers b alone.
        const fs::path err = dir_ / "stderr.txt";
        FILE* p = popen((command + " 2>" + err.string()).c_str(), "r");
        if (!p) return r;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
        // pclose waits for the child to end, so stderr.txt is complete when it is read below.
        // Reading it earlier could miss the last lines.
        int status = pclose(p);
        r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = readFile(err);
        return r;
    }
    // Replaces an existing file of that name. The stream is a temporary that closes at the end of
    // its statement, so the text is on disk before a run starts. A folder within the name must
    // already exist, because a failed open goes unnoticed here.
    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p;
    }

    fs::path dir_;
};

TEST_F(RunnerScript, BadCommandLinesSayWhatIsWrongInOneLineAndExit2) {
    const std::string script = write("script.txt", "frames 1\n").string();
    // An ordinary file serves two cases: given as --out it is not a folder, and a path beneath it
    // cannot be created.
    const std::string file = write("file.txt", "").string();
    fs::create_directories(dir_ / "assets");
    struct Case {
        std::string args, message;
    };
    // The seed cases sit just outside both ends of the range: -1 is below 0, and 4294967296 is one
    // more than the largest unsigned 32-bit number.
    const Case cases[] = {
        {"--headless --script " + script + " --out " + file, "--out " + file + ": a file, not a folder"},
        {"--headless --script " + script + " --out " + file + "/pictures",
         "--out " + file + "/pictures: cannot make the folder: Not a directory"},
        {"--headless --script " + script + " --assets " + (dir_ / "missing").string(),
         "--assets " + (dir_ / "missing").string() + ": no such folder"},
        {"--assets " + (dir_ / "missing").string(), "--assets " + (dir_ / "missing").string() + ": no such folder"},
        {"--headless --script " + script + " --seed abc", "--seed abc: not a whole number from 0 to 4294967295"},
        {"--headless --script " + script + " --seed -1", "--seed -1: not a whole number from 0 to 4294967295"},
        {"--headless --script " + script + " --seed 4294967296",
         "--seed 4294967296: not a whole number from 0 to 4294967295"},
        {"--headless --script " + dir_.string(), "--script " + dir_.string() + ": a folder, not a script"},
        {"--headless --script " + (dir_ / "none.txt").string(),
         "cannot read script " + (dir_ / "none.txt").string() + ": No such file or directory"},
        {"--headless", "--headless needs --script FILE"},
        {"--headless --script", "--script needs a value"},
        {"--headless --fast --script " + script, "unknown option '--fast' (--help lists the options)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = run(kRunner + " " + c.args);
        EXPECT_EQ(r.rc, 2);
        // Comparing the whole of stderr also proves that nothing follows the one line, such as a
        // usage text.
        EXPECT_EQ(r.err, "larkspurtrolley: " + c.message + "\n");
        EXPECT_EQ(r.out, "");
    }
    // The refused --out must not have replaced the file with a folder.
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST_F(RunnerScript, HelpListsTheOptionsAndTheScriptCommands) {
    // Both spellings must give the full list on stdout, with nothing on stderr.
    for (const char* flag : {"-h", "--help"}) {
        SCOPED_TRACE(flag);
        Result r = run(kRunner + " " + flag);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.err, "");
        for (const char* item : {"--headless", "--script FILE", "--out DIR", "--seed N", "--assets DIR", "--help",
                                 "wait SECONDS", "frames N", "down X Y", "move X Y", "up X Y", "cancel X Y",
                                 "tap X Y", "drag X1 Y1 X2 Y2 [STEPS]", "key CODE", "background", "foreground",
                                 "shot FILE", "dump"})
            EXPECT_NE(r.out.find(item), std::string::npos) << item << "\n" << r.out;
    }
}

// A bad line stops the run before it acts: the lines before it ran, it did not.
TEST_F(RunnerScript, ScriptErrorsNameTheirLine) {
    struct Case {
        const char* line;
        const char* message;  // empty: the line is good
    };
    // The limit for wait matches a signed 32-bit frame count at 60 frames a second: 35791394 * 60
    // = 2147483640 fits below 2147483647, and one second more would not.
    const Case cases[] = {
        {"tap 500 400 3", "unexpected '3' after tap X Y"},
        {"tap 500 400 # a comment", ""},
        {"tap 500", "tap X Y"},
        {"tap 500 north", "tap X Y"},
        {"wait -0.5", "wait -0.5: a wait cannot be negative"},
        {"wait 0.5 s", "unexpected 's' after wait SECONDS"},
        {"wait nan", "wait SECONDS"},
        {"wait 1e9", "wait 1e9: at most 35791394 seconds"},
        {"frames 2.5", "frames N"},
        {"frames -2", "frames -2: a count cannot be negative"},
        {"drag 500 400 600 400 5", ""},
        {"drag 500 400 600 400 5 6", "unexpected '6' after drag X1 Y1 X2 Y2 [STEPS]"},
        {"drag 500 400 600 400 many", "drag X1 Y1 X2 Y2 [STEPS]"},
        {"key 6 6", "unexpected '6' after key CODE"},
        {"dump all", "unexpected 'all' after dump"},
        {"shot", "shot FILE"},
        {"jump 1 2", "unknown command 'jump'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path script = write("script.txt", std::string("frames 1\n") + c.line + "\ntap 600 300\n");
        Result r = run(kRunner + " --headless --script " + script.string() + " --out " + (dir_ / "out").string());
        bool good = !*c.message;
        EXPECT_EQ(r.rc, good ? 0 : 2);
        // Script errors start with the script line, without the program name that command line
        // errors carry.
        EXPECT_EQ(r.err, good ? "" : std::string("script line 2: ") + c.message + "\n");
        EXPECT_EQ(r.out.find("log Vec2(") != std::string::npos, good) << r.out;  // no touch when bad
        // The good lines touch at y 400, so a log with 600 and 300 can come from the last tap
        // alone.
        EXPECT_EQ(r.out.find("log Vec2(POSX*600,POSY*300)") != std::string::npos, good) << r.out;
    }
}

// Without --out the pictures stay in a temporary folder that is named at the end; a run that
// writes none leaves nothing behind.
TEST_F(RunnerScript, WithoutOutThePicturesAreKeptAndTheirFolderNamed) {
    // The folder must exist before the run. Pointing TMPDIR at it keeps the runner's own folder
    // inside dir_, where it can be counted and is removed with the rest.
    fs::create_directories(dir_ / "tmp");
    const std::string env = "TMPDIR=" + (dir_ / "tmp").string() + " ";
    const fs::path camera = write("camera.txt",
                                  "tap 748 310\nwait 0.6\ntap 265 504\nwait 0.6\n"  // level 1
                                  "tap 52 710\nwait 1\ntap 242 710\nwait 1\n"      // gear, camera
                                  "shot frame.png\n");
    Result r = run(env + kRunner + " --headless --script " + camera.string());
    EXPECT_EQ(r.rc, 0);
    std::smatch m;
    // regex_match must cover the whole of stderr, and the dot does not match a line break, so
    // exactly one line passes.
    ASSERT_TRUE(std::regex_match(r.err, m, std::regex("larkspurtrolley: the pictures of this run are in (.+)\n")))
        << r.err;
    // The match refers to the text in r.err, so the path is copied out before r is assigned again
    // below.
    const fs::path kept = m[1].str();
    EXPECT_EQ(kept.parent_path(), dir_ / "tmp");
    EXPECT_TRUE(fs::is_regular_file(kept / "frame.png"));
    EXPECT_TRUE(fs::is_regular_file(kept / "Marigoldparadewear.png"));
    EXPECT_NE(r.out.find(" file " + (kept / "Marigoldparadewear.png").string() + "\n"), std::string::npos) << r.out;
    // Clears the first run's pictures, so that the emptiness check at the end speaks for the quiet
    // run alone.
    fs::remove_all(kept);

    r = run(env + kRunner + " --headless --script " + write("quiet.txt", "frames 3\n").string());
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

// scripts/play reads relative paths from the folder it was run from (here with a stand-in build:
// the set-up and cmake do nothing, the built runner is this build's).
TEST_F(RunnerScript, PlayScriptResolvesRelativePathsFromTheCallersFolder) {
    const fs::path root = dir_ / "clone", bin = dir_ / "bin", work = dir_ / "work";
    fs::create_directories(root / "scripts");
    fs::create_directories(root / "build" / "release");
    fs::create_directories(bin);
    fs::create_directories(work / "assets");
    fs::copy_file(fs::path(LARKSPUR_SOURCE_DIR) / "scripts" / "play", root / "scripts" / "play");
    write("clone/scripts/setup", "true\n");
    write("bin/cmake", "#!/bin/sh\ntrue\n");
    fs::permissions(bin / "cmake", fs::perms::owner_all, fs::perm_options::add);
    // A relative target would be resolved from the link's own folder, so kRunner has to be an
    // absolute path.
    fs::create_symlink(kRunner, root / "build" / "release" / "larkspurtrolley");
    write("work/s1.txt", "frames 2\nshot a.png\n");

    Result r = run("cd " + work.string() + " && PATH=" + bin.string() + ":$PATH BUILD_DIR= bash ../clone/scripts/play" +
                   " --headless --script s1.txt --out pictures --assets assets");
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(work / "pictures" / "a.png")) << r.err;
    // This is where the pictures would land if the script resolved --out from its own root.
    EXPECT_FALSE(fs::exists(root / "pictures"));
}

TEST_F(RunnerScript, PrintsEventsAndDumpsTheScene) {
    const std::string dir = dir_.string();
    const std::string script = dir + "/script.txt";
    std::ofstream(script) << "frames 2  # settle\n"
                             "dump\n"
                             "tap 748 310\n"
                             "wait 0.5\n"
                             "dump\n"
                             "key 6\n"
                             "wait 0.5\n"
                             "key 6\n"
                             "frames 3\n";
    const std::string cmd = std::string(LARKSPUR_RUNNER) + " --headless --script " + script + " --out " + dir +
                            "/out 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int rc = pclose(p);
    // This is the raw wait status; it is 0 just when the runner exited normally with code 0.
    EXPECT_EQ(rc, 0);

    std::vector<std::string> got;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) got.push_back(l);
    // Gives the index of the first line that equals l exactly. A missing line fails the test but
    // does not stop it, and the -1 returned still keeps an index such as dump1 + 1 in range.
    auto at = [&](const std::string& l) {
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] == l) return int(i);
        ADD_FAILURE() << "no line: " << l << "\n" << out;
        return -1;
    };
    EXPECT_EQ(got.at(0), "0 plog main native_app_init");
    at("0 scene Main_screen");
    int dump1 = at("2 dump");
    EXPECT_EQ(got.at(size_t(dump1 + 1)), "Scene z=0 tag=-1 pos=(0,0) size=(1024,768) scale=(1,1) rot=0 op=255 vis=1 flip=0");
    EXPECT_EQ(got.at(size_t(dump1 + 2)),
              "  Main_screen z=0 tag=-1 pos=(0,0) size=(1024,768) scale=(1,1) rot=0 op=255 vis=1 flip=0");
    int play = at("    Sprite \"MS_PLAY.png\" z=5 tag=-1 pos=(748,310) size=(260,120) scale=(0.98,0.98) rot=0 op=255 "
                  "vis=1 flip=0");
    EXPECT_GT(play, dump1);
    // Both lines carry frame 4, so their order in the output is what shows that the screen changes
    // before the touch is logged.
    EXPECT_LT(at("4 scene Level_screen"), at("4 log Vec2(POSX*748,POSY*310)"));
    // The wait of 0.5 is 30 frames, which takes the count from 4 to 34.
    int dump2 = at("34 dump");
    int layer = at("  Level_screen z=0 tag=-1 pos=(0,0) size=(1024,768) scale=(1,1) rot=0 op=255 vis=1 flip=0");
    // The scene's own line comes directly after the dump line and its first child follows, hence
    // plus 2.
    EXPECT_EQ(layer, dump2 + 2);
    EXPECT_EQ(got.at(size_t(layer + 1)), "    state page=0");
    EXPECT_GT(at("    Sprite \"privius.png\" z=0 tag=-1 pos=(57,366) size=(90,90) scale=(0.8,0.8) rot=0 op=201 vis=1 "
                 "flip=0"),
              layer);
    // Nothing but the music stop may follow the quit, even though the script asks for more frames.
    EXPECT_EQ(got.at(got.size() - 2), "66 quit");
    EXPECT_EQ(got.back(), "66 music stop");
}

}  // namespace
