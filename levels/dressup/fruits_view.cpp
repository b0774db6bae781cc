/*
 * Leads the player through a face treatment and a tattoo as a chain of steps. touchBegan picks up
 * the current step's item and sets holding_, touchMoved drags it, and touchEnded hands it to that
 * step's drop method. A miss sends the item home; a hit plays timed actions and, up to step 9, a
 * callback at their end calls moveOn to open the next step. dropTarget_ is one hidden sprite
 * shared by several steps, so it has to be placed before a drop test reads it.
 */
#include "levels/dressup/fruits_view.h"

#include <algorithm>

#include "engine/services.h"

using namespace engine;

namespace {
constexpr bool hidden = false;

// The step values in the order they are played.
constexpr int kPlayOrder[] = {5, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12};

// Turns a step value into its position in play: step 5 gives 0, step 2 gives 1, step 12 gives 10.
// A value not in the list gives 11, behind all the others.
int rank(int step) {
    const int* at = std::find(std::begin(kPlayOrder), std::end(kPlayOrder), step);
    return int(at - std::begin(kPlayOrder));
}

constexpr float kPraiseLockout = 2.0f;
// Entry 0 is never drawn, because Sound_Rendom picks 1 to 6; awesome.mp3 and nice.mp3 fill two
// entries each.
const char* const kPraise[6 + 1] = {"",           "awesome.mp3", "fantastic.mp3", "nice.mp3",
                                    "awesome.mp3", "nice.mp3",    "wow.mp3"};
}  // namespace

// 1-based slot tables; the entries past the used ones stay zero.
const Vec2 FruitsView::kToolHome[15 + 1] = {{}, {425, 391}, {154, 155}, {324, 150}, {474, 179}, {627, 116}, {772, 102}};
const Vec2 FruitsView::kBodyPlace[15 + 1] = {{}, {186, 429}, {196, 371}, {172, 570}};
const Vec2 FruitsView::kFruitHome[7 + 1] = {{}, {387, 427}, {495, 442}, {453, 410}};
const Vec2 FruitsView::kThumbSlot[11 + 1] = {{}, {249, 514}, {371, 514}, {501, 514}, {626, 514}, {756, 514}};

// After the frame's background "FV_Bg.png" at (512,384), z 0, scaled (POSX, POSY).
const FruitsView::Placement FruitsView::kLayout[] = {
    {.sprite = &FruitsView::hand_, .image = "handd.png", .place = {635, 199}, .z = 45, .scale = Scaling::Hand},
    {.set = &FruitsView::bodies_, .count = 3, .slots = kBodyPlace, .image = "FV_Body%d.png"},
    {.sprite = &FruitsView::dropTarget_, .image = "Pimple.png", .place = {11111, 11111}, .raw = true, .z = 22,
     .shown = hidden},
    {.sprite = &FruitsView::mixingTarget_, .image = "MixtureDummy.png", .place = {482, 228}, .z = 22,
     .shown = hidden},
    {.set = &FruitsView::tools_, .count = 6, .slots = kToolHome, .image = "FV_MainTools_%d.png"},
    {.sprite = &FruitsView::jarTop_, .image = "img_mixtureUpper.png", .place = {85, 188}, .raw = true,
     .scale = Scaling::One, .parent = Parent::Jar},
    {.sprite = &FruitsView::jarFill_, .image = "img_mixtureInner1.png", .place = {78, 137}, .raw = true,
     .scale = Scaling::Zero, .parent = Parent::Jar},
    {.sprite = &FruitsView::jarLid_, .image = "FV_Dhakkan.png", .place = {81, 248}, .raw = true,
     .scale = Scaling::One, .shown = hidden, .parent = Parent::Jar},
    {.set = &FruitsView::fruits_, .count = 3, .slots = kFruitHome, .image = "fruit%d.png"},
    {.sprite = &FruitsView::bowlRim_, .image = "bowlupper.png", .place = {447, 398}},
    {.sprite = &FruitsView::mixture_, .image = "img_mixtureNew1.png", .place = {484, 238}, .shown = hidden},
    {.sprite = &FruitsView::musicNote_, .image = "FV_music1.png", .place = {261, 313}, .z = 11,
     .scale = Scaling::Zero},
    {.sprite = &FruitsView::tattoo_, .image = "FV_tattooApply1.png", .place = {233, 290}, .shown = hidden},
    {.layer = &FruitsView::tattooPanel_, .place = {0, -1111}, .raw = true, .scale = Scaling::One},
    {.sprite = &FruitsView::panelImage_, .image = "FV_PANEL.png", .place = {516, 508}, .parent = Parent::Panel},
    {.sprite = &FruitsView::confirm_, .image = "true_button.png", .place = {1111, 264}},
    {.set = &FruitsView::thumbs_, .count = 5, .slots = kThumbSlot, .image = "FV_tattooThumb%d.png",
     .scale = Scaling::Thumb, .parent = Parent::Panel},
};

