/*
 * Turns an emitter plist into an EmitterConfig and runs the particles it describes.
 * ParticleSystem::create() gets the config through loadConfig(), which parses a given text once
 * and shares the result, and keeps its own copy in the node. On each update() the system first
 * emits through emitOne(), then ages and moves the particles and drops the expired ones; draw()
 * only reads what update() left. Random numbers come from one generator per system, so the order
 * of the draws in emitOne() is part of the visible result.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <pugixml.hpp>

#include "engine/assets.h"
#include "engine/render.h"
#include "engine/services.h"

namespace engine {

namespace {

// Every system starts from this same seed, so two systems with equal settings and equal update
// steps emit identical particles.
constexpr uint32_t kSeed = 0x5EED1234u;
constexpr double kDegToRad = M_PI / 180.0;

// A soft white dot for emitters whose texture cannot be read.
std::shared_ptr<const Image> defaultTexture() {
    static const std::shared_ptr<const Image> dot = [] {
        constexpr int n = 16;
        auto img = std::make_shared<Image>(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Distances are taken from pixel centres, which keeps the dot symmetric. Pixel
                // (7,7) is 0.707 from the middle, so r is 0.088 and v is 232; the corner (0,0) has
                // r 1.33 and is clamped to 0.
                const double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
                const double r = std::sqrt(dx * dx + dy * dy) / (n / 2.0);
                const auto v = uint8_t(std::lround(std::clamp(1.0 - r, 0.0, 1.0) * 255));
                uint8_t* p = img->at(x, y);
                // Colour equals alpha because this is white already multiplied by its own alpha,
                // the form that premultipliedBlend() relies on.
                p[0] = p[1] = p[2] = p[3] = v;
            }
        return img;
    }();
    return dot;
}

// The texture stored in the file: base64 of gzip (or zlib) of a PNG, or of the PNG itself.
// Says in `why` what is wrong when it cannot be had.
std::shared_ptr<const Image> embeddedTexture(const std::string& base64, std::string& why) {
    const std::vector<uint8_t> raw = base64Decode(base64);
    if (raw.empty()) {
        why = "no base64 data";
        return nullptr;
    }
    auto img = std::make_shared<Image>();
    std::vector<uint8_t> inflated;
    // The raw bytes are tried as an image only when inflating fails. A successful second try may
    // leave text in `why`, so callers must test the returned pointer and not the message.
    if (inflateAny(raw, inflated, &why)) {
        if (decodeImage(inflated, *img)) return img;
        why = "not a readable image once inflated";
    } else if (decodeImage(raw, *img)) {
        return img;
    }
    return nullptr;
}

// With premultiplied textures a source factor of source alpha acts as one.
BlendFunc premultipliedBlend(unsigned src, unsigned dst) {
    // The colour already carries its alpha, and a second multiplication would darken soft edges:
    // 200 at alpha 128 is stored as 100 and would be drawn as 50.
    if (src == gl::SRC_ALPHA) src = gl::ONE;
    return {src, dst};
}

// Emitters are bounded so that no file can stall a frame or exhaust memory.
constexpr int kMaxParticles = 10000;

// The comparison is exact, so a fraction such as 770.5 matches nothing, and a value that passes
// converts to unsigned without loss.
bool knownBlendFactor(double f) {
    using namespace gl;
    for (unsigned k : {ZERO, ONE, SRC_COLOR, ONE_MINUS_SRC_COLOR, SRC_ALPHA, ONE_MINUS_SRC_ALPHA, DST_ALPHA,
                       ONE_MINUS_DST_ALPHA, DST_COLOR, ONE_MINUS_DST_COLOR})
        if (f == k) return true;
    return false;
}

// Reads the plist at `path` (its text) into `c`. Returns what makes the file unusable, or "".
// Values out of range are replaced, each with one log line naming the file.
std::string parseConfig(const std::string& text, const std::string& path, EmitterConfig& c) {
    pugi::xml_document doc;
    if (const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size()); !r)
        return std::string("not a plist: ") + r.description() + " at byte " + std::to_string(r.offset);
    pugi::xml_node dict = doc.child("plist").child("dict");
    // A bare dict without the plist wrapper is accepted too.
    if (!dict) dict = doc.child("dict");
    if (!dict) return "not a plist: no top-level dict";

    std::map<std::string, std::string> values;
    // Keys and values alternate as siblings. Only direct children are visited, so keys inside a
    // nested dict are not picked up, and a repeated key keeps its last value.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node v = k.next_sibling();
        if (!v) break;
        const std::string type = v.name();
        std::string& value = values[k.text().get()];
        // A boolean element has no text, only its name, so it is stored as a digit that number()
        // can read.
        if (type == "true" || type == "false")
            value.assign(1, type == "true" ? '1' : '0');
        else
            value.assign(v.text().get());
    }
    auto replaced = [&](const char* key, double v, const std::string& rule, double used) {
        log("particle file %s: %s %g %s, using %g", path.c_str(), key, v, rule.c_str(), used);
    };
    // A number as written; the fallback where it is absent, not a number or beyond a float.
    auto number = [&](const char* key, double fallback) {
        auto it = values.find(key);
        if (it == values.end() || it->second.empty()) return fallback;
        // strtod accepts a leading number, so "12px" gives 12. Text with no number at the start
        // falls back without a log line.
        char* end = nullptr;
        const double d = std::strtod(it->second.c_str(), &end);
        if (end == it->second.c_str() || std::isnan(d)) return fallback;
        // Infinity and values such as 1e39 stop here, before num() narrows the result to float.
        if (!(std::fabs(d) <= FLT_MAX)) {
            replaced(key, d, "is beyond any float", fallback);
            return fallback;
        }
        return d;
    };
    auto num = [&](const char* key, float fallback = 0) { return float(number(key, fallback)); };
    auto str = [&](const char* key) {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    };

    // The range is checked while the value is still a double, because converting something like
    // 1e12 to int would be undefined. -5 becomes 0, 20000 becomes 10000 and 12.7 becomes 12.
    if (const double max = number("maxParticles", 0); max < 0 || max > kMaxParticles) {
        c.maxParticles = max < 0 ? 0 : kMaxParticles;
        replaced("maxParticles", max, "is outside 0.." + std::to_string(kMaxParticles), c.maxParticles);
    } else {
        c.maxParticles = int(max);
    }
    c.duration = num("duration", -1);
    // The open bounds match what truncation to int yields: 1.5 counts as 1 and -0.5 as 0, while 2
    // is replaced.
    if (const double type = number("emitterType", 0); type > -1 && type < 2) {
        c.emitterType = int(type);
    } else {
        c.emitterType = 0;
        replaced("emitterType", type, "is neither 0 (gravity) nor 1 (radius)", 0);
    }
    c.life = num("particleLifespan"), c.lifeVar = num("particleLifespanVariance");
    c.angle = num("angle"), c.angleVar = num("angleVariance");
    c.speed = num("speed"), c.speedVar = num("speedVariance");
    c.gravity = {num("gravityx"), num("gravityy")};
    c.radialAccel = num("radialAcceleration"), c.radialAccelVar = num("radialAccelVariance");
    c.tangentialAccel = num("tangentialAcceleration"), c.tangentialAccelVar = num("tangentialAccelVariance");
    c.posVar = {num("sourcePositionVariancex"), num("sourcePositionVariancey")};
    c.startSize = num("startParticleSize"), c.startSizeVar = num("startParticleSizeVariance");
    // An end size of -1, also used when the key is absent, tells emitOne() to keep the start size
    // for the whole life.
    c.endSize = num("finishParticleSize", -1), c.endSizeVar = num("finishParticleSizeVariance");
    c.startSpin = num("rotationStart"), c.startSpinVar = num("rotationStartVariance");
    c.endSpin = num("rotationEnd"), c.endSpinVar = num("rotationEndVariance");
    const char* channels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int k = 0; k < 4; ++k) {
        // The current value is the fallback, so a missing channel keeps the struct's default:
        // opaque white at the start, transparent white at the end.
        c.startColor[k] = num(("startColor" + std::string(channels[k])).c_str(), c.startColor[k]);
        c.startColorVar[k] = num(("startColorVariance" + std::string(channels[k])).c_str());
        c.endColor[k] = num(("finishColor" + std::string(channels[k])).c_str(), c.endColor[k]);
        c.endColorVar[k] = num(("finishColorVariance" + std::string(channels[k])).c_str());
    }
    // A particle's life runs from the maximum radius to the minimum, so with ordinary values it
    // moves inwards.
    c.startRadius = num("maxRadius"), c.startRadiusVar = num("maxRadiusVariance");
    c.endRadius = num("minRadius"), c.endRadiusVar = num("minRadiusVariance");
    c.rotatePerSecond = num("rotatePerSecond"), c.rotatePerSecondVar = num("rotatePerSecondVariance");
    auto blendFactor = [&](const char* key, unsigned fallback) {
        const double f = number(key, fallback);
        if (knownBlendFactor(f)) return unsigned(f);
        replaced(key, f, "is not a known blend factor", fallback);
        return fallback;
    };
    c.blend = premultipliedBlend(blendFactor("blendFuncSource", gl::SRC_ALPHA),
                                 blendFactor("blendFuncDestination", gl::ONE_MINUS_SRC_ALPHA));

    const std::string data = str("textureImageData"), file = str("textureFileName");
    if (!data.empty()) {
        std::string why;
        c.texture = embeddedTexture(data, why);
        if (!c.texture)
            log("particle file %s: embedded texture: %s; using %s", path.c_str(), why.c_str(),
                file.empty() ? "a plain dot" : ("\"" + file + "\"").c_str());
    }
    // The order of preference is embedded data, then the named file, then the dot. A config that
    // parsed therefore has a texture.
    if (!c.texture && !file.empty()) c.texture = assets::image(file);
    if (!c.texture) c.texture = defaultTexture();
    return {};
}

// Parsed emitters by file content, so repeated bursts decode their texture once. The first
// usable file along the search path; null when there is none.
std::shared_ptr<const EmitterConfig> loadConfig(const std::string& name) {
    // The key is the whole text and not the path, so equal files in different places share one
    // entry, and a file whose content changed gets a new one. Entries stay for the life of the
    // program.
    static std::map<std::string, std::shared_ptr<const EmitterConfig>> cache;
    std::shared_ptr<const EmitterConfig> config;
    const std::string path = assets::resolve(name, [&](const std::string& p) -> std::string {
        std::vector<uint8_t> bytes;
        if (!readFileBytes(p, bytes)) return "cannot be read";
        std::string text(bytes.begin(), bytes.end());
        if (auto it = cache.find(text); it != cache.end()) {
            config = it->second;
            return {};
        }
        auto c = std::make_shared<EmitterConfig>();
        // A text is cached only after it parsed, so an unusable file is parsed and reported anew
        // on each request. Replaced values are logged only on the first parse.
        if (std::string what = parseConfig(text, p, *c); !what.empty()) return what;
        config = cache[std::move(text)] = c;
        return {};
    });
    return path.empty() ? nullptr : config;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

ParticleSystem::ParticleSystem() : rng_(kSeed) { setAnchorPoint({0.5f, 0.5f}); }

bool ParticleSystem::init() {
    scheduleUpdate();
    return true;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    ParticleSystem* p = createAutoreleased<ParticleSystem>();
    if (!p) return nullptr;
    p->file_ = plistFile;
    if (auto c = loadConfig(plistFile)) {
        // The copy gives this node its own settings, while the texture stays shared through its
        // pointer.
        p->config_ = *c;
        // The duration is held apart from the config so that setDuration() can override it.
        p->duration_ = c->duration;
        p->loaded_ = true;
        // The reservation is capped so that a file asking for 10000 particles does not claim all
        // that memory at once; the vector grows if they are really needed.
        p->particles_.reserve(size_t(std::min(c->maxParticles, 4096)));
    } else {
        log("missing asset: %s", plistFile.c_str());
    }
    return p;
}

// The generator yields 0..4294967295, so 0 maps to -1 and the largest value to exactly 1.
float ParticleSystem::random11() { return float(double(rng_()) / 4294967295.0 * 2.0 - 1.0); }

void ParticleSystem::emitOne(Vec2 origin) {
    const EmitterConfig& c = config_;
    Particle p{};
    p.timeLeft = std::max(0.0f, c.life + c.lifeVar * random11());
    // The deltas below divide by this floor instead of a possible zero. A particle with no time
    // left is removed later in the same update().
    const float life = std::max(p.timeLeft, 1e-6f);
    p.origin = origin;
    p.pos = {c.posVar.x * random11(), c.posVar.y * random11()};
    for (int k = 0; k < 4; ++k) {
        // Both ends are clamped before the rate is taken, so the fade runs between valid colours:
        // from 1 to 0 over 2 seconds is -0.5 per second.
        const float start = clamp01(c.startColor[k] + c.startColorVar[k] * random11());
        const float end = clamp01(c.endColor[k] + c.endColorVar[k] * random11());
        p.color[k] = start;
        p.deltaColor[k] = (end - start) / life;
    }
    const float startSize = std::max(0.0f, c.startSize + c.startSizeVar * random11());
    // Keeping the start size includes its random part, so the delta is exactly zero. This path
    // also draws one random number fewer.
    const float endSize = c.endSize == -1 ? startSize : std::max(0.0f, c.endSize + c.endSizeVar * random11());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) / life;
    const float startSpin = c.startSpin + c.startSpinVar * random11();
    const float endSpin = c.endSpin + c.endSpinVar * random11();
    p.spin = startSpin;
    p.deltaSpin = (endSpin - startSpin) / life;
    const float angle = c.angle + c.angleVar * random11();
    // In radius mode update() computes the position from angle and radius, which overwrites the
    // source offset drawn above before it is ever shown.
    if (c.emitterType == 1) {
        const float startRadius = c.startRadius + c.startRadiusVar * random11();
        const float endRadius = c.endRadius + c.endRadiusVar * random11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = angle;
        p.degreesPerSecond = c.rotatePerSecond + c.rotatePerSecondVar * random11();
    } else {
        const float speed = c.speed + c.speedVar * random11();
        const double a = angle * kDegToRad;
        p.dir = {float(std::cos(a) * speed), float(std::sin(a) * speed)};
        p.radialAccel = c.radialAccel + c.radialAccelVar * random11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * random11();
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    const EmitterConfig& c = config_;
    // Stopping ends only the emission; particles already alive go on below until their time is up.
    // New ones are advanced by the full dt in the same call.
    if (emitting()) {
        const int max = c.maxParticles;
        if (c.life > 0 && max > 0) {
            const double interval = double(c.life) / max;  // rate = maxParticles / lifespan
            // Time is saved up only while there is room, so a full system does not build up a
            // burst for later. With life 2 and 100 particles the interval is 0.02: a dt of 0.05
            // emits two and carries 0.01 over.
            if (liveCount() < max) emitCounter_ += dt;
            const Vec2 origin = nodeToWorldTransform().apply({0, 0});
            while (liveCount() < max && emitCounter_ > interval) {
                emitOne(origin);
                emitCounter_ -= interval;
            }
        }
        elapsed_ += dt;
        // The tolerance absorbs rounding in the summed frame times. A duration of 0 still lets the
        // first update emit, and a negative one never stops.
        if (duration_ >= 0 && elapsed_ + 1e-6 >= duration_) stopped_ = true;
    }

    for (Particle& p : particles_) {
        p.timeLeft -= dt;
        if (p.timeLeft <= 0) continue;
        if (c.emitterType == 1) {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            const double a = p.angle * kDegToRad;
            p.pos = {float(std::cos(a) * p.radius), float(std::sin(a) * p.radius)};
        } else {
            Vec2 radial;
            const float len = std::hypot(p.pos.x, p.pos.y);
            // A particle exactly on its origin has no outward direction, and the test avoids
            // dividing by zero.
            if (len > 0) radial = p.pos / len;
            // This is the outward direction turned by a quarter: (1,0) becomes (0,1), scaled by
            // the tangential acceleration.
            const Vec2 tangential{-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel};
            const Vec2 acc = radial * p.radialAccel + tangential + c.gravity;
            // Velocity changes before position, so the step uses the new velocity. From rest, an
            // acceleration of 10 and a dt of 0.1 give velocity 1 and a move of 0.1.
            p.dir += acc * dt;
            p.pos += p.dir * dt;
        }
        for (int k = 0; k < 4; ++k) p.color[k] += p.deltaColor[k] * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.spin += p.deltaSpin * dt;
    }
    // remove_if keeps the survivors in order, so older particles are still drawn before newer
    // ones.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.timeLeft <= 0; }),
                     particles_.end());
}

void ParticleSystem::draw(RenderContext& ctx, const Affine& world) {
    const Image* tex = config_.texture.get();
    if (particles_.empty() || !tex || tex->empty()) return;
    // Particles are kept in world space; `world` may place this node elsewhere (a canvas).
    const Affine toDraw = world * nodeToWorldTransform().inverse();
    // The translation is left out because the origin already supplies the place. Live particles
    // thus follow the node's present rotation and scale, but not its movement.
    const Affine linear{world.a, world.b, world.c, world.d, 0, 0};
    const double tw = tex->width, th = tex->height;
    const Color3 node = getColor();
    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        const Vec2 o = toDraw.apply(p.origin);
        // Read from the right: centre the texture on zero, scale it to the particle's size, spin
        // it, offset it, apply the node's linear part, and move it to the origin. Both sides are
        // scaled to p.size, so a texture that is not square is drawn square.
        const Affine t = Affine::translate(o.x, o.y) * linear * Affine::translate(p.pos.x, p.pos.y) *
                         Affine::rotateClockwise(p.spin) * Affine::scale(p.size / tw, p.size / th) *
                         Affine::translate(-tw / 2, -th / 2);
        // Clamping first keeps the product within a byte: 0.5 of 255 rounds to 128. Alpha is kept
        // out of the tint and goes into the opacity below.
        auto channel = [&](int k, uint8_t n) { return uint8_t(std::lround(clamp01(p.color[k]) * n)); };
        const Color3 col{channel(0, node.r), channel(1, node.g), channel(2, node.b)};
        const int opacity = int(std::lround(clamp01(p.color[3]) * getOpacity()));
        drawImage(ctx, *tex, t, false, col, opacity, config_.blend);
    }
}

}  // namespace engine
