/*
 * Turns an emitter name into the text of an XML property list with its sprite embedded. The name
 * selects a settings record, which also says which sprite to draw; the sprite goes through PNG,
 * gzip and base64 in that order, and the settings plus that string become a sorted key map that is
 * written out as XML. The functions share no state, so the same name gives the same settings and
 * key order on each call. Failures in encoding or compression surface as exceptions, not as
 * partial text.
 */
#include "placeholder_particles.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <stdexcept>
#include <variant>

#include "engine/image.h"

namespace placeholders {
namespace {

// Selects the alpha formula in makeTexture; the colour comes from the emitter settings, since the
// sprite itself is white.
enum class Texture { Dot, Star, Flower };

// 16x16 white sprite whose alpha follows the shape.
engine::Image makeTexture(Texture kind) {
    constexpr int kSize = 16;
    engine::Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Measured from pixel centres, so dx and dy run from -7.5 to 7.5 and the shape is
            // symmetric about the middle of the sprite.
            const double dx = x + 0.5 - kSize / 2.0, dy = y + 0.5 - kSize / 2.0;
            // Reaches 1.0 at the middle of a side and about 1.33 in the corners. The max(0.0, ...)
            // guards below matter there: pow of a negative base with a fractional exponent is NaN.
            const double r = std::sqrt(dx * dx + dy * dy) / (kSize / 2.0);
            double a = 0;
            switch (kind) {
                // The four innermost pixels have r of about 0.088, giving 0.912^1.5 = 0.87, or 222
                // of 255.
                case Texture::Dot: a = std::pow(std::max(0.0, 1.0 - r), 1.5); break;
                case Texture::Star: {
                    const double core = std::pow(std::max(0.0, 1.0 - r * 1.8), 1.2);
                    // With a half-width of 1.2 just the two middle columns and rows (offset 0.5,
                    // weight 0.58) contribute, so the cross is two pixels thick and fades towards
                    // the rim. Near the centre core plus rays is about 1.87, hence the cap below.
                    const double rays = std::max(0.0, 1.0 - std::fabs(dx) / 1.2) * std::max(0.0, 1.0 - r) +
                                        std::max(0.0, 1.0 - std::fabs(dy) / 1.2) * std::max(0.0, 1.0 - r);
                    a = std::min(1.0, core + rays);
                    break;
                }
                case Texture::Flower: {
                    const double theta = std::atan2(dy, dx);
                    // |cos(2.5 * theta)| repeats every 72 degrees, which makes five petals; the
                    // outline swings between 0.5 in the notches and 0.88 at the tips.
                    const double edge = 0.5 + 0.38 * std::fabs(std::cos(2.5 * theta));
                    // The factor 6 spreads the edge over a sixth of the radius, about 1.3 pixels,
                    // so the outline is smooth instead of jagged.
                    a = std::clamp((edge - r) * 6.0, 0.0, 1.0);
                    if (r < 0.25) a = 1.0;
                    break;
                }
            }
            const auto v = uint8_t(std::lround(std::clamp(a, 0.0, 1.0) * 255.0));
            uint8_t* p = img.at(x, y);
            p[0] = p[1] = p[2] = p[3] = v;  // premultiplied white
        }
    }
    return img;
}

using Value = std::variant<double, int, std::string>;

// Channels as fractions from 0 to 1, not bytes. Also used for variances, where a value is a spread
// around the matching base channel.
struct Color {
    double r, g, b, a;
};

// Emitter settings whose initial values describe the generic look; emitterFor overrides just what
// differs, so changing a default here also changes the named emitters that leave that field alone.
struct Emitter {
    int maxParticles = 30;
    // Seconds of emission; -1 is the format's convention for emitting without end. Branches
    // describing a finite effect must set it.
    double duration = -1;
    int emitterType = 0;  // 0 gravity, 1 radius
    double lifespan = 1, lifespanVar = 0;
    double angle = 90, angleVar = 360;
    double speed = 50, speedVar = 10;
    double gravityX = 0, gravityY = 0;
    double radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    double sourceVarX = 0, sourceVarY = 0;
    double maxRadius = 0, maxRadiusVar = 0, minRadius = 0, minRadiusVar = 0;
    double rotatePerSecond = 0, rotatePerSecondVar = 0;
    double startSize = 20, startSizeVar = 0, finishSize = 5, finishSizeVar = 0;
    double rotationStart = 0, rotationStartVar = 0, rotationEnd = 0, rotationEndVar = 0;
    // The finish alpha of 0 lets particles fade out instead of vanishing abruptly.
    Color start{1, 1, 1, 1}, startVar{0, 0, 0, 0}, finish{1, 1, 1, 0}, finishVar{0, 0, 0, 0};
    int blendSrc = 770, blendDst = 771;  // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    Texture texture = Texture::Dot;
};

