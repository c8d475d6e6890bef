// The move state's firing: the blockers and gate, the aim and the fire point, the jammed gun's smoke, click and reload, the steering wobble, through the real start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "game/player_states/MoveStateParts.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/player_states/PlayerStatesSupport.h"

namespace player_states_fire {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

using playerstatestest::Aimed;
using playerstatestest::Exact;
using playerstatestest::FireSections;
using playerstatestest::Jammed;
using playerstatestest::kMoveState;
using playerstatestest::kUntouched;
using playerstatestest::MoveStateOnce;
using playerstatestest::N;
using playerstatestest::Of;
using playerstatestest::ReadyToFire;

// ---------------------------------------------------------------------------
// The built-ins the firing calls, counted, each call made inside the move
// state noted with the statement's line; the roll's answer forced where a
// case says. A smoke puff's own set-up draws as the puff is made: those
// draws are counted apart, so that the counts stay the firing's own.

enum WatchedBuiltin { kIrandom, kIrandomRange, kChoose, kLengthdirX, kLengthdirY, kCreate, kWatchedCount };
// The order follows the enum, since one index picks the name, the counter, the kept original and
// the watcher. A built-in added to only one of these lists would be counted under another one's
// name.
inline constexpr const char* kWatchedNames[kWatchedCount] = {"irandom",     "irandom_range", "choose",
                                                              "lengthdir_x", "lengthdir_y",   "instance_create_depth"};

// The counters only grow while a run goes on. A case therefore notes a counter before the firing
// and subtracts it afterwards, instead of setting it back to zero.
struct Draws {
    int32_t calls[kWatchedCount] = {};
    // Made inside a smoke puff's Create, apart from the firing's own.
    int32_t puffCalls[kWatchedCount] = {};
    // An empty list lets irandom draw from the engine. A forced answer is given without calling
    // the original, so it does not move the engine's random sequence on.
    std::vector<double> forcedIrandom;  // answers of the next irandom calls, first first
    // Filled by the built-in watchers and by FireRun's PlayNewSound watcher, so the order of
    // draws, the smoke's creation and the click can be read from one list.
    std::vector<std::string> lines;     // "name@line" of the calls inside the move state
    // Filled by CountDraws. A watcher passes its call on through its entry here, so the entry has
    // to be set before the watcher can be reached.
    BuiltinRoutine original[kWatchedCount] = {};
};
inline Draws g_draws;

// The statement the move state is at, when it is the running script.
inline int32_t MoveStateLine() {
    // Only the innermost record counts, so a call made by a script that the move state has called
    // gives -1 and is not noted. FireSections called straight from a case also gives -1, unless
    // the case opens a record of that name itself.
    const StackTraceRecord* head = StackTrace_Head();
    return head && head->name && std::strcmp(head->name, "tsl_Script_PlayerMoveState") == 0 ? head->line : -1;
}

// Whether the running script is a smoke puff's Create.
inline bool InPuffCreate() {
    // Either of two Create scripts may be on top while a puff is made, so both names are looked
    // for.
    const StackTraceRecord* head = StackTrace_Head();
    return head && head->name &&
           (std::strcmp(head->name, "tsl_Script_SmokeSmallCreate") == 0 ||
            std::strcmp(head->name, "tsl_Script_SmokeCreate") == 0);
}

// A BuiltinRoutine is a plain function pointer and can't carry an index with it. The index is
// therefore a template argument, and each watched built-in gets a function of its own.
template <int K>
void WatchedCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // This comes before the forced answers are looked at, so a puff's own irandom can't use up an
    // answer meant for the jam roll.
    if (InPuffCreate()) {
        ++g_draws.puffCalls[K];
        g_draws.original[K](result, self, other, argc, args);
        return;
    }
    // A forced call is counted too: the number says how often the firing asked, not how often the
    // engine drew.
    ++g_draws.calls[K];
    if (const int32_t line = MoveStateLine(); line >= 0)
        g_draws.lines.push_back(std::string(kWatchedNames[K]) + "@" + std::to_string(line));
    // Answers are used from the front, one a call. With {49} the first irandom gives 49 and the
    // next one goes to the engine again.
    if (K == kIrandom && !g_draws.forcedIrandom.empty()) {
        result.SetReal(g_draws.forcedIrandom.front());
        g_draws.forcedIrandom.erase(g_draws.forcedIrandom.begin());
        return;
    }
    g_draws.original[K](result, self, other, argc, args);
}
// Inside the run: the running game's table is the one to change.
inline void CountDraws() {
    // Entry k must be WatchedCall<k>, because the loop pairs it with name k and original k.
    constexpr BuiltinRoutine kWatchers[kWatchedCount] = {WatchedCall<0>, WatchedCall<1>, WatchedCall<2>,
                                                         WatchedCall<3>, WatchedCall<4>, WatchedCall<5>};
    // Replace is handed the place for the former routine, which is what WatchedCall later calls.
    // Calling CountDraws twice in one run would store a watcher as its own original, and that
    // watcher would then call itself without end.
    for (int32_t k = 0; k < kWatchedCount; ++k)
        controllerstep::Replace(kWatchedNames[k], kWatchers[k], &g_draws.original[k]);
}

// Seeding twice with the same number gives the same sequence again. Cases use this to look at the
// next draw, seed anew and then let the firing make that very draw.
inline void Seed(CInstance* c, double seed) { controllerstep::Call(c, "random_set_seed", {seed}); }


// The argument is an object index and not an instance id, so it takes the live small puffs all at
// once, whichever case made them.
inline void DestroySmoke(CInstance* c) {
    controllerstep::Call(c, "instance_destroy", {double(game::object::o_smoke_small)});
}

// A running level whose players the test sets up in the frame it enters
// (the real players with their own gun, tip and flash), with every
// PlayNewSound call kept ("index priority pitch") and its line noted.
struct FireRun : runstatetest::LevelRun {
    // Grows over the whole run. A case that wants its own sounds remembers the size before firing
    // or clears the list.
    std::vector<std::string> newSounds;
    // Called at the end of setUp, when the players are placed and ready. It stays empty in tests
    // that work frame by frame through beforeStep.
    std::function<void(CInstance* controller)> cases;
    FireRun() {
        // The arguments are joined with single blanks, so a call with 416, 15 and 0 is kept as
        // "416 15 0".
        harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::string call;
            for (int i = 0; i < argc; ++i) call += (i ? " " : "") + N(ScriptValue_ToReal(*args[i]));
            newSounds.push_back(call);
            if (const int32_t line = MoveStateLine(); line >= 0) g_draws.lines.push_back("PlayNewSound@" + std::to_string(line));
        });
        // The players are spread along x, 40 apart: slot 0 stands at 100, slot 1 at 140, slot 3 at
        // 220, all at y 120. A slot without a player is passed over.
        setUp = [this](int32_t, CInstance* c) {
            for (size_t slot = 0; slot < playerIds.size(); ++slot) {
                CInstance* p = PlayerIn(int32_t(slot));
                if (!p) continue;
                // The report is compared as a whole with the expected text, so this extra line
                // makes a test fail by name instead of letting it go on with a broken player.
                if (!Of(p, var::player_gun) || !Of(p, var::gun_tip)) harness.Report("a player without gun or tip");
                Set(p, var::x, 100 + 40 * double(slot));
                Set(p, var::y, 120);
                ReadyToFire(p);
            }
            if (cases) cases(c);
        };
    }
    // Adds to the text that Run gives back. The tests end each expected line with a line break to
    // match.
    void Line(const std::string& text) { harness.Report(text); }
};

// ---------------------------------------------------------------------------
// Blockers and gate

