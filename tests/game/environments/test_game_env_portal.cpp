// The rift's portal, its bushes and the dungeon's and rift's generated
// levels: the portal's turns in the rift boss's map through the real
// generator, at frame factors 1 and 2, across pauses, in the final hit scene
// and when reopened; the bush's looks, budget, loot and debris; and what the
// generator leaves in dungeon and rift levels, the shop and a reaper's level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "game/common/TileCodes.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace env_portal {

namespace var = game::var;
namespace code = generator::code;
namespace builtin = game::builtin;
using controllerstep::Lines;
using controllerstep::Num;
using gametest::Find;
using gametest::Make;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kPortal = game::object::o_rift_portal;
constexpr int32_t kSmallTeal = game::object::o_small_teal;
constexpr int32_t kBush = game::object::o_rift_bush, kBushShadow = game::object::o_rift_bush_shadow,
                  kBushPart = game::object::o_rift_bush_part;
constexpr int32_t kWood = game::object::o_dungeon_wood;
constexpr int32_t kCoin = game::object::o_coin, kKey = game::object::o_key, kHeart = game::object::o_hearth;
constexpr double kGameState = game::row::GameState, kLoadingState = game::row::LoadingState;
// The expected labels further down write these sprites as bare numbers: 490 is the appearing
// sprite, 491 the opening one, 488 the open loop and 489 the closing one.
constexpr double kAppear = game::sprite::s_rift_portal, kOpen = game::sprite::s_rift_portal_open, kOpening = 491,
                 kClosing = game::sprite::s_rift_portal_closing;

inline bool Exists(CInstance* by, double id) {
    return script::Truth(script::BuiltinReal(by, by, builtin::instance_exists, id));
}
// The destroyer protocol: direction and credit written, then the decor destroyed.
inline void Break(CInstance* by, double decor, double dir, double player) {
    // A missing decor is skipped quietly, so a failed Make passed straight in leaves nothing
    // broken rather than crashing. Both fields have to be written before the destroy call, because
    // what the decor leaves depends on them: the bush's loot test reads the direction 45 back from
    // the drop.
    CInstance* d = Find(decor);
    if (!d) return;
    Set(d, var::destruct_dir, dir);
    Set(d, var::destruct_player, player);
    script::BuiltinReal(by, by, builtin::instance_destroy, decor);
}
// Reads the harness's creation log from index mark on, not the live instances. An id in the result
// may belong to something already gone, so callers that need the instance look it up again and
// check for null.
inline std::vector<int32_t> MadeSince(const gameharness::GameHarness& h, size_t mark, std::set<int32_t> objects) {
    std::vector<int32_t> ids;
    for (size_t i = mark; i < h.created.size(); ++i)
        if (objects.count(h.created[i].object)) ids.push_back(h.created[i].id);
    return ids;
}

// ---------------------------------------------------------------------------
// The portal

// One case of the portal's run in the rift boss's map, which the real
// generator builds in frame kBuild.
struct PortalCase {
    const char* name;
    double dtr;
    // A pause covers a half-open span: {100, 20} holds frames 100 to 119, and frame 120 runs
    // again.
    std::vector<std::pair<int32_t, int32_t>> pauses;  // (frames after the build, length)
    bool finalHit = false;  // the final hit scene on from the start, off again later
    bool noTeals = false;   // the teals gone before their turn
    bool reopen = false;    // opened again once closed, as the rift boss does
};
// The frame in which the level is built. Every turn in the report is counted from it, so the
// build's own frame is turn 0.
constexpr int32_t kBuild = 3;

// What the child saw: "frame: label" lines, frames counted from the build.
struct PortalSeen {
    // The tracked values start at -1, which none of them has at the build. The first frame seen
    // therefore reports all of them, and CheckPortal compares that first turn with the portal's
    // state as made.
    double sprite = -1, stage = -1, speed = -1, close = -1;
    int32_t teals = -1;
    // Index of the first sound start not yet looked at, so that a sound is reported once.
    size_t sounds = 0;
    double portal = -1;
    std::vector<double> teal, shadows;
    // Holds the first fault found. Later ones are not reported, which keeps a lasting error from
    // filling the report with a line per frame.
    std::string fault;
    double lastIndex = -1, lastAlarm = -1;
};

// True when frame at lies in one of the case's pauses. The spans are tested one by one, so their
// order in the list does not matter.
inline bool PausedAt(const PortalCase& k, int32_t at) {
    for (const auto& [from, length] : k.pauses)
        if (at >= from && at < from + length) return true;
    return false;
}

