// The swamp boss in a running level: its creation, its entrance from the
// wait to the first attack (at full and half frame rate and paused), the
// pacing of its attacks and its walking leash, its step's facing, hit flash,
// needle cooldown, life bar and touch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/GeneratorSupport.h"
#include "tests/game/RunStateSupport.h"

namespace bosses_swamp {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBoss = 661;     // o_swamp_boss
constexpr int32_t kShadow = 662;   // o_swamp_boss_shadow
constexpr int32_t kTongue = 665;   // o_swamp_boss_tongue
constexpr int32_t kTip = 666;      // o_swamp_boss_tongue_tip
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2

inline CInstance* Find(double id) { return id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr; }
inline CInstance* MakeBoss(CInstance* by, double x, double y) {
    return Find(script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, -y, kBoss));
}
inline double Arg(int argc, ScriptValue** args, int i) {
    return argc > i && args[i] && args[i]->Kind() != kKindUnset ? ScriptValue_ToReal(*args[i]) : -99999;
}
inline std::string Text(const std::map<std::string, std::string>& lines, const std::string& key) {
    auto it = lines.find(key);
    return it == lines.end() ? "missing" : it->second;
}
inline double Number(const std::map<std::string, std::string>& lines, const std::string& key) {
    auto it = lines.find(key);
    return it == lines.end() ? -99999 : std::stod(it->second);
}
inline std::string TextOf(CInstance* i, const VariableRefEntry& v) {
    script::Value value;
    script::Read(i, v.slot, *value);
    const char* text = value->GetStringText();
    return text ? std::string(text) : "not a text";
}
inline void Strength(double level, double lives, double artefactLives) {
    SetGlobal(var::current_boss_level, level);
    SetGlobal(var::mp_enemies_lives, lives);
    SetGlobal(var::artefact_mp_enemies_lives, artefactLives);
}

// ---------------------------------------------------------------------------
// The entrance: the wait loops sprite 2058 until Alarm 5 has fired and the
// loop has ended; 2056 plays with sound 217, holds frame 2 for half a second,
// then the finale 2057 starts the music once and shakes the screen; its end
// makes the boss idle (2047, shadow 2060) and Alarm 0 starts the attack 18
// steps later, once enemies are free.

struct Entrance {
    std::map<std::string, int32_t> at;  // first frame each thing was seen
    std::string alarm5, music, hold, idle, ends2058, shadowLag = "ok";
    int32_t musicCount = 0;
};

inline std::map<std::string, std::string> EntranceRun(bool halfSpeed, int32_t pauseFrom, int32_t pauseFor) {
    runstatetest::LevelRun run;
    if (halfSpeed) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    constexpr int32_t kFrames = 240;
    Entrance seen;
    CInstance* boss = nullptr;
    int32_t made = -1;
    auto mark = [&seen, &run, &made](const std::string& what) {
        if (!seen.at.count(what)) seen.at[what] = run.harness.FramesStarted() - 1 - made;
    };
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self == boss && Arg(argc, args, 0) == 217)
            mark("sound 217 " + Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " " +
                 Num(Arg(argc, args, 3)));
    });
    run.harness.WatchScript(game::row::SwampBossEnd, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self != boss) return;
        const double sprite = Get(self, var::sprite_index);
        const int32_t f = run.harness.FramesStarted() - 1 - made;
        if (sprite == 2058) seen.ends2058 += Num(f) + " ";
        mark("end " + Num(sprite));
    });
    run.harness.WatchScript(game::row::SwampBossAlarm5, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self == boss) mark("alarm 5");
    });
    run.harness.WatchScript(game::row::SwampBossAlarm0, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self != boss) return;
        mark("alarm 0");
        // The first time enemies are not yet free: it waits 2 to 3 s more.
        if (!seen.at.count("free")) return;
        mark("alarm 0 free");
    });
    run.setUp = [&](int32_t frame, CInstance* c) {
        Strength(1, 1, 1);
        SetGlobal(var::free_enemies, 0);
        boss = MakeBoss(c, 272, 192);
        made = frame;
        if (!boss) return;
        seen.alarm5 = Num(Get(boss, var::delta_alarm, 5));
        // A shorter wait, ending after the loop's first end and before its second.
        Set(boss, var::delta_alarm, 12, 5);
        Set(boss, var::image_index, 3.5);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (!boss || frame <= made) return;
        SetGlobal(var::paused, frame >= pauseFrom && frame < pauseFrom + pauseFor ? 1 : 0);
        CInstance* shadow = Find(Get(boss, var::shadow));
        const double sprite = Get(boss, var::sprite_index), state = Get(boss, var::state);
        mark("sprite " + Num(sprite) + " shadow " + Num(shadow ? Get(shadow, var::sprite_index) : -1));
        if (Get(boss, var::can_appear) == 1) mark("can_appear");
        if (Get(boss, var::appear_sprite_on) == 1) mark("appear_sprite_on");
        if (sprite == 2056 && Get(boss, var::delta_image_speed) == 0 && !seen.at.count("hold")) {
            mark("hold");
            seen.hold = Num(Get(boss, var::image_index)) + " alarm 6 " + Num(Get(boss, var::delta_alarm, 6));
        }
        // The appear state hands the body's frame to the shadow before the
        // frame advances: the shadow is at most one advance behind.
        if (sprite == 2057 && shadow && Get(boss, var::image_index) > 0.5) {
            const double lag = Get(boss, var::image_index) - Get(shadow, var::image_index);
            if (lag < -1e-9 || lag > 0.12 * *run.dtr + 1e-9) seen.shadowLag = "behind by " + Num(lag);
        }
        if (state == game::row::SwampBossIdleState && !seen.at.count("idle")) {
            mark("idle");
            seen.idle = Num(Get(boss, var::delta_alarm, 0));
        }
        if (state == game::row::SwampBossAttackState) mark("attack");
        if (GetGlobal(var::change_music) == 1) {
            ++seen.musicCount;
            seen.music = Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f));
            mark("music");
            SetGlobal(var::change_music, 0);
        }
        // After the first retry, enemies are free.
        if (seen.at.count("alarm 0") && !seen.at.count("free")) {
            const double retry = Get(boss, var::delta_alarm, 0);
            seen.alarm5 += " retry " + std::string(retry >= 120 && retry <= 180 && retry == std::round(retry) ? "ok" : Num(retry));
            mark("free");
            SetGlobal(var::free_enemies, 1);
            Set(boss, var::delta_alarm, 3, 0);
        }
        if (frame != kFrames - 1) return;
        // A second finale changes the looks but neither the music nor the shake.
        SetGlobal(var::ss_amp, 0);
        script::Value r;
        script::Script(boss, boss, r, game::row::SwampBossAlarm6);
        run.harness.Report("second finale = " + Num(Get(boss, var::sprite_index)) + " " +
                           Num(GetGlobal(var::change_music)) + " " + Num(GetGlobal(var::ss_amp)));
        run.harness.Report("alarm 5 = " + seen.alarm5);
        run.harness.Report("hold = " + seen.hold);
        run.harness.Report("shadow = " + seen.shadowLag);
        run.harness.Report("idle alarm 0 = " + seen.idle);
        run.harness.Report("ends of 2058 = " + seen.ends2058);
        run.harness.Report("music count = " + Num(seen.musicCount) + " shake " + seen.music);
        for (const auto& [what, f] : seen.at) run.harness.Report("at " + what + " = " + Num(f));
    };
    const std::string report = run.Run(kFrames);
    if (std::getenv("SWAMP_DUMP")) std::printf("%s\n", report.c_str());
    return controllerstep::Lines(report);
}

