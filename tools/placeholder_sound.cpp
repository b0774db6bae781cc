/*
 * Synthesises short tones, packs them as WAV data and has an external encoder turn a WAV file into
 * MP3. A sound's name and role choose its kind, the kind and a seed determine the samples, and
 * those samples go into a WAV image in memory. The encoder step works on paths, so that image must
 * be on disk before encodeMp3 is called.
 */
#include "placeholder_sound.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace placeholders {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Adds one note: `amp` peak, short attack, exponential decay, faded to zero
// at its end so notes and loops join without clicks.
void addNote(std::vector<double>& buf, double start, double length, double freq, double amp, double decay) {
    // Times become whole samples, rounded down. Notes are added to what the buffer holds, so
    // overlapping ones would mix, and a note running past the end is cut off there.
    const size_t first = size_t(start * kSampleRate);
    const size_t count = size_t(length * kSampleRate);
    const double attack = 0.004, release = 0.012;
    for (size_t i = 0; i < count && first + i < buf.size(); ++i) {
        const double t = double(i) / kSampleRate;
        double env = std::exp(-t / decay);
        if (t < attack) env *= t / attack;
        if (length - t < release) env *= std::max(0.0, (length - t) / release);
        const double phase = 2.0 * kPi * freq * t;
        // The second harmonic at a quarter strength warms the tone but can raise the peak to as
        // much as 1.25 * amp.
        buf[first + i] += amp * env * (std::sin(phase) + 0.25 * std::sin(2.0 * phase));
    }
}

}  // namespace

// Music is tested first, so a role containing both "music" and "praise" counts as music.
SoundKind soundKindFor(const std::string& name, const std::string& role) {
    if (name == "Mainscreen.mp3" || role.find("music") != std::string::npos) return SoundKind::Music;
    if (role.find("praise") != std::string::npos) return SoundKind::Praise;
    return SoundKind::Blip;
}

std::vector<int16_t> synthesize(SoundKind kind, uint32_t seed) {
    std::vector<double> buf;
    switch (kind) {
        case SoundKind::Blip: {
            buf.assign(size_t(0.1 * kSampleRate), 0.0);
            // The seed picks a pitch from 600 to 1399 Hz; seed 1000 gives 600 + 200 = 800 Hz.
            addNote(buf, 0.0, 0.1, 600.0 + double(seed % 800), 0.55, 0.022);
            break;
        }
        case SoundKind::Praise: {
            const double base = 480.0 + double(seed % 320);
            buf.assign(size_t(0.5 * kSampleRate), 0.0);
            addNote(buf, 0.0, 0.2, base, 0.45, 0.12);
            // A ratio of 1.5 is a perfect fifth, so the second note rises in harmony with any
            // base.
            addNote(buf, 0.2, 0.3, base * 1.5, 0.45, 0.15);
            break;
        }
        case SoundKind::Music: {
            // Two seconds, eight quiet notes of a pentatonic tune; loops seamlessly.
            static const double kTune[] = {523.25, 659.25, 783.99, 659.25, 880.00, 783.99, 659.25, 587.33};
            buf.assign(size_t(2.0 * kSampleRate), 0.0);
            for (int i = 0; i < 8; ++i) addNote(buf, i * 0.25, 0.25, kTune[i], 0.12, 0.18);
            break;
        }
    }
    std::vector<int16_t> out(buf.size());
    // Clamping first keeps the scaled value within int16_t; -1.0 maps to -32767.
    std::transform(buf.begin(), buf.end(), out.begin(),
                   [](double v) { return int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); });
    return out;
}

std::vector<uint8_t> wavBytes(const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out(44 + size_t(dataBytes));
    size_t at = 0;
    // Writes the low byte first, as WAV requires: 22050 (0x5622) in four bytes is 22 56 00 00.
    // Neither helper checks bounds, so the fields below must add up to the 44 header bytes
    // allocated above.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at++] = uint8_t(v >> (8 * i));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out[at++] = uint8_t(t[i]);
    };
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36, plus the samples.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(kSampleRate, 4);
    put(kSampleRate * 2, 4);  // bytes per second
    put(2, 2);                // bytes per frame
    put(16, 2);               // bits per sample
    tag("data");
    put(dataBytes, 4);
    for (const int16_t s : samples) put(uint16_t(s), 2);
    return out;
}

void encodeMp3(const std::string& wavPath, const std::string& mp3Path) {
    std::vector<std::string> args = {"lame", "--quiet", "-m", "m", "-b", "64", wavPath, mp3Path};
    std::vector<char*> argv;
    // These pointers refer into the strings in args, which must stay unmodified until the spawn.
    // No shell is involved, so spaces in paths need no quoting.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error code directly instead of setting errno.
    if (rc == ENOENT)
        throw std::runtime_error("the MP3 encoder 'lame' was not found on PATH (install the Debian package lame)");
    if (rc != 0) throw std::runtime_error(std::string("cannot start lame: ") + std::strerror(rc));
    int status = 0;
    // A signal can interrupt the wait, in which case it is retried.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error(std::string("waiting for lame failed: ") + std::strerror(errno));
    }
    // The message shows the raw wait status, so on Linux exit code 1 appears as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("lame failed to encode " + mp3Path + " (status " + std::to_string(status) + ")");
}

}  // namespace placeholders