// Runs one case and returns its report as text. The body callback builds the level and notes the
// ids to follow; the before callback then looks at the portal ahead of each frame and writes a
// "turn" line whenever something changed. The two share one PortalSeen through a shared pointer,
// while run itself is captured by reference, which holds because Run finishes before this function
// returns.
std::string RunPortal(const PortalCase& k, int32_t frames) {
    gentest::GeneratorRun run;
    run.frame = kBuild;
    *run.dtr = k.dtr;
    // Microseconds per frame, cut to a whole number: factor 1 gives 1000000 / 60 = 16666, factor 2
    // gives 1000000 / 30 = 33333. The step time and dtr have to agree, or game time and frames
    // would drift apart.
    run.harness.SetStepTime(uint64_t(1000000 / (60 / k.dtr)));
    // When UnpauseGame runs, the global frame factor is written back to the case's own value, so a
    // run at factor 2 stays at factor 2.
    run.harness.WatchScript(game::row::UnpauseGame, [held = run.dtr](CInstance*, CInstance*, int, ScriptValue**) {
        SetGlobal(var::dtr, *held);
    });
    auto seen = std::make_shared<PortalSeen>();
    run.body = [&run, k, seen](CInstance* c) {
        // Written before the build, so the scene flag already stands when the portal is created.
        SetGlobal(var::final_hit_scene, k.finalHit ? 1 : 0);
        CInstance* gen = gentest::Build(c, gentest::Spec(31, 1, 5, 0, 1));
        const std::vector<CInstance*> portals = gentest::Live(kPortal);
        run.Report("portals = " + std::to_string(portals.size()));
        // Without a portal the id in seen stays -1 and the report ends here. CheckPortal's first
        // assertion on the count then stops the test before it looks up the lines that are
        // missing.
        if (portals.empty()) return;
        CInstance* p = portals.front();
        seen->portal = p->id;
        run.Report("made = at " + Num(Get(p, var::x)) + " " + Num(Get(p, var::y)) + " depth " +
                   Num(Get(p, var::depth)) + " sprite " + Num(Get(p, var::sprite_index)) + " frame " +
                   Num(Get(p, var::image_index)) + " speed " + Num(Get(p, var::delta_image_speed)) + " stage " +
                   Num(Get(p, var::stage)) + " close " + Num(Get(p, var::close_portal)) + " alarms " +
                   Num(Get(p, var::delta_alarms)) + " alarm " + Num(Get(p, var::delta_alarm, 0)) + " pause " +
                   Num(Get(p, var::pause_started)));
        // A failed build is reported as map -1.
        run.Report("map = " + Num(gen ? Get(gen, var::map_number) : -1));
        // The sprites' frame counts go into the report so that ExpectedTurns can work out how long
        // each animation lasts from the loaded sprites instead of from fixed numbers.
        for (double sprite : {kAppear, kOpening, kOpen, kClosing})
            run.Report("frames " + Num(sprite) + " = " +
                       Num(script::BuiltinReal(c, c, builtin::sprite_get_number, sprite)));
        // The layout's teal and one more, each with a hidden shadow and standing still,
        // in a looping pose whose end moves nothing on: only the portal sets them going.
        Make(c, kSmallTeal, 300, 100, -100);
        // The list is taken after the extra teal was made, so it holds that one too. The expected
        // label "teals 2" relies on the layout bringing exactly one of its own.
        for (CInstance* t : gentest::Live(kSmallTeal)) {
            const double shadow = Make(c, kBushShadow, Get(t, var::x), Get(t, var::y), 1);
            Set(t, var::shadow, shadow);
            Set(t, var::sprite_index, game::sprite::s_small_teal_walk);
            Set(t, var::delta_image_speed, 0);
            if (CInstance* s = Find(shadow)) Set(s, var::visible, 0);
            seen->teal.push_back(t->id);
            seen->shadows.push_back(shadow);
        }
    };
    // Called ahead of a frame, so what it reads is the result of the frame before, while what it
    // writes takes effect in the frame about to run. That is why a change made at 400 is expected
    // as a turn at 401.
    run.before = [&run, k, seen](int32_t frame) {
        const int32_t at = frame - kBuild - 1;  // the frame just run, from the build's
        // The flag is for the coming frame, hence at + 1. For the pause {100, 20} it goes on when
        // at is 99 and off again when at is 119. It stands ahead of the early return, so it is
        // written in frames before the build as well.
        SetGlobal(var::paused, PausedAt(k, at + 1) ? 1 : 0);
        CInstance* p = Find(seen->portal);
        if (!p || at < 0) return;
        CInstance* c = controllerstep::Controller();
        const auto note = [&run](int32_t when, const std::string& what) {
            run.Report("turn " + std::to_string(when) + " " + what);
        };
        // Runs ahead of the pause check below, so a portal sound that started during a pause would
        // still be reported and fail the match.
        for (; seen->sounds < run.harness.sounds.size(); ++seen->sounds) {
            const gameharness::SoundStart& s = run.harness.sounds[seen->sounds];
            if (s.sound == game::sound::snd_rift_portal_appear || s.sound == game::sound::snd_rift_portal_opening ||
                s.sound == game::sound::snd_rift_portal_teal || s.sound == game::sound::snd_rift_portal_closing)
                // Its frame counts from 1.
                note(s.frame - kBuild - 1, "sound " + std::to_string(s.sound) + " " + Num(s.priority));
        }
        if (PausedAt(k, at)) {
            // Nothing moves while paused.
            if (!PausedAt(k, at - 1)) seen->lastIndex = Get(p, var::image_index);
            // The first paused frame's animation step comes before the pause takes hold.
            if (PausedAt(k, at - 1) && Get(p, var::image_index) != seen->lastIndex && seen->fault.empty()) {
                seen->fault = "moved while paused at " + std::to_string(at);
                run.Report("fault = " + seen->fault);
            }
            // Leaving here also skips the tracking and the case's own moves below, so those moves
            // have to be set at frames outside the case's pauses.
            return;
        }
        seen->lastIndex = Get(p, var::image_index);
        // Writes a turn line only when the value differs from the one last seen. The last value is
        // taken by reference and updated here, so a value that holds for hundreds of frames gives
        // a single line.
        const auto track = [&](double& last, double now, const char* what) {
            if (now != last) note(at, std::string(what) + " " + Num(now));
            last = now;
        };
        track(seen->sprite, Get(p, var::sprite_index), "sprite");
        track(seen->stage, Get(p, var::stage), "stage");
        track(seen->speed, Get(p, var::delta_image_speed), "speed");
        track(seen->close, Get(p, var::close_portal), "close");
        // The teals: going (speed 0.5, shadow shown) or not.
        int32_t going = 0;
        // A teal or shadow that is gone counts as not going. Destroying the teals while none is
        // going therefore leaves the count at 0 and makes no turn of its own.
        for (size_t i = 0; i < seen->teal.size(); ++i) {
            CInstance* t = Find(seen->teal[i]);
            CInstance* s = Find(seen->shadows[i]);
            if (t && s && script::Eq(Get(t, var::delta_image_speed), 0.5) && script::Truth(Get(s, var::visible)))
                ++going;
        }
        if (going != seen->teals) note(at, "teals " + std::to_string(going));
        seen->teals = going;
        // The held frames.
        if (seen->speed == 0 && (seen->sprite == kAppear || seen->sprite == kClosing) && at > 1) {
            const double want = seen->sprite == kAppear ? 8 : 5;
            // The appearing sprite also stands still at frame 0 through the first two waits. Its
            // held frame is therefore checked only from stage 2 on, when the animation has run.
            const bool started = seen->sprite == kClosing || seen->stage >= 2;
            if (started && Get(p, var::image_index) != want && seen->fault.empty()) {
                seen->fault = "frame " + Num(Get(p, var::image_index)) + " held at " + std::to_string(at);
                run.Report("fault = " + seen->fault);
            }
        }
        // The case's own moves, seen from the next frame on.
        if (k.noTeals && at == 200)
            for (double t : seen->teal) script::BuiltinReal(c, c, builtin::instance_destroy, t);
        // Ending the scene must not by itself start the closing: ExpectedTurns lists no turn for
        // this frame, and a turn it does not list fails the match. The closing starts from the
        // request at 400.
        if (k.finalHit && at == 300) SetGlobal(var::final_hit_scene, 0);
        if (k.finalHit && at == 400) Set(p, var::close_portal, 1);
        // The teals are stopped and their shadows hidden again first, so that the second opening
        // has something to set going. Their count falls to 0 here and must rise to 2 once more.
        if (k.reopen && at == 450) {
            for (size_t i = 0; i < seen->teal.size(); ++i) {
                if (CInstance* t = Find(seen->teal[i])) Set(t, var::delta_image_speed, 0);
                if (CInstance* sh = Find(seen->shadows[i])) Set(sh, var::visible, 0);
            }
            CInstance* s = c;
            CInstance* o = c;
            // With rebinds s to the portal inside the block, so the writes land on the portal and
            // not on the controller that s held before.
            script::With(s, o, kPortal, [&] {
                Set(s, var::stage, 2);
                // An alarm of 1 runs out in the next step, which puts the start of the opening in
                // the same turn as the changes made here.
                Set(s, var::delta_alarm, 1, 0);
                Set(s, var::close_portal, 0);
            });
        }
    };
    return run.Run(frames);
}

