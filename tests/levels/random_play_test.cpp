// Every level played as a fast child plays it: random taps and drags, mostly on the level's own
// sprites and drop targets, mixed into the steps of its whole play, with holds across a step
// change, releases off the screen, cancelled touches and now and then the back key and a new
// visit from the level select; then the whole play once more. The run must end in the level's
// final state, the step counter never goes back within a visit, and at rest every item is where
// it belongs. Deterministic by seed; LARKSPUR_RANDOM_SEEDS=N plays N seeds a level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/stage.h"
#include "shell/level_frame.h"
#include "support/navigation.h"
#include "support/whole_play.h"

using namespace engine;

namespace {

constexpr int kNoiseFinger = 1;   // holds that outlast a step
constexpr int kBurstFinger = 2;   // whole gestures queued during a step's own waits
constexpr Vec2 kNext{972, 366}, kPrevious{57, 366};

int seedsPerLevel() {
    const char* env = std::getenv("LARKSPUR_RANDOM_SEEDS");
    int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 4;
}

class RandomRun {
public:
    RandomRun(const WholePlay& play, uint32_t seed)
        : play_(play), d_(options(seed)), rng_(seed * 7919u + uint32_t(play.level)) {}

    // The whole run; empty when every check held, else what went wrong.
    std::string run() {
        d_.start();
        goToLevel(d_, play_.level);
        d_.setFrameHook([this] { watch(); });
        if (!inLevel()) return "the level did not open from the level select";

        // Noise mixed into the whole play, as far as it gets within its budget.
        noisy_ = true;
        for (int round = 0; round < 2 * stepCount() + 4 && !(counted() && finished()); ++round) {
            noiseBurst();
            if (!inLevel() && !enterAgain()) return failure("a thumbnail did not open the level");
            playNext();
            liftHold();
        }
        noisy_ = false;
        liftHold();
        if (!inLevel() && !enterAgain()) return failure("a thumbnail did not open the level");
        if (std::string f = finishAndCheck(); !f.empty()) return failure(f);

        // The whole play once more, in a new visit.
        trail_ << " leave";
        leaveLevel();
        if (!enterAgain()) return failure("a thumbnail did not open the level");
        return failure(finishAndCheck());
    }

private:
    // Plays on from where the level stands (a level without a counter: the whole play), lets
    // every chain end, then checks the final state, the holding flag and the resting places.
    std::string finishAndCheck() {
        d_.wait(1);  // the noise's last moves end
        if (counted()) {
            for (int i = 0; i < 2 * stepCount() + 2 && !finished(); ++i) playNext();
        } else {
            freeStep_ = play_.firstStep;
            for (int i = 0; i < stepCount(); ++i) playNext();
        }
        d_.wait(8);
        if (!inLevel()) return "left the level";
        if (std::string f = play_.finalState(d_); !f.empty()) return "not in the final state: " + f;
        if (stateNumber(d_.layer(), "holding") > 0) return "the holding flag is set at the end";
        if (play_.atRest)
            if (std::string rest = play_.atRest(d_); !rest.empty()) return "at rest: " + rest;
        return "";
    }

    static DriverOptions options(uint32_t seed) {
        DriverOptions o = placeholderOptions();
        o.seed = seed;
        return o;
    }

    std::string failure(const std::string& what) const {
        std::string out = backwards_.empty() ? what : backwards_ + (what.empty() ? "" : "; " + what);
        return out.empty() ? out : out + " (" + trail_.str() + ")";
    }

    bool inLevel() const {
        Node* l = d_.layer();
        return l && std::string(l->kind()) == levelTraits(play_.level).className;
    }
    bool counted() const { return inLevel() && stateNumber(d_.layer(), "step") >= 0; }
    bool finished() { return inLevel() && play_.finalState(d_).empty(); }
    int stepCount() const {
        return play_.stepOrder.empty() ? play_.finalStep - play_.firstStep + 1 : int(play_.stepOrder.size());
    }
    // Where a counter value comes in play order.
    int rank(int step) const {
        for (size_t i = 0; i < play_.stepOrder.size(); ++i)
            if (play_.stepOrder[i] == step) return int(i);
        return step;
    }

