/*
 * Animates nodes over time: the factory functions build timed, instant and composite actions, and
 * the `actions` list steps them. Factories return autoreleased objects; `actions::add` retains one
 * and starts it on its node, and `runPass` then steps it with the frame's time. A step returns a
 * negative number while the action still runs, or the unused time once it has finished, which
 * composites hand to the next child so that no time is lost. Stopping marks an entry dead, and
 * `compact` later releases it. Composites compare the node's action epoch after each child step,
 * because a callback may have stopped the node's actions.
 */
#include "engine/action.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/node.h"
#include "engine/sprite.h"

namespace engine {

// Resetting the clock here lets `Repeat` run the same object again.
void TimedAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
}

// The last update gets exactly 1, so the end value is reached whatever the frame length. With a
// duration of 0.5, 0.48 elapsed and a dt of 0.05, it returns 0.03 for the next action. The epsilon
// finishes an action that rounding left a hair short, and the max keeps that case from returning a
// negative, which would mean still running.
double TimedAction::step(double dt) {
    elapsed_ += dt;
    if (elapsed_ + kTimeEpsilon >= duration_) {
        update(1.0);
        return std::max(0.0, elapsed_ - duration_);
    }
    update(duration_ > 0 ? elapsed_ / duration_ : 1.0);
    return -1;
}

Animation* Animation::create(std::vector<std::string> frames, float delayPerFrame) {
    auto* a = new Animation(std::move(frames), delayPerFrame);
    a->autorelease();
    return a;
}