// The report's turns: frame -> the labels of that frame, in order.
std::map<int32_t, std::vector<std::string>> Turns(const std::string& report) {
    std::map<int32_t, std::vector<std::string>> turns;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        // Lines that do not begin with "turn " are skipped; the portal's state and the sprite
        // lengths share the report.
        if (line.rfind("turn ", 0) != 0) continue;
        std::istringstream l(line.substr(5));
        int32_t frame = 0;
        l >> frame;
        std::string rest;
        std::getline(l, rest);
        // From "turn 150 speed 0.2" the stream takes 150 and leaves " speed 0.2", so the one
        // leading space is cut off.
        turns[frame].push_back(rest.substr(1));
    }
    // A sound goes with the turn that made it: the animation's end is seen
    // a frame after its sound.
    for (auto it = turns.begin(); it != turns.end();) {
        const bool soundOnly = std::all_of(it->second.begin(), it->second.end(),
                                           [](const std::string& l) { return l.rfind("sound ", 0) == 0; });
        auto next = turns.find(it->first + 1);
        // The labels move on only if the very next frame has a turn. A sound with nothing after it
        // stays a turn of its own. Erasing one map entry leaves next valid, and the loop goes on
        // with it.
        if (soundOnly && next != turns.end()) {
            next->second.insert(next->second.end(), it->second.begin(), it->second.end());
            it = turns.erase(it);
        } else {
            ++it;
        }
    }
    return turns;
}

// The turns the portal takes, in reference steps from its creation.
// A turn the portal takes: its labels, and when, as a wait in game steps
// after the turn before, at a frame the test chose (its own moves), or at the
// first end of the open loop after the closing request.
struct Expected {
    enum Anchor { kAfter, kAtFrame, kLoopEnd } anchor;
    // In game steps for kAfter, so it is divided by the frame factor later. For kAtFrame it is the
    // frame itself, and for kLoopEnd it is not used.
    double wait;
    std::set<std::string> labels;
};
// Lists the turns in the order they must come. An animation of n frames at speed v takes n / v
// game steps; ten frames at 0.2, for instance, would take 50. The sprite lengths are read with at,
// which throws if the report lacks them.
std::vector<Expected> ExpectedTurns(const PortalCase& k, const std::map<std::string, std::string>& lines) {
    const double n490 = std::stod(lines.at("frames 490")), n491 = std::stod(lines.at("frames 491")),
                 n489 = std::stod(lines.at("frames 489"));
    std::vector<Expected> out = {
        {Expected::kAfter, 60, {"stage 1"}},
        {Expected::kAfter, 90, {"speed 0.2", "sound 350 14"}},
        {Expected::kAfter, n490 / 0.2, {"stage 2", "speed 0"}},
    };
    // One opening, its teals' turn and its closing; a reopening runs it again.
    const auto opening = [&](Expected first, bool finalHit) {
        // The labels are added to those of the turn passed in, because a reopening changes the
        // stage, the closing request and the teals in the same frame as the opening starts.
        first.labels.insert({"sprite 491", "speed 0.2", "sound 351 14"});
        out.push_back(first);
        // In the final hit scene the open loop starts but stage 3 does not follow, and neither do
        // the teals' turn and the portal's own closing request.
        if (finalHit) {
            out.push_back({Expected::kAfter, n491 / 0.2, {"sprite 488", "speed 0.15"}});
            return;
        }
        out.push_back({Expected::kAfter, n491 / 0.2, {"sprite 488", "speed 0.15", "stage 3"}});
        std::set<std::string> teals = {"stage 4", "sound 317 15"};
        // Without teals the stage and the sound still come, but the count stays at 0 and gives no
        // label.
        if (!k.noTeals) teals.insert("teals 2");
        out.push_back({Expected::kAfter, 18, teals});
        out.push_back({Expected::kAfter, 48, {"close 1"}});
        // No speed label here: the closing sprite runs at the open loop's 0.15, and an unchanged
        // value is not reported. This is also why the next wait divides by 0.15.
        out.push_back({Expected::kLoopEnd, 0, {"sprite 489", "sound 352 14"}});
        out.push_back({Expected::kAfter, n489 / 0.15, {"speed 0"}});
    };
    // The opening starts 48 steps after the appearing animation has ended at stage 2.
    opening({Expected::kAfter, 48, {}}, k.finalHit);
    if (k.finalHit) {
        // Told to close in frame 401: at the end of the loop then running.
        out.push_back({Expected::kAtFrame, 401, {"close 1"}});
        out.push_back({Expected::kLoopEnd, 0, {"sprite 489", "sound 352 14"}});
        out.push_back({Expected::kAfter, n489 / 0.15, {"speed 0"}});
    }
    // Reopened in frame 451 (the teals stopped again): stage 2, close 0 and
    // the alarm in a step, which starts the opening in that frame.
    if (k.reopen) opening({Expected::kAtFrame, 451, {"stage 2", "close 0", "teals 0"}}, false);
    return out;
}

