#include "engine/ref.h"

#include <cassert>

namespace engine {

namespace {
std::vector<Ref*>& poolObjects() {
    static std::vector<Ref*> objects;
    return objects;
}
}  // namespace

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    pool::add(this);
    return this;
}

namespace pool {
void add(Ref* r) { poolObjects().push_back(r); }

void drain() {
    // Releasing may destroy objects that autorelease others; loop until empty.
    auto& objs = poolObjects();
    while (!objs.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objs);
        for (Ref* r : batch) r->release();
    }
}

size_t pending() { return poolObjects().size(); }
}  // namespace pool

}  // namespace engine
