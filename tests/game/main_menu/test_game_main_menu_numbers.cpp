// The main menu's entry numbers per platform and flags, and the stone sign's
// page change and first rise, step by step at dtr 1 and 2, through the real
// controller of the generated game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code/BuiltinVariables.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/TranscriptFields.h"

namespace menunumbers {

namespace var = game::var;
using controllerstep::Num;

constexpr int32_t kMenuObject = game::object::o_MainMenuGenerator;

// The entry numbers page by page, in the order the expected lines give them.
const std::vector<std::vector<const VariableRefEntry*>>& Pages() {
    static const std::vector<std::vector<const VariableRefEntry*>> pages = {
        {&var::menu_main_story, &var::menu_main_tournament, &var::menu_main_log, &var::menu_main_options,
         &var::menu_main_quit},
        {&var::menu_story_settings, &var::menu_story_normal, &var::menu_story_seeded, &var::menu_story_daily,
         &var::menu_story_challenges, &var::menu_story_back},
        {&var::menu_challenges_challenge, &var::menu_challenges_play, &var::menu_challenges_back},
        {&var::menu_options_video_audio, &var::menu_options_controls, &var::menu_options_game,
         &var::menu_options_credits, &var::menu_options_reset_save, &var::menu_options_other,
         &var::menu_options_back},
        {&var::menu_other_rename, &var::menu_other_reset_save, &var::menu_other_back},
        {&var::menu_video_audio_display, &var::menu_video_audio_fps, &var::menu_video_audio_screenshake,
         &var::menu_video_audio_sound_vol, &var::menu_video_audio_music_vol, &var::menu_video_audio_back},
        {&var::menu_controls_no_mouse_mode, &var::menu_controls_vibrate, &var::menu_controls_crosshair,
         &var::menu_controls_keyboard, &var::menu_controls_controller, &var::menu_controls_back},
        {&var::menu_tournament_back},
        {&var::menu_credits_back},
        {&var::menu_game_language, &var::menu_game_p1_aim_assist, &var::menu_game_p2_aim_assist,
         &var::menu_game_p3_aim_assist, &var::menu_game_p4_aim_assist, &var::menu_game_items_effect,
         &var::menu_game_back},
    };
    return pages;
}

// A value as the expected lines write it: "u" for undefined.
std::string Show(const ScriptValue& v) {
    if (v.Kind() == kKindUndefined) return "u";
    if (v.Kind() == kKindReal) return Num(ScriptValue_ToReal(v));
    if (v.Kind() == kKindUnset) return "unset";
    return std::string("kind ") + ScriptValue_KindName(v);
}

// The holder's numbers: pages apart by " | ".
std::string Numbers(CInstance* holder) {
    std::string line;
    for (const auto& page : Pages()) {
        if (!line.empty()) line += " |";
        for (const VariableRefEntry* v : page) {
            script::Value value;
            script::Read(holder, v->slot, *value);
            line += " " + Show(value.Get());
        }
    }
    return line.substr(1);
}

// Every number made a stranger first, so a number the script leaves alone shows.
void Scramble(CInstance* holder) {
    for (const auto& page : Pages())
        for (const VariableRefEntry* v : page) script::Set(holder, *v, 12345);
}

// The platform the engine reports, as the test sets it (the desktop build reads 0).
double g_osType = 0;
bool TestOsType(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(g_osType);
    return true;
}
void FakePlatform() {
    const int32_t index = Variable_BuiltIn_Find("os_type");
    if (index >= 0) g_BuiltinVariables[index].getter = TestOsType;
}

using controllerstep::Lines;

// The numberings of the table, page by page (main | play mode | challenges |
// options | other | video and audio | controls | tournament | credits | game settings).
constexpr const char* kDesktopOther =
    "0 1 2 3 4 | 0 1 2 3 4 5 | 0 1 2 | 0 1 2 3 u 4 5 | 0 1 2 | 0 1 2 3 4 5 | 0 1 2 3 4 5 | 3 | 0 | 0 1 2 3 4 5 6";
constexpr const char* kDesktopReset =
    "0 1 2 3 4 | 0 1 2 3 4 5 | 0 1 2 | 0 1 2 3 4 u 5 | u u u | 0 1 2 3 4 5 | 0 1 2 3 4 5 | 3 | 0 | 0 1 2 3 4 5 6";
constexpr const char* kConsoleNoReset =
    "0 1 2 3 u | 0 1 2 3 4 5 | 0 1 2 | 0 1 2 3 u u 4 | u u u | u u 0 1 2 3 | u 0 1 u 2 3 | 3 | 0 | 0 1 2 3 4 5 6";
constexpr const char* kConsoleReset =
    "0 1 2 3 u | 0 1 2 3 4 5 | 0 1 2 | 0 1 2 3 4 u 5 | u u u | u u 0 1 2 3 | u 0 1 u 2 3 | 3 | 0 | 0 1 2 3 4 5 6";

TEST(GameMainMenuNumbers, EachPlatformAndFlagGiveTheirEntryNumbers) {
    struct FlagCase {
        double osConsole, drmFree, osType;
        const char* numbers;
    };
    const FlagCase cases[] = {
        {0, 1, 0, kDesktopOther},
        {0, 1.000001, 0, kDesktopOther},
        {0, 0, 0, kDesktopReset},
        {0, 2, 0, kDesktopReset},
        {0, 1, 21, kDesktopOther},  // the desktop numbering never asks the platform
        {0, 0, 21, kDesktopReset},
        {0.000001, 0, 21, kDesktopReset},
        {1, 1, 21, kConsoleNoReset},  // a console never asks for the copy protection
        {1, 0, 21.000001, kConsoleNoReset},
        {2, 0, 21, kConsoleNoReset},
        {1, 0, 14, kConsoleReset},
        {1, 1, 14, kConsoleReset},
        {1, 0, 15, kConsoleReset},
        {1, 1, 0, kConsoleReset},
    };
    controllerstep::StepRun run;
    run.afterStep = [&run, &cases](int32_t frame, CInstance* c) {
        if (frame != 2) return;
        // What the controller's Create left: this build has no copy protection and runs on the desktop.
        run.harness.Report("start-up = " + Numbers(c));
        FakePlatform();
        script::Value r;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const FlagCase& f = cases[i];
            script::SetGlobal(var::os_console, f.osConsole);
            script::SetGlobal(var::drm_free, f.drmFree);
            g_osType = f.osType;
            Scramble(c);
            script::Script(c, c, r, game::row::MainMenuContentNum);
            run.harness.Report("case " + std::to_string(i) + " = " + Numbers(c) + " -> " + Show(r.Get()));
        }
        // Another holder gets numbers of its own; the controller keeps those it has.
        CInstance* menu = InstanceHash::Find(gameharness::LiveInstances(kMenuObject).at(0));
        script::SetGlobal(var::os_console, 0);
        script::SetGlobal(var::drm_free, 0);
        Scramble(menu);
        script::Script(menu, menu, r, game::row::MainMenuContentNum);
        run.harness.Report("menu object = " + Numbers(menu));
        run.harness.Report("controller after = " + Numbers(c));
    };
    std::map<std::string, std::string> lines = Lines(run.Run(3));
    EXPECT_EQ(lines["start-up"], kDesktopOther);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const FlagCase& f = cases[i];
        SCOPED_TRACE("os_console " + Num(f.osConsole) + ", drm_free " + Num(f.drmFree) + ", os_type " + Num(f.osType));
        EXPECT_EQ(lines["case " + std::to_string(i)], std::string(f.numbers) + " -> 0");
    }
    EXPECT_EQ(lines["menu object"], kDesktopReset);
    EXPECT_EQ(lines["controller after"], kConsoleReset);
}

