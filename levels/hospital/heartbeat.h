#pragma once
// Listening to a heart with the stethoscope (levels 8 and 14): the stethoscope target, the hit
// rule and the heartbeat run. The level owns the sprites and supplies its values; its own extras
// (hint hand, z-orders, closing) go in as closures.
#include <functional>
#include <vector>

#include "engine/action.h"
#include "engine/sprite.h"

namespace heartbeat {

// Frames 2 to 9 of "heart_animation%d.png", 0.3 s each; the finish comes at 2.4 s.
inline constexpr int kFirstFrame = 2, kLastFrame = 9;
inline constexpr float kFrameDelay = 0.3f;
inline constexpr float kRunTime = (kLastFrame - kFirstFrame + 1) * kFrameDelay;

// The level's sprites and state that every listening step uses.
struct Kit {
    engine::Sprite* heart = nullptr;   // "heart_animation1.png", hidden
    engine::Sprite* target = nullptr;  // "pink_circle.png", hidden
    engine::Sprite* hitBox = nullptr;  // stands for the stethoscope's working point
    int* step = nullptr;               // the level's step counter
    engine::Vec2 layout{1, 1};         // POSX, POSY
};

// One listening step's values: design coordinates, the offset raw.
struct Values {
    const char* useImage;         // while held
    engine::Vec2 targetPlace;     // where the target is shown at the pick
    engine::Vec2 hitOffset;       // hit box = touch point + offset
    engine::Vec2 listeningPlace;  // where the stethoscope rests while the heart beats
    const char* restImage;        // image and place after the finish
    engine::Vec2 restPlace;
    int nextStep;                 // the step counter after the finish, from the step of the hit
};

// The level's extras around the common run.
struct Extras {
    std::function<void()> withFirstFrame;  // in the call that shows frame 2
    std::function<void()> afterFinish;     // after the common finish
    std::vector<engine::Action*> then;     // appended to the run after the finish
};

// Pick: the target shown at its place, the stethoscope in its in-use image.
void pick(const Kit& kit, engine::Sprite* stethoscope, const Values& v);

// Drag: the stethoscope at the touch point, the hit box at the touch point + offset.
void follow(const Kit& kit, engine::Sprite* stethoscope, engine::Vec2 touch, const Values& v);

// The hit rule: the hit box meets the target; touching edges count, visibility does not.
bool hits(const Kit& kit);

// On a hit: the stethoscope to the listening place and the heart runs
// sequence [show; frame 2; wait 0.3 s; ... frame 9; wait 0.3 s; call: finish; then...].
// The finish hides target and heart, gives the stethoscope its rest image and place and the
// used marker, and sets the next step (and runs afterFinish) only from the step of the hit.
void listen(const Kit& kit, engine::Sprite* stethoscope, const Values& v, Extras extras = {});

}  // namespace heartbeat