// Columns: step, fruit, whether picking it up places dropTarget_, the hint's two ends for what
// follows, next step. The fruits are used in the order 3, 1, 2; steps 7 and 8 rely on the target
// staying where step 6 put it.
const FruitsView::FruitStep FruitsView::kFruitSteps[] = {
    {6, 3, true, {440, 537}, {440, 547}, 7},
    {7, 1, false, {440, 537}, {440, 547}, 8},
    {8, 2, false, {149, 318}, {149, 308}, 9},
};

// ---- Scene

void FruitsView::buildContent() {
    addBackground();
    // Table order matters: tools_ has to be laid before the jar's parts and the panel before its
    // thumbnails, because parentOf returns those members as they are at that moment.
    for (const Placement& row : kLayout) lay(row);
    jarFill_->setAnchorPoint({0.5f, 0});  // grows upwards from its bottom edge

    hand_->setRotation(90);
    idiom::startWiggle(hand_, P(635, 199), P(635, 189));  // already shown and turned
}

// A row is handled by the first kind it names: layer, then numbered set, then single sprite. A set
// of 3 fills entries 1 to 3 from fruit1.png, fruit2.png and fruit3.png and leaves entry 0 alone.
void FruitsView::lay(const Placement& row) {
    Node* parent = parentOf(row.parent);
    if (row.layer) {
        Layer* l = Layer::create();
        put(l, row, row.place);
        parent->addChild(l, row.z);
        this->*row.layer = l;
    } else if (row.set) {
        for (int k = 1; k <= row.count; ++k) {
            Sprite* s = Sprite::create(format(row.image, k));
            put(s, row, row.slots[k]);
            parent->addChild(s, row.z);
            (this->*row.set)[size_t(k)] = s;
        }
    } else {
        Sprite* s = Sprite::create(row.image);
        put(s, row, row.place);
        parent->addChild(s, row.z);
        this->*row.sprite = s;
    }
}

void FruitsView::put(Node* n, const Placement& row, Vec2 place) const {
    // A raw place goes to the node unchanged; the jar's parts use this because their places are
    // relative to the jar.
    n->setPosition(row.raw ? place : P(place));
    switch (row.scale) {
        case Scaling::Layout: n->setScale(POSX, POSY); break;
        case Scaling::One: n->setScale(1); break;
        case Scaling::Zero: n->setScale(0); break;
        case Scaling::Hand: n->setScale(0.7f); break;
        case Scaling::Thumb: n->setScale(0.9f * scaleAvg); break;
    }
    n->setVisible(row.shown);
}

Node* FruitsView::parentOf(Parent p) const {
    switch (p) {
        case Parent::Jar: return tools_[4];
        case Parent::Panel: return tattooPanel_;
        case Parent::Level: break;
    }
    return const_cast<FruitsView*>(this);
}

std::string FruitsView::stateLine() const {
    return format("step=%d holding=%d praise=%d tattoo=%d spray=%d", step_, holding_, praiseLock_, chosenTattoo_,
                  chosenSpray_);
}

void FruitsView::hand() { idiom::hideHand(hand_); }

void FruitsView::aim(Vec2 a, Vec2 b, std::optional<float> rotation) {
    idiom::reaim(hand_, idiom::handAim(P(a), P(b), rotation));
}

// step_ only goes forward here, in play order. A late callback asking for step 3 while step 4 runs
// is refused (rank 3 against 2), and callers re-aim the hint only on true. Asking for the current
// step again succeeds.
bool FruitsView::moveOn(int next) {
    if (rank(step_) > rank(next)) return false;
    step_ = next;
    return true;
}

// ---- Praise

void FruitsView::Sound_Rendom() {
    // One praise sound per 2 s: calls in between return before they touch the timer, so they do
    // not lengthen the pause.
    if (praiseLock_) return;
    praiseLock_ = 1;
    scheduleOnce([this] { sound_True(); }, kPraiseLockout, "sound_True");
    // The cast comes before the modulo, so a negative random value still gives 1 to 6; 13, for
    // example, gives 2, fantastic.mp3.
    unsigned r = unsigned(services::platform().random()) % 6 + 1;
    shell::playEffect(kPraise[r]);
}

