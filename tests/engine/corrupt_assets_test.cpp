// Asset folders holding broken copies of the placeholders: each broken copy is reported in one
// line and the next folder's is used; numbers out of range in particle files are bounded.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/label.h"
#include "engine/particles.h"
#include "engine/stage.h"
#include "runner/game_driver.h"
#include "support/navigation.h"

using namespace engine;

namespace {

const std::string kPlaceholders = LARKSPUR_ASSET_DIR;

std::string readText(const std::string& path) {
    std::vector<uint8_t> b;
    // A file that cannot be read fails the test here, but the caller still goes on with whatever
    // was read.
    EXPECT_TRUE(readFileBytes(path, b)) << path;
    return {b.begin(), b.end()};
}

std::string placeholder(const std::string& name) { return readText(kPlaceholders + "/" + name); }

// The text of a plist with the value element after <key>KEY</key> holding `value`.
std::string withValue(std::string plist, const std::string& key, const std::string& value) {
    const size_t k = plist.find("<key>" + key + "</key>");
    EXPECT_NE(k, std::string::npos) << key;
    // The 11 skips "<key>" and "</key>", 5 + 6 characters, to reach the value element. In
    // "<key>speed</key><real>60</real>" with k = 0 the search starts at 16, open becomes 22 and
    // close 24, so exactly "60" is replaced.
    const size_t open = plist.find('>', plist.find('<', k + key.size() + 11)) + 1;
    const size_t close = plist.find('<', open);
    return plist.replace(open, close - open, value);
}

std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        // Old bits may run off the top of acc: at most 4 bits are left over from before, so only
        // the low 12 matter after a byte is added.
        acc = acc << 8 | c, bits += 8;
        while (bits >= 6) out += digits[(acc >> (bits -= 6)) & 63];
    }
    // Two or four bits can be left; they are filled up with zeros to a last digit. "a" gives 24
    // and then 1 shifted to 16, so "YQ" and two padding signs.
    if (bits) out += digits[(acc << (6 - bits)) & 63];
    while (out.size() % 4) out += '=';
    return out;
}

// gzip of `size` bytes of zeros, deflated a chunk at a time.
std::string gzippedZeros(size_t size) {
    z_stream zs{};
    // Adding 16 to the window size of 15 makes zlib write a gzip header and trailer.
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // One block of zeros is fed again and again, so even 64 MiB of input needs only 1 MiB here.
    std::vector<uint8_t> zeros(1 << 20), out(1 << 16);
    std::string packed;
    for (size_t left = size;;) {
        const size_t n = std::min(left, zeros.size());
        left -= n;
        zs.next_in = zeros.data(), zs.avail_in = uInt(n);
        // The last block must go in with Z_FINISH, or deflate never reports Z_STREAM_END and the
        // outer loop has no end.
        const int flush = left ? Z_NO_FLUSH : Z_FINISH;
        int rc;
        do {
            // A completely filled output buffer may mean that more is pending, so deflate is
            // called again on the same input until it leaves room.
            zs.next_out = out.data(), zs.avail_out = uInt(out.size());
            rc = deflate(&zs, flush);
            packed.append(out.begin(), out.end() - zs.avail_out);
        } while (zs.avail_out == 0);
        if (rc == Z_STREAM_END) break;
    }
    deflateEnd(&zs);
    return packed;
}

