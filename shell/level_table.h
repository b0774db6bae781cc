#pragma once
#include "engine/node.h"

namespace shell {
// A new scene of level 1..14, or null when there is no such level.
engine::Scene* createLevelScene(int level);
}
