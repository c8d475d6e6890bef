// The graveyard boss in a running level, placed as the graveyard arena's
// layout places it: the mound crawling in and the emergence with the music,
// the idle wait and Alarm 0's gate, its creation by level and language, the
// step's touches, needles, hit reaction, life bar and pause, the animation
// ends that string its attack together, and the death held until Alarm 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/RunStateSupport.h"

namespace bosses_grave {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBoss = 675;        // o_graveyard_boss
constexpr int32_t kShadow = 625;      // o_graveyard_boss_shadow
constexpr int32_t kBump = 622;        // o_graveyard_boss_bump
constexpr int32_t kBumpShadow = 623;  // o_graveyard_boss_bump_shadow
constexpr int32_t kBone = 620;        // o_graveyard_boss_bone
constexpr int32_t kHearth = 782;      // o_hearth
constexpr int32_t kController = 861;  // o_MainController
constexpr double kArenaLayout = 7;
constexpr double kBossX = 272, kBossY = 192;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2

inline CInstance* Find(double id) { return id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr; }
inline double Make(CInstance* by, int32_t object, double x, double y, double depth = 0) {
    return script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, depth, object);
}
inline CInstance* First(int32_t object) {
    const std::vector<int32_t> ids = gameharness::LiveInstances(object);
    return ids.empty() ? nullptr : InstanceHash::Find(ids[0]);
}
inline void DestroyAll(CInstance* c, double selector) {
    script::BuiltinReal(c, c, builtin::instance_destroy, selector);
}
// The arena as the level generator places it; the log's boss counts the
// placement raises are there as the collection log's load leaves them.
inline void PlaceArena(CInstance* c) {
    for (int32_t k = 0; k < 6; ++k) Set(c, var::col_boss, 0, script::Element(0, k));
    script::Value r;
    script::Script(c, c, r, game::row::AdditionalObjectsForMaps, kArenaLayout);
}
inline double Arg(int argc, ScriptValue** args, int i) {
    return argc > i && args[i] && script::IsNumber(*args[i]) ? ScriptValue_ToReal(*args[i]) : -99999;
}
inline std::string TextArg(int argc, ScriptValue** args, int i) {
    if (argc <= i || !args[i] || args[i]->Kind() != kKindString || !args[i]->GetStringText()) return "none";
    return args[i]->GetStringText();
}
inline std::string Text(const std::map<std::string, std::string>& lines, const std::string& key) {
    auto it = lines.find(key);
    return it == lines.end() ? "missing" : it->second;
}
inline double Number(const std::map<std::string, std::string>& lines, const std::string& key) {
    auto it = lines.find(key);
    return it == lines.end() ? -99999 : std::stod(it->second);
}
inline std::string Value(CInstance* i, const VariableRefEntry& v) {
    script::Value out;
    script::Read(i, v.slot, *out);
    if (out->Kind() == kKindString) return out->GetStringText() ? out->GetStringText() : "";
    return Num(out.Real());
}

// A sound asked for by the boss: which, its priority, the frame.
struct Sound {
    double sound, priority;
    int32_t frame;
};
inline std::string Sounds(const std::vector<Sound>& sounds, double which, int32_t from) {
    std::string out;
    for (const Sound& s : sounds)
        if (s.sound == which) out += Num(s.frame - from) + " prio " + Num(s.priority) + ";";
    return out;
}

// ---------------------------------------------------------------------------
// The entrance

