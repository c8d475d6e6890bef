// The rift boss room's creatures in the level the real generator builds for
// the rift's boss (map 132): the opening (the portal sets the small teal
// going; it lands, walks, starts the crow, catches the crow's artefact,
// opens the hatch and gives its place to the boss) and the small teal's
// return after the black explosion down to the end credits, each at frame
// factors 1 and 2 and across pauses; the crow's run; the piles' looks by
// look and stage, their starting stages, pushes, knocks and bursts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/Instance.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace bosses_rift_creatures {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Lines;
using controllerstep::Num;
using gametest::Find;
using gametest::Make;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

// These aliases name the game's object indices, which the live lists, the creation log and the
// hatch watch are matched against. Sprites and sounds appear below as bare numbers instead, since
// the reports print them that way.
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kHatch = game::object::o_hatch;
constexpr int32_t kDarkPatch = game::object::o_rift_dark_patch;
constexpr int32_t kEndCredits = game::object::o_end_credits;
constexpr int32_t kBoss = game::object::o_evil_teal;
constexpr int32_t kPile = game::object::o_rift_pile;
constexpr int32_t kPileFinalPart = game::object::o_rift_pile_final_part;
constexpr int32_t kTeal = game::object::o_small_teal;
constexpr int32_t kCrow = game::object::o_rift_crow;
constexpr int32_t kArtefact = game::object::o_rift_crow_artefact;
// The frame in which a timed run builds its level. Frames 0 to 2 pass with no arena, so each time
// and pause is counted from this frame and not from frame 0.
constexpr int32_t kBuild = 3;

// Gives null when no such instance lives. The setups test for that and return early, which leaves
// their report lines unwritten, so the checks fail on missing text and not on a null pointer.
inline CInstance* First(int32_t object) {
    const std::vector<CInstance*> live = gentest::Live(object);
    return live.empty() ? nullptr : live.front();
}
inline double Frames(CInstance* c, double sprite) {
    return script::BuiltinReal(c, c, builtin::sprite_get_number, sprite);
}
// Asks about a at the place where it stands now, so nothing is moved by asking. The pile test
// shifts the player by hand, asks again and then puts it back.
inline bool Meets(CInstance* a, double b) {
    return script::Truth(script::BuiltinReal(a, a, builtin::place_meeting, Get(a, var::x), Get(a, var::y), b));
}
// The rift boss's level, built by the real generator, with no artefacts collected.
inline CInstance* BuildArena(CInstance* c, double artefacts = 0) {
    // The returned instance matters to one caller: the pile test sets enemy_type on it before
    // making each foe. The other callers ignore it.
    gentest::LevelSpec spec = gentest::Spec(31, 1, 5, 0, 1);
    // The artefact count is captured by value and set through the level's own setup hook. The
    // layout depends on it: with 0 collected the pile test expects exactly one pile.
    spec.setUp = [artefacts] { SetGlobal(var::artefacts_collected, artefacts); };
    return gentest::Build(c, spec);
}

// ---------------------------------------------------------------------------
// A timed run: each frame the test looks at what the frame before left and
// notes each turn with the game time it came at, in reference steps (the
// frame factor of every unpaused frame summed).

struct TimedCase {
    const char* name;
    // The frame factor: how many reference steps one frame stands for. At 2 a wait of 30 steps
    // takes 15 frames, so the same table of waits serves both factors.
    double dtr;
    std::vector<std::pair<int32_t, int32_t>> pauses;  // (frames after the build, length)
};
// A pause covers its first frame but not its end: {100, 40} holds frames 100 to 139 and frame 140
// runs again. Pauses are counted in frames, not in reference steps, and an empty list means the
// case has none.
inline bool PausedAt(const TimedCase& k, int32_t at) {
    for (const auto& [from, length] : k.pauses)
        if (at >= from && at < from + length) return true;
    return false;
}

// The state a run carries from frame to frame. Time stands still in paused frames, and so the same
// waits can be checked with pauses and without.
struct Clock {
    double now = 0;
    // Set for the frame about to run and read one call later, when that frame has become the one
    // just run.
    bool wasPaused = false;
    // The turns already noted by NoteOnce. The scenes also look in here themselves, to write a
    // longer report line once or to ask whether an earlier turn has come.
    std::set<std::string> once;
    std::string fault;
};

// What a scene's run reported: the turns with their times, and the lines.
struct Seen {
    std::map<std::string, double> at;  // the first time of each turn
    // Counts each repeat as well, which the first times in the map above cannot show. The checks
    // use it to prove that a sound or a change came exactly once.
    std::map<std::string, int32_t> count;
    std::map<std::string, std::string> lines;
    std::string report;
    bool Has(const std::string& turn) const { return at.count(turn) > 0; }
    // A turn that never came gives a huge negative time. Two missing turns would differ by 0 and
    // pass as a wait of 0, so callers must ask Has for both before they subtract.
    double At(const std::string& turn) const {
        const auto it = at.find(turn);
        return it == at.end() ? -1e9 : it->second;
    }
};
// Splits one report into its two kinds of line. A line such as "turn 42 teal stage 2" becomes the
// turn "teal stage 2" at time 42, while the "key = value" lines go through Lines for the checks on
// exact text.
Seen Parse(const std::string& report) {
    Seen s;
    s.report = report;
    s.lines = Lines(report);
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("turn ", 0) != 0) continue;
        std::istringstream l(line.substr(5));
        double when = 0;
        l >> when;
        std::string rest;
        std::getline(l, rest);
        // Reading the number stops at the blank after it, so that blank is cut off here. A turn
        // line therefore needs a blank after its time, which Note writes for each one.
        rest = rest.substr(1);
        // emplace keeps an entry that is already there, so a turn that comes twice keeps its first
        // time. Waits are measured between first times.
        s.at.emplace(rest, when);
        ++s.count[rest];
    }
    return s;
}

// The run of a scene: the level built in frame kBuild, then `look` each
// frame with the time so far; the case's pauses and frame factor held.
struct TimedRun {
    gentest::GeneratorRun run;
    TimedCase k;
    std::shared_ptr<Clock> clock = std::make_shared<Clock>();
    // Called in the build frame once the arena stands. It is read only when the body runs, so a
    // scene may assign it after the constructor has finished.
    std::function<void(CInstance* controller)> setUp;
    // Called before each later frame with the number of the frame just run and whether that frame
    // was paused. It sees the state that frame left behind.
    std::function<void(int32_t at, bool paused)> look;
    size_t soundsSeen = 0;

    // The hooks set here hold this object's address, so a TimedRun has to stay where it was made
    // until Go returns. The scenes keep it as a local and pass references to it into their own
    // hooks.
    explicit TimedRun(const TimedCase& c) : k(c) {
        run.frame = kBuild;
        *run.dtr = k.dtr;
        // The length of a frame in microseconds, cut to a whole number: 1000000 / 60 gives 16666
        // at factor 1, and 1000000 / 30 gives 33333 at factor 2. Clock time and frame factor thus
        // tell the game the same speed.
        run.harness.SetStepTime(uint64_t(1000000 / (60 / k.dtr)));
        // The pauses here are made by setting the global directly, but the game's own unpause
        // script may run too. When it does, the case's frame factor is written back, so the run
        // keeps the speed its waits are reckoned with.
        run.harness.WatchScript(game::row::UnpauseGame, [held = run.dtr](CInstance*, CInstance*, int, ScriptValue**) {
            SetGlobal(var::dtr, *held);
        });
        run.body = [this](CInstance* c) {
            BuildArena(c);
            if (setUp) setUp(c);
        };
        // Works between two frames: it books the time of the frame just run, then sets the pause
        // for the next one. With the pause {100, 40}, the call with at 99 sets paused, the calls
        // with at 100 to 139 add no time, and the call with at 140 adds time again.
        run.before = [this](int32_t frame) {
            const int32_t at = frame - kBuild - 1;  // the frame just run, from the build's
            // Must come before wasPaused is overwritten, as it still describes the frame just run
            // here. The build frame itself counts too, so the first look already sees a time of
            // one frame factor.
            if (at >= 0 && !clock->wasPaused) clock->now += k.dtr;
            clock->wasPaused = PausedAt(k, at + 1);
            SetGlobal(var::paused, clock->wasPaused ? 1 : 0);
            // Up to the build there is nothing to look at. Sounds are not passed over by this:
            // those already in the list are noted at the first call after the build.
            if (at < 0) return;
            for (; soundsSeen < run.harness.sounds.size(); ++soundsSeen)
                Note("sound " + std::to_string(run.harness.sounds[soundsSeen].sound));
            if (look) look(at, PausedAt(k, at));
        };
    }
    void Note(const std::string& what) { run.Report("turn " + Num(clock->now) + " " + what); }
    // insert tells whether the text was new, so a condition that stays true for many frames gives
    // one turn, stamped with the first frame in which it held.
    void NoteOnce(const std::string& what) {
        if (clock->once.insert(what).second) Note(what);
    }
    // Only the first fault is written. One wrong frame often makes the next ones wrong as well,
    // and the checks need just the absence of the key: a report without a fault reads back as
    // "missing".
    void Fault(const std::string& what) {
        if (!clock->fault.empty()) return;
        clock->fault = what;
        run.Report("fault = " + what + " at " + Num(clock->now));
    }
    Seen Go(int32_t frames) { return Parse(run.Run(kBuild + 1 + frames)); }
};

// A value watched for its changes: each new value is a turn.
struct Tracked {
    // A start value that none of the watched values takes, so the first look notes the value each
    // one begins with. The ending relies on this: its first wait runs from "teal stage 6", the
    // stage the teal starts in.
    double last = -12345;
    // Compares exactly, so it suits values that move in clear jumps. A scene that wants to act on
    // the first frame of a new value must read last before calling this, since the call brings it
    // up to date.
    void See(TimedRun& t, const std::string& what, double now) {
        if (now != last) t.Note(what + " " + Num(now));
        last = now;
    }
};

