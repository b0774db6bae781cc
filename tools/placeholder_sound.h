#pragma once
// Placeholder sounds: synthesised tones encoded to MP3 by the `lame` program.
#include <cstdint>
#include <string>
#include <vector>

namespace placeholders {

enum class SoundKind { Blip, Praise, Music };

SoundKind soundKindFor(const std::string& name, const std::string& role);

// 16-bit mono samples at kSampleRate.
constexpr int kSampleRate = 22050;
std::vector<int16_t> synthesize(SoundKind kind, uint32_t seed);

std::vector<uint8_t> wavBytes(const std::vector<int16_t>& samples);

// Encodes `wavPath` into `mp3Path`. Throws std::runtime_error when lame is
// missing or fails.
void encodeMp3(const std::string& wavPath, const std::string& mp3Path);

}  // namespace placeholders
