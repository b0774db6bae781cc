/*
 * Keeps a list of nodes to update each frame and a list of delayed one-shot calls, both in one
 * shared state. Removal during a pass only marks entries, and runPass compacts both lists once its
 * loops are done. beginFrame must advance the frame counter before each runPass, since a call
 * gathers time only in frames later than its own.
 */
#include "engine/scheduler.h"

#include <algorithm>
#include <vector>

#include "engine/action.h"
#include "engine/node.h"

namespace engine::scheduler {

namespace {
struct OneShot {
    Node* node;
    std::string key;
    std::function<void()> fn;
    double delay;
    double elapsed;
    uint64_t seq;
    uint64_t pass;  // the frame counter when scheduled; counts only in later frames
    bool dead;
};

struct State {
    std::vector<Node*> updates;
    std::vector<OneShot> calls;
    uint64_t seq = 0;
    uint64_t pass = 0;
};

State& st() {
    static State s;
    return s;
}
}  // namespace

void setUpdate(Node* node, bool on) {
    auto& u = st().updates;
    auto it = std::find(u.begin(), u.end(), node);
    if (on && it == u.end()) u.push_back(node);
    // The slot is nulled, not erased, so the indices runPass is walking stay valid when a node
    // unregisters during an update.
    if (!on && it != u.end()) *it = nullptr;
}

void scheduleOnce(Node* node, std::function<void()> fn, double delay, const std::string& key) {
    auto& s = st();
    for (auto& c : s.calls)
        if (!c.dead && c.node == node && c.key == key) c.dead = true;  // replaced
    s.calls.push_back({node, key, std::move(fn), delay, 0, ++s.seq, s.pass, false});
}

void cancelAll(Node* node) {
    setUpdate(node, false);
    for (auto& c : st().calls)
        if (c.node == node) c.dead = true;
}

void removeAllFor(Node* node) { cancelAll(node); }

bool isPending(const Node* node, const std::string& key) {
    for (auto& c : st().calls)
        if (!c.dead && c.node == node && c.key == key) return true;
    return false;
}

void beginFrame() { ++st().pass; }

void runPass(double dt) {
    auto& s = st();
    // Per-frame updates of nodes registered before the pass.
    size_t n = s.updates.size();
    for (size_t i = 0; i < n; ++i) {
        Node* node = s.updates[i];
        if (node && node->isActive()) node->update(float(dt));
    }
    s.updates.erase(std::remove(s.updates.begin(), s.updates.end(), nullptr), s.updates.end());

    // One-shots scheduled before this pass accumulate time; the due ones fire.
    std::vector<size_t> due;
    for (size_t i = 0; i < s.calls.size(); ++i) {
        auto& c = s.calls[i];
        // A call made in frame 5 is passed over while the counter is 5 and first gains time in
        // frame 6. Testing dead first keeps a cancelled call's node pointer from being followed.
        // Inactive nodes' calls keep their elapsed time.
        if (c.dead || c.pass >= s.pass || !c.node->isActive()) continue;
        c.elapsed += dt;
        if (c.elapsed + kTimeEpsilon >= c.delay) due.push_back(i);
    }
    // Sorts by overshoot: with 1.0 elapsed on both, delays 0.7 and 0.9 overshoot by 0.3 and 0.1,
    // so the 0.7 call goes first.
    std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        double oa = s.calls[a].elapsed - s.calls[a].delay, ob = s.calls[b].elapsed - s.calls[b].delay;
        if (std::abs(oa - ob) > kTimeEpsilon) return oa > ob;  // due earlier first
        return s.calls[a].seq < s.calls[b].seq;
    });
    std::vector<uint64_t> dueSeq;
    for (size_t i : due) dueSeq.push_back(s.calls[i].seq);
    for (uint64_t q : dueSeq) {
        // Index by sequence: earlier calls may have scheduled or cancelled others.
        auto it = std::find_if(s.calls.begin(), s.calls.end(), [&](const OneShot& c) { return c.seq == q; });
        if (it == s.calls.end() || it->dead) continue;
        // Marked dead and moved out before it runs, because the callback may reuse the same key or
        // grow the vector and so move this entry.
        it->dead = true;
        auto fn = std::move(it->fn);
        if (fn) fn();
    }
    s.calls.erase(std::remove_if(s.calls.begin(), s.calls.end(), [](const OneShot& c) { return c.dead; }),
                  s.calls.end());
}

void clear() {
    st().updates.clear();
    st().calls.clear();
}

}  // namespace engine::scheduler
