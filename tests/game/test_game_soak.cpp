// A long run of the real generated game from a first start (no save file)
// under random keys, mouse and pad from a fixed seed of the test's own. The
// game picks its own way: the menu states get input that walks the menu up
// to its first entry and confirms, joins and readies, so that runs begin;
// running levels and pauses get random play. The run must end without a
// runtime error or a crash, and its resident memory must stay flat from the
// first level's start to the end.
#include <gtest/gtest.h>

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
constexpr uint32_t kSeed = 20261221;
// The GUI the mouse roams over.
constexpr int32_t kWidth = 480, kHeight = 270;
constexpr int32_t kKeyTab = 9;

// Resident memory of this process in kB, from /proc/self/status (0 if unread).
long ResidentKb() {
    long kb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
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

    // Called before frame `now` (whose scripted input has been taken by
    // then): what it decides goes in for the next frame.
    void Frame(int32_t now, Phase phase) {
        const int32_t frame = now + 1;
        // Keys and buttons held until their release frame.
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->second <= frame) {
                Release(frame, it->first);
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
        menuStep_ = phase == Phase::kMenu ? menuStep_ : 0;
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
            h_.MouseDown(frame, -input);
        else
            h_.KeyDown(frame, input);
        held_.push_back({input, frame + frames});
    }
    void Release(int32_t frame, int32_t input) {
        if (input < 0)
            h_.MouseUp(frame, -input);
        else
            h_.KeyUp(frame, input);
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

    void Pad(int32_t frame, double buttonChance, uint16_t allowed) {
        if (!Chance(0.2)) return;
        uint16_t buttons = 0;
        for (uint16_t bit = 1; bit; bit = uint16_t(bit << 1))
            if ((allowed & bit) && Chance(buttonChance)) buttons = uint16_t(buttons | bit);
        const bool sticks = Chance(0.5);
        h_.PadState(frame, 0,
                    inputtest::Pad(buttons, sticks ? Axis() : 0, sticks ? Axis() : 0, sticks ? Axis() : 0,
                                   sticks ? Axis() : 0, uint8_t(Chance(0.3) ? rng_() % 256 : 0),
                                   uint8_t(Chance(0.3) ? rng_() % 256 : 0)));
    }
    void Mouse(int32_t frame) {
        if (Chance(0.3)) h_.MouseMove(frame, Below(kWidth), Below(kHeight));
    }

    // The main menu: up to its first entry (the cursor does not wrap), then
    // confirm; the rest of the way is whatever the pages hold first.
    void Menu(int32_t frame) {
        Mouse(frame);
        if (frame % 6 != 0) return;
        ++menuStep_;
        Tap(frame, menuStep_ % 6 == 0 ? kEnter : kUp);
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
            const bool pad = script::Ne(menuscene::FigureInput(figure, var::pad_num), -1);
            padJoined = padJoined || pad;
            if (script::Eq(menuscene::FigureInput(figure, var::player_ready), 1)) continue;
            (pad ? padWaits : keyboardWaits) = true;
        }
        uint16_t buttons = 0;
        if (padWaits || (!padJoined && Chance(0.01))) buttons = Chance(0.15) ? kPadRight : kFaceA;
        h_.PadState(frame, 0, inputtest::Pad(buttons));
        if (keyboardWaits || !anyJoined) Tap(frame, Chance(0.15) ? (Chance(0.5) ? kLeft : kRight) : kEnter);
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
    }
    // A pause: look around the panel, mostly resume.
    void Pause(int32_t frame) {
        Mouse(frame);
        if (frame % 8 != 0) return;
        const int32_t roll = Below(20);
        Tap(frame, roll < 6 ? kEscape : roll < 10 ? kUp : roll < 14 ? kDown : roll < 16 ? kLeft : roll < 18 ? kRight : kEnter);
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
    int32_t menuStep_ = 0;
};

TEST(GameSoak, RandomInputThroughTwentyThousandFramesLeavesNoErrorAndFlatMemory) {
    GameHarness h;
    gametest::UseGameTable(h);
    RandomInput input(h);
    h.PlugPad(1, 0, true);

    Phase last = Phase::kNone;
    long firstLevelKb = 0;
    bool levelStarted = false;
    int32_t levels = 0, runs = 0;
    std::set<std::string> places;
    std::vector<int32_t> phaseFrames(6, 0);
    h.beforeFrame = [&](int32_t frame) {
        const Phase phase = PhaseNow();
        if (frame >= kFrames) {
            h.Report("rss first level kB = " + Num(double(firstLevelKb)));
            h.Report("rss end kB = " + Num(double(ResidentKb())));
            h.Report("level starts = " + Num(levels));
            h.Report("runs = " + Num(runs));
            std::string seen;
            for (const std::string& p : places) seen += (seen.empty() ? "" : " ") + p;
            h.Report("places = " + seen);
            std::string frames;
            for (int32_t p = 0; p < 6; ++p)
                frames += std::string(frames.empty() ? "" : " ") + PhaseName(Phase(p)) + ":" + Num(phaseFrames[size_t(p)]);
            h.Report("phase frames = " + frames);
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
        if (phase != last) {
            h.Report("phase " + Num(frame) + " = " + PhaseName(phase));
            if (phase == Phase::kSelect) ++runs;
        }
        last = phase;
        if (frame % 1000 == 5) {
            CInstance* c = controllerstep::Controller();
            if (c) {
                using namespace script;
                h.Report("diag " + Num(frame) + " = yview " + Num(Get(c, var::game_room_yview)) + " logo " + Num(Get(c, var::logo)) +
                         " exists " + Num(BuiltinReal(c, c, game::builtin::instance_exists, 853)) + " lock " +
                         Num(GetGlobal(var::menu_lock)) + " go " + Num(Get(c, var::stone_go)) + " destroy " +
                         Num(GetGlobal(var::mm_destroy_obj)) + " black " + Num(Get(c, var::start_black)) + " index " + Num(GetGlobal(var::menu_index)) + " cam " + Num(Get(c, var::cam_pos)) + " stops " + Num(Get(c, var::cam_stops)));
            }
        }
        // A level has started when its start flag rises in a running level.
        const bool started = phase == Phase::kLevel && script::Truth(script::GetGlobal(var::level_start));
        if (started && !levelStarted) {
            ++levels;
            const std::string place = "w" + Num(script::GetGlobal(var::world_number)) + "l" +
                                      Num(script::GetGlobal(var::level_number)) + "t" +
                                      Num(script::GetGlobal(var::tutorial));
            places.insert(place);
            h.Report("level " + Num(frame) + " = " + place);
            if (levels == 1) firstLevelKb = ResidentKb();
        }
        levelStarted = started;
        input.Frame(frame, phase);
    };

    const int code = h.RunInChild(gametest::GeneratedDataFile(), kFrames);
    const auto lines = controllerstep::Lines(h.report);
    std::printf("%s", h.report.c_str());
    // A runtime error sets the run's exit code (a fatal one ends the run
    // too) and prints its report; a crash ends the child by a signal.
    EXPECT_EQ(code, 0) << h.output;
    EXPECT_EQ(h.output.find("ERROR"), std::string::npos) << h.output;
    ASSERT_TRUE(lines.count("level starts")) << "the run did not reach its end\n" << h.report << h.output;
    EXPECT_GE(std::stoi(lines.at("level starts")), 1) << h.report;
    const double first = std::stod(lines.at("rss first level kB"));
    const double end = std::stod(lines.at("rss end kB"));
    ASSERT_GT(first, 0);
    EXPECT_LT(end, first * 1.05) << "resident memory grew from " << first << " kB to " << end << " kB";
}

}  // namespace
