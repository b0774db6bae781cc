#include "engine/assets.h"

#include <malloc.h>
#include <sys/stat.h>

#include <map>
#include <new>

#include "engine/services.h"
#include "engine/task_pool.h"

namespace engine::assets {

namespace {
std::vector<std::string>& dirs() {
    static std::vector<std::string> d;
    return d;
}
std::map<std::string, std::shared_ptr<const Image>>& cache() {
    static std::map<std::string, std::shared_ptr<const Image>> c;
    return c;
}
// Files whose pixels failed to decode after their chunks passed, with what was wrong.
std::map<std::string, std::string>& brokenFiles() {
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
    if (name[0] == '/') {
        if (!isFile(name)) return {};
        if (!check) return name;
        std::string what = (*check)(name);
        if (what.empty()) return name;
        log("unusable asset: %s: %s", name.c_str(), what.c_str());
        return {};
    }
    std::string p = find(name, check);
    if (p.empty() && name.find('.') == std::string::npos) p = find(name + ".png", check);
    return p;
}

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
    decodes().push_back({name, path, img, std::move(error)});
    waited = false;
}
}  // namespace

void setSearchPath(std::vector<std::string> d) {
    dirs() = std::move(d);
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
    auto it = cache().find(name);
    if (it != cache().end()) return it->second;
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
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
        if (it != cache().end() && it->second == d.image) cache().erase(it);
    }
    decodes().clear();
}

void releaseUnused() {
    if (std::erase_if(cache(), [](const auto& entry) { return entry.second.use_count() == 1; }) > 0)
        malloc_trim(0);
}

void clearCache() {
    awaitPixels();
    decodes().clear();
    cache().clear();
    brokenFiles().clear();
}

}  // namespace engine::assets