    // After every frame: the counter never goes back within a visit; now and then a whole quick
    // gesture during a step's waits, while no finger is down.
    void watch() {
        Node* l = d_.layer();
        if (l != visit_) {
            visit_ = l;
            lastStep_ = -1;
            freeStep_ = play_.firstStep;
        }
        if (inLevel() && counted()) {
            int s = stepOf(d_);
            if (lastStep_ >= 0 && rank(s) < rank(lastStep_) && backwards_.empty())
                backwards_ = "frame " + std::to_string(d_.frame()) + ": the step went back from " +
                             std::to_string(lastStep_) + " to " + std::to_string(s);
            lastStep_ = s;
        }
        if (noisy_ && inLevel() && !d_.anyTouchDown() && !Stage::get().inTransition() && chance(1, 45))
            quickGesture();
    }

    // The next step of the whole play: the counter's, or the next in order in a level without one.
    void playNext() {
        if (!inLevel()) return;
        int s = counted() ? stepOf(d_) : freeStep_;
        trail_ << " play" << s;
        play_.play(d_, s);
        if (!counted()) freeStep_ = freeStep_ >= play_.finalStep ? play_.firstStep : freeStep_ + 1;
    }

    // ---- Noise

    bool chance(int in, int of) { return std::uniform_int_distribution<int>(1, of)(rng_) <= in; }
    int upTo(int n) { return std::uniform_int_distribution<int>(0, n)(rng_); }
    float between(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }

    // A point on one of the level's own sprites or drop targets (most of the time, and then often
    // on one whose chain runs), anywhere on the screen, or just off it.
    Vec2 aim() {
        int kind = upTo(9);
        if (kind <= 6) {
            std::vector<Node*> targets = play_.noiseTargets ? play_.noiseTargets(d_) : ownSprites(d_);
            std::vector<Node*> busy;
            for (Node* n : targets) {
                auto* s = dynamic_cast<Sprite*>(n);
                if (n->getNumberOfRunningActions() > 0 && !(s && s->imageName() == "handd.png")) busy.push_back(n);
            }
            if (!busy.empty() && chance(1, 2)) targets = busy;
            if (!targets.empty()) {
                Node* n = targets[size_t(upTo(int(targets.size()) - 1))];
                Rect box = n->getBoundingBox();
                Vec2 p{box.origin.x + between(0, box.size.width), box.origin.y + between(0, box.size.height)};
                Node* parent = n->getParent();
                return parent && parent->getScaleX() != 0 ? parent->convertToWorldSpace(p) : p;
            }
        }
        if (kind <= 8) return {between(0, 1024), between(0, 768)};
        return {chance(1, 2) ? -40.f : 1064.f, between(0, 768)};
    }

    void gesture(int finger, TouchPhase phase, Vec2 p) { d_.touches(phase, {{finger, p}}); }

    // One to four gestures between two steps; sometimes a hold that outlasts the next step, or
    // the back key and a new visit.
    void noiseBurst() {
        for (int n = upTo(3) + 1; n > 0 && inLevel(); --n) {
            int kind = upTo(19);
            Vec2 from = aim(), to = aim();
            if (kind <= 5) {
                trail_ << " tap";
                gesture(0, TouchPhase::Began, from);
                d_.frames(upTo(3));
                gesture(0, TouchPhase::Ended, from);
            } else if (kind <= 13) {
                trail_ << " drag";
                gesture(0, TouchPhase::Began, from);
                int moves = upTo(7) + 1;
                for (int i = 1; i <= moves; ++i)
                    gesture(0, TouchPhase::Moved, from + (to - from) * (float(i) / float(moves)));
                if (kind == 12) to = {-30, to.y};  // let go off the screen
                gesture(0, kind == 13 ? TouchPhase::Cancelled : TouchPhase::Ended, to);
            } else if (kind <= 15) {
                trail_ << " rub";
                gesture(0, TouchPhase::Began, from);
                for (int i = upTo(120) + 10; i > 0; --i)
                    gesture(0, TouchPhase::Moved, from + Vec2{between(-15, 15), between(-15, 15)});
                gesture(0, chance(1, 4) ? TouchPhase::Cancelled : TouchPhase::Ended, from);
            } else if (kind == 16) {
                trail_ << " wait";
                d_.frames(upTo(90));
            } else if (kind <= 18) {
                if (!holding_) {
                    trail_ << " hold";
                    gesture(kNoiseFinger, TouchPhase::Began, from);
                    gesture(kNoiseFinger, TouchPhase::Moved, to);
                    holding_ = true;
                }
            } else {
                trail_ << " back";
                liftHold();
                d_.key(kKeyBack);
                d_.wait(0.6);
            }
        }
    }

