/*
 * Builds the scene tree and works out from it the drawing order, the transforms and whether a node
 * is in the running scene. A parent holds a reference on each child and sorts its children lazily:
 * adding a child or changing a z order sets childrenDirty_, and getChildren sorts when next asked.
 * Actions, timed calls and input listeners are kept by their own modules and tied to a node, so
 * the destructor withdraws the node from them before it goes away.
 */
#include "engine/node.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/action.h"
#include "engine/assets.h"
#include "engine/input.h"
#include "engine/render.h"
#include "engine/scheduler.h"
#include "engine/stage.h"

namespace engine {

namespace {
uint64_t nextArrival = 1;
}

Node::Node() : arrival_(nextArrival++) {}

Node* Node::create() { return createAutoreleased<Node>(); }

Node::~Node() {
    if (!actionEntries_.empty()) actions::removeAllFor(this);
    if (everScheduled_) scheduler::removeAllFor(this);
    input::removeListenersFor(this);
    for (Node* c : children_) {
        // A child may outlive this node if something else retains it, so its parent link is
        // cleared before the release.
        c->parent_ = nullptr;
        c->release();
    }
}

void Node::addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0); }

void Node::addChild(Node* child, int zOrder) {
    // A child that already has a parent is left where it is; there is no implicit move.
    if (!child || child->parent_) return;
    child->retain();
    child->parent_ = this;
    child->zOrder_ = zOrder;
    child->arrival_ = nextArrival++;
    children_.push_back(child);
    childrenDirty_ = true;
}

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) return;
    child->tag_ = tag;
    addChild(child, zOrder);
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
        return a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    // Setting the same z changes nothing, so the node keeps its place among equals.
    if (z == zOrder_) return;
    zOrder_ = z;
    arrival_ = nextArrival++;  // latest arrival among its new equals
    if (parent_) parent_->childrenDirty_ = true;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

bool Node::isActive() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    const Scene* s = Stage::get().getRunningScene();
    return s && n == s && !s->isFrozen();
}

Affine Node::nodeToParentTransform() const {
    double ax = double(anchor_.x) * contentSize_.width, ay = double(anchor_.y) * contentSize_.height;
    double px = position_.x, py = position_.y;
    // Shifts the pivot so that the unscaled corner lands on position_: an 800x600 layer at (0, 0)
    // with a centre anchor and scale 0.5 keeps its centre at (400, 300), and its corner moves to
    // (200, 150).
    if (placedByCorner_) {
        px += ax;
        py += ay;
    }
    Affine t = Affine::translate(px, py);
    if (rotation_ != 0) t = t * Affine::rotateClockwise(rotation_);
    if (scaleX_ != 1 || scaleY_ != 1) t = t * Affine::scale(scaleX_, scaleY_);
    // Being rightmost, this applies first: the anchor moves to the origin, then scale, rotation
    // and placement follow.
    if (ax != 0 || ay != 0) t = t * Affine::translate(-ax, -ay);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return nodeToWorldTransform().inverse().apply(world);
}

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

Rect Node::getBoundingBox() const {
    Affine t = nodeToParentTransform();
    float w = contentSize_.width, h = contentSize_.height;
    // Rotation can make any corner the outermost, so all four are mapped: 100x40 content turned by
    // 90 degrees gives a 40x100 box.
    Vec2 c[4] = {t.apply({0, 0}), t.apply({w, 0}), t.apply({0, h}), t.apply({w, h})};
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const Vec2& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Action* Node::runAction(Action* action) {
    if (action) actions::add(this, action);
    return action;
}

void Node::forgetActionEntry(actions::Entry* e) {
    auto it = std::find(actionEntries_.begin(), actionEntries_.end(), e);
    if (it != actionEntries_.end()) actionEntries_.erase(it);
}

void Node::stopAllActions() {
    ++actionEpoch_;
    actions::stopAll(this);
}

void Node::scheduleUpdate() {
    updateScheduled_ = true;
    // Stays set after unscheduling, so the destructor still clears whatever the scheduler may hold
    // for this node.
    everScheduled_ = true;
    scheduler::setUpdate(this, true);
}

void Node::unscheduleUpdate() {
    updateScheduled_ = false;
    scheduler::setUpdate(this, false);
}

void Node::scheduleOnce(std::function<void()> fn, float delaySeconds, const std::string& key) {
    everScheduled_ = true;
    scheduler::scheduleOnce(this, std::move(fn), delaySeconds, key);
}

void Node::unscheduleAllCallbacks() {
    updateScheduled_ = false;
    scheduler::cancelAll(this);
}

void Node::visit(RenderContext& ctx, const Affine& parentWorld) {
    if (!visible_) return;
    if (assets::pixelsPending()) assets::awaitPixels();
    Affine world = parentWorld * nodeToParentTransform();
    const auto& kids = getChildren();
    size_t i = 0;
    // The list is sorted by z, so one index splits it: negative children draw behind this node,
    // the rest in front.
    for (; i < kids.size() && kids[i]->zOrder_ < 0; ++i) kids[i]->visit(ctx, world);
    draw(ctx, world);
    for (; i < kids.size(); ++i) kids[i]->visit(ctx, world);
}

// Must walk in the same order as visit, because input ranks listeners by it; hidden nodes are
// included, as visible_ is not tested.
void Node::collectInDrawOrder(std::vector<Node*>& out) {
    const auto& kids = getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->zOrder_ < 0; ++i) kids[i]->collectInDrawOrder(out);
    out.push_back(this);
    for (; i < kids.size(); ++i) kids[i]->collectInDrawOrder(out);
}

Layer::Layer() {
    placedByCorner_ = true;
    setAnchorPoint({0.5f, 0.5f});
}

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    setContentSize(Stage::get().getWinSize());
    return true;
}

Scene::Scene() {
    placedByCorner_ = true;
    setAnchorPoint({0.5f, 0.5f});
}

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    setContentSize(Stage::get().getWinSize());
    return true;
}

std::string format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char buf[1024];
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return {};
    // vsnprintf returns the length without the terminator, so 1023 characters fit in buf and 1024
    // need the second pass.
    if (size_t(n) < sizeof buf) return std::string(buf, size_t(n));
    std::string s(size_t(n) + 1, '\0');
    // The first pass consumed the argument list, so it has to be started again.
    va_start(ap, fmt);
    vsnprintf(s.data(), s.size(), fmt, ap);
    va_end(ap);
    s.resize(size_t(n));
    return s;
}

}  // namespace engine