void FruitsView::sound_True() { praiseLock_ = 0; }

// ---- Touch routing

const FruitsView::FruitStep* FruitsView::fruitStep() const {
    // Null outside steps 6 to 8; callers dereference the result at once, so call it only under
    // those cases.
    for (const FruitStep& f : kFruitSteps)
        if (f.step == step_) return &f;
    return nullptr;
}

void FruitsView::touchBegan(Vec2 t) {
    // Tool 5 answers at every step until its drop has succeeded.
    if (idiom::tapHits(tools_[5], t) && idiom::pickable(tools_[5])) {
        pickTool5();
        return;
    }
    switch (step_) {
        case 3:
            if (!idiom::tapHits(mixture_, t)) break;
            holding_ = 1;
            aim({326, 233}, {326, 243}, 90);
            break;
        case 4:
            if (!idiom::tapHits(tools_[3], t)) break;
            dropTarget_->setPosition(P(169, 534));
            holding_ = 1;
            aim({245, 533}, {235, 533}, 180);
            break;
        case 6:
        case 7:
        case 8:
            if (idiom::tapHits(fruits_[size_t(fruitStep()->fruit)], t)) pickFruit(*fruitStep());
            break;
        case 9:
            if (!idiom::tapHits(tools_[2], t)) break;
            dropTarget_->setPosition(P(245, 301));
            tools_[2]->setLocalZOrder(11);
            holding_ = 1;
            aim({354, 301}, {344, 301}, 180);
            break;
        case 10:
            if (idiom::tapHits(tools_[6], t)) openPanel();
            break;
        case 11: chooseTattoo(t); break;
        case 12: pickSpray(t); break;
    }
}

void FruitsView::touchMoved(Vec2 t) {
    if (!holding_) return;
    auto follow = [&](Sprite* item, Vec2 a, Vec2 b, std::optional<float> rotation) {
        item->setPosition(t);
        if (idiom::tapHits(item, t)) aim(a, b, rotation);
    };
    switch (step_) {
        case 5:
            dropTarget_->setPosition(t);  // tool 5's hit box
            follow(tools_[5], {479, 359}, {479, 369}, std::nullopt);
            break;
        case 3: follow(mixture_, {326, 233}, {326, 243}, std::nullopt); break;
        case 4: follow(tools_[3], {245, 533}, {235, 533}, std::nullopt); break;
        case 6:
        case 7:
        case 8: follow(fruits_[size_t(fruitStep()->fruit)], {245, 533}, {235, 533}, 180); break;
        case 9: follow(tools_[2], {354, 301}, {344, 301}, 180); break;
        case 12:
            if (chosenSpray_ < 1) break;
            // The thumbnail is a child of the panel, yet takes the touch point as it is: openPanel
            // has brought the panel to rest at (0, 0) before step 12 can begin.
            thumbs_[size_t(chosenSpray_)]->setPosition(t);
            if (idiom::dropHits(thumbs_[size_t(chosenSpray_)], tattoo_)) aim({328, 288}, {318, 288}, 180);
            break;
    }
}

void FruitsView::touchEnded(Vec2 t) {
    if (holding_) {
        switch (step_) {
            case 5: dropTool5(); break;
            case 3: dropMixture(); break;
            case 4: dropTool3(); break;
            case 6:
            case 7:
            case 8: dropFruit(*fruitStep()); break;
            case 9: dropTool2(); break;
            case 12: dropSpray(t); break;
            // The step moved on under a held item to one without a drop: the drag is over.
            default: holding_ = 0; break;
        }
        return;
    }
    switch (step_) {
        case 2:
            // Step 2 is a tap, not a drag: nothing is held, and the release must fall on
            // dropTarget_, which dropTool5 has put at the jar.
            if (idiom::tapHits(dropTarget_, t)) shakeJar();
            break;
        case 11: tattooTapped(t); break;
    }
}

// ---- Step 5: tool 5 pours into the jar; full after 1.6 s, step 2 after 4.0 s

void FruitsView::pickTool5() {
    tools_[5]->setLocalZOrder(15);
    holding_ = 1;
    aim({479, 359}, {479, 369});
}