// What must not move while paused (the first paused frame may still finish
// the step it was in).
struct Frozen {
    std::vector<double> held;
    bool holding = false;
    // The first paused frame only takes the values down; each later frame of the same pause must
    // match them exactly. A pause of 40 frames thus gives 39 comparisons. An unpaused frame drops
    // the held values, so the next pause starts afresh.
    void Check(TimedRun& t, bool paused, const std::vector<double>& now) {
        if (!paused) {
            holding = false;
            return;
        }
        if (!holding) {
            held = now;
            holding = true;
            return;
        }
        if (now != held) t.Fault("moved while paused");
    }
};

// The crow's run uses these same cases. The pause frames were laid for the opening's scenes, but a
// pause anywhere along the crow's path tests it just as well.
const std::vector<TimedCase> kCases = {
    {"dtr 1", 1, {}},
    {"dtr 2", 2, {}},
    // Paused in the portal's wait, the landing, the walk, the crow's stand,
    // the artefact's flight and the last walk.
    {"paused", 1, {{100, 40}, {505, 30}, {560, 50}, {700, 60}, {880, 25}, {960, 30}}},
};

// ---------------------------------------------------------------------------
// The opening

struct OpeningIds {
    // Instances are kept by id and looked up again each frame, because the scene may destroy them
    // while the run goes on. A value of -1 means not found or not seen yet.
    double teal = -1, crow = -1, boss = -1;
    double artefact = -1;
    // The artefact's last known state, copied on each frame it lives. Its resting place is
    // reported on the first frame without it, when it can no longer be asked.
    double artefactLoc = -1, artefactX = 0, artefactY = 0;
};

Seen RunOpening(const TimedCase& k) {
    TimedRun t(k);
    auto ids = std::make_shared<OpeningIds>();
    // The script is watched and not the hatch's state, so the opening is noted when it is carried
    // out and a second call would show in the count. The object test keeps out calls made on
    // behalf of another object.
    t.run.harness.WatchScript(game::row::HatchAlarm0, [&t](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self && self->objectIndex == kHatch) t.Note("hatch opens");
    });
    t.setUp = [&t, ids](CInstance* c) {
        CInstance* teal = First(kTeal);
        CInstance* crow = First(kCrow);
        CInstance* boss = First(kBoss);
        t.run.Report("made = teal " + std::to_string(gentest::Live(kTeal).size()) + " crow " +
                     std::to_string(gentest::Live(kCrow).size()) + " boss " +
                     std::to_string(gentest::Live(kBoss).size()) + " hatch " +
                     std::to_string(gentest::Live(kHatch).size()));
        // Without both creatures the ids stay at -1 and the look returns at once each frame. The
        // "made" line is already written by then, and the check stops on it.
        if (!teal || !crow) return;
        ids->teal = teal->id;
        ids->crow = crow->id;
        ids->boss = boss ? boss->id : -1;
        // The boss's own Create makes its hidden shadow; one stands in while it makes none.
        if (boss && !Find(Get(boss, var::shadow))) {
            const double bs = Make(c, game::object::o_evil_teal_shadow, Get(boss, var::x), Get(boss, var::y));
            // Hidden from the start, so that "shadow shown" in the boss's report proves that the
            // change into the boss made it visible.
            if (CInstance* b = Find(bs)) Set(b, var::visible, 0);
            Set(boss, var::shadow, bs);
        }
        CInstance* shadow = Find(Get(teal, var::shadow));
        t.run.Report("teal = at " + Num(Get(teal, var::x)) + " " + Num(Get(teal, var::y)) + " stage " +
                     Num(Get(teal, var::stage)) + " sprite " + Num(Get(teal, var::sprite_index)) + " speed " +
                     Num(Get(teal, var::delta_image_speed)) + " alarms " + Num(Get(teal, var::delta_alarms)) +
                     " shadow " + (shadow ? Num(Get(shadow, var::x)) + " " + Num(Get(shadow, var::y)) +
                                                (shadow->IsVisible() ? " shown" : " hidden")
                                          : std::string("none")));
        CInstance* cs = Find(Get(crow, var::shadow));
        t.run.Report("crow = at " + Num(Get(crow, var::x)) + " " + Num(Get(crow, var::y)) + " sprite " +
                     Num(Get(crow, var::sprite_index)) + " speed " + Num(Get(crow, var::delta_image_speed)) +
                     " dir " + Num(std::round(Get(crow, var::dir) * 1000) / 1000) + " leg " +
                     Num(std::round(Get(crow, var::run_dist) * 1000) / 1000) + " alarms " +
                     Num(Get(crow, var::delta_alarms)) + " shadow " +
                     (cs ? Num(std::round(Get(cs, var::image_xscale) * 1000) / 1000) + (cs->IsVisible() ? " shown" : " hidden")
                         : std::string("none")));
        // The lengths of the animations are read from the game's sprites and reported, so the
        // check can work out its waits from them and need not hold the frame counts itself.
        for (double sprite : {2317, 2318, 2321, 2323, 2324, 2325, 2329, 2330, 2331, 2332})
            t.run.Report("frames " + Num(sprite) + " = " + Num(Frames(c, sprite)));
    };
    auto tealStage = std::make_shared<Tracked>(), tealSprite = std::make_shared<Tracked>(),
         crowSprite = std::make_shared<Tracked>(), crowSpeed = std::make_shared<Tracked>();
    auto frozen = std::make_shared<Frozen>();
    t.look = [&t, ids, tealStage, tealSprite, crowSprite, crowSpeed, frozen](int32_t at, bool paused) {
        CInstance* teal = Find(ids->teal);
        CInstance* crow = Find(ids->crow);
        if (!teal || !crow) return;
        // Before the portal opens both stand on their first frame.
        if (at == 50)
            t.run.Report("waiting = teal frame " + Num(Get(teal, var::image_index)) + " crow frame " +
                         Num(Get(crow, var::image_index)));
        CInstance* art = First(kArtefact);
        // Everything that could move in this scene goes into one list. While there is no artefact
        // its two places hold -1, so an artefact that appears or vanishes during a pause counts as
        // movement as well.
        frozen->Check(t, paused,
                      {Get(teal, var::x), Get(teal, var::y), Get(teal, var::image_index), Get(crow, var::image_index),
                       art ? Get(art, var::loc) : -1, art ? Get(art, var::x) : -1});
        if (script::Eq(Get(teal, var::delta_image_speed), 0.5)) t.NoteOnce("teal going");
        const double stage = Get(teal, var::stage);
        // Compares with the stage of the look before, so the lines inside are written on the first
        // frame of a new stage. It has to stand above the See calls, which would make the two
        // values equal.
        if (stage != tealStage->last) {
            if (script::Eq(stage, 2))
                t.run.Report("landed = " + Num(Get(teal, var::x)) + " " + Num(Get(teal, var::y)) + " frame " +
                             Num(Get(teal, var::image_index)));
            if (script::Eq(stage, 3)) {
                // The distance walked from the landing place (271, 123). The stage changes on
                // arrival, and the check wants 20 pixels to within the four decimals kept here.
                const double d = std::hypot(Get(teal, var::x) - 271, Get(teal, var::y) - 123);
                t.run.Report("arrived = " + Num(std::round(d * 1e4) / 1e4) + " crow speed " +
                             Num(Get(crow, var::delta_image_speed)));
            }
        }
        tealStage->See(t, "teal stage", stage);
        tealSprite->See(t, "teal sprite", Get(teal, var::sprite_index));
        crowSprite->See(t, "crow sprite", Get(crow, var::sprite_index));
        crowSpeed->See(t, "crow speed", Get(crow, var::delta_image_speed));
        if (script::Eq(Get(crow, var::stood_up), 1)) t.NoteOnce("crow stood");
        // True only for the first look that finds the artefact, as its id is stored right away.
        // Its start is reported relative to the crow, so the line tells where it leaves the crow
        // and not where the crow stands.
        if (art && ids->artefact < 0) {
            ids->artefact = art->id;
            t.Note("artefact made");
            t.run.Report("artefact = from crow " + Num(Get(art, var::start_x) - Get(crow, var::x)) + " " +
                         Num(Get(art, var::start_y) - Get(crow, var::y)) + " depth " + Num(Get(art, var::depth)) +
                         " crow frame over 1 " + (Get(crow, var::image_index) > 1 ? "yes" : "no"));
        }
        if (art) {
            ids->artefactLoc = Get(art, var::loc);
            ids->artefactX = Get(art, var::x);
            ids->artefactY = Get(art, var::y);
            CInstance* s = Find(Get(art, var::shadow));
            // The shadow may change its size during the flight, but its scale has to stay between
            // 0.5 and 1 on each frame it is looked at.
            if (s && (Get(s, var::image_xscale) < 0.5 || Get(s, var::image_xscale) > 1)) t.Fault("artefact shadow size");
            // The flight ends at loc 50, and 65 % of 50 is 32.5. The small margin keeps a value
            // that only just reaches 32.5 through rounding from counting as past it.
            if (ids->artefactLoc > 32.5 + 1e-5) t.NoteOnce("artefact past 65 %");
        }
        // Needs an artefact that was seen and is no longer there, so the long time before it is
        // made does not count. Its shadow must be gone in the same look, which the count of live
        // shadows shows.
        if (!art && ids->artefact >= 0 && !t.clock->once.count("artefact gone")) {
            t.NoteOnce("artefact gone");
            t.run.Report("artefact rest = " + Num(ids->artefactX) + " " + Num(ids->artefactY) + " loc " +
                         Num(ids->artefactLoc) + " shadows " +
                         std::to_string(gentest::Live(game::object::o_rift_crow_artefact_shadow).size()));
        }
        CInstance* boss = Find(ids->boss);
        // The moment of the exchange, taken down in one line: the boss and its shadow must be
        // showing while the small teal and its shadow are hidden, with no frame in which both or
        // neither can be seen.
        if (boss && boss->IsVisible() && !t.clock->once.count("boss shown")) {
            t.NoteOnce("boss shown");
            CInstance* bs = Find(Get(boss, var::shadow));
            CInstance* ts = Find(Get(teal, var::shadow));
            t.run.Report("boss = at teal + " + Num(Get(boss, var::x) - Get(teal, var::x)) + " " +
                         Num(Get(boss, var::y) - Get(teal, var::y)) + " speed " +
                         Num(Get(boss, var::delta_image_speed)) + " shadow " +
                         (bs ? (bs->IsVisible() ? "shown" : "hidden") : "none") + "; teal " +
                         (teal->IsVisible() ? "shown" : "hidden") + " sprite " + Num(Get(teal, var::sprite_index)) +
                         " speed " + Num(Get(teal, var::delta_image_speed)) + " shadow " +
                         (ts && ts->IsVisible() ? "shown" : "hidden"));
        }
    };
    // Frames, not steps: 1700 frames are 1700 reference steps at factor 1 less the paused ones,
    // and 3400 at factor 2. The paused case loses 235 frames and still has to reach the boss
    // within the rest.
    return t.Go(1700);
}

