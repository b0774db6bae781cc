#include "shell/level_table.h"

namespace shell {

engine::Scene* createLevelScene(int level) {
    (void)level;
    return nullptr;
}

}  // namespace shell