void FruitsView::dropTool5() {
    Sprite* tool = tools_[5];
    holding_ = 0;
    // The roles differ from the other steps: dropTarget_ travels with the finger and mixingTarget_
    // is the fixed goal. A tool picked up and released without a move misses, since dropTarget_
    // starts far off at (11111, 11111).
    if (!idiom::dropHits(dropTarget_, mixingTarget_)) {
        tool->setLocalZOrder(0);
        tool->setPosition(P(kToolHome[5]));
        aim({635, 199}, {635, 209});
        return;
    }
    hand();
    // The jar begins to fill at 0.6 s, while the tool is still tilting, and is full at 1.6 s,
    // before the tool turns back at 3.0 s.
    jarFill_->runAction(sequence({delay(0.6f), scaleTo(1, 1)}));
    tool->runAction(sequence({
        moveTo(0.5f, P(543, 329)),
        rotateTo(0.5f, -20),
        delay(2),
        callFunc([tool] { tool->setTexture("FV_emptyBowl.png"); }),
        rotateTo(0.5f, 0),
        moveTo(0.5f, P(kToolHome[5])),
        callFunc([this] { jarLid_->setVisible(true); }),
        callFunc([this] {
            if (moveOn(2)) aim({523, 105}, {513, 105}, 180);
        }),
    }));
    // Marked only after a hit: touchBegan asks pickable before it looks at the step, so a missed
    // tool must stay unmarked to be tried again.
    idiom::markUsed(tool, 241);
    dropTarget_->setPosition(P(445, 108));  // step 2's tap area
    tool->setLocalZOrder(0);
}

// ---- Step 2: the jar is shaken for 2.0 s, then the mixture shows

void FruitsView::shakeJar() {
    hand();
    Sound_Rendom();
    shakeAnim_ = Animation::create({"img_mixtureInner1.png", "img_mixtureInner2.png", "img_mixtureInner1.png",
                                    "img_mixtureInner2.png", "img_mixtureInner1.png", "img_mixtureInner2.png",
                                    "img_mixtureInner3.png", "img_mixtureInner4.png", "img_mixtureInner3.png",
                                    "img_mixtureInner4.png"},
                                   0.2f);
    jarFill_->runAction(sequence({
        animate(shakeAnim_.get()),
        callFunc([this] {
            // Step 3 opens in the same callback that shows the mixture, after ten frames of 0.2 s,
            // so the mixture cannot be picked up while it is still hidden.
            if (moveOn(3)) aim({479, 359}, {479, 369}, 90);
            mixture_->setVisible(true);
            jarFill_->setVisible(false);
            jarLid_->setVisible(false);
            jarTop_->setVisible(false);
        }),
    }));
    // dropMixture tests the mixture against this sprite, and the pick-up in step 3 does not place
    // it.
    dropTarget_->setPosition(P(326, 155));  // over tool 3
}

// ---- Step 3: the mixture onto tool 3; step 4 after 2.3 s

void FruitsView::dropMixture() {
    holding_ = 0;
    if (!idiom::dropHits(mixture_, dropTarget_)) {
        mixture_->setPosition(P(484, 238));
        aim({479, 359}, {479, 369});
        return;
    }
    hand();
    Sprite* tool = tools_[3];
    // The wait equals the mixture's first move, so tool 3 changes its look just as the mixture
    // arrives.
    tool->runAction(sequence({delay(0.4f), callFunc([tool] {
                                  tool->setScale(1.2f);
                                  tool->setTexture("FV_MainTools3Use.png");
                              })}));
    stirAnim_ = Animation::create({"img_mixtureNeww1.png", "img_mixtureNeww2.png", "img_mixtureNeww2.png",
                                   "img_mixtureNeww1.png", "img_mixtureNew1.png"},
                                  0.3f);
    // 0.4 s there, five frames of 0.3 s and 0.4 s back make the 2.3 s.
    mixture_->runAction(sequence({
        moveTo(0.4f, P(420, 268)),
        animate(stirAnim_.get()),
        moveTo(0.4f, P(484, 238)),
        callFunc([this] {
            // Exactly on the table, also after a second drop or a failed one while this ran;
            // tool 3's target in place for a mixture still held into step 4.
            mixture_->setPosition(P(484, 238));
            // Past step 4 this returns before the target is touched, so a late chain cannot pull
            // it away from a later step.
            if (!moveOn(4)) return;
            dropTarget_->setPosition(P(169, 534));
            aim({326, 233}, {326, 243});
        }),
    }));
}

// ---- Step 4: tool 3 on the face for a second; step 6 after 2.0 s

