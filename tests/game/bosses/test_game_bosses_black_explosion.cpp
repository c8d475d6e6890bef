// The black explosion that ends the rift boss, in a running level with the
// rift room's portal, small teal, crow, boss and piles: what its Create
// throws and does to the players, enemies, piles and the run's records; its
// timeline to the vortex's burst, the escape into the portal and the small
// teal's return, at both frame times and with a pause in it; its end without
// a crow or a teal; and the escape that starts where it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace bosses_black_explosion {

namespace var = game::var;
namespace builtin = game::builtin;
namespace object = game::object;
using controllerstep::Num;
using gametest::Arg;
using gametest::Find;
using gametest::Make;
using gametest::Number;
using gametest::Text;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kExplosion = object::o_black_explosion;
constexpr int32_t kSmoke = object::o_black_explosion_smoke;
constexpr int32_t kSpike = object::o_black_explosion_spike;
constexpr int32_t kPart = object::o_black_explosion_part;
constexpr int32_t kShadow = object::o_black_explosion_shadow;
constexpr int32_t kLightning = object::o_black_explsion_lightning;
constexpr int32_t kVortex = object::o_black_explosion_vortex;
constexpr int32_t kVortexPart = object::o_black_explosion_vortex_part;
constexpr int32_t kBlackSmoke = object::o_black_smoke;
constexpr int32_t kEscape = object::o_nix_escape;
constexpr int32_t kEscapePart = object::o_nix_escape_part;
constexpr int32_t kEscapeSmoke = object::o_nix_escape_smoke_part;
constexpr int32_t kPortalPart = object::o_portal_part;
constexpr int32_t kPortal = object::o_rift_portal;
constexpr int32_t kPile = object::o_rift_pile;
constexpr int32_t kTeal = object::o_small_teal;
constexpr int32_t kTealShadow = object::o_small_teal_shadow;
constexpr int32_t kCrow = object::o_rift_crow;
constexpr int32_t kBoss = object::o_evil_teal;
constexpr int32_t kBossShadow = object::o_evil_teal_shadow;
constexpr int32_t kAimRing = object::o_aim_ring;
constexpr int32_t kController = object::o_MainController;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2

// The boss where the room's layout puts it, and the explosion where its
// step makes one (3 px behind it, facing right).
constexpr double kBossX = 272, kBossY = 143;
constexpr double kEx = kBossX - 3, kEy = kBossY;

inline size_t Count(int32_t object) { return gameharness::LiveInstances(object).size(); }
inline std::vector<CInstance*> All(int32_t object) {
    std::vector<CInstance*> found;
    for (int32_t id : gameharness::LiveInstances(object))
        if (CInstance* i = InstanceHash::Find(id)) found.push_back(i);
    return found;
}
inline void Sweep(CInstance* by, int32_t object) { script::BuiltinReal(by, by, builtin::instance_destroy, object); }
inline double Distance(CInstance* c, double x1, double y1, double x2, double y2) {
    return script::BuiltinReal(c, c, builtin::point_distance, x1, y1, x2, y2);
}
inline double Direction(CInstance* c, double x1, double y1, double x2, double y2) {
    return script::BuiltinReal(c, c, builtin::point_direction, x1, y1, x2, y2);
}

// Steam as a test sets it: up, and what was asked of it.
inline std::vector<std::string> g_achievements;
inline void SteamUp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(1); }
inline void Achieve(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(1);
    if (argc > 0 && args[0].GetStringText()) g_achievements.push_back(args[0].GetStringText());
}

// The rift room as its layout leaves it: the portal, the small teal and its
// shadow, the crow, the boss and its shadow, two piles.
struct Room {
    double portal = -4, teal = -4, tealShadow = -4, crow = -4, boss = -4, bossShadow = -4;
    std::vector<double> piles;
};
inline Room MakeRoom(CInstance* c, bool crow = true, bool teal = true) {
    Room r;
    r.portal = Make(c, kPortal, 256, 80, -97);
    if (teal) r.teal = Make(c, kTeal, 271, 90, -98);
    // The teal makes its own shadow; one is added where it does not.
    if (Count(kTealShadow) == 0) r.tealShadow = Make(c, kTealShadow, 271, 92, 0);
    else r.tealShadow = gameharness::LiveInstances(kTealShadow)[0];
    if (crow) r.crow = Make(c, kCrow, 212, 134, -134);
    r.boss = Make(c, kBoss, kBossX, kBossY, -kBossY);
    if (CInstance* b = Find(r.boss)) {
        r.bossShadow = Get(b, var::shadow);
        if (!gametest::Alive(r.bossShadow)) {
            r.bossShadow = Make(c, kBossShadow, kBossX, kBossY, 0);
            Set(b, var::shadow, r.bossShadow);
        }
    }
    for (const auto& at : {std::pair<double, double>{193, 148}, {385, 218}}) r.piles.push_back(Make(c, kPile, at.first, at.second, 0));
    return r;
}

// ---------------------------------------------------------------------------
// The timeline

enum class Mode { kOne, kTwo, kPaused };
constexpr int32_t kBorn = 6;                      // the frame the explosion is made in
constexpr int32_t kPauseFrom = 70, kPauseFor = 30;  // after its making, paused mode

// What the run saw, by offset from the explosion's frame.
struct Timeline {
    std::map<std::string, int32_t> first;  // the first offset each thing was seen at
    std::vector<std::string> alarms;       // "offset:what"
    std::vector<int32_t> tealAlarms;       // the small teal's Alarm 2, which its ending may set again
    std::vector<int32_t> lightning;        // offsets of the flashes made by the explosion
    std::vector<int32_t> vortexParts;      // offsets of the vortex's motes
    std::vector<std::string> sounds;       // "offset sound priority ..."
    std::string tealBack;
    std::set<double> portalSprites;
    int32_t pausedEvents = 0;
};

