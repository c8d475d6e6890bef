// A long run of the real generated game under random keys, mouse and pad
// from a fixed seed of the test's own, as a returning player who has
// finished the story: a first start played by the played run's menu driver
// and bot through the tutorial and its shop into a normal run, which then
// reaches every later area as its area doors record it, leaves the game's
// own save file, with the tutorial done and every area's tournament map
// open; the long run starts from it. The menus get input that walks them to
// a normal story run (which begins in the swamp) or to a tournament in a
// chosen area, and the player select input that joins and readies (for a
// tournament the pad and the keyboard); running levels and pauses get
// random play, by keyboard and mouse and by the pad; the results go back
// to the main menu or retry, by whichever device holds the player's slot.
// The run must end without a runtime error or a crash, play every area,
// keep playing (no menu or results screen holds it for long), leave no
// data structures behind from level to level, and keep its memory flat
// from once each area has been seen to the end. SOAK_FRAMES sets a longer
// run by hand, SOAK_SEED another seed.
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
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/function/DsTables.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"
#include "game/level_features/DoorRecords.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/settings/InputTestSupport.h"
#include "tests/game/PlayedRunSupport.h"

namespace {

namespace var = game::var;
using controllerstep::Num;
using gameharness::GameHarness;
using namespace inputtest;

// The run's length: SOAK_FRAMES sets another for a long run by hand. Under
// the address sanitizer the game runs about eight times slower: there a
// shorter run still plays every area and checks the memory flat.
#if SOAK_ASAN
constexpr int32_t kDefaultFrames = 30000;
#else
constexpr int32_t kDefaultFrames = 100000;
#endif
int32_t Frames() {
    static const int32_t frames = [] {
        const char* set = std::getenv("SOAK_FRAMES");
        const long n = set ? std::strtol(set, nullptr, 10) : 0;
        return n > 0 && n < (1L << 30) ? int32_t(n) : kDefaultFrames;
    }();
    return frames;
}
// Memory is also reported here, to tell a leak (growing on through the
// second half) from a warm-up (settled by then).
int32_t Half() { return Frames() / 2; }
constexpr uint32_t kSeed = 20261221;
// The long run's seed, for its input and the game's generator: SOAK_SEED
// sets another for a run by hand (the save area's first start keeps kSeed).
uint32_t Seed() {
    const char* set = std::getenv("SOAK_SEED");
    return set && *set ? uint32_t(std::strtoul(set, nullptr, 10)) : kSeed;
}
// The window the mouse roams over (the view at its scale).
constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kKeyTab = 9;
// The areas: the swamp, the graveyard, the red forest, the dried-out lake,
// the dungeon and the rift.
constexpr int32_t kAreas = 6;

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
enum class Phase { kNone, kMenu, kSelect, kLoading, kLevel, kPaused, kResults };
constexpr int32_t kPhases = 7;

Phase PhaseNow() {
    CInstance* c = controllerstep::Controller();
    if (!c) return Phase::kNone;
    const int32_t state = int32_t(script::Get(c, var::state));
    if (state == game::row::MainMenuState) return Phase::kMenu;
    if (state == game::row::SelectPlayersState) return Phase::kSelect;
    if (state == game::row::GameState) {
        if (script::Truth(script::GetGlobal(var::show_scores))) return Phase::kResults;
        return script::Truth(script::GetGlobal(var::paused)) ? Phase::kPaused : Phase::kLevel;
    }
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
        case Phase::kResults: return "results";
    }
    return "?";
}

// The random player: every frame it lets go of what it held too long and
// presses what the phase calls for, through the harness's key, mouse and pad
// events, as a person at the keyboard, mouse and pad 0 would. In a level its
// moves, mouse and sticks drift at random toward what a player sees there
// (the nearest foe, or the open door of a cleared level), so that it fights,
// is hurt, dies and now and then walks on; the rest is anywhere.
class RandomInput {
public:
    explicit RandomInput(GameHarness& h) : h_(h), rng_(Seed()) {}