// A folder of this process's own (ctest runs tests in parallel), first on the search path.
struct Folder {
    // Runs before the constructor's body, so the folder exists when put() writes the first file.
    // mkdtemp changes its argument in place, which is why the template is an array and not a
    // pointer to a literal.
    std::string dir = [] {
        char tmpl[] = "/tmp/larkspur-assets-XXXXXX";
        const char* made = mkdtemp(tmpl);
        EXPECT_NE(made, nullptr);
        return std::string(made ? made : "");
    }();
    Folder(const std::string& name, const std::string& bytes) { put(name, bytes); }
    void put(const std::string& name, const std::string& bytes) const {
        std::FILE* f = std::fopen(path(name).c_str(), "wb");
        // Reports the failure, and the next line returns so that fwrite never gets a null file.
        EXPECT_NE(f, nullptr);
        if (!f) return;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ~Folder() {
        // With an error code remove_all reports trouble without throwing, which a destructor must
        // not do. The name is empty if mkdtemp failed, and then there is nothing to remove.
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    DriverOptions options(bool withPlaceholders = true) const {
        DriverOptions o;
        // The order matters: this folder comes first, so its broken copy is tried before the
        // placeholder.
        o.assetDirs = {dir};
        if (withPlaceholders) o.assetDirs.push_back(kPlaceholders);
        return o;
    }
};

// An endless emitter from the search path in a scene of its own.
ParticleSystem* runEmitter(const std::string& plist) {
    // Needs a live GameDriver made with the folder's options, because those set the search path
    // used by create().
    Scene* scene = Scene::create();
    Stage::get().runWithScene(scene);
    ParticleSystem* p = ParticleSystem::create(plist);
    p->setPosition(500, 300);
    // Without an end, emitting() can be checked after any number of frames.
    p->setDuration(-1);
    scene->addChild(p);
    return p;
}

// Loads an asset the way the game does and says whether the result came from the placeholder.
bool loadsThePlaceholder(const std::string& name) {
    if (name.ends_with(".plist")) {
        ParticleSystem* p = runEmitter(name);
        // Both are needed: an emitter object comes back even when no usable file was found.
        return p->emitting() && p->config().maxParticles > 0;
    }
    // The width stands in for the font: the text at size 37 must come out wider than 37, which it
    // is not expected to do without a usable font.
    if (name.ends_with(".ttf")) return Label::createWithTTF("0:00", name, 37)->getContentSize().width > 37;
    // A sound is only resolved, not played, so the path found is compared with the placeholder's.
    return assets::resolve(name, assets::checkSound) == kPlaceholders + "/" + name;
}

struct Broken {
    const char* name;
    // A std::string, not a pointer, because some cases contain zero bytes.
    std::string bytes;
    const char* what;  // how the line's reason starts
};

}  // namespace

TEST(CorruptAssets, EachBrokenCopyIsNamedInOneLineAndTheNextFolderServes) {
    const std::string plist = placeholder("flower.plist"), font = placeholder("cars.ttf");
    const std::string mp3 = placeholder("click.mp3");
    // The cuts cover a missing half, a short tail and an empty file. The ID3 case needs its
    // explicit length of 10 because of the zeros; its size field holds seven bits per byte, so 0,
    // 1, 0, 0 claims 16384 bytes.
    const Broken cases[] = {
        {"flower.plist", plist.substr(0, plist.size() / 2), "not a plist: "},
        {"flower.plist", "a flower\n", "not a plist: "},
        {"flower.plist", "", "not a plist: "},
        {"flower.plist", "<plist><array/></plist>", "not a plist: no top-level dict"},
        {"cars.ttf", font.substr(0, font.size() / 2), "truncated: its "},
        {"cars.ttf", font.substr(0, font.size() - 100), "truncated: its "},
        {"cars.ttf", font.substr(0, 100), "truncated: the table directory is cut short"},
        {"cars.ttf", "0:00\n", "not a font (unknown file format)"},
        {"cars.ttf", "", "not a font ("},
        {"click.mp3", mp3.substr(0, mp3.size() - 7), "truncated: the last frame has "},
        {"click.mp3", mp3 + "\xff\xf3", "truncated: the file ends inside a frame header"},
        {"click.mp3", std::string("ID3\3\0\0\0\1\0\0", 10) + mp3, "truncated: the ID3 tag runs past the end"},
        {"click.mp3", "click\n", "not an MP3: no MPEG audio frame"},
        {"click.mp3", std::string(3000, '\0'), "not an MP3: no MPEG audio frame"},
        {"click.mp3", "", "empty file"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.what + " (" + std::to_string(c.bytes.size()) + " bytes)");
        // Declared outside the inner block, so the files outlive both drivers of this case.
        const Folder folder(c.name, c.bytes);
        const std::string unusable = "unusable asset: " + folder.path(c.name) + ": ";
        {
            // The block ends this driver before the second one is made with a different search
            // path.
            GameDriver d(folder.options());
            EXPECT_TRUE(loadsThePlaceholder(c.name));
            const auto lines = d.lines("log");
            // An ASSERT, because lines[0] below must exist.
            ASSERT_EQ(lines.size(), 1u);
            // rfind with position 0 compares only the start of the line, so the detail after the
            // expected reason may vary.
            EXPECT_EQ(lines[0].rfind(unusable + c.what, 0), 0u) << lines[0];
        }
        // No folder with a usable copy: the asset is missing (sounds are reported by the desktop).
        GameDriver d(folder.options(false));
        // The same broken copy is now the only one, so loading has to fail and not use half a
        // file.
        EXPECT_FALSE(loadsThePlaceholder(c.name));
        const auto lines = d.lines("log");
        ASSERT_GE(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(unusable, 0), 0u) << lines[0];
        // A broken plist or font gets a second line saying that it is missing; a sound gets only
        // the first.
        if (std::string(c.name).ends_with(".mp3"))
            EXPECT_EQ(lines.size(), 1u);
        else
            EXPECT_EQ(lines, (std::vector<std::string>{lines[0], std::string("missing asset: ") + c.name}));
    }
}

TEST(CorruptAssets, SoundCheckPassesEveryPlaceholderAndOtherSoundData) {
    for (const char* name : {"Mainscreen.mp3", "click.mp3", "awesome.mp3"})
        EXPECT_EQ(assets::checkSound(kPlaceholders + "/" + name), "") << name;
    const std::string mp3 = placeholder("click.mp3");
    // The first tag states its size as 0x14, which is 20 and matches the zeros that follow. The
    // tag behind is 3 + 125 = 128 bytes, the fixed length of an ID3v1 tag.
    const std::string passing[] = {
        std::string("ID3\3\0\0\0\0\0\x14", 10) + std::string(20, '\0') + mp3,  // a tag ahead
        mp3 + "TAG" + std::string(125, ' '),                                 // a tag behind
        "RIFF\x24\0\0\0WAVEfmt ",                                             // left to the decoder
        "OggS",
    };
    for (const std::string& bytes : passing) {
        const Folder folder("s.mp3", bytes);
        // An empty string means that the check found nothing wrong; the first four bytes name the
        // case when it fails.
        EXPECT_EQ(assets::checkSound(folder.path("s.mp3")), "") << bytes.substr(0, 4);
    }
}

TEST(ParticleBounds, OutOfRangeNumbersAreBoundedWithALineNamingTheFile) {
    const std::string flower = placeholder("flower.plist");
    struct Case {
        const char* key;
        std::string value;
        const char* line;  // after "particle file PATH: "
        // Looks at the config actually in use, since a correct log line alone would not show that
        // the value was replaced.
        std::function<bool(const EmitterConfig&)> bounded;
    };
    // For maxParticles, both 1e9, which fits an int, and 3e9, which does not, must end at 10000.
    // Whichever blend key is bad, the config has to end as ONE with ONE_MINUS_SRC_ALPHA. The last
    // texture inflates to 64 MiB, twice the limit, though zeros pack into a small file.
    const Case cases[] = {
        {"maxParticles", "1e9", "maxParticles 1e+09 is outside 0..10000, using 10000",
         [](auto& c) { return c.maxParticles == 10000; }},
        {"maxParticles", "3e9", "maxParticles 3e+09 is outside 0..10000, using 10000",
         [](auto& c) { return c.maxParticles == 10000; }},
        {"maxParticles", "-40", "maxParticles -40 is outside 0..10000, using 0",
         [](auto& c) { return c.maxParticles == 0; }},
        {"emitterType", "1e12", "emitterType 1e+12 is neither 0 (gravity) nor 1 (radius), using 0",
         [](auto& c) { return c.emitterType == 0; }},
        {"emitterType", "-3", "emitterType -3 is neither 0 (gravity) nor 1 (radius), using 0",
         [](auto& c) { return c.emitterType == 0; }},
        {"blendFuncSource", "-1", "blendFuncSource -1 is not a known blend factor, using 770",
         [](auto& c) { return c.blend == BlendFunc{gl::ONE, gl::ONE_MINUS_SRC_ALPHA}; }},
        {"blendFuncDestination", "4e12", "blendFuncDestination 4e+12 is not a known blend factor, using 771",
         [](auto& c) { return c.blend == BlendFunc{gl::ONE, gl::ONE_MINUS_SRC_ALPHA}; }},
        {"blendFuncDestination", "1.5", "blendFuncDestination 1.5 is not a known blend factor, using 771",
         [](auto& c) { return c.blend == BlendFunc{gl::ONE, gl::ONE_MINUS_SRC_ALPHA}; }},
        {"speed", "1e300", "speed 1e+300 is beyond any float, using 0", [](auto& c) { return c.speed == 0; }},
        {"textureImageData", "!!!!", "embedded texture: no base64 data; using a plain dot",
         [](auto& c) { return c.texture && !c.texture->empty(); }},
        {"textureImageData", base64("plain text"),
         "embedded texture: broken gzip or zlib data (incorrect header check); using a plain dot",
         [](auto& c) { return c.texture && !c.texture->empty(); }},
        {"textureImageData", base64(gzippedZeros(300)),
         "embedded texture: not a readable image once inflated; using a plain dot",
         [](auto& c) { return c.texture && !c.texture->empty(); }},
        {"textureImageData", base64(gzippedZeros(size_t(64) << 20)),
         "embedded texture: inflates to more than 32 MiB; using a plain dot",
         [](auto& c) { return c.texture && !c.texture->empty(); }},
    };
    for (const Case& c : cases) {
        // Only the start of the value is shown, because the texture cases hold long base64 text.
        SCOPED_TRACE(std::string(c.key) + " " + c.value.substr(0, 20));
        const Folder folder("flower.plist", withValue(flower, c.key, c.value));
        GameDriver d(folder.options());
        ParticleSystem* p = runEmitter("flower.plist");
        EXPECT_TRUE(c.bounded(p->config()));
        // Compares the whole log, so a second line or a repeated one fails too.
        EXPECT_EQ(d.lines("log"), std::vector<std::string>{"particle file " + folder.path("flower.plist") + ": " + c.line});
        // 1.5 s of frames let the emitter fill up before the count is compared with its bound.
        // With a bound of 0 no particle may live, yet the emitter must still be emitting.
        d.frames(90);
        d.renderFrame();
        EXPECT_LE(p->liveCount(), p->config().maxParticles);
        EXPECT_TRUE(p->emitting());
    }
}

// A child dresses her up in level 1 with a broken stars file and a sparkle file asking for a
// billion particles: the stars come from the placeholder, the sparkle is held at its bound,
// and the level answers as it does with the placeholders.
TEST(CorruptAssets, LevelOnePlaysWithBrokenParticleFiles) {
    Folder folder("flash_map_star.plist", "stars\n");
    // Still a readable plist, so this copy is used and bounded, whereas the stars file is skipped
    // for the next folder's.
    folder.put("correct_move.plist", withValue(placeholder("correct_move.plist"), "maxParticles", "1e9"));
    GameDriver d(folder.options());
    d.start();
    goToLevel(d, 1);
    ASSERT_EQ(d.sceneClass(), "DressupView");
    // Tells the level's emitters apart by the file they were created from; the result is null when
    // there is none.
    auto particles = [&](const std::string& file) {
        return dynamic_cast<ParticleSystem*>(d.find([&](Node* n) {
            auto* p = dynamic_cast<ParticleSystem*>(n);
            return p && p->plistFile() == file;
        }));
    };
    ParticleSystem* stars = particles("flash_map_star.plist");
    ParticleSystem* sparkle = particles("correct_move.plist");
    // Stops here on a null, as both pointers are used below.
    ASSERT_TRUE(stars && sparkle);
    EXPECT_TRUE(stars->emitting());
    EXPECT_GT(stars->liveCount(), 0);
    EXPECT_EQ(sparkle->config().maxParticles, 10000);

    d.tap(144, 334);  // the third top
    // The new top must replace the first one, not lie over it.
    EXPECT_EQ(d.findByImage("top1.png"), nullptr);
    EXPECT_NE(d.findByImage("top3.png"), nullptr);
    d.drag(100, 100, 900, 600, 90);  // the sparkle follows the finger across the level
    // The lower limit shows that the sparkle really is under load, so that staying within 10000
    // means something.
    EXPECT_GT(sparkle->liveCount(), 1000);
    EXPECT_LE(sparkle->liveCount(), 10000);
    d.wait(2);
    EXPECT_EQ(d.sceneClass(), "DressupView");

    // Keeps only lines about assets and particle files, because playing the level may log other
    // things.
    std::vector<std::string> reported;
    for (const std::string& l : d.lines("log"))
        if (l.find("asset") != std::string::npos || l.find("particle file") == 0) reported.push_back(l);
    // The order counts: the sparkle's line comes before the stars' line. "stars" and its newline
    // are six bytes, which is where the parser gives up.
    EXPECT_EQ(reported, (std::vector<std::string>{
                            "particle file " + folder.path("correct_move.plist") +
                                ": maxParticles 1e+09 is outside 0..10000, using 10000",
                            "unusable asset: " + folder.path("flash_map_star.plist") +
                                ": not a plist: No document element found at byte 6",
                        }));
}

// Numbers a float holds but no screen does: the particles fly off or grow beyond any picture,
// and nothing on the way overflows.
TEST(ParticleBounds, ExtremeFloatsDrawNothingOdd) {
    const std::string flower = placeholder("flower.plist");
    // 3e38 lies just under the largest float, about 3.4e38, so it passes the check that turns
    // 1e300 into 0 and reaches the particle arithmetic.
    const std::pair<const char*, const char*> cases[] = {
        {"speed", "3e38"}, {"gravityy", "-3e38"}, {"startParticleSize", "1e30"}, {"finishParticleSize", "3e38"},
        {"sourcePositionVariancex", "1e20"}, {"particleLifespan", "1e-30"}, {"particleLifespan", "3e38"},
        {"rotationStart", "3e38"}, {"emitterType", "1"}, {"startColorRed", "-3e38"},
    };
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(std::string(key) + " " + value);
        std::string text = withValue(flower, key, value);
        if (std::string(key) == "emitterType")  // radius mode, with a radius and a turn no screen holds
            text = withValue(withValue(text, "maxRadius", "3e38"), "rotatePerSecond", "3e38");
        const Folder folder("flower.plist", text);
        GameDriver d(folder.options());
        ParticleSystem* p = runEmitter("flower.plist");
        // Each frame is also rendered, so the extreme values go through drawing as well as
        // movement.
        for (int i = 0; i < 8; ++i) {
            d.frames(1);
            d.renderFrame();
        }
        EXPECT_TRUE(p->emitting());
        // These values are all accepted as they are, so nothing may be reported.
        EXPECT_TRUE(d.lines("log").empty());
    }
}