inline std::map<std::string, std::string> RunTimeline(Mode mode) {
    runstatetest::LevelRun run;
    run.level.players = 3;
    run.entrySeed = 11;
    if (mode == Mode::kTwo) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    auto seen = std::make_shared<Timeline>();
    auto room = std::make_shared<Room>();
    auto offset = [&run] { return run.harness.FramesStarted() - 1 - kBorn; };
    auto paused = [mode, offset] { return mode == Mode::kPaused && offset() >= kPauseFrom && offset() < kPauseFrom + kPauseFor; };
    auto mark = [seen, offset](const std::string& what) {
        if (!seen->first.count(what)) seen->first[what] = offset();
    };
    run.harness.beforeFirstRoom = [] {
        controllerstep::Replace("steam_initialised", SteamUp);
        controllerstep::Replace("steam_set_achievement", Achieve);
    };
    run.harness.WatchScript(game::row::PlayNewSound, [seen, offset](CInstance*, CInstance*, int argc, ScriptValue** args) {
        seen->sounds.push_back(Num(offset()) + " new " + Num(Arg(argc, args, 0)) + " " + Num(Arg(argc, args, 1)) + " " +
                               Num(Arg(argc, args, 2)));
    });
    run.harness.WatchScript(game::row::PlaySound, [seen, offset](CInstance*, CInstance*, int argc, ScriptValue** args) {
        seen->sounds.push_back(Num(offset()) + " play " + Num(Arg(argc, args, 0)) + " " + Num(Arg(argc, args, 1)) + " " +
                               Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3)));
    });
    run.harness.WatchScript(game::row::BlackExplosionAlarm0, [seen, offset](CInstance* self, CInstance*, int, ScriptValue**) {
        seen->alarms.push_back(Num(offset()) + ":stage" + Num(Get(self, var::stage)));
    });
    run.harness.WatchScript(game::row::BlackExplosionAlarm1, [seen, offset](CInstance*, CInstance*, int, ScriptValue**) {
        seen->alarms.push_back(Num(offset()) + ":end");
    });
    run.harness.WatchScript(game::row::BlackExplosionVortexAlarm0, [seen, offset](CInstance*, CInstance*, int, ScriptValue**) {
        seen->alarms.push_back(Num(offset()) + ":collapse");
    });
    run.harness.WatchScript(
        game::row::BlackExplosionVortexEnd, [seen, offset](CInstance* self, CInstance*, int, ScriptValue**) {
            seen->alarms.push_back(
                Num(offset()) +
                (Get(self, var::sprite_index) == game::sprite::s_black_explosion_vortex_collapse ? ":burst" : ":loop"));
        });
    run.harness.WatchScript(game::row::SmallTealAlarm2, [seen, offset](CInstance*, CInstance*, int, ScriptValue**) {
        seen->tealAlarms.push_back(offset());
    });
    run.setUp = [room](int32_t, CInstance* c) {
        SetGlobal(var::world_number, 5);
        SetGlobal(var::drm_free, 0);
        *room = MakeRoom(c);
    };
    run.beforeStep = [&run, seen, room, offset, paused, mark, mode](int32_t frame, CInstance* c) {
        if (mode == Mode::kPaused) SetGlobal(var::paused, paused() ? 1 : 0);
        if (frame == kBorn) {
            // Two alive (one near, one at the edge of the push) and one down near by.
            const double places[3][2] = {{kEx + 50, kEy}, {kEx - 100, kEy}, {kEx, kEy + 30}};
            for (int32_t slot = 0; slot < 3; ++slot) {
                CInstance* p = run.PlayerIn(slot);
                if (!p) continue;
                runstatetest::AtRestInMoveState(p, places[slot][0], places[slot][1]);
                Set(p, var::player_lives, slot == 2 ? 0 : 1);
            }
            Make(c, kExplosion, kEx, kEy, -kEy);
            std::string players;
            for (int32_t slot = 0; slot < 3; ++slot) {
                CInstance* p = run.PlayerIn(slot);
                if (!p) continue;
                players += "p" + Num(slot) + " state " + Num(Get(p, var::state)) + " knockoff " +
                           Num(Get(p, var::knockoff)) + "/" + Num(Get(p, var::knockoff_fade)) + "/" +
                           Num(std::round(Get(p, var::knockoff_dir))) + "; ";
            }
            run.harness.Report("players = " + players);
            run.harness.Report("made = smoke " + Num(double(Count(kSmoke))) + " spike " + Num(double(Count(kSpike))) +
                               " part " + Num(double(Count(kPart))));
            return;
        }
        if (frame < kBorn) return;
        const int32_t at = offset();
        CInstance* e = gametest::First(kExplosion);
        if (e) {
            if (Get(e, var::stop_movement) == 1) mark("stop");
            if (Get(e, var::stage) == 2) mark("stage 2");
        } else {
            mark("explosion gone");
        }
        if (Count(kBoss) == 0) mark("boss gone");
        if (Count(kBossShadow) == 0) mark("boss shadow gone");
        if (GetGlobal(var::the_end) == 1) mark("the end");
        for (CInstance* p : All(kPart))
            if (Get(p, var::stage) == 1) mark("debris back");
        for (CInstance* s : All(kSmoke))
            if (Get(s, var::move_back) == 1) mark("smoke back");
        for (CInstance* s : All(kSpike))
            if (Get(s, var::move_back) == 1) mark("spikes back");
        if (Count(kSmoke) == 0) mark("smoke gone");
        if (Count(kSpike) == 0) mark("spikes gone");
        if (Count(kPart) == 0) mark("debris gone");
        if (Count(kVortex) > 0) mark("vortex");
        if (Count(kEscape) > 0) mark("escape");
        if (seen->first.count("escape") && Count(kEscape) == 0) mark("escape gone");
        if (seen->first.count("escape gone") && Count(kEscapePart) == 0) mark("trail gone");
        if (seen->first.count("vortex") && Count(kBlackSmoke) == 0 && Count(kVortex) == 0) mark("black smoke gone");
        for (int32_t slot = 0; slot < 3; ++slot)
            if (CInstance* p = run.PlayerIn(slot); p && Get(p, var::player_freeze) == 1) mark("frozen p" + Num(slot));
        if (CInstance* portal = Find(room->portal)) {
            if (Get(portal, var::close_portal) == 1) mark("portal closing");
            if (seen->first.count("smoke back")) seen->portalSprites.insert(Get(portal, var::sprite_index));
        }
        if (!e && seen->tealBack.empty()) {
            CInstance* t = Find(room->teal);
            CInstance* s = Find(room->tealShadow);
            CInstance* crow = Find(room->crow);
            if (t && s && crow) {
                const double toward = Direction(c, kEx, kEy, Get(crow, var::x), Get(crow, var::y) + 7);
                seen->tealBack = "at " + Num(Get(t, var::x) - kEx) + " " + Num(Get(t, var::y) - kEy) + " shown " +
                                 Num(Get(t, var::visible)) + " depth " + Num(Get(t, var::depth) + kEy) + " faces crow " +
                                 Num(std::fabs(Get(t, var::dir) - toward) < 3) + " xscale " +
                                 Num(Get(t, var::image_xscale)) + "; shadow " + Num(Get(s, var::x) - kEx) + " " +
                                 Num(Get(s, var::y) - kEy) + " shown " + Num(Get(s, var::visible));
            }
        }
        // What was made in the frame before this one.
        for (const gameharness::InstanceRecord& r : run.harness.created) {
            if (r.frame != frame - 1) continue;
            if (r.object == kLightning && Count(kVortex) == 0 && !seen->first.count("vortex")) seen->lightning.push_back(at);
            if (r.object == kVortexPart) seen->vortexParts.push_back(at - seen->first["vortex"]);
            if (mode == Mode::kPaused && at > kPauseFrom && at < kPauseFrom + kPauseFor) ++seen->pausedEvents;
        }
    };
    const int32_t frames = kBorn + (mode == Mode::kTwo ? 500 : 900) + (mode == Mode::kPaused ? kPauseFor : 0);
    run.beforeStep = [inner = run.beforeStep, &run, seen, frames](int32_t frame, CInstance* c) {
        inner(frame, c);
        if (frame != frames - 1) return;
        for (const auto& [what, at] : seen->first) run.harness.Report(what + " = " + Num(at));
        std::string list;
        for (const std::string& a : seen->alarms) list += a + " ";
        run.harness.Report("alarms = " + list);
        if (!seen->tealAlarms.empty()) run.harness.Report("teal alarm = " + Num(seen->tealAlarms.front()));
        list.clear();
        for (size_t k = 0; k < seen->lightning.size(); ++k)
            list += (k ? " " : "") + Num(k ? seen->lightning[k] - seen->lightning[k - 1] : seen->lightning[k]);
        run.harness.Report("lightning = " + list);
        list.clear();
        for (size_t k = 0; k < seen->vortexParts.size(); ++k)
            list += (k ? " " : "") + Num(k ? seen->vortexParts[k] - seen->vortexParts[k - 1] : seen->vortexParts[k]);
        run.harness.Report("vortex parts = " + list);
        list.clear();
        for (const std::string& s : seen->sounds) list += s + "; ";
        run.harness.Report("sounds = " + list);
        run.harness.Report("teal back = " + seen->tealBack);
        list.clear();
        for (double s : seen->portalSprites) list += Num(s) + " ";
        run.harness.Report("portal sprites = " + list);
        run.harness.Report("paused events = " + Num(seen->pausedEvents));
        // What is drawn while the ring stands and while the vortex spins: the
        // engine draws each piece with its sprite, the shadow draws itself.
        std::map<int32_t, int32_t> objectOf;
        for (const gameharness::InstanceRecord& r : run.harness.created) objectOf[r.id] = r.object;
        for (const int32_t at : {10, seen->first.count("vortex") ? seen->first["vortex"] + 30 : -1}) {
            std::map<int32_t, int32_t> drawn;
            for (const gameharness::DrawCall& d : run.harness.draws)
                if (d.frame == kBorn + at && objectOf.count(d.instance))
                    ++drawn[objectOf[d.instance] * 2 + (d.byEngine ? 1 : 0)];
            const auto n = [&drawn](int32_t object, bool byEngine) { return Num(drawn[object * 2 + (byEngine ? 1 : 0)]); };
            run.harness.Report("drawn " + Num(at == 10 ? 0 : 1) + " = explosion " + n(kExplosion, true) + " clouds " +
                               n(kSmoke, true) + " spikes " + n(kSpike, true) + " debris " + n(kPart, true) + " shadow " +
                               n(kShadow, false) + " vortex " + n(kVortex, true) + " motes " +
                               Num(drawn[kVortexPart * 2 + 1] > 0));
        }
        // What the burst made, all in its one frame.
        for (const std::string& a : seen->alarms) {
            if (a.find(":burst") == std::string::npos) continue;
            const int32_t burst = kBorn + std::stoi(a);
            std::map<int32_t, int32_t> made;
            for (const gameharness::InstanceRecord& r : run.harness.created)
                if (r.frame == burst) ++made[r.object];
            run.harness.Report("burst made = black smoke " + Num(made[kBlackSmoke]) + " escape " + Num(made[kEscape]) +
                               " smoke parts " + Num(made[kEscapeSmoke]) + " lightning " + Num(made[kLightning]));
        }
        run.harness.Report("left = " + Num(double(Count(kSmoke) + Count(kSpike) + Count(kPart) + Count(kShadow) +
                                                  Count(kVortex) + Count(kVortexPart) + Count(kBlackSmoke) +
                                                  Count(kEscape) + Count(kEscapePart) + Count(kEscapeSmoke) +
                                                  Count(kPortalPart))));
    };
    return controllerstep::Lines(run.Run(frames));
}