// Runs a case and matches its turns one to one with the expected list: the same labels, in the
// same order, close to their times, and none left over.
void CheckPortal(const PortalCase& k, int32_t frames) {
    const std::string report = RunPortal(k, frames);
    const auto lines = Lines(report);
    // Has to be an assertion that stops the test, as the map and made lines are absent without a
    // portal and the at calls below would throw.
    ASSERT_EQ(gametest::Text(lines, "portals"), "1") << report;
    EXPECT_EQ(lines.at("map"), "132");
    EXPECT_EQ(lines.at("made"),
              "at 256 80 depth -97 sprite 490 frame 0 speed 0 stage 0 close 0 alarms 1 alarm 60 pause 0");
    // Text answers "missing" for a line that is not in the report, so this means that no fault was
    // written.
    EXPECT_EQ(gametest::Text(lines, "fault"), "missing") << report;
    const auto turns = Turns(report);
    const std::vector<Expected> expected = ExpectedTurns(k, lines);
    // Length of one round of the open loop in game steps, at its speed of 0.15.
    const double loop = std::stod(lines.at("frames 488")) / 0.15;
    // The frames of the pauses in (from, to].
    const auto paused = [&k](double from, double to) {
        double n = 0;
        for (const auto& [at, length] : k.pauses)
            if (at > from && at <= to) n += length;
        return n;
    };
    // Turns are matched in order; each comes within two frames of its time
    // (game steps over the frame factor, plus the frames of a pause between).
    auto it = turns.begin();
    ASSERT_NE(it, turns.end()) << report;
    // The first turn is the portal's state at the build.
    EXPECT_EQ(it->first, 0) << report;
    // Sets are compared, so the order of the labels within a frame does not matter.
    const std::set<std::string> made(it->second.begin(), it->second.end());
    EXPECT_EQ(made, (std::set<std::string>{"sprite 490", "stage 0", "speed 0", "close 0", "teals 0"}));
    int32_t lastFrame = 0, openFrame = 0, closeFrame = 0;
    ++it;
    for (const Expected& e : expected) {
        double want = e.wait;
        if (e.anchor == Expected::kAfter) {
            // Measured from the frame where the turn before was really seen, not from where it was
            // expected, so small roundings do not add up over the run. At factor 2 a wait of 60
            // steps becomes 30 frames.
            want = lastFrame + e.wait / k.dtr;
            want += paused(lastFrame, want);
        } else if (e.anchor == Expected::kLoopEnd) {
            // The loop's game time from its start to the request, in whole loops.
            const double played = (closeFrame - openFrame - paused(openFrame, closeFrame)) * k.dtr;
            // The closing waits for the end of the round then running. If a round took 40 steps
            // and the request came 66 steps after the opening, 66 / 40 = 1.65 goes up to 2 rounds,
            // which is 80 steps. The small amount taken off keeps a request right at a round's end
            // from being rounded up to one more.
            want = openFrame + std::ceil(played / loop - 1e-9) * loop / k.dtr;
            want += paused(openFrame, want);
        }
        ASSERT_NE(it, turns.end()) << k.name << ": missing the turn near " << want << "\n" << report;
        const std::set<std::string> got(it->second.begin(), it->second.end());
        EXPECT_EQ(got, e.labels) << k.name << " at " << it->first << " (expected near " << want << ")\n" << report;
        EXPECT_LE(std::fabs(it->first - want), 2) << k.name << ": " << *e.labels.begin() << "\n" << report;
        // These two frames feed the loop's end above. A reopening overwrites both, so its closing
        // is measured from its own opening and request.
        if (got.count("sprite 488")) openFrame = it->first;
        if (got.count("close 1")) closeFrame = it->first;
        lastFrame = it->first;
        ++it;
    }
    EXPECT_EQ(it, turns.end()) << k.name << ": turns after the last one\n" << report;
}

TEST(RiftPortal, AppearsOpensSetsTheTealsGoingAndClosesInGameTime) {
    CheckPortal({"dtr 1", 1, {}}, 700);
}

// The waits take half as many frames: the first turn is due near frame 30 instead of 60, and the
// second 45 frames later instead of 90.
TEST(RiftPortal, RunsTwiceAsFastAtHalfTheFrameRate) { CheckPortal({"dtr 2", 2, {}}, 700); }

TEST(RiftPortal, APauseHoldsTheWaitsAndTheAnimations) {
    // In the second wait, then in the open loop after the teals' turn.
    CheckPortal({"paused", 1, {{100, 20}, {300, 15}}}, 700);
}

// The two flags after the pauses are finalHit, off, and noTeals, on.
TEST(RiftPortal, WithoutTealsTheirTurnStillComesAndSounds) { CheckPortal({"no teals", 1, {}, false, true}, 700); }

TEST(RiftPortal, InTheFinalHitSceneItStaysOpenUntilToldToClose) {
    CheckPortal({"final hit", 1, {}, true}, 700);
}

TEST(RiftPortal, AReopeningRunsTheOpeningTheTealsAndTheClosingAgain) {
    CheckPortal({"reopened", 1, {}, false, false, true}, 700);
}