inline void ExpectEntrance(const std::map<std::string, std::string>& lines, double d, int32_t shift) {
    SCOPED_TRACE("dtr " + Num(d) + " pause " + Num(shift));
    const std::string a5 = Text(lines, "alarm 5");
    ASSERT_NE(a5, "missing");
    const double armed = std::stod(a5.substr(0, a5.find(' ')));
    EXPECT_TRUE(armed >= 120 && armed <= 180 && armed == std::round(armed)) << a5;
    EXPECT_EQ(a5.substr(a5.find(' ')), " retry ok");
    auto at = [&lines](const std::string& what) { return Number(lines, "at " + what); };
    // Alarm 5 after 12 steps of d; paused frames count nothing.
    EXPECT_EQ(at("alarm 5"), std::ceil(12 / d) - 1 + shift);
    EXPECT_EQ(at("can_appear"), at("alarm 5"));
    EXPECT_EQ(at("appear_sprite_on"), at("can_appear") + 1);
    // The loop's end before the appear state saw Alarm 5 did nothing; the
    // entrance begins at the next end. Then 4 frames at 0.08.
    const double loop = 4 / (0.08 * d);
    std::vector<double> ends;
    {
        std::istringstream in(Text(lines, "ends of 2058"));
        for (double f; in >> f;) ends.push_back(f);
    }
    ASSERT_EQ(ends.size(), 2u) << Text(lines, "ends of 2058");
    EXPECT_LT(ends[0], at("appear_sprite_on"));
    const double start = at("sprite 2056 shadow 2061");
    EXPECT_EQ(start, ends.back());
    EXPECT_GT(start, at("appear_sprite_on"));
    EXPECT_EQ(at("sound 217 14 0 -1"), start);
    // The whole entrance animation, then frame 2 held for half a second.
    EXPECT_EQ(at("hold"), at("end 2056"));
    EXPECT_NEAR(at("hold") - start, loop, 1);
    EXPECT_EQ(Text(lines, "hold"), "2 alarm 6 " + Num(30 - d));
    const double finale = at("sprite 2057 shadow 2062");
    EXPECT_EQ(finale - at("hold"), 30 / d - 1);
    EXPECT_EQ(at("music"), finale);
    EXPECT_EQ(Text(lines, "music count"), "1 shake 3 0.1");
    EXPECT_EQ(Text(lines, "shadow"), "ok");
    // The finale's 4 frames at 0.12, then idle with Alarm 0 in 18 steps.
    const double idle = at("sprite 2047 shadow 2060");
    EXPECT_EQ(idle, at("end 2057"));
    EXPECT_EQ(at("idle"), idle);
    EXPECT_EQ(idle - finale, std::ceil(4 / (0.12 * d)) + 1);
    EXPECT_EQ(Text(lines, "idle alarm 0"), Num(18 - d));
    EXPECT_EQ(at("alarm 0"), idle + 18 / d - 1);
    // Enemies not yet free: no attack but 2 to 3 s more; then the attack.
    EXPECT_EQ(at("attack"), at("alarm 0 free"));
    EXPECT_EQ(at("alarm 0 free"), at("free") + std::ceil(3 / d));
    EXPECT_EQ(Text(lines, "second finale"), "2057 0 0");
}

TEST(SwampBoss, TheEntranceRunsFromTheWaitToTheFirstAttack) { ExpectEntrance(EntranceRun(false, 0, 0), 1, 0); }

TEST(SwampBoss, TheEntranceRunsByTheFrameTime) { ExpectEntrance(EntranceRun(true, 0, 0), 2, 0); }

// Paused for 20 frames in the middle of the wait, every step comes 20 frames later.
TEST(SwampBoss, APausedBossHoldsItsEntrance) { ExpectEntrance(EntranceRun(false, 8, 20), 1, 20); }

}  // namespace bosses_swamp