void FruitsView::dropTool3() {
    Sprite* tool = tools_[3];
    holding_ = 0;
    if (!idiom::dropHits(tool, dropTarget_)) {
        tool->setPosition(P(kToolHome[3]));
        aim({326, 233}, {326, 243}, 90);
        return;
    }
    hand();
    // 0.4 + 1 + 0.2 + 0.4 gives the 2.0 s; the tool's normal picture returns 0.2 s before it
    // leaves the face.
    tool->runAction(sequence({
        moveTo(0.4f, P(200, 471)),
        delay(1),
        callFunc([tool] { tool->setTexture("FV_MainTools_3.png"); }),
        delay(0.2f),
        moveTo(0.4f, P(kToolHome[3])),
        callFunc([this, tool] {
            tool->setPosition(P(kToolHome[3]));  // exactly home, as the mixture
            if (moveOn(6)) aim({440, 537}, {440, 547}, 90);
        }),
    }));
}

// ---- Steps 6 to 8: a fruit onto the face, sliced four times in 5.8 s

void FruitsView::pickFruit(const FruitStep& f) {
    fruits_[size_t(f.fruit)]->setLocalZOrder(11);
    if (f.movesTarget) dropTarget_->setPosition(P(169, 534));
    holding_ = 1;
    aim({245, 533}, {235, 533}, 180);
}

void FruitsView::dropFruit(const FruitStep& f) {
    Sprite* fruit = fruits_[size_t(f.fruit)];
    holding_ = 0;
    if (!idiom::dropHits(fruit, dropTarget_)) {
        fruit->setPosition(P(kFruitHome[f.fruit]));
        fruit->setLocalZOrder(0);
        // From the first miss on, the rim at z 13 is drawn over a fruit that the next pick-up
        // raises to 11.
        bowlRim_->setLocalZOrder(13);
        aim({440, 537}, {440, 547}, 90);
        return;
    }
    hand();
    const int n = f.fruit;
    // Captured by value, since the callback runs after dropFruit has returned. For fruit 3 and k =
    // 2 the image is fruit3__2.png.
    auto slice = [fruit, n](int k) { return callFunc([fruit, n, k] { fruit->setTexture(format("fruit%d__%d.png", n, k)); }); };
    std::vector<Action*> chain{
        callFunc([this, fruit, n] {
            fruit->setPosition(P(169, 527));
            fruit->setTexture(format("fruit%d__%d.png", n, 1));
        }),
        delay(0.2f),
    };
    // Cut 1 shows at the start and each round trip brings the next: 0.2 s, then three rounds of
    // 1.5 s, then 1.1 s for the last move, pause and shrink, 5.8 s in all.
    for (int k = 2; k <= 4; ++k) {
        chain.push_back(moveTo(0.4f, P(469, 527)));
        chain.push_back(delay(0.5f));
        chain.push_back(moveTo(0.4f, P(169, 527)));
        chain.push_back(slice(k));
        chain.push_back(delay(0.2f));
    }
    chain.push_back(moveTo(0.4f, P(469, 527)));
    chain.push_back(delay(0.5f));
    chain.push_back(scaleTo(0.2f, 0));
    chain.push_back(callFunc([this, f] {
        if (moveOn(f.next)) aim(f.endA, f.endB, 90);
    }));
    fruit->runAction(sequence(chain));
}

// ---- Step 9: the music tool; nine notes in 5.4 s, step 10 after 6 s

void FruitsView::dropTool2() {
    Sprite* tool = tools_[2];
    holding_ = 0;
    if (!idiom::dropHits(tool, dropTarget_)) {
        tool->setPosition(P(kToolHome[2]));
        tool->setLocalZOrder(0);
        aim({149, 318}, {149, 308}, 90);
        return;
    }
    hand();
    tool->setTexture("FV_MainTools2Use.png");
    tool->setPosition(P(245, 301));
    // One pop takes 0.3 + 0.2 + 0.1 = 0.6 s; three pops, repeated three times, give the 5.4 s.
    auto pop = [](std::vector<Action*>& into) {
        into.push_back(scaleTo(0.3f, 1));
        into.push_back(delay(0.2f));
        into.push_back(scaleTo(0.1f, 0));
    };
    std::vector<Action*> notes;
    pop(notes);
    notes.push_back(callFunc([this] { musicNote_->setTexture("FV_music2.png"); }));
    pop(notes);
    notes.push_back(callFunc([this] { musicNote_->setTexture("FV_music3.png"); }));
    pop(notes);
    musicNote_->runAction(repeat(sequence(notes), 3));
    // The background only serves as a clock: its 6 s outlast the notes by 0.6 s, so the tool goes
    // home after the last one has shrunk away.
    backgroundSprite()->runAction(sequence({
        delay(6),
        callFunc([this, tool] {
            tool->setTexture("FV_MainTools_2.png");
            tool->setPosition(P(kToolHome[2]));
            if (moveOn(10)) aim({780, 230}, {780, 240}, 90);
        }),
    }));
}