// Matches the full file name, extension included and case-sensitive; anything else falls through
// to the generic puff.
Emitter emitterFor(const std::string& name) {
    Emitter e;
    if (name == "correct_move.plist") {  // small golden sparkle under the finger
        e.maxParticles = 24;
        e.lifespan = 0.5, e.lifespanVar = 0.2;
        e.speed = 40, e.speedVar = 20;
        e.sourceVarX = e.sourceVarY = 6;
        e.startSize = 26, e.startSizeVar = 8, e.finishSize = 4;
        e.rotationEnd = 180, e.rotationEndVar = 90;
        e.start = {1.0, 0.84, 0.25, 1.0}, e.startVar = {0, 0.08, 0.1, 0};
        e.finish = {1.0, 0.65, 0.1, 0.0};
        // Adding to the background instead of covering it makes overlapping sparkles brighter.
        e.blendDst = 1;  // GL_ONE: glow
        e.texture = Texture::Star;
    } else if (name == "flash_map_star.plist") {  // stars twinkling over a wide area
        e.maxParticles = 40;
        e.lifespan = 1.2, e.lifespanVar = 0.6;
        e.speed = 6, e.speedVar = 6;
        e.sourceVarX = 380, e.sourceVarY = 280;
        e.startSize = 30, e.startSizeVar = 12, e.finishSize = 0;
        e.rotationStartVar = 90, e.rotationEnd = 90, e.rotationEndVar = 90;
        e.start = {1.0, 1.0, 0.8, 1.0}, e.startVar = {0, 0, 0.2, 0.2};
        e.finish = {1.0, 0.95, 0.6, 0.0};
        e.texture = Texture::Star;
    } else if (name == "jwelry_break.plist") {  // radial burst of jewel chips
        e.maxParticles = 40;
        e.duration = 0.2;
        e.emitterType = 1;
        e.lifespan = 0.6, e.lifespanVar = 0.2;
        e.angle = 0, e.angleVar = 360;
        // In radius mode particles travel from maxRadius to minRadius, so the seemingly reversed
        // 10 and 120 produce the outward burst; swapping them would pull the chips inward.
        e.maxRadius = 10, e.maxRadiusVar = 5, e.minRadius = 120, e.minRadiusVar = 30;
        e.rotatePerSecond = 0, e.rotatePerSecondVar = 120;
        e.startSize = 40, e.startSizeVar = 12, e.finishSize = 10, e.finishSizeVar = 4;
        e.rotationEnd = 360, e.rotationEndVar = 180;
        e.start = {0.55, 0.85, 1.0, 1.0}, e.startVar = {0.4, 0.15, 0, 0};
        e.finish = {0.9, 0.6, 1.0, 0.0};
        e.texture = Texture::Star;
    } else if (name == "flower.plist") {  // pink flower puff, finite
        e.maxParticles = 50;
        e.duration = 0.8;
        e.lifespan = 0.9, e.lifespanVar = 0.3;
        e.angle = 90, e.angleVar = 180;
        e.speed = 120, e.speedVar = 40;
        // Downward pull: a flower launched straight up at 120 stops rising after 120 / 150 = 0.8
        // s, just before its mean life of 0.9 s ends.
        e.gravityY = -150;
        e.startSize = 30, e.startSizeVar = 10, e.finishSize = 12, e.finishSizeVar = 4;
        e.rotationStartVar = 180, e.rotationEnd = 180, e.rotationEndVar = 180;
        e.start = {1.0, 0.5, 0.75, 1.0}, e.startVar = {0, 0.15, 0.15, 0};
        e.finish = {1.0, 0.72, 0.86, 0.0};
        e.texture = Texture::Flower;
    } else {  // generic soft puff
        e.duration = 0.5;
        e.lifespan = 0.7, e.lifespanVar = 0.2;
    }
    return e;
}