// The arena's boss with its mound: the mound crawls 0.4 px a step along its
// direction (held while paused), is put 10.5 px from the boss on its line
// and arrives when under 10 px; the emergence then plays from frame 8.5 to
// frame 10 (music, big shake) and to its end (idle, Alarm 0 in 0.3 s); Alarm
// 0 waits half a second at a time while free_enemies is 0, then starts the
// attack.
inline std::map<std::string, std::string> EntranceRun(bool halfSpeed) {
    runstatetest::LevelRun run;
    const double dtr = halfSpeed ? 2 : 1;
    if (halfSpeed) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    constexpr int32_t kFrames = 95;
    constexpr int32_t kPauseFrom = 6, kPauseTo = 8, kTeleport = 11;
    struct Seen {
        CInstance* boss = nullptr;
        double bump = -1, bumpShadow = -1;
        std::map<int32_t, double> bx, by, sx, sy, bumpDepth;
        std::vector<Sound> sounds;
        std::vector<int32_t> alarm0;
        int32_t arrived = -1, out = -1, idle = -1, attack = -1;
        double speedAtArrival = -1, canAppear = -1, musicFlag = -1, amp = -1, idleSprite = -1, idleIndex = -1;
        int32_t musicAsked = -1;
    };
    Seen seen;
    run.harness.WatchScript(game::row::PlayNewSound, [&run, &seen](CInstance* self, CInstance*, int argc,
                                                                   ScriptValue** args) {
        if (self == seen.boss) seen.sounds.push_back({Arg(argc, args, 0), Arg(argc, args, 1), run.harness.FramesStarted() - 1});
    });
    run.harness.WatchScript(game::row::GraveyardBossAlarm0, [&run, &seen](CInstance* self, CInstance*, int,
                                                                          ScriptValue**) {
        if (self == seen.boss) seen.alarm0.push_back(run.harness.FramesStarted() - 1);
    });
    // The music player takes the request up in its own step.
    run.harness.WatchScript(game::row::Music, [&run, &seen](CInstance*, CInstance*, int, ScriptValue**) {
        if (seen.musicAsked < 0 && seen.arrived >= 0 && GetGlobal(var::change_music) == 1)
            seen.musicAsked = run.harness.FramesStarted() - 1;
    });
    run.setUp = [&seen](int32_t, CInstance* c) {
        SetGlobal(var::free_enemies, 0);
        PlaceArena(c);
        seen.boss = First(kBoss);
        if (!seen.boss) return;
        seen.bump = Get(seen.boss, var::bump);
        seen.bumpShadow = Get(seen.boss, var::bump_shadow);
    };
    run.afterStep = [&seen](int32_t frame, CInstance*) {
        CInstance* b = seen.boss;
        if (!b) return;
        if (CInstance* bump = Find(seen.bump)) {
            seen.bx[frame] = Get(bump, var::x);
            seen.by[frame] = Get(bump, var::y);
            seen.bumpDepth[frame] = Get(bump, var::depth);
        }
        if (CInstance* s = Find(seen.bumpShadow)) {
            seen.sx[frame] = Get(s, var::x);
            seen.sy[frame] = Get(s, var::y);
        }
        if (seen.arrived < 0 && Get(b, var::can_appear) == 1) {
            seen.arrived = frame;
            seen.speedAtArrival = Get(b, var::delta_image_speed);
        }
        if (seen.out < 0 && Get(b, var::appear_action) == 1) {
            seen.out = frame;
            seen.musicFlag = Get(b, var::boss_music_playing);
            seen.amp = GetGlobal(var::ss_amp);
        }
        if (seen.idle < 0 && Get(b, var::state) == 682) {
            seen.idle = frame;
            seen.idleSprite = Get(b, var::sprite_index);
            seen.idleIndex = Get(b, var::image_index);
        }
        if (seen.attack < 0 && Get(b, var::state) == 683) seen.attack = frame;
    };
    run.beforeStep = [&run, &seen, dtr](int32_t frame, CInstance* c) {
        CInstance* b = seen.boss;
        if (!b) return;
        SetGlobal(var::paused, frame >= kPauseFrom && frame < kPauseTo ? 1 : 0);
        if (frame == kTeleport) {
            // 10.5 px short of the boss on the mound's own line.
            const double d = Get(b, var::bump_dir);
            if (CInstance* bump = Find(seen.bump)) {
                Set(bump, var::x, kBossX - script::BuiltinReal(c, c, builtin::lengthdir_x, 10.5, d));
                Set(bump, var::y, kBossY - script::BuiltinReal(c, c, builtin::lengthdir_y, 10.5, d));
            }
        }
        // The emergence from just before the frame the boss is out.
        if (seen.arrived >= 0 && frame == seen.arrived + 1) Set(b, var::image_index, 8.5);
        if (seen.alarm0.size() == 1) SetGlobal(var::free_enemies, 1);
        if (frame != kFrames - 1) return;
        const int32_t f0 = run.enterFrame;
        // The first steps: 0.4 x dtr along the direction each unpaused step.
        const double dir = Get(b, var::bump_dir);
        std::string steps;
        for (int32_t f = f0 + 1; f < kTeleport; ++f) {
            if (!seen.bx.count(f) || !seen.bx.count(f - 1)) continue;
            const double dx = seen.bx[f] - seen.bx[f - 1], dy = seen.by[f] - seen.by[f - 1];
            const double along = std::sqrt(dx * dx + dy * dy);
            const double heading = std::atan2(-dy, dx) * 180 / M_PI;
            const bool onLine = along < 1e-9 || std::fabs(std::remainder(heading - dir, 360.0)) < 0.01;
            steps += Num(std::round(along / dtr * 1000) / 1000) + (onLine ? "" : "off") + " ";
        }
        run.harness.Report("mound steps = " + steps);
        bool shadowFollows = true, depthFollows = true;
        for (const auto& [f, x] : seen.bx) {
            if (!seen.sx.count(f) || std::fabs(seen.sx[f] - x) > 1e-4 || std::fabs(seen.sy[f] - seen.by[f] - 1) > 1e-4)
                shadowFollows = false;
            // Depths are kept whole by the engine.
            if (f > f0 && std::fabs(seen.bumpDepth[f] + seen.by[f]) >= 1) depthFollows = false;
        }
        run.harness.Report("mound shadow = " + std::string(shadowFollows ? "follows" : "wrong"));
        run.harness.Report("mound depth = " + std::string(depthFollows ? "follows" : "wrong"));
        bool gone = true;
        for (double id : {seen.bump, seen.bumpShadow}) gone = gone && !Find(id);
        int32_t destroyedAt = -1;
        for (const gameharness::InstanceRecord& rec : run.harness.destroyed)
            if (rec.id == int32_t(seen.bump)) destroyedAt = rec.frame;
        run.harness.Report("arrival = " + Num(seen.arrived - kTeleport + 1) + " destroyed " +
                           Num(destroyedAt - seen.arrived) + " gone " + (gone ? "yes" : "no") + " speed " +
                           Num(seen.speedAtArrival));
        run.harness.Report("sound 241 = " + Sounds(seen.sounds, 241, seen.arrived));
        run.harness.Report("out = " + Num(seen.out - seen.arrived) + " music " + Num(seen.musicFlag) + " asked " +
                           Num(seen.musicAsked - seen.out) + " amp " + Num(seen.amp));
        run.harness.Report("idle = " + Num(seen.idle - seen.out) + " sprite " + Num(seen.idleSprite) + " index " +
                           Num(std::round(seen.idleIndex * 1000) / 1000));
        std::string alarms;
        int32_t last = seen.idle;
        for (int32_t f : seen.alarm0) {
            alarms += Num(f - last) + " ";
            last = f;
        }
        run.harness.Report("alarm 0 = " + alarms);
        run.harness.Report("attack = " + Num(seen.attack - (seen.alarm0.empty() ? 0 : seen.alarm0.back())));
    };
    return controllerstep::Lines(run.Run(kFrames));
}

