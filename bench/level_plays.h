#pragma once
// Each level's whole play as a replayable script, and the player that replays it frame by frame,
// timing each frame's update and render.
#include <benchmark/benchmark.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "runner/game_driver.h"

namespace levelplay {

using namespace engine;

using Clock = std::chrono::steady_clock;
inline double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Each level's whole play, the gestures and waits of its level test in order, from the title
// screen: the commands of a headless script (tap, drag, down, move, up, key, frames), with
// `random N...` for the platform's next numbers and `repeat N (...)`.
struct Play {
    int level;
    const char* script;
};

inline const Play kPlays[] = {
    {1,
     "tap 748 310; frames 36; tap 265 504; frames 36; down 144 334; frames 23; up 144 334; tap 795 610; "
     "frames 24; tap 930 316; frames 24; tap 871 614; tap 533 647; frames 4; tap 533 647; frames 30; "
     "tap 52 710; frames 60; tap 242 710; frames 36; key 6; frames 36; tap 265 504; frames 36"},
    {2,
     "tap 748 310; frames 36; tap 765 504; frames 144; down 925 407; move 800 300; move 660 440; "
     "move 500 200; frames 24; up 500 200; frames 242; tap 932 545; drag 735 213 406 507 1; frames 102; "
     "down 735 213; move 540 487; frames 102; up 540 487; down 318 254; "
     "repeat 34 (move 400 300; move 420 300); move 400 300; move 410 300; up 410 300; frames 246; "
     "down 799 598; move 700 500; move 630 440; up 630 440; drag 918 290 683 110 1; tap 473 551; "
     "down 473 551; move 515.333313 467.333313; move 557.666687 383.666656; move 600 300; up 600 300; "
     "down 925 407; move 816.666687 371.333344; move 708.333313 335.666656; move 600 300; up 600 300; "
     "down 932 545; move 821.333313 463.333313; move 710.666626 381.666656; move 600 300; up 600 300; "
     "drag 679 102 600 300 3; down 318 254; move 412 269.333344; move 506 284.666656; move 600 300; "
     "up 600 300"},
    {3,
     "tap 748 310; frames 36; tap 265 239; frames 216; tap 767 89; tap 79 582; frames 31; tap 536 97; "
     "frames 55; tap 80 520; frames 60; tap 652 91; frames 330; down 88 366; move 600 200; move 851 74; "
     "up 851 74; frames 545; down 540 504; repeat 7 (move 500 240); frames 55; up 500 240; tap 80 520; "
     "tap 402 91; frames 330; down 88 366; move 164.300003 336.799988; move 240.600006 307.600006; "
     "move 316.900024 278.399994; move 393.200012 249.199997; move 469.5 220; move 545.800049 190.799988; "
     "move 622.099976 161.600006; move 698.400024 132.399994; move 774.700012 103.200012; move 851 74; "
     "up 851 74; frames 246; tap 540 504; frames 174; down 540 504; repeat 13 (move 345 520); up 345 520; "
     "frames 55; tap 80 520; tap 85 440; tap 200 700; tap 303 520; frames 12; tap 200 700; tap 409 518; "
     "frames 12; tap 200 700; tap 487 335; frames 12; tap 950 700; frames 112; down 85 440; "
     "move 340.333344 318; move 595.666687 196; move 851 74; up 851 74; down 88 366; "
     "move 342.333344 268.666656; move 596.666687 171.333328; move 851 74; up 851 74; down 540 504; "
     "move 643.666687 360.666656; move 747.333374 217.333313; move 851 74; up 851 74; down 80 520; "
     "move 337 371.333313; move 594 222.666656; move 851 74; up 851 74; drag 521 200 851 74 3"},
    {4,
     "tap 748 310; frames 36; tap 765 239; frames 39; tap 920 435; frames 89; tap 924 314; tap 922 573; "
     "tap 922 573; key 6; frames 36"},
    {5,
     "tap 748 310; frames 36; tap 972 366; frames 66; tap 265 504; frames 36; down 174 212; move 500 300; "
     "move 685 325; up 685 325; frames 90; drag 700 515 685 325; frames 144; down 59 193; move 243 627; "
     "move 224 567; move 273 564; up 273 564; frames 30; down 82 528; move 247 578; "
     "repeat 7 (move 247 578; move 257 578); move 247 578; up 257 578; drag 91 277 360 378 1; frames 143; "
     "down 82 528; repeat 16 (move 364 372; move 374 372); up 364 372; down 82 528; "
     "repeat 55 (move 256 570; move 266 570); up 256 570; down 923 513; move 855.200012 527.099976; "
     "move 787.400024 541.200012; move 719.599976 555.299988; move 651.799988 569.400024; move 584 583.5; "
     "move 516.199951 597.599976; move 448.399994 611.700012; move 380.599976 625.799988; "
     "move 312.799988 639.900024; move 245 654; up 245 654; frames 336; down 82 528; "
     "repeat 16 (move 263 595; move 273 595); up 263 595; down 809 482; move 752.599976 499.200012; "
     "move 696.200012 516.400024; move 639.799988 533.599976; move 583.400024 550.799988; move 527 568; "
     "move 470.599976 585.200012; move 414.200012 602.400024; move 357.799988 619.599976; "
     "move 301.400024 636.799988; move 245 654; up 245 654; frames 228; tap 450 100; frames 264; tap 506 130; "
     "down 174 212; move 197.666672 359.333344; move 221.333344 506.666687; move 245 654; up 245 654; "
     "down 700 515; move 548.333313 561.333313; move 396.666656 607.666687; move 245 654; up 245 654; "
     "drag 59 193 245 654 3; down 82 528; move 136.333344 570; move 190.666672 612; move 245 654; up 245 654; "
     "down 91 277; move 142.333344 402.666687; move 193.666672 528.333374; move 245 654; up 245 654; "
     "drag 923 513 245 654 3; drag 809 482 245 654 3"},
    {6,
     "tap 748 310; frames 36; tap 972 366; frames 66; tap 765 504; frames 36; tap 0 589; tap 0 484; "
     "tap 0 381; tap 0 274; tap 0 170; down 895 641; frames 7; up 895 641; frames 9; tap 77 589; tap 77 484; "
     "tap 77 381; tap 77 274; tap 77 170; tap 895 443; frames 16; tap 77 484; tap 77 274; tap 895 251; "
     "frames 16; tap 77 170; tap 895 641; frames 16; tap 895 641; frames 16; tap 77 381; frames 168; key 6; "
     "frames 36"},
    {7,
     "tap 748 310; frames 36; tap 972 366; frames 66; tap 265 239; frames 36; tap 506 604; tap 0 589; "
     "tap 0 274; tap 500 740; tap 895 641; frames 16; tap 77 589; tap 77 381; tap 895 443; frames 16; "
     "tap 77 274; tap 895 251; frames 16; tap 77 170; tap 77 484; tap 77 170; tap 77 170; tap 77 589; "
     "tap 77 170; frames 168; key 6; frames 36"},
    {8,
     "tap 748 310; frames 36; tap 972 366; frames 66; tap 765 239; frames 36; down 813 527; "
     "move 746.599976 534.299988; move 680.200012 541.599976; move 613.799988 548.900024; "
     "move 547.400024 556.200012; move 481 563.5; move 414.599976 570.799988; move 348.200012 578.099976; "
     "move 281.799988 585.400024; move 215.400024 592.700012; move 149 600; up 149 600; drag 371 465 147 510; "
     "frames 133; down 879 639; move 600 550; move 278 426; up 278 426; frames 150; drag 787 281 284 351; "
     "frames 241; down 912 381; move 829.5 379.200012; move 747 377.399994; move 664.5 375.600006; "
     "move 582 373.799988; move 499.5 372; move 416.999969 370.200012; move 334.5 368.399994; "
     "move 252 366.600006; move 169.5 364.799988; move 87 363; up 87 363; frames 361; drag 926 216 298 349; "
     "frames 1; down 369 402; repeat 74 (move 271 344; move 291 344); move 271 344; up 291 344; "
     "down 652 476; repeat 219 (move 267 369; move 269 369); move 267 369; up 268 369; frames 72; "
     "down 254 71; move 280.399994 96.5999985; move 306.799988 122.199997; move 333.200012 147.800003; "
     "move 359.600006 173.399994; move 386 199; move 412.400024 224.600006; move 438.799988 250.199997; "
     "move 465.200012 275.799988; move 491.599976 301.399994; move 518 327; up 518 327; frames 241; "
     "down 748 72; move 572 344; frames 144; up 572 344; frames 90; drag 813 527 300 350 3; "
     "drag 879 639 300 350 3; down 748 72; move 598.666626 164.666672; move 449.333313 257.333344; "
     "move 300 350; up 300 350; down 254 71; move 269.333344 164; move 284.666656 257; move 300 350; "
     "up 300 350; drag 652 476 300 350 3; frames 1"},
    {9,
     "tap 748 310; frames 36; tap 972 366; frames 66; tap 972 366; frames 66; tap 265 504; frames 90; "
     "down 627 116; move 550 200; move 482 228; up 482 228; frames 240; random 7; tap 445 108; frames 120; "
     "down 484 238; move 400 200; move 326 155; up 326 155; frames 138; drag 324 150 169 534 1; frames 120; "
     "drag 453 410 169 534 1; frames 348; drag 387 427 169 534 1; frames 348; drag 495 442 169 534 1; "
     "frames 348; drag 154 155 245 301 1; frames 360; tap 772 102; frames 23; random 5 0; tap 371 514; "
     "frames 36; tap 626 514; tap 828 264; frames 119; random 2 3; down 501 514; move 400 400; move 233 290; "
     "up 233 290; frames 120; down 756 514; move 704.400024 492.600006; move 652.799988 471.200012; "
     "move 601.200012 449.799988; move 549.599976 428.399994; move 498 407; move 446.399994 385.599976; "
     "move 394.800018 364.200012; move 343.199982 342.799988; move 291.600006 321.400024; move 240 300; "
     "up 240 300"},
    {10,
     "tap 748 310; frames 36; tap 972 366; frames 66; tap 972 366; frames 66; tap 765 504; frames 36; "
     "down 80 134; move 154.199997 136.5; move 228.399994 139; move 302.600006 141.5; move 376.799988 144; "
     "move 451 146.5; move 525.200012 149; move 599.400024 151.5; move 673.599976 154; move 747.799988 156.5; "
     "move 822 159; up 822 159; down 134 101; move 166.300003 107.400002; move 198.600006 113.800003; "
     "move 230.899994 120.199997; move 263.200012 126.599998; move 295.5 133; move 327.799988 139.399994; "
     "move 360.100006 145.800003; move 392.399994 152.199997; move 424.700012 158.600006; up 457 165; "
     "down 90 86; move 163.199997 93.3000031; move 236.399994 100.599998; move 309.600006 107.900002; "
     "move 382.799988 115.199997; move 456 122.5; move 529.200012 129.800003; move 602.400024 137.100006; "
     "move 675.599976 144.399994; move 748.799988 151.699997; move 822 159; up 822 159; down 47 139; "
     "move 88 141.600006; move 129 144.199997; move 170 146.800003; move 211 149.399994; move 252 152; "
     "move 293 154.600006; move 334 157.199997; move 375 159.800003; move 416 162.399994; up 457 165; "
     "drag 133 129 822 159; down 75 108; move 113.199997 113.699997; move 151.399994 119.400002; "
     "move 189.600006 125.099998; move 227.800003 130.800003; move 266 136.5; move 304.200012 142.199997; "
     "move 342.399994 147.899994; move 380.600006 153.600006; move 418.799988 159.300003; up 457 165; "
     "down 75 129; move 149.699997 132; move 224.399994 135; move 299.100006 138; move 373.799988 141; "
     "move 448.5 144; move 523.200012 147; move 597.900024 150; move 672.599976 153; move 747.299988 156; "
     "move 822 159; up 822 159; down 73 130; move 111.400002 133.5; move 149.800003 137; "
     "move 188.199997 140.5; move 226.600006 144; move 265 147.5; move 303.399994 151; move 341.799988 154.5; "
     "move 380.200012 158; move 418.600006 161.5; up 457 165; down 117 112; move 187.5 116.699997; "
     "move 258 121.400002; move 328.5 126.099998; move 399 130.800003; move 469.5 135.5; move 540 140.199997; "
     "move 610.5 144.899994; move 681 149.600006; move 751.5 154.300003; move 822 159; up 822 159; "
     "down 59 137; move 98.8000031 139.800003; move 138.600006 142.600006; move 178.399994 145.399994; "
     "move 218.199997 148.199997; move 258 151; move 297.799988 153.800003; move 337.600006 156.600006; "
     "move 377.399994 159.399994; move 417.200012 162.199997; up 457 165; frames 47; down 709.999329 116; "
     "move 710 145.5; move 710 175; move 710 204.5; move 710 234; move 710 263.5; move 710 293; "
     "move 710 322.5; move 710 352; move 710 381.5; up 710 411; frames 108; down 709.999329 154.000244; "
     "move 710 179.700226; move 710 205.400192; move 710 231.100174; move 710 256.80014; move 710 282.500122; "
     "move 710 308.200104; move 710 333.900085; move 710 359.600037; up 710 411; frames 108; "
     "down 709.999329 122.999832; move 710 151.79985; move 710 180.599869; move 710 209.399887; "
     "move 710 238.199905; move 710 266.999939; move 710 295.799927; move 710 324.599976; "
     "move 710 353.399963; move 710 382.200012; up 710 411; frames 108; down 709.999329 145.000244; "
     "move 710 171.60022; move 710 198.200195; move 710 224.800171; move 710 251.400146; move 710 278.000122; "
     "move 710 304.600098; move 710 331.200073; move 710 357.800049; up 710 411; frames 108; "
     "down 709.999329 149.999756; move 710 176.099777; move 710 202.199799; move 710 228.299835; "
     "move 710 254.399857; move 710 280.499878; move 710 306.599915; move 710 332.699921; "
     "move 710 358.799957; up 710 411; frames 52; down 113 397; move 172.699997 398.399994; "
     "move 232.399994 399.799988; move 292.100006 401.200012; move 351.799988 402.600006; move 411.5 404; "
     "move 471.200012 405.399994; move 530.900024 406.799988; move 590.599976 408.200012; "
     "move 650.299988 409.600006; up 710 411; frames 179; drag 110 552 710 411; frames 78; tap 560 635; "
     "frames 238; down 560 635; move 610 560.333313; move 660 485.666656; move 710 411; up 710 411; "
     "down 113 397; move 312 401.666656; move 511 406.333344; move 710 411; up 710 411; "
     "drag 110 552 710 411 3; down 539 389; move 596 396.333344; move 653 403.666656; move 710 411; "
     "up 710 411; drag 710 150 710 411 3"},
    {11,
     "tap 748 310; frames 36; tap 972 366; frames 66; tap 972 366; frames 66; tap 265 239; frames 36; "
     "down 160 198; move 400 300; move 722 422; up 722 422; frames 150; down 103 183; move 400 300; "
     "move 722 422; up 722 422; frames 150; down 143 202; move 400 300; move 722 422; up 722 422; frames 150; "
     "down 130 220; move 400 300; move 722 422; up 722 422; frames 150; down 153 219; move 400 300; "
     "move 722 422; up 722 422; frames 528; tap 122 507; frames 149; tap 290 452; frames 149; tap 486 535; "
     "frames 149; tap 712 493; frames 149; tap 909 471; frames 178; down 160 198; move 347.333344 272.666687; "
     "move 534.666687 347.333344; move 722 422; up 722 422; tap 122 507; down 103 183; "
     "move 309.333344 262.666687; move 515.666687 342.333344; move 722 422; up 722 422; tap 290 452; "
     "down 143 202; move 336 275.333344; move 529 348.666687; move 722 422; up 722 422; tap 486 535; "
     "down 130 220; move 327.333344 287.333344; move 524.666687 354.666687; move 722 422; up 722 422; "
     "tap 712 493; down 153 219; move 342.666687 286.666687; move 532.333374 354.333344; move 722 422; "
     "up 722 422; tap 909 471; frames 180"},
    {12,
     "tap 748 310; frames 36; tap 972 366; frames 66; tap 972 366; frames 66; tap 765 239; frames 36; "
     "down 726 600; move 600 400; move 403 240; up 403 240; frames 120; tap 165 221; tap 409 220; frames 273; "
     "tap 165 221; tap 165 221; tap 165 221; frames 22; down 790 561; move 600 400; move 403 240; up 403 240; "
     "frames 120; tap 165 221; tap 409 220; frames 273; tap 165 221; tap 165 221; tap 165 221; frames 22; "
     "down 854 597; move 600 400; move 403 240; up 403 240; frames 120; tap 165 221; tap 409 220; frames 273; "
     "tap 165 221; tap 165 221; tap 165 221; frames 22; down 916 607; move 600 400; move 403 240; up 403 240; "
     "frames 120; tap 165 221; tap 409 220; frames 273; tap 165 221; tap 165 221; tap 165 221; frames 22; "
     "down 988 586; move 600 400; move 403 240; up 403 240; frames 120; tap 165 221; tap 409 220; frames 273; "
     "tap 165 221; tap 165 221; tap 165 221; frames 82; drag 726 600 403 240 3; drag 790 561 403 240 3; "
     "drag 854 597 403 240 3; down 916 607; move 745 484.666656; move 574 362.333313; move 403 240; "
     "up 403 240; down 988 586; move 793 470.666656; move 598 355.333313; move 403 240; up 403 240; "
     "down 403 240; move 468.666687 293.333344; move 534.333374 346.666687; move 600 400; up 600 400; "
     "tap 165 221; frames 60"},
    {13,
     "tap 748 310; frames 36; repeat 3 (tap 972 366; frames 66); tap 291 418; frames 1685"},
    {14,
     "tap 748 310; frames 36; repeat 3 (tap 972 366; frames 66); tap 740 418; frames 127; down 643 693; "
     "frames 1; move 500 400; up 371 309; frames 276; down 281 91; frames 1; move 317 358; up 317 358; "
     "frames 132; down 132 108; frames 1; move 200 250; frames 1; move 226 323; up 226 323; frames 60; "
     "down 300 308; frames 1; move 859 517; up 859 517; frames 192; down 98 72; frames 1; move 229 370; "
     "up 229 370; frames 145; tap 464 697; frames 360; down 300 350; frames 1; move 500 420; move 635 470; "
     "up 635 470; frames 204; down 536 82; frames 1; move 285 348; up 285 348; frames 24; tap 299 359; "
     "frames 119; tap 299 359; frames 183; tap 188 337; frames 203; drag 643 693 635 470 3; down 281 91; "
     "move 399 217.333344; move 517 343.666687; move 635 470; up 635 470; down 98 72; move 277 204.666672; "
     "move 456 337.333344; move 635 470; up 635 470; down 132 108; move 299.666687 228.666672; "
     "move 467.333344 349.333344; move 635 470; up 635 470; drag 464 697 635 470 3; drag 300 350 635 470 3; "
     "down 536 82; move 569 211.333344; move 602 340.666687; move 635 470; up 635 470; "
     "drag 299 359 635 470 3; down 723 144; move 693.666687 252.666672; move 664.333313 361.333344; "
     "move 635 470; up 635 470; tap 723 144; frames 60"},
};

// Replays a play, timing each frame's update and render (the whole window drawn every frame).
// A frame is steady unless a fade runs, the scene changes, a sprite shows an image for the
// first time in the play (a scene being built, its images decoded) or a file is written (a
// screenshot).
class Player {
public:
    explicit Player(GameDriver& d) : d_(d) {}