// The turns of the opening, each a wait in reference steps after another.
struct Wait {
    const char* turn;
    const char* after;
    // The wait in reference steps. A negative number asks only for the order: the turn must come
    // later than the one it is measured from. The ending's table uses the same type.
    double steps;
};

void CheckOpening(const TimedCase& k) {
    SCOPED_TRACE(k.name);
    const Seen s = RunOpening(k);
    const auto& l = s.lines;
    // Stops here when the level lacks a creature. The setup would then have returned before
    // writing the animation lengths, and reading those below throws on a missing key.
    ASSERT_EQ(gametest::Text(l, "made"), "teal 1 crow 1 boss 1 hatch 1") << s.report;
    EXPECT_EQ(gametest::Text(l, "teal"), "at 271 90 stage 0 sprite 2317 speed 0 alarms 6 shadow 272 92 hidden");
    EXPECT_EQ(gametest::Text(l, "crow"), "at 212 134 sprite 2329 speed 0 dir 167.196 leg 90.244 alarms 1 shadow 0.7 hidden");
    EXPECT_EQ(gametest::Text(l, "waiting"), "teal frame 0 crow frame 0");
    EXPECT_EQ(gametest::Text(l, "fault"), "missing") << s.report;
    // Turns a reported frame count back into a number. An animation of n frames at speed v lasts n
    // / v reference steps, which is how most of the waits below are worked out.
    const auto frames = [&l](double sprite) { return std::stod(l.at("frames " + Num(sprite))); };
    // Chained waits, so one late turn shows up once and does not shift all that follow. Two need
    // care. The landing leaves the teal on frame 2, so only the frames after it are still to play,
    // plus 36 steps. The artefact comes when the crow's frame passes 1 at 0.12 a step: floor(8.33)
    // + 1 is 9 steps, and 9 times 0.12 is 1.08.
    const std::vector<Wait> waits = {
        {"teal stage 1", "teal going", frames(2317) / 0.5},
        {"teal stage 2", "teal stage 1", 30},
        {"teal sprite 2319", "teal stage 2", (frames(2318) - 2) / 0.15 + 36},
        {"sound 318", "teal sprite 2319", 0},
        {"teal stage 3", "teal sprite 2319", -1},  // the walk's length: only after
        {"crow speed 0.12", "teal stage 3", 0},
        {"sound 319", "teal stage 3", 0},
        {"sound 353", "teal stage 3", 0},
        {"crow sprite 2330", "teal stage 3", frames(2329) / 0.12},
        {"crow sprite 2331", "crow sprite 2330", frames(2330) / 0.12},
        {"teal sprite 2323", "crow sprite 2331", 0},
        {"crow stood", "crow sprite 2331", frames(2331) / 0.12},
        {"teal sprite 2322", "teal sprite 2323", frames(2323) / 0.15},
        {"sound 321", "teal sprite 2322", 0},
        {"crow sprite 2332", "teal sprite 2322", 30},
        {"sound 354", "crow sprite 2332", 0},
        {"artefact made", "crow sprite 2332", std::floor(1 / 0.12) + 1},
        {"teal sprite 2324", "artefact made", 33},
        {"artefact past 65 %", "teal sprite 2324", 0},
        {"sound 320", "teal sprite 2324", 0},
        {"teal stage 4", "teal sprite 2324", 3 / 0.15},
        {"artefact gone", "teal stage 4", 0},
        {"teal sprite 2325", "teal sprite 2324", frames(2324) / 0.15},
        {"sound 322", "teal sprite 2325", 0},
        {"hatch opens", "teal sprite 2325", 6 / 0.15},
        {"teal stage 5", "teal sprite 2325", frames(2325) / 0.15},
        {"teal stage 6", "teal stage 5", 42},
        {"boss shown", "teal stage 6", 0},
        {"sound 323", "teal stage 6", 0},
    };
    // An animation's end comes a step either way of its length; a step at
    // a frame factor of 2 is two reference steps.
    const double slack = 2 * k.dtr + 0.5;
    // The slack is 2.5 steps at factor 1 and 4.5 at factor 2. Waits of 0 are held to the same
    // slack, so they mean together to within a frame or two, not in the very same frame.
    for (const Wait& w : waits) {
        ASSERT_TRUE(s.Has(w.turn)) << w.turn << "\n" << s.report;
        ASSERT_TRUE(s.Has(w.after)) << w.after << "\n" << s.report;
        const double took = s.At(w.turn) - s.At(w.after);
        // A wait known only by its order. The length of the walk is checked by its distance in the
        // "arrived" line instead.
        if (w.steps < 0) {
            EXPECT_GT(took, 0) << w.turn;
            continue;
        }
        EXPECT_NEAR(took, w.steps, slack) << w.turn << " after " << w.after << "\n" << s.report;
    }
    // The landing takes its 30 reference steps to the step.
    EXPECT_NEAR(s.At("teal stage 2") - s.At("teal stage 1"), 30, k.dtr + 1e-9);
    // The next lines compare whole report lines, so places, speeds and visibility must all match
    // at once. Landing at y 123 is 33 pixels below the teal's starting place.
    EXPECT_EQ(gametest::Text(l, "landed"), "271 123 frame 2");
    EXPECT_EQ(gametest::Text(l, "arrived"), "20 crow speed 0.12");
    EXPECT_EQ(gametest::Text(l, "artefact"), "from crow -2 -8 depth -145 crow frame over 1 yes");
    EXPECT_EQ(gametest::Text(l, "artefact rest"), "273 123 loc 50 shadows 0");
    EXPECT_EQ(gametest::Text(l, "boss"), "at teal + 4 2 speed 0.2 shadow shown; teal hidden sprite 2326 speed 0 shadow hidden");
    // Each sound once, the hatch opened once, the crow told once.
    for (const char* once : {"sound 318", "sound 319", "sound 353", "sound 321", "sound 354", "sound 320",
                             "sound 322", "sound 323", "hatch opens", "artefact made", "teal sprite 2323",
                             "crow sprite 2332"})
        EXPECT_EQ(s.count.count(once) ? s.count.at(once) : 0, 1) << once;
}

TEST(RiftCreaturesOpening, AtFrameFactorOne) { CheckOpening(kCases[0]); }
TEST(RiftCreaturesOpening, AtFrameFactorTwo) { CheckOpening(kCases[1]); }
TEST(RiftCreaturesOpening, AcrossPauses) { CheckOpening(kCases[2]); }

// ---------------------------------------------------------------------------
// The ending: the black explosion's second alarm has brought the small teal
// back where the boss vanished, facing the crow and showing its shadow, with
// its alarm 2 at 8 seconds; the boss is gone and the crow watches.

constexpr double kBackX = 272, kBackY = 150;
// Where the crow stands and watches at the end. The small teal runs to a point 7 pixels below it,
// so that offset returns in the direction, in the length of the run and in the arrival check.
constexpr double kCrowX = 198, kCrowY = 121;

// The achievements asked of Steam, which the test says is running.
std::vector<std::string>* g_achievements = nullptr;
// Answers 1, so code that first asks whether Steam is running goes on to set the achievement.
void SteamRunning(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(1); }
// A plain function cannot carry a run's data with it, so it reaches the run's list through the
// pointer above. With no list, no argument or no text it records nothing, yet still answers 1.
void SetAchievement(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (g_achievements && argc > 0 && args[0].GetStringText())
        g_achievements->push_back(args[0].GetStringText());
    result.SetReal(1);
}

struct EndingIds {
    double teal = -1, crow = -1, shadow = -1;
    std::vector<double> patches;
    // How many entries of the achievement list have already been turned into turns; the look goes
    // on from here, so each call is noted once.
    size_t achievements = 0;
};