// The timeline's marks by frame time: the explosion's alarms run on the
// End Step's dtr; the pieces' own counts (flashes, motes) step on the
// frame's, which the harness makes a hair under 2 for those that step
// before the controller, so their gaps are ranges.
struct TimelineCase {
    Mode mode;
    const char* alarms;
    std::map<std::string, int32_t> marks;
    int32_t lightningGapLo, lightningGapHi, firstMoteLo, firstMoteHi, moteGapLo, moteGapHi;
    const char* sounds;
};

inline std::vector<TimelineCase> TimelineCases() {
    // At dtr 1: 2.5 s to stage 1 (150 End Steps counting the making frame),
    // 0.5 s to the boss's removal, the next step to stage 2, 1 s to the
    // vortex, 1.1 s to its collapse, 6 frames at 0.4 to the burst, 0.3 s to
    // the teal's return; the escape flies 53 px at 8 a step.
    const std::map<std::string, int32_t> one = {
        {"stop", 4},           {"frozen p1", 4},     {"boss gone", 179},       {"boss shadow gone", 179},
        {"the end", 179},      {"stage 2", 180},     {"debris back", 181},     {"smoke back", 239},
        {"spikes back", 239},  {"vortex", 239},      {"escape", 320},          {"escape gone", 326},
        {"portal closing", 326}, {"explosion gone", 337}};
    std::map<std::string, int32_t> two = {
        {"stop", 2},          {"frozen p1", 2},    {"boss gone", 89},       {"boss shadow gone", 89},
        {"the end", 89},      {"stage 2", 90},     {"debris back", 91},     {"smoke back", 119},
        {"spikes back", 119}, {"vortex", 119},     {"escape", 160},         {"escape gone", 163},
        {"portal closing", 163}, {"explosion gone", 168}};
    // Thirty paused frames after the first flashes put everything later off by thirty.
    std::map<std::string, int32_t> paused = one;
    for (auto& [what, at] : paused)
        if (at > kPauseFrom) at += kPauseFor;
    return {
        {Mode::kOne,
         "149:stage0 179:stage1 239:stage2 248:loop 258:loop 268:loop 278:loop 288:loop 298:loop 305:collapse "
         "320:burst 337:end ",
         one, 31, 61, 11, 11, 4, 6, "-1 new 347 16 -1; 326 play 348 15 0 -1; "},
        {Mode::kTwo,
         "74:stage0 89:stage1 119:stage2 124:loop 129:loop 134:loop 139:loop 144:loop 149:loop 152:collapse "
         "160:burst 168:end ",
         two, 16, 32, 6, 7, 3, 4, "-1 new 347 16 -1; 163 play 348 15 0 -1; "},
        {Mode::kPaused,
         "179:stage0 209:stage1 269:stage2 278:loop 288:loop 298:loop 308:loop 318:loop 328:loop 335:collapse "
         "350:burst 367:end ",
         paused, 31, 61 + kPauseFor, 11, 11, 4, 6, "-1 new 347 16 -1; 356 play 348 15 0 -1; "},
    };
}

// The numbers of a list "a b c ...".
inline std::vector<int32_t> Numbers(const std::string& text) {
    std::vector<int32_t> n;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) n.push_back(std::stoi(text.substr(at, end - at)));
        at = end + 1;
    }
    return n;
}

class BlackExplosionTimeline : public ::testing::TestWithParam<size_t> {};

// From the Create to the teal's return: the alarms at their seconds, the
// pieces called back and gone, the flashes while the ring stands, the
// vortex's motes, its burst, the escape shutting the portal, the sounds; a
// pause holds all of it and makes nothing.
TEST_P(BlackExplosionTimeline, RunsItsStagesAtTheirTimes) {
    const TimelineCase tc = TimelineCases()[GetParam()];
    const auto lines = RunTimeline(tc.mode);
    EXPECT_EQ(Text(lines, "made"), "smoke 11 spike 5 part 11");
    EXPECT_EQ(Text(lines, "alarms"), tc.alarms);
    for (const auto& [what, at] : tc.marks) EXPECT_EQ(Number(lines, what), at) << what;
    // The living players win; the near one and the one down are thrown off
    // (dir towards the explosion), the one at exactly 100 px is not; only a
    // living player who is not being thrown freezes.
    EXPECT_EQ(Text(lines, "players"),
              "p0 state 293 knockoff 4/0.1/180; p1 state 293 knockoff 0/0/0; p2 state 289 knockoff 4/0.1/90; ");
    EXPECT_EQ(Text(lines, "frozen p0"), "missing");
    EXPECT_EQ(Text(lines, "frozen p2"), "missing");
    // The first flash comes on the second step of the standing ring, the
    // rest 30 to 60 reference steps apart, and none after stage 1 began.
    const std::vector<int32_t> flashes = Numbers(Text(lines, "lightning"));
    ASSERT_GE(flashes.size(), 2u);
    EXPECT_EQ(flashes[0], tc.marks.at("stop") + 1);
    int32_t last = 0;
    for (size_t k = 1; k < flashes.size(); ++k) {
        EXPECT_GE(flashes[k], tc.lightningGapLo) << k;
        EXPECT_LE(flashes[k], tc.lightningGapHi) << k;
    }
    for (int32_t gap : flashes) last += gap;
    EXPECT_LT(last, Numbers(tc.alarms)[0]);
    const std::vector<int32_t> motes = Numbers(Text(lines, "vortex parts"));
    ASSERT_GE(motes.size(), 5u);
    EXPECT_GE(motes[0], tc.firstMoteLo);
    EXPECT_LE(motes[0], tc.firstMoteHi);
    for (size_t k = 1; k < motes.size(); ++k) {
        EXPECT_GE(motes[k], tc.moteGapLo) << k;
        EXPECT_LE(motes[k], tc.moteGapHi) << k;
    }
    EXPECT_EQ(Text(lines, "drawn 0"), "explosion 1 clouds 11 spikes 5 debris 11 shadow 1 vortex 0 motes 0");
    EXPECT_EQ(Text(lines, "drawn 1"), "explosion 1 clouds 0 spikes 0 debris 0 shadow 0 vortex 1 motes 1");
    EXPECT_EQ(Text(lines, "burst made"), "black smoke 11 escape 1 smoke parts 18 lightning 1");
    // The puffs hold 3.2 s, speed up for 60 to 80 reference steps and fade
    // in 125 to 250: the last is gone within those bounds of the burst.
    const double step = tc.mode == Mode::kTwo ? 2 : 1;
    const double burst = tc.marks.at("escape");
    EXPECT_GE(Number(lines, "black smoke gone"), burst + (192 + 60 + 125) / step);
    EXPECT_LE(Number(lines, "black smoke gone"), burst + (192 + 81 + 251) / step + 2);
    // The pieces go in the order they were called back: debris, spikes, clouds.
    EXPECT_GT(Number(lines, "debris gone"), tc.marks.at("vortex"));
    EXPECT_GT(Number(lines, "spikes gone"), tc.marks.at("vortex"));
    EXPECT_GT(Number(lines, "smoke gone"), tc.marks.at("vortex"));
    EXPECT_LT(Number(lines, "smoke gone"), tc.marks.at("escape"));
    // The teal at the explosion's place facing the crow, its shadow by it.
    EXPECT_EQ(Text(lines, "teal back"), "at 0 0 shown 1 depth -3 faces crow 1 xscale 1; shadow 1 2 shown 1");
    // Its Alarm 2 set to 8 s, counted from the same frame's End Step: where
    // the teal counts its alarms, its ending starts then.
    if (Text(lines, "teal alarm") != "missing") {
        EXPECT_EQ(Number(lines, "teal alarm"),
                  tc.marks.at("explosion gone") + (tc.mode == Mode::kTwo ? 240 : 480) - 1);
    }
    // The clouds reopened the portal, the escape had it close again.
    EXPECT_NE(Text(lines, "portal sprites").find("491"), std::string::npos) << Text(lines, "portal sprites");
    EXPECT_NE(Text(lines, "portal sprites").find("489"), std::string::npos) << Text(lines, "portal sprites");
    // Only the two sounds of the finale's own (the portal's are its own).
    std::string finale;
    for (const std::string& s : {std::string(" new 347 "), std::string(" play 348 ")}) {
        const std::string all = Text(lines, "sounds");
        for (size_t at = all.find(s); at != std::string::npos; at = all.find(s, at + 1)) {
            const size_t from = all.rfind("; ", at) == std::string::npos ? 0 : all.rfind("; ", at) + 2;
            finale += all.substr(from, all.find("; ", at) + 2 - from);
        }
    }
    EXPECT_EQ(finale, tc.sounds);
    EXPECT_EQ(Text(lines, "paused events"), "0");
    EXPECT_EQ(Text(lines, "left"), "0");
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, BlackExplosionTimeline, ::testing::Range(size_t(0), size_t(3)));