// Uses the shortest text that reads back as the same double, independent of locale: 0.84 gives
// "0.84" and 30.0 gives "30". That form needs at most 24 characters, so the buffer cannot run out.
std::string formatNumber(double v) {
    if (v == 0) v = 0;  // no "-0"
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Works in one pass over the input, so the ampersands it inserts are not escaped again. Quotes
// stay as they are, which is valid because the result is used as element text, not in an
// attribute.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// The type stored for a key decides its XML tag in makeParticlePlist: double becomes real, int
// becomes integer, string becomes string.
std::map<std::string, Value> plistKeys(const Emitter& e, const std::string& name, const std::string& texture) {
    std::map<std::string, Value> k;
    auto color = [&](const std::string& prefix, const Color& c) {
        k[prefix + "Red"] = c.r, k[prefix + "Green"] = c.g, k[prefix + "Blue"] = c.b, k[prefix + "Alpha"] = c.a;
    };
    // "flower.plist" becomes "flower"; without a dot rfind returns npos and substr keeps the whole
    // name.
    k["configName"] = name.substr(0, name.rfind('.'));
    // The cast makes this count a real in the output; emitterType gets the same treatment, while
    // the blend factors stay integers.
    k["maxParticles"] = double(e.maxParticles);
    k["duration"] = e.duration;
    k["emitterType"] = double(e.emitterType);
    k["particleLifespan"] = e.lifespan, k["particleLifespanVariance"] = e.lifespanVar;
    k["angle"] = e.angle, k["angleVariance"] = e.angleVar;
    k["speed"] = e.speed, k["speedVariance"] = e.speedVar;
    k["gravityx"] = e.gravityX, k["gravityy"] = e.gravityY;
    k["radialAcceleration"] = e.radialAccel, k["radialAccelVariance"] = e.radialAccelVar;
    k["tangentialAcceleration"] = e.tangentialAccel, k["tangentialAccelVariance"] = e.tangentialAccelVar;
    // Written as 0.0 because a plain 0 would select the int alternative and change the tag.
    k["sourcePositionx"] = 0.0, k["sourcePositiony"] = 0.0;
    k["sourcePositionVariancex"] = e.sourceVarX, k["sourcePositionVariancey"] = e.sourceVarY;
    k["maxRadius"] = e.maxRadius, k["maxRadiusVariance"] = e.maxRadiusVar;
    k["minRadius"] = e.minRadius, k["minRadiusVariance"] = e.minRadiusVar;
    k["rotatePerSecond"] = e.rotatePerSecond, k["rotatePerSecondVariance"] = e.rotatePerSecondVar;
    k["startParticleSize"] = e.startSize, k["startParticleSizeVariance"] = e.startSizeVar;
    k["finishParticleSize"] = e.finishSize, k["finishParticleSizeVariance"] = e.finishSizeVar;
    k["rotationStart"] = e.rotationStart, k["rotationStartVariance"] = e.rotationStartVar;
    k["rotationEnd"] = e.rotationEnd, k["rotationEndVariance"] = e.rotationEndVar;
    color("startColor", e.start);
    color("startColorVariance", e.startVar);
    color("finishColor", e.finish);
    color("finishColorVariance", e.finishVar);
    k["blendFuncSource"] = e.blendSrc, k["blendFuncDestination"] = e.blendDst;
    k["textureFileName"] = std::string();
    k["textureImageData"] = texture;
    return k;
}

}  // namespace

std::vector<uint8_t> gzipBytes(const std::vector<uint8_t>& data) {
    z_stream zs{};
    // Adding 16 to the 15-bit window size asks zlib for a gzip header and trailer instead of its
    // own wrapper.
    if (deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("cannot start gzip compression");
    // deflateBound needs the initialised stream. Sizing the output for the worst case lets a
    // single deflate call finish the job.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(data.size())) + 32);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = uInt(data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const size_t produced = out.size() - zs.avail_out;
    // Released before the result is checked, so the throw below does not leak zlib's state.
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("gzip compression failed");
    out.resize(produced);
    return out;
}

std::string base64Encode(const std::vector<uint8_t>& data) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    for (size_t i = 0; i < data.size(); i += 3) {
        const size_t left = data.size() - i;
        // Packs up to three bytes into 24 bits with missing ones as zero. The single byte 0x4D
        // gives 0x4D0000, whose top two sextets are 19 and 16, so the output is "TQ==".
        const uint32_t v = uint32_t(data[i]) << 16 | (left > 1 ? uint32_t(data[i + 1]) << 8 : 0) |
                           (left > 2 ? uint32_t(data[i + 2]) : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[v & 63] : '=';
    }
    return out;
}

std::string makeParticlePlist(const std::string& name) {
    const Emitter e = emitterFor(name);
    std::vector<uint8_t> png;
    if (!engine::encodePng(makeTexture(e.texture), png)) throw std::runtime_error("cannot encode particle texture");
    const std::string texture = base64Encode(gzipBytes(png));

    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    // std::map iterates in key order, so the output order does not depend on the order of
    // assignments in plistKeys.
    for (const auto& [key, value] : plistKeys(e, name, texture)) {
        xml += "\t<key>" + key + "</key>\n\t";
        if (const auto* d = std::get_if<double>(&value)) xml += "<real>" + formatNumber(*d) + "</real>\n";
        else if (const auto* i = std::get_if<int>(&value)) xml += "<integer>" + std::to_string(*i) + "</integer>\n";
        else xml += "<string>" + xmlEscape(std::get<std::string>(value)) + "</string>\n";
    }
    xml += "</dict>\n</plist>\n";
    return xml;
}

}  // namespace placeholders