    // Called before frame `frame` starts, after its scheduled actions: what
    // it does here is what that frame's input update sees. The input goes in
    // at once rather than as the harness's scheduled actions, which a run
    // this long would pile up by the ten thousand.
    void Frame(int32_t frame, Phase phase) {
        LearnMouse();
        // Each return to the main menu decides what the player goes on to.
        if (phase == Phase::kMenu && lastPhase_ != Phase::kMenu) NewPlan();
        lastPhase_ = phase;
        // A pad press outside play lets go in its time.
        if (padReleased_ >= 0 && frame >= padReleased_) {
            h_.pads.pads[0] = inputtest::Pad();
            padReleased_ = -1;
        }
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
            case Phase::kResults: Results(frame); break;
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
    // slot without one, the keyboard's too, so the first half's story runs
    // are played by keyboard and mouse and the second hands the player over
    // to the pad. A tournament wants two players, so the pad joins and plays
    // there from the first, and from then on, as the pad may keep a place.
    bool PadInUse(int32_t frame) const { return frame >= Half() || padPlays_; }
    // Outside play the pad is let go of, as a person's hands leave it
    // between presses: a stick left pushed from the level would hold a
    // menu's cursor on its way (a held direction repeats), and buttons left
    // down press nothing more.
    void PadAtRest() {
        if (padReleased_ < 0) h_.pads.pads[0] = inputtest::Pad();
    }
    // A press of the pad's buttons outside play: down this frame, let go in a later one.
    void PadTap(int32_t frame, uint16_t buttons) {
        h_.pads.pads[0] = inputtest::Pad(buttons);
        padReleased_ = frame + 1 + Below(3);
    }
    // A menu press by the keyboard, or once the pad plays now and then by
    // the pad's button of the same meaning (its D-pad, A to confirm, B back).
    void MenuPress(int32_t frame, int32_t key) {
        if (PadInUse(frame) && Chance(0.5)) {
            const uint16_t button = key == kUp      ? kPadUp
                                    : key == kDown  ? kPadDown
                                    : key == kLeft  ? kPadLeft
                                    : key == kRight ? kPadRight
                                    : key == kEnter ? kFaceA
                                                    : kFaceB;
            return PadTap(frame, button);
        }
        Tap(frame, key);
    }
    void Pad(int32_t frame, double buttonChance, uint16_t allowed) {
        if (!PadInUse(frame) || !Chance(0.2)) return;
        uint16_t buttons = 0;
        for (uint16_t bit = 1; bit; bit = uint16_t(bit << 1))
            if ((allowed & bit) && Chance(buttonChance)) buttons = uint16_t(buttons | bit);
        const bool sticks = Chance(0.5);
        XInputPadState pad = inputtest::Pad(buttons, sticks ? Axis() : 0, sticks ? Axis() : 0, sticks ? Axis() : 0,
                                            sticks ? Axis() : 0, uint8_t(Chance(0.3) ? rng_() % 256 : 0),
                                            uint8_t(Chance(0.3) ? rng_() % 256 : 0));
        // The sticks drift too: the left one toward the goal, the right one at the foe.
        const Drift d = DriftNow(true);
        const auto toward = [](double dx, double dy, int16_t& x, int16_t& y) {
            const double len = std::max(std::hypot(dx, dy), 1.0);
            x = int16_t(std::lround(dx / len * 30000));
            y = int16_t(std::lround(-dy / len * 30000));
        };
        if (d.walk && Chance(0.5)) toward(d.walkX - d.meX, d.walkY - d.meY, pad.thumbLX, pad.thumbLY);
        if (d.foe && Chance(0.5)) toward(d.foeX - d.meX, d.foeY - d.meY, pad.thumbRX, pad.thumbRY);
        h_.pads.pads[0] = pad;
    }
    void Mouse(int32_t frame) {
        if (!Chance(0.3)) return;
        // Now and then near the nearest foe, where the mouse's place in the
        // room is known; else anywhere in the window.
        const Drift d = DriftNow(false);
        if (d.foe && mouseKnown_ && Chance(0.5)) {
            CInstance* c = controllerstep::Controller();
            const double vx = script::Get(c, var::view_xview), vy = script::Get(c, var::view_yview);
            const double tx = d.foeX + Below(49) - 24 - vx, ty = d.foeY + Below(49) - 24 - vy;
            const int32_t wx = int32_t(std::lround((tx - baseX_) / scaleX_));
            const int32_t wy = int32_t(std::lround((ty - baseY_) / scaleY_));
            h_.MoveMouseNow(std::clamp(wx, 0, kWidth - 1), std::clamp(wy, 0, kHeight - 1));
            return;
        }
        h_.MoveMouseNow(Below(kWidth), Below(kHeight));
    }

    // What the random play drifts toward, as a player sees it: the nearest
    // foe (in a tournament the other players too), or once the level is
    // clear its nearest open door; for the keyboard's player or the pad's.
    struct Drift {
        double meX = 0, meY = 0;
        bool foe = false, walk = false;
        double foeX = 0, foeY = 0, walkX = 0, walkY = 0;
    };
    static Drift DriftNow(bool pad) {
        Drift d;
        played_run_test::Sight s = played_run_test::Look();
        // The keyboard's player has the number the select gave the
        // keyboard; the pad's is another.
        const double keyboard = script::GetGlobal(var::with_keyboard);
        const bool tournament = script::Eq(script::GetGlobal(var::t_on), 1);
        std::vector<CInstance*> rivals;
        CInstance* me = nullptr;
        for (int32_t id : gameharness::LiveInstances(played_run_test::kPlayerObject))
            if (CInstance* p = InstanceHash::Find(id)) {
                const bool keyboards = script::Eq(script::Get(p, var::player_number), keyboard);
                if (!me && keyboards != pad) me = p;
                else if (p->IsVisible() && script::Gt(script::Get(p, var::player_lives), 0)) rivals.push_back(p);
            }
        if (!me) me = s.me;
        if (!me) return d;
        if (tournament)
            for (CInstance* p : rivals)
                if (p != me) s.enemies.push_back(p);
        d.meX = script::Get(me, var::x);
        d.meY = script::Get(me, var::y);
        const auto nearest = [&d](const std::vector<CInstance*>& list, double& x, double& y) {
            double best = 1e18;
            for (CInstance* i : list) {
                const double ix = script::Get(i, var::x), iy = script::Get(i, var::y);
                if (const double dist = std::hypot(ix - d.meX, iy - d.meY); dist < best) {
                    best = dist;
                    x = ix;
                    y = iy;
                }
            }
            return best < 1e18;
        };
        d.foe = nearest(s.enemies, d.foeX, d.foeY) || nearest(s.standing, d.foeX, d.foeY);
        if (d.foe) {
            d.walk = true;
            d.walkX = d.foeX;
            d.walkY = d.foeY;
        } else if (s.clear) {
            std::vector<CInstance*> open;
            for (CInstance* door : s.doors)
                if (script::Eq(script::Get(door, var::closed), 0)) open.push_back(door);
            // A door's origin is its corner: its middle is 16 further.
            d.walk = nearest(open, d.walkX, d.walkY);
            d.walkX += 16;
            d.walkY += 16;
        }
        // The hunting round's thrown spear, to take it back (by touch).
        if (tournament && script::Eq(script::Get(me, var::got_spear), 0)) {
            std::vector<CInstance*> spears;
            for (int32_t id : gameharness::LiveInstances(game::object::o_spear))
                if (CInstance* spear = InstanceHash::Find(id)) spears.push_back(spear);
            double x = 0, y = 0;
            if (nearest(spears, x, y)) {
                d.walk = true;
                d.walkX = x;
                d.walkY = y;
            }
        }
        return d;
    }
    // The mouse's room position (less the view's corner) against its window
    // position, from two samples far enough apart: a scale and a base on
    // each axis. The game read last frame's window position.
    void LearnMouse() {
        CInstance* c = controllerstep::Controller();
        if (!c) return;
        const double rx = script::Get(c, var::mouse_x) - script::Get(c, var::view_xview);
        const double ry = script::Get(c, var::mouse_y) - script::Get(c, var::view_yview);
        const double wx = h_.MouseX(), wy = h_.MouseY();
        if (!sampled_ || wx != lastWx_ || wy != lastWy_) {
            // A move since the last frame: the game has not read it yet.
            lastWx_ = wx;
            lastWy_ = wy;
            sampled_ = true;
            return;
        }
        if (std::abs(wx - sampleWx_) > 100 && std::abs(wy - sampleWy_) > 100) {
            scaleX_ = (rx - sampleRx_) / (wx - sampleWx_);
            scaleY_ = (ry - sampleRy_) / (wy - sampleWy_);
            mouseKnown_ = std::abs(scaleX_) > 1e-3 && std::abs(scaleY_) > 1e-3;
            baseX_ = rx - wx * scaleX_;
            baseY_ = ry - wy * scaleY_;
        }
        if (std::abs(wx - sampleWx_) > 100 && std::abs(wy - sampleWy_) > 100) {
            sampleWx_ = wx;
            sampleWy_ = wy;
            sampleRx_ = rx;
            sampleRy_ = ry;
        }
    }
    // A move key: now and then the one toward the goal, else any.
    int32_t MoveKey() {
        const Drift d = DriftNow(false);
        if (d.walk && Chance(0.5)) {
            const double dx = d.walkX - d.meX, dy = d.walkY - d.meY;
            if (std::abs(dx) > std::abs(dy) ? Chance(0.7) : Chance(0.3)) return dx > 0 ? kD : kA;
            return dy > 0 ? kS : kW;
        }
        return Pick(kMove);
    }

    // What the player goes on to from the main menu: a story run, or a
    // tournament in an area (6: one drawn from the open maps) with its
    // hearts and rounds settings and its mode (0 to 4, 5 the random start).
    // Until every later area has been played once, a tournament in the
    // first not yet played; then a story run or a tournament anywhere.
    void NewPlan() {
        plan_ = Plan{};
        for (int32_t a = 1; a < kAreas && !plan_.tournament; ++a)
            if (!(played_ & (1u << a))) {
                plan_.tournament = true;
                plan_.area = a;
            }
        if (!plan_.tournament && Chance(0.4)) {
            plan_.tournament = true;
            plan_.area = Below(kAreas + 1);
        }
        // One life or three, mostly one round. Until every area has been
        // played, a round of a mode in which the last one standing wins:
        // random play seldom takes back a thrown spear (hunting) or keeps
        // the skull long (skull keeper), so those rounds go on for minutes.
        const bool first = plan_.tournament && plan_.area != 0 && !(played_ & (1u << plan_.area));
        plan_.hearts = first ? 0 : Below(2);
        plan_.rounds = first || Chance(0.8) ? 0 : 1;
        plan_.mode = first ? Below(3) : Below(6);
    }
    // The main menu: on the main page to the story or the tournament entry
    // (the cursor does not wrap, and the last entry ends the game), on the
    // play mode page to the normal run (its first row is the difficulty),
    // on the tournament page to its settings and then its mode, back from
    // any other page; now and then a stray step the next ones undo.
    void Menu(int32_t frame) {
        Mouse(frame);
        PadAtRest();
        if (frame % 6 != 0) return;
        CInstance* c = controllerstep::Controller();
        const double page = script::GetGlobal(var::menu_content);
        const double at = script::GetGlobal(var::menu_index);
        constexpr double kMainPage = 0, kTournamentPage = 4, kPlayModePage = 7, kNormal = 1;
        if (Chance(0.1)) {
            const int32_t stray[] = {kUp, kDown, kLeft, kRight};
            MenuPress(frame, stray[Below(Chance(0.5) ? 2 : 4)]);
        } else if (script::Eq(page, kMainPage)) {
            MenuPress(frame, played_run_test::KeyToMainEntry(
                                 c, plan_.tournament ? var::menu_main_tournament : var::menu_main_story));
        } else if (script::Eq(page, kPlayModePage) && !plan_.tournament) {
            MenuPress(frame, script::Gt(at, kNormal) ? kUp : script::Lt(at, kNormal) ? kDown : kEnter);
        } else if (script::Eq(page, kTournamentPage) && plan_.tournament) {
            MenuPress(frame, TournamentKey(c));
        } else {
            MenuPress(frame, kEscape);
        }
    }
    // The tournament page's grid: the settings row (hearts, rounds, area;
    // each confirm steps one), two rows of modes and the back entry below.
    int32_t TournamentKey(CInstance* c) const {
        using namespace script;
        int32_t row = 0, column = 0;
        if (!Eq(GetGlobal(var::settings_area), plan_.area)) {
            column = 2;
        } else if (!Eq(GetGlobal(var::settings_hearts), plan_.hearts)) {
            column = 0;
        } else if (!Eq(GetGlobal(var::settings_rounds), plan_.rounds)) {
            column = 1;
        } else {
            row = 1 + plan_.mode / 3;
            column = plan_.mode % 3;
        }
        const double at = GetGlobal(var::menu_index), in = GetGlobal(var::menu_row_index);
        if (Eq(at, Get(c, var::menu_tournament_back)) || Gt(at, row)) return kUp;
        if (Lt(at, row)) return kDown;
        if (Lt(in, column)) return kRight;
        if (Gt(in, column)) return kLeft;
        return kEnter;
    }
    // The player select: a joined player who is not ready presses its
    // confirm (Enter for the keyboard, A for the pad), now and then after
    // browsing to another hero (a locked hero cannot be ready); once all are
    // ready nobody presses, so the countdown runs out; the pad joins at times.
    // A tournament wants two: the pad joins first and the keyboard after it
    // (a pad touched takes the first place without one, so after the
    // keyboard it would only join the keyboard's place); a keyboard player
    // who holds the pad's place too leaves it, to join again after the pad.
    void Select(int32_t frame) {
        Mouse(frame);
        if (frame % 5 != 0) return;
        CInstance* generator = menuscene::Generator();
        bool keyboardWaits = false, padWaits = false, padJoined = false, keyboardJoined = false, shared = false;
        for (int32_t i = 0; i < menuscene::kMenuPlayers; ++i) {
            CInstance* figure = menuscene::MenuPlayer(generator, i);
            if (!menuscene::FigureActive(figure)) continue;
            // The keyboard's figure may hold a pad too: the pad plugged in took the slot.
            const bool pad = script::Ne(menuscene::FigureInput(figure, var::player_number),
                                        script::GetGlobal(var::with_keyboard));
            padJoined = padJoined || pad;
            keyboardJoined = keyboardJoined || !pad;
            shared = shared || (!pad && script::Ge(menuscene::FigureInput(figure, var::pad_num), 0));
            if (script::Eq(menuscene::FigureInput(figure, var::player_ready), 1)) continue;
            (pad ? padWaits : keyboardWaits) = true;
        }
        const bool tournament = script::Eq(script::GetGlobal(var::t_on), 1);
        if (tournament) padPlays_ = true;
        if (tournament && shared && !padJoined) {
            PadAtRest();
            return Tap(frame, kEscape);
        }
        // A confirm that left the player waiting met a locked hero: the
        // next press browses on, to the left but now and then.
        uint16_t buttons = 0;
        if (padWaits || (!padJoined && (tournament || (PadInUse(frame) && Chance(0.01))))) {
            buttons = padConfirmed_ && padWaits ? (Chance(0.8) ? kPadLeft : kPadRight) : kFaceA;
            padConfirmed_ = buttons == kFaceA;
        }
        // Pressed and let go, so that the next press is a fresh one.
        if (buttons) PadTap(frame, buttons);
        else PadAtRest();
        const bool keyboardJoins = !keyboardJoined && (tournament ? padJoined : !padJoined);
        if (keyboardWaits || keyboardJoins) {
            const int32_t key = keyConfirmed_ && keyboardWaits ? (Chance(0.8) ? kLeft : kRight) : kEnter;
            keyConfirmed_ = key == kEnter;
            Tap(frame, key);
        }
    }
    // A running level: walk, aim and fire with the mouse, the arrows and the
    // pad, use the ability and the other keys, and pause now and then.
    void Play(int32_t frame) {
        const double area = script::GetGlobal(var::world_number);
        if (script::Ge(area, 0) && script::Lt(area, kAreas)) played_ |= 1u << int32_t(std::lround(area));
        Mouse(frame);
        if (Chance(0.05)) Hold(frame, -1, 1 + Below(90));
        if (Chance(0.005)) Hold(frame, -2, 1 + Below(10));
        if (Chance(0.04)) Hold(frame, MoveKey(), 5 + Below(60));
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
    // The results: mostly back to the main menu (and so through the player
    // select), else a retry, which starts the next run at once. Only the
    // run's players' devices answer here, so once the pad holds the slot it
    // is the pad that must press.
    void Results(int32_t frame) {
        Mouse(frame);
        PadAtRest();
        if (frame % 10 != 0 || !Chance(0.3)) return;
        MenuPress(frame, Chance(0.9) ? kEscape : kEnter);
    }
    // Loading and the rest: a confirm now and then, a little of everything.
    void Idle(int32_t frame) {
        Mouse(frame);
        if (Chance(0.02)) Tap(frame, Pick(kIdle));
        Pad(frame, 0.05, kFaceA);
    }

    GameHarness& h_;
    std::mt19937 rng_;
    std::vector<std::pair<int32_t, int32_t>> held_;  // input, release frame
    bool keyConfirmed_ = false, padConfirmed_ = false;   // the last press in the select was a confirm
    bool padPlays_ = false;                              // the pad has joined a tournament
    struct Plan {
        bool tournament = false;
        int32_t area = 0, hearts = 0, rounds = 0, mode = 0;
    } plan_;
    uint32_t played_ = 0;  // the areas whose levels have run, a bit each
    Phase lastPhase_ = Phase::kNone;
    int32_t padReleased_ = -1;                           // the frame a pad press lets go, or -1
    // The mouse's mapping to the room, once learnt.
    bool sampled_ = false, mouseKnown_ = false;
    double lastWx_ = 0, lastWy_ = 0, sampleWx_ = -1000, sampleWy_ = -1000, sampleRx_ = 0, sampleRy_ = 0;
    double scaleX_ = 0, scaleY_ = 0, baseX_ = 0, baseY_ = 0;
};

// What the run holds at a moment: resident memory in all and its anonymous
// part, and the heap's bytes in use (the sanitizer's count under it). The
// allocator is first made to hand its free pages back: it keeps those that a
// peak touched (a level's loading; a big block freed raises what it keeps at
// the top of its heap), resident but held by no one. What is left resident
// is what the run holds, and a leak shows in it all the same.
struct Memory {
    long residentKb = 0;
    long anonymousKb = 0;
    long heapKb = 0;
};
Memory MemoryNow() {
    Memory m;
#if SOAK_ASAN
    m.heapKb = long(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    malloc_trim(0);
    m.heapKb = long(mallinfo2().uordblks / 1024);
#endif
    m.residentKb = StatusKb("VmRSS");
    m.anonymousKb = StatusKb("RssAnon");
    return m;
}
std::string Text(const Memory& m) {
    return Num(double(m.residentKb)) + " " + Num(double(m.anonymousKb)) + " " + Num(double(m.heapKb));
}

// The live data structures: lists, maps, grids and the other kinds together.
using Structures = std::array<int32_t, 4>;
Structures StructuresNow() {
    return {DsList_CountLive(), DsMap_CountLive(), DsGrid_CountLive(),
            DsStack_CountLive() + DsQueue_CountLive() + DsPriority_CountLive()};
}
std::string Text(const Structures& n) {
    return Num(n[0]) + " " + Num(n[1]) + " " + Num(n[2]) + " " + Num(n[3]);
}

// A returning player's save area, as the whole story leaves it: a first
// start (no save file) that the played run's menu driver and bot play
// through the tutorial and its shop into a normal run; as the swamp's first
// level starts, the run reaches every later area the way its area doors
// record it (the door's own records for the graveyard, the red forest, the
// dried-out lake, the dungeon and the rift: each area's tournament map
// opens), and the game's end writes the save file with all of it.
struct SaveArea {
    std::string folder;
    int code = -1;
    std::string report, output;
    ~SaveArea() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
};
constexpr int32_t kTutorialBudget = 4000;

void PlayTheTutorial(SaveArea& area) {
    area.folder = gameharness::NewScratchFolder("game_soak_saves");
    if (area.folder.empty()) return;
    GameHarness h;
    gametest::UseGameTable(h);
    h.SetSeed(kSeed);
    h.recordDraws = false;
    played_run_test::MenuDriver menus(h);
    menus.seeded = false;
    played_run_test::Bot bot(h);
    h.beforeFrame = [&](int32_t frame) {
        CInstance* c = controllerstep::Controller();
        if (!c) return;
        h.sounds.clear();
        h.created.clear();
        h.destroyed.clear();
        if (!script::Eq(script::Get(c, var::state), game::row::GameState)) return menus.Tick(frame);
        if (script::Eq(script::GetGlobal(var::tutorial), 0) && script::Truth(script::GetGlobal(var::level_start))) {
            h.Report("swamp at " + std::to_string(frame));
            for (int32_t a = 1; a < kAreas; ++a) level_features::AreaRecords(c, c, a);
            h.FinishAfterThisFrame();
            return;
        }
        bot.Tick(frame, c);
    };
    const gametest::EnvSetting saves("XDG_DATA_HOME", area.folder);
    area.code = h.RunInChild(gametest::GeneratedDataFile(), kTutorialBudget);
    area.report = h.report;
    area.output = h.output;
}

// A number the save file holds under `key` (its quotes taken off), or -1.
double SavedNumber(const std::string& folder, const std::string& key) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
        if (entry.path().filename() != "gamedata.sav") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(key + "=", 0) != 0) continue;
            std::string value = line.substr(key.size() + 1);
            value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
            return std::strtod(value.c_str(), nullptr);
        }
    }
    return -1;
}