struct EntranceCase {
    bool halfSpeed;
    const char* steps;    // per dtr, with the paused frames as 0
    const char* arrival;  // steps from the teleport to the arrival
    const char* out;      // steps from the arrival to frame 10, the music asked, the shake after the step's fade
    const char* idle;     // steps from frame 10 to the end of the emergence
    const char* alarms;   // Alarm 0 after idle, then after each re-arm
};

class GraveyardEntrance : public ::testing::TestWithParam<EntranceCase> {};

TEST_P(GraveyardEntrance, TheMoundCrawlsInTheBossEmergesWithItsMusicAndWaitsForTheFreeEnemies) {
    const EntranceCase& c = GetParam();
    const auto lines = EntranceRun(c.halfSpeed);
    EXPECT_EQ(Text(lines, "mound steps"), c.steps);
    EXPECT_EQ(Text(lines, "mound shadow"), "follows");
    EXPECT_EQ(Text(lines, "mound depth"), "follows");
    EXPECT_EQ(Text(lines, "arrival"), std::string(c.arrival) + " destroyed 0 gone yes speed 0.15");
    EXPECT_EQ(Text(lines, "sound 241"), "0 prio 14;");
    EXPECT_EQ(Text(lines, "out"), c.out);
    EXPECT_EQ(Text(lines, "idle"), std::string(c.idle) + " sprite 2099 index 1");
    EXPECT_EQ(Text(lines, "alarm 0"), c.alarms);
    EXPECT_EQ(Text(lines, "attack"), "0");
}

// From 8.5 the 10th advance of 0.15 reaches frame 10 (5th at dtr 2); from
// there 14 more (7) pass frame 12. The shake of 4 has lost one fade of 0.2
// x dtr by the end of its step. The emergence ends after the step that saw
// it, so Alarm 0's 18 steps (9) show as 17 (8); held by free_enemies 0 it
// waits 30 (15) and starts the attack once they are free.
INSTANTIATE_TEST_SUITE_P(
    ByFrameTime, GraveyardEntrance,
    ::testing::Values(EntranceCase{false, "0.4 0.4 0 0 0.4 0.4 0.4 ", "3", "10 music 1 asked 0 amp 3.8", "14", "17 30 "},
                      EntranceCase{true, "0.4 0.4 0 0 0.4 0.4 0.4 ", "2", "5 music 1 asked 0 amp 3.6", "7", "8 15 "}),
    [](const ::testing::TestParamInfo<EntranceCase>& info) { return info.param.halfSpeed ? "Dtr2" : "Dtr1"; });

}  // namespace bosses_grave