namespace {

// The autorelease pool frees an action that nobody keeps; whoever holds one past the pool's drain
// needs its own reference.
template <class T>
T* make(T* a) {
    a->autorelease();
    return a;
}

// Adds only the share gained since the last update to the node's current position, so moves
// running together add up instead of overwriting each other. With an offset of 100, going from
// 0.25 to 0.5 adds 25.
class MoveTo : public TimedAction {
public:
    MoveTo(double d, Vec2 p) : TimedAction(d), dest_(p) {}
    void start(Node* t) override {
        TimedAction::start(t);
        // Measured at start, not at creation, so a move later in a sequence sets out from where
        // the earlier ones left the node.
        offset_ = dest_ - t->getPosition();
        prev_ = 0;
    }

protected:
    void update(double p) override {
        Vec2 pos = target_->getPosition();
        double k = p - prev_;
        target_->setPosition(float(pos.x + offset_.x * k), float(pos.y + offset_.y * k));
        prev_ = p;
    }
    Vec2 dest_, offset_;
    double prev_ = 0;
};

class JumpTo : public TimedAction {
public:
    JumpTo(double d, Vec2 p, float h, int n) : TimedAction(d), dest_(p), height_(h), jumps_(n) {}
    void start(Node* t) override {
        TimedAction::start(t);
        offset_ = dest_ - t->getPosition();
        prev_ = 0;
    }

protected:
    // Height above the start at progress t: the straight line plus a parabola per jump that peaks
    // at `height_`. With 2 jumps, t = 0.25 gives f = 0.5 and the full height; at t = 1, f is 0, so
    // the arc vanishes and the node lands on the destination.
    double dy(double t) const {
        double f = std::fmod(t * jumps_, 1.0);
        return offset_.y * t + height_ * 4 * f * (1 - f);
    }
    void update(double p) override {
        Vec2 pos = target_->getPosition();
        target_->setPosition(float(pos.x + offset_.x * (p - prev_)), float(pos.y + dy(p) - dy(prev_)));
        prev_ = p;
    }
    Vec2 dest_, offset_;
    float height_;
    int jumps_;
    double prev_ = 0;
};

// Turns the shorter way round. From 350 to 10 the difference is -340, which becomes +20, so the
// node ends at 370 and not at 10.
class RotateTo : public TimedAction {
public:
    RotateTo(double d, float a) : TimedAction(d), dest_(a) {}
    void start(Node* t) override {
        TimedAction::start(t);
        start_ = std::fmod(double(t->getRotation()), 360.0);
        diff_ = dest_ - start_;
        if (diff_ > 180) diff_ -= 360;
        if (diff_ < -180) diff_ += 360;
    }

protected:
    void update(double p) override { target_->setRotation(float(start_ + diff_ * p)); }
    double dest_, start_ = 0, diff_ = 0;
};

// Each update sets the angle from the one at start, so rounding doesn't build up over frames. A
// repeated turn starts from the angle the last one reached.
class RotateBy : public TimedAction {
public:
    RotateBy(double d, float a) : TimedAction(d), by_(a) {}
    void start(Node* t) override {
        TimedAction::start(t);
        start_ = t->getRotation();
    }

protected:
    void update(double p) override { target_->setRotation(float(start_ + by_ * p)); }
    double by_, start_ = 0;
};

class ScaleTo : public TimedAction {
public:
    ScaleTo(double d, float sx, float sy) : TimedAction(d), dx_(sx), dy_(sy) {}
    void start(Node* t) override {
        TimedAction::start(t);
        sx_ = t->getScaleX();
        sy_ = t->getScaleY();
    }

protected:
    void update(double p) override {
        target_->setScale(float(sx_ + (dx_ - sx_) * p), float(sy_ + (dy_ - sy_) * p));
    }
    double dx_, dy_, sx_ = 1, sy_ = 1;
};

class FadeTo : public TimedAction {
public:
    FadeTo(double d, int o) : TimedAction(d), dest_(o) {}
    void start(Node* t) override {
        TimedAction::start(t);
        from_ = t->getOpacity();
    }

protected:
    void update(double p) override {
        // Rounds to the nearest whole opacity: halfway from 255 to 0 is 127.5, set as 128.
        target_->setOpacity(int(std::lround(from_ + (dest_ - from_) * p)));
    }
    int dest_, from_ = 255;
};

class TintTo : public TimedAction {
public:
    TintTo(double d, Color3 c) : TimedAction(d), dest_(c) {}
    void start(Node* t) override {
        TimedAction::start(t);
        from_ = t->getColor();
    }

protected:
    // Works in double so that a falling channel gives a negative difference: 200 to 100 at 0.25 is
    // 175.
    static uint8_t mix(uint8_t a, uint8_t b, double p) {
        return uint8_t(std::lround(a + (double(b) - a) * p));
    }
    void update(double p) override {
        target_->setColor({mix(from_.r, dest_.r, p), mix(from_.g, dest_.g, p), mix(from_.b, dest_.b, p)});
    }
    Color3 dest_, from_;
};

// Each blink hides the node for the first half of its slice and shows it for the second. Two
// blinks in 1 second make slices of 0.5: hidden to 0.25, visible to 0.5, then again. A count below
// 1 becomes 1, which keeps the slice division valid.
class Blink : public TimedAction {
public:
    Blink(double d, int n) : TimedAction(d), times_(n < 1 ? 1 : n) {}
    void start(Node* t) override {
        TimedAction::start(t);
        original_ = t->isVisible();
    }
    // Stopped in a hidden half, the node would otherwise stay invisible.
    void stop() override { target_->setVisible(original_); }

protected:
    void update(double p) override {
        if (p >= 1.0) {
            target_->setVisible(original_);
            return;
        }
        double slice = duration_ / times_;
        double m = std::fmod(p * duration_, slice);
        target_->setVisible(m + kTimeEpsilon >= slice / 2);
    }
    int times_;
    bool original_ = true;
};

class Delay : public TimedAction {
public:
    explicit Delay(double d) : TimedAction(d) {}

protected:
    void update(double) override {}
};

// Lasts the frame delay times the number of frames. Four frames of 0.1 take 0.4 seconds, and
// progress 0.5 picks index 2, the third frame. The last frame stays on at the end.
class Animate : public TimedAction {
public:
    explicit Animate(Animation* a)
        : TimedAction(double(a->delayPerFrame()) * double(a->frames().size())), anim_(a) {}
    void start(Node* t) override {
        TimedAction::start(t);
        // No frame has index -1, so a new run sets its first texture even if the last run ended on
        // the same one.
        shown_ = -1;
    }

protected:
    void update(double p) override {
        const auto& frames = anim_->frames();
        if (frames.empty()) return;
        int n = int(frames.size());
        int k = n - 1;
        if (p < 1.0) {
            double delay = anim_->delayPerFrame();
            k = delay > 0 ? int(std::floor(p * duration_ / delay + kTimeEpsilon)) : n - 1;
            k = std::clamp(k, 0, n - 1);
        }
        // Sets the texture only when the index changes; a target that isn't a `Sprite` is left as
        // it is.
        if (k != shown_) {
            shown_ = k;
            if (auto* s = dynamic_cast<Sprite*>(target_)) s->setTexture(frames[size_t(k)]);
        }
    }
    RefPtr<Animation> anim_;
    int shown_ = -1;
};

// Calls its function in one step and returns the whole dt, so instants in a sequence take no time
// and several can run in the same frame.
class Instant : public Action {
public:
    explicit Instant(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    double step(double dt) override {
        fn_(target_);
        return dt;
    }

private:
    std::function<void(Node*)> fn_;
};

// Base of composites: holds its children and notices a stop-all of its target.
class Composite : public Action {
public:
    // Null entries are dropped, so callers may pass optional actions as null.
    explicit Composite(std::vector<Action*> a) {
        for (Action* x : a)
            if (x) children_.emplace_back(x);
    }
    void start(Node* t) override {
        Action::start(t);
        epoch_ = t->actionEpoch();
    }

protected:
    // To be asked after each child step and before another child is started or stepped; otherwise
    // a stopped composite would carry on.
    bool stopped() const { return target_->actionEpoch() != epoch_; }
    std::vector<RefPtr<Action>> children_;
    unsigned epoch_ = 0;
};

class Sequence : public Composite {
public:
    using Composite::Composite;
    void start(Node* t) override {
        Composite::start(t);
        index_ = 0;
        if (!children_.empty()) children_[0]->start(t);
    }
    // Carries leftover time across children: with delays of 0.3 and 0.5 and a dt of 0.4, the first
    // returns 0.1 and the second starts and uses it at once.
    double step(double dt) override {
        if (children_.empty()) return dt;
        while (true) {
            double r = children_[index_]->step(dt);
            if (r < 0 || stopped()) return -1;
            if (++index_ >= children_.size()) return r;
            children_[index_]->start(target_);
            dt = r;
        }
    }
    void stop() override {
        // After the last child the index equals the size, and there is nothing left to stop.
        if (index_ < children_.size()) children_[index_]->stop();
    }
    double duration() const override {
        double d = 0;
        for (auto& c : children_) d += c->duration();
        return d;
    }

private:
    size_t index_ = 0;
};

class Parallel : public Composite {
public:
    using Composite::Composite;
    void start(Node* t) override {
        Composite::start(t);
        done_.assign(children_.size(), false);
        for (auto& c : children_) c->start(t);
    }
    // Finishes with its slowest child, so the smallest leftover counts. For children of 0.2 and
    // 0.5 and steps of 0.4, the first step finishes only one and returns -1; the second returns
    // 0.3.
    double step(double dt) override {
        double left = std::numeric_limits<double>::max();
        bool all = true;
        for (size_t i = 0; i < children_.size(); ++i) {
            if (done_[i]) continue;
            double r = children_[i]->step(dt);
            if (stopped()) return -1;
            if (r >= 0) {
                done_[i] = true;
                left = std::min(left, r);
            } else {
                all = false;
            }
        }
        if (!all) return -1;
        // Without children the minimum was never set, so the whole dt passes on.
        return left == std::numeric_limits<double>::max() ? dt : left;
    }
    void stop() override {
        for (size_t i = 0; i < children_.size(); ++i)
            if (!done_[i]) children_[i]->stop();
    }
    double duration() const override {
        double d = 0;
        for (auto& c : children_) d = std::max(d, c->duration());
        return d;
    }

private:
    std::vector<bool> done_;
};

class Repeat : public Composite {
public:
    Repeat(Action* a, int times) : Composite({a}), times_(times) {}
    void start(Node* t) override {
        Composite::start(t);
        count_ = 0;
        if (!children_.empty() && times_ != 0) children_[0]->start(t);
    }
    // A body of 0.25 with a dt of 0.6 runs twice and begins a third run with 0.1. The count is
    // tested before the restart, so the body isn't started once too often. A body without duration
    // would return the same leftover endlessly, which is why the loop leaves after one such run.
    double step(double dt) override {
        if (children_.empty() || (times_ >= 0 && count_ >= times_)) return dt;
        Action* body = children_[0].get();
        while (true) {
            double r = body->step(dt);
            if (r < 0 || stopped()) return -1;
            ++count_;
            if (times_ >= 0 && count_ >= times_) return r;
            body->start(target_);
            // A body that takes no time runs once a frame.
            if (body->duration() <= kTimeEpsilon) return -1;
            dt = r;
        }
    }
    void stop() override {
        if (!children_.empty()) children_[0]->stop();
    }
    double duration() const override {
        // Infinity also marks an endless body as one that takes time, for a `Repeat` around it.
        if (times_ < 0) return std::numeric_limits<double>::infinity();
        return children_.empty() ? 0 : children_[0]->duration() * times_;
    }

private:
    int times_;  // negative: forever
    int count_ = 0;
};

}  // namespace

Action* moveTo(float d, Vec2 p) { return make(new MoveTo(d, p)); }
Action* jumpTo(float d, Vec2 p, float h, int n) { return make(new JumpTo(d, p, h, n)); }
Action* rotateTo(float d, float deg) { return make(new RotateTo(d, deg)); }
Action* rotateBy(float d, float deg) { return make(new RotateBy(d, deg)); }
Action* scaleTo(float d, float s) { return make(new ScaleTo(d, s, s)); }
Action* scaleTo(float d, float sx, float sy) { return make(new ScaleTo(d, sx, sy)); }
Action* fadeTo(float d, int o) { return make(new FadeTo(d, o)); }
Action* fadeOut(float d) { return make(new FadeTo(d, 0)); }
Action* tintTo(float d, uint8_t r, uint8_t g, uint8_t b) { return make(new TintTo(d, {r, g, b})); }
Action* blink(float d, int times) { return make(new Blink(d, times)); }
Action* show() { return make(new Instant([](Node* n) { n->setVisible(true); })); }
Action* hide() { return make(new Instant([](Node* n) { n->setVisible(false); })); }
Action* delay(float d) { return make(new Delay(d)); }
Action* callFunc(std::function<void()> fn) {
    return make(new Instant([fn = std::move(fn)](Node*) { if (fn) fn(); }));
}
Action* sequence(std::vector<Action*> a) { return make(new Sequence(std::move(a))); }
Action* parallel(std::vector<Action*> a) { return make(new Parallel(std::move(a))); }
// A negative count becomes 0 here, since `Repeat` reads negative as forever.
Action* repeat(Action* a, int times) { return make(new Repeat(a, times < 0 ? 0 : times)); }
Action* repeatForever(Action* a) { return make(new Repeat(a, -1)); }
Action* animate(Animation* animation) { return make(new Animate(animation)); }

// ---- The action manager: one list in run order. Each node also keeps its own entries, so
// destroying a node costs its own action count, not the length of the list.
namespace actions {
// A dead entry stays in the list until `compact`. `target` is null once `removeAllFor` has cut it
// off, and `counted` makes sure the node's tally drops only once per entry.
struct Entry {
    Node* target;
    Action* action;
    bool dead;
    bool counted;
};
namespace {
std::vector<Entry*>& list() {
    static std::vector<Entry*> entries;
    return entries;
}
// While true, `stopAll` and `removeAllFor` leave compaction to the end of the pass, which still
// indexes the list.
bool inPass = false;
size_t deadCount = 0;

// Safe to repeat: an entry already dead isn't tallied twice.
void kill(Entry* e) {
    if (!e->dead) ++deadCount;
    e->dead = true;
}

void uncount(Entry& e) {
    if (e.counted && e.target) e.target->actionRemoved();
    e.counted = false;
}

// Moves the living entries down in place, which keeps the run order. The node forgets an entry
// before it is deleted, so it holds no dangling pointer.
void compact() {
    auto& l = list();
    size_t w = 0;
    for (size_t i = 0; i < l.size(); ++i) {
        Entry* e = l[i];
        if (e->dead) {
            uncount(*e);
            if (e->target) e->target->forgetActionEntry(e);
            e->action->release();
            delete e;
        } else {
            l[w++] = e;
        }
    }
    l.resize(w);
    deadCount = 0;
}
}  // namespace

void add(Node* target, Action* action) {
    action->retain();
    target->actionAdded();
    auto* e = new Entry{target, action, false, true};
    list().push_back(e);
    target->rememberActionEntry(e);
    action->start(target);
}

// The size is read once, so actions added by a callback wait for the next pass. Entries of
// inactive nodes are skipped without losing time, which pauses them.
void runPass(double dt) {
    auto& l = list();
    inPass = true;
    size_t n = l.size();
    for (size_t i = 0; i < n; ++i) {
        // Entries stay where they are during the pass (new ones are appended).
        Entry* e = l[i];
        if (e->dead || !e->target->isActive()) continue;
        Action* a = e->action;
        Node* t = e->target;
        unsigned epoch = t->actionEpoch();
        a->retain();
        double r = a->step(dt);
        // The dead flag is tested first, so `t` isn't read once `removeAllFor` has marked its
        // entries.
        if (r >= 0 && !e->dead && t->actionEpoch() == epoch) kill(e);
        a->release();
    }
    inPass = false;
    compact();
}

// Lowers the node's count at once, even during a pass, and lets each action undo its temporary
// state through `stop`.
void stopAll(Node* target) {
    const auto& mine = target->actionEntries();
    for (size_t i = 0; i < mine.size(); ++i) {
        Entry* e = mine[i];
        if (!e->dead) {
            kill(e);
            uncount(*e);
            e->action->stop();
        }
    }
    if (!inPass) compact();
}

// Calls no `stop` and clears the target, so a later compaction doesn't touch the node. Compaction
// walks the whole list, so it waits until over half is dead: with 1000 entries, at the 501st. That
// keeps removing many nodes in a row cheap.
void removeAllFor(Node* target) {
    for (Entry* e : target->actionEntries()) {
        kill(e);
        e->counted = false;
        e->target = nullptr;
    }
    target->clearActionEntries();
    // Released with the next compaction, which runs once the dead are half the list.
    if (!inPass && deadCount * 2 > list().size()) compact();
}

// Drops everything without calling `stop`; `compact` lowers the nodes' counts.
void clear() {
    for (Entry* e : list()) kill(e);
    compact();
}

// Dead entries still waiting for compaction are left out.
size_t count() { return list().size() - deadCount; }
}  // namespace actions

}  // namespace engine