// An alarm of a stage beyond 4 and an animation end of another sprite change
// nothing; a closing request in the middle of the loop waits for its end.
TEST(RiftPortal, OtherStagesAndSpritesChangeNothing) {
    runstatetest::LevelRun run;
    run.beforeStep = [&run](int32_t frame, CInstance* c) {
        // The whole check runs once, ahead of frame 4; the other frames just pass.
        if (frame != 4) return;
        const double id = Make(c, kPortal, 256, 80, -97);
        CInstance* p = Find(id);
        if (!p) return;
        // The six fields a handler could change, in the order sprite, image index, speed, stage,
        // closing request, alarm. Two of these texts are compared to tell whether a call did
        // anything.
        const auto state = [p] {
            return Num(Get(p, var::sprite_index)) + " " + Num(Get(p, var::image_index)) + " " +
                   Num(Get(p, var::delta_image_speed)) + " " + Num(Get(p, var::stage)) + " " +
                   Num(Get(p, var::close_portal)) + " " + Num(Get(p, var::delta_alarm, 0));
        };
        struct Case {
            const char* name;
            double sprite, stage, close;
            int32_t row;
        };
        static const Case kCases[] = {
            {"alarm stage 5", kOpen, 5, 0, game::row::RiftPortalAlarm0},
            {"alarm stage -1", kOpen, -1, 0, game::row::RiftPortalAlarm0},
            {"alarm stage 2.5", kOpen, 2.5, 0, game::row::RiftPortalAlarm0},
            {"end sprite 487", game::sprite::s_rift_door_area_light_bottom, 4, 1, game::row::RiftPortalEnd},
            {"end sprite 492", game::sprite::s_rift_rain_drop, 4, 1, game::row::RiftPortalEnd},
            {"end open not closing", kOpen, 4, 0, game::row::RiftPortalEnd},
            {"alarm stage 4", kOpen, 4, 0, game::row::RiftPortalAlarm0},
        };
        // All six fields are set anew for each case, so nothing carries over from the one before.
        // Index 3 and alarm 7 are values a reset would visibly change.
        for (const Case& k : kCases) {
            Set(p, var::sprite_index, k.sprite);
            Set(p, var::image_index, 3);
            Set(p, var::delta_image_speed, 0.15);
            Set(p, var::stage, k.stage);
            Set(p, var::close_portal, k.close);
            Set(p, var::delta_alarm, 7, 0);
            const size_t sounds = run.harness.sounds.size();
            const std::string before = state();
            // Calls the handler directly on the portal, without waiting for an alarm to run out or
            // an animation to end.
            script::ScriptReal(p, p, k.row);
            run.harness.Report(std::string(k.name) + " = " + (state() == before ? "same" : before + " > " + state()) +
                               " sounds " + std::to_string(run.harness.sounds.size() - sounds));
        }
    };
    const auto lines = Lines(run.Run(6));
    for (const char* k : {"alarm stage 5", "alarm stage -1", "alarm stage 2.5", "end sprite 487", "end sprite 492",
                          "end open not closing"})
        EXPECT_EQ(gametest::Text(lines, k), "same sounds 0") << k;
    // The counterpart to the cases above: at stage 4 the same alarm does act, turning the closing
    // request from 0 to 1 and leaving the other fields alone. It shows that the direct calls reach
    // the handler.
    EXPECT_EQ(gametest::Text(lines, "alarm stage 4"), "488 3 0.15 4 0 7 > 488 3 0.15 4 1 7 sounds 0");
}

// ---------------------------------------------------------------------------
// The bush

