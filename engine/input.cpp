/*
 * Keeps registered touch and key listeners in one process-wide state and hands incoming events to
 * those whose node is in the running scene. A dispatch collects and orders its listeners through
 * targets, then rechecks each with deliverable just before calling it, since an earlier handler
 * may have removed a node or changed the scene. Listeners are held by shared pointer, so one
 * removed in mid-dispatch stays in memory until that dispatch lets go of it.
 */
#include "engine/input.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "engine/node.h"
#include "engine/stage.h"

namespace engine::input {

namespace {
enum class Kind { AllAtOnce, OneByOne, Keyboard };

struct Listener {
    Node* owner;
    Kind kind;
    TouchAllAtOnceListener all;
    TouchOneByOneListener one;
    KeyboardListener keys;
    uint64_t seq;
    // Set on removal, because a dispatch in progress may still hold this listener after it has
    // left the list.
    bool dead = false;
    // Ids of touches whose onTouchBegan returned true; Moved, Ended and Cancelled reach a
    // one-by-one listener just for these.
    std::set<int> claimed;
};

struct State {
    std::vector<std::shared_ptr<Listener>> listeners;
    std::map<int, Touch> touches;
    bool enabled = true;
    uint64_t seq = 0;
};

State& st() {
    static State s;
    return s;
}

void add(std::shared_ptr<Listener> l) {
    l->seq = ++st().seq;
    st().listeners.push_back(std::move(l));
}

// Listeners of the running scene, front to back in drawing order; registration order within a node.
std::vector<std::shared_ptr<Listener>> targets(bool keys) {
    std::vector<std::shared_ptr<Listener>> out;
    Stage& stage = Stage::get();
    Scene* scene = stage.getRunningScene();
    if (!scene || scene->isFrozen() || stage.inTransition()) return out;
    std::vector<Node*> order;
    scene->collectInDrawOrder(order);
    // Owners are looked up by address, without reading through the pointer; a listener whose node
    // is outside the scene has no rank and drops out.
    std::map<const Node*, size_t> rank;
    for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
    for (auto& l : st().listeners)
        if (!l->dead && (l->kind == Kind::Keyboard) == keys && rank.count(l->owner)) out.push_back(l);
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
        size_t ra = rank[a->owner], rb = rank[b->owner];
        // A higher rank is drawn later and so lies in front: with a background at rank 1 and a
        // button at rank 2, the button hears the event first.
        if (ra != rb) return ra > rb;
        return a->seq < b->seq;
    });
    return out;
}

// dead must be tested first: removal also runs from the node's destructor, after which owner no
// longer points to a live node.
bool deliverable(const Listener& l) { return !l.dead && l.owner->isActive(); }
}  // namespace

void addListener(Node* owner, TouchAllAtOnceListener l) {
    auto p = std::make_shared<Listener>();
    p->owner = owner;
    p->kind = Kind::AllAtOnce;
    p->all = std::move(l);
    add(std::move(p));
}

void addListener(Node* owner, TouchOneByOneListener l) {
    auto p = std::make_shared<Listener>();
    p->owner = owner;
    p->kind = Kind::OneByOne;
    p->one = std::move(l);
    add(std::move(p));
}

void addListener(Node* owner, KeyboardListener l) {
    auto p = std::make_shared<Listener>();
    p->owner = owner;
    p->kind = Kind::Keyboard;
    p->keys = std::move(l);
    add(std::move(p));
}

void removeListenersFor(Node* owner) {
    auto& ls = st().listeners;
    for (auto& l : ls)
        if (l->owner == owner) l->dead = true;
    ls.erase(std::remove_if(ls.begin(), ls.end(), [](const auto& l) { return l->dead; }), ls.end());
}

void setEnabled(bool on) { st().enabled = on; }
bool isEnabled() { return st().enabled; }

void dispatchTouches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& points) {
    auto& s = st();
    // Touch state follows every event, delivered or not.
    std::vector<Touch*> list;
    // Handlers get pointers to these copies, valid until the dispatch returns, so erasing an ended
    // touch from the state does not affect them.
    std::vector<Touch> snapshot;
    for (auto& [id, p] : points) {
        Touch& t = s.touches[id];
        t.id = id;
        if (phase == TouchPhase::Began) {
            t.previous = p;
            t.startLocation = p;
        } else {
            // With Began at (10, 10) and then Moved to (15, 10), previous becomes (10, 10),
            // location (15, 10), and startLocation stays (10, 10).
            t.previous = t.location;
        }
        t.location = p;
        snapshot.push_back(t);
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        for (auto& [id, p] : points) s.touches.erase(id);
    // Pointers are taken once the snapshot is complete, since push_back could move its elements.
    for (auto& t : snapshot) list.push_back(&t);

    if (!s.enabled || list.empty()) return;

    for (auto& l : targets(false)) {
        if (!deliverable(*l)) continue;
        if (l->kind == Kind::AllAtOnce) {
            auto& h = l->all;
            switch (phase) {
                case TouchPhase::Began: if (h.onTouchesBegan) h.onTouchesBegan(list); break;
                case TouchPhase::Moved: if (h.onTouchesMoved) h.onTouchesMoved(list); break;
                case TouchPhase::Ended: if (h.onTouchesEnded) h.onTouchesEnded(list); break;
                case TouchPhase::Cancelled: if (h.onTouchesCancelled) h.onTouchesCancelled(list); break;
            }
            continue;
        }
        for (Touch* t : list) {
            if (!deliverable(*l)) break;
            auto& h = l->one;
            if (phase == TouchPhase::Began) {
                // Clears a claim left by an earlier touch with the same id, such as one that ended
                // while input was disabled.
                l->claimed.erase(t->id);
                if (h.onTouchBegan && h.onTouchBegan(t)) l->claimed.insert(t->id);
                continue;
            }
            if (!l->claimed.count(t->id)) continue;
            if (phase == TouchPhase::Moved) {
                if (h.onTouchMoved) h.onTouchMoved(t);
            } else {
                l->claimed.erase(t->id);
                auto& fn = phase == TouchPhase::Ended ? h.onTouchEnded : h.onTouchCancelled;
                if (fn) fn(t);
            }
        }
    }
}

void dispatchKey(int code, bool released) {
    if (!st().enabled) return;
    for (auto& l : targets(true)) {
        if (!deliverable(*l)) continue;
        auto& fn = released ? l->keys.onKeyReleased : l->keys.onKeyPressed;
        if (fn) fn(code);
    }
}

void clear() {
    st().listeners.clear();
    st().touches.clear();
    st().enabled = true;
}

}  // namespace engine::input
