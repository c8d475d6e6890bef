// A long run of the real generated game from a first start (no save file)
// under random keys, mouse and pad from a fixed seed of the test's own. The
// menus get input that walks them to a normal story run, and the player
// select input that joins and readies, so that runs begin; running levels
// and pauses get random play, by keyboard and mouse and later by the pad.
// The run must end without a runtime error or a crash, and its memory must
// stay flat once the first level has started (see the test's end for how).
#include <gtest/gtest.h>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ASAN 1
#endif
#endif
#ifndef SOAK_ASAN
#define SOAK_ASAN 0
#endif
#if SOAK_ASAN
#include <sanitizer/allocator_interface.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"
#include "tests/game/ControllerStepSupport.h"
#include "tests/game/GameHarness.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/InputTestSupport.h"

namespace {

namespace var = game::var;
using controllerstep::Num;
using gameharness::GameHarness;
using namespace inputtest;

constexpr int32_t kFrames = 20000;
// The memory bound holds from here on: by then what the soak meets for the
// first time early on (the level's pictures, the pause panel's texts) has
// been met.
constexpr int32_t kHalf = kFrames / 2;
constexpr uint32_t kSeed = 20261221;
// The window the mouse roams over (the view at its scale).
constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kKeyTab = 9;

// A line of /proc/self/status in kB ("VmRSS", "RssAnon", "RssFile"; 0 if unread).
long StatusKb(const char* field) {
    long kb = 0;
    const size_t n = std::strlen(field);
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::strtol(line + n + 1, nullptr, 10);
        std::fclose(f);
    }
    return kb;
}

// Where the controller is, read only: the top-level state and whether a pause is up.
enum class Phase { kNone, kMenu, kSelect, kLoading, kLevel, kPaused };

Phase PhaseNow() {
    CInstance* c = controllerstep::Controller();
    if (!c) return Phase::kNone;
    const int32_t state = int32_t(script::Get(c, var::state));
    if (state == game::row::MainMenuState) return Phase::kMenu;
    if (state == game::row::SelectPlayersState) return Phase::kSelect;
    if (state == game::row::GameState)
        return script::Truth(script::GetGlobal(var::paused)) ? Phase::kPaused : Phase::kLevel;
    return Phase::kLoading;
}

const char* PhaseName(Phase p) {
    switch (p) {
        case Phase::kNone: return "none";
        case Phase::kMenu: return "menu";
        case Phase::kSelect: return "select";
        case Phase::kLoading: return "loading";
        case Phase::kLevel: return "level";
        case Phase::kPaused: return "paused";
    }
    return "?";
}

// The random player: every frame it lets go of what it held too long and
// presses what the phase calls for, through the harness's key, mouse and pad
// events, as a person at the keyboard, mouse and pad 0 would.
class RandomInput {
public:
    explicit RandomInput(GameHarness& h) : h_(h), rng_(kSeed) {}

