#include "engine/assets.h"

#include <sys/stat.h>

#include <map>

#include "engine/services.h"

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
}  // namespace

void setSearchPath(std::vector<std::string> d) {
    dirs() = std::move(d);
    clearCache();
}

const std::vector<std::string>& searchPath() { return dirs(); }

std::string resolve(const std::string& name) { return lookup(name, nullptr); }

std::string resolve(const std::string& name, const Check& check) { return lookup(name, &check); }

std::shared_ptr<const Image> image(const std::string& name) {
    auto it = cache().find(name);
    if (it != cache().end()) return it->second;
    std::string path = resolve(name);
    auto img = std::make_shared<Image>();
    if (path.empty() || !loadImageFile(path, *img)) {
        log("missing asset: %s", name.c_str());
        return nullptr;
    }
    cache()[name] = img;
    return img;
}

void clearCache() { cache().clear(); }

}  // namespace engine::assets