// Starts at the end of the fight without playing it: the setup puts every part into the state the
// fight would have left. The ambience value picks one of three cases for the level's loop, and the
// rest of the scene is the same in each.
Seen RunEnding(const TimedCase& k, double ambience) {
    TimedRun t(k);
    auto ids = std::make_shared<EndingIds>();
    auto achievements = std::make_shared<std::vector<std::string>>();
    t.setUp = [&t, ids, achievements, ambience](CInstance* c) {
        g_achievements = achievements.get();
        controllerstep::Replace("steam_initialised", SteamRunning);
        controllerstep::Replace("steam_set_achievement", SetAchievement);
        SetGlobal(var::drm_free, 0);
        // The level's ambient loop: none (-1), one started now (0), or a voice that names nothing.
        double voice = ambience;
        // The 1 at the end makes the sound loop, so it is still playing when the credits come some
        // 1700 steps later and there is something to stop.
        if (ambience == 0) voice = script::BuiltinReal(c, c, builtin::audio_play_sound, 36, 10, 1);
        SetGlobal(var::level_ambient, voice);
        // Whether the voice plays is asked of the engine and reported, and the check builds its
        // expectation on that answer. The number is written too, as a voice that does not play
        // must come through unchanged.
        t.run.Report("ambience = " + Num(voice) + " playing " +
                     Num(script::BuiltinReal(c, c, builtin::audio_is_playing, voice)));
        gentest::DestroyAll(kBoss);
        gentest::DestroyAll(game::object::o_evil_teal_shadow);
        // The portal is what sets the opening going, so it has to leave along with the boss.
        // Otherwise it could start the small teal while the ending plays.
        gentest::DestroyAll(game::object::o_rift_portal);
        CInstance* teal = First(kTeal);
        CInstance* crow = First(kCrow);
        if (!teal || !crow) return;
        ids->teal = teal->id;
        ids->crow = crow->id;
        // The crow stopped to watch the fight's end.
        Set(crow, var::x, kCrowX);
        // These values are the ones the crow's run ends on: stage 2, sprite 2336 and speed 0.08,
        // as the crow test below checks. If the crow's stop ever changes, this setup has to
        // follow.
        Set(crow, var::y, kCrowY);
        Set(crow, var::stage, 2);
        Set(crow, var::sprite_index, 2336);
        Set(crow, var::delta_image_speed, 0.08);
        // The small teal as its change into the boss left it, then brought back.
        Set(teal, var::stage, 6);
        // Matches what the opening's boss line demands of the teal after the change: sprite 2326,
        // standing still. Making it visible again is part of the return.
        Set(teal, var::sprite_index, 2326);
        Set(teal, var::image_index, 0);
        Set(teal, var::delta_image_speed, 0);
        Set(teal, var::x, kBackX);
        Set(teal, var::y, kBackY);
        // Comes to -153 for a y of 150.
        Set(teal, var::depth, -kBackY - 3);
        Set(teal, var::visible, 1);
        // From (272, 150) to (198, 128) the line goes 74 to the left and 22 up, an angle of about
        // 163 degrees. That lies between 90 and 270, so the facing worked out below is 1.
        const double dir = script::BuiltinReal(c, c, builtin::point_direction, kBackX, kBackY, kCrowX, kCrowY + 7);
        Set(teal, var::dir, dir);
        // Its pose looks left unmirrored.
        const double facing = dir > 90 && dir <= 270 ? 1 : -1;
        Set(teal, var::image_xscale, facing);
        // Alarm 2 starts the whole chain: 480 reference steps until the teal's first change of
        // frame. The table's first wait measures exactly this.
        Set(teal, var::delta_alarm, 8 * 60, 2);
        // The level runs (the menu's state would fade the overlay itself), its
        // own fade-in over.
        Set(c, var::state, game::row::GameState);
        Set(c, var::start_black, 0);
        Set(c, var::black_alpha, 0);
        ids->shadow = Get(teal, var::shadow);
        if (CInstance* sh = Find(ids->shadow)) {
            // The shadow lies one pixel to the side the facing gives and two below, here at (273,
            // 152).
            Set(sh, var::x, kBackX + facing);
            Set(sh, var::y, kBackY + 2);
            Set(sh, var::visible, 1);
        }
        // Two of the rift's dark patches, half dark.
        for (double x : {120.0, 360.0}) {
            const double id = Make(c, kDarkPatch, x, 200, -300);
            // Two patches at 0.5 add up to 1, and the look watches this sum: anything under 1
            // means that the fade has begun.
            if (CInstance* p = Find(id)) Set(p, var::image_alpha, 0.5);
            ids->patches.push_back(id);
        }
        for (double sprite : {2326, 2339}) t.run.Report("frames " + Num(sprite) + " = " + Num(Frames(c, sprite)));
        // The straight distance from the teal's place to its goal: the root of 74 squared plus 22
        // squared, about 77.2 pixels. The check uses it as a number of steps, so it expects a run
        // of one pixel per reference step.
        t.run.Report("run = " + Num(std::round(std::hypot(kCrowX - kBackX, kCrowY + 7 - kBackY) * 1000) / 1000));
    };
    auto tealStage = std::make_shared<Tracked>(), tealSprite = std::make_shared<Tracked>(),
         tealFrame = std::make_shared<Tracked>(), tealSpeed = std::make_shared<Tracked>(),
         crowSprite = std::make_shared<Tracked>(), crowFrame = std::make_shared<Tracked>();
    auto frozen = std::make_shared<Frozen>();
    t.look = [&t, ids, achievements, tealStage, tealSprite, tealFrame, tealSpeed, crowSprite, crowFrame, frozen](
                 int32_t, bool paused) {
        CInstance* teal = Find(ids->teal);
        CInstance* crow = Find(ids->crow);
        CInstance* shadow = Find(ids->shadow);
        CInstance* c = controllerstep::Controller();
        // The shadow and the controller are needed as well as both creatures, so a frame that
        // lacks one of them is passed over whole, the frozen check included.
        if (!teal || !crow || !shadow || !c) return;
        double patchAlpha = 0;
        for (double id : ids->patches)
            if (CInstance* p = Find(id)) {
                patchAlpha += Get(p, var::image_alpha);
                // The fade has to stop at 0. The sum alone could hide a patch below 0 behind
                // another above it, so each is tested by itself.
                if (Get(p, var::image_alpha) < 0) t.Fault("patch below 0");
            }
        // Besides places and frames this holds the fades: the shadow's alpha, the black overlay
        // and the patches. A fade that ran on through a pause would move nothing, yet it would put
        // the ending out of time.
        frozen->Check(t, paused,
                      {Get(teal, var::x), Get(teal, var::y), Get(teal, var::image_index), Get(shadow, var::x),
                       Get(shadow, var::shadow_alpha), Get(crow, var::image_index), Get(c, var::black_alpha),
                       patchAlpha});
        const double stage = Get(teal, var::stage);
        // Written on the first frame after the arrival. The two alarms are read here because they
        // carry the rest of the scene: alarm 4 starts the black fade and alarm 5 the fading of the
        // patches.
        if (stage != tealStage->last && script::Eq(stage, 7)) {
            t.run.Report("arrived = at crow + " + Num(std::round((Get(teal, var::x) - kCrowX) * 1000) / 1000) + " " +
                         Num(std::round((Get(teal, var::y) - kCrowY) * 1000) / 1000) + " " +
                         (teal->IsVisible() ? "shown" : "hidden") + " speed " + Num(Get(teal, var::delta_image_speed)) +
                         " alarms " + Num(Get(teal, var::delta_alarm, 4)) + " " + Num(Get(teal, var::delta_alarm, 5)));
        }
        if (stage != tealStage->last && script::Eq(stage, 8))
            t.run.Report("shadow gone = " + std::string(shadow->IsVisible() ? "shown" : "hidden") + " alpha " +
                         Num(std::round(Get(teal, var::shadow_alpha) * 1000) / 1000) + " still " +
                         Num(Get(teal, var::still_shadow)));
        tealStage->See(t, "teal stage", stage);
        tealSprite->See(t, "teal sprite", Get(teal, var::sprite_index));
        // The frame is rounded down, so only whole frames count as turns. Otherwise each step of a
        // running animation would write one.
        tealFrame->See(t, "teal frame", std::floor(Get(teal, var::image_index)));
        // Asks for a turn that has already been noted, as the teal also stands still on this
        // sprite before it turns. Only standing on frame 6 with speed 0 after that is the hold
        // which the run follows.
        if (t.clock->once.count("teal turns") && script::Eq(Get(teal, var::sprite_index), 2326) &&
            script::Eq(Get(teal, var::image_index), 6) && script::Eq(Get(teal, var::delta_image_speed), 0))
            t.NoteOnce("teal held");
        if (script::Eq(Get(teal, var::delta_image_speed), 0.12)) t.NoteOnce("teal turns");
        tealSpeed->See(t, "teal speed", Get(teal, var::delta_image_speed));
        crowSprite->See(t, "crow sprite", Get(crow, var::sprite_index));
        // Followed only while the crow shows this sprite. Earlier animations pass through the same
        // frame numbers, and their "crow frame 2" would be taken for the first one.
        if (script::Eq(Get(crow, var::sprite_index), 2339)) crowFrame->See(t, "crow frame", Get(crow, var::image_index));
        if (script::Eq(Get(teal, var::run_to_crow), 1)) t.NoteOnce("run");
        // The margin is there because the sum is made of added fractions; a tiny rounding error
        // must not pass for a fade that has started.
        if (patchAlpha < 1 - 1e-9) t.NoteOnce("patches fade");
        if (script::Eq(Get(c, var::start_black), 1)) t.NoteOnce("black on");
        // While the teal fades the picture, the overlay has to show exactly the teal's own fade
        // value on each frame. Stage 9 is left out, because by then the overlay is back at 0 while
        // the fade stays at 1.
        if (script::Eq(Get(teal, var::the_end_fade_out), 1) && !script::Eq(stage, 9) &&
            !script::Eq(Get(c, var::black_alpha), Get(teal, var::the_end_fade)))
            t.Fault("black " + Num(Get(c, var::black_alpha)) + " apart from the fade " +
                    Num(Get(teal, var::the_end_fade)));
        for (; ids->achievements < achievements->size(); ++ids->achievements)
            t.Note("achievement " + (*achievements)[ids->achievements]);
        const std::vector<CInstance*> credits = gentest::Live(kEndCredits);
        // Everything the hand-over to the credits touches is taken down in the same look. Later
        // frames may change these values, so the guard keeps the line to the first frame with
        // credits.
        if (!credits.empty() && !t.clock->once.count("credits")) {
            t.NoteOnce("credits");
            t.run.Report("credits = " + std::to_string(credits.size()) + " at " + Num(Get(credits[0], var::x)) + " " +
                         Num(Get(credits[0], var::y)) + " depth " + Num(Get(credits[0], var::depth)) + "; black " +
                         Num(Get(c, var::black_alpha)) + " " + Num(Get(c, var::start_black)) + "; fade " +
                         Num(Get(teal, var::the_end_fade)) + " stage " + Num(stage) + "; ambience " +
                         Num(GetGlobal(var::level_ambient)) + "; patches " + Num(patchAlpha));
        }
    };
    // The waits along the chain add up to a little over 1900 reference steps, so 2300 frames leave
    // room for them even after the 180 paused frames.
    return t.Go(2300);
}

