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
    run.harness.WatchScript(game::row::BlackExplosionVortexEnd, [seen, offset](CInstance* self, CInstance*, int, ScriptValue**) {
        seen->alarms.push_back(Num(offset()) + (Get(self, var::sprite_index) == 2399 ? ":burst" : ":loop"));
    });
    run.harness.WatchScript(game::row::SmallTealAlarm2, [seen, offset](CInstance*, CInstance*, int, ScriptValue**) {
        seen->alarms.push_back(Num(offset()) + ":teal");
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
    EXPECT_EQ(Text(lines, "burst made"), "black smoke 11 escape 1 smoke parts 18 lightning 1");
    // The pieces go in the order they were called back: debris, spikes, clouds.
    EXPECT_GT(Number(lines, "debris gone"), tc.marks.at("vortex"));
    EXPECT_GT(Number(lines, "spikes gone"), tc.marks.at("vortex"));
    EXPECT_GT(Number(lines, "smoke gone"), tc.marks.at("vortex"));
    EXPECT_LT(Number(lines, "smoke gone"), tc.marks.at("escape"));
    // The teal at the explosion's place facing the crow, its shadow by it.
    EXPECT_EQ(Text(lines, "teal back"), "at 0 0 shown 1 depth -3 faces crow 1 xscale 1; shadow 1 2 shown 1");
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

}  // namespace bosses_black_explosion