    struct Frame {
        double seconds;
        bool steady;
    };
    std::vector<Frame> frames;

    void run(std::string_view script) {
        tokens_.clear();
        std::string word;
        for (char c : script) {
            if (c == '(' || c == ')' || c == ';' || c == ' ' || c == '\n') {
                if (!word.empty()) tokens_.push_back(word), word.clear();
                if (c == '(' || c == ')' || c == ';') tokens_.push_back(std::string(1, c));
            } else {
                word += c;
            }
        }
        if (!word.empty()) tokens_.push_back(word);
        size_t i = 0;
        runList(i);
    }

    void frame() {
        Stage& stage = Stage::get();
        const bool fading = stage.inTransition();
        const Scene* scene = stage.getRunningScene();
        const size_t mark = d_.mark();
        const auto t0 = Clock::now();
        stage.frame();
        benchmark::DoNotOptimize(stage.drawWindow().pixels.data());
        const double t = secondsSince(t0);
        const bool fresh = showsNewImages(stage.getRunningScene());
        const bool saved = !d_.lines("file", mark).empty();
        frames.push_back({t, !fading && !stage.inTransition() && stage.getRunningScene() == scene && !fresh && !saved});
    }

private:
    void touch(TouchPhase phase, float x, float y) {
        Stage::get().queueTouches(phase, {{0, {x, y}}});
        frame();
    }