// ---------------------------------------------------------------------------
// The Create, case by case

// One making of the explosion: the run, who plays, what Steam and the store
// allow, what was collected.
struct CreateCase {
    const char* name;
    double run = 0, players = 2, drmFree = 0, artefacts = 0;
    bool secondGone = false;  // the second entry of story_ui_text names a gone instance
};
constexpr CreateCase kCreateCases[] = {
    {"story", 0, 2, 0, 0},
    {"daily", 2, 2, 0, 3},
    {"challenge alone", 3, 1, 0, 0},
    {"challenge two", 3, 2, 0, 0},
    {"challenge second gone", 3, 2, 0, 0, true},
    {"no steam", 3, 2, 1, 0},
};
constexpr double kChallenge = 4;
constexpr int32_t kEnemyKind = 18;
constexpr int32_t kFirstCase = 6;  // the frame of the first making

// The pieces of a making, swept before the next.
constexpr int32_t kFinale[] = {kExplosion, kSmoke,      kSpike,      kPart,        kShadow,   kLightning,
                               kVortex,    kVortexPart, kBlackSmoke, kEscape,      kEscapePart, kEscapeSmoke,
                               kPortalPart, kPile,      game::object::o_Enemy, kAimRing};

inline std::string Has(CInstance* c, double map, const char* key) {
    return Num(script::BuiltinReal(c, c, builtin::ds_map_exists, map, key));
}

inline std::map<std::string, std::string> RunCreateCases() {
    runstatetest::LevelRun run;
    run.level.players = 3;
    run.harness.beforeFirstRoom = [] {
        controllerstep::Replace("steam_initialised", SteamUp);
        controllerstep::Replace("steam_set_achievement", Achieve);
    };
    auto generator = std::make_shared<std::unique_ptr<playertest::SpawnAsGenerator>>();
    run.setUp = [generator](int32_t, CInstance*) {
        SetGlobal(var::world_number, 5);
        *generator = std::make_unique<playertest::SpawnAsGenerator>();
    };
    run.beforeStep = [&run, generator](int32_t frame, CInstance* c) {
        const int32_t k = frame - kFirstCase;
        if (k < 0 || k >= int32_t(std::size(kCreateCases))) return;
        const CreateCase& cc = kCreateCases[k];
        const std::string n = cc.name;
        for (int32_t object : kFinale) Sweep(c, object);
        SetGlobal(var::run, cc.run);
        SetGlobal(var::players, cc.players);
        SetGlobal(var::drm_free, cc.drmFree);
        SetGlobal(var::artefacts_collected, cc.artefacts);
        SetGlobal(var::challenge, kChallenge);
        SetGlobal(var::can_pause, 1);
        script::SetOf(kController, var::daily_win, 0);
        script::Value map;
        script::Builtin(c, c, map, builtin::ds_map_create);
        script::WriteGlobal(var::challenges_completed.slot, *map);
        g_achievements.clear();
        // The egg hero near and aiming by itself, the chicken at the edge, a third egg hero down.
        const double skins[3] = {7, 3, 7}, lives[3] = {1, 1, 0};
        const double places[3][2] = {{kEx + 30, kEy + 40}, {kEx, kEy - 100}, {kEx - 20, kEy}};
        std::string guns;
        for (int32_t slot = 0; slot < 3; ++slot) {
            CInstance* p = run.PlayerIn(slot);
            if (!p) return run.harness.Report(n + " = no player " + Num(slot));
            runstatetest::AtRestInMoveState(p, places[slot][0], places[slot][1]);
            Set(p, var::skin, skins[slot]);
            Set(p, var::player_lives, lives[slot]);
            Set(p, var::autoaim, slot == 0 ? 10 : 0);
            Set(p, var::autoaim_10_active, 0);
            for (const VariableRefEntry* v : {&var::crosshair, &var::player_gun, &var::gun_tip}) {
                const double held = Make(c, game::object::o_Delta, 0, 0);
                Set(p, *v, held);
                if (CInstance* h = Find(held)) Set(h, var::visible, 1);
            }
        }
        script::SetOf(kController, var::story_ui_text, run.PlayerIn(0)->id, 0);
        double second = run.PlayerIn(1)->id;
        if (cc.secondGone) {
            second = Make(c, game::object::o_Delta, 0, 0);
            Sweep(c, int32_t(second));
        }
        script::SetOf(kController, var::story_ui_text, second, 1);
        Make(c, kAimRing, 100, 100);
        Make(c, kAimRing, 200, 100);
        const double pileRight = Make(c, kPile, kEx + 40, kEy, 0), pileUp = Make(c, kPile, kEx, kEy - 60, 0);
        if (*generator && (*generator)->generator) Set((*generator)->generator, var::enemy_type, kEnemyKind);
        const double near = Make(c, game::object::o_Enemy, kEx - 60, kEy, 0);
        const double far = Make(c, game::object::o_Enemy, kEx + 150, kEy, 0);
        for (double id : {near, far})
            if (CInstance* e = Find(id)) Set(e, var::knockoff, 0);

        const double id = Make(c, kExplosion, kEx, kEy, -kEy);
        CInstance* e = Find(id);
        if (!e) return run.harness.Report(n + " = no explosion");
        run.harness.Report(n + " alarm = " + Num(Get(e, var::delta_alarm, 0)) + " alarms " + Num(Get(e, var::delta_alarms)) +
                           " stage " + Num(Get(e, var::stage)) + " timer " + Num(Get(e, var::l_timer)) + "/" +
                           Num(Get(e, var::l_timer_max)));
        run.harness.Report(n + " can pause = " + Num(GetGlobal(var::can_pause)) + ", aim rings = " +
                           Num(double(Count(kAimRing))) + ", daily win = " + Num(script::GetOf(kController, var::daily_win)));
        std::string achieved;
        for (const std::string& a : g_achievements) achieved += a + " ";
        run.harness.Report(n + " achievements = " + achieved);
        const double done = GetGlobal(var::challenges_completed);
        run.harness.Report(n + " challenges = " + Has(c, done, "4_7") + " " + Has(c, done, "4_3") + " " +
                           Num(controllerstep::Call(c, "ds_map_size", {done})));
        std::string players;
        for (int32_t slot = 0; slot < 3; ++slot) {
            CInstance* p = run.PlayerIn(slot);
            players += "p" + Num(slot) + " " + Num(Get(p, var::state)) + " " + Num(Get(p, var::knockoff)) + " aim " +
                       Num(Get(p, var::autoaim_10_active)) + " shown";
            for (const VariableRefEntry* v : {&var::crosshair, &var::player_gun, &var::gun_tip})
                players += " " + Num(Get(Find(Get(p, *v)), var::visible));
            players += "; ";
        }
        run.harness.Report(n + " players = " + players);
        std::string enemies;
        for (double enemy : {near, far})
            if (CInstance* en = Find(enemy))
                enemies += Num(Get(en, var::knockoff)) + "/" + Num(Get(en, var::knockoff_fade)) + "/" +
                           Num(std::round(Get(en, var::knockoff_dir))) + " ";
        run.harness.Report(n + " enemies = " + enemies);
        std::string piles;
        for (double pile : {pileRight, pileUp})
            if (CInstance* pl = Find(pile)) piles += Num(Get(pl, var::explode)) + "/" + Num(Get(pl, var::explode_dir)) + " ";
        run.harness.Report(n + " piles = " + piles);
        // The directions each piece was given, in the order they were made.
        std::string clouds, spikes, debris;
        for (CInstance* s : All(kSmoke))
            clouds += Get(s, var::main) == 1 ? "main " : Num(Get(s, var::dir)) + " ";
        const std::vector<CInstance*> fan = All(kSpike);
        for (size_t j = 0; j < fan.size(); ++j) {
            const double off = Get(fan[j], var::dir) - (20 + 30 * double(j));
            spikes += std::fabs(off) <= 10 && off == std::round(off) ? "ok " : Num(Get(fan[j], var::dir)) + " ";
        }
        const std::vector<CInstance*> parts = All(kPart);
        for (size_t k2 = 0; k2 < parts.size(); ++k2) {
            const double dir = Get(parts[k2], var::dir);
            bool ok = Get(parts[k2], var::min_y) == kEy && Get(parts[k2], var::depth) == -kEy + 1;
            if (k2 < 8) ok = ok && std::fabs(dir - 45 * double(k2)) <= 20 && Get(parts[k2], var::high) == 0;
            else ok = ok && dir >= 0 && dir <= 359 && Get(parts[k2], var::high) == 1;
            debris += ok ? "ok " : Num(dir) + " ";
        }
        run.harness.Report(n + " clouds = " + clouds);
        run.harness.Report(n + " spikes = " + spikes);
        run.harness.Report(n + " debris = " + debris);
    };
    return controllerstep::Lines(run.Run(kFirstCase + int32_t(std::size(kCreateCases)) + 1));
}

