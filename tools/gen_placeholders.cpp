// gen_placeholders MANIFEST.tsv OUTDIR
// Writes a placeholder file for every row of the asset manifest: PNG images
// with their names on them, particle plists, MP3 tones and the label font.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/image.h"
#include "placeholder_image.h"
#include "placeholder_particles.h"
#include "placeholder_sound.h"

namespace fs = std::filesystem;
using namespace placeholders;

namespace {

// Used twice: its bytes draw the labels on images, and they are also written out unchanged for
// each manifest row of kind "font".
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One manifest row. The line number is kept for error messages because main reorders the rows;
// width and height stay 0 unless the kind is "image".
struct Row {
    int line = 0;
    std::string name, kind, role;
    int width = 0, height = 0;
};

// Empty fields are kept so that column positions hold: "a\t\tb" gives "a", "" and "b", and a
// trailing tab adds an empty last field.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cols;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        cols.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return cols;
        start = tab + 1;
    }
}

// Accepts 1 to 8192. Comparing `used` with the text's length refuses trailing characters: "12px"
// parses as 12 with used = 2, but the text has 4 characters. Text that is no number or overflows
// int ends in the same error.
int parseSize(const std::string& text, int line, const char* what) {
    int v = 0;
    size_t used = 0;
    try {
        v = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || v <= 0 || v > 8192)
        throw std::runtime_error("manifest line " + std::to_string(line) + ": bad " + what + " '" + text + "'");
    return v;
}

std::vector<Row> readManifest(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open manifest " + path);
    std::string line;
    int lineNo = 0;
    std::map<std::string, size_t> column;
    std::vector<Row> rows;
    std::set<std::string> seen;
    while (std::getline(in, line)) {
        // Blank lines count too, so the number in a message matches the line in the file.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const auto cols = splitTabs(line);
        // The first line that is not blank is the header. Cells are later found by column name, so
        // the columns may come in any order and extra ones do no harm.
        if (column.empty()) {
            for (size_t i = 0; i < cols.size(); ++i) column[cols[i]] = i;
            for (const char* need : {"name", "kind", "role", "width", "height"})
                if (!column.count(need))
                    throw std::runtime_error("manifest " + path + ": header lacks the column '" + need + "'");
            continue;
        }
        auto col = [&](const char* key) {
            // The header check above guarantees that the key exists, but a row can still be
            // shorter than the header. Width and height are asked for only on image rows, so other
            // kinds may leave those cells empty or off the end.
            const size_t i = column[key];
            if (i >= cols.size())
                throw std::runtime_error("manifest line " + std::to_string(lineNo) + ": missing column '" + key + "'");
            return cols[i];
        };
        Row r;
        r.line = lineNo;
        r.name = col("name");
        r.kind = col("kind");
        r.role = col("role");
        // The name is joined to the output folder as a single path component, and no subfolders
        // are made for it.
        if (r.name.empty() || r.name == "." || r.name == ".." || r.name.find('/') != std::string::npos)
            throw std::runtime_error("manifest line " + std::to_string(lineNo) + ": bad file name '" + r.name + "'");
        // Names must be unique because workers run side by side: two rows with one name would
        // write the same target, and for sounds the same temporary file.
        if (!seen.insert(r.name).second)
            throw std::runtime_error("manifest line " + std::to_string(lineNo) + ": duplicate name '" + r.name + "'");
        if (r.kind == "image") {
            r.width = parseSize(col("width"), lineNo, "width");
            r.height = parseSize(col("height"), lineNo, "height");
        } else if (r.kind != "sound" && r.kind != "particle" && r.kind != "font") {
            throw std::runtime_error("manifest line " + std::to_string(lineNo) + ": unknown kind '" + r.kind + "'");
        }
        rows.push_back(std::move(r));
    }
    // A manifest with a header and no rows passes and gives an empty list.
    if (column.empty()) throw std::runtime_error("manifest " + path + " is empty");
    return rows;
}

void writeFile(const fs::path& path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot open " + path.string() + " for writing: " + std::strerror(errno));
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result matters as well, since buffered bytes may fail to reach the disk only at that point.
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path.string());
}

// One instance serves all worker threads. Both fields are filled before the threads start, and
// generate() is const, so they are read without a lock.
struct Generator {
    fs::path outDir;
    std::vector<uint8_t> font;

