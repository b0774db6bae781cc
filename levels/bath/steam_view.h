#pragma once
// Level 3, the steam spa: the grill, a stone on it, a bottle poured, the jug emptied at the grill
// (a clock runs and sweat drops appear), the drops wiped off with a towel; bottle, jug and towel
// a second time; then four creams that a hand rubs in.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/ref.h"
#include "shell/idioms.h"
#include "shell/level_frame.h"

class SteamView : public LevelView {
public:
    SteamView() : LevelView(3) {}
    static engine::Scene* createScene() { return createLevelSceneOf<SteamView>(); }
    static SteamView* create() { return createLevel<SteamView>(); }

    // "step=N holding=0|1 jug=0|1 towel=0|1 bottle=N rub=N"
    std::string stateLine() const override;

    void bottleAnimation1();
    void bottleAnimation2();
    void jugAnim();
    void clockAnimation();
    void dropAppear();

    engine::Layer* stonesPanel() const { return stonesPanel_; }
    engine::Layer* bottlesPanel() const { return bottlesPanel_; }

protected:
    void buildContent() override;
    void touchBegan(engine::Vec2 t) override;
    void touchMoved(engine::Vec2 t) override;
    void touchEnded(engine::Vec2 t) override;

private:
    using Sprites = std::vector<engine::Sprite*>;  // 1-based: entry 0 unused

    // One row of a layout table. A row with a group fills entries 1..count of that member from
    // "%d" in the image and the 1-based places.
    struct Placement {
        const char* image;
        engine::Vec2 place;
        int z;
        float scale;
        bool shown;
        engine::Sprite* SteamView::*sprite = nullptr;
        Sprites SteamView::*group = nullptr;
        const engine::Vec2* places = nullptr;
        int count = 0;
    };
    // The hint hand's re-aim; in this level always 0.2 s there and back with a 0.3 s pause.
    struct Aim {
        float rotation;
        engine::Vec2 a, b;
        float wait = 0;
    };
    // One circle tap of the creams.
    struct CreamTap {
        int cream;
        engine::Vec2 tubeTo, circleTo;
    };

    void lay(std::span<const Placement> rows, engine::Node* parent);
    void aim(const Aim& v);
    void aimUnflipped(engine::Vec2 a, engine::Vec2 b);  // the towel's hint, rotation unchanged

    void tapGrill();
    void tapStoneButton();
    void chooseStone(int k);
    void tapBottleButton();
    void chooseBottle(int k);
    void pour(int nextStep);  // the chosen bottle's pour; its end moves the step on
    void pickJug();
    void dragJug(engine::Vec2 t);
    void releaseJug();
    void pickTowel();
    void rubTowel(engine::Vec2 t);
    void towelDone();
    void releaseTowel();
    void tapTube();
    void tapCircle(const CreamTap& c);
    void finishCreams();

    static const Placement kLayout[];
    static const Placement kStonesPanel[];
    static const Placement kBottlesPanel[];
    static const CreamTap kCreamTaps[];
    static constexpr engine::Vec2 kBottlePlaces[5] = {{}, {402, 91}, {527, 91}, {652, 91}};
    static constexpr engine::Vec2 kStonePlaces[5] = {{}, {399, 97}, {536, 97}, {656, 97}};
    static constexpr engine::Vec2 kGrillSlots[5] = {{}, {847, 58}, {847, 58}, {847, 58}};
    static constexpr engine::Vec2 kCreamPlaces[5] = {{}, {303, 515}, {413, 517}, {487, 339}, {509, 206}};
    static constexpr int kDrops = 32;
    static constexpr engine::Vec2 kDropPlaces[40] = {
        {},          {347, 534}, {297, 510}, {301, 472}, {317, 444}, {344, 460}, {378, 473}, {405, 523},
        {417, 494},  {342, 546}, {472, 353}, {485, 316}, {478, 301}, {495, 293}, {500, 265}, {488, 256},
        {503, 231},  {521, 224}, {521, 200}, {528, 173}, {548, 165}, {461, 187}, {459, 215}, {450, 233},
        {462, 263},  {475, 251}, {514, 356}, {501, 374}, {484, 373}, {517, 337}, {464, 267}, {456, 201},
        {457, 186}};

    int step_ = 1;
    uint8_t holding_ = 0;
    int jugFlag_ = 0;
    int towelFlag_ = 0;
    int bottleIndex_ = 0;
    int towelRub_ = 0;
    engine::RefPtr<engine::Animation> jugAnim_, clockAnim_;
    engine::RefPtr<engine::Animation> bottleAnims_[4];  // 1..3

    engine::Layer* stonesPanel_ = nullptr;
    engine::Layer* bottlesPanel_ = nullptr;

    engine::Sprite* grill_ = nullptr;
    engine::Sprite* hitBox_ = nullptr;  // the jug's drop target, later the towel's working point
    engine::Sprite* clock_ = nullptr;
    engine::Sprite* jug_ = nullptr;
    engine::Sprite* bottleButton_ = nullptr;
    engine::Sprite* stoneButton_ = nullptr;
    engine::Sprite* towel_ = nullptr;
    engine::Sprite* tube_ = nullptr;  // the cream tube
    engine::Sprite* hand_ = nullptr;  // the hint hand
    engine::Sprite* body_ = nullptr;
    engine::Sprite* girlHand_ = nullptr;
    engine::Sprite* face_ = nullptr;
    engine::Sprite* creamHand_ = nullptr;
    engine::Sprite* circle_ = nullptr;
    engine::Sprite* pour_ = nullptr;
    engine::Sprite* stonesPanelImage_ = nullptr;
    engine::Sprite* bottlesPanelImage_ = nullptr;
    Sprites drops_, creams_, grillStones_, stones_, bottles_;
};