// Each making ends the fight the same way, and records the run's result by
// its kind: the daily run won, the challenge for the first one or two
// players' heroes, the achievements only with Steam and the store's leave.
TEST(BlackExplosionCreate, ThrowsItsPiecesEndsTheFightAndRecordsTheRun) {
    const auto lines = RunCreateCases();
    for (const CreateCase& cc : kCreateCases) {
        const std::string n = cc.name;
        SCOPED_TRACE(n);
        EXPECT_EQ(Text(lines, n + " alarm"), "150 alarms 2 stage 0 timer 0/1");
        EXPECT_EQ(Text(lines, n + " can pause"),
                  std::string("0, aim rings = 0, daily win = ") + (cc.run == 2 ? "1" : "0"));
        // The egg hero alive asks once, the one down never; the hard way once.
        std::string achieved;
        if (cc.drmFree == 0) achieved = std::string("ach_hard_shell ") + (cc.artefacts == 0 ? "ach_the_right_way_is_the_hard_way " : "");
        EXPECT_EQ(Text(lines, n + " achievements"), achieved);
        std::string keys = "0 0 0";
        if (cc.run == 3) keys = cc.players < 2 || cc.secondGone ? "1 0 1" : "1 1 2";
        EXPECT_EQ(Text(lines, n + " challenges"), keys);
        EXPECT_EQ(Text(lines, n + " players"), "p0 293 4 aim 1 shown 0 0 0; p1 293 0 aim 0 shown 0 0 0; p2 289 4 aim 0 shown 0 0 0; ");
        EXPECT_EQ(Text(lines, n + " enemies"), "4/0.1/0 0/0/0 ");
        EXPECT_EQ(Text(lines, n + " piles"), "1/0 1/90 ");
        EXPECT_EQ(Text(lines, n + " clouds"), "0 36 72 108 144 180 216 252 288 324 main ");
        EXPECT_EQ(Text(lines, n + " spikes"), "ok ok ok ok ok ");
        EXPECT_EQ(Text(lines, n + " debris"), "ok ok ok ok ok ok ok ok ok ok ok ");
    }
}

// ---------------------------------------------------------------------------
// The end: the teal's return without its crow or itself, and the escape

// Who stands in the room when the explosion's Alarm 1 comes.
struct EndCase {
    const char* name;
    bool teal, shadow, crow;
    double crowX;  // from the explosion
};
constexpr EndCase kEndCases[] = {
    {"crow left", true, true, true, -57},
    {"crow right", true, true, true, 50},
    {"no crow", true, true, false, 0},
    {"no teal", false, true, true, -57},
    {"nobody", false, false, false, 0},
};
// The escapes: from where it ends, and from 35 px below it.
constexpr double kEscapeStarts[2][2] = {{272, 86}, {272, 121}};
constexpr int32_t kFirstEscape = kFirstCase + int32_t(std::size(kEndCases)) + 1;