// A bush's looks and shadow; the sound budget it shares with the other
// areas' decor; what a break leaves in each controller state; a two-shovel
// breaker's loot; the pieces' sprites, spin, jitter and hop.
TEST(RiftBush, LooksBudgetStatesLootAndPieces) {
    runstatetest::LevelRun run;
    auto drops = std::make_shared<std::vector<std::string>>();
    // Records the arguments of each DropLoot call as one line of numbers, so the loot can be
    // checked without depending on what a chance drop makes.
    run.harness.WatchScript(game::row::DropLoot, [drops](CInstance*, CInstance*, int argc, ScriptValue** args) {
        std::string line;
        for (int i = 0; i < argc; ++i) line += (i ? " " : "") + Num(gametest::Arg(argc, args, i));
        drops->push_back(line);
    });
    run.beforeStep = [&run, drops](int32_t frame, CInstance* c) {
        if (frame != 5) return;
        CInstance* player = run.PlayerIn(0);
        // Looks: the three bush sprites, each with its shadow.
        std::set<std::string> looks;
        // The set keeps one copy of each distinct text, sorted. All 40 bushes must therefore come
        // down to exactly three texts, which the sprite number at the front puts in the order 548,
        // 549, 550.
        for (int32_t i = 0; i < 40; ++i) {
            const double id = Make(c, kBush, 96, 96);
            CInstance* b = Find(id);
            if (!b) continue;
            CInstance* s = Find(Get(b, var::plant_shadow_id));
            looks.insert(Num(Get(b, var::sprite_index)) + ">" +
                         (s ? std::to_string(s->objectIndex) + " " + Num(Get(s, var::sprite_index)) + " depth " +
                                  Num(Get(s, var::depth)) + " at " + Num(Get(s, var::x)) + " " + Num(Get(s, var::y))
                            : "none") +
                         " dir " + Num(Get(b, var::destruct_dir)) + " by " + Num(Get(b, var::destruct_player)));
            // Well past the four sounds the budget allows, so clearing these bushes away stays
            // silent.
            SetGlobal(var::destruct_limit, 100);
            Break(c, id, 0, -1);
        }
        std::string text;
        for (const std::string& l : looks) text += l + "; ";
        run.harness.Report("looks = " + text);
        // The budget: four bushes sound, the fifth not; a red forest plant after them neither.
        SetGlobal(var::destruct_limit, 0);
        std::string heard;
        // The last object is a different kind of decor on purpose of the check: it has to find the
        // budget already spent by the bushes, which shows that they count on the same variable.
        for (int32_t object : {kBush, kBush, kBush, kBush, kBush, int32_t(game::object::o_redforest_plant)}) {
            const size_t mark = run.harness.sounds.size();
            Break(c, Make(c, object, 96, 96), 0, -1);
            std::string one = "-";
            for (size_t i = mark; i < run.harness.sounds.size(); ++i) {
                const gameharness::SoundStart& s = run.harness.sounds[i];
                // Gives the sound's number if it was started with priority 11 and without looping.
                // Other settings are appended to the text, which then no longer equals 37 or 38 in
                // the check.
                one = std::to_string(s.sound) + (s.priority == 11 && !s.loop ? "" : "(priority or loop)");
            }
            heard += one + " ";
        }
        run.harness.Report("budget = " + heard + "limit " + Num(GetGlobal(var::destruct_limit)));
        // The states: what a break leaves.
        SetGlobal(var::inv_shovel, 100, 0);
        for (double state : {kLoadingState, 1209.0, kGameState}) {
            // Starts each state with a fresh budget, so a missing sound comes from the state and
            // not from the breaks before it.
            SetGlobal(var::destruct_limit, 0);
            Set(c, var::state, state);
            const size_t heardMark = run.harness.sounds.size();
            const double bush = Make(c, kBush, 96, 96);
            // The shadow's id has to be read before the break, as the bush that holds it is gone
            // afterwards.
            const double shadow = Find(bush) ? Get(Find(bush), var::plant_shadow_id) : -1;
            const size_t mark = run.harness.created.size();
            Break(c, bush, 0, player ? player->id : -1);
            Set(c, var::state, kGameState);
            run.harness.Report("state " + Num(state) + " = shadow " + (Exists(c, shadow) ? "kept" : "removed") +
                               "; sounds " + std::to_string(run.harness.sounds.size() - heardMark) + "; parts " +
                               std::to_string(MadeSince(run.harness, mark, {kBushPart}).size()) + "; loot " +
                               (MadeSince(run.harness, mark, {kCoin, kKey, kHeart}).empty() ? "none" : "some") +
                               "; smoke " +
                               std::to_string(MadeSince(run.harness, mark, {game::object::o_smoke}).size()));
        }
        // Loot: two shovels; none in a tournament or without a breaker.
        for (double tOn : {0.0, 1.0}) {
            for (double by : {player ? double(player->id) : -1.0, -1.0}) {
                // Cleared for every combination, so that the last entry can only come from this
                // break and an empty list means that no loot was asked for.
                drops->clear();
                SetGlobal(var::t_on, tOn);
                SetGlobal(var::inv_shovel, 2, 0);
                SetGlobal(var::destruct_limit, 100);
                Break(c, Make(c, kBush, 80, 112), 45, by);
                run.harness.Report("loot " + Num(tOn) + " " + (by == -1 ? "nobody" : "player") + " = " +
                                   (drops->empty() ? std::string("none") : drops->back()));
            }
        }
        SetGlobal(var::t_on, 0);
        // The pieces.
        std::string faults;
        std::set<double> sprites;
        for (int32_t i = 0; i < 10; ++i) {
            const size_t mark = run.harness.created.size();
            SetGlobal(var::destruct_limit, 100);
            // Ten bushes at six pieces each give 60 pieces, among which all five piece sprites
            // must turn up.
            Break(c, Make(c, kBush, 160, 128), 0, -1);
            for (int32_t id : MadeSince(run.harness, mark, {kBushPart})) {
                CInstance* p = Find(id);
                if (!p) continue;
                const double spin = Get(p, var::rot_speed);
                // The spin is a whole number from 4 to 10 in either direction; zero and slow spins
                // count as faults.
                if (std::fabs(spin) < 4 || std::fabs(spin) > 10 || spin != std::floor(spin)) faults += "spin ";
                // A piece starts within 6 pixels of the bush's position on both axes.
                if (std::fabs(Get(p, var::x) - 160) > 6 || std::fabs(Get(p, var::y) - 128) > 6) faults += "jitter ";
                if (!script::Eq(Get(p, var::bounce_max), 2) || !script::Eq(Get(p, var::inst_destroy), 0) ||
                    !script::Eq(Get(p, var::scale_down_spd), 0.03) || Get(p, var::max_y) < 8.4 ||
                    Get(p, var::max_y) > 47.6)
                    faults += "hop ";
                sprites.insert(Get(p, var::sprite_index));
            }
        }
        std::string spriteText;
        for (double s : sprites) spriteText += Num(s) + " ";
        run.harness.Report("pieces = " + (faults.empty() ? std::string("ok") : faults) + "; sprites " + spriteText);
    };
    const auto lines = Lines(run.Run(7));
    const std::string shadow = std::to_string(kBushShadow);
    EXPECT_EQ(gametest::Text(lines, "looks"),
              "548>" + shadow + " 551 depth 1 at 96 96 dir 0 by -1; 549>" + shadow +
                  " 552 depth 1 at 96 96 dir 0 by -1; 550>" + shadow + " 553 depth 1 at 96 96 dir 0 by -1; ");
    const std::string budget = gametest::Text(lines, "budget");
    // The two dashes are the fifth bush and the forest plant. The limit stays at 4, so a break
    // that makes no sound does not count further.
    EXPECT_NE(budget.find(" - - limit 4"), std::string::npos) << budget;
    std::istringstream heard(budget);
    for (int32_t i = 0; i < 4; ++i) {
        std::string s;
        heard >> s;
        EXPECT_TRUE(s == "37" || s == "38") << budget;
    }
    // In the loading state a broken bush takes its shadow with it and leaves nothing else, so
    // levels can be cleared without debris or loot.
    EXPECT_EQ(gametest::Text(lines, "state 1211"), "shadow removed; sounds 0; parts 0; loot none; smoke 0");
    const std::string other = gametest::Text(lines, "state 1209"), game = gametest::Text(lines, "state 1210");
    // The text is compared up to the smoke, whose number varies from break to break and is checked
    // as a range of 5 to 7 below.
    EXPECT_EQ(other.substr(0, other.find("; smoke")), "shadow removed; sounds 0; parts 6; loot none");
    EXPECT_EQ(game.substr(0, game.find("; smoke")), "shadow removed; sounds 1; parts 6; loot some");
    for (const std::string& s : {other, game}) {
        const int32_t puffs = std::stoi(s.substr(s.find("smoke ") + 6));
        EXPECT_GE(puffs, 5) << s;
        EXPECT_LE(puffs, 7) << s;
    }
    // Coins 2, keys 0.8, hearts 1 for two shovels, along the blow, from the bush's middle give or take a pixel.
    const std::string loot = gametest::Text(lines, "loot 0 player");
    double a[11] = {};
    // All eleven numbers must be read before they are checked; a report of "none" or "missing"
    // stops the test here with its text.
    ASSERT_EQ(std::sscanf(loot.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &a[0], &a[1], &a[2], &a[3],
                          &a[4], &a[5], &a[6], &a[7], &a[8], &a[9], &a[10]),
              11)
        << loot;
    EXPECT_EQ(a[0], 2);
    EXPECT_NEAR(a[1], 0.8, 1e-9);
    EXPECT_EQ(a[2], 1);
    EXPECT_EQ(a[3] + a[4] + a[5], 0);
    EXPECT_EQ(a[6], 45);
    EXPECT_EQ(a[7], 3.5);
    // The bush stood at 80, 112, and its middle is 8 pixels further on each axis: 88, 120.
    EXPECT_LE(std::fabs(a[8] - 88), 1);
    EXPECT_LE(std::fabs(a[9] - 120), 1);
    EXPECT_GE(a[10], 100000);
    for (const char* k : {"loot 0 nobody", "loot 1 player", "loot 1 nobody"})
        EXPECT_EQ(gametest::Text(lines, k), "none") << k;
    EXPECT_EQ(gametest::Text(lines, "pieces"), "ok; sprites 554 555 556 557 558 ");
}