struct GateCase {
    const char* name;
    // Applied after ReadyToFire, so a case states only how it differs from a player who would
    // fire.
    std::function<void(CInstance* p, CInstance* gun)> set;
    bool fires;
};

// The cases share one player and one set of globals and run in table order. They depend on
// ReadyToFire undoing what the case before has set: level_start 0, for example, would otherwise
// hold all the later shots.
TEST(PlayerStatesFire, EachBlockerAndEachGateConditionHoldsTheShotAndABurstGoesOnAlone) {
    using G = CInstance*;
    const GateCase cases[] = {
        {"nothing in the way", [](G, G) {}, true},
        {"the can't-fire timer runs", [](G p, G) { Set(p, var::can_not_fire_timer, 0.5); }, false},
        {"the can't-fire timer has run out", [](G p, G) { Set(p, var::can_not_fire_timer, 0.000005); }, true},
        {"the paranoia timer runs", [](G p, G) { Set(p, var::local_artefact_paranoia_timer, 3); }, false},
        {"the level has not started", [](G, G) { SetGlobal(var::level_start, 0); }, false},
        {"the level has ended", [](G, G) { SetGlobal(var::levelend, 1); }, false},
        {"weapons may not be used", [](G, G) { SetGlobal(var::can_use_weapon, 0); }, false},
        {"fire let go", [](G p, G) { Set(p, var::key_fire, 0); }, false},
        {"the gun is paused", [](G, G g) { Set(g, var::pause_started, 1); }, false},
        {"the gun reloads", [](G, G g) { Set(g, var::cooldown_end, 0); }, false},
        {"a burst begins on fire", [](G, G g) { Set(g, var::bullet_multi, 1); Set(g, var::bullet_count, 3); }, true},
        {"a burst goes on without fire",
         [](G p, G g) {
             // With fire let go, only the burst can bring the shot: one bullet of three is out, so
             // the burst is under way and not yet past its count.
             Set(p, var::key_fire, 0);
             Set(g, var::bullet_multi, 1);
             Set(g, var::bullets, 1);
             Set(g, var::bullet_count, 3);
         },
         true},
        {"a burst waits between its shots",
         [](G, G g) {
             // Fire is still held here. A burst that has begun waits for shot_multi all the same,
             // so holding the trigger does not hurry its next bullet.
             Set(g, var::bullet_multi, 1);
             Set(g, var::bullets, 1);
             Set(g, var::bullet_count, 3);
             Set(g, var::shot_multi, 0);
         },
         false},
        {"a paused burst does not go on",
         [](G p, G g) {
             // The same burst as in the case that goes on without fire, with pause_started added,
             // so the pause alone makes the difference.
             Set(p, var::key_fire, 0);
             Set(g, var::bullet_multi, 1);
             Set(g, var::bullets, 1);
             Set(g, var::bullet_count, 3);
             Set(g, var::pause_started, 1);
         },
         false},
        {"a burst past its count", [](G, G g) { Set(g, var::bullet_multi, 1); Set(g, var::bullets, 4); Set(g, var::bullet_count, 3); }, false},
        {"neither volley nor burst", [](G, G g) { Set(g, var::bullet_multi, 2); }, false},
        {"spear mode with the spear",
         [](G p, G g) {
             // Spear mode needs tournament 4 together with t_on 1. The cases after this one take
             // away the spear, t_on and the finished reload in turn, and each holds the shot.
             SetGlobal(var::tournament, 4);
             SetGlobal(var::t_on, 1);
             Set(p, var::got_spear, 1);
             Set(g, var::bullet_multi, 2);  // the burst state is not looked at
         },
         true},
        {"spear mode without the spear", [](G, G) { SetGlobal(var::tournament, 4); SetGlobal(var::t_on, 1); }, false},
        {"spear mode before the match",
         [](G p, G) {
             // t_on is not set here, so the case rests on ReadyToFire leaving it at 0 although the
             // two cases before had set it to 1.
             SetGlobal(var::tournament, 4);
             Set(p, var::got_spear, 1);
         },
         false},
        {"spear mode, spear, reloading",
         [](G p, G g) {
             // Having the spear lifts the need for a volley or burst state, but not the need for a
             // finished reload.
             SetGlobal(var::tournament, 4);
             SetGlobal(var::t_on, 1);
             Set(p, var::got_spear, 1);
             Set(g, var::cooldown_end, 0);
         },
         false},
        {"another tournament with a burst",
         [](G, G g) {
             // Tournament 3 is not spear mode, so the ordinary burst rule decides and no spear is
             // asked for.
             SetGlobal(var::tournament, 3);
             SetGlobal(var::t_on, 1);
             Set(g, var::bullet_multi, 1);
             Set(g, var::bullet_count, 2);
         },
         true},
    };
    FireRun run;
    // The lambda holds references to the test's locals. That is sound because Run is called
    // further down in the same scope, while they still exist.
    run.cases = [&](CInstance*) {
        CInstance* p = run.PlayerIn(0);
        for (const GateCase& k : cases) {
            ReadyToFire(p);
            k.set(p, Of(p, var::player_gun));
            MoveStateOnce(p);
            run.Line(std::string(k.name) + ": " + (Aimed(p) ? "fires" : "holds"));
        }
        // A player whose held gun is gone has nothing to fire, and no error.
        ReadyToFire(p);
        // The gun's id is kept and put back after the case, since the player goes on being used by
        // the rest of the run.
        const double gun = Get(p, var::player_gun);
        Set(p, var::player_gun, -1);
        MoveStateOnce(p);
        run.Line(std::string("no held gun: ") + (Aimed(p) ? "fires" : "holds"));
        Set(p, var::player_gun, gun);
    };
    std::string expected;
    // Names come from the same table on both sides, so a difference in the text points to the case
    // whose outcome is wrong.
    for (const GateCase& k : cases) expected += std::string(k.name) + ": " + (k.fires ? "fires" : "holds") + "\n";
    expected += "no held gun: holds\n";
    EXPECT_EQ(run.Run(4), expected);
}

struct CrutchCase {
    const char* name;
    // crutch goes into the first player's entry and tOn into a global. The moving values are
    // handed to FireSections as they are, so no stick or movement takes part here.
    double crutch, tOn, movingX, movingY;
    bool fires;
};

