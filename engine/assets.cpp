/*
 * Finds asset files along an ordered list of directories, checks that sounds and images are
 * usable, and keeps a cache of images whose pixels are decoded in the background. An image request
 * reads and checks the file on the calling thread, hands the bytes to the task pool and returns
 * with the size already set. Waiting for the pool comes later, and the workers' error texts are
 * read only after that. The shared lists, maps and the waited flag have no lock: workers touch
 * only the image and error text they were given.
 */
#include "engine/assets.h"

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string_view>
#include <new>

#include "engine/services.h"
#include "engine/task_pool.h"

namespace engine::assets {

namespace {
std::vector<std::string>& dirs() {
    static std::vector<std::string> d;
    return d;
}
// Keyed by the name as requested, not by the path found, so "hero" and "hero.png" hold separate
// entries even when both lead to one file.
std::map<std::string, std::shared_ptr<const Image>>& cache() {
    static std::map<std::string, std::shared_ptr<const Image>> c;
    return c;
}
// Files whose pixels failed to decode after their chunks passed, with what was wrong.
std::map<std::string, std::string>& brokenFiles() {
    // Keyed by full path, since a file of the same name in another directory may still be good.
    static std::map<std::string, std::string> b;
    return b;
}

// An image whose size is known and whose pixels a worker is decoding.
struct Decode {
    std::string name, path;
    std::shared_ptr<Image> image;
    std::shared_ptr<std::string> error;  // written by the worker
};
std::vector<Decode>& decodes() {
    static std::vector<Decode> d;
    return d;
}
bool waited = true;  // every decode in decodes() has finished

bool isFile(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
std::string find(const std::string& name, const Check* check) {
    for (const auto& d : dirs()) {
        // "res" and "a.png" give "res/a.png"; an empty directory entry leaves the name relative to
        // the working directory.
        std::string p = d.empty() || d.back() == '/' ? d + name : d + "/" + name;
        if (!isFile(p)) continue;
        if (!check) return p;
        std::string what = (*check)(p);
        if (what.empty()) return p;
        log("unusable asset: %s: %s", p.c_str(), what.c_str());
    }
    return {};
}
std::string lookup(const std::string& name, const Check* check) {
    if (name.empty()) return {};
    // An absolute path skips the search path and gets no ".png" retry.
    if (name[0] == '/') {
        if (!isFile(name)) return {};
        if (!check) return name;
        std::string what = (*check)(name);
        if (what.empty()) return name;
        log("unusable asset: %s: %s", name.c_str(), what.c_str());
        return {};
    }
    std::string p = find(name, check);
    // The dot test covers the whole name, so "a.b/hero" gets no second try. For "hero", every
    // directory is tried with the plain name before any is tried with "hero.png".
    if (p.empty() && name.find('.') == std::string::npos) p = find(name + ".png", check);
    return p;
}

// Length in bytes of the MPEG audio frame whose header starts at `h`: 0 for no valid header,
// -1 for a valid one of free bitrate (its length is not in the header).
long mpegFrameLength(const uint8_t* h) {
    // A header starts with 11 set bits; the caller must make sure that four bytes can be read at
    // h.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
    const int version = (h[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = 4 - ((h[1] >> 1) & 3);  // 4: reserved
    const int bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
    if (version == 1 || layer == 4 || bitrateIndex == 15 || rateIndex == 3) return 0;
    if (bitrateIndex == 0) return -1;
    static const short kbps[2][3][14] = {
        {{32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int rates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const long bitrate = kbps[mpeg1 ? 0 : 1][layer - 1][bitrateIndex - 1] * 1000L;
    // Version 2 halves the rate and 2.5 quarters it: 44100 becomes 22050 or 11025.
    const long rate = rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    if (layer == 1) return (12 * bitrate / rate + padding) * 4;
    // Bytes FF FB 90 mean version 1, layer 3, 128 kbit/s at 44100 Hz without padding: 144 * 128000
    // / 44100 gives 417 bytes, rounded down.
    return (layer == 3 && !mpeg1 ? 72 : 144) * bitrate / rate + padding;
}

bool startsWith(const std::vector<uint8_t>& b, size_t at, std::string_view s) {
    return b.size() >= at + s.size() && std::equal(s.begin(), s.end(), b.begin() + long(at));
}

// The caller has set the width and height of img beforehand. The worker writes only its pixels, so
// the size can be read while the decode runs.
void startDecode(const std::string& name, const std::string& path, std::vector<uint8_t> bytes,
                 const std::shared_ptr<Image>& img) {
    auto error = std::make_shared<std::string>();
    TaskPool::shared().submit([img, error, bytes = std::move(bytes)] {
        try {
            Image decoded;
            if (decodeImage(bytes, decoded, error.get()) && decoded.width == img->width &&
                decoded.height == img->height) {
                img->pixels = std::move(decoded.pixels);
                return;
            }
            if (error->empty()) *error = "the decoded size differs from the header's";
            img->pixels.assign(size_t(img->width) * size_t(img->height) * 4, 0);  // drawn as nothing
        } catch (const std::bad_alloc&) {
            *error = "out of memory";  // the renderer skips an image without its pixels
        }
    });
    // This entry holds its own reference to the image, which keeps releaseUnused() from dropping
    // it before finishDecodes() has looked at the error.
    decodes().push_back({name, path, img, std::move(error)});
    waited = false;
}
}  // namespace

std::string checkSound(const std::string& path) {
    std::vector<uint8_t> b;
    if (!readFileBytes(path, b)) return "cannot be read";
    if (b.empty()) return "empty file";
    for (std::string_view magic : {"RIFF", "OggS", "fLaC", "FORM"})
        if (startsWith(b, 0, magic)) return {};
    size_t at = 0;
    if (startsWith(b, 0, "ID3")) {
        if (b.size() < 10) return "truncated: the ID3 tag's header is cut short";
        // The tag size has 7 bits in each byte: 0, 0, 2, 1 is 2 * 128 + 1 = 257, so audio starts
        // at 267, or at 277 with a footer.
        const size_t size = size_t(b[6] & 0x7F) << 21 | size_t(b[7] & 0x7F) << 14 | size_t(b[8] & 0x7F) << 7 |
                            size_t(b[9] & 0x7F);
        at = 10 + size + (b[5] & 0x10 ? 10 : 0);
        if (at > b.size()) return "truncated: the ID3 tag runs past the end of the file";
    }
    // The first frame: a valid header whose successor, if the file goes on, is one too.
    size_t first = b.size();
    for (size_t i = at; i + 4 <= b.size() && first == b.size(); ++i) {
        const long len = mpegFrameLength(&b[i]);
        if (len == 0) continue;
        const size_t next = i + size_t(len);
        // Random bytes can look like a header, so a candidate counts only if another header
        // follows at its end. That test is skipped for free bitrate, where the end is unknown, and
        // when fewer than four bytes remain there.
        if (len < 0 || next + 4 > b.size() || mpegFrameLength(&b[next]) != 0) first = i;
    }
    if (first == b.size()) return "not an MP3: no MPEG audio frame";
    // Frame by frame to the end; a trailing tag ends the audio, anything else unknown is left to
    // the decoder's resynchronisation.
    for (size_t i = first; i < b.size();) {
        if (startsWith(b, i, "TAG") || startsWith(b, i, "APETAGEX") || startsWith(b, i, "LYRICS")) break;
        if (i + 4 > b.size()) {
            const bool sync = b[i] == 0xFF && (i + 1 == b.size() || (b[i + 1] & 0xE0) == 0xE0);
            if (sync) return "truncated: the file ends inside a frame header";
            break;
        }
        const long len = mpegFrameLength(&b[i]);
        // Neither 0 nor -1 tells where the next frame starts, so the walk stops here and the file
        // passes.
        if (len <= 0) break;
        if (i + size_t(len) > b.size())
            return "truncated: the last frame has " + std::to_string(b.size() - i) + " of its " + std::to_string(len) +
                   " bytes";
        i += size_t(len);
    }
    return {};
}

void setSearchPath(std::vector<std::string> d) {
    dirs() = std::move(d);
    // Cached images were found along the old directories and could differ under the new ones.
    clearCache();
}

const std::vector<std::string>& searchPath() { return dirs(); }

std::string resolve(const std::string& name) { return lookup(name, nullptr); }

std::string resolve(const std::string& name, const Check& check) { return lookup(name, &check); }

std::shared_ptr<const Image> image(const std::string& name) {
    // Decoded images are large, made on worker threads and freed at scene changes: one heap for
    // all threads keeps the freed ones reusable, and releaseUnused() hands them back.
    static const bool oneHeap = mallopt(M_ARENA_MAX, 1) == 1;
    (void)oneHeap;
    // A hit may still have its pixels pending.
    auto it = cache().find(name);
    if (it != cache().end()) return it->second;
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
    // The check leaves the bytes and size of the accepted candidate in the locals above, so the
    // file is read only once.
    const std::string path = resolve(name, [&](const std::string& p) -> std::string {
        auto broken = brokenFiles().find(p);
        if (broken != brokenFiles().end()) return broken->second;
        if (!readFileBytes(p, bytes)) return "cannot be read";
        return checkImage(bytes, &width, &height);
    });
    if (path.empty()) {
        log("missing asset: %s", name.c_str());
        return nullptr;
    }
    auto img = std::make_shared<Image>();
    img->width = width;
    img->height = height;
    startDecode(name, path, std::move(bytes), img);
    cache()[name] = img;
    return img;
}

bool pixelsPending() { return !waited; }

void awaitPixels() {
    if (waited) return;
    // Waits for the whole shared pool, not just for image decodes.
    TaskPool::shared().waitAll();
    waited = true;
}

void finishDecodes() {
    if (decodes().empty()) return;
    awaitPixels();
    for (Decode& d : decodes()) {
        if (d.error->empty()) continue;
        log("unusable asset: %s: %s", d.path.c_str(), d.error->c_str());
        brokenFiles()[d.path] = *d.error;
        auto it = cache().find(d.name);
        // Holders of the failed image keep it; only the cache forgets it, and only if the entry is
        // still that same image.
        if (it != cache().end() && it->second == d.image) cache().erase(it);
    }
    decodes().clear();
}

void releaseUnused() {
    // A count of 1 means that the cache is the sole owner. Freed memory is handed back to the
    // system only if something was dropped.
    if (std::erase_if(cache(), [](const auto& entry) { return entry.second.use_count() == 1; }) > 0)
        malloc_trim(0);
}

void clearCache() {
    // The wait keeps the waited flag true for the emptied list. Failures not yet reported are
    // dropped without a log line, and files marked broken get another try.
    awaitPixels();
    decodes().clear();
    cache().clear();
    brokenFiles().clear();
}

}  // namespace engine::assets