inline std::map<std::string, std::string> RunEnds() {
    runstatetest::LevelRun run;
    auto sounds = std::make_shared<std::vector<std::string>>();
    run.harness.WatchScript(game::row::PlaySound, [&run, sounds](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (Arg(argc, args, 0) != 348) return;
        sounds->push_back(Num(run.harness.FramesStarted() - 1) + " " + Num(Arg(argc, args, 0)) + " " +
                          Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3)));
    });
    auto escape = std::make_shared<double>(-4);
    auto portal = std::make_shared<double>(-4);
    auto moteAt = std::make_shared<std::vector<std::pair<double, double>>>();
    run.setUp = [](int32_t, CInstance*) { SetGlobal(var::world_number, 5); };
    run.beforeStep = [&run, sounds, escape, portal, moteAt](int32_t frame, CInstance* c) {
        const int32_t k = frame - kFirstCase;
        if (k >= 0 && k < int32_t(std::size(kEndCases))) {
            const EndCase& ec = kEndCases[k];
            const std::string n = ec.name;
            for (int32_t object : kFinale) Sweep(c, object);
            for (int32_t object : {kTeal, kTealShadow, kCrow}) Sweep(c, object);
            const double teal = ec.teal ? Make(c, kTeal, 271, 90, -98) : -4;
            if (CInstance* t = Find(teal)) {
                Set(t, var::visible, 0);
                Set(t, var::image_xscale, -1);
            }
            // The teal may have made its own shadow.
            if (!ec.shadow) Sweep(c, kTealShadow);
            else if (Count(kTealShadow) == 0) Make(c, kTealShadow, 271, 92, 0);
            if (ec.crow) Make(c, kCrow, kEx + ec.crowX, kEy - 9, -134);
            const double id = Make(c, kExplosion, kEx, kEy, -kEy);
            CInstance* e = Find(id);
            if (!e) return run.harness.Report(n + " = no explosion");
            script::Value r;
            script::Script(e, e, r, game::row::BlackExplosionAlarm1);
            std::string seen = "explosion " + std::string(gametest::Alive(id) ? "stays" : "gone");
            if (CInstance* t = Find(teal))
                seen += "; teal " + Num(Get(t, var::x) - kEx) + " " + Num(Get(t, var::y) - kEy) + " shown " +
                        Num(Get(t, var::visible)) + " depth " + Num(Get(t, var::depth) + kEy) + " alarm2 " +
                        Num(Get(t, var::delta_alarm, 2)) + " dir " + Num(std::round(Get(t, var::dir))) + " xscale " +
                        Num(Get(t, var::image_xscale));
            for (CInstance* s : All(kTealShadow))
                seen += "; shadow " + Num(Get(s, var::x) - kEx) + " " + Num(Get(s, var::y) - kEy) + " shown " +
                        Num(Get(s, var::visible));
            run.harness.Report(n + " = " + seen);
        }
        const int32_t j = frame - kFirstEscape;
        if (j == 0) {
            for (int32_t object : kFinale) Sweep(c, object);
            *portal = Make(c, kPortal, 256, 80, -97);
        }
        if (j == 0 || j == 10) {
            const double* at = kEscapeStarts[j == 0 ? 0 : 1];
            *escape = Make(c, kEscape, at[0], at[1], -999);
            if (CInstance* x = Find(*escape))
                run.harness.Report("escape " + Num(j == 0 ? 0 : 1) + " made = dir " + Num(Get(x, var::dir)) + " dist " +
                                   Num(Get(x, var::dist)));
        }
        if (j == 1) {
            // It arrived on its first step: 2 px to the right, one trail part, then the burst.
            int32_t trail = 0, smoke = 0, motes = 0;
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                if (r.frame != frame - 1) continue;
                trail += r.object == kEscapePart;
                smoke += r.object == kEscapeSmoke;
                motes += r.object == kPortalPart;
            }
            run.harness.Report("escape 0 = gone " + Num(!gametest::Alive(*escape)) + " trail " + Num(trail) + " smoke " +
                               Num(smoke) + " motes " + Num(motes) + " closing " +
                               Num(script::GetOf(int32_t(*portal), var::close_portal)));
            std::string trailAt;
            for (CInstance* p : All(kEscapePart))
                trailAt += Num(std::fabs(Get(p, var::x) - 274) <= 3 && std::fabs(Get(p, var::y) - 86) <= 3) + " " +
                           Num(std::fabs(Get(p, var::dir)) <= 10) + " " + Num(Get(p, var::spd) == Distance(c, Get(p, var::x), Get(p, var::y), 272, 86) * 0.05);
            run.harness.Report("escape 0 trail = " + trailAt);
            // The four groups in their order: left, right, fast left, fast right.
            std::string groups;
            const std::vector<CInstance*> puffs = All(kEscapeSmoke);
            for (size_t q = 0; q < puffs.size(); ++q) {
                const double dir = Get(puffs[q], var::dir), spd = Get(puffs[q], var::spd);
                const double back = std::fmod(dir + 180, 360);
                bool ok = Get(puffs[q], var::slow_down) == 0.95 && Get(puffs[q], var::scale_spd) >= 0.013 &&
                          Get(puffs[q], var::scale_spd) <= 0.016 && Get(puffs[q], var::size) >= 0.8 &&
                          Get(puffs[q], var::size) <= 1.15 && Get(puffs[q], var::x) == 272 && Get(puffs[q], var::y) == 86;
                if (q < 5) ok = ok && dir >= 150 && dir <= 210 && spd >= 1 && spd <= 4;
                else if (q < 10) ok = ok && back >= 150 && back <= 210 && spd >= 1 && spd <= 4;
                else if (q < 12) ok = ok && dir >= 175 && dir <= 185 && spd >= 4.5 && spd <= 5;
                else ok = ok && back >= 175 && back <= 185 && spd >= 4.5 && spd <= 5;
                groups += ok ? "ok " : "bad ";
            }
            run.harness.Report("escape 0 smoke = " + groups);
            std::string mo;
            for (CInstance* m : All(kPortalPart)) {
                const double dir = Get(m, var::dir);
                mo += std::fabs(Get(m, var::x) - 272) <= 5 && std::fabs(Get(m, var::y) - 86) <= 5 &&
                              Get(m, var::depth) == -1000 && dir >= 220 && dir <= 350 && Get(m, var::visible) == 0
                          ? "ok "
                          : "bad ";
            }
            run.harness.Report("escape 0 motes = " + mo);
            moteAt->clear();
            for (CInstance* m : All(kPortalPart)) moteAt->push_back({Get(m, var::x), Get(m, var::y)});
        }
        if (j == 2) {
            // Their first step only shows them.
            std::string shown;
            const std::vector<CInstance*> motes = All(kPortalPart);
            for (size_t q = 0; q < motes.size() && q < moteAt->size(); ++q)
                shown += Num(Get(motes[q], var::visible)) + (Get(motes[q], var::x) == (*moteAt)[q].first &&
                                                                     Get(motes[q], var::y) == (*moteAt)[q].second
                                                                 ? " still "
                                                                 : " moved ");
            run.harness.Report("escape 0 motes shown = " + shown);
        }
        if (j > 10 && j <= 18 && Find(*escape))
            run.harness.Report("escape 1 step " + Num(j - 10) + " = " + Num(Get(Find(*escape), var::y)));
        if (j == 18) {
            int32_t trail = 0;
            for (const gameharness::InstanceRecord& r : run.harness.created) trail += r.object == kEscapePart && r.frame >= frame - 8;
            run.harness.Report("escape 1 = gone " + Num(!gametest::Alive(*escape)) + " trail " + Num(trail));
            std::string list;
            for (const std::string& s : *sounds) list += s + "; ";
            run.harness.Report("escape sounds = " + list);
        }
    };
    return controllerstep::Lines(run.Run(kFirstEscape + 20));
}

// The teal comes back at the explosion's place facing the crow, its shadow
// beside it by its facing; without a crow it faces down, without a teal the
// shadow stands right under the place; the explosion ends in every case.
// The escape flies 8 px a step in 2 px parts, a trail part for each moved
// one, and at the portal leaves its smoke in four groups and five motes,
// shuts the portal and sounds once; one made where it ends arrives at once.
TEST(BlackExplosionEnd, BringsTheTealBackAndTheEscapeShutsThePortal) {
    const auto lines = RunEnds();
    EXPECT_EQ(Text(lines, "crow left"),
              "explosion gone; teal 0 0 shown 1 depth -3 alarm2 480 dir 178 xscale 1; shadow 1 2 shown 1");
    EXPECT_EQ(Text(lines, "crow right"),
              "explosion gone; teal 0 0 shown 1 depth -3 alarm2 480 dir 2 xscale -1; shadow -1 2 shown 1");
    EXPECT_EQ(Text(lines, "no crow"),
              "explosion gone; teal 0 0 shown 1 depth -3 alarm2 480 dir 270 xscale 1; shadow 1 2 shown 1");
    EXPECT_EQ(Text(lines, "no teal"), "explosion gone; shadow 0 2 shown 1");
    EXPECT_EQ(Text(lines, "nobody"), "explosion gone");
    EXPECT_EQ(Text(lines, "escape 0 made"), "dir 0 dist 0");
    EXPECT_EQ(Text(lines, "escape 0"), "gone 1 trail 1 smoke 14 motes 5 closing 1");
    EXPECT_EQ(Text(lines, "escape 0 trail"), "1 1 1");
    EXPECT_EQ(Text(lines, "escape 0 smoke"), "ok ok ok ok ok ok ok ok ok ok ok ok ok ok ");
    EXPECT_EQ(Text(lines, "escape 0 motes"), "ok ok ok ok ok ");
    EXPECT_EQ(Text(lines, "escape 0 motes shown"), "1 still 1 still 1 still 1 still 1 still ");
    EXPECT_EQ(Text(lines, "escape 1 made"), "dir 90 dist 35");
    for (int32_t step = 1; step <= 4; ++step)
        EXPECT_NEAR(Number(lines, "escape 1 step " + Num(step)), 121 - 8 * step, 0.01) << step;
    EXPECT_EQ(Text(lines, "escape 1 step 5"), "missing");
    // Four steps of four moved parts, then two more to the overshoot.
    EXPECT_EQ(Text(lines, "escape 1"), "gone 1 trail 18");
    const std::string one = Num(kFirstEscape) + " 348 15 0 -1; ", two = Num(kFirstEscape + 14) + " 348 15 0 -1; ";
    EXPECT_EQ(Text(lines, "escape sounds"), one + two);
}

