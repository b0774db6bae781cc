// Images along the search path: unusable files are named and skipped, a decode that fails late is
// reported in the render phase, and a scene change releases the images no scene holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/assets.h"
#include "engine/image.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "support/navigation.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

void writeFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

std::vector<uint8_t> pngOfSize(int w, int h, uint8_t shade) {
    Image img(w, h);
    for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = (i % 4 == 3) ? 255 : shade;
    std::vector<uint8_t> out;
    EXPECT_TRUE(encodePng(img, out));
    return out;
}

// Two asset folders: "first" holds broken copies, "second" good ones.
class ImageAssets : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("image_assets_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        first = root / "first";
        second = root / "second";
        fs::create_directories(first);
        fs::create_directories(second);
        good = pngOfSize(6, 4, 90);
        options.assetDirs = {first.string(), second.string()};
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
    fs::path first, second;
    std::vector<uint8_t> good;
    DriverOptions options;
};

TEST_F(ImageAssets, UnusableFilesAreNamedAndTheNextFoldersCopyIsUsed) {
    std::vector<uint8_t> truncated(good.begin(), good.end() - 20);  // into the image data
    std::vector<uint8_t> huge = good;  // the header says 16384 x 16384 (CRC mended)
    huge[16] = huge[17] = huge[19] = huge[20] = huge[21] = huge[23] = 0, huge[18] = huge[22] = 0x40;
    const uint32_t crc = uint32_t(crc32(0, huge.data() + 12, 17));
    for (int k = 0; k < 4; ++k) huge[29 + k] = uint8_t(crc >> (24 - 8 * k));
    const std::string text = "not a picture";
    struct Case {
        const char* name;
        std::vector<uint8_t> broken;
        bool secondHasIt;
        std::vector<std::string> logs;
    };
    const std::string f = first.string() + "/";
    const Case cases[] = {
        {"cut.png", truncated, true, {"unusable asset: " + f + "cut.png: truncated PNG file: its IDAT chunk is cut short"}},
        {"text.png", {text.begin(), text.end()}, true, {"unusable asset: " + f + "text.png: not a PNG file"}},
        {"huge.png", huge, false,
         {"unusable asset: " + f + "huge.png: image too large: 16384x16384 (at most 16384 a side and 16777216 pixels)",
          "missing asset: huge.png"}},
        {"absent.png", {}, false, {"missing asset: absent.png"}},
    };
    for (const Case& c : cases) {
        if (!c.broken.empty()) writeFile(first / c.name, c.broken);
        if (c.secondHasIt) writeFile(second / c.name, good);
    }
    GameDriver d(options);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t m = d.mark();
        RefPtr<Sprite> s(Sprite::create(c.name));
        EXPECT_EQ(d.lines("log", m), c.logs);
        EXPECT_EQ(s->getContentSize().width, c.secondHasIt ? 6 : 0);
        if (c.secondHasIt) {
            d.frames(1);
            ASSERT_TRUE(s->image());
            EXPECT_EQ(s->image()->pixels[0], 90);
        }
    }
}

// Sound chunks, broken compressed data: the sprite takes the header's size at once; the render
// phase of that frame names the file, the image stays transparent, and the next request for the
// name gets the next folder's copy.
TEST_F(ImageAssets, DataThatFailsAfterASoundHeaderIsReportedInTheRenderPhase) {
    std::vector<uint8_t> broken = pngOfSize(6, 4, 30);
    // Corrupt the zlib header inside the first IDAT (data starts 8 bytes after its length).
    size_t pos = 8;
    while (std::string(reinterpret_cast<char*>(&broken[pos + 4]), 4) != "IDAT")
        pos += 12 + (size_t(broken[pos]) << 24 | size_t(broken[pos + 1]) << 16 | size_t(broken[pos + 2]) << 8 | broken[pos + 3]);
    const size_t len = size_t(broken[pos + 2]) << 8 | broken[pos + 3];
    broken[pos + 9] ^= 0xFF;
    const uint32_t crc = uint32_t(crc32(0, &broken[pos + 4], uInt(len + 4)));
    for (int k = 0; k < 4; ++k) broken[pos + 8 + len + size_t(k)] = uint8_t(crc >> (24 - 8 * k));
    ASSERT_EQ(checkImage(broken), "");
    writeFile(first / "late.png", broken);
    writeFile(second / "late.png", pngOfSize(3, 3, 200));

    GameDriver d(options);
    size_t m = d.mark();
    RefPtr<Sprite> s(Sprite::create("late.png"));
    EXPECT_EQ(s->getContentSize().width, 6);
    EXPECT_TRUE(d.lines("log", m).empty());
    d.frames(1);
    const auto logs = d.lines("log", m);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].rfind("unusable asset: " + first.string() + "/late.png: ", 0), 0u) << logs[0];
    const auto& img = s->image();
    ASSERT_EQ(img->pixels.size(), size_t(6 * 4 * 4));
    EXPECT_TRUE(std::all_of(img->pixels.begin(), img->pixels.end(), [](uint8_t v) { return v == 0; }));

    m = d.mark();
    RefPtr<Sprite> again(Sprite::create("late.png"));
    EXPECT_EQ(d.lines("log", m), logs);  // the same file, the same reason
    EXPECT_EQ(again->getContentSize().width, 3);
    EXPECT_EQ(again->image()->pixels[0], 200);
}

// The title's images live until the fade to the level select has ended, then go; coming back
// decodes them again, to the same pixels.
TEST(ImageRelease, ASceneChangeReleasesWhatNoSceneHoldsAndARevisitDecodesAgain) {
    GameDriver d(placeholderOptions());
    d.start();
    d.frames(1);
    struct Held {
        std::string name;
        std::weak_ptr<const Image> image;
        std::vector<uint8_t> pixels;
    };
    std::vector<Held> title;
    d.find([&](Node* n) {
        if (auto* s = dynamic_cast<Sprite*>(n); s && s->image())
            title.push_back({s->imageName(), s->image(), s->image()->pixels});
        return false;
    });
    ASSERT_FALSE(title.empty());

    d.tap(748, 310);  // PLAY: a fade of 0.5 s
    d.wait(0.2);
    for (const Held& h : title) EXPECT_FALSE(h.image.expired()) << h.name;  // drawn under the cover
    d.wait(0.4);
    ASSERT_EQ(d.sceneClass(), "Level_screen");
    std::vector<const Held*> released;
    for (const Held& h : title) {
        if (d.findByImage(h.name)) continue;  // the level select shows it too
        EXPECT_TRUE(h.image.expired()) << h.name;
        released.push_back(&h);
    }
    ASSERT_FALSE(released.empty());

    d.tap(66, 688);  // home
    d.wait(0.9);
    ASSERT_EQ(d.sceneClass(), "Main_screen");
    for (const Held* h : released) {
        Sprite* back = d.findByImage(h->name);
        ASSERT_NE(back, nullptr) << h->name;
        EXPECT_EQ(back->image()->pixels, h->pixels) << h->name;
    }
}

}  // namespace
