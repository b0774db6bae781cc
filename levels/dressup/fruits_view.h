#pragma once
// Level 9, the fruit face pack: eleven guided steps (the jar, the mixture, tool 3, three fruits,
// the music tool, the tattoo panel and the tattoo), then sprays on the tattoo for ever.
#include <array>
#include <optional>
#include <string>

#include "engine/action.h"
#include "engine/ref.h"
#include "shell/idioms.h"
#include "shell/level_frame.h"

class FruitsView : public LevelView {
public:
    FruitsView() : LevelView(9) {}
    static engine::Scene* createScene() { return createLevelSceneOf<FruitsView>(); }
    static FruitsView* create() { return createLevel<FruitsView>(); }

    // "step=N holding=0|1 praise=0|1 tattoo=N spray=N"
    std::string stateLine() const override;

    // Stops the hint hand and hides it.
    void hand();
    // A praise sound, at most one in 2.0 s.
    void Sound_Rendom();
    void sound_True();

    engine::Layer* tattooPanel() const { return tattooPanel_; }

protected:
    void buildContent() override;
    void touchBegan(engine::Vec2 t) override;
    void touchMoved(engine::Vec2 t) override;
    void touchEnded(engine::Vec2 t) override;

private:
    // Sprites of a numbered set, 1-based (entry 0 unused).
    using Set = std::array<engine::Sprite*, 7>;
    // Layout: (POSX, POSY); Hand: 0.7; Thumb: 0.9 x the scale average.
    enum class Scaling { Layout, One, Zero, Hand, Thumb };
    enum class Parent { Level, Jar, Panel };

    // One row of the layout: a single sprite, or a numbered set from an image pattern and its
    // 1-based slot table. Places are design coordinates unless raw.
    struct Placement {
        engine::Sprite* FruitsView::*sprite = nullptr;
        engine::Layer* FruitsView::*layer = nullptr;
        Set FruitsView::*set = nullptr;
        int count = 0;
        const engine::Vec2* slots = nullptr;
        const char* image = "";
        engine::Vec2 place;
        bool raw = false;
        int z = 0;
        Scaling scale = Scaling::Layout;
        bool shown = true;
        Parent parent = Parent::Level;
    };

    // A fruit step: which fruit, and where its chain hands over.
    struct FruitStep {
        int step;
        int fruit;
        bool movesTarget;  // the pick puts the drop target in place
        engine::Vec2 endA, endB;
        int next;
    };

    void lay(const Placement& row);
    void put(engine::Node* n, const Placement& row, engine::Vec2 place) const;
    engine::Node* parentOf(Parent p) const;

    // The hint-hand re-aim with this level's times (0.3 s, 0.3 s, pause 0.3 s).
    void aim(engine::Vec2 a, engine::Vec2 b, std::optional<float> rotation = std::nullopt);
    // Sets the step counter from a chain's closing call, unless play has already gone past it
    // (a second chain on the same item ends later than the first). Returns whether it did.
    bool moveOn(int next);

    const FruitStep* fruitStep() const;

    // Step 5: tool 5 fills the jar.
    void pickTool5();
    void dropTool5();
    // Step 2: the jar is shaken.
    void shakeJar();
    // Step 3: the mixture onto tool 3.
    void dropMixture();
    // Step 4: tool 3 onto the face.
    void dropTool3();
    // Steps 6 to 8: a fruit onto the face, sliced.
    void pickFruit(const FruitStep& f);
    void dropFruit(const FruitStep& f);
    // Step 9: the music tool.
    void dropTool2();
    // Step 10: the tattoo panel slides up.
    void openPanel();
    // Step 11: tattoos and the confirm button.
    void chooseTattoo(engine::Vec2 t);
    void tattooTapped(engine::Vec2 t);
    // Step 12: the sprays.
    void pickSpray(engine::Vec2 t);
    void dropSpray(engine::Vec2 t);

    static const Placement kLayout[];
    static const FruitStep kFruitSteps[];
    static const engine::Vec2 kToolHome[15 + 1];
    static const engine::Vec2 kBodyPlace[15 + 1];
    static const engine::Vec2 kFruitHome[7 + 1];
    static const engine::Vec2 kThumbSlot[11 + 1];

    int step_ = 5;
    uint8_t holding_ = 0;
    uint8_t praiseLock_ = 0;
    int chosenTattoo_ = 0;
    int chosenSpray_ = 0;
    engine::RefPtr<engine::Animation> shakeAnim_;
    engine::RefPtr<engine::Animation> stirAnim_;

    engine::Sprite* hand_ = nullptr;  // the hint hand
    Set bodies_{};
    engine::Sprite* dropTarget_ = nullptr;
    engine::Sprite* mixingTarget_ = nullptr;
    Set tools_{};  // tool 4 is the jar
    engine::Sprite* jarTop_ = nullptr;
    engine::Sprite* jarFill_ = nullptr;
    engine::Sprite* jarLid_ = nullptr;
    Set fruits_{};
    engine::Sprite* bowlRim_ = nullptr;
    engine::Sprite* mixture_ = nullptr;
    engine::Sprite* musicNote_ = nullptr;
    engine::Sprite* tattoo_ = nullptr;  // the tattoo overlay
    engine::Layer* tattooPanel_ = nullptr;
    engine::Sprite* panelImage_ = nullptr;
    engine::Sprite* confirm_ = nullptr;
    Set thumbs_{};  // tattoo thumbnails, later the spray thumbnails
};
