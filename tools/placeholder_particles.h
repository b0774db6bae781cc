#pragma once
// Placeholder particle emitters in the usual XML plist format.
#include <cstdint>
#include <string>
#include <vector>

namespace placeholders {

// The plist text for emitter `name` (known names get their own look; any
// other name a generic soft puff). Throws std::runtime_error on failure.
std::string makeParticlePlist(const std::string& name);

std::vector<uint8_t> gzipBytes(const std::vector<uint8_t>& data);
std::string base64Encode(const std::vector<uint8_t>& data);

}  // namespace placeholders