    float number(size_t& i) { return std::stof(tokens_.at(i++)); }

    // Commands up to the end or a closing bracket.
    void runList(size_t& i) {
        while (i < tokens_.size()) {
            const std::string& t = tokens_[i++];
            if (t == ";") continue;
            if (t == ")") return;
            if (t == "repeat") {
                const int n = int(number(i));
                const size_t body = ++i;  // past "("
                for (int k = 0; k < n; ++k) runList(i = body);
            } else if (t == "frames") {
                for (int n = int(number(i)); n > 0; --n) frame();
            } else if (t == "tap") {
                const float x = number(i), y = number(i);
                touch(TouchPhase::Began, x, y);
                touch(TouchPhase::Ended, x, y);
            } else if (t == "drag") {
                // As the driver's drag: STEPS moves along the line, the last one at the end.
                const float x1 = number(i), y1 = number(i), x2 = number(i), y2 = number(i);
                const int steps = i < tokens_.size() && tokens_[i] != ";" && tokens_[i] != ")" ? int(number(i)) : 10;
                touch(TouchPhase::Began, x1, y1);
                for (int k = 1; k <= steps; ++k) {
                    const float f = float(k) / float(steps);
                    touch(TouchPhase::Moved, x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
                }
                touch(TouchPhase::Ended, x2, y2);
            } else if (t == "down" || t == "move" || t == "up") {
                const float x = number(i), y = number(i);
                touch(t == "down" ? TouchPhase::Began : t == "move" ? TouchPhase::Moved : TouchPhase::Ended, x, y);
            } else if (t == "key") {
                Stage::get().queueKey(int(number(i)), true);
                frame();
            } else if (t == "random") {
                std::vector<int> values;
                while (i < tokens_.size() && tokens_[i] != ";" && tokens_[i] != ")") values.push_back(int(number(i)));
                d_.platform().scriptRandom(values);
            } else {
                throw std::runtime_error("unknown play command " + t);
            }
        }
    }

    bool showsNewImages(const Node* n) {
        if (!n) return false;
        bool fresh = false;
        if (auto* s = dynamic_cast<const Sprite*>(n); s && s->image()) fresh = seen_.insert(s->image().get()).second;
        for (const Node* c : n->getChildren()) fresh |= showsNewImages(c);
        return fresh;
    }

    GameDriver& d_;
    std::vector<std::string> tokens_;
    std::set<const Image*> seen_;
};

}  // namespace levelplay
