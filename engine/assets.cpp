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
std::string find(const std::string& name) {
    for (const auto& d : dirs()) {
        std::string p = d.empty() || d.back() == '/' ? d + name : d + "/" + name;
        if (isFile(p)) return p;
    }
    return {};
}
}  // namespace

void setSearchPath(std::vector<std::string> d) {
    dirs() = std::move(d);
    clearCache();
}

const std::vector<std::string>& searchPath() { return dirs(); }

std::string resolve(const std::string& name) {
    if (name.empty()) return {};
    if (name[0] == '/') return isFile(name) ? name : std::string();
    std::string p = find(name);
    if (p.empty() && name.find('.') == std::string::npos) p = find(name + ".png");
    return p;
}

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