    // Called before frame `frame` starts, after its scheduled actions: what
    // it does here is what that frame's input update sees. The input goes in
    // at once rather than as the harness's scheduled actions, which a run
    // this long would pile up by the ten thousand.
    void Frame(int32_t frame, Phase phase) {
        // Keys and buttons held until their release frame.
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->second <= frame) {
                Release(it->first);
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
        switch (phase) {
            case Phase::kMenu: Menu(frame); break;
            case Phase::kSelect: Select(frame); break;
            case Phase::kLevel: Play(frame); break;
            case Phase::kPaused: Pause(frame); break;
            default: Idle(frame); break;
        }
    }

private:
    // Held inputs: keys by code; mouse buttons as -1 and -2.
    void Hold(int32_t frame, int32_t input, int32_t frames) {
        for (auto& [k, until] : held_)
            if (k == input) {
                until = std::max(until, frame + frames);
                return;
            }
        if (input < 0)
            Input_OnMouseDown(-input, h_.MouseX(), h_.MouseY());
        else
            Input_OnKeyDown(uint32_t(input), false);
        held_.push_back({input, frame + frames});
    }
    void Release(int32_t input) {
        if (input < 0)
            Input_OnMouseUp(-input, h_.MouseX(), h_.MouseY());
        else
            Input_OnKeyUp(uint32_t(input));
    }
    // A press: down this frame, up in a later one.
    void Tap(int32_t frame, int32_t key) { Hold(frame, key, 1 + Below(3)); }
    int32_t Below(int32_t n) { return int32_t(rng_() % uint32_t(n)); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    template <size_t N>
    int32_t Pick(const std::array<int32_t, N>& keys) { return keys[size_t(Below(int32_t(N)))]; }
    static constexpr std::array<int32_t, 4> kMove = {kW, kA, kS, kD};
    static constexpr std::array<int32_t, 4> kArrows = {kLeft, kUp, kRight, kDown};
    static constexpr std::array<int32_t, 6> kOthers = {kEnter, kSpace, kE, kQ, kX, kKeyTab};
    static constexpr std::array<int32_t, 4> kIdle = {kEnter, kSpace, kW, kD};
    int16_t Axis() { return int16_t(int32_t(rng_() % 65536) - 32768); }

    // The pad from the soak's second half on: a pad touched takes the first
    // slot without one, the keyboard's too, so the first half is played by
    // keyboard and mouse and the second hands the player over to the pad.
    bool PadInUse(int32_t frame) const { return frame >= kFrames / 2; }
    void Pad(int32_t frame, double buttonChance, uint16_t allowed) {
        if (!PadInUse(frame) || !Chance(0.2)) return;
        uint16_t buttons = 0;
        for (uint16_t bit = 1; bit; bit = uint16_t(bit << 1))
            if ((allowed & bit) && Chance(buttonChance)) buttons = uint16_t(buttons | bit);
        const bool sticks = Chance(0.5);
        h_.pads.pads[0] = inputtest::Pad(buttons, sticks ? Axis() : 0, sticks ? Axis() : 0, sticks ? Axis() : 0,
                                   sticks ? Axis() : 0, uint8_t(Chance(0.3) ? rng_() % 256 : 0),
                                   uint8_t(Chance(0.3) ? rng_() % 256 : 0));
    }
    void Mouse(int32_t frame) {
        if (Chance(0.3)) h_.MoveMouseNow(Below(kWidth), Below(kHeight));
    }

    // The main menu: on the main page to the story entry (the first; the
    // cursor does not wrap, and the last entry ends the game), on the play
    // mode page to the normal run (its first row is the difficulty), back
    // from any other page; now and then a stray step the next ones undo.
    void Menu(int32_t frame) {
        Mouse(frame);
        if (frame % 6 != 0) return;
        const double page = script::GetGlobal(var::menu_content);
        const double at = script::GetGlobal(var::menu_index);
        constexpr double kMainPage = 0, kPlayModePage = 7, kStory = 0, kNormal = 1;
        if (Chance(0.1)) {
            Tap(frame, Chance(0.5) ? kUp : kDown);
        } else if (script::Eq(page, kMainPage)) {
            Tap(frame, script::Gt(at, kStory) ? kUp : kEnter);
        } else if (script::Eq(page, kPlayModePage)) {
            Tap(frame, script::Gt(at, kNormal) ? kUp : script::Lt(at, kNormal) ? kDown : kEnter);
        } else {
            Tap(frame, kEscape);
        }
    }
    // The player select: a joined player who is not ready presses its
    // confirm (Enter for the keyboard, A for the pad), now and then after
    // browsing to another hero (a locked hero cannot be ready); once all are
    // ready nobody presses, so the countdown runs out; the pad joins at times.
    void Select(int32_t frame) {
        Mouse(frame);
        if (frame % 5 != 0) return;
        CInstance* generator = menuscene::Generator();
        bool keyboardWaits = false, padWaits = false, padJoined = false, anyJoined = false;
        for (int32_t i = 0; i < menuscene::kMenuPlayers; ++i) {
            CInstance* figure = menuscene::MenuPlayer(generator, i);
            if (!menuscene::FigureActive(figure)) continue;
            anyJoined = true;
            // The keyboard's figure may hold a pad too: the pad plugged in took the slot.
            const bool pad = script::Ne(menuscene::FigureInput(figure, var::player_number),
                                        script::GetGlobal(var::with_keyboard));
            padJoined = padJoined || pad;
            if (script::Eq(menuscene::FigureInput(figure, var::player_ready), 1)) continue;
            (pad ? padWaits : keyboardWaits) = true;
        }
        // A confirm that left the player waiting met a locked hero: the
        // next press browses on, to the left but now and then.
        uint16_t buttons = 0;
        if (padWaits || (PadInUse(frame) && !padJoined && Chance(0.01))) {
            buttons = padConfirmed_ && padWaits ? (Chance(0.8) ? kPadLeft : kPadRight) : kFaceA;
            padConfirmed_ = buttons == kFaceA;
        }
        if (PadInUse(frame)) h_.pads.pads[0] = inputtest::Pad(buttons);
        if (keyboardWaits || !anyJoined) {
            const int32_t key = keyConfirmed_ && keyboardWaits ? (Chance(0.8) ? kLeft : kRight) : kEnter;
            keyConfirmed_ = key == kEnter;
            Tap(frame, key);
        }
    }
    // A running level: walk, aim and fire with the mouse, the arrows and the
    // pad, use the ability and the other keys, and pause now and then.
    void Play(int32_t frame) {
        Mouse(frame);
        if (Chance(0.05)) Hold(frame, -1, 1 + Below(90));
        if (Chance(0.005)) Hold(frame, -2, 1 + Below(10));
        if (Chance(0.04)) Hold(frame, Pick(kMove), 5 + Below(60));
        if (Chance(0.01)) Hold(frame, Pick(kArrows), 5 + Below(30));
        if (Chance(0.01)) Tap(frame, Pick(kOthers));
        if (Chance(0.0007)) Tap(frame, kEscape);
        Pad(frame, 0.1, kFaceA | kFaceB | kFaceX | kFaceY | kBumperL | kBumperR | kPadUp | kPadDown | kPadLeft | kPadRight);
        if (PadInUse(frame) && Chance(0.0007)) h_.pads.pads[0] = inputtest::Pad(kStart);
    }
    // A pause: look around the panel, mostly resume, with the keyboard and,
    // once it plays, the pad.
    void Pause(int32_t frame) {
        Mouse(frame);
        if (frame % 8 != 0) return;
        const int32_t roll = Below(20);
        Tap(frame, roll < 6 ? kEscape : roll < 10 ? kUp : roll < 14 ? kDown : roll < 16 ? kLeft : roll < 18 ? kRight : kEnter);
        if (!PadInUse(frame)) return;
        const int32_t padRoll = Below(20);
        h_.pads.pads[0] = inputtest::Pad(padRoll < 6    ? kStart
                                         : padRoll < 10 ? kPadUp
                                         : padRoll < 14 ? kPadDown
                                         : padRoll < 17 ? kFaceB
                                                        : kFaceA);
    }
    // Loading, results and the rest: a confirm now and then, a little of everything.
    void Idle(int32_t frame) {
        Mouse(frame);
        if (Chance(0.02)) Tap(frame, Pick(kIdle));
        Pad(frame, 0.05, kFaceA);
    }

    GameHarness& h_;
    std::mt19937 rng_;
    std::vector<std::pair<int32_t, int32_t>> held_;  // input, release frame
    bool keyConfirmed_ = false, padConfirmed_ = false;   // the last press in the select was a confirm
};

// What the run holds at a moment: resident memory in all and its anonymous
// part, and the heap's bytes in use (the sanitizer's count under it).
struct Memory {
    long residentKb = 0;
    long anonymousKb = 0;
    long heapKb = 0;
};
Memory MemoryNow() {
    Memory m;
    m.residentKb = StatusKb("VmRSS");
    m.anonymousKb = StatusKb("RssAnon");
#if SOAK_ASAN
    m.heapKb = long(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    m.heapKb = long(mallinfo2().uordblks / 1024);
#endif
    return m;
}
std::string Text(const Memory& m) {
    return Num(double(m.residentKb)) + " " + Num(double(m.anonymousKb)) + " " + Num(double(m.heapKb));
}

TEST(GameSoak, RandomInputThroughTwentyThousandFramesLeavesNoErrorAndFlatMemory) {
    GameHarness h;
    gametest::UseGameTable(h);
    RandomInput input(h);
    h.PlugPad(1, 0, true);

    Phase last = Phase::kNone;
    Memory first, half;
    bool levelStarted = false;
    int32_t levels = 0, runs = 0;
    std::set<std::string> places;
    std::vector<int32_t> phaseFrames(6, 0);
    h.beforeFrame = [&](int32_t frame) {
        const Phase phase = PhaseNow();
        if (frame >= kFrames) {
            // rss, anonymous rss, heap in use, in kB.
            h.Report("memory at the first level = " + Text(first));
            h.Report("memory at the end = " + Text(MemoryNow()));
            h.Report("level starts = " + Num(levels));
            h.Report("runs begun = " + Num(runs));
            std::string seen;
            for (const std::string& p : places) seen += (seen.empty() ? "" : " ") + p;
            h.Report("places = " + seen);
            std::string frames;
            for (int32_t p = 0; p < 6; ++p)
                frames += std::string(frames.empty() ? "" : " ") + PhaseName(Phase(p)) + ":" + Num(phaseFrames[size_t(p)]);
            h.Report("frames by state = " + frames);
            return;
        }
        ++phaseFrames[size_t(phase)];
        // The harness's records of draws, sounds and instances would grow
        // with every frame: this test reads none of them, and the memory it
        // watches is the game's.
        h.draws.clear();
        h.sounds.clear();
        h.soundChanges.clear();
        h.shaderCalls.clear();
        h.gpuCalls.clear();
        h.created.clear();
        h.destroyed.clear();
        if (frame == kHalf) {
            half = MemoryNow();
            h.Report("memory at the half = " + Text(half));
        }
        if (phase != last) {
            h.Report("state " + Num(frame) + " = " + PhaseName(phase));
            if (phase == Phase::kSelect) ++runs;
        }
        last = phase;
        // A level has started when its start flag rises in a running level.
        const bool started = phase == Phase::kLevel && script::Truth(script::GetGlobal(var::level_start));
        if (started && !levelStarted) {
            ++levels;
            const std::string place = "world " + Num(script::GetGlobal(var::world_number)) + " level " +
                                      Num(script::GetGlobal(var::level_number)) +
                                      (script::Truth(script::GetGlobal(var::tutorial)) ? " tutorial" : "");
            places.insert(place);
            const Memory now = MemoryNow();
            h.Report("level " + Num(frame) + " = " + place + ", memory " + Text(now));
            if (levels == 1) first = now;
        }
        // A pause leaves the level running: its end is no new start.
        if (phase != Phase::kPaused) levelStarted = started;
        input.Frame(frame, phase);
    };

    const int code = h.RunInChild(gametest::GeneratedDataFile(), kFrames);
    std::printf("%s", h.report.c_str());
    const auto lines = controllerstep::Lines(h.report);
    // A runtime error sets the run's exit code (a fatal one ends the run
    // too) and prints its report; a crash ends the child by a signal.
    EXPECT_EQ(code, 0) << h.output;
    EXPECT_EQ(h.output.find("ERROR"), std::string::npos) << h.output;
    ASSERT_TRUE(lines.count("level starts")) << "the run did not reach its end\n" << h.report << h.output;
    EXPECT_GE(std::stoi(lines.at("level starts")), 1) << h.report;

    // Memory from the first level's start on: reported, and bounded from the
    // half on. Between the first level and the half the caches of what is
    // seen for the first time fill (texts measured and laid out, the menu's
    // return, the pause panel), and the program's and the data file's pages
    // that new code paths read come in: bounded, they settle within the
    // first half, while a leak grows on through the second.
    long firstKb[3] = {}, halfKb[3] = {}, endKb[3] = {};
    const auto read = [&lines](const char* key, long (&kb)[3]) {
        return lines.count(key) && std::sscanf(lines.at(key).c_str(), "%ld %ld %ld", &kb[0], &kb[1], &kb[2]) == 3;
    };
    ASSERT_TRUE(read("memory at the first level", firstKb));
    ASSERT_TRUE(read("memory at the half", halfKb));
    ASSERT_TRUE(read("memory at the end", endKb));
    ASSERT_GT(firstKb[0], 0);
    ASSERT_GT(halfKb[2], 0);
    std::printf("resident memory from the first level to the end: %ld kB to %ld kB (%+.1f%%)\n", firstKb[0], endKb[0],
                100.0 * double(endKb[0] - firstKb[0]) / double(firstKb[0]));
    std::printf("heap in use from the first level to the end: %ld kB to %ld kB (%+.1f%%)\n", firstKb[2], endKb[2],
                100.0 * double(endKb[2] - firstKb[2]) / double(firstKb[2]));
    // The heap in use: a leak shows there first.
    EXPECT_LT(double(endKb[2]), double(halfKb[2]) * 1.05)
        << "the heap in use grew from " << halfKb[2] << " kB to " << endKb[2] << " kB";
#if !SOAK_ASAN
    // Under the address sanitizer the freed blocks it keeps in quarantine
    // fill the resident memory whatever the game does: the heap count above
    // holds there.
    EXPECT_LT(double(endKb[0]), double(halfKb[0]) * 1.05)
        << "resident memory grew from " << halfKb[0] << " kB to " << endKb[0] << " kB";
#endif
}

}  // namespace