    void liftHold() {
        if (!holding_) return;
        Vec2 p = aim();
        gesture(kNoiseFinger, TouchPhase::Moved, p);
        gesture(kNoiseFinger, chance(1, 3) ? TouchPhase::Cancelled : TouchPhase::Ended, p);
        holding_ = false;
    }

    // A quick tap, re-pick or second drop while a chain runs: all its events in one frame. Often
    // where the last gesture went down or came up, or the same drag again.
    void quickGesture() {
        Vec2 from = aim(), to = aim();
        if (chance(1, 2)) {
            from = chance(1, 2) ? d_.lastDown() : d_.lastUp();
            to = chance(1, 2) ? d_.lastUp() : from;
        }
        Stage& stage = Stage::get();
        stage.queueTouches(TouchPhase::Began, {{kBurstFinger, from}});
        if (chance(1, 2)) {
            stage.queueTouches(TouchPhase::Moved, {{kBurstFinger, (from + to) * 0.5f}});
            stage.queueTouches(TouchPhase::Moved, {{kBurstFinger, to}});
        } else {
            to = from;
        }
        stage.queueTouches(chance(1, 5) ? TouchPhase::Cancelled : TouchPhase::Ended, {{kBurstFinger, to}});
    }

    // Out of a level: the back key, or where it stays, the overlay's level button (after its gear,
    // when the overlay is closed), once a share's pause of the input is over.
    void leaveLevel() {
        d_.key(kKeyBack);
        d_.wait(0.6);
        Node* overlay = d_.find([](Node* n) { return std::string(n->kind()) == "SettingPanel"; }, d_.layer());
        if (!overlay || d_.sceneClass() == "Level_screen" || d_.sceneClass() == "Main_screen") return;
        d_.wait(2);
        if (stateNumber(overlay, "open") == 0) {
            d_.tap(52, 710);
            d_.wait(1);
        }
        d_.tap(147, 710);
        d_.wait(1);
    }

    // From the level select back into the level, after a few quick page presses.
    bool enterAgain() {
        trail_ << " enter";
        d_.wait(0.6);
        for (int i = 0; i < 3 && d_.sceneClass() != "Level_screen" && d_.sceneClass() != "Main_screen"; ++i)
            leaveLevel();
        if (d_.sceneClass() == "Main_screen") {
            d_.tap(748, 310);  // PLAY
            d_.wait(0.6);
        }
        for (int n = upTo(4); n > 0; --n) {
            Vec2 p = chance(1, 2) ? kNext : kPrevious;
            d_.tap(p.x, p.y);
            d_.frames(upTo(40));
        }
        d_.wait(1.1);
        const int wanted = play_.level <= 12 ? (play_.level - 1) / 4 : 3;
        if (d_.sceneClass() != "Level_screen") return false;
        for (int i = 0; i < 8; ++i) {
            int page = stateNumber(d_.layer(), "page");
            if (page == wanted) break;
            Vec2 p = page < wanted ? kNext : kPrevious;
            d_.tap(p.x, p.y);
            d_.wait(1.1);
        }
        Vec2 p = levelThumbnailPlace(play_.level);
        d_.tap(p.x, p.y);
        d_.wait(0.6);
        return inLevel();
    }

    const WholePlay& play_;
    GameDriver d_;
    std::mt19937 rng_;
    bool noisy_ = false;
    bool holding_ = false;  // the noise finger is down
    Node* visit_ = nullptr;
    int lastStep_ = -1;
    int freeStep_ = 1;
    std::string backwards_;
    std::ostringstream trail_;
};

class RandomPlay : public ::testing::TestWithParam<int> {};

TEST_P(RandomPlay, EndsWellWhateverAFastChildDoes) {
    auto it = wholePlays().find(GetParam());
    if (it == wholePlays().end()) GTEST_SKIP() << "no whole play registered for level " << GetParam();
    for (int seed = 1; seed <= seedsPerLevel(); ++seed) {
        SCOPED_TRACE(testing::Message() << "level " << GetParam() << " seed " << seed);
        RandomRun run(it->second, uint32_t(seed));
        EXPECT_EQ(run.run(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, RandomPlay, ::testing::Range(1, 15),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