TEST(GameSoak, RandomInputAcrossEveryAreaLeavesNoErrorAndFlatMemory) {
    SaveArea area;
    PlayTheTutorial(area);
    ASSERT_FALSE(area.folder.empty()) << "no scratch folder for the save area";
    ASSERT_EQ(area.code, 0) << area.output;
    ASSERT_NE(area.report.find("swamp at "), std::string::npos)
        << "the tutorial was not passed within its budget\n" << area.report << area.output;
    // The save file says the tutorial is done ("artefact_t" holds the flag).
    ASSERT_EQ(SavedNumber(area.folder, "artefact_t"), 0) << area.report;

    GameHarness h;
    gametest::UseGameTable(h);
    h.SetSeed(Seed());
    // The soak reads no draw: its memory is the game's.
    h.recordDraws = false;
    RandomInput input(h);
    h.PlugPad(1, 0, true);

    Phase last = Phase::kNone;
    Memory half;
    Structures entered{};
    bool levelStarted = false;
    // Each level start: where and with how many players (each player holds
    // lists of its own), and the memory and live data structures then.
    struct Start {
        int32_t frame;
        double area;
        std::string place;
        Memory memory;
        Structures structures;
    };
    std::vector<Start> starts;
    int32_t levels = 0, runs = 0, rounds = 0, results = 0, menus = 0, tutorials = 0, deepest = -1;
    // Level starts and frames in running levels, by area.
    std::array<int32_t, kAreas> areaStarts{}, areaFrames{};
    std::string mapsOpen;
    std::set<std::string> places;
    std::vector<int32_t> phaseFrames(kPhases, 0);
    // The longest unbroken stay in each state, and where it began.
    std::vector<int32_t> longest(kPhases, 0), longestFrom(kPhases, 0);
    int32_t stayFrom = 0;
    const auto endStay = [&](int32_t frame) {
        const size_t p = size_t(last);
        if (frame - stayFrom > longest[p]) {
            longest[p] = frame - stayFrom;
            longestFrom[p] = stayFrom;
        }
        stayFrom = frame;
    };
    h.beforeFrame = [&](int32_t frame) {
        if (frame == 0) {
            // The test's own records take their room before the first
            // measure, so that their growth is not counted as the game's.
            h.report.reserve(size_t(Frames()) / 4 + (64 << 10));
            starts.reserve(size_t(Frames()) / 500 + 64);
        }
        const Phase phase = PhaseNow();
        if (frame >= Frames()) {
            endStay(frame);
            // rss, anonymous rss, heap in use, in kB.
            if (!starts.empty()) h.Report("memory at the first level = " + Text(starts.front().memory));
            // Memory is measured from once every area the run reaches has
            // been seen: the level start after the first visit of the area
            // seen last. A first visit fills what an area keeps for good
            // (its code and data-file pages, the engine's caches); after it
            // only a leak grows.
            std::set<double> areas;
            size_t baseline = 0;
            for (size_t i = 0; i < starts.size(); ++i)
                if (areas.insert(starts[i].area).second) baseline = i + 1;
            if (baseline < starts.size()) {
                std::string names;
                for (const double a : areas) names += (names.empty() ? "" : " ") + Num(a);
                h.Report("memory once each area was seen = " + Text(starts[baseline].memory));
                h.Report("baseline frame = " + Num(starts[baseline].frame));
                h.Report("level starts after the baseline = " + Num(double(starts.size() - baseline - 1)));
                h.Report("areas seen = " + names);
                // The same level again: what a level of one area holds
                // differs from another's (the dungeon's and the rift's
                // data weigh more than the swamp's), so the growth is taken
                // between the first and the last start, after the baseline,
                // of one place with as many players, wherever the two lie
                // a quarter of the run apart: what the levels between them
                // left behind.
                std::set<std::string> compared;
                int32_t places = 0;
                for (size_t i = baseline; i < starts.size(); ++i) {
                    if (!compared.insert(starts[i].place).second) continue;
                    size_t j = starts.size();
                    while (--j > i && starts[j].place != starts[i].place) {}
                    if (starts[j].frame - starts[i].frame < Frames() / 4) continue;
                    h.Report("memory at one place " + Num(places++) + " = " + Num(starts[i].frame) + " " +
                             Num(starts[j].frame) + " " + Text(starts[i].memory) + " " + Text(starts[j].memory) +
                             " " + starts[i].place);
                }
                h.Report("places compared = " + Num(places));
            }
            h.Report("memory at the end = " + Text(MemoryNow()));
            // The live data structures as a level is entered: at the last
            // starts of a place with as many players (every run's first
            // level is one) none more than at its first, else levels would
            // leave some behind. A leak stays; a shot fired as the level
            // was left may hold one a moment into the next, so the last two
            // starts must both show more.
            std::string grown = "none";
            std::set<std::string> compared;
            for (size_t i = 0; i < starts.size() && grown == "none"; ++i) {
                if (!compared.insert(starts[i].place).second) continue;
                std::vector<size_t> later;
                for (size_t j = i + 1; j < starts.size(); ++j)
                    if (starts[j].place == starts[i].place) later.push_back(j);
                if (later.empty()) continue;
                const size_t from = later.size() >= 2 ? later.size() - 2 : 0;
                for (size_t k = 0; k < 4 && grown == "none"; ++k) {
                    bool more = true;
                    for (size_t l = from; l < later.size(); ++l)
                        more = more && starts[later[l]].structures[k] > starts[i].structures[k];
                    if (more)
                        grown = starts[i].place + ": " + Text(starts[i].structures) + " at " + Num(starts[i].frame) +
                                ", " + Text(starts[later.back()].structures) + " at " + Num(starts[later.back()].frame);
                }
            }
            h.Report("structures grown = " + grown);
            h.Report("level starts = " + Num(levels));
            h.Report("tutorial levels = " + Num(tutorials));
            h.Report("runs begun = " + Num(runs));
            h.Report("tournament rounds = " + Num(rounds));
            std::string byArea[2];
            for (int32_t a = 0; a < kAreas; ++a) {
                byArea[0] += (a ? " " : "") + Num(areaStarts[size_t(a)]);
                byArea[1] += (a ? " " : "") + Num(areaFrames[size_t(a)]);
            }
            h.Report("level starts by area = " + byArea[0]);
            h.Report("level frames by area = " + byArea[1]);
            h.Report("results shown = " + Num(results));
            h.Report("main menus = " + Num(menus));
            std::string seen;
            for (const std::string& p : places) seen += (seen.empty() ? "" : ", ") + p;
            h.Report("places = " + seen);
            h.Report("deepest level = " + Num(deepest));
            std::string frames;
            for (int32_t p = 0; p < kPhases; ++p)
                frames += std::string(frames.empty() ? "" : " ") + PhaseName(Phase(p)) + ":" + Num(phaseFrames[size_t(p)]);
            h.Report("frames by state = " + frames);
            std::string stays;
            for (int32_t p = 0; p < kPhases; ++p)
                stays += std::string(stays.empty() ? "" : " ") + PhaseName(Phase(p)) + ":" + Num(longest[size_t(p)]) +
                         "@" + Num(longestFrom[size_t(p)]);
            h.Report("longest stays = " + stays);
            for (int32_t p = 0; p < kPhases; ++p)
                h.Report("longest " + std::string(PhaseName(Phase(p))) + " = " + Num(longest[size_t(p)]));
            return;
        }
        ++phaseFrames[size_t(phase)];
        const double world = script::GetGlobal(var::world_number);
        const bool inArea = script::Ge(world, 0) && script::Lt(world, kAreas);
        if (phase == Phase::kLevel && inArea) ++areaFrames[size_t(std::lround(world))];
        // The save's open tournament maps, as the first main menu finds them.
        if (phase == Phase::kMenu && mapsOpen.empty()) {
            mapsOpen = " ";
            for (int32_t a = 0; a < kAreas; ++a)
                if (script::Eq(script::GetGlobal(var::map_locked, a), 0)) mapsOpen += Num(a) + " ";
            h.Report("maps open =" + mapsOpen.substr(0, mapsOpen.size() - 1));
        }
        // The harness's records of sounds and instances would grow with
        // every frame: this test reads none of them.
        h.sounds.clear();
        h.soundChanges.clear();
        h.shaderCalls.clear();
        h.gpuCalls.clear();
        h.created.clear();
        h.destroyed.clear();
        if (frame == Half()) {
            half = MemoryNow();
            h.Report("memory at the half = " + Text(half));
        }
        if (phase != last) {
            endStay(frame);
            h.Report("state " + Num(frame) + " = " + PhaseName(phase));
            // The live data structures as the loading hands the new level
            // over: the level left is gone, and nothing of this one has
            // been played yet (a tournament's players may shoot through its
            // countdown, and a shot may hold a structure of its own).
            if (last == Phase::kLoading && phase == Phase::kLevel) entered = StructuresNow();
            if (phase == Phase::kResults) ++results;
            if (phase == Phase::kMenu) ++menus;
        }
        last = phase;
        // A level has started when its start flag rises in a running level.
        const bool started = phase == Phase::kLevel && script::Truth(script::GetGlobal(var::level_start));
        if (started && !levelStarted) {
            ++levels;
            const double world = script::GetGlobal(var::world_number), level = script::GetGlobal(var::level_number),
                         location = script::GetGlobal(var::level_location);
            const bool tutorial = script::Truth(script::GetGlobal(var::tutorial));
            const bool tournament = script::Eq(script::GetGlobal(var::t_on), 1);
            tutorials += tutorial ? 1 : 0;
            if (inArea) ++areaStarts[size_t(std::lround(world))];
            if (tournament) {
                ++rounds;
            } else {
                if (script::Eq(location, 0)) deepest = std::max(deepest, int32_t(std::lround(level)));
                // Every story run begins at the first area's first level.
                if (script::Eq(world, 0) && script::Eq(level, 0) && script::Eq(location, 0)) ++runs;
            }
            const std::string place = "world " + Num(world) + " level " + Num(level) + " location " + Num(location) +
                                      (tutorial ? " tutorial" : "") +
                                      (tournament ? " tournament " + Num(script::GetGlobal(var::tournament)) : "");
            places.insert(place);
            starts.push_back({frame, world, place + ", players " + Num(script::GetGlobal(var::players)), MemoryNow(),
                              entered});
            h.Report("level " + Num(frame) + " = " + place + ", memory " + Text(starts.back().memory) +
                     ", structures " + Text(starts.back().structures));
        }
        // A pause leaves the level running: its end is no new start.
        if (phase != Phase::kPaused) levelStarted = started;
        input.Frame(frame, phase);
    };

    int code = -1;
    {
        const gametest::EnvSetting saves("XDG_DATA_HOME", area.folder);
        code = h.RunInChild(gametest::GeneratedDataFile(), Frames());
    }
    std::printf("%s", h.report.c_str());
    const auto lines = controllerstep::Lines(h.report);
    // A runtime error sets the run's exit code (a fatal one ends the run
    // too) and prints its report; a crash ends the child by a signal.
    EXPECT_EQ(code, 0) << h.output;
    EXPECT_EQ(h.output.find("ERROR"), std::string::npos) << h.output;
    ASSERT_TRUE(lines.count("level starts")) << "the run did not reach its end\n" << h.report << h.output;

    // The save opened every area's tournament map, and every area's levels ran.
    EXPECT_EQ(lines.at("maps open"), "0 1 2 3 4 5") << h.report;
    {
        std::istringstream byArea(lines.at("level starts by area"));
        for (int32_t a = 0; a < kAreas; ++a) {
            int32_t n = 0;
            byArea >> n;
            EXPECT_GE(n, 1) << "no level started in area " << a << "\n" << h.report;
        }
    }
    std::printf("level starts by area: %s; frames in levels by area: %s\n", lines.at("level starts by area").c_str(),
                lines.at("level frames by area").c_str());
    // The returning player's runs begin in the swamp and go round: levels
    // past the tutorial, results, the main menu and the runs after.
    EXPECT_EQ(lines.at("tutorial levels"), "0") << h.report;
    EXPECT_GE(std::stoi(lines.at("level starts")), 3) << h.report;
    // A swamp level past the first: one was cleared and its door taken.
    EXPECT_GE(std::stoi(lines.at("deepest level")), 1) << h.report;
    EXPECT_GE(std::stoi(lines.at("runs begun")), 2) << h.report;
    EXPECT_GE(std::stoi(lines.at("results shown")), 1) << h.report;
    // The first start's main menu and at least one return to it.
    EXPECT_GE(std::stoi(lines.at("main menus")), 2) << h.report;
    // It keeps playing: no menu, pause or results screen holds it for long
    // (a minute of the game's time), whichever device holds the player's slot.
    constexpr int32_t kLongestStay = 3600;
    for (const Phase p : {Phase::kMenu, Phase::kSelect, Phase::kLoading, Phase::kPaused, Phase::kResults})
        EXPECT_LT(std::stoi(lines.at("longest " + std::string(PhaseName(p)))), kLongestStay)
            << PhaseName(p) << "\n" << lines.at("longest stays");

    // No level leaves data structures behind.
    EXPECT_EQ(lines.at("structures grown"), "none") << h.report;

    // Memory from once each area was seen to the end: the heap in use (where
    // a leak shows first) in both builds, and resident memory, between the
    // starts of one place (the run's end and its baseline may lie in areas
    // whose data weigh differently: those are only shown). The stretch
    // measured holds a quarter of the run and a few level starts at least.
    long firstKb[3] = {}, baseKb[3] = {}, halfKb[3] = {}, endKb[3] = {};
    const auto read = [&lines](const char* key, long (&kb)[3]) {
        return lines.count(key) && std::sscanf(lines.at(key).c_str(), "%ld %ld %ld", &kb[0], &kb[1], &kb[2]) == 3;
    };
    ASSERT_TRUE(read("memory at the first level", firstKb));
    ASSERT_TRUE(read("memory once each area was seen", baseKb))
        << "no level start followed the first visit of the last area seen\n" << h.report;
    ASSERT_TRUE(read("memory at the half", halfKb));
    ASSERT_TRUE(read("memory at the end", endKb));
    ASSERT_GT(baseKb[0], 0);
    ASSERT_GT(baseKb[2], 0);
    EXPECT_LE(std::stoi(lines.at("baseline frame")), Frames() - Frames() / 4) << h.report;
    EXPECT_GE(std::stoi(lines.at("level starts after the baseline")), 2) << h.report;
    const auto growth = [](long from, long to) { return 100.0 * double(to - from) / double(from); };
    std::printf("areas seen: %s; memory measured from frame %s\n", lines.at("areas seen").c_str(),
                lines.at("baseline frame").c_str());
    const char* kinds[3] = {"resident memory", "anonymous resident memory", "heap in use"};
    for (int32_t k = 0; k < 3; ++k)
        std::printf("%s: %ld kB at the first level, %ld kB once each area was seen, %ld kB at the half, %ld kB at the "
                    "end (%+.1f%%)\n",
                    kinds[k], firstKb[k], baseKb[k], halfKb[k], endKb[k], growth(baseKb[k], endKb[k]));
    // Between the first and the last start of each place a quarter of the
    // run apart; at least one such place.
    const int32_t compared = std::stoi(lines.at("places compared"));
    EXPECT_GE(compared, 1) << h.report;
    for (int32_t n = 0; n < compared; ++n) {
        const std::string& line = lines.at("memory at one place " + Num(n));
        int32_t from = 0, to = 0, used = 0;
        long at[2][3] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %ld %ld %ld %ld %ld %ld %n", &from, &to, &at[0][0], &at[0][1],
                              &at[0][2], &at[1][0], &at[1][1], &at[1][2], &used),
                  8)
            << line;
        const std::string place = line.substr(size_t(used));
        for (int32_t k = 0; k < 3; ++k) {
            std::printf("%s at %s: %ld kB at frame %d, %ld kB at frame %d (%+.1f%%)\n", kinds[k], place.c_str(),
                        at[0][k], from, at[1][k], to, growth(at[0][k], at[1][k]));
            // Under the address sanitizer the freed blocks it keeps in
            // quarantine fill the resident memory whatever the game does:
            // the heap count holds there.
            if (SOAK_ASAN && k < 2) continue;
            EXPECT_LT(double(at[1][k]), double(at[0][k]) * 1.05)
                << kinds[k] << " grew from " << at[0][k] << " kB to " << at[1][k] << " kB at " << place;
        }
    }
}

