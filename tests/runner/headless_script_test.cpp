// The built headless runner on a small script: start-up lines, a touch, and the dump format.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(RunnerScript, PrintsEventsAndDumpsTheScene) {
    char tmpl[] = "/tmp/larkspur-runner-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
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
    std::filesystem::remove_all(dir);
    EXPECT_EQ(rc, 0);

    std::vector<std::string> got;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) got.push_back(l);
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
    EXPECT_LT(at("4 scene Level_screen"), at("4 log Vec2(POSX*748,POSY*310)"));
    int dump2 = at("34 dump");
    int layer = at("  Level_screen z=0 tag=-1 pos=(0,0) size=(1024,768) scale=(1,1) rot=0 op=255 vis=1 flip=0");
    EXPECT_EQ(layer, dump2 + 2);
    EXPECT_EQ(got.at(size_t(layer + 1)), "    state page=0");
    EXPECT_GT(at("    Sprite \"privius.png\" z=0 tag=-1 pos=(57,366) size=(90,90) scale=(0.8,0.8) rot=0 op=201 vis=1 "
                 "flip=0"),
              layer);
    EXPECT_EQ(got.at(got.size() - 2), "66 quit");
    EXPECT_EQ(got.back(), "66 music stop");
}

}  // namespace