// ---------------------------------------------------------------------------
// The pieces one by one

// A number to two places, for values the engine works out in 32-bit floats.
inline std::string Two(double d) { return Num(std::round(d * 100) / 100); }
// To four places: the harness's frame is a hair over a reference step for
// the pieces that step before the controller, and scales are floats.
inline std::string Four(double d) { return Num(std::round(d * 10000) / 10000); }

// Pieces made on their own as the explosion makes them (their Create, then
// what it sets), stepped by the running level at dtr 1: what each shows step
// by step.
inline std::map<std::string, std::string> RunPieces() {
    runstatetest::LevelRun run;
    struct Made {
        std::vector<std::pair<std::string, double>> pieces;  // name, id
        std::map<std::string, std::string> steps;             // name -> per-step values
        double portal = -4;
    };
    auto made = std::make_shared<Made>();
    constexpr int32_t kMade = 5, kSteps = 40;
    run.beforeStep = [&run, made](int32_t frame, CInstance* c) {
        const int32_t k = frame - kMade;
        const auto piece = [&](const std::string& name, int32_t object, double dir, const VariableRefEntry* flag = nullptr) {
            const double id = Make(c, object, kEx, kEy, -kEy);
            if (CInstance* i = Find(id)) {
                Set(i, var::dir, dir);
                if (flag) Set(i, *flag, 1);
                if (object == kPart) Set(i, var::min_y, kEy);
            }
            made->pieces.emplace_back(name, id);
        };
        if (k == 0) {
            made->portal = Make(c, kPortal, 256, 80, -97);
            for (double dir : {0.0, 90.0, 200.0, 270.0}) piece("cloud " + Num(dir), kSmoke, dir);
            piece("cloud main", kSmoke, 45, &var::main);
            for (double dir : {20.0, 60.0, 90.0, 120.0, 140.0}) piece("spike " + Num(dir), kSpike, dir);
            piece("debris", kPart, 0);
            piece("debris high", kPart, 90, &var::high);
            piece("debris early", kPart, 180);
            piece("puff", kBlackSmoke, 30);
            piece("lightning", kLightning, 0);
            return;
        }
        if (k < 1 || k > kSteps) return;
        for (const auto& [name, id] : made->pieces) {
            CInstance* i = Find(id);
            std::string& line = made->steps[name];
            if (!i || i->IsMarked()) {
                if (line.empty() || line.back() != '|') line += "gone|";
                continue;
            }
            const double x = Get(i, var::x) - kEx, y = Get(i, var::y) - kEy;
            if (name.rfind("cloud", 0) == 0)
                line += Two(x) + "," + Two(y) + " " + Two(Get(i, var::spd)) + " " + Four(Get(i, var::size)) + " " +
                        Four(Get(i, var::image_xscale)) + ";";
            else if (name.rfind("spike", 0) == 0)
                line += Four(Get(i, var::image_xscale)) + "/" + Four(Get(i, var::size_glitch)) + ";";
            else if (name.rfind("debris", 0) == 0)
                line += Four(Get(i, var::loc)) + " " + Four(Get(i, var::loc_mp)) + " " + Num(Get(i, var::depth) + kEy) + ";";
            else if (name == "puff")
                line += Four(Get(i, var::size)) + " " + Num(Get(i, var::visible)) + ";";
            else
                line += Num(Get(i, var::image_index)) + ";";
        }
        // What the first step made of each: where it stands and what it chose.
        if (k == 1) {
            for (const auto& [name, id] : made->pieces) {
                CInstance* i = Find(id);
                if (!i) continue;
                std::string first = "shown " + Num(Get(i, var::visible));
                if (name.rfind("cloud", 0) == 0) {
                    first += " sign " + Num(Get(i, var::scale_sign)) + " reach " + Two(Get(i, var::dist_max)) +
                             " sprite " + Num(Get(i, var::sprite_index)) + " most " + Num(Get(i, var::size_max));
                    if (CInstance* sh = Find(Get(i, var::shadow)))
                        first += " shadow " + Num(Get(sh, var::depth)) + " " + Four(Get(sh, var::image_xscale));
                } else if (name.rfind("spike", 0) == 0) {
                    const double dir = Get(i, var::dir);
                    const double side = std::fabs(0.3 * std::cos(dir * M_PI / 180));
                    const double most = Get(i, var::size_max), lean = -Get(i, var::depth) - Get(i, var::y);
                    const bool upright = dir >= 60 && dir <= 120;
                    first += " angle " + Num(Get(i, var::image_angle)) + " x " + Two(Get(i, var::x) - kEx) + " y " +
                             Num(Get(i, var::y) - kEy) + " most " +
                             Num(most >= 0.6 - side - 0.001 && most <= 1 - side + 0.001) + " thick " +
                             Num(Get(i, var::size_y) >= 0.6 && Get(i, var::size_y) <= 1) + " depth " +
                             Num(upright ? lean >= 0 && lean <= 7 : lean >= 9 && lean <= 16) + " scale " +
                             Four(Get(i, var::image_xscale));
                } else if (name.rfind("debris", 0) == 0) {
                    first += " start " + Two(Get(i, var::start_x) - kEx) + "," + Two(Get(i, var::start_y) - kEy) +
                             " reach " + Two(Distance(c, Get(i, var::start_x), Get(i, var::start_y), Get(i, var::dest_x),
                                                      Get(i, var::dest_y))) +
                             " height " + Num(Get(i, var::max_height)) + " sprite " +
                             Num(Get(i, var::sprite_index) >= game::sprite::s_black_explosion_part_dark_shard_1 &&
                                 Get(i, var::sprite_index) <= game::sprite::s_black_explosion_part_dark_shard_7);
                } else if (name == "lightning") {
                    first += " sprite " +
                             Num(Get(i, var::sprite_index) == game::sprite::s_black_explosion_part_lightning_1 ||
                                 Get(i, var::sprite_index) == game::sprite::s_black_explosion_part_lightning_2) +
                             " speed " +
                             Num(Get(i, var::delta_image_speed) >= 0.18 && Get(i, var::delta_image_speed) <= 0.24);
                }
                run.harness.Report(name + " first = " + first);
            }
            // The early piece is called back on its first flying step.
            for (const auto& [name, id] : made->pieces)
                if (name == "debris early")
                    if (CInstance* i = Find(id)) Set(i, var::move_back, 1);
        }
        // A resting ring cloud and a trembling spike called back as the explosion calls them.
        if (k == 12) {
            for (const auto& [name, id] : made->pieces) {
                CInstance* i = Find(id);
                if (!i) continue;
                if (name == "cloud 90" || name == "cloud main") {
                    const double x = Get(i, var::x), y = Get(i, var::y);
                    Set(i, var::move_back, 1);
                    Set(i, var::dont_move, 0);
                    Set(i, var::dir, Direction(c, x, y, Get(i, var::start_x), Get(i, var::start_y)));
                    Set(i, var::start_x, x);
                    Set(i, var::start_y, y);
                }
                if (name == "spike 90") {
                    Set(i, var::size, 1);
                    Set(i, var::move_back, 1);
                }
            }
            if (CInstance* portal = Find(made->portal)) Set(portal, var::close_portal, 1);
        }
        if (k == kSteps) {
            for (const auto& [name, line] : made->steps) run.harness.Report(name + " = " + line);
            if (CInstance* portal = Find(made->portal))
                run.harness.Report("portal = sprite " + Num(Get(portal, var::sprite_index)) + " close " +
                                   Num(Get(portal, var::close_portal)));
        }
    };
    return controllerstep::Lines(run.Run(kMade + kSteps + 1));
}

