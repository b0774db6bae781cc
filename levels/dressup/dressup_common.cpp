/*
 * Builds numbered thumbnails into 1-based arrays and finds the one under a touch, so that 0 is
 * free to mean no hit.
 */
#include "levels/dressup/dressup_common.h"

#include "shell/idioms.h"
#include "shell/screen.h"

using namespace engine;

namespace dressup {

// `places` and `slots` need room for table.size() + 1 entries: table[0] lands at index 1 and entry
// 0 stays untouched.
void addNumbered(Node* parent, const char* fileFormat, std::span<const Vec2> table, Vec2* places, Sprite** slots,
                 int z, Vec2 factors) {
    const int count = int(table.size());
    for (int k = 1; k <= count; ++k) places[k] = table[size_t(k - 1)];
    for (int k = 1; k <= count; ++k) {
        Vec2 at{places[k].x * factors.x, places[k].y * factors.y};
        slots[k] = shell::addSprite(parent, format(fileFormat, k), at, z);
    }
}

int firstHit(Sprite* const* slots, int count, Vec2 p) {
    for (int k = 1; k <= count; ++k)
        if (idiom::tapHits(slots[k], p)) return k;
    return 0;
}

void playClick() { shell::playEffect(kThumbClick); }

}  // namespace dressup