// The numbers and the page texts agree: on every page of a list that the
// platform's variant offers, the last entry's number is the last text its
// page writes (the tournament page's grid and the credits' window have no list).
TEST(GameMainMenuNumbers, EachPagesLastEntryIsTheLastTextItsPageWrites) {
    // Pages() in its order, by page number.
    const double kPageOf[] = {0, 7, 9, 1, 8, 2, 3, -1, -1, 6};
    const struct {
        double osConsole, drmFree, osType;
    } variants[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 14}, {1, 0, 21}};
    controllerstep::StepRun run;
    run.afterStep = [&run, &kPageOf, &variants](int32_t frame, CInstance* c) {
        if (frame != 2) return;
        FakePlatform();
        CInstance* menu = InstanceHash::Find(gameharness::LiveInstances(kMenuObject).at(0));
        script::Value r;
        for (const auto& v : variants) {
            script::SetGlobal(var::os_console, v.osConsole);
            script::SetGlobal(var::drm_free, v.drmFree);
            g_osType = v.osType;
            script::Script(c, c, r, game::row::MainMenuContentNum);
            for (size_t k = 0; k < Pages().size(); ++k) {
                if (kPageOf[k] < 0) continue;
                double last = -1;
                for (const VariableRefEntry* entry : Pages()[k]) {
                    script::Value number;
                    script::Read(c, entry->slot, *number);
                    if (number->Kind() == kKindReal) last = std::max(last, ScriptValue_ToReal(*number));
                }
                if (last < 0) continue;  // a page this variant does not offer
                script::SetGlobal(var::menu_content, kPageOf[k]);
                script::Script(menu, menu, r, game::row::MainMenuContent);
                const double count = script::Get(menu, var::menu_index_count);
                if (!script::Eq(count, last))
                    run.harness.Report("os_console " + Num(v.osConsole) + " drm_free " + Num(v.drmFree) + " os_type " +
                                       Num(v.osType) + " page " + Num(kPageOf[k]) + ": count " + Num(count) +
                                       ", last number " + Num(last));
            }
        }
        run.harness.Report("checked");
    };
    EXPECT_EQ(run.Run(3), "checked\n");
}