void CheckEnding(const TimedCase& k, double ambience) {
    SCOPED_TRACE(k.name);
    const Seen s = RunEnding(k, ambience);
    const auto& l = s.lines;
    EXPECT_EQ(gametest::Text(l, "fault"), "missing") << s.report;
    const auto frames = [&l](double sprite) { return std::stod(l.at("frames " + Num(sprite))); };
    const double run = std::stod(l.at("run"));
    // Four of these waits come from alarms or counters and not from animations: 480 and 90 steps
    // before the teal turns, then 120 and 900 after it arrives. The shadow's 10 steps fit an alpha
    // of 0.5 that falls by 0.05 a step. Turns with a wait of 0 are those which the same event
    // should set off.
    const std::vector<Wait> waits = {
        {"teal frame 1", "teal stage 6", 8 * 60},
        {"crow sprite 2337", "teal frame 1", 0},
        {"sound 324", "teal frame 1", 0},
        {"teal turns", "teal frame 1", 90},
        {"teal held", "teal turns", (frames(2326) - 1) / 0.12},
        {"teal sprite 2327", "teal held", 72},
        {"run", "teal sprite 2327", 0},
        {"crow sprite 2338", "teal sprite 2327", 0},
        {"teal stage 7", "teal sprite 2327", run},
        {"crow sprite 2339", "teal stage 7", 0},
        {"sound 355", "teal stage 7", 0},
        {"achievement ach_little_friend", "teal stage 7", 0},
        {"crow frame 2", "teal stage 7", frames(2339) / 0.15},
        {"teal stage 8", "teal stage 7", 10},
        {"patches fade", "teal stage 7", 120},
        {"black on", "teal stage 7", 900},
        {"credits", "black on", 182},
        {"teal stage 9", "credits", 0},
    };
    const double slack = 2 * k.dtr + 0.5;
    for (const Wait& w : waits) {
        ASSERT_TRUE(s.Has(w.turn)) << w.turn << "\n" << s.report;
        // Both turns must be there before their times are subtracted, since a missing one yields a
        // made-up time.
        ASSERT_TRUE(s.Has(w.after)) << w.after << "\n" << s.report;
        EXPECT_NEAR(s.At(w.turn) - s.At(w.after), w.steps, slack) << w.turn << " after " << w.after << "\n"
                                                                  << s.report;
    }
    // The alarms as the arrival set them, counted down once at its end.
    EXPECT_EQ(gametest::Text(l, "arrived"),
              "at crow + 0 7 hidden speed 0 alarms " + Num(900 - k.dtr) + " " + Num(120 - k.dtr));
    // The step that would take the alpha to 0 hides the shadow instead.
    EXPECT_EQ(gametest::Text(l, "shadow gone"), "hidden alpha " + Num(0.05 * k.dtr) + " still 0");
    // A playing loop is stopped and forgotten; no loop, or one no longer
    // playing, is left as it was.
    const std::string voice = gametest::Text(l, "ambience");
    // The line reads "<voice> playing <0 or 1>". The searched text is 9 characters long, so the
    // answer starts right behind it.
    const bool playing = voice.substr(voice.find(" playing ") + 9) == "1";
    // Only the case that starts a loop can demand that it plays. Without this, a loop that failed
    // to start would quietly turn the test into another copy of the case with no loop.
    if (ambience == 0) { EXPECT_TRUE(playing) << voice; }
    EXPECT_EQ(gametest::Text(l, "credits"), "1 at 0 0 depth -14995; black 0 0; fade 1 stage 9; ambience " +
                                                (playing ? "-1" : voice.substr(0, voice.find(" "))) + "; patches 0")
        << s.report;
    for (const char* once : {"sound 324", "sound 355", "achievement ach_little_friend", "credits"})
        EXPECT_EQ(s.count.count(once) ? s.count.at(once) : 0, 1) << once;
}

// A table of its own, because the pause frames have to fall into this scene's steps. The frame
// numbers count paused frames too, so each later pause is already shifted by the ones before it.
const std::vector<TimedCase> kEndingCases = {
    {"dtr 1", 1, {}},
    {"dtr 2", 2, {}},
    // Paused in the wait, the return's animation, the run, the patches'
    // fade and the black fade.
    {"paused", 1, {{200, 40}, {620, 20}, {740, 30}, {1000, 60}, {1800, 30}}},
};

TEST(RiftCreaturesEnding, AtFrameFactorOne) { CheckEnding(kEndingCases[0], -1); }
TEST(RiftCreaturesEnding, AtFrameFactorTwo) { CheckEnding(kEndingCases[1], 0); }
// Each ambience case is run once, paired with one timing case. This one gives a voice number that
// names nothing, and that number has to come out at the credits unchanged.
TEST(RiftCreaturesEnding, AcrossPauses) { CheckEnding(kEndingCases[2], 7000000); }

// ---------------------------------------------------------------------------
// The piles, in the built arena: each step is the pile's real step script,
// run by the test at the moment it looks.

inline void StepPile(CInstance* pile) {
    // Calls the step with the pile as both self and other, and so moves one pile by one step at a
    // known moment. The frames of the run play no part, and the test can look before and after
    // each step.
    script::Value r;
    script::Script(pile, pile, r, game::row::RiftPile);
}
// The harness logs each creation in order. Taking the log's size before an action and reading from
// there gives what the action made; anything already destroyed again is left out by Find.
inline std::vector<CInstance*> MadeSince(const gameharness::GameHarness& h, size_t mark, int32_t object) {
    std::vector<CInstance*> out;
    for (size_t i = mark; i < h.created.size(); ++i)
        if (h.created[i].object == object)
            if (CInstance* made = Find(h.created[i].id)) out.push_back(made);
    return out;
}
// Asks the engine itself through the controller, which outlives the piles and chunks. With no
// controller the answer is no.
inline bool Alive(double id) {
    CInstance* c = controllerstep::Controller();
    return c && script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, id));
}
// Writes the pile's sprite and its shadow's as a pair, such as "2285/2294", so that one comparison
// covers both.
inline std::string Sprites(CInstance* pile) {
    CInstance* shadow = Find(Get(pile, var::shadow));
    return Num(Get(pile, var::sprite_index)) + "/" + (shadow ? Num(Get(shadow, var::sprite_index)) : "none");
}
// Within [lo, hi] give or take the comparison epsilon.
inline bool In(double v, double lo, double hi) { return v >= lo - 1e-5 && v <= hi + 1e-5; }

TEST(RiftPiles, LooksByLookAndStageAndTheStartingStages) {
    gentest::GeneratorRun run;
    run.body = [&run](CInstance* c) {
        BuildArena(c);
        // The layout's one pile for a run without artefacts.
        const std::vector<CInstance*> laid = gentest::Live(kPile);
        // With any other number of piles no line is written, and the check on the layout fails on
        // the missing text.
        if (laid.size() == 1) {
            CInstance* p = laid.front();
            // A pile gets its look in its first step and not when it is made, so it needs one step
            // before there is a sprite to report.
            StepPile(p);
            CInstance* shadow = Find(Get(p, var::shadow));
            run.Report("layout = " + Sprites(p) + " at " + Num(Get(p, var::x)) + " " +
                       Num(Get(p, var::y)) + " depth " + Num(Get(p, var::depth)) + " shadow depth " +
                       (shadow ? Num(Get(shadow, var::depth)) : "none"));
        }
        // Every look at every stage, and looks the table does not have.
        for (double look : {0, 1, 2, 3, 4})
            for (double stage : {0, 1, 2}) {
                // Made at y 200, each one must end with a depth of -204. The layout's pile at y
                // 148 has -152, so both follow the same rule: minus the height, less 4.
                CInstance* p = Find(Make(c, kPile, 96, 200));
                if (!p) continue;
                Set(p, var::pile_num, look);
                // Look and stage have to be set before the step, because the first step is the one
                // that reads them.
                Set(p, var::stage, stage);
                StepPile(p);
                run.Report("look " + Num(look) + " stage " + Num(stage) + " = " + Sprites(p) + " first " +
                           Num(Get(p, var::first_time)) + " depth " + Num(Get(p, var::depth)));
                script::Value r;
                // The shadow goes first, since its id is read from the pile. Clearing both leaves
                // the next pair of look and stage an empty place.
                script::Builtin(c, c, r, builtin::instance_destroy, Get(p, var::shadow));
                script::Builtin(c, c, r, builtin::instance_destroy, double(p->id));
            }
        // The starting stage the rule gives (index, base, count), drawn often.
        struct Ask {
            // The numbers are real ones, so that the edges of the comparisons can be asked about
            // too: 1.999995 has to count as 2, while 1.99 does not.
            double index, base, count;
        };
        for (const Ask& a : {Ask{0, 1, 1}, Ask{1, 1, 2}, Ask{1, 3, 4}, Ask{2, 3, 4}, Ask{3, 3, 4}, Ask{1, 2, 2},
                             Ask{4, 5, 5}, Ask{1.999995, 3, 4}, Ask{1.99, 3, 4}, Ask{2, 3, 3.000005}}) {
            std::map<double, int32_t> got;
            // The rule may answer by chance, so it is asked 400 times and the answers are counted.
            // Two equally likely stages would each come about 200 times.
            for (int32_t n = 0; n < 400; ++n)
                ++got[script::ScriptReal(c, c, game::row::PilesStartingStage, a.index, a.base, a.count)];
            std::string line;
            // A stage drawn 100 times or fewer gets the mark "(rare)". The expected texts have no
            // such mark, so an uneven draw fails as surely as a wrong stage. The map sorts the
            // stages, which keeps their order fixed.
            for (const auto& [stage, times] : got) line += Num(stage) + (times > 100 ? "" : "(rare)") + " ";
            run.Report("stage " + Num(a.index) + " " + Num(a.base) + " " + Num(a.count) + " = " + line);
        }
    };
    const auto l = Lines(run.Go());
    EXPECT_EQ(gametest::Text(l, "layout"), "2285/2294 at 193 148 depth -152 shadow depth 0");
    // One row for each look and one column for each stage. Look 2 at stage 1 reads row 1, column
    // 1, which gives 2289 with the shadow 2298. Looks run from 1 to 3, hence the minus 1 when
    // reading.
    const double kPileSprites[3][3] = {{2285, 2288, 2291}, {2286, 2289, 2292}, {2287, 2290, 2293}};
    const double kShadowSprites[3][3] = {{2294, 2297, 2300}, {2295, 2298, 2301}, {2296, 2299, 2302}};
    for (int32_t look = 0; look <= 4; ++look)
        for (int32_t stage = 0; stage <= 2; ++stage) {
            // Looks 0 and 4 lie just outside the table and must give no sprite, written as -4, for
            // pile and shadow alike. Their first step still counts as done.
            const bool known = look >= 1 && look <= 3;
            const std::string want =
                known ? Num(kPileSprites[look - 1][stage]) + "/" + Num(kShadowSprites[look - 1][stage]) : "-4/-4";
            EXPECT_EQ(gametest::Text(l, "look " + std::to_string(look) + " stage " + std::to_string(stage)),
                      want + " first 0 depth -204")
                << look << " " << stage;
        }
    // The rows fit one rule: the stage is 1 or 2 when the count is greater than the base and the
    // index is at least the base less 1, otherwise 0. So (2, 3, 4) may be 1 or 2, (1, 3, 4) is 0
    // for its index, and (4, 5, 5) is 0 for its count. The last row shows that a count larger by
    // only 0.000005 is not greater.
    const std::map<std::string, std::string> stages = {
        {"stage 0 1 1", "0 "},         {"stage 1 1 2", "1 2 "},        {"stage 1 3 4", "0 "},
        {"stage 2 3 4", "1 2 "},       {"stage 3 3 4", "1 2 "},        {"stage 1 2 2", "0 "},
        {"stage 4 5 5", "0 "},         {"stage 1.999995 3 4", "1 2 "}, {"stage 1.99 3 4", "0 "},
        {"stage 2 3 3.000005", "0 "},
    };
    for (const auto& [key, want] : stages) EXPECT_EQ(gametest::Text(l, key), want) << key;
}