// ---- Step 10: the tattoo panel slides up in 0.4 s

void FruitsView::openPanel() {
    // A slide still running is stopped first, so the panel comes to rest at (0,0).
    tattooPanel_->stopAllActions();
    // Step 11 opens only when the slide ends; a further tap on tool 6 before that starts a new 0.4
    // s slide from wherever the panel is.
    tattooPanel_->runAction(sequence({
        moveTo(0.4f, {0, 0}),
        callFunc([this] {
            if (moveOn(11)) aim({95, 515}, {105, 515}, 360);
        }),
    }));
}

// ---- Step 11: tattoo thumbnails and the confirm button

void FruitsView::chooseTattoo(Vec2 t) {
    for (int k = 1; k <= 5; ++k) {
        Sprite* thumb = thumbs_[size_t(k)];
        if (!idiom::tapHits(thumb, t)) continue;
        // Kept for step 12, where pickSpray builds its image name from tattoo and spray.
        chosenTattoo_ = k;
        thumb->runAction(sequence({scaleTo(0.3f, 0.7f), scaleTo(0.3f, 0.9f)}));
        // Until a tattoo is chosen the button waits at x 1111, out of reach, so nothing can be
        // confirmed without a choice.
        confirm_->setPosition(P(828, 264));
        tattoo_->setVisible(true);
        tattoo_->setTexture(format("FV_tattooApply%d.png", k));
    }
}

void FruitsView::tattooTapped(Vec2 t) {
    bool onThumb = false;
    for (int k = 1; k <= 5; ++k) {
        if (!idiom::tapHits(thumbs_[size_t(k)], t)) continue;
        onThumb = true;
        hand();
        Sound_Rendom();
        tattoo_->setVisible(true);
        tattoo_->setTexture(format("FV_tattooApply%d.png", k));
    }
    if (onThumb || !idiom::tapHits(confirm_, t)) return;
    // The same five sprites serve step 12 as sprays; only their pictures change.
    for (int k = 1; k <= 5; ++k) thumbs_[size_t(k)]->setTexture(format("FV_sprayThumb%d.png", k));
    confirm_->runAction(moveTo(0.4f, P(1111, 264)));
    aim({95, 515}, {105, 515});
    // The delay outlasts the button's 0.4 s exit, and sprays can be picked only after it.
    backgroundSprite()->runAction(sequence({delay(1), callFunc([this] { moveOn(12); })}));
}

// ---- Step 12: sprays onto the tattoo, again and again

void FruitsView::pickSpray(Vec2 t) {
    for (int k = 1; k <= 5; ++k) {
        Sprite* thumb = thumbs_[size_t(k)];
        if (!idiom::tapHits(thumb, t)) continue;
        chosenSpray_ = k;
        holding_ = 1;
        thumb->setLocalZOrder(15);
        // Tattoo 2 with spray 3 gives FVtattooApply2__3.png.
        tattoo_->setTexture(format("FVtattooApply%d__%d.png", chosenTattoo_, k));
        thumb->runAction(sequence({scaleTo(0.3f, 0.7f), scaleTo(0.3f, 0.9f)}));
        aim({328, 288}, {318, 288}, 180);
    }
}

void FruitsView::dropSpray(Vec2 t) {
    holding_ = 0;
    if (chosenSpray_ < 1) return;
    Sprite* spray = thumbs_[size_t(chosenSpray_)];
    if (idiom::dropHits(spray, tattoo_)) {
        hand();
        Sound_Rendom();
        tattoo_->setTexture(format("FVsprayApply2__%d", chosenSpray_));
    } else if (idiom::tapHits(confirm_, t)) {
        confirm_->runAction(moveTo(0.4f, P(1111, 264)));
        tattooPanel_->setPosition(0, 1111);  // raw: above the screen
    } else {
        spray->setLocalZOrder(0);
        // A miss returns the spray to its slot in the panel; after a hit it stays where it was
        // released.
        spray->setPosition(P(kThumbSlot[chosenSpray_]));
        spray->setTexture(format("FV_sprayThumb%d.png", chosenSpray_));
        hand();
    }
}
