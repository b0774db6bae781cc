#pragma once
// The frame shared by the fourteen level scenes: listeners, layout factors, the settings
// overlay, the event switch, the back key, the touch log and the screenshot family.
#include <string>

#include "engine/input.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "shell/layout.h"
#include "shell/screen.h"

namespace engine {
class RenderCanvas;
}
class SettingPanel;

// Where a level's initialiser differs from the standard order.
enum class InitOrder {
    Standard,            // keys, layout, touches, update, overlay, TouchOn
    TouchOnFirst,        // TouchOn before the overlay
    OverlayBeforeTouch,  // the overlay between the layout factors and the touch listener
    OverlayFirst,        // the overlay right after the layer's own initialisation
};

enum class TouchLog {
    PlainAfter,   // "Vec2(...)" after the level's handling
    PlainBefore,  // "Vec2(...)" before it
    FormPosi,     // "form_posi[%d]=Vec2(...);" counting from 1
    Baby,         // "baby[%d]=Vec2(...);" counting from 3
};

struct LevelTraits {
    int number;              // 1..14
    const char* className;
    const char* background;  // the image that sizes the screenshot canvas
    InitOrder order = InitOrder::Standard;
    TouchLog log = TouchLog::PlainAfter;
};

// The frame's fixed table of the fourteen levels.
const LevelTraits& levelTraits(int number);

class LevelView : public engine::Layer {
public:
    explicit LevelView(int levelNumber) : traits_(levelTraits(levelNumber)) {}
    bool init() final;
    const char* kind() const override { return traits_.className; }
    int levelNumber() const { return traits_.number; }

    void update(float dt) override;
    void onTouchesBegan(const engine::TouchList& touches);
    void onTouchesMoved(const engine::TouchList& touches);
    void onTouchesEnded(const engine::TouchList& touches);
    void onKeyReleased(int keyCode);

    static void TouchOn();
    static void TouchOff();

    // Screenshot family.
    void click_Charecter_pic();
    void Screenshot_saved(engine::RenderCanvas* canvas, const std::string& fullPath);
    void Open_shareUrPhotos();
    void SaveImageAndroidJNI(bool flag);

    engine::Sprite* backgroundSprite() const { return background_; }
    SettingPanel* overlay() const { return overlay_; }

protected:
    // The level's own content and its counters, after the frame steps.
    virtual void buildContent() = 0;
    // The level's handling of the first touch, in the layer's node space.
    virtual void touchBegan(engine::Vec2) {}
    virtual void touchMoved(engine::Vec2) {}
    virtual void touchEnded(engine::Vec2) {}
    // Key code 6; by default back to the level-select screen.
    virtual void onBackKey();

    // The standard background: the level's image at the window centre, scaled to the window.
    engine::Sprite* addBackground(int z = 0);
    void setBackgroundSprite(engine::Sprite* s) { background_ = s; }

    engine::Vec2 P(float x, float y) const { return {POSX * x, POSY * y}; }
    engine::Vec2 P(engine::Vec2 d) const { return P(d.x, d.y); }
    engine::Sprite* addSprite(const std::string& image, float x, float y, int z = 0) {
        return shell::addSprite(this, image, P(x, y), z);
    }
    // Adds a layout table (shell/layout.h) of this level to `parent`.
    template <class V, size_t N>
    void lay(const shell::Placement<V> (&rows)[N], engine::Node* parent) {
        shell::lay(static_cast<V&>(*this), rows, parent, {POSX, POSY});
    }

    engine::Size winSize;
    float POSX = 1, POSY = 1, scaleAvg = 1;

private:
    void addOverlay();
    void logTouchEnd(engine::Vec2 p);

    const LevelTraits& traits_;
    engine::Sprite* background_ = nullptr;
    SettingPanel* overlay_ = nullptr;
    engine::RenderCanvas* renderCanvas_ = nullptr;
    int logCounter_ = 0;
};

// createScene()/create() for a level class.
template <class T>
T* createLevel() { return engine::createAutoreleased<T>(); }
template <class T>
engine::Scene* createLevelSceneOf() { return shell::sceneWith(createLevel<T>()); }
