#pragma once
// Asset lookup along a search path (real assets first, then the generated placeholders).
#include <memory>
#include <string>
#include <vector>

#include "engine/image.h"

namespace engine::assets {

void setSearchPath(std::vector<std::string> dirs);
const std::vector<std::string>& searchPath();
// Full path of an asset, or "" when it is not found. A name without an extension that is not
// found is tried again with ".png".
std::string resolve(const std::string& name);
// Decoded image, cached by name; null (and one "missing asset: NAME" log line) when missing.
std::shared_ptr<const Image> image(const std::string& name);
void clearCache();

}  // namespace engine::assets