// In a level entered through the real start-up the controller still holds
// the numbering of its creation, whatever the flags say now; a holder that
// numbers itself later follows the flags of that moment.
TEST(GameMainMenuNumbers, AHolderKeepsTheNumberingOfItsCreationIntoALevel) {
    runstatetest::LevelRun run;
    run.before = [inner = run.before](int32_t frame) {
        if (frame == 1) script::SetGlobal(var::drm_free, 0);
        inner(frame);
    };
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* player = run.PlayerIn(0);
        if (!player) {
            run.harness.Report("no player");
            return;
        }
        script::Value r;
        script::Script(player, player, r, game::row::MainMenuContentNum);
        run.harness.Report("controller = " + Numbers(c));
        run.harness.Report("player = " + Numbers(player));
    };
    std::map<std::string, std::string> lines = Lines(run.Run(5));
    EXPECT_EQ(lines["controller"], kDesktopOther);
    EXPECT_EQ(lines["player"], kDesktopReset);
}

// ---------------------------------------------------------------------------
// The stone sign

// What one step of the sign left, read in the controller's End Step.
struct SignStep {
    double down, shadow, lock, content, index, go;
    int32_t puffs;
    double amp, f;
};

// A run of the menu whose main-menu state moves the sign every step (the
// state's first statement; while that state has no code the test's watch
// runs the movement in its place), with the sign's steps, sounds, puffs and
// page rewrites noted.
struct SignRun {
    controllerstep::StepRun run;
    std::vector<SignStep> steps;   // of the current movement
    int32_t puffsThisStep = 0;
    int32_t badPuffs = 0;           // a puff outside the dust's area
    std::set<int32_t> puffCounts;   // puffs per step, as seen
    std::set<double> amps;          // shake amplitudes, as seen
    std::vector<std::string> heard; // "step:sound" of the sign's sounds
    std::vector<std::string> rewrites;
    int32_t lastSmoke = 0;