// ---------------------------------------------------------------------------
// Generated levels

// The 23 dirt codes a dungeon crate grows on.
const double kDirtCodes[] = {
    code::t_floor_dirt1, code::t_floor_dirt2, code::t_floor_dirt3, code::t_floor_dirt4, code::t_floor_dirt5,
    code::t_floor_dirt6, code::t_floor_sdw_dirt1, code::t_floor_sdw_dirt2, code::t_floor_sdw_dirt3,
    code::t_floor_track_h_dirt, code::t_floor_sdw_track_h_dirt, code::t_floor_track_v_dirt,
    code::t_floor_sdw_track_v_dirt, code::t_floor_track_x_dirt, code::t_floor_sdw_track_x_dirt,
    code::t_floor_track_end_left_dirt, code::t_floor_track_end_right_dirt, code::t_floor_track_end_bottom_dirt,
    code::t_floor_track_end_top_dirt, code::t_floor_track_x_end_left_dirt, code::t_floor_track_x_end_right_dirt,
    code::t_floor_track_x_end_bottom_dirt, code::t_floor_track_x_end_top_dirt,
};
// The rift's dirt floors: the floor codes its bush grows on.
const double kRiftDirtCodes[] = {code::t_floor_dirt1, code::t_floor_dirt2, code::t_floor_dirt3,
                                 code::t_floor_dirt4, code::t_floor_dirt5, code::t_floor_dirt6,
                                 code::t_floor_sdw_dirt1, code::t_floor_sdw_dirt2, code::t_floor_sdw_dirt3};

// What a level holds: its decor on the dirt cells (each with its shadow),
// the ambience objects, and what a reaper's level keeps.
std::string Describe(CInstance* gen, int32_t decor, const VariableRefEntry& link, int32_t shadow,
                     const double* dirt, size_t dirtCount) {
    using namespace script;
    // Cells are compared as sets of grid coordinates, so the order in which the level's objects
    // are listed plays no part.
    std::set<std::pair<int32_t, int32_t>> dirtCells, decorCells;
    for (int32_t y = 0; y < gentest::kGridHeight; ++y)
        for (int32_t x = 0; x < gentest::kGridWidth; ++x) {
            const double code = gentest::Cell(gen, x, y);
            for (size_t i = 0; i < dirtCount; ++i)
                if (Eq(code, dirt[i])) dirtCells.insert({x, y});
        }
    int32_t shadowed = 0;
    for (CInstance* d : gentest::Live(decor)) {
        const double x = Get(d, var::x), y = Get(d, var::y);
        // Turns a position in pixels back into a cell: cells are 16 pixels wide and the grid
        // starts at 32, so x = 96 gives (96 - 32) / 16 = 4.
        decorCells.insert({int32_t((x - 32) / 16), int32_t((y - 32) / 16)});
        CInstance* s = Find(Get(d, link));
        // A shadow counts when it is the right object at exactly the decor's position. The count
        // goes by decor, not by cell, so two crates on one cell, which the set of cells would
        // hide, push it above the number of dirt cells.
        if (s && s->objectIndex == shadow && Eq(Get(s, var::x), x) && Eq(Get(s, var::y), y)) ++shadowed;
    }
    return "dirt " + std::to_string(dirtCells.size()) + " decor " + std::to_string(decorCells.size()) + " ondirt " +
           (dirtCells == decorCells ? "all" : "not all") + " shadowed " +
           std::to_string(shadowed);
}

inline std::string Count(int32_t object) { return std::to_string(gentest::Live(object).size()); }