// The window's sound loader, run on SDL's dummy video and audio drivers: title music its
// decoder rejects in the first folder is named, and the placeholder's plays instead.
TEST(CorruptAssets, TheWindowTakesTheNextFolderSoundWhenTheDecoderRejectsOne) {
    // Begins like an Ogg file, which the sound check leaves to the decoder, so the failure comes
    // only when the decoder reads it. The length of 6 keeps the zero byte.
    const Folder folder("Mainscreen.mp3", std::string("OggS\0\2", 6) + std::string(64, 'x'));
    // The inner shell prints its process id and then uses exec, so timeout keeps that id and can
    // be signalled through it. "$0" is the runner and "$1" the folder, and timeout ends a hanging
    // run after 60 s. The error output is merged so that the log can be read from the pipe.
    const std::string command = "sh -c 'echo $$; exec env DISPLAY=:424242 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                                "ASAN_OPTIONS=detect_leaks=0 timeout -s INT 60 \"$0\" --assets \"$1\"' '" LARKSPUR_RUNNER
                                "' '" + folder.dir + "' 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[4096];
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    // The first line is the id printed by echo; text that is no number gives 0.
    const pid_t pid = pid_t(std::atol(line));
    std::string out;
    while (std::fgets(line, sizeof line, p)) {
        out += line;
        if (out.find("scene Main_screen") != std::string::npos) break;  // the music has been loaded
    }
    // An id of 0 would send the signal to the test's own process group.
    if (pid > 0) kill(pid, SIGINT);
    while (std::fgets(line, sizeof line, p)) out += line;
    // The pipe has been read to its end by now, so the runner could write its last lines; pclose
    // then waits for it to exit.
    pclose(p);
    EXPECT_NE(out.find("unusable asset: " + folder.path("Mainscreen.mp3") + ": cannot be decoded: "), std::string::npos)
        << out;
    // No such line means that the search went on and found the placeholder's copy.
    EXPECT_EQ(out.find("missing asset"), std::string::npos) << out;
    EXPECT_EQ(out.find("audio:"), std::string::npos) << out;  // a device, and the placeholder plays
}