    explicit SignRun(double dtr) {
        *run.dtr = dtr;
        run.harness.WatchScript(game::row::MainMenuState, [](CInstance* self, CInstance*, int, ScriptValue**) {
            if (gametest::RowHasCode(game::row::MainMenuState)) return;
            script::Value r;
            script::Script(self, self, r, game::row::MenuStoneMovement);
        });
        run.harness.WatchEvent(game::event::o_smoke_Create_0, [this](CInstance* self, CInstance*) {
            ++puffsThisStep;
            const double x = script::Get(self, var::x), y = script::Get(self, var::y);
            const bool whole = x == std::floor(x) && y == std::floor(y);
            if (!whole || x < 210 || x > 334 || y < 452 || y > 462) ++badPuffs;
        });
        const auto sound = [this](double s) {
            if (s == 175 || s == 176 || s == 177) heard.push_back(std::to_string(steps.size() + 1) + ":" + Num(s));
        };
        run.harness.WatchScript(game::row::PlayNewSound, [sound](CInstance*, CInstance*, int argc, ScriptValue** a) {
            if (argc == 3 && ScriptValue_ToReal(*a[1]) == 10 && ScriptValue_ToReal(*a[2]) == -1)
                sound(ScriptValue_ToReal(*a[0]));
        });
        run.harness.WatchScript(game::row::PlaySound, [sound](CInstance*, CInstance*, int argc, ScriptValue** a) {
            if (argc == 4 && ScriptValue_ToReal(*a[1]) == 10 && ScriptValue_ToReal(*a[2]) == 0 &&
                ScriptValue_ToReal(*a[3]) == -1)
                sound(ScriptValue_ToReal(*a[0]));
        });
        run.harness.WatchScript(game::row::MainMenuContent, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            // The menu object's creation writes its first page itself: no rewrite of the sign's.
            for (const StackTraceRecord* r = StackTrace_Head(); r; r = r->previous)
                if (r->name && std::strcmp(r->name, "tsl_Script_MainMenuGeneratorCreate") == 0) return;
            rewrites.push_back(std::to_string(steps.size() + 1) + ": on " +
                               (self && self->objectIndex == kMenuObject ? "the menu object" : "another") +
                               ", page " + Num(script::GetGlobal(var::menu_content)) + ", tournament " +
                               Num(script::Get(self, var::menu_tournament)));
        });
    }

    // Notes the step that just ended; true when it ended the movement.
    bool Note(CInstance* c) {
        using script::GetGlobal;
        steps.push_back({GetGlobal(var::stone_down), GetGlobal(var::stone_shadow_down), GetGlobal(var::menu_lock),
                         GetGlobal(var::menu_content), GetGlobal(var::menu_index), script::Get(c, var::stone_go),
                         puffsThisStep, GetGlobal(var::ss_amp), GetGlobal(var::ss_f)});
        puffCounts.insert(puffsThisStep);
        amps.insert(GetGlobal(var::ss_amp));
        puffsThisStep = 0;
        return script::Eq(script::Get(c, var::stone_go), 0);
    }

    // The movement in lines: its length, the steps that locked the menu, the
    // first step on the new page, the offsets of the given steps, and whether
    // every step but the turn and the end moved by exactly `move`.
    std::string Describe(double oldPage, double move, const std::vector<int32_t>& shown) const {
        int32_t locked = 0, swap = 0, uneven = 0, shakes = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (script::Eq(steps[i].lock, 1)) ++locked;
            if (!swap && !script::Eq(steps[i].content, oldPage)) swap = int32_t(i) + 1;
            if (script::Eq(steps[i].f, 0.5)) ++shakes;
            const double before = i ? steps[i - 1].down : steps[0].down;
            if (i > 0 && i + 1 < steps.size() && !script::Eq(std::fabs(steps[i].down - before), move) &&
                !script::Eq(steps[i].down, 105 - move))
                ++uneven;
        }
        std::string text = std::to_string(steps.size()) + " steps, " + std::to_string(locked) + " locked, page at " +
                           std::to_string(swap) + ", uneven " + std::to_string(uneven) + ", shakes " +
                           std::to_string(shakes) + ";";
        for (int32_t s : shown) {
            if (s < 1 || size_t(s) > steps.size()) {
                text += " " + std::to_string(s) + ":missing";
                continue;
            }
            const SignStep& k = steps[size_t(s - 1)];
            text += " " + std::to_string(s) + ":" + Num(k.down) + "/" + Num(k.shadow) + (k.lock == 1 ? "L" : "") +
                    "p" + Num(k.content) + "i" + Num(k.index);
        }
        return text;
    }
    std::string Heard() const {
        std::string text;
        for (const std::string& h : heard) text += (text.empty() ? "" : " ") + h;
        return text;
    }
};

