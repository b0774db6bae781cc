#pragma once
// Particle emitter read from the usual emitter plist: gravity and radius modes, free
// positioning (particles stay in the world where they were emitted), its own seeded random
// source. Updated in the scheduler pass.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace engine {

// The emitter settings of one plist file. Angles in degrees, colours 0..1.
struct EmitterConfig {
    int maxParticles = 0;
    float duration = -1;
    int emitterType = 0;  // 0 gravity, 1 radius
    float life = 0, lifeVar = 0;
    float angle = 0, angleVar = 0;
    float speed = 0, speedVar = 0;
    Vec2 gravity;
    float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    Vec2 posVar;
    float startSize = 0, startSizeVar = 0, endSize = -1, endSizeVar = 0;
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    float startColor[4] = {1, 1, 1, 1}, startColorVar[4] = {0, 0, 0, 0};
    float endColor[4] = {1, 1, 1, 0}, endColorVar[4] = {0, 0, 0, 0};
    float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    BlendFunc blend = kBlendNormal;
    std::shared_ptr<const Image> texture;
};

class ParticleSystem : public Node {
public:
    // Takes the first usable plist along the search path (each unusable one logs a line). With
    // none, the system emits nothing and logs "missing asset: NAME". Numbers out of range are
    // bounded (at most 10000 particles), each with a line naming the file.
    static ParticleSystem* create(const std::string& plistFile);
    const char* kind() const override { return "Particles"; }
    std::string dumpName() const override { return "\"" + file_ + "\""; }
    bool init() override;

    // -1: endless. Otherwise emit for that many seconds from the first update.
    void setDuration(float seconds) { duration_ = seconds; }
    float getDuration() const { return duration_; }
    const std::string& plistFile() const { return file_; }
    // Still emitting (a loaded file whose duration has not run out).
    bool emitting() const { return loaded_ && !stopped_; }
    int liveCount() const { return int(particles_.size()); }
    const EmitterConfig& config() const { return config_; }

    void update(float dt) override;
    void draw(RenderContext& ctx, const Affine& world) override;

public:
    ParticleSystem();

private:
    struct Particle {
        Vec2 origin;  // world position of the emitter at emission
        Vec2 pos;     // offset from the origin in the system's own units
        Vec2 dir;     // gravity mode: velocity
        float radialAccel, tangentialAccel;
        float angle, degreesPerSecond, radius, deltaRadius;  // radius mode
        float size, deltaSize, spin, deltaSpin;
        float color[4], deltaColor[4];
        float timeLeft;
    };
    float random11();  // uniform in [-1, 1]
    void emitOne(Vec2 origin);

    std::string file_;
    float duration_ = -1;
    EmitterConfig config_;
    bool loaded_ = false;
    bool stopped_ = false;
    double elapsed_ = 0;
    double emitCounter_ = 0;
    std::vector<Particle> particles_;
    std::mt19937 rng_;
};

}  // namespace engine