// The crutch is compared with a small tolerance: 1.000005 still counts as 1 and forbids the shot.
// Steering along either axis is enough, and a tournament lifts the ban.
TEST(PlayerStatesFire, TheCrutchForbidsFiringWhileSteeringOutsideTournaments) {
    const CrutchCase cases[] = {
        {"steering along x", 1, 0, 1, 0, false},
        {"steering along y", 1, 0, 0, 1, false},
        {"steering both ways", 1, 0, 1, 1, false},
        {"standing", 1, 0, 0, 0, true},
        {"steering in a tournament", 1, 1, 1, 0, true},
        {"steering without the crutch", 0, 0, 1, 1, true},
        {"a crutch a hair off 1", 1.000005, 0, 1, 0, false},
    };
    FireRun run;
    run.cases = [&](CInstance*) {
        CInstance* p = run.PlayerIn(0);
        for (const CrutchCase& k : cases) {
            ReadyToFire(p);
            SetGlobal(var::artefact_crutch, k.crutch, 0);
            SetGlobal(var::t_on, k.tOn);
            // Returns the state's locals, so can_fire itself can be checked beside the outcome. A
            // shot held for another reason would show can_fire 1 with "holds".
            const player_states::MoveLocals m = FireSections(p, k.movingX, k.movingY);
            run.Line(std::string(k.name) + ": " + (Aimed(p) ? "fires" : "holds") + " can_fire " + N(m.can_fire));
        }
    };
    std::string expected;
    for (const CrutchCase& k : cases)
        expected += std::string(k.name) + ": " + (k.fires ? "fires can_fire 1" : "holds can_fire 0") + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

// The players step in turn, each with its partner's trigger as it stands:
// in the first step both press, the one that steps first still sees its
// partner's released trigger and fires; from then on neither fires while
// both hold, and the first is held back by its partner's trigger of the
// step before.
TEST(PlayerStatesFire, WithTangledFingersTheFirstStepperFiresInTheStepBothPressThenNeither) {
    // Each entry describes one step of both players. Unlike the case tables of the other tests,
    // the entries build on one another, because the trigger state is carried from frame to frame.
    struct Frame {
        int32_t frame;
        bool firstPresses, secondPresses;
        const char* expected;  // first, second
    };
    // In frame 8 the second lets go, but the first steps earlier and still sees the trigger held
    // from frame 7, so both hold. In frame 9 it sees the release and fires. In frame 10 the first
    // steps with its trigger released before the second looks, so the second fires in that same
    // step.
    const Frame frames[] = {
        {5, false, false, "holds holds"},
        {6, true, true, "fires holds"},
        {7, true, true, "holds holds"},
        {8, true, false, "holds holds"},
        {9, true, false, "fires holds"},
        {10, false, true, "holds fires"},
    };
    FireRun run;
    run.level.slots = {0, 1};
    std::vector<int32_t> order;  // the players in the order they stepped
    // Each id is taken once, at its first step seen, so the list ends with two entries in stepping
    // order. The table's "first" and "second" go by this order and not by slot.
    run.harness.WatchEvent(game::event::o_Player_Step_0, [&](CInstance* self, CInstance*) {
        if (self && std::find(order.begin(), order.end(), self->id) == order.end()) order.push_back(self->id);
    });
    CInstance* first = nullptr;
    CInstance* second = nullptr;
    run.beforeStep = [&](int32_t frame, CInstance*) {
        // Looked up once, as soon as both players have stepped. Until then the pointers are null
        // and no frame is reported.
        if (!first && order.size() == 2) {
            first = InstanceHash::Find(order[0]);
            second = InstanceHash::Find(order[1]);
        }
        // beforeStep runs ahead of its frame's step, so what it finds on the players is the result
        // of frame - 1. Reading comes before the setting up below, since ReadyToFire would wipe
        // that result.
        const bool reported =
            std::any_of(std::begin(frames), std::end(frames), [&](const Frame& f) { return f.frame == frame - 1; });
        if (reported && first && second)
            run.Line(std::to_string(frame - 1) + ": " + (Aimed(first) ? "fires " : "holds ") +
                     (Aimed(second) ? "fires" : "holds"));
        for (const Frame& f : frames) {
            if (f.frame != frame) continue;
            for (int32_t slot : {0, 1}) {
                CInstance* p = run.PlayerIn(slot);
                // ReadyToFire changes the trigger state too, while this test lives on the state
                // left by the step before. It is therefore saved and written back around the call.
                const double held = Get(p, var::holding_trigger);
                ReadyToFire(p);
                Set(p, var::holding_trigger, held);  // as the player's step before left it
                // Each player is tied to the other one: 1 - slot turns 0 into 1 and 1 into 0.
                Set(p, var::player_coop, Get(run.PlayerIn(1 - slot), var::id));
            }
            SetGlobal(var::artefact_tangled_fingers, 1);
            if (first && second) {
                // Set after both players were made ready, so that ReadyToFire can't overwrite the
                // key given by the table.
                Set(first, var::key_fire, f.firstPresses ? 1 : 0);
                Set(second, var::key_fire, f.secondPresses ? 1 : 0);
            }
        }
    };
    std::string expected;
    for (const Frame& f : frames) expected += std::to_string(f.frame) + ": " + f.expected + "\n";
    // Frame 4 finds the stepping order; frame 5 releases both triggers.
    EXPECT_EQ(run.Run(12), expected);
}

// ---------------------------------------------------------------------------
// The jam

struct RollCase {
    // The outcome text also holds the number of draws, so a roll made where none is due fails even
    // when the gun fires as it should.
    const char* name;
    double stuck;
    std::vector<double> draws;  // what irandom answers
    const char* expected;       // jams or fires, the firing's draws, and the puffs made with their own draws
};

// The gun jams when the roll is strictly below the entry: with 50, a roll of 49 jams and 50 fires.
// An entry of 0.5 still jams on a 0, since 0 is below 0.5. An entry that is negative, or 0 within
// the tolerance, skips the roll entirely.
TEST(PlayerStatesFire, AGunJamsWhenTheRollIsBelowThePlayersEntryAndNoEntryDrawsNothing) {
    // A jam's one puff draws its own direction as it is made.
    const RollCase cases[] = {
        {"an entry of 100 and the highest roll", 100, {99}, "jams, 1 draw, 1 puff drawing 1"},
        {"50 and a roll of 49", 50, {49}, "jams, 1 draw, 1 puff drawing 1"},
        {"50 and a roll of 50", 50, {50}, "fires, 1 draw"},
        {"10 and 9", 10, {9}, "jams, 1 draw, 1 puff drawing 1"},
        {"10 and 10", 10, {10}, "fires, 1 draw"},
        {"half a chance and a roll of 0", 0.5, {0}, "jams, 1 draw, 1 puff drawing 1"},
        {"no entry", 0, {0}, "fires, 0 draws"},
        {"an entry a hair above 0", 0.000005, {0}, "fires, 0 draws"},
        {"a negative entry", -5, {0}, "fires, 0 draws"},
    };
    FireRun run;
    run.cases = [&](CInstance* c) {
        // Called inside the run, as the watchers go into the running game's table.
        CountDraws();
        CInstance* p = run.PlayerIn(0);
        for (const RollCase& k : cases) {
            ReadyToFire(p);
            SetGlobal(var::artefact_mp_weapon_stuck, k.stuck, 0);
            g_draws.forcedIrandom = k.draws;
            // Taken just before the firing, so what the cases before have drawn is left out of the
            // difference.
            const int32_t before = g_draws.calls[kIrandom], puffBefore = g_draws.puffCalls[kIrandom];
            const size_t puffsBefore = gameharness::LiveInstances(game::object::o_smoke_small).size();
            const bool jammed = Jammed(FireSections(p));
            // A case that makes no roll leaves its forced answer unused. Left in the list, it
            // would become the next case's roll.
            g_draws.forcedIrandom.clear();
            const int32_t made = g_draws.calls[kIrandom] - before, puffDraws = g_draws.puffCalls[kIrandom] - puffBefore;
            const size_t puffs = gameharness::LiveInstances(game::object::o_smoke_small).size() - puffsBefore;
            std::string line = std::string(k.name) + ": " + (jammed ? "jams" : "fires") + ", " + std::to_string(made) +
                               (made == 1 ? " draw" : " draws");
            // A plain shot adds nothing to the line, while a stray puff or a stray draw shows up
            // even if only one of the two occurred.
            if (puffs > 0 || puffDraws > 0)
                line += ", " + std::to_string(puffs) + (puffs == 1 ? " puff" : " puffs") + " drawing " +
                        std::to_string(puffDraws);
            run.Line(line);
        }
        DestroySmoke(c);
        // Unforced: 100 jams every shot, 0 none without a draw, and 50 jams
        // exactly when the engine's first draw after the seed is below 50.
        struct Series {
            // The three counts are summed over the seeds of one entry. mispredicted is used for
            // the entry of 50 only.
            double stuck;
            int32_t jams = 0, draws = 0, mispredicted = 0;
        };
        for (double stuck : {100.0, 0.0, 50.0}) {
            Series s{stuck};
            for (int32_t seed = 1; seed <= 40; ++seed) {
                // The first seeding shows which number comes next. The second one, after
                // ReadyToFire, puts the generator back, so the firing's roll is that same number
                // and nothing drawn in between shifts it.
                Seed(c, seed);
                const bool predicted = controllerstep::Call(c, "irandom", {99}) < 50;
                ReadyToFire(p);
                SetGlobal(var::artefact_mp_weapon_stuck, stuck, 0);
                Seed(c, seed);
                // Read after the prediction, so the prediction's own irandom is not taken for one
                // of the firing's.
                const int32_t before = g_draws.calls[kIrandom];
                const bool jammed = Jammed(FireSections(p));
                s.draws += g_draws.calls[kIrandom] - before;
                s.jams += jammed;
                if (stuck == 50 && jammed != predicted) ++s.mispredicted;
            }
            DestroySmoke(c);
            // The exact number of jams for 50 depends on the engine's sequence, so only a mixture
            // is asked for. The exact check is that no seed goes against its predicted draw.
            if (stuck == 50)
                run.Line("50 over 40 seeds: " + std::string(s.jams > 0 && s.jams < 40 ? "some jam, some fire" : "all alike") +
                         ", " + std::to_string(s.mispredicted) + " unlike the seed's draw, " + std::to_string(s.draws) +
                         " draws");
            else
                run.Line(N(stuck) + " over 40 seeds: " + std::to_string(s.jams) + " jams, " + std::to_string(s.draws) +
                         " draws");
        }
    };
    std::string expected;
    for (const RollCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    expected += "100 over 40 seeds: 40 jams, 40 draws\n"
                "0 over 40 seeds: 0 jams, 0 draws\n"
                "50 over 40 seeds: some jam, some fire, 0 unlike the seed's draw, 40 draws\n";
    EXPECT_EQ(run.Run(4), expected);
}

struct JamCase {
    const char* name;
    // Runs after the jam entry and the marked alarm are set, so a case may overwrite either of
    // them.
    std::function<void(CInstance* p, CInstance* gun)> set;
    const char* expected;  // reload, burst pause, bullets, reload length, special shot, passive
};

// The reload is the cooldown in seconds times 60, times the factors: 1 s gives 60, times 0.85 and
// 0.5 is 25.5; 0.25 s gives 15, times 1.4 and 0.5 is 10.5. The fourth column is the length before
// the factors, 60 and 15 in these cases.
TEST(PlayerStatesFire, AJamReloadsInFullEndsTheBurstStoresTheReloadLengthAndMarksASpecialGun) {
    using G = CInstance*;
    const JamCase cases[] = {
        {"half a second, every factor 1", [](G, G) {}, "30 | 7 | 0 | 30 | 0 | 0"},
        {"1 s at 0.85 and shooting fast",
         [](G p, G g) {
             // Two factors from different places, one in the player's entry of a global and one on
             // the player, must be multiplied together.
             Set(g, var::cooldown, 1);
             SetGlobal(var::mp_reload_time, 0.85, 0);
             Set(p, var::ability_shoot_fast, 0.5);
         },
         "25.5 | 7 | 0 | 60 | 0 | 0"},
        {"a slow artefact and a special's factor",
         [](G p, G g) {
             Set(g, var::cooldown, 0.25);
             SetGlobal(var::artefact_mp_reload_time, 1.4, 0);
             Set(p, var::special_cooldown, 0.5);
         },
         "10.5 | 7 | 0 | 15 | 0 | 0"},
        {"0.15 s", [](G, G g) { Set(g, var::cooldown, 0.15); }, "9 | 7 | 0 | 9 | 0 | 0"},
        {"mid-burst, two of three gone",
         [](G p, G g) {
             // The burst goes on without the trigger, and the jam on its next bullet sets the
             // count from 2 back to 0, so the burst can't go on afterwards.
             Set(p, var::key_fire, 0);
             Set(g, var::bullet_multi, 1);
             Set(g, var::bullets, 2);
             Set(g, var::bullet_count, 3);
         },
         "30 | 7 | 0 | 30 | 0 | 0"},
        {"a running reload starts again", [](G, G g) { Set(g, var::delta_alarm, 12, 0); }, "30 | 7 | 0 | 30 | 0 | 0"},
        {"the fast-reload passive is kept", [](G p, G) { Set(p, var::passive_super_fire_rate, 1); },
         "30 | 7 | 0 | 30 | 0 | 1"},
        {"a special gun", [](G p, G) { Set(p, var::gun_special, 1); }, "30 | 7 | 0 | 30 | 1 | 0"},
        {"the other special gun", [](G p, G) { Set(p, var::gun_special, 2); }, "30 | 7 | 0 | 30 | 1 | 0"},
        {"a special a hair off 0", [](G p, G) { Set(p, var::gun_special, 0.00001); }, "30 | 7 | 0 | 30 | 0 | 0"},
        {"a special just past the hair", [](G p, G) { Set(p, var::gun_special, 0.00002); }, "30 | 7 | 0 | 30 | 1 | 0"},
        {"a negative special", [](G p, G) { Set(p, var::gun_special, -1); }, "30 | 7 | 0 | 30 | 1 | 0"},
    };
    FireRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* gun = Of(p, var::player_gun);
        for (const JamCase& k : cases) {
            ReadyToFire(p);
            SetGlobal(var::artefact_mp_weapon_stuck, 100, 0);
            // The 7 is a mark in the second alarm. It must come out unchanged in every case, which
            // shows that a jam starts the reload alarm and leaves the pause between burst shots
            // alone.
            Set(gun, var::delta_alarm, 7, 1);
            k.set(p, gun);
            const player_states::MoveLocals m = FireSections(p);
            run.Line(std::string(k.name) + ": " + N(Get(gun, var::delta_alarm, 0)) + " | " +
                     N(Get(gun, var::delta_alarm, 1)) + " | " + N(Get(gun, var::bullets)) + " | " +
                     N(Get(p, var::gun_reload_ini)) + " | " + N(m.special_shot) + " | " +
                     N(Get(p, var::passive_super_fire_rate)));
        }
        // A player numbered 1.7 reads the second entries.
        CInstance* q = run.PlayerIn(1);
        // The entry used is the whole part of player_number, so 1.7 reads entry 1. Half a second
        // is 30 steps, and the factor 2 stored in that entry makes 60.
        ReadyToFire(q);
        SetGlobal(var::artefact_mp_weapon_stuck, 100, 1);
        SetGlobal(var::mp_reload_time, 2, 1);
        Set(q, var::player_number, 1.7);
        FireSections(q);
        // The whole number is put back before the run goes on with this player.
        Set(q, var::player_number, 1);
        run.Line("player 1.7: " + N(Get(Of(q, var::player_gun), var::delta_alarm, 0)));
        DestroySmoke(c);
    };
    // The slots are read when Run starts the level, so setting them after the cases is early
    // enough.
    run.level.slots = {0, 1};
    std::string expected;
    for (const JamCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    expected += "player 1.7: 60\n";
    EXPECT_EQ(run.Run(4), expected);
}

// Every jam hides the tip, puffs one smoke at the muzzle with speed 1.5 and
// the aim turned by a whole number from -10 to 10, and clicks once; over many
// jams along 90 every turn from -10 to 10 occurs.
TEST(PlayerStatesFire, AJamPuffsSmokeAlongTheAimAndClicksOnce) {
    // The turn is added to the aim without wrapping: from 355 a turn of 8 gives 363. Wrapped to 3,
    // the difference would be -352 and would be reported as "turned otherwise".
    FireRun run;
    run.cases = [&](CInstance* c) {
        CountDraws();
        CInstance* p = run.PlayerIn(0);
        CInstance* tip = Of(p, var::gun_tip);
        // One fixed seed for the whole test, so the turns drawn are the same at each run.
        Seed(c, 7);
        for (double dir : {90.0, 45.5, 355.0, 3.0, 0.0}) {
            ReadyToFire(p);
            SetGlobal(var::artefact_mp_weapon_stuck, 100, 0);
            Set(p, var::crosshair_dir, dir);
            const size_t sounds = run.newSounds.size();
            // The smoke's direction must cost exactly one irandom_range, which is read as a
            // difference like the other counts.
            const int32_t ranges = g_draws.calls[kIrandomRange];
            const std::vector<int32_t> before = gameharness::LiveInstances(game::object::o_smoke_small);
            const player_states::MoveLocals m = FireSections(p);
            const std::vector<int32_t> after = gameharness::LiveInstances(game::object::o_smoke_small);
            // The state's local holds the new puff's id. The comparison of the live puffs below
            // shows that exactly one was added.
            CInstance* smoke = InstanceHash::Find(int32_t(m.smoke));
            if (!smoke || after.size() != before.size() + 1) {
                run.Line(N(dir) + ": no smoke");
                continue;
            }
            // Taking the aim away again leaves the drawn turn alone. It stays whole for 45.5 too,
            // since the half is in both numbers.
            const double turn = Get(smoke, var::smoke_dir) - dir;
            const bool whole = turn == std::round(turn) && turn >= -10 && turn <= 10;
            // Both sides are narrowed to float, so rounding of the sum to single precision doesn't
            // count as being elsewhere.
            const bool atMuzzle = float(Get(smoke, var::x)) == float(Get(p, var::x) + Get(p, var::fire_off_x)) &&
                                  float(Get(smoke, var::y)) == float(Get(p, var::y) + Get(p, var::fire_off_y));
            std::string sound;
            // Joins the sounds started since this direction began. A second click would add a
            // second pair of brackets and fail the comparison.
            for (size_t k = sounds; k < run.newSounds.size(); ++k) sound += "(" + run.newSounds[k] + ")";
            run.Line(N(dir) + ": tip " + N(Get(tip, var::visible)) + ", smoke " + (atMuzzle ? "at the muzzle" : "elsewhere") +
                     " speed " + N(Get(smoke, var::smoke_spd)) + (whole ? " turned within 10" : " turned otherwise") +
                     " by " + std::to_string(g_draws.calls[kIrandomRange] - ranges) + " draw, sound " + sound);
        }
        DestroySmoke(c);
        std::set<double> turns;
        // There are 21 possible turns. In 300 even draws a given one is missed with a chance below
        // one in a million, so a set of 21 from -10 to 10 can be expected of an even draw.
        for (int32_t k = 0; k < 300; ++k) {
            ReadyToFire(p);
            SetGlobal(var::artefact_mp_weapon_stuck, 100, 0);
            Set(p, var::crosshair_dir, 90);
            const player_states::MoveLocals m = FireSections(p);
            if (CInstance* smoke = InstanceHash::Find(int32_t(m.smoke))) turns.insert(Get(smoke, var::smoke_dir) - 90);
            DestroySmoke(c);
        }
        // An empty set has no first or last element to read, so this case is reported and left
        // early.
        if (turns.empty()) return run.Line("no turns");
        run.Line("turns along 90: " + std::to_string(turns.size()) + " from " + N(*turns.begin()) + " to " +
                 N(*turns.rbegin()));
    };
    const std::string click = "sound (416 15 0)";
    EXPECT_EQ(run.Run(4), "90: tip 0, smoke at the muzzle speed 1.5 turned within 10 by 1 draw, " + click + "\n" +
                              "45.5: tip 0, smoke at the muzzle speed 1.5 turned within 10 by 1 draw, " + click + "\n" +
                              "355: tip 0, smoke at the muzzle speed 1.5 turned within 10 by 1 draw, " + click + "\n" +
                              "3: tip 0, smoke at the muzzle speed 1.5 turned within 10 by 1 draw, " + click + "\n" +
                              "0: tip 0, smoke at the muzzle speed 1.5 turned within 10 by 1 draw, " + click + "\n" +
                              "turns along 90: 21 from -10 to 10\n");
}

// The reload a jam starts runs out at the frame time in the gun's End Steps,
// the jam's own included: 25.5 steps end in the 26th at dtr 1.
TEST(PlayerStatesFire, AJammedGunIsReadyAgainWhenItsReloadHasRunOutAtTheFrameTime) {
    // The reload is 25.5 and shrinks by dtr in each End Step: 25.5 / 2 is 12.75, so the 13th ends
    // it; at 0.5 it reaches 0 exactly in the 51st, which already counts as run out.
    struct Pace {
        double dtr;
        int32_t endSteps;
    };
    for (const Pace pace : {Pace{1, 26}, Pace{2, 13}, Pace{0.5, 51}}) {
        // Each pace gets a level of its own, so no reload, sound or frame count is carried over.
        FireRun run;
        *run.dtr = pace.dtr;
        // The players step at the test's frame time too.
        auto held = run.dtr;
        // Written as the player's step begins, so the move state finds the pace under test. The
        // lambda keeps its own copy of held.
        run.harness.WatchEvent(game::event::o_Player_Step_0, [held](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
        constexpr int32_t kJamFrame = 5;
        int32_t readyAfter = -1;
        run.beforeStep = [&](int32_t frame, CInstance*) {
            CInstance* p = run.PlayerIn(0);
            CInstance* gun = Of(p, var::player_gun);
            // This runs before the frame's step, so the player's real step in the same frame makes
            // the jam.
            if (frame == kJamFrame) {
                ReadyToFire(p);
                SetGlobal(var::artefact_mp_weapon_stuck, 100, 0);
                SetGlobal(var::mp_reload_time, 0.85, 0);
                Set(gun, var::cooldown, 1);
                Set(p, var::ability_shoot_fast, 0.5);
                return;
            }
            if (frame < kJamFrame) return;
            // The trigger is let go after the jam. Held, it would fire as soon as the gun is
            // ready, jam again and start another reload.
            SetGlobal(var::level_start, 1);
            Set(p, var::key_fire, 0);
            if (frame == kJamFrame + 1)
                run.Line("after the jam: ready " + N(Get(gun, var::cooldown_end)) + ", reload " +
                         N(Get(gun, var::delta_alarm, 0)));
            // Checked ahead of the frame's own step, so frame - kJamFrame End Steps have passed by
            // now. readyAfter stays below 0 until the first hit, so the result is reported once.
            if (readyAfter < 0 && script::Eq(Get(gun, var::cooldown_end), 1)) {
                readyAfter = frame - kJamFrame;
                run.Line("ready after " + std::to_string(readyAfter) + " End Steps");
                // The click's sound instance played it by itself, once.
                int32_t clicks = 0, early = 0;
                // The sounds that really started are counted, not the calls of PlayNewSound. A
                // click from before the jam frame is reported apart, as it can't belong to this
                // jam.
                for (const gameharness::SoundStart& played : run.harness.sounds)
                    if (played.sound == game::sound::snd_move_firing_jam) {
                        ++clicks;
                        early += played.frame < kJamFrame;
                    }
                run.Line("clicks " + std::to_string(clicks) + (early ? ", before the jam" : ""));
            }
        };
        // 60 frames after the jam leave room for the slowest pace, which needs 51. The first line
        // expects one dtr to be gone already, for instance 24.5 at dtr 1, because the jam's own
        // End Step counts.
        EXPECT_EQ(run.Run(kJamFrame + 60), "after the jam: ready 0, reload " + N(25.5 - pace.dtr) + "\nready after " +
                                               std::to_string(pace.endSteps) + " End Steps\nclicks 1\n")
            << "dtr " << pace.dtr;
    }
}

// ---------------------------------------------------------------------------
// Aim and fire point

struct OwnerCase {
    const char* name;
    // with_mouse and with_keyboard name players by number; noMouse is a switch that takes the
    // mouse away from whoever owns it.
    double withMouse, withKeyboard, noMouse;
    const char* expected;  // players 0 to 3 on a shot, then on a jam: m mouse, c crosshair
};

// The mouse aims only for the player named by both owners while no_mouse is 0. The owners are
// compared with the usual tolerance: 1.000005 is still player 1, 1.00002 is nobody.
TEST(PlayerStatesFire, OnlyTheKeyboardAndMousePlayerAimsByTheMouseOnAShotAndOnAJam) {
    const OwnerCase cases[] = {
        {"player 1 on keyboard and mouse", 1, 1, 0, "c m c c | c m c c"},
        {"the mouse switched off", 1, 1, 1, "c c c c | c c c c"},
        {"nobody's mouse", -1, 1, 0, "c c c c | c c c c"},
        {"player 0 on keyboard and mouse", 0, 0, 0, "m c c c | m c c c"},
        {"the mouse's owner a hair off 1", 1.000005, 1, 0, "c m c c | c m c c"},
        {"the mouse's owner past the hair", 1.00002, 1, 0, "c c c c | c c c c"},
        {"the keyboard's owner a hair off 1", 1, 1.000005, 0, "c m c c | c m c c"},
        {"the mouse's owner not on the keyboard", 1, 0, 0, "c c c c | c c c c"},
    };
    FireRun run;
    run.level.slots = {0, 1, 2, 3};
    run.level.players = 4;
    run.cases = [&](CInstance* c) {
        for (const OwnerCase& k : cases) {
            std::string line;
            // An entry of 0 can't jam and one of 100 jams on any roll, so the two halves of the
            // line are the shot and the jam without forcing a draw.
            for (double stuck : {0.0, 100.0}) {
                if (stuck > 0) line += " |";
                for (int32_t slot = 0; slot < 4; ++slot) {
                    CInstance* p = run.PlayerIn(slot);
                    ReadyToFire(p);
                    // Two directions that can't be mixed up, 70 for the mouse and 160 for the
                    // crosshair, so the aim in the locals tells which was used.
                    Set(p, var::fire_dir, 70);
                    Set(p, var::crosshair_dir, 160);
                    // The entry belongs to the slot that fires now, while the three globals below
                    // are shared by all four players.
                    SetGlobal(var::artefact_mp_weapon_stuck, stuck, slot);
                    SetGlobal(var::with_mouse, k.withMouse);
                    SetGlobal(var::with_keyboard, k.withKeyboard);
                    SetGlobal(var::no_mouse, k.noMouse);
                    const player_states::MoveLocals m = FireSections(p);
                    // The fire point follows the aim chosen.
                    const double x = script::BuiltinReal(c, c, builtin::lengthdir_x, 6, m.dir);
                    // 6 is the gun's fire point distance in this set-up. The same built-in with
                    // the same arguments gives the same number, so the comparison can be exact; a
                    // fire point taken from the other aim is shown as "?".
                    const double y = script::BuiltinReal(c, c, builtin::lengthdir_y, 6, m.dir);
                    const bool follows = Get(p, var::fire_off_x) == x && Get(p, var::fire_off_y) == y;
                    line += std::string(" ") + (!follows ? "?" : m.dir == 70 ? "m" : m.dir == 160 ? "c" : "other");
                }
            }
            run.Line(std::string(k.name) + ":" + line);
        }
        DestroySmoke(c);
    };
    std::string expected;
    for (const OwnerCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

struct PointCase {
    double dist, dir;
    const char* expected;  // fire_off_x fire_off_y to eight digits, or fire_off_y alone
    // Leaves fire_off_x out of both the reported and the expected line, so only y is compared.
    bool yAlone = false;
};

// The fire point is the engine's single-precision lengthdir of the gun's
// fire point along the aim, the direction as it stands; the jam places it
// the same way.
TEST(PlayerStatesFire, TheFirePointIsTheSinglePrecisionLengthdirOfTheGunsFirePointAlongTheAim) {
    // y grows downwards, so an aim of 90 gives -6 and one of 270 gives 6. 370 and 10 differ in the
    // last digit: the direction goes in unreduced, and single precision rounds the larger angle
    // differently.
    const PointCase cases[] = {
        {6, 0, "6 0"},
        {6, 90, "0 -6"},
        {6, 180, "-6 0"},
        {6, 270, "0 6"},
        {6, 60, "2.9999998 -5.1961527"},
        {8, 45, "5.6568542 -5.6568542"},
        {12, 30, "-6", true},
        {0, 123, "0 0"},
        {0, 300, "0 0"},
        {6, 370, "-1.0418899", true},
        {6, 10, "-1.0418892", true},
    };
    FireRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* gun = Of(p, var::player_gun);
        // The same table is run for shots and then for jams, in the order in which the expected
        // text is put together.
        for (double stuck : {0.0, 100.0})
            for (const PointCase& k : cases) {
                ReadyToFire(p);
                SetGlobal(var::artefact_mp_weapon_stuck, stuck, 0);
                Set(gun, var::fire_point_dist, k.dist);
                Set(p, var::crosshair_dir, k.dir);
                FireSections(p);
                run.Line((stuck > 0 ? "jam " : "shot ") + N(k.dist) + " at " + N(k.dir) + ": " +
                         (k.yAlone ? "" : N(Get(p, var::fire_off_x)) + " ") + N(Get(p, var::fire_off_y)));
            }
        // The digits that tell single precision from double, and the exact
        // whole numbers.
        const auto at = [&](double dist, double dir) {
            ReadyToFire(p);
            Set(gun, var::fire_point_dist, dist);
            Set(p, var::crosshair_dir, dir);
            FireSections(p);
        };
        // In exact arithmetic x would be 3. The value expected is the nearest single-precision
        // number below 3, which a calculation kept in double precision would not give.
        at(6, 60);
        run.Line("6 at 60: x " + Exact(Get(p, var::fire_off_x)));
        at(12, 30);
        run.Line("12 at 30: y " + Exact(Get(p, var::fire_off_y)));
        // x must be exactly 0 here; a double-precision cosine of 90 degrees would leave a tiny
        // remainder.
        at(6, 90);
        run.Line("6 at 90: x " + Exact(Get(p, var::fire_off_x)) + " y " + Exact(Get(p, var::fire_off_y)));
        at(6, 720);
        // Copied out first, because the next firing writes over the player's fire point.
        const double x720 = Get(p, var::fire_off_x), y720 = Get(p, var::fire_off_y);
        at(6, 0);
        run.Line(std::string("720 as 0: ") +
                 (x720 == Get(p, var::fire_off_x) && y720 == Get(p, var::fire_off_y) ? "same" : "differs"));
        DestroySmoke(c);
    };
    std::string expected;
    for (const char* path : {"shot ", "jam "})
        for (const PointCase& k : cases)
            expected += path + N(k.dist) + " at " + N(k.dir) + ": " + k.expected + "\n";
    expected += "6 at 60: x 2.9999997615814209\n"
                "12 at 30: y -6\n"
                "6 at 90: x 0 y -6\n"
                "720 as 0: same\n";
    EXPECT_EQ(run.Run(4), expected);
}

// ---------------------------------------------------------------------------
// Steering wobble

struct WobbleCase {
    const char* name;
    // The speeds are written to the player directly, and the moving values are handed over as
    // flags. They can therefore disagree, as in sliding without steering.
    double skin, tOn, movingX, movingY, speedX, speedY;
    double magnitude;  // of the offset
    int32_t draws;
};

TEST(PlayerStatesFire, ASteeringHeroThreeShootsAskewByTenTimesItsLargerSpeedOutsideTournaments) {
    const WobbleCase cases[] = {
        {"steering along x", 3, 0, 1, 0, -2.5, 1, 25, 1},
        {"steering along y", 3, 0, 0, 1, 0.5, -1.5, 15, 1},
        {"steering both ways", 3, 0, 1, 1, 1.25, 1.5, 15, 1},
        {"sliding without steering", 3, 0, 0, 0, 2, 2, 0, 0},
        {"steering while standing", 3, 0, 1, 0, 0, 0, 0, 1},
        {"in a tournament", 3, 1, 1, 0, 2, 0, 0, 0},
        {"another hero", 2, 0, 1, 0, 2, 0, 0, 0},
        {"hero 3 a hair off", 3.000005, 0, 1, 0, 1, 0, 10, 1},
    };
    FireRun run;
    run.cases = [&](CInstance* c) {
        CountDraws();
        CInstance* p = run.PlayerIn(0);
        int32_t seed = 11;
        for (const WobbleCase& k : cases) {
            ReadyToFire(p);
            Set(p, var::skin, k.skin);
            SetGlobal(var::t_on, k.tOn);
            Set(p, var::player_speed_x, k.speedX);
            Set(p, var::player_speed_y, k.speedY);
            // The side the engine draws first after this seed.
            Seed(c, ++seed);
            const double side = script::BuiltinReal(c, c, builtin::choose, 1, -1);
            Seed(c, seed);
            // Read after the look ahead, so that draw is not counted as the wobble's.
            const int32_t before = g_draws.calls[kChoose];
            const player_states::MoveLocals m = FireSections(p, k.movingX, k.movingY);
            const double offset = m.move_aim_offset;
            // An offset of 0 has no side, so no text is added for it. Otherwise both signs must
            // agree, whichever side the seed happened to give.
            const std::string sign = offset == 0 ? "" : (offset > 0) == (side > 0) ? " to the side drawn" : " to the other side";
            run.Line(std::string(k.name) + ": " + N(std::fabs(offset)) + sign + ", " +
                     std::to_string(g_draws.calls[kChoose] - before) + " draws" + (Aimed(p) ? "" : ", no shot"));
        }
    };
    std::string expected;
    for (const WobbleCase& k : cases)
        expected += std::string(k.name) + ": " + N(k.magnitude) + (k.magnitude != 0 ? " to the side drawn" : "") + ", " +
                    std::to_string(k.draws) + " draws\n";
    EXPECT_EQ(run.Run(4), expected);
}

// ---------------------------------------------------------------------------
// Through the player's step

// The wobble's draw of a side, with the larger speed component of the player
// that draws it: the speed the wobble multiplies by ten.
inline BuiltinRoutine g_chooseBeforeWobble = nullptr;
// Cleared before each step. Its size is the number of sides drawn in the step and its entries are
// the speeds at those moments.
inline std::vector<double> g_wobbleSpeeds;
inline void ChooseNotingTheWobble(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // 236 is the line of the wobble's statement in the move state, so other uses of choose during
    // the step are passed on unnoted. The number must agree with the "choose@236" expected by the
    // statement test.
    if (self && MoveStateLine() == 236)
        g_wobbleSpeeds.push_back(std::max(std::fabs(Get(self, var::player_speed_x)), std::fabs(Get(self, var::player_speed_y))));
    g_chooseBeforeWobble(result, self, other, argc, args);
}

struct SteerCase {
    const char* name;
    double crutch, skin;
    // Written just before the player's step, which has to turn them into steering flags by its own
    // dead zone.
    double xa, ya;  // the axes the player's step finds
    double vx, vy;  // the speeds before the step
    const char* expected;  // fires or holds; askew when the wobble turns the shot
};

// The steering flags the crutch and the wobble read come from the real axes
// in the player's own step: a device-less player stands for one whose input
// read left these axes. The wobble turns a shot when it draws its side at a
// speed other than 0.
TEST(PlayerStatesFire, ThroughThePlayersStepTheCrutchHoldsASteeringPlayerAndHeroThreeShootsAskewOnlyWhileSteering) {
    // Hero 3 starts from speed 0 and still shoots askew when steering, so the step must have moved
    // the player before the wobble reads the speed. A stick at 0.3 is inside the dead zone, while
    // one at half way counts as steering.
    const SteerCase cases[] = {
        {"crutch, steering right", 1, 0, 1, 0, 0, 0, "holds"},
        {"crutch, steering up", 1, 0, 0, -1, 0, 0, "holds"},
        {"crutch, a stick half way left", 1, 0, -0.5, 0, 0, 0, "holds"},
        {"crutch, one axis under the dead zone", 1, 0, 0.05, 0.95, 0, 0, "holds"},
        {"crutch, standing", 1, 0, 0, 0, 0, 0, "fires straight"},
        {"crutch, sliding without steering", 1, 0, 0, 0, 1.5, -1, "fires straight"},
        {"crutch, a stick inside the dead zone", 1, 0, 0.3, 0.05, 0, 0, "fires straight"},
        {"no crutch, steering", 0, 0, 1, 1, 0, 0, "fires straight"},
        {"hero 3 steering right", 0, 3, 1, 0, 0, 0, "fires askew"},
        {"hero 3 steering down", 0, 3, 0, 1, 0, 0, "fires askew"},
        {"hero 3 steering up and left", 0, 3, -1, -1, 0, 0, "fires askew"},
        {"hero 3 standing", 0, 3, 0, 0, 0, 0, "fires straight"},
        {"hero 3 sliding without steering", 0, 3, 0, 0, 2, -1, "fires straight"},
        {"hero 3 inside the dead zone", 0, 3, 0.3, 0.05, 1, 0, "fires straight"},
        {"hero 3 steering with the crutch", 1, 3, 1, 0, 0, 0, "holds"},
        {"hero 2 steering", 0, 2, 1, 0, 0, 0, "fires straight"},
    };
    constexpr int32_t kFirst = 5;  // the frame of the first case
    constexpr int32_t kCount = int32_t(std::size(cases));
    FireRun run;
    run.cases = [](CInstance*) {
        CountDraws();
        // Laid over CountDraws' watcher, which then becomes the routine called next: a choose goes
        // through this one, the counter and the engine. The order of the two calls matters for
        // that chain.
        controllerstep::Replace("choose", ChooseNotingTheWobble, &g_chooseBeforeWobble);
    };
    // The players step at the test's frame time.
    auto held = run.dtr;
    run.harness.WatchEvent(game::event::o_Player_Step_0, [held](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        // The case of the frame before, as its step left the player.
        if (const int32_t k = frame - 1 - kFirst; k >= 0 && k < kCount) {
            std::string seen = Aimed(p) ? "fires" : "holds";
            // One draw at a speed other than 0 is a turned shot. Several draws, or one at speed 0,
            // are written out with their number and speed, so a failure shows what happened.
            if (g_wobbleSpeeds.size() == 1 && g_wobbleSpeeds[0] != 0)
                seen += " askew";
            else if (!g_wobbleSpeeds.empty())
                seen += " drew " + std::to_string(g_wobbleSpeeds.size()) + " sides at speed " + N(g_wobbleSpeeds[0]);
            else if (Aimed(p))
                seen += " straight";
            run.Line(std::string(cases[k].name) + ": " + seen);
        }
        // One case a frame: frame 5 sets up case 0, and frame 6 reports it and sets up case 1. The
        // report above must come first, as the set-up clears what it reads.
        const int32_t k = frame - kFirst;
        if (k < 0 || k >= kCount) return;
        const SteerCase& s = cases[k];
        ReadyToFire(p);
        SetGlobal(var::artefact_crutch, s.crutch, 0);
        Set(p, var::skin, s.skin);
        // Without a pad the step leaves the axes below as they are written here, instead of
        // reading a device over them.
        Set(p, var::player_pad, -1);
        // Set back for each case, so the distance covered in earlier steps doesn't add up.
        Set(p, var::x, 100);
        Set(p, var::y, 120);
        // Fixed movement values make the speed reached in the step the same whatever the hero's
        // own are.
        Set(p, var::player_speed, 2);
        Set(p, var::player_acc, 0.5);
        Set(p, var::player_deacc, 0.25);
        Set(p, var::player_speed_x, s.vx);
        Set(p, var::player_speed_y, s.vy);
        Set(p, var::xaxis, s.xa);
        Set(p, var::yaxis, s.ya);
        // The direction is worked out from the same axes, so the movement finds the two in
        // agreement.
        Set(p, var::dir, script::BuiltinReal(c, c, builtin::point_direction, 0, 0, s.xa, s.ya));
        g_wobbleSpeeds.clear();
    };
    std::string expected;
    for (const SteerCase& s : cases) expected += std::string(s.name) + ": " + s.expected + "\n";
    // One frame beyond the last case is needed, because that case is reported only at the start of
    // the frame after it.
    EXPECT_EQ(run.Run(kFirst + kCount + 1), expected);
}

// ---------------------------------------------------------------------------
// Statements

// What the firing calls runs at the statement it belongs to, so an error
// there names that line: the roll, the jam's fire point, smoke, turn and
// click, the shot's fire point.
TEST(PlayerStatesFire, TheFiringStatementsRunAtTheirOwnLines) {
    // The expected numbers are lines of the move state's script. If its statements move, the texts
    // here, the 236 in ChooseNotingTheWobble and the 188 in the missing tip's test have to move
    // with them.
    FireRun run;
    run.cases = [&](CInstance* c) {
        CountDraws();
        CInstance* p = run.PlayerIn(0);
        // With an entry of 50, a roll of 0 jams and a roll of 99 fires, so the two rounds go
        // through both branches.
        for (double roll : {0.0, 99.0}) {
            ReadyToFire(p);
            SetGlobal(var::artefact_mp_weapon_stuck, 50, 0);
            g_draws.forcedIrandom = {roll};
            // Emptied after ReadyToFire and just before the step, so the list holds only the calls
            // of this round.
            g_draws.lines.clear();
            run.newSounds.clear();
            MoveStateOnce(p);
            std::string line;
            for (const std::string& call : g_draws.lines) line += (line.empty() ? "" : " ") + call;
            run.Line((roll < 50 ? "jam: " : "shot: ") + line);
        }
        // The wobble's draw, with the steering flags the movement would leave,
        // inside a record of the state's own name.
        ReadyToFire(p);
        SetGlobal(var::artefact_mp_weapon_stuck, 50, 0);
        g_draws.forcedIrandom = {99};
        g_draws.lines.clear();
        Set(p, var::skin, 3);
        {
            // FireSections runs the sections without the state's own record, and MoveStateLine
            // would give -1. The record opened here lasts to the end of the block, so the
            // statements' lines are noted as in a real call.
            script::Frame state("tsl_Script_PlayerMoveState");
            FireSections(p, 1, 0);
        }
        std::string line;
        for (const std::string& call : g_draws.lines) line += (line.empty() ? "" : " ") + call;
        run.Line("steering hero 3: " + line);
        DestroySmoke(c);
    };
    EXPECT_EQ(run.Run(4),
              "jam: irandom@177 lengthdir_x@201 lengthdir_y@202 instance_create_depth@204 irandom_range@206 "
              "PlayNewSound@208\n"
              "shot: irandom@177 lengthdir_x@222 lengthdir_y@223\n"
              "steering hero 3: irandom@177 lengthdir_x@222 lengthdir_y@223 choose@236\n");
}

// A jam hides the tip through the tip's own variable: a tip that is gone is
// the runtime's error, named at the statement.
TEST(PlayerStatesFire, AJamWhoseTipIsGoneStopsWithTheRuntimesErrorAtItsLine) {
    // The jam is certain at 100, so the move state reaches the statement that writes to the tip,
    // which has been destroyed just before.
    FireRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        ReadyToFire(p);
        SetGlobal(var::artefact_mp_weapon_stuck, 100, 0);
        controllerstep::Call(c, "instance_destroy", {Get(p, var::gun_tip)});
        MoveStateOnce(p);
        // Reached only if the error did not stop the script; the empty report expected below rules
        // that out.
        run.Line("went on");
    };
    // The run is expected to end with an error, so it is started in a child process whose exit
    // status and output can be looked at here.
    EXPECT_NE(run.harness.RunInChild(gametest::GeneratedDataFile(), 4), 0);
    const std::string& out = run.harness.output;
    EXPECT_NE(out.find("Unable to find any instance for object index"), std::string::npos) << out;
    EXPECT_NE(out.find("called from - tsl_Script_PlayerMoveState (line 188)"), std::string::npos) << out;
    // Empty means that neither "went on" nor FireRun's complaint about a missing gun or tip was
    // written.
    EXPECT_EQ(run.harness.report, "") << out;
}

// ---------------------------------------------------------------------------
// Look and sound

// The puffs a jam may show are three small round pictures of rising size,
// each centred; the click is a short one.
TEST(PlayerStatesFire, TheSmokePuffsAreSmallCentredAndTheClickIsShort) {
    FireRun run;
    run.cases = [&](CInstance* c) {
        for (int32_t sprite : {3038, 3039, 3040}) {
            // The lookup can give null; the line then reads "none" and the test fails with that
            // text instead of reading through the pointer.
            const SpriteShape* shape = Instance_FindSprite(sprite);
            // Width, height, number of frames and the origin. Centred means that the origin is
            // half the size: 6 by 6 has its origin at 3 3, and 10 by 10 at 5 5.
            run.Line(std::to_string(sprite) + ": " +
                     (shape ? N(shape->width) + " " + N(shape->height) + " " + N(shape->frameCount) + " " +
                                  N(shape->xOrigin) + " " + N(shape->yOrigin)
                            : std::string("none")));
        }
        // 416 is the sound index that the jam passes to PlayNewSound, as the "416 15 0" of the
        // smoke test shows.
        const double seconds = controllerstep::Call(c, "audio_sound_length", {416});
        // A length of 0 or less is refused too, so a sound that gives no length does not pass as
        // short. Outside the range the length itself is printed.
        run.Line(std::string("the click: ") + (seconds > 0 && seconds <= 0.1 ? "at most a tenth of a second" : N(seconds)));
    };
    EXPECT_EQ(run.Run(4), "3038: 6 6 1 3 3\n3039: 8 8 1 4 4\n3040: 10 10 1 5 5\nthe click: at most a tenth of a second\n");
}

}  // namespace player_states_fire