// Players pushed straight out along the line from the pile's middle, never
// on its first step or while paused; foes other than the pile's own kind
// knocked away and turned; the burst on the black explosion's word.
TEST(RiftPiles, PushesKnocksAndBursts) {
    gentest::GeneratorRun run;
    run.body = [&run](CInstance* c) {
        // Kept here because the foes below are made through it: it holds the kind of the next
        // enemy.
        CInstance* gen = BuildArena(c);
        // The laid piles would push and knock as well, so the test clears them and their shadows
        // and works with its own.
        gentest::DestroyAll(kPile);
        gentest::DestroyAll(game::object::o_rift_pile_shadow);
        std::vector<CInstance*> players = gentest::Live(kPlayer);
        // Declared outside the branch, so that whatever it holds lasts until the whole body is
        // done and not just until the player is made.
        std::unique_ptr<playertest::SpawnAsGenerator> spawn;
        if (players.empty()) {
            spawn = std::make_unique<playertest::SpawnAsGenerator>();
            spawn->Make(c, 0, 0, 0);
            players = gentest::Live(kPlayer);
        }
        run.Report("players = " + std::to_string(players.size()));
        if (players.empty() || !gen) return;
        CInstance* pl = players.front();
        // Sets the look but takes no step, so the caller decides when the first step comes. What a
        // pile does and leaves undone in that step is part of the test.
        const auto newPile = [c](double x, double y, double look) {
            CInstance* p = Find(Make(c, kPile, x, y));
            if (p) Set(p, var::pile_num, look);
            return p;
        };
        const auto place = [pl](double x, double y) {
            Set(pl, var::x, x);
            Set(pl, var::y, y);
        };
        // The first step chooses the look and pushes nobody.
        CInstance* pile = newPile(240, 200, 1);
        if (!pile) return;
        // Right on the pile's middle, where a push would be sure to move the player. Standing
        // still there proves that the first step, and then the paused one, push nobody.
        place(240, 200);
        StepPile(pile);
        run.Report("first = " + Num(Get(pl, var::x)) + " " + Num(Get(pl, var::y)));
        // Paused: nothing.
        SetGlobal(var::paused, 1);
        StepPile(pile);
        SetGlobal(var::paused, 0);
        run.Report("paused = " + Num(Get(pl, var::x)) + " " + Num(Get(pl, var::y)));
        // Each start: pushed out along the line from the pile's middle,
        // a pixel a pass, so one pass back would be in it again.
        struct Start {
            const char* name;
            // The start's offset from the pile's middle. Three lie inside the pile and one is 60
            // pixels away, where nothing may happen.
            double dx, dy;
        };
        for (const Start& s : {Start{"middle", 0, 0}, Start{"right below", 4, 3}, Start{"left above", -3, -5},
                               Start{"far", 60, 0}}) {
            place(240 + s.dx, 200 + s.dy);
            const double inside = Meets(pl, pile->id);
            StepPile(pile);
            const double x = Get(pl, var::x), y = Get(pl, var::y);
            const double moved = std::hypot(x - 240 - s.dx, y - 200 - s.dy);
            std::string line = std::string(inside ? "inside" : "outside") + " moved " + (moved > 0 ? "yes" : "no");
            if (moved > 0) {
                // The angle of the end place as seen from the pile's middle, to be compared with
                // that of the start. For (4, 3) both must be about 36.9 degrees, which means that
                // the push went straight out.
                const double along = std::atan2(y - 200, x - 240) * 180 / M_PI;
                // From the very middle there is no line to follow. The pile then pushes to the
                // left, which is 180 degrees here.
                const double from = (s.dx == 0 && s.dy == 0) ? 180 : std::atan2(s.dy, s.dx) * 180 / M_PI;
                line += " off the line " + Num(std::round(std::fabs(along - from) * 10) / 10);
                // Moves the player back by one pixel along the way it came, dividing the path by
                // its length. If it meets the pile there but not at its real place, the push
                // stopped at the first free pixel and went no further.
                Set(pl, var::x, x - (x - 240 - s.dx) / moved);
                Set(pl, var::y, y - (y - 200 - s.dy) / moved);
                line += std::string(" back a pass ") + (Meets(pl, pile->id) ? "in" : "out");
                // Back to the real end place, as the last question is about that one.
                Set(pl, var::x, x);
                Set(pl, var::y, y);
                line += std::string(" now ") + (Meets(pl, pile->id) ? "in" : "out");
            }
            run.Report("push " + std::string(s.name) + " = " + line);
        }
        // Takes the player out of reach, so that the following steps deal with the foes alone.
        place(20, 20);
        // Foes: a walker knocked and turned, the pile's own kind and one far away left alone.
        const auto foe = [c, gen](double kind, double x, double y) {
            // The kind is given to the generator before the enemy is made; nothing on the enemy
            // itself is told which kind it should be.
            Set(gen, var::enemy_type, kind);
            CInstance* e = Find(Make(c, kEnemy, x, y));
            if (!e) return e;
            Set(e, var::knockoff, 0);
            Set(e, var::knockoff_fade, 0);
            // 123 and 45 are marks that no expected knock would produce. A foe the pile leaves
            // alone must still carry both, together with the two zeros above.
            Set(e, var::knockoff_dir, 123);
            Set(e, var::dir, 45);
            return e;
        };
        CInstance* walker = foe(1, 236, 198);
        // Kind 18 is the pile's own. It stands closer to the middle than the walker does, so only
        // its kind can be the reason that it is left alone.
        CInstance* own = foe(18, 243, 201);
        CInstance* far = foe(1, 300, 260);
        if (!walker || !own || !far) return;
        StepPile(pile);
        // Both directions lie on the line between pile and walker, 180 degrees apart. The knock is
        // stored as the one that points at the pile, while the walker itself is turned to face
        // away from it.
        const double towards = script::BuiltinReal(c, c, builtin::point_direction, 236, 198, 240, 200);
        const double away = script::BuiltinReal(c, c, builtin::point_direction, 240, 200, 236, 198);
        const auto knocked = [&](CInstance* e) {
            return Num(Get(e, var::knockoff)) + " " + Num(Get(e, var::knockoff_fade)) + " " +
                   (Get(e, var::knockoff_dir) == towards ? "towards" : Num(Get(e, var::knockoff_dir))) + " " +
                   (Get(e, var::dir) == away ? "away" : Num(Get(e, var::dir)));
        };
        run.Report("knock walker = " + knocked(walker));
        run.Report("knock own kind = " + knocked(own));
        run.Report("knock far = " + knocked(far));
        for (CInstance* e : {walker, own, far}) {
            script::Value r;
            script::Builtin(c, c, r, builtin::instance_destroy, double(e->id));
        }
        // The burst: not before the first step has chosen the look, not while
        // paused, then seven chunks and six puffs thrown the blast's way.
        CInstance* burst = newPile(160, 230, 2);
        // The word to burst is given before the first step. That step has to choose the look all
        // the same and leave the pile standing: look 2 at stage 0, seen as 2286/2295.
        Set(burst, var::explode, 1);
        Set(burst, var::explode_dir, 90);
        StepPile(burst);
        run.Report("burst first = " + std::string(Alive(burst->id) ? "standing " : "gone ") + Sprites(burst));
        SetGlobal(var::paused, 1);
        StepPile(burst);
        SetGlobal(var::paused, 0);
        run.Report("burst paused = " + std::string(Alive(burst->id) ? "standing" : "gone"));
        // Read while the pile still stands, because the step that follows destroys it and its
        // shadow.
        const double shadow = Get(burst, var::shadow), depth = Get(burst, var::depth);
        const size_t mark = run.harness.created.size();
        StepPile(burst);
        std::string faults;
        const std::vector<CInstance*> chunks = MadeSince(run.harness, mark, kPileFinalPart);
        for (CInstance* p : chunks) {
            // The blast's direction was set to 90, so the chunks may stray 30 degrees to either
            // side. The puffs further down may stray 40.
            if (!In(Get(p, var::dir), 60, 120)) faults += "dir ";
            if (!In(Get(p, var::x), 150, 170) || !In(Get(p, var::y), 220, 233)) faults += "place ";
            // A chunk may have the pile's depth, as when it was made, or one sorted by its own
            // height if it has set that already. Either is accepted.
            if (Get(p, var::depth) != depth && Get(p, var::depth) != -Get(p, var::current_y)) faults += "depth ";
            const double spin = std::fabs(Get(p, var::rot_speed));
            // The spin is a whole number from 4 to 10 and may go either way, hence the absolute
            // value.
            if (!In(spin, 4, 10) || spin != std::floor(spin)) faults += "spin ";
            if (!In(Get(p, var::sprite_index), 2303, 2307)) faults += "look ";
            if (!In(Get(p, var::spd), 0.8, 2) || !script::Eq(Get(p, var::bounce_max), 2)) faults += "hop ";
        }
        const std::vector<CInstance*> puffs = MadeSince(run.harness, mark, kSmoke);
        for (CInstance* p : puffs) {
            if (!In(Get(p, var::smoke_dir), 50, 130)) faults += "puff dir ";
            if (!In(Get(p, var::smoke_spd), 0.5, 2)) faults += "puff speed ";
            if (!In(Get(p, var::x), 155, 165) || !In(Get(p, var::y), 225, 235)) faults += "puff place ";
        }
        run.Report("burst = chunks " + std::to_string(chunks.size()) + " puffs " + std::to_string(puffs.size()) +
                   " pile " + (Alive(burst->id) ? "standing" : "gone") + " shadow " +
                   (Alive(shadow) ? "standing" : "gone") + " " + (faults.empty() ? "ok" : faults));
    };
    const auto l = Lines(run.Go());
    // Stops here if there was no single player, as the body then returned before it wrote any of
    // the lines below.
    ASSERT_EQ(gametest::Text(l, "players"), "1");
    EXPECT_EQ(gametest::Text(l, "first"), "240 200");
    EXPECT_EQ(gametest::Text(l, "paused"), "240 200");
    EXPECT_EQ(gametest::Text(l, "push middle"), "inside moved yes off the line 0 back a pass in now out");
    EXPECT_EQ(gametest::Text(l, "push right below"), "inside moved yes off the line 0 back a pass in now out");
    EXPECT_EQ(gametest::Text(l, "push left above"), "inside moved yes off the line 0 back a pass in now out");
    EXPECT_EQ(gametest::Text(l, "push far"), "outside moved no");
    EXPECT_EQ(gametest::Text(l, "knock walker"), "1 0.1 towards away");
    EXPECT_EQ(gametest::Text(l, "knock own kind"), "0 0 123 45");
    EXPECT_EQ(gametest::Text(l, "knock far"), "0 0 123 45");
    EXPECT_EQ(gametest::Text(l, "burst first"), "standing 2286/2295");
    EXPECT_EQ(gametest::Text(l, "burst paused"), "standing");
    EXPECT_EQ(gametest::Text(l, "burst"), "chunks 7 puffs 6 pile gone shadow gone ok");
}