    void generate(const Row& r, std::optional<TextPainter>& painter) const {
        const fs::path target = outDir / r.name;
        if (r.kind == "image") {
            // The painter belongs to the calling worker and is built at its first image, so a
            // worker that meets no image never loads the font. Later images reuse it.
            if (!painter) painter.emplace(font);
            const engine::Image img = makePlaceholderImage(r.name, r.width, r.height, *painter);
            std::string error;
            if (!engine::writePng(target.string(), img, &error)) throw std::runtime_error(error);
        } else if (r.kind == "particle") {
            const std::string xml = makeParticlePlist(r.name);
            writeFile(target, xml.data(), xml.size());
        } else if (r.kind == "sound") {
            // The name's hash goes into the synthesis, alongside the kind chosen from name and
            // role.
            const auto wav = wavBytes(synthesize(soundKindFor(r.name, r.role), nameHash(r.name)));
            // The encoder is given file paths, so the WAV goes to disk first. The row's unique
            // name in the path keeps parallel workers apart.
            const fs::path wavPath = outDir / (".tmp-" + r.name + ".wav");
            writeFile(wavPath, wav.data(), wav.size());
            try {
                encodeMp3(wavPath.string(), target.string());
            } catch (...) {
                // Removes the temporary file on failure too, then lets the worker record the
                // original error.
                fs::remove(wavPath);
                throw;
            }
            fs::remove(wavPath);
        } else {  // font
            writeFile(target, font.data(), font.size());
        }
    }
};

}  // namespace

// Returns 0 when every row was written, 1 on an error and 2 on wrong usage.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MANIFEST.tsv OUTDIR\n", argc > 0 ? argv[0] : "gen_placeholders");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    try {
        std::vector<Row> rows = readManifest(argv[1]);

        Generator gen;
        gen.outDir = fs::absolute(argv[2]);
        std::error_code ec;
        fs::create_directories(gen.outDir, ec);
        // The bool from create_directories is no use here, as it is also false when the folder
        // already exists; the error code and the folder test decide instead.
        if (ec || !fs::is_directory(gen.outDir))
            throw std::runtime_error("cannot create output folder " + gen.outDir.string() + ": " + ec.message());
        if (!engine::readFileBytes(kFontPath, gen.font) || gen.font.empty())
            throw std::runtime_error(std::string("cannot read the font ") + kFontPath +
                                     " (install the Debian package fonts-dejavu-core)");

        // Sounds first (each waits on an encoder process), then the largest images.
        auto weight = [](const Row& r) {
            // The largest image allowed is 8192 x 8192, about 6.7e7, so 1e12 puts each sound ahead
            // of it.
            return r.kind == "sound" ? 1e12 : r.kind == "image" ? double(r.width) * r.height : 0.0;
        };
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return weight(a) > weight(b); });

        std::atomic<size_t> next{0};
        std::atomic<bool> failed{false};
        std::mutex errorsMutex;
        std::vector<std::pair<int, std::string>> errors;
        auto worker = [&] {
            std::optional<TextPainter> painter;
            while (!failed) {
                // The atomic increment hands each index to exactly one worker.
                const size_t i = next++;
                if (i >= rows.size()) break;
                try {
                    gen.generate(rows[i], painter);
                } catch (const std::exception& e) {
                    std::lock_guard lock(errorsMutex);
                    errors.emplace_back(rows[i].line, rows[i].name + ": " + e.what());
                    // Stops workers from taking new rows, while rows already under way finish.
                    // Several errors can therefore be collected.
                    failed = true;
                }
            }
        };
        // hardware_concurrency may return 0, which the clamp turns into 1. The main thread works
        // too: with 8 threads the pool holds 7.
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
        worker();
        // After the joins nothing else touches `errors`, so it is read without the mutex.
        for (auto& t : pool) t.join();

        if (!errors.empty()) {
            // Workers fail in no fixed order; sorting the pairs reports them by manifest line.
            std::sort(errors.begin(), errors.end());
            for (const auto& [line, message] : errors)
                std::fprintf(stderr, "gen_placeholders: manifest line %d: %s\n", line, message.c_str());
            return 1;
        }
        std::map<std::string, int> counts;
        for (const Row& r : rows) ++counts[r.kind];
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("gen_placeholders: %d images, %d sounds, %d particle files, %d fonts in %s (%.2f s)\n",
                    counts["image"], counts["sound"], counts["particle"], counts["font"], gen.outDir.c_str(), secs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_placeholders: %s\n", e.what());
        return 1;
    }
    return 0;
}
