#pragma once
// Particle system from an emitter plist (interface stand-in until the particles land).
#include <string>

#include "engine/node.h"

namespace engine {

class ParticleSystem : public Node {
public:
    static ParticleSystem* create(const std::string& plistFile);
    const char* kind() const override { return "Particles"; }
    void setDuration(float seconds) { duration_ = seconds; }
    const std::string& plistFile() const { return file_; }

private:
    std::string file_;
    float duration_ = -1;
};

}  // namespace engine