// The game's first appearance of the sign (the title logo's signal: go at
// speed 1 from the bottom) and a page change at speed 3 to the play mode
// page, at dtr 1 and 2: lengths, lock, the page's arrival, offsets and shadow,
// sounds, dust and shake, and a sign at rest that touches nothing.
TEST(GameMainMenuNumbers, TheSignRisesFirstAndCarriesAPageChangeStepByStep) {
    struct SignCase {
        double dtr;
        const char* rise;
        const char* change;
        const char* riseSounds;
        const char* changeSounds;
        const char* rewrite;
        const char* puffCounts;
        std::vector<int32_t> riseShown, changeShown;  // the steps whose offsets are checked
    };
    const SignCase cases[] = {
        {1, "106 steps, 105 locked, page at 0, uneven 0, shakes 106; 1:104/61Lp0i0 105:0/0Lp0i0 106:0/0p0i0",
         "71 steps, 70 locked, page at 36, uneven 0, shakes 71; 1:3/2Lp0i0 35:105/62Lp0i0 36:102/60Lp7i1 "
         "70:0/0Lp7i1 71:0/0p7i1",
         "1:175", "1:176 36:177", "36: on the menu object, page 7, tournament 0", "1 2", {1, 105, 106},
         {1, 35, 36, 70, 71}},
        {2, "53 steps, 52 locked, page at 0, uneven 0, shakes 53; 1:103/61Lp0i0 52:1/1Lp0i0 53:0/0p0i0",
         "35 steps, 34 locked, page at 18, uneven 0, shakes 35; 1:6/4Lp0i0 17:102/60Lp0i0 18:99/58Lp7i1 "
         "34:3/2Lp7i1 35:0/0p7i1",
         "1:175", "1:176 18:177", "18: on the menu object, page 7, tournament 0", "2 4", {1, 52, 53},
         {1, 17, 18, 34, 35}},
    };
    for (const SignCase& sc : cases) {
        SCOPED_TRACE("dtr " + Num(sc.dtr));
        SignRun sign(sc.dtr);
        int32_t phase = 0;
        sign.run.afterStep = [&sign, &phase, &sc](int32_t frame, CInstance* c) {
            using namespace script;
            const auto report = [&sign](const std::string& line) { sign.run.harness.Report(line); };
            // The controller's variables and the globals under their names.
            const auto own = [c](const VariableRefEntry& v) { return gametest::Named(v, Num(Get(c, v))); };
            const auto global = [](const VariableRefEntry& v) { return gametest::Named(v, Num(GetGlobal(v))); };
            using gametest::Fields;
            if (phase == 0) {
                if (frame < 3 || !Eq(Get(c, var::state), game::row::MainMenuState)) return;
                report("at start = " + Fields({global(var::stone_down), own(var::stone_move_up), own(var::stone_go),
                                               global(var::menu_lock)}));
                // The title logo's signal.
                Set(c, var::stone_go, 1);
                Set(c, var::stone_speed, 1);
                SetGlobal(var::ss_f, 0);
                phase = 1;
                return;
            }
            if (phase == 1 || phase == 3) {
                if (!sign.Note(c)) return;
                const bool rise = phase == 1;
                report(std::string(rise ? "rise" : "change") + " = " +
                       sign.Describe(0, (rise ? 1 : 3) * sc.dtr, rise ? sc.riseShown : sc.changeShown));
                report(std::string(rise ? "rise" : "change") + " sounds = " + sign.Heard());
                sign.steps.clear();
                sign.heard.clear();
                if (rise) {
                    // At rest: the next step's movement must leave the accumulators, the
                    // shake and a lock held by someone else alone.
                    Set(c, var::stone_speed, 3);
                    Set(c, var::stone_smoke_step_current, 0.5);
                    Set(c, var::stone_ss_frame_current, 0.25);
                    SetGlobal(var::menu_lock, 1);
                    SetGlobal(var::ss_f, 0.25);
                    phase = 2;
                } else {
                    report("change rewrites = " + [&sign] {
                        std::string t;
                        for (const std::string& w : sign.rewrites) t += (t.empty() ? "" : " / ") + w;
                        return t;
                    }());
                    report("dust = " + std::to_string(sign.badPuffs) + " bad, counts " + [&sign] {
                        std::string t;
                        for (int32_t n : sign.puffCounts) t += (t.empty() ? "" : " ") + std::to_string(n);
                        return t;
                    }());
                    report("shake amplitudes = " + [&sign] {
                        std::string t;
                        for (double a : sign.amps) t += (t.empty() ? "" : " ") + Num(a);
                        return t;
                    }());
                    phase = 4;
                }
                return;
            }
            if (phase == 2) {
                report("at rest = " + Fields({own(var::stone_smoke_step_current), own(var::stone_ss_frame_current),
                                              global(var::ss_f), global(var::menu_lock), global(var::stone_down),
                                              {"puffs", std::to_string(sign.puffsThisStep)},
                                              {"rewrites", std::to_string(sign.rewrites.size())}}));
                sign.puffsThisStep = 0;
                sign.puffCounts.clear();
                sign.amps.clear();
                SetGlobal(var::menu_lock, 0);
                // A confirm on "story": the play mode page with the cursor on "normal".
                Value r;
                Script(c, c, r, game::row::MenuStoneContentSwitch, 7.0, 1.0);
                report("requested = " + Fields({global(var::menu_lock), own(var::stone_go), own(var::new_menu_content),
                                                own(var::new_menu_index), global(var::menu_content)}));
                phase = 3;
            }
        };
        const int32_t frames = 20 + int32_t(106 / sc.dtr) + 2 + int32_t(71 / sc.dtr) + 4;
        std::map<std::string, std::string> lines = Lines(sign.run.Run(frames));
        // The controller's Create leaves the sign sunk, waiting to rise.
        EXPECT_EQ(lines["at start"], "stone_down=105 stone_move_up=1 stone_go=0 menu_lock=0");
        EXPECT_EQ(lines["rise"], sc.rise);
        EXPECT_EQ(lines["rise sounds"], sc.riseSounds);
        EXPECT_EQ(lines["at rest"], "stone_smoke_step_current=0.5 stone_ss_frame_current=0.25 ss_f=0.25 menu_lock=1"
                                     " stone_down=0 puffs=0 rewrites=0");
        EXPECT_EQ(lines["requested"], "menu_lock=1 stone_go=1 new_menu_content=7 new_menu_index=1 menu_content=0");
        EXPECT_EQ(lines["change"], sc.change);
        EXPECT_EQ(lines["change sounds"], sc.changeSounds);
        EXPECT_EQ(lines["change rewrites"], sc.rewrite);
        EXPECT_EQ(lines["dust"], std::string("0 bad, counts ") + sc.puffCounts);
        EXPECT_EQ(lines["shake amplitudes"], "0 1");
    }
}

