#pragma once
// Asset lookup along a search path (real assets first, then the generated placeholders).
#include <functional>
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
// Says what is wrong with the file at a path, or "" when it is usable.
using Check = std::function<std::string(const std::string& path)>;
// The first candidate along the search path that passes `check`, or "" when none does. Each
// candidate that fails logs one line, "unusable asset: PATH: WHAT", and the search goes on.
std::string resolve(const std::string& name, const Check& check);
// A Check for sound files: an MP3 (MPEG audio frames, after an ID3 tag if there is one) must
// have a first frame and no frame cut short at the end; RIFF, Ogg, FLAC and AIFF data are left
// to the decoder.
std::string checkSound(const std::string& path);
// Decoded image, cached by name; null (and one "missing asset: NAME" log line) when missing.
std::shared_ptr<const Image> image(const std::string& name);
void clearCache();

}  // namespace engine::assets