// ---------------------------------------------------------------------------
// The crow's run: the boss's second alarm has sent it off along its path
// (sprite 2335, facing left, stage 1); the boss, still unseen, stands where
// the layout put it. Later the fallen boss asks it to stop.

constexpr double kPath[9][2] = {{124, 114}, {156, 122}, {198, 114}, {236, 118}, {276, 113},
                                {309, 119}, {348, 117}, {391, 117}, {411, 121}};

// What the look remembers of the crow from one frame to the next. The place is that of the last
// look, so the difference to the present one is the length of a single step.
struct RunIds {
    double crow = -1, teal = -1, boss = -1;
    double x = 0, y = 0, point = -1;
    // The path points chosen so far, each as a digit and a blank, two characters a leg. The look
    // uses the length of this text as a count of legs.
    std::string legs;
    bool asked = false;
    // The distance to the boss at the last look in which the crow was still running. The stop is
    // judged by it: the crow must have been near just before and be out of reach now.
    double lastDistance = 0;
};

Seen RunCrow(const TimedCase& k, bool withBoss) {
    TimedRun t(k);
    auto ids = std::make_shared<RunIds>();
    t.setUp = [ids, withBoss](CInstance*) {
        // Without the portal the opening does not start, so nothing but the run itself changes the
        // crow.
        gentest::DestroyAll(game::object::o_rift_portal);
        if (!withBoss) gentest::DestroyAll(kBoss);
        CInstance* crow = First(kCrow);
        CInstance* teal = First(kTeal);
        CInstance* boss = First(kBoss);
        if (!crow || !teal) return;
        ids->crow = crow->id;
        ids->teal = teal->id;
        ids->boss = boss ? boss->id : -1;
        // The boss normally makes itself known through this global; here it has not been woken, so
        // the setup fills it in.
        if (boss) SetGlobal(var::boss_id, boss->id);
        Set(crow, var::sprite_index, 2335);
        Set(crow, var::image_index, 0);
        Set(crow, var::delta_image_speed, 0.15);
        Set(crow, var::image_xscale, -1);
        Set(crow, var::stage, 1);
        Set(teal, var::image_xscale, 1);
        // The starting place and the point aimed at, so that the first checked frame already has
        // something to be measured against.
        ids->x = Get(crow, var::x);
        ids->y = Get(crow, var::y);
        ids->point = Get(crow, var::choose_point);
    };
    auto frozen = std::make_shared<Frozen>();
    t.look = [&t, ids, withBoss, frozen, k](int32_t at, bool paused) {
        CInstance* crow = Find(ids->crow);
        CInstance* teal = Find(ids->teal);
        // The first look comes before the crow's first step of its run.
        if (!crow || !teal || at == 0) return;
        const double x = Get(crow, var::x), y = Get(crow, var::y);
        frozen->Check(t, paused, {x, y, Get(crow, var::image_index)});
        // Neither a paused frame nor a stopped crow has a step to measure. The place is still
        // taken over below, so that the first step after a pause is measured from where the crow
        // stood and not from an older place.
        if (paused || script::Eq(Get(crow, var::stage), 2)) {
            if (script::Eq(Get(crow, var::stage), 2) && !t.clock->once.count("stopped")) {
                t.NoteOnce("stopped");
                CInstance* boss = Find(ids->boss);
                const double dir = Get(crow, var::dir);
                // For the crow, looking left is the mirrored pose. The small teal's pose is drawn
                // the other way round, so two creatures looking the same way carry opposite signs.
                const double facing = dir > 90 && dir <= 270 ? -1 : 1;
                std::string line = "sprite " + Num(Get(crow, var::sprite_index)) + " speed " +
                                   Num(Get(crow, var::delta_image_speed)) + " facing " +
                                   (Get(crow, var::image_xscale) == facing ? "ok" : "wrong") + " teal " +
                                   (Get(teal, var::image_xscale) == -facing ? "opposite" : "same");
                if (boss) {
                    const double d = std::hypot(x - Get(boss, var::x), y - Get(boss, var::y));
                    // Screen heights grow downwards while the game's angles turn upwards, so the
                    // height difference changes its sign. The remainder below brings the
                    // difference of two angles near 0 even when one is 359 and the other 1.
                    const double to = std::atan2(-(Get(boss, var::y) - y), Get(boss, var::x) - x) * 180 / M_PI;
                    line += " boss " + std::string(d > 40 ? "beyond 40" : "within 40") + " before " +
                            (ids->lastDistance <= 40 ? "within" : "beyond") + " looks at it " +
                            (std::fabs(std::remainder(to - dir, 360)) < 0.01 ? "yes" : "no");
                } else {
                    line += " dir kept " + std::string(std::fabs(dir - Get(crow, var::dir)) < 1e-9 ? "yes" : "no");
                }
                t.run.Report("stopped = " + line);
            }
            ids->x = x;
            ids->y = y;
            return;
        }
        CInstance* shadow = Find(Get(crow, var::shadow));
        if (!shadow || Get(shadow, var::x) != x || Get(shadow, var::y) != y) t.Fault("shadow left behind");
        // Sorted by its height (the engine may keep a depth whole).
        if (std::fabs(Get(crow, var::depth) + y) >= 1) t.Fault("depth " + Num(Get(crow, var::depth)) + " at y " + Num(y));
        const double point = Get(crow, var::choose_point);
        // The way covered since the last look. While the crow runs it has to be 0.7 pixels for
        // each reference step, which is 1.4 a frame at factor 2.
        const double step = std::hypot(x - ids->x, y - ids->y);
        if (point != ids->point) {
            // A turn: spent standing, within a step of the point left behind.
            const int32_t was = int32_t(ids->point);
            // In the frame in which it picks the next point the crow must not move at all, so a
            // turn costs one frame.
            if (step > 1e-9) t.Fault("moved while turning");
            // It may turn no further than one step from the point it was running to; turning
            // earlier would cut the corner.
            if (std::hypot(x - kPath[was][0], y - kPath[was][1]) > 0.7 * k.dtr + 1e-3) t.Fault("turned short");
            const int32_t now = int32_t(point);
            const double dir = std::atan2(-(kPath[now][1] - y), kPath[now][0] - x) * 180 / M_PI;
            // atan2 gives -180 to 180, the game's directions run from 0 to 360. A direction of
            // -170 becomes 190, which still counts as facing left.
            const double d360 = dir < 0 ? dir + 360 : dir;
            if (Get(crow, var::image_xscale) != (d360 > 90 && d360 <= 270 ? -1 : 1)) t.Fault("facing");
            ids->legs += Num(point) + " ";
            ids->point = point;
            t.Note("leg " + Num(point));
        } else if (std::fabs(step - 0.7 * k.dtr) > 1e-3) {
            t.Fault("step " + Num(step));
        }
        ids->x = x;
        ids->y = y;
        if (CInstance* boss = Find(ids->boss)) {
            const double d = std::hypot(x - Get(boss, var::x), y - Get(boss, var::y));
            // The fall's word while the crow runs past the boss.
            if (!ids->asked && ids->legs.size() > 30 && script::Eq(point, 4) && d < 40) {
                ids->asked = true;
                // The word is given while the crow is within 40 pixels of the boss, so the run
                // must go on until it is beyond them. The leg test just above picks the pass: more
                // than 30 characters means more than 15 legs, which rules out the first two times
                // it heads for point 4 and leaves the third, the 20th leg.
                Set(crow, var::stop_running, 1);
                t.Note("stop asked");
                t.run.Report("legs = " + ids->legs);
            }
            // Comes after the word in the same look, so it also holds the distance at which the
            // crow was asked.
            ids->lastDistance = d;
        } else if (!withBoss && !ids->asked && script::Eq(point, 2) && ids->legs.size() > 2) {
            ids->asked = true;
            Set(crow, var::stop_running, 1);
            t.Note("stop asked");
        }
    };
    // With a boss the crow has to run its path up, down and halfway up again first; without one
    // the word comes on the second leg.
    return t.Go(withBoss ? 2600 : 500);
}

