// Every asset file name in the game's source appears in assets/manifest.tsv.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Collects the string literals of the .cpp and .h files under app, shell and levels, keeps those
// that end like an asset, and looks each one up in the first column of the manifest. A name
// holding a printf conversion passes if at least one manifest name fits its pattern. The second
// test feeds the scanner and the pattern builder fixed samples, so that a mistake there can't pass
// for a complete manifest. LARKSPUR_SOURCE_DIR must be defined when this is compiled.
const std::string kSourceDir = LARKSPUR_SOURCE_DIR;

// Files the game writes rather than reads: the screenshot in the writable folder.
const std::set<std::string> kWrittenFiles = {"Marigoldparadewear.png"};

// A file that can't be opened gives an empty string, not an error; for the manifest this surfaces
// as the empty-set assertion in the test.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The contents of the string literals of C++ source, skipping comments and character literals.
std::vector<std::string> stringLiterals(const std::string& src) {
    std::vector<std::string> out;
    for (size_t i = 0; i < src.size(); ++i) {
        char c = src[i];
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            i = src.find('\n', i);
            // Without the break, the loop's increment would wrap npos round to 0 and scan the
            // source again without end.
            if (i == std::string::npos) break;
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (c == '"' || c == '\'') {
            std::string text;
            // Stops on the closing quote, which the outer loop then steps over; a line end also
            // closes a literal left open.
            for (++i; i < src.size() && src[i] != c && src[i] != '\n'; ++i) {
                // Drops the backslash and keeps the next character as it is, so an escaped quote
                // doesn't end the literal, and \n is kept as a plain n.
                if (src[i] == '\\' && i + 1 < src.size()) ++i;
                text += src[i];
            }
            // Character literals are read only to get past them: a quoted '"' would otherwise open
            // a string.
            if (c == '"') out.push_back(text);
        }
    }
    return out;
}

bool isAssetName(const std::string& s) {
    static const std::regex ext(R"(\.(png|mp3|plist|ttf)$)");
    return std::regex_search(s, ext);
}

// A printf pattern as a regular expression over file names ("%d" and friends: digits).
std::regex patternRegex(const std::string& fmt) {
    std::string re;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c == '%' && i + 1 < fmt.size()) {
            // Skips flags, width and precision to reach the conversion letter. For "item%02d.png"
            // it stops on d and adds [0-9]+, so the width isn't enforced and item7.png would fit
            // too.
            size_t j = i + 1;
            while (j < fmt.size() && std::string("-+ #0123456789.").find(fmt[j]) != std::string::npos) ++j;
            if (j < fmt.size() && (fmt[j] == 'd' || fmt[j] == 'i' || fmt[j] == 'u')) re += "[0-9]+";
            else if (j < fmt.size() && fmt[j] == '%') re += "%";
            else re += ".+";
            i = j;
        } else {
            // Escapes regex characters, so the dot in "a.b%d.png" matches only a dot and aXb1.png
            // is refused.
            if (std::string(R"(\^$.|?*+()[]{})").find(c) != std::string::npos) re += '\\';
            re += c;
        }
    }
    return std::regex(re);
}

std::set<std::string> manifestNames() {
    std::set<std::string> names;
    std::istringstream in(readFile(kSourceDir + "/assets/manifest.tsv"));
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        // A line without a tab counts as a name in full, since substr then takes everything.
        std::string name = line.substr(0, line.find('\t'));
        if (!name.empty()) names.insert(name);
    }
    return names;
}

TEST(Manifest, ListsEveryAssetNameTheGameUses) {
    const std::set<std::string> manifest = manifestNames();
    ASSERT_FALSE(manifest.empty());

    std::set<std::string> used;
    std::vector<std::string> missing;
    for (const char* sub : {"app", "shell", "levels"}) {
        fs::path dir = fs::path(kSourceDir) / sub;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            std::string ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            for (const std::string& s : stringLiterals(readFile(entry.path()))) {
                // The insert comes last, so that only real asset names enter used; a repeated name
                // is dropped here and a missing one is reported once, under the first file that
                // held it.
                if (!isAssetName(s) || kWrittenFiles.count(s) || !used.insert(s).second) continue;
                bool found = manifest.count(s) > 0;
                if (!found && s.find('%') != std::string::npos) {
                    std::regex re = patternRegex(s);
                    for (const std::string& name : manifest)
                        if (std::regex_match(name, re)) {
                            found = true;
                            break;
                        }
                }
                if (!found) missing.push_back(fs::relative(entry.path(), kSourceDir).string() + ": " + s);
            }
        }
    }
    // The scan itself works: names of the title and the start-up are found.
    for (const char* known : {"MS_PLAY.png", "MS_char%d.png", "LS1_%d.png", "Mainscreen.mp3", "thumb_click.mp3"})
        EXPECT_TRUE(used.count(known)) << known;
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string s = "not in assets/manifest.tsv:";
        for (const auto& m : missing) s += "\n  " + m;
        return s;
    }();
}

// The scanner must neither miss literals nor let a pattern match anything.
TEST(Manifest, ScannerFindsLiteralsAndExpandsPatternsStrictly) {
    const std::string src = "// \"commented.png\"\n"
                            "/* \"block.png\" */ char q = '\"'; auto a = \"a.png\";\n"
                            "f(\"esc\\\"aped.mp3\", \"b.ttf\");\n";
    EXPECT_EQ(stringLiterals(src), (std::vector<std::string>{"a.png", "esc\"aped.mp3", "b.ttf"}));

    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // LS1_.png fails because a conversion needs at least one digit, and LS1_4.png.png because
    // regex_match must cover the whole name.
    const Case cases[] = {
        {"LS1_%d.png", "LS1_4.png", true},      {"botl_%d_%d.png", "botl_2_10.png", true},
        {"item%02d.png", "item07.png", true},   {"LS1_%d.png", "LS1_.png", false},
        {"a.b%d.png", "aXb1.png", false},       {"LS1_%d.png", "LS1_4.png.png", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::regex_match(c.name, patternRegex(c.pattern)), c.match) << c.pattern << " / " << c.name;
}

}  // namespace
