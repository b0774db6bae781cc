#pragma once
// Scene-graph nodes: properties, children in draw order, transforms, boxes, actions and scheduling.
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Action;
class Scene;
namespace actions {
struct Entry;
}
struct RenderContext;

class Node : public Ref {
public:
    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;

    // Class name shown by the headless dump; game classes return their own.
    virtual const char* kind() const { return "Node"; }
    // Optional "name=value ..." state line for the dump (levels: step=, holding=, ...).
    virtual std::string stateLine() const { return {}; }
    // What the dump shows after the kind: a sprite's image, a label's text, a plist (quoted).
    virtual std::string dumpName() const { return {}; }

    // Tree. A parent retains its children.
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    void addChild(Node* child, int zOrder, int tag);
    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const;  // in draw order (z, then arrival)
    Node* getChildByTag(int tag) const;
    Scene* getScene() const;  // the root, when it is a scene

    // Properties.
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPoint() const { return anchor_; }
    void setContentSize(Size s) { contentSize_ = s; }
    Size getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float deg) { rotation_ = deg; }  // clockwise
    float getRotation() const { return rotation_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    void setOpacity(int o) { opacity_ = uint8_t(o < 0 ? 0 : (o > 255 ? 255 : o)); }
    int getOpacity() const { return opacity_; }
    void setColor(Color3 c) { color_ = c; }
    Color3 getColor() const { return color_; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return zOrder_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }

    // Transforms and geometry.
    virtual Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // Content rectangle through the node-to-parent transform, in the parent's space.
    Rect getBoundingBox() const;

    // Actions.
    Action* runAction(Action* action);
    void stopAllActions();
    int getNumberOfRunningActions() const { return runningActions_; }

    // Scheduling: per-frame update and one-shot calls keyed by name.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const { return updateScheduled_; }
    void scheduleOnce(std::function<void()> fn, float delaySeconds, const std::string& key);
    void unscheduleAllCallbacks();
    virtual void update(float /*dt*/) {}

    // True while the node is in the running scene (not frozen by a transition).
    bool isActive() const;

    // Drawing: visible nodes draw themselves between their negative and other children.
    void visit(RenderContext& ctx, const Affine& parentWorld);
    virtual void draw(RenderContext& /*ctx*/, const Affine& /*world*/) {}

    // Front-to-back helpers for input routing: nodes in draw order.
    void collectInDrawOrder(std::vector<Node*>& out);

    // Internal bookkeeping for the action manager.
    void actionAdded() { ++runningActions_; }
    void actionRemoved() { --runningActions_; }
    const std::vector<actions::Entry*>& actionEntries() const { return actionEntries_; }
    void rememberActionEntry(actions::Entry* e) { actionEntries_.push_back(e); }
    void forgetActionEntry(actions::Entry* e);
    void clearActionEntries() { actionEntries_.clear(); }
    unsigned actionEpoch() const { return actionEpoch_; }

public:
    Node();

protected:
    // Layers and scenes are placed by their lower-left corner but pivot about their centre.
    bool placedByCorner_ = false;

private:
    void sortChildren() const;

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    Vec2 position_;
    Vec2 anchor_{0, 0};
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3 color_;
    int zOrder_ = 0;
    int tag_ = -1;
    uint64_t arrival_ = 0;
    int runningActions_ = 0;
    std::vector<actions::Entry*> actionEntries_;  // in run order, until compacted away
    bool everScheduled_ = false;
    unsigned actionEpoch_ = 0;
    bool updateScheduled_ = false;

    friend class Sprite;
};

// Window-sized group node: positioned by its lower-left corner, scaled and rotated about its centre.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* kind() const override { return "Layer"; }

public:
    Layer();

protected:
};

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* kind() const override { return "Scene"; }
    // A frozen scene runs no actions or calls and gets no input (outgoing scene of a fade).
    bool isFrozen() const { return frozen_; }
    void setFrozen(bool f) { frozen_ = f; }

public:
    Scene();

protected:

private:
    bool frozen_ = false;
};

// Formatted string, printf-style.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