// A generated level is closed by its walls: from a floor cell, a walker the
// size of a point, stopped only by the level's walls, blocks and doors,
// never gets past the outermost of them. The wall pieces of one cell grid
// share one origin, so that neighbouring cells meet; a piece drawn from its
// corner among pieces drawn from their centre left a gap of half a cell at
// its side (the swamp's small mushrooms, the graveyard's statues).
TEST(GameSoak, GeneratedLevelsAreClosedByTheirWalls) {
    struct Case {
        double area, level;
    };
    const Case cases[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}};
    const double seeds[] = {1, 2, 106, 4242};
    constexpr int32_t kDoorObject = game::object::o_door;
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const double seed : seeds)
            for (const Case& tc : cases) {
                const std::string name = "seed " + Num(seed) + " area " + Num(tc.area) + " level " + Num(tc.level);
                CInstance* gen = gentest::Build(c, gentest::Spec(seed, 1, tc.area, tc.level));
                if (!gen) {
                    run.Report(name + ": no generator");
                    continue;
                }
                std::vector<InstanceBBox> boxes;
                int32_t left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
                for (const int32_t object : {played_run_test::kLevelObject, kDoorObject})
                    for (int32_t id : gameharness::LiveInstances(object))
                        if (CInstance* w = InstanceHash::Find(id)) {
                            w->RefreshBoundingBox();
                            boxes.push_back(w->bbox);
                            left = std::min(left, w->bbox.left);
                            top = std::min(top, w->bbox.top);
                            right = std::max(right, w->bbox.right);
                            bottom = std::max(bottom, w->bbox.bottom);
                        }
                if (boxes.empty()) {
                    run.Report(name + ": no walls");
                    gentest::Sweep(c);
                    continue;
                }
                // A pixel raster a margin wider than the walls' extent.
                constexpr int32_t kMargin = 4;
                const int32_t x0 = left - kMargin, y0 = top - kMargin;
                const int32_t w = right - left + 1 + 2 * kMargin, h = bottom - top + 1 + 2 * kMargin;
                std::vector<uint8_t> blocked(size_t(w * h), 0);
                for (const InstanceBBox& b : boxes)
                    for (int32_t y = b.top; y <= b.bottom; ++y)
                        for (int32_t x = b.left; x <= b.right; ++x) blocked[size_t((y - y0) * w + (x - x0))] = 1;
                // The walk starts at the first floor cell's centre that no block covers.
                int32_t start = -1;
                for (int32_t cy = 0; cy < gentest::kGridHeight && start < 0; ++cy)
                    for (int32_t cx = 0; cx < gentest::kGridWidth && start < 0; ++cx) {
                        const double code = gentest::Cell(gen, cx, cy);
                        if (!(script::Ge(code, 1) && script::Le(code, 29))) continue;
                        const int32_t px = 32 + 16 * cx + 8 - x0, py = 32 + 16 * cy + 8 - y0;
                        if (px > 0 && py > 0 && px < w && py < h && !blocked[size_t(py * w + px)]) start = py * w + px;
                    }
                if (start < 0) {
                    run.Report(name + ": no free floor");
                    gentest::Sweep(c);
                    continue;
                }
                std::vector<int32_t> queue = {start};
                std::vector<uint8_t> seen(blocked.size(), 0);
                seen[size_t(start)] = 1;
                bool escaped = false;
                int32_t ex = 0, ey = 0;
                for (size_t q = 0; q < queue.size() && !escaped; ++q) {
                    const int32_t x = queue[q] % w, y = queue[q] / w;
                    if (x < kMargin || y < kMargin || x >= w - kMargin || y >= h - kMargin) {
                        escaped = true;
                        ex = x + x0;
                        ey = y + y0;
                        break;
                    }
                    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int32_t n = (y + dy) * w + (x + dx);
                        if (blocked[size_t(n)] || seen[size_t(n)]) continue;
                        seen[size_t(n)] = 1;
                        queue.push_back(n);
                    }
                }
                run.Report(name + ": " + (escaped ? "open at " + std::to_string(ex) + "," + std::to_string(ey) : "closed"));
                gentest::Sweep(c);
            }
    };
    std::string expected;
    for (const double seed : seeds)
        for (const Case& tc : cases)
            expected += "seed " + Num(seed) + " area " + Num(tc.area) + " level " + Num(tc.level) + ": closed\n";
    EXPECT_EQ(run.Go(), expected);
}