// Where a page change lands: the tournament page always on its first row and
// column, the play mode page learns whether today's daily run was played, and
// a request that is no number asks for the main page's top; without the menu
// object the page still changes.
TEST(GameMainMenuNumbers, APageChangeLandsOnItsPageAndCursor) {
    struct LandCase {
        std::vector<std::string> request;  // arguments: numbers, or "'text" for a text
        double rowBefore, dailyBefore;
        bool dateInList, removeMenu;
        const char* landed;  // menu_content menu_index menu_row_index menu_tournament daily_played, rewrites
    };
    const LandCase cases[] = {
        {{"4", "0"}, 2, 5, false, false, "4 1 0 1 5, rewrites 1 (tournament 1)"},
        {{"4", "3"}, 1, 5, false, false, "4 1 0 1 5, rewrites 1 (tournament 1)"},
        {{"1", "3"}, 2, 5, false, false, "1 3 2 0 5, rewrites 1 (tournament 0)"},
        {{"7", "2"}, 2, 0, true, false, "7 2 2 0 1, rewrites 1 (tournament 0)"},
        {{"7", "0"}, 2, 1, false, false, "7 0 2 0 0, rewrites 1 (tournament 0)"},
        {{"0", "4"}, 2, 3, true, false, "0 4 2 0 3, rewrites 1 (tournament 0)"},
        {{"'seven"}, 2, 3, false, false, "0 0 2 0 3, rewrites 1 (tournament 0)"},
        {{"4", "2"}, 2, 3, false, true, "4 1 0 none 3, rewrites 0"},
    };
    SignRun sign(1);
    size_t next = 0;
    bool moving = false;
    sign.run.afterStep = [&](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame < 3 || !Eq(Get(c, var::state), game::row::MainMenuState)) return;
        if (moving) {
            if (!sign.Note(c)) return;
            CInstance* menu = nullptr;
            for (int32_t id : gameharness::LiveInstances(kMenuObject)) menu = InstanceHash::Find(id);
            sign.run.harness.Report(
                "case " + std::to_string(next - 1) + " = " + Num(GetGlobal(var::menu_content)) + " " +
                Num(GetGlobal(var::menu_index)) + " " + Num(GetGlobal(var::menu_row_index)) + " " +
                (menu ? Num(Get(menu, var::menu_tournament)) : std::string("none")) + " " +
                Num(Get(c, var::daily_played)) + ", rewrites " + std::to_string(sign.rewrites.size()) +
                (sign.rewrites.empty() ? "" : " (" + sign.rewrites[0].substr(sign.rewrites[0].rfind(',') + 2) + ")") +
                " in " + std::to_string(sign.steps.size()));
            sign.steps.clear();
            sign.rewrites.clear();
            moving = false;
        }
        if (next == 0) {
            // The title logo is taken away, as the menu's step takes it once the view is down: left, its
            // opening would send the sign off again in the middle of a change.
            Value gone;
            Builtin(c, c, gone, game::builtin::instance_destroy, game::object::o_logo);
            // The sign starts sunk: it is put in its place as after the first rise.
            SetGlobal(var::stone_down, 0);
            Set(c, var::stone_move_up, 0);
            Set(c, var::stone_speed, 3);
        }
        if (next >= std::size(cases)) return;
        const LandCase& lc = cases[next++];
        SetGlobal(var::menu_row_index, lc.rowBefore);
        Set(c, var::daily_played, lc.dailyBefore);
        Value date, list, r;
        date->SetString("2031-05-17");
        Write(c, var::server_seed_date.slot, *date);
        ReadGlobal(var::daily_played_list.slot, *list);
        Builtin(c, c, r, game::builtin::ds_list_clear, list);
        if (lc.dateInList) {
            Builtin(c, c, r, game::builtin::ds_list_add, list, "2031-05-16");
            Builtin(c, c, r, game::builtin::ds_list_add, list, "2031-05-17");
        } else {
            Builtin(c, c, r, game::builtin::ds_list_add, list, "2031-05-16");
        }
        if (lc.removeMenu) Builtin(c, c, r, game::builtin::instance_destroy, double(kMenuObject));
        if (lc.request.size() == 1)
            Script(c, c, r, game::row::MenuStoneContentSwitch, lc.request[0].substr(1).c_str());
        else
            Script(c, c, r, game::row::MenuStoneContentSwitch, std::stod(lc.request[0]), std::stod(lc.request[1]));
        moving = true;
    };
    std::map<std::string, std::string> lines = Lines(sign.run.Run(20 + 72 * int32_t(std::size(cases))));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(lines["case " + std::to_string(i)], std::string(cases[i].landed) + " in 71");
    }
}

}  // namespace menunumbers
