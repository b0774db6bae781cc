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
// Image by name, cached: the first candidate whose chunks pass checkImage (each failing one is
// logged as unusable); null and one "missing asset: NAME" line when none does. Its size is set
// at once, its pixels are decoded on worker threads: awaitPixels() before reading them.
std::shared_ptr<const Image> image(const std::string& name);
// Waits for the pixels of every image handed out so far.
void awaitPixels();
bool pixelsPending();
// The stage's render phase: awaits the pixels and reports the decodes that failed, one line each
// ("unusable asset: PATH: WHAT"); such an image stays transparent at its size, and the next
// request for the name looks past that file.
void finishDecodes();
// Drops the cached images nothing else holds (at a scene change; a later request decodes again).
void releaseUnused();
void clearCache();

}  // namespace engine::assets