// The walls, the floor tiles, the enemies' path grid and the bullets'
// block centre share one cell grid: a piece placed on a cell stands at the
// cell's corner and covers the cell from there, so its box starts at its
// position, (x + 8, y + 8) is the middle of its first cell, and the path
// grid blocks that cell; a plain floor cell's middle lies under no piece and
// is free on the path grid. Walls drawn from their centre stood half a cell
// up and left of both.
TEST(GameSoak, WallsFloorAndThePathGridShareTheCells) {
    const double areas[] = {0, 1, 2, 3, 4, 5};
    const double seeds[] = {1, 106};
    constexpr int32_t kDoorObject = game::object::o_door;
    gentest::GeneratorRun run;
    int getCell = -1;
    run.body = [&](CInstance* c) {
        for (const double seed : seeds)
            for (const double area : areas) {
                const std::string name = "seed " + Num(seed) + " area " + Num(area);
                CInstance* gen = gentest::Build(c, gentest::Spec(seed, 1, area, 1));
                if (!gen) {
                    run.Report(name + ": no generator");
                    continue;
                }
                const double paths = script::Get(gen, var::enemy_grid);
                std::vector<InstanceBBox> boxes;
                std::vector<CInstance*> pieces;
                int32_t onCells = 0, misplaced = 0, unblocked = 0, covered = 0, blockedFloor = 0;
                std::string first;
                for (int32_t id : gameharness::LiveInstances(played_run_test::kLevelObject))
                    if (CInstance* w = InstanceHash::Find(id)) {
                        w->RefreshBoundingBox();
                        boxes.push_back(w->bbox);
                        pieces.push_back(w);
                        const double x = script::Get(w, var::x), y = script::Get(w, var::y);
                        const double cx = (x - 32) / 16, cy = (y - 32) / 16;
                        if (cx != std::floor(cx) || cy != std::floor(cy) || cx < 0 || cy < 0 ||
                            cx >= gentest::kGridWidth || cy >= gentest::kGridHeight)
                            continue;
                        ++onCells;
                        const bool corner = w->bbox.left == int32_t(x) && w->bbox.top == int32_t(y) &&
                                            w->bbox.right >= int32_t(x) + 15 && w->bbox.bottom >= int32_t(y) + 15;
                        if (!corner && first.empty())
                            first = " first at " + Num(x) + "," + Num(y) + " box " + std::to_string(w->bbox.left) + "," +
                                    std::to_string(w->bbox.top);
                        misplaced += !corner;
                        unblocked += gentest::Call3(gen, "mp_grid_get_cell", &getCell, paths, cx, cy) == 0;
                    }
                for (int32_t cy = 0; cy < gentest::kGridHeight; ++cy)
                    for (int32_t cx = 0; cx < gentest::kGridWidth; ++cx) {
                        const double code = gentest::Cell(gen, cx, cy);
                        if (!(script::Ge(code, 2) && script::Le(code, 21))) continue;
                        const int32_t px = 32 + 16 * cx + 8, py = 32 + 16 * cy + 8;
                        for (size_t i = 0; i < boxes.size(); ++i) {
                            // A door stands over the floor in front of it and opens.
                            if (pieces[i]->objectIndex == kDoorObject) continue;
                            const InstanceBBox& b = boxes[i];
                            if (px >= b.left && px <= b.right && py >= b.top && py <= b.bottom) {
                                if (!covered)
                                    first += " floor under " + std::to_string(pieces[i]->objectIndex) + " at " +
                                             Num(script::Get(pieces[i], var::x)) + "," + Num(script::Get(pieces[i], var::y));
                                ++covered;
                                break;
                            }
                        }
                        blockedFloor += gentest::Call3(gen, "mp_grid_get_cell", &getCell, paths, cx, cy) != 0;
                    }
                run.Report(name + ": " + (onCells > 0 ? "pieces on cells" : "no pieces") + ", misplaced " +
                           std::to_string(misplaced) + first + ", unblocked " + std::to_string(unblocked) +
                           ", floor covered " + std::to_string(covered) + ", floor blocked " + std::to_string(blockedFloor));
                gentest::Sweep(c);
            }
    };
    std::string expected;
    for (const double seed : seeds)
        for (const double area : areas)
            expected += "seed " + Num(seed) + " area " + Num(area) +
                        ": pieces on cells, misplaced 0, unblocked 0, floor covered 0, floor blocked 0\n";
    EXPECT_EQ(run.Go(), expected);
}

}  // namespace