void CheckCrow(const TimedCase& k) {
    SCOPED_TRACE(k.name);
    const Seen s = RunCrow(k, true);
    const auto& l = s.lines;
    EXPECT_EQ(gametest::Text(l, "fault"), "missing") << s.report;
    // From its create position to point 0, up to 8, down to 0, up again.
    EXPECT_EQ(gametest::Text(l, "legs"), "1 2 3 4 5 6 7 8 7 6 5 4 3 2 1 0 1 2 3 4 ") << s.report;
    ASSERT_TRUE(s.Has("stop asked")) << s.report;
    ASSERT_TRUE(s.Has("stopped")) << s.report;
    // With the boss near, the crow must not stop in the very look in which it is asked.
    EXPECT_GT(s.At("stopped"), s.At("stop asked"));
    EXPECT_EQ(gametest::Text(l, "stopped"),
              "sprite 2336 speed 0.08 facing ok teal opposite boss beyond 40 before within looks at it yes");
}

TEST(RiftCrowRun, AtFrameFactorOne) { CheckCrow(kCases[0]); }
TEST(RiftCrowRun, AtFrameFactorTwo) { CheckCrow(kCases[1]); }
TEST(RiftCrowRun, AcrossPauses) { CheckCrow(kCases[2]); }

// With no boss left the word stops the crow at once, facing the way it ran.
TEST(RiftCrowRun, WithoutABossItStopsAtOnce) {
    const Seen s = RunCrow(kCases[0], false);
    EXPECT_EQ(gametest::Text(s.lines, "fault"), "missing") << s.report;
    ASSERT_TRUE(s.Has("stopped")) << s.report;
    // Asked in one look and stopped in the next: one step at factor 1. The times are whole numbers
    // here, so they can be compared exactly.
    EXPECT_EQ(s.At("stopped") - s.At("stop asked"), 1) << s.report;
    EXPECT_EQ(gametest::Text(s.lines, "stopped"), "sprite 2336 speed 0.08 facing ok teal opposite dir kept yes");
}

// ---------------------------------------------------------------------------
// Without a crow the small teal's reads of it take its own position; the
// small chunks slide and shrink away.

TEST(RiftCreatures, WithoutACrowTheSmallTealReadsItsOwnPlaceAndChunksShrinkAway) {
    gentest::GeneratorRun run;
    run.body = [&run](CInstance* c) {
        BuildArena(c);
        // With no crow left, a read of its place has to fall back on the teal's own. Both scripts
        // are called directly below, so the portal and its opening are not needed.
        gentest::DestroyAll(kCrow);
        gentest::DestroyAll(game::object::o_rift_portal);
        CInstance* teal = First(kTeal);
        if (!teal) return;
        script::Value r;
        Set(teal, var::x, 250);
        Set(teal, var::y, 120);
        Set(teal, var::sprite_index, 2324);
        // The teal's direction to the crow becomes the direction from a place to itself, which is
        // 0. The change to the next sprite and its speed must come all the same.
        script::Script(teal, teal, r, game::row::SmallTealEnd);
        run.Report("catch end = sprite " + Num(Get(teal, var::sprite_index)) + " dir " + Num(Get(teal, var::dir)) +
                   " speed " + Num(Get(teal, var::delta_image_speed)));
        // Puts the teal on the frame it shows once its alarm 2 has gone off for the first time in
        // the ending, so that this call takes the later part of the return.
        Set(teal, var::image_index, 1);
        script::Script(teal, teal, r, game::row::SmallTealAlarm2);
        // The goal of the run lies 7 pixels below the crow's place. When that place is the teal's
        // own, exactly these 7 remain as the distance.
        run.Report("return = run " + Num(Get(teal, var::run_dist)) + " from " + Num(Get(teal, var::run_start_x)) +
                   " " + Num(Get(teal, var::run_start_y)));
        // The small chunks: as made, and left to the end by their own steps.
        struct Chunk {
            const char* name;
            // Chunks get a speed of their own when made; a positive number here replaces it, as a
            // maker would.
            double spd;  // set by the maker, or -1
        };
        for (const Chunk& k : {Chunk{"own speed", -1}, Chunk{"thrown at 5", 5}}) {
            std::set<double> looks;
            std::string faults;
            int32_t shortest = 1000, longest = 0;
            for (int32_t n = 0; n < 30; ++n) {
                CInstance* p = Find(Make(c, game::object::o_rift_pile_part, 200, 150, -150));
                if (!p) continue;
                // A set, so each look is counted once and in rising order. All four must turn up
                // among the 30 chunks.
                looks.insert(Get(p, var::sprite_index));
                if (!In(Get(p, var::spd), 0.5, 2) || !In(Get(p, var::scale_down), 0.03, 0.04) ||
                    Get(p, var::dir) != 0)
                    faults += "made ";
                // 90 degrees is straight up, so moving on means that y gets smaller. The loop
                // tests this at each step the chunk survives.
                Set(p, var::dir, 90);
                if (k.spd > 0) Set(p, var::spd, k.spd);
                int32_t steps = 0;
                // The limit of 100 ends the loop for a chunk that never goes away; it would then
                // show up as a longest life far above the allowed one.
                for (; steps < 100 && Alive(p->id); ++steps) {
                    const double y = Get(p, var::y);
                    script::Script(p, p, r, game::row::RiftPilePart);
                    if (Alive(p->id) && !(Get(p, var::y) < y)) faults += "still ";
                }
                shortest = std::min(shortest, steps);
                longest = std::max(longest, steps);
            }
            std::string looked;
            for (double v : looks) looked += Num(v) + " ";
            run.Report("chunk " + std::string(k.name) + " = looks " + looked + "lasts " +
                       std::to_string(shortest) + "-" + std::to_string(longest) + " " +
                       (faults.empty() ? "ok" : faults));
        }
    };
    const auto l = Lines(run.Go());
    EXPECT_EQ(gametest::Text(l, "catch end"), "sprite 2325 dir 0 speed 0.15");
    EXPECT_EQ(gametest::Text(l, "return"), "run 7 from 250 120");
    // Gone by its scale within 23 to 31 steps, its speed 0.5 to 2 or 5.
    for (const char* k : {"chunk own speed", "chunk thrown at 5"}) {
        const std::string line = gametest::Text(l, k);
        // The same bounds hold for both speeds: how long a chunk lasts depends on how fast it
        // shrinks and not on how fast it flies.
        EXPECT_EQ(line.substr(0, line.find("lasts")), "looks 2281 2282 2283 2284 ") << k;
        int32_t lo = 0, hi = 0;
        // Skips the word "lasts" and its blank, 6 characters, and reads the shortest and longest
        // life from text such as "24-30".
        ASSERT_EQ(std::sscanf(line.c_str() + line.find("lasts") + 6, "%d-%d", &lo, &hi), 2) << line;
        EXPECT_GE(lo, 22) << line;
        EXPECT_LE(hi, 31) << line;
        EXPECT_EQ(line.substr(line.rfind(' ') + 1), "ok") << line;
    }
}

// The small teal's shadow: the shadows' colour of the area, at its own alpha
// up to 0.5.
TEST(RiftCreatures, TheSmallTealsShadowDrawsInTheAreasColourAtItsOwnAlpha) {
    struct Look {
        // The input for one drawing: the shadow's own alpha and the area, given by world and
        // location. The second line is what has to come out, the colour in its three parts and the
        // alpha in fact drawn.
        double alpha, world, location;
        double r, g, b, drawn;
    };
    // An alpha of 0.9 must be drawn as 0.5, and smaller ones as they are, 0 included. The last row
    // has a world that gets no colour of its own, and its shadow is plain black.
    static const Look kLooks[] = {
        {0.5, 5, 0, 52, 42, 42, 0.5}, {0.9, 5, 0, 52, 42, 42, 0.5}, {0.2, 5, 0, 52, 42, 42, 0.2},
        {0, 5, 0, 52, 42, 42, 0},     {0.3, 2, 2, 77, 26, 18, 0.3}, {0.3, 0, 0, 6, 41, 48, 0.3},
        {0.3, 4, 0, 21, 25, 59, 0.3}, {0.3, 7, 0, 0, 0, 0, 0.3},
    };
    gentest::GeneratorRun run;
    run.body = [&run](CInstance* c) {
        CInstance* sh = Find(Make(c, game::object::o_small_teal_shadow, 120, 90));
        if (!sh) return;
        run.Report("made = alpha " + Num(Get(sh, var::shadow_alpha)));
        // Two different scales, so that a draw which swapped them or used one for both would not
        // match.
        Set(sh, var::image_xscale, 0.75);
        Set(sh, var::image_yscale, 0.5);
        // The area is held in globals, so the old values are kept and put back once all looks are
        // drawn.
        const double world = GetGlobal(var::world_number), location = GetGlobal(var::level_location);
        for (size_t n = 0; n < std::size(kLooks); ++n) {
            const Look& k = kLooks[n];
            Set(sh, var::shadow_alpha, k.alpha);
            SetGlobal(var::world_number, k.world);
            SetGlobal(var::level_location, k.location);
            const size_t mark = run.harness.draws.size();
            script::Value r;
            script::Script(sh, sh, r, game::row::SmallTealShadowDraw);
            std::string line;
            // Writes out each draw the script made, so a second draw or a different function would
            // spoil the line as much as a wrong number.
            for (size_t i = mark; i < run.harness.draws.size(); ++i) {
                const gameharness::DrawCall& d = run.harness.draws[i];
                line += d.function;
                for (double v : d.numbers) line += " " + Num(v);
                line += "; ";
            }
            run.Report("look " + std::to_string(n) + " = " + line);
        }
        SetGlobal(var::world_number, world);
        SetGlobal(var::level_location, location);
        run.Report("sprite = " + Num(Get(sh, var::sprite_index)));
    };
    const auto l = Lines(run.Go());
    EXPECT_EQ(gametest::Text(l, "made"), "alpha 0.5");
    const std::string sprite = gametest::Text(l, "sprite");
    for (size_t n = 0; n < std::size(kLooks); ++n) {
        const Look& k = kLooks[n];
        // A colour is one number with red in the lowest byte: 52 + 42 * 256 + 42 * 65536 is
        // 2763316. The -1 asks for the instance's current frame, and place and scales are those
        // set on the shadow above.
        EXPECT_EQ(gametest::Text(l, "look " + std::to_string(n)),
                  "draw_sprite_ext " + sprite + " -1 120 90 0.75 0.5 0 " + Num(k.r + k.g * 256 + k.b * 65536) + " " +
                      Num(k.drawn) + "; ")
            << n;
    }
}

}  // namespace bosses_rift_creatures