// The n-th entry (from 0) of a "a;b;c;" line.
inline std::string Entry(const std::string& line, size_t n) {
    size_t from = 0;
    for (size_t k = 0; k < n; ++k) {
        from = line.find_first_of(";|", from);
        if (from == std::string::npos) return "missing";
        ++from;
    }
    const size_t to = line.find_first_of(";|", from);
    return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The clouds' drift to their ellipse and home again, their growth and
// shrinking; the spikes' rise, trembling and retreat; the debris's arc
// profile, high throw and early call; the puff's swelling; the flash.
TEST(BlackExplosionPieces, EachPieceKeepsItsOwnMotion) {
    const auto lines = RunPieces();
    // First steps: shown, facing, reach of the ellipse, the main cloud's sprite and shadow.
    EXPECT_EQ(Text(lines, "cloud 0 first").substr(0, 28), "shown 1 sign -1 reach 25 spr");
    EXPECT_EQ(Text(lines, "cloud 90 first").substr(0, 29), "shown 1 sign 1 reach 17.5 spr");
    EXPECT_EQ(Text(lines, "cloud 200 first").substr(0, 29), "shown 1 sign 1 reach 24.24 sp");
    EXPECT_EQ(Text(lines, "cloud 270 first").substr(0, 29), "shown 1 sign 1 reach 17.5 spr");
    EXPECT_EQ(Text(lines, "cloud main first"), "shown 1 sign -1 reach 0 sprite 2385 most 1 shadow 0 0.1");
    // Up at 0.7 of 8, 7, 6, then the snap onto the reach; at rest it grows
    // 0.3 a step to 0.9 of its full size, then by 0.0005.
    const std::string up = Text(lines, "cloud 90");
    EXPECT_EQ(Entry(up, 0), "0,0 8 0.1 0.1");
    EXPECT_EQ(Entry(up, 1), "0,-5.6 7 0.4 0.4");
    EXPECT_EQ(Entry(up, 2), "0,-10.5 6 0.7 0.7");
    EXPECT_EQ(Entry(up, 4), "0,-17.5 0.1 " + Entry(up, 4).substr(Entry(up, 4).rfind(' ') + 1) + " " +
                                Entry(up, 4).substr(Entry(up, 4).rfind(' ') + 1));
    // The main cloud never drifts; its growth ends at 1.
    const std::string main = Text(lines, "cloud main");
    EXPECT_EQ(Entry(main, 1), "0,0 8 0.4 -0.4");
    EXPECT_EQ(Entry(main, 3), "0,0 8 0.9 -0.9");
    EXPECT_EQ(Entry(main, 4), "0,0 8 0.9005 -0.9005");
    // Called back after step 12: home at 0.25, 0.4 ... a step, shrinking by
    // 0.04, gone on the step its size would reach 0.1, the portal opened.
    const auto head = [](const std::string& e) { return e.substr(0, e.find(' ', e.find(' ') + 1)); };
    EXPECT_EQ(head(Entry(up, 11)), "0,-17.5 0.1");
    EXPECT_EQ(head(Entry(up, 12)), "0,-17.43 0.25");
    EXPECT_EQ(head(Entry(up, 13)), "0,-17.25 0.4");
    EXPECT_NE(up.find("gone|"), std::string::npos);
    EXPECT_NE(main.find("gone|"), std::string::npos);
    EXPECT_EQ(Text(lines, "portal"), "sprite 491 close 0");
    // Spikes: placed 10 px along their direction (sideways only), sorted by leaning, still small.
    EXPECT_EQ(Text(lines, "spike 20 first"), "shown 1 angle 20 x 9.4 y 0 most 1 thick 1 depth 1 scale 0.1");
    EXPECT_EQ(Text(lines, "spike 60 first"), "shown 1 angle 60 x 5 y 0 most 1 thick 1 depth 1 scale 0.1");
    EXPECT_EQ(Text(lines, "spike 90 first"), "shown 1 angle 90 x 0 y 0 most 1 thick 1 depth 1 scale 0.1");
    EXPECT_EQ(Text(lines, "spike 120 first"), "shown 1 angle 120 x -5 y 0 most 1 thick 1 depth 1 scale 0.1");
    EXPECT_EQ(Text(lines, "spike 140 first"), "shown 1 angle 140 x -7.66 y 0 most 1 thick 1 depth 1 scale 0.1");
    // Rising by 0.2 to its length, then trembling with a new factor every fourth step.
    const std::string spike = Text(lines, "spike 140");
    EXPECT_EQ(Entry(spike, 1), "0.3/1");
    EXPECT_EQ(Entry(spike, 2).substr(0, 4), "0.5/");
    int32_t changes = 0;
    std::string glitch = "1";
    for (size_t k = 5; k < 30; ++k) {
        const std::string e = Entry(spike, k), g = e.substr(e.find('/') + 1);
        if (g != glitch) ++changes;
        glitch = g;
    }
    EXPECT_GE(changes, 5);
    EXPECT_LE(changes, 7);
    // Called back at size 1: 24 steps down by 0.04, gone on the last.
    const std::string sinking = Text(lines, "spike 90");
    EXPECT_EQ(Entry(sinking, 12).substr(0, 5), "0.96/");
    EXPECT_EQ(Entry(sinking, 34).substr(0, 5), "0.08/");
    EXPECT_EQ(Entry(sinking, 35), "gone");
    // Debris: 5 px out, thrown 60 to 80 (high: 10, rising 90), the progress
    // per step 1, 0.94, 0.88 ... then 0.005; sorted by its ground line below the centre.
    const std::string df = Text(lines, "debris first");
    EXPECT_EQ(df.substr(0, 20), "shown 1 start 5,0 re");
    const double reach = std::stod(df.substr(df.find("reach ") + 6));
    EXPECT_GE(reach, 60);
    EXPECT_LE(reach, 80);
    EXPECT_EQ(Text(lines, "debris high first").substr(0, 42), "shown 1 start 0,-5 reach 10 height 90 spri");
    const std::string d = Text(lines, "debris");
    // Thrown along the ground, its arc stays above the centre line: it keeps its depth.
    EXPECT_EQ(Entry(d, 1), "1 0.94 0");
    EXPECT_EQ(Entry(d, 2), "1.94 0.88 0");
    EXPECT_EQ(Entry(d, 16), "8.8 0.04 0");
    EXPECT_EQ(Entry(d, 17), "8.84 0.005 0");
    EXPECT_EQ(Entry(d, 18), "8.845 0.005 0");
    // Called back on its first flying step, it flies back from there and is gone.
    const std::string early = Text(lines, "debris early");
    EXPECT_EQ(Entry(early, 1).substr(0, 2), "1 ");
    EXPECT_NE(early.find("gone|"), std::string::npos);
    // The puff is shown, then swells 0.3, 0.5, 0.7, 0.9, 1 and holds.
    const std::string puff = Text(lines, "puff");
    EXPECT_EQ(Entry(puff, 0) + ";" + Entry(puff, 1) + ";" + Entry(puff, 5) + ";" + Entry(puff, 6),
              "0.1 1;0.3 1;1 1;1 1");
    // The flash plays once: gone at the end of its first cycle (4 frames at 0.18-0.24).
    EXPECT_EQ(Text(lines, "lightning first"), "shown 1 sprite 1 speed 1");
    const std::string flash = Text(lines, "lightning");
    EXPECT_NE(flash.find("gone|"), std::string::npos);
    EXPECT_GE(flash.find("gone|"), 16u);
}

}  // namespace bosses_black_explosion