TEST(GeneratedLevels, DungeonAndRiftLevelsHoldTheirDecorAndAmbienceAndTheReaperLeavesNoDecor) {
    gentest::GeneratorRun run;
    struct Level {
        const char* name;
        double area, level, location;
        bool reaper;
    };
    static const Level kLevels[] = {
        {"dungeon 0", 4, 0, 0, false}, {"dungeon 2", 4, 2, 0, false}, {"dungeon shop", 4, 1, 2, false},
        {"dungeon reaper", 4, 1, 0, true}, {"rift 0", 5, 0, 0, false}, {"rift 2", 5, 2, 0, false},
        {"rift shop", 5, 1, 2, false},   {"rift reaper", 5, 1, 0, true},
    };
    run.body = [&run](CInstance* c) {
        // The controller's state is kept so that it can be put back after the last level.
        const double own = Get(c, var::state);
        for (const Level& k : kLevels) {
            // Set ahead of the sweep: decor destroyed in the loading state leaves no pieces or
            // loot, as the bush test shows, so the level before does not spill into this one's
            // counts.
            Set(c, var::state, kLoadingState);
            gentest::Sweep(c);
            gentest::LevelSpec spec = gentest::Spec(41 + k.level, 1, k.area, k.level, k.location);
            // Captures the level by value, so the function does not depend on the loop's
            // reference.
            spec.setUp = [k] { SetGlobal(var::artefact_reaper, k.reaper ? 1 : 0, 0); };
            const size_t mark = run.harness.created.size();
            CInstance* gen = gentest::Build(c, spec);
            // Taken back before the check on gen, so a level that was not built does not leave the
            // flag on either.
            SetGlobal(var::artefact_reaper, 0, 0);
            if (!gen) {
                run.Report(std::string(k.name) + " = not built");
                continue;
            }
            const bool dungeon = k.area == 4;
            // The crate and the bush keep their shadow's id in different variables, so the
            // variable is passed along with the shadow's object. The rift has the shorter list of
            // floor codes.
            std::string line =
                dungeon ? Describe(gen, kWood, var::shadow, game::object::o_dungeon_wood_shadow, kDirtCodes,
                                   std::size(kDirtCodes))
                        : Describe(gen, kBush, var::plant_shadow_id, kBushShadow, kRiftDirtCodes,
                                   std::size(kRiftDirtCodes));
            line += "; dungeondark " + Count(game::object::o_dungeon_dark) + " rain " +
                    Count(game::object::o_rift_rain) +
                    " clouds " + Count(game::object::o_rift_clouds) + " riftdark " +
                    Count(game::object::o_rift_dark) + " patches " + Count(game::object::o_rift_dark_patch) +
                    " splashes " + Count(game::object::o_rift_rain_drop_hit);
            // A reaper's level: no crate, bush, shadow, piece or loot made and kept.
            line += "; left " + std::to_string(gentest::Live(dungeon ? kWood : kBush).size() +
                                               gentest::Live(dungeon ? game::object::o_dungeon_wood_shadow
                                                                     : kBushShadow)
                                                   .size()) +
                    " pieces " +
                    std::to_string(MadeSince(run.harness, mark,
                                             {game::object::o_dungeon_wood_part, kBushPart,
                                              game::object::o_dungeon_boulder_part})
                                       .size()) +
                    " loot " + std::to_string(MadeSince(run.harness, mark, {kCoin, kKey, kHeart}).size());
            run.Report(std::string(k.name) + " = " + line);
        }
        // The last level is swept under the same rule as the ones before it, and the controller
        // then gets its own state back.
        Set(c, var::state, kLoadingState);
        gentest::Sweep(c);
        Set(c, var::state, own);
    };
    const auto lines = Lines(run.Go());
    // Reads a level's line as pairs of a word and its value, cutting the semicolon off the value:
    // "shadowed 12; rain 1" gives shadowed = 12 and rain = 1.
    const auto parse = [&lines](const char* key) {
        std::map<std::string, std::string> out;
        const std::string l = gametest::Text(lines, key);
        std::istringstream in(l);
        std::string word, value;
        while (in >> word) {
            // Puts the pairs back in step after "ondirt not all shadowed 0;". There "not" is taken
            // as the value of ondirt and "all" is paired with "shadowed", which leaves "0;" where
            // a word is expected. Skipping it lets the fields after it, such as left and loot in a
            // reaper's level, be read properly.
            if (word.back() == ';') continue;
            if (!(in >> value)) break;
            if (!value.empty() && value.back() == ';') value.pop_back();
            out[word] = value;
        }
        return out;
    };
    for (const char* key : {"dungeon 0", "dungeon 2", "rift 0", "rift 2"}) {
        auto f = parse(key);
        const bool dungeon = std::string(key).rfind("dungeon", 0) == 0;
        EXPECT_GT(std::stoi(f["dirt"]), 0) << key << ": " << lines.at(key);
        // Together with the next two checks this means that every dirt cell has decor, no decor
        // stands elsewhere, and each piece of decor has its shadow.
        EXPECT_EQ(f["decor"], f["dirt"]) << key << ": " << lines.at(key);
        EXPECT_EQ(f["ondirt"], "all") << key << ": " << lines.at(key);
        EXPECT_EQ(f["shadowed"], f["dirt"]) << key << ": " << lines.at(key);
        EXPECT_EQ(f["dungeondark"], dungeon ? "1" : "0") << key;
        EXPECT_EQ(f["riftdark"], dungeon ? "0" : "1") << key;
        for (const char* rift : {"rain", "clouds"}) EXPECT_EQ(f[rift], dungeon ? "0" : "1") << key << " " << rift;
        EXPECT_EQ(f["patches"], dungeon ? "0" : "5") << key;
        EXPECT_EQ(f["splashes"], dungeon ? "0" : "10") << key;
        // Nothing may have been broken while the level was built.
        EXPECT_EQ(f["pieces"], "0") << key;
    }
    for (const char* key : {"dungeon shop", "rift shop"}) {
        auto f = parse(key);
        for (const char* none : {"dungeondark", "riftdark", "rain", "clouds", "patches", "splashes"})
            EXPECT_EQ(f[none], "0") << key << " " << none;
    }
    for (const char* key : {"dungeon reaper", "rift reaper"}) {
        auto f = parse(key);
        EXPECT_EQ(f["decor"], "0") << key << ": " << lines.at(key);
        // This counts what is alive after the build, while the pieces and the loot below are
        // counted from the creation log, so one that had already vanished again would still be
        // noticed.
        EXPECT_EQ(f["left"], "0") << key;
        EXPECT_EQ(f["pieces"], "0") << key;
        EXPECT_EQ(f["loot"], "0") << key;
        // The level does have dirt for decor to stand on, so its absence comes from the reaper and
        // not from a layout without room for it.
        EXPECT_GT(std::stoi(f["dirt"]), 0) << key << ": " << lines.at(key);
    }
}

}  // namespace env_portal
