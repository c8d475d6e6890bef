// The swamp boss in a running level: its creation, its entrance from the
// wait to the first attack (at full and half frame rate and paused), the
// pacing of its attacks and its walking leash, its step's facing, hit flash,
// needle cooldown, life bar and touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/TranscriptFields.h"

namespace bosses_swamp {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::GetOf;
using script::SetOf;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBoss = game::object::o_swamp_boss;
constexpr int32_t kHearth = game::object::o_hearth;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2
// The frame time the steps see at half rate: 33333 microseconds a frame (the
// delta alarms count down by the whole 2).
constexpr double kHalfRateDtr = 60.0 * 33333 / 1000000;

using gametest::Find;
inline CInstance* MakeBoss(CInstance* by, double x, double y) {
    return Find(script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, -y, kBoss));
}
inline double Arg(int argc, ScriptValue** args, int i) {
    return argc > i && args[i] && args[i]->Kind() != kKindUnset ? ScriptValue_ToReal(*args[i]) : -99999;
}
using gametest::Text;
using gametest::Number;
inline std::string TextOf(CInstance* i, const VariableRefEntry& v) {
    script::Value value;
    script::Read(i, v.slot, *value);
    const char* text = value->GetStringText();
    return text ? std::string(text) : "not a text";
}
inline std::string Fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v + 0.0);
    return text;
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
        if (sprite == game::sprite::s_swamp_boss_before_entrance) seen.ends2058 += Num(f) + " ";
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
        if (sprite == game::sprite::s_swamp_boss_entrance && Get(boss, var::delta_image_speed) == 0 &&
            !seen.at.count("hold")) {
            mark("hold");
            seen.hold = Num(Get(boss, var::image_index)) + " alarm 6 " + Num(Get(boss, var::delta_alarm, 6));
        }
        // The appear state hands the body's frame to the shadow before the
        // frame advances: the shadow is at most one advance behind.
        if (sprite == game::sprite::s_swamp_boss_entrance_finale && shadow && Get(boss, var::image_index) > 0.5) {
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

// ---------------------------------------------------------------------------
// The step, four bosses side by side with a player on each (a heart and an
// enemy in the way of two of them): P0 plays and is
// hurt by the touch (its needle does nothing while the boss is closed); P1
// is invincible and only pushed, while its boss turns to it above, below and,
// once P1 is down, to the furthest living player; P2 carries the touch of
// death; P3's needle hurts its open boss once per cooldown, the second time
// fatally. The bars wait for the loading to end, then slide in; the dead
// boss's slides out.

struct Touch {
    int32_t frame;
    double damage, knock, fade, dir, by, sprite, bossId;
    std::string name;
};

inline std::map<std::string, std::string> StepRun(bool halfSpeed) {
    runstatetest::LevelRun run;
    run.level.players = 4;
    if (halfSpeed) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    const double d = halfSpeed ? 2 : 1;
    const int32_t kFrames = int32_t(std::ceil(84 / d)) + int32_t(20 / d) + 16;
    constexpr double kXs[4] = {100, 400, 700, 1000};
    constexpr double kY = 192;
    CInstance* boss[4] = {};
    CInstance* heart = nullptr;
    CInstance* enemy = nullptr;
    int32_t made = -1;
    std::map<double, std::vector<Touch>> touches;  // by player id
    std::vector<std::string> needles, deathSounds;
    std::map<std::string, std::string> seen;
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance* other, int argc, ScriptValue** args) {
        if (!other || other->objectIndex != kBoss) return;
        std::string text = argc > 6 && args[6] && args[6]->GetStringText() ? args[6]->GetStringText() : "?";
        touches[Arg(argc, args, 0)].push_back({run.harness.FramesStarted() - 1 - made, Arg(argc, args, 1),
                                               Arg(argc, args, 2), Arg(argc, args, 3), Arg(argc, args, 4),
                                               Arg(argc, args, 5), Arg(argc, args, 7), Arg(argc, args, 8), text});
    });
    run.harness.WatchScript(game::row::HitBoss, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        int32_t which = -1;
        for (int32_t k = 0; k < 4; ++k)
            if (boss[k] && Arg(argc, args, 0) == boss[k]->id) which = k;
        const double by = Arg(argc, args, 2);
        int32_t slot = -1;
        for (int32_t k = 0; k < 4; ++k)
            if (run.playerIds.size() > size_t(k) && run.playerIds[size_t(k)] == by) slot = k;
        needles.push_back("B" + Num(which) + " " + Num(Arg(argc, args, 1)) + " P" + Num(slot) + " at " +
                          Num(run.harness.FramesStarted() - 1 - made));
    });
    run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self && self->objectIndex == kBoss)
            deathSounds.push_back(Num(Arg(argc, args, 0)) + " " + Num(Arg(argc, args, 1)) + " " +
                                  Num(Arg(argc, args, 2)) + " at " + Num(run.harness.FramesStarted() - 1 - made));
    });
    auto place = [&run](int32_t slot, double x, double y) {
        if (CInstance* p = run.PlayerIn(slot)) runstatetest::AtRestInMoveState(p, x, y);
    };
    run.setUp = [&](int32_t frame, CInstance* c) {
        Strength(0, 1, 1);
        SetGlobal(var::mp_enemies_damage, 1.5);
        Set(c, var::loading, 1);
        // Made before the bosses, so that each steps before the boss pushes it:
        // a heart at rest under B1, a held enemy under B2.
        heart = Find(script::BuiltinReal(c, c, builtin::instance_create_depth, kXs[1], kY + 14, 0, kHearth));
        if (heart) Set(heart, var::spd, 0);
        enemy = enemytest::Find(enemytest::Make(c, 0, kXs[2], kY + 12));
        enemytest::HoldStill(enemy);
        for (int32_t k = 0; k < 4; ++k) {
            boss[k] = MakeBoss(c, kXs[k], kY);
            if (!boss[k]) return;
            Set(boss[k], var::delta_alarm, 0, 5);  // the entrance never starts
            SetGlobal(var::inv_needle, 2, k);
            SetGlobal(var::artefact_death, 0, k);
        }
        made = frame;
        Set(boss[1], var::state, game::row::SwampBossIdleState);
        Set(boss[3], var::can_take_damage, 1);
        Set(boss[3], var::boss_lives, 3);
        SetOf(int32_t(Get(boss[3], var::tongue)), var::sprite_index, game::sprite::s_swamp_boss_common_tongue_to_hit_3);
        SetOf(int32_t(Get(boss[3], var::tongue_tip)), var::sprite_index,
              game::sprite::s_swamp_boss_common_tip_to_hit_5);
        SetOf(int32_t(Get(boss[2], var::tongue)), var::sprite_index,
              game::sprite::s_swamp_boss_piece_2);  // no hit form: stays
        place(0, kXs[0], kY);
        place(1, kXs[1], kY - 10);
        place(2, kXs[2], kY);
        place(3, kXs[3], kY);
        for (int32_t k = 0; k < 4; ++k) Set(run.PlayerIn(k), var::insta_death, k == 2 ? 1 : 0);
        Set(run.PlayerIn(0), var::player_lives, 5);
        Set(run.PlayerIn(1), var::invincible, 1);
        Set(run.PlayerIn(3), var::invincible, 1);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (!boss[3] || frame <= made) return;
        const int32_t f = frame - 1 - made;  // the frame just stepped
        CInstance* p1 = run.PlayerIn(1);
        if (f == 0) {
            seen["push P1"] = Num(Get(p1, var::knockoff)) + " " + Num(Get(p1, var::knockoff_dir)) + " " +
                              Num(Get(p1, var::knockoff_fade));
            CInstance* p2 = run.PlayerIn(2);
            seen["push P2"] = Num(Get(p2, var::knockoff)) + " " + Num(Get(p2, var::knockoff_dir));
            seen["heart"] = heart ? Num(Get(heart, var::spd)) + " " + Num(Get(heart, var::dir)) : "none";
            seen["enemy"] = enemy ? Num(Get(enemy, var::knockoff)) + " " + Num(Get(enemy, var::knockoff_dir)) + " " +
                                        Num(Get(enemy, var::knockoff_fade))
                                  : "none";
        }
        if (f == 3) seen["face above"] = Num(Get(boss[1], var::dir)) + " " + Num(Get(boss[1], var::image_xscale));
        if (f == 8) seen["face below"] = Num(Get(boss[1], var::dir)) + " " + Num(Get(boss[1], var::image_xscale));
        if (f == 13) {
            seen["face furthest"] = Num(Get(boss[1], var::dir)) + " " + Num(Get(boss[1], var::image_xscale));
            CInstance* shadow = Find(Get(boss[1], var::shadow));
            seen["shadow faces"] = Num(shadow ? Get(shadow, var::image_xscale) : 0);
            seen["appear state keeps its side"] = Num(Get(boss[0], var::image_xscale));
        }
        if (f == 3) {
            place(1, kXs[1], kY + 10);
            Set(p1, var::invincible, 1);
        }
        // P0 and P3 stay on their bosses however hard they are pushed.
        for (int32_t k : {0, 3})
            if (CInstance* p = run.PlayerIn(k)) {
                Set(p, var::x, kXs[k]);
                Set(p, var::y, kY);
            }
        if (f == 8) {
            place(1, kXs[1], kY - 10);
            Set(p1, var::invincible, 1);
            Set(p1, var::player_lives, 0);
        }
        if (f == 8) Set(c, var::loading, 0);
        // The bar: hidden while loading, then 20 steps to its place.
        const double barY = Get(boss[0], var::life_bar_y);
        if (barY == 20) seen["bar hidden until"] = Num(f);
        if (barY == 0 && !seen.count("bar in at")) seen["bar in at"] = Num(f);
        // The hit flash on B3: sprite and tongue forms while it runs.
        const double sprite = Get(boss[3], var::sprite_index);
        if (sprite == game::sprite::s_swamp_boss_hit_flash && !seen.count("flash")) {
            seen["flash"] = Num(f) + " tongue " + Num(GetOf(int32_t(Get(boss[3], var::tongue)), var::sprite_index)) +
                            " tip " + Num(GetOf(int32_t(Get(boss[3], var::tongue_tip)), var::sprite_index)) +
                            " alarm 3 " + Num(Get(boss[3], var::delta_alarm, 3));
        }
        if (Get(boss[3], var::start_hit) == 0 && seen.count("flash") && !seen.count("flash over"))
            seen["flash over"] = Num(f) + " hit_on_attack " + Num(Get(boss[3], var::hit_on_attack));
        if (Get(boss[3], var::boss_died) == 1 && !seen.count("died"))
            seen["died"] = Num(f) + " lives " + Num(Get(boss[3], var::boss_lives)) + " bar " +
                           Num(Get(boss[3], var::boss_life_bar));
        if (seen.count("died") && std::stod(seen["died"]) == f - 1)
            seen["after death"] = Num(Get(boss[3], var::boss_lives)) + " bar " + Num(Get(boss[3], var::boss_life_bar));
        if (Get(boss[3], var::life_bar_invisible) == 1 && !seen.count("bar out at")) seen["bar out at"] = Num(f);
        if (frame != kFrames + 3) return;
        for (const auto& [k, v] : seen) run.harness.Report(k + " = " + v);
        for (int32_t k = 0; k < 4; ++k) {
            const double id = run.playerIds.size() > size_t(k) ? run.playerIds[size_t(k)] : -1;
            std::string text;
            for (const Touch& t : touches[id]) {
                text += "at " + Num(t.frame) + " " + Num(t.damage) + " " + Num(t.knock) + " " + Num(t.fade) + " " +
                        Num(t.dir) + " by B";
                for (int32_t b = 0; b < 4; ++b)
                    if (boss[b] && t.by == boss[b]->id) text += Num(b);
                text += " '" + t.name + "' " + Num(t.sprite) + (t.bossId == boss[3]->id ? " boss_id" : " ?") + "; ";
            }
            run.harness.Report("touches P" + Num(k) + " = " + text);
        }
        std::string n;
        for (const std::string& t : needles) n += t + "; ";
        run.harness.Report("needles = " + n);
        std::string ds;
        for (const std::string& t : deathSounds) ds += t + "; ";
        run.harness.Report("boss sounds = " + ds);
        run.harness.Report("B2 tongue = " + Num(GetOf(int32_t(Get(boss[2], var::tongue)), var::sprite_index)));
    };
    const std::string report = run.Run(kFrames + 4);
    if (std::getenv("SWAMP_DUMP")) std::printf("%s\n", report.c_str());
    return controllerstep::Lines(report);
}

// ---------------------------------------------------------------------------
// Creation. The swamp's boss level, built by the real level generator, places
// the boss on the arena point with its shadow, tongue and tip; then bosses
// made by hand at each strength show the lives, points and names table.

struct StrengthCase {
    double level, lives, artefactLives, lan, world;
    const char* expected;  // lives full points bar name hud-name seed
};
constexpr StrengthCase kStrengths[] = {
    {1, 1, 1, 0, 0, "35 35 105 1 'Boss A' 'Boss A' 20000"},
    {2, 1.5, 1, 0, 1, "60 60 180 1 'Boss A' 'Boss A' 20100"},
    {0, 1, 1, 0, 0, "30 30 90 1 'Boss A' 'Boss A' 20000"},
    {3, 0.5, 0.5, 0, 3, "8 8 24 1 'Boss A' 'Boss A' 20300"},   // 7.5 rounds up
    {-1, 1, 1, 1, 0, "30 30 90 1 'Boss B' 'Boss A' 20000"},    // the killed-by name takes the "b" key
    {7, 1.0 / 30, 1, 0, 0, "1 1 3 1 'Boss A' 'Boss A' 20000"},  // a boss of 1 life is still worth 3
    {1, 0, 1, 0, 0, "0 0 3 0 'Boss A' 'Boss A' 20000"},        // no lives at all: an empty bar
};

TEST(SwampBoss, ItsCreationSetsItsCompanionsTimersLivesAndNames) {
    gentest::GeneratorRun run;
    std::vector<double> seeds;
    run.harness.WatchScript(game::row::InitiateGenerator, [&seeds](CInstance* self, CInstance*, int argc,
                                                                   ScriptValue** args) {
        if (self && self->objectIndex == kBoss) seeds.push_back(Arg(argc, args, 0));
    });
    run.body = [&run, &seeds](CInstance* c) {
        gentest::LevelSpec spec = gentest::Spec(4, 2, 0, 0, 1);
        spec.setUp = [] { Strength(2, 1.5, 1); };
        if (!gentest::Build(c, spec)) return run.Report("no level");
        const std::vector<CInstance*> bosses = gentest::Live(kBoss);
        run.Report("bosses = " + Num(double(bosses.size())) + " logs " + Num(double(gentest::Live(663).size())));
        if (bosses.size() != 1) return;
        CInstance* b = bosses[0];
        const double id = b->id;
        run.Report("place = " + Num(Get(b, var::x)) + " " + Num(Get(b, var::y)) + " depth " + Num(b->depth) +
                   " boss_id " + (GetGlobal(var::boss_id) == id ? "own" : "other"));
        run.Report("seed = " + (seeds.empty() ? std::string("none") : Num(seeds.back())));
        CInstance* shadow = Find(Get(b, var::shadow));
        CInstance* tongue = Find(Get(b, var::tongue));
        CInstance* tip = Find(Get(b, var::tongue_tip));
        run.Report("companions = " +
                   (shadow ? Num(shadow->objectIndex) + " " + Num(shadow->depth) + " " +
                                 Num(Get(shadow, var::sprite_index)) + " " + Num(Get(shadow, var::image_index)) +
                                 " " + Num(Get(shadow, var::delta_image_speed))
                           : "none") +
                   (tongue ? ", " + Num(tongue->objectIndex) + " " + Num(tongue->depth) : ", none") +
                   (tip ? ", " + Num(tip->objectIndex) + " " + Num(tip->depth) : ", none"));
        // The tongue and its tip wait hidden until an attack shows them.
        run.Report("tongue shown = " + (tongue ? Num(Get(tongue, var::visible)) : "none") + " " +
                   (tip ? Num(Get(tip, var::visible)) : "none"));
        const double wait = Get(b, var::delta_alarm, 5);
        run.Report("start = state " + Num(Get(b, var::state)) + " sprite " + Num(Get(b, var::sprite_index)) + " " +
                   Num(Get(b, var::delta_image_speed)) + " wait " +
                   (wait >= 120 && wait <= 180 && wait == std::round(wait) ? "ok" : Num(wait)) + " alarms " +
                   Num(Get(b, var::delta_alarms)));
        const auto value = [b](const VariableRefEntry& v) { return Num(Get(b, v)); };
        using gametest::VariableFields;
        run.Report("origins = " +
                   VariableFields({&var::tongue_start_x_left, &var::tongue_start_x_right, &var::tongue_start_y_normal,
                                   &var::tongue_start_x_bend_left, &var::tongue_start_x_bend_right,
                                   &var::tongue_start_y_bend, &var::tongue_start_x, &var::tongue_start_y,
                                   &var::tongue_start_hurt_x, &var::tongue_start_hurt_y},
                                  value));
        run.Report("lives = " +
                   VariableFields({&var::boss_lives, &var::boss_lives_full, &var::enemy_points, &var::boss_level}, value));
        run.Report("flags = " +
                   VariableFields({&var::idle, &var::attack_first_time, &var::tongue_spd, &var::tongue_release,
                                   &var::walk_spd, &var::max_dist, &var::show_sprite, &var::life_bar_y,
                                   &var::can_take_damage, &var::can_crystal_hit, &var::killed_by,
                                   &var::hit_by_explosion, &var::targeting_log, &var::attack_type_0_first_time},
                                  value));
        // Bosses made by hand at each strength.
        gentest::Sweep(c);
        script::Value map, r;
        script::ReadGlobal(var::lan_map.slot, *map);
        script::Builtin(c, c, r, builtin::ds_map_replace, map, "boss_name_0", "Boss A");
        script::Builtin(c, c, r, builtin::ds_map_replace, map, "boss_name_0b", "Boss B");
        for (size_t k = 0; k < std::size(kStrengths); ++k) {
            const StrengthCase& s = kStrengths[k];
            Strength(s.level, s.lives, s.artefactLives);
            SetGlobal(var::lan_number, s.lan);
            SetGlobal(var::world_number, s.world);
            CInstance* m = MakeBoss(c, 100 + 100 * double(k), 500);
            if (!m) continue;
            run.Report("strength " + Num(double(k)) + " = " + Num(Get(m, var::boss_lives)) + " " +
                       Num(Get(m, var::boss_lives_full)) + " " + Num(Get(m, var::enemy_points)) + " " +
                       Num(Get(m, var::boss_life_bar)) + " '" + TextOf(m, var::show_name) + "' '" +
                       TextOf(m, var::show_name2) + "' " + (seeds.empty() ? "none" : Num(seeds.back())));
        }
        SetGlobal(var::lan_number, 0);
    };
    const auto lines = controllerstep::Lines(run.Go());
    ASSERT_EQ(Text(lines, "bosses"), "1 logs 2");
    EXPECT_EQ(Text(lines, "place"), "272 192 depth -199 boss_id own");
    EXPECT_EQ(Text(lines, "seed"), "20000");
    EXPECT_EQ(Text(lines, "companions"), "662 0 2059 0 0, 665 -1000, 666 0");
    EXPECT_EQ(Text(lines, "tongue shown"), "0 0");
    EXPECT_EQ(Text(lines, "start"), "state 654 sprite 2058 0.08 wait ok alarms 7");
    EXPECT_EQ(Text(lines, "origins"),
              "tongue_start_x_left=264 tongue_start_x_right=280 tongue_start_y_normal=184"
              " tongue_start_x_bend_left=248 tongue_start_x_bend_right=296 tongue_start_y_bend=180"
              " tongue_start_x=264 tongue_start_y=184 tongue_start_hurt_x=264 tongue_start_hurt_y=184");
    EXPECT_EQ(Text(lines, "lives"), "boss_lives=60 boss_lives_full=60 enemy_points=180 boss_level=2");
    EXPECT_EQ(Text(lines, "flags"),
              "idle=1 attack_first_time=1 tongue_spd=8 tongue_release=1 walk_spd=0.1 max_dist=40 show_sprite=3361"
              " life_bar_y=20 can_take_damage=0 can_crystal_hit=1 killed_by=-1 hit_by_explosion=-1 targeting_log=-4"
              " attack_type_0_first_time=1");
    for (size_t k = 0; k < std::size(kStrengths); ++k)
        EXPECT_EQ(Text(lines, "strength " + Num(double(k))), kStrengths[k].expected) << k;
}

// ---------------------------------------------------------------------------
// Pacing: Alarm 0 starts an attack only with enemies free and the level not
// ending; the end of an attack (sprite 2049) clears it, dies or idles or
// walks, and waits 1 to 1.2 s times 1, 0.75 or 0.5 by the lives left. The
// walk: free inside 40 px of (272, 192), outside only back towards it.

struct AlarmCase {
    double freeEnemies, levelEnd;
    const char* expected;
};
constexpr AlarmCase kAlarm0Cases[] = {
    {1, 0, "657 idle 0 walk 0 origins 292 308 192 276 324 188"},
    {1, 1, "655 retry ok"},
    {0, 0, "655 retry ok"},
    {0, 1, "655 retry ok"},
    {2, 0, "655 retry ok"},
};

// The end of an attack from (x, y) facing dir, with `lives` of 30 left.
struct EndCase {
    double lives, x, y, dir, died;
    const char* expected;  // the states seen over many ends and the waits' range
};
constexpr EndCase kEndCases[] = {
    {19, 272, 192, 0, 0, "655 656 wait 60-72"},
    {18, 272, 192, 0, 0, "655 656 wait 45-54"},
    {10, 272, 192, 0, 0, "655 656 wait 45-54"},
    {9, 272, 192, 0, 0, "655 656 wait 30-36"},
    {1, 272, 192, 0, 0, "655 656 wait 30-36"},
    {30, 322, 192, 0, 0, "655 wait 60-72"},        // on the leash, facing away: idle
    {30, 322, 192, 180, 0, "655 656 wait 60-72"},  // on the leash, facing home: either
    {30, 312, 192, 90, 0, "655 wait 60-72"},       // sideways, no nearer
    {0, 272, 192, 0, 1, "658 wait none"},          // dead: the die state, no wait
};

inline std::map<std::string, std::string> PacingRun(bool halfSpeed) {
    runstatetest::LevelRun run;
    if (halfSpeed) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    CInstance* walker = nullptr;  // starts just inside the leash, walking away
    CInstance* homer = nullptr;   // starts outside it, walking home
    CInstance* dying = nullptr;
    CInstance* probe = nullptr;  // the boss the direct calls work on
    int32_t made = -1;
    std::string heard;
    run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self && self == probe) heard += Num(Arg(argc, args, 0)) + " " + Num(Arg(argc, args, 1)) + " " +
                                             Num(Arg(argc, args, 2)) + "; ";
    });
    std::map<int32_t, std::string> walk;
    run.setUp = [&](int32_t frame, CInstance* c) {
        Strength(0, 1, 1);
        if (CInstance* p = run.PlayerIn(0)) runstatetest::AtRestInMoveState(p, 3000, 192);
        CInstance* b = MakeBoss(c, 300, 200);
        if (!b) return;
        probe = b;
        Set(b, var::delta_alarm, 0, 5);
        script::Value r;
        for (size_t k = 0; k < std::size(kAlarm0Cases); ++k) {
            SetGlobal(var::free_enemies, kAlarm0Cases[k].freeEnemies);
            SetGlobal(var::levelend, kAlarm0Cases[k].levelEnd);
            Set(b, var::state, game::row::SwampBossIdleState);
            Set(b, var::idle, 1);
            Set(b, var::walk, 1);
            Set(b, var::delta_alarm, 0, 0);
            script::Script(b, b, r, game::row::SwampBossAlarm0);
            const double state = Get(b, var::state), wait = Get(b, var::delta_alarm, 0);
            std::string out = Num(state);
            if (state == game::row::SwampBossAttackState) {
                out += " idle " + Num(Get(b, var::idle)) + " walk " + Num(Get(b, var::walk)) + " origins";
                for (const VariableRefEntry* v : {&var::tongue_start_x_left, &var::tongue_start_x_right,
                                                  &var::tongue_start_y_normal, &var::tongue_start_x_bend_left,
                                                  &var::tongue_start_x_bend_right, &var::tongue_start_y_bend})
                    out += " " + Num(Get(b, *v));
                if (wait != 0) out += " wait " + Num(wait);
            } else {
                out += " retry " + std::string(wait >= 120 && wait <= 180 && wait == std::round(wait) ? "ok" : Num(wait));
            }
            run.harness.Report("alarm 0 case " + Num(double(k)) + " = " + out);
        }
        SetGlobal(var::free_enemies, 0);
        SetGlobal(var::levelend, 0);
        // The end of an attack, many times over for each case.
        for (size_t k = 0; k < std::size(kEndCases); ++k) {
            const EndCase& e = kEndCases[k];
            std::set<double> states;
            double lo = 1e9, hi = -1e9;
            bool whole = true, cleared = true;
            for (int32_t n = 0; n < 60; ++n) {
                Set(b, var::x, e.x);
                Set(b, var::y, e.y);
                Set(b, var::dir, e.dir);
                Set(b, var::boss_lives_full, 30);
                Set(b, var::boss_lives, e.lives);
                Set(b, var::boss_died, e.died);
                Set(b, var::state, game::row::SwampBossAttackState);
                Set(b, var::delta_alarm, 0, 0);
                Set(b, var::sprite_index, game::sprite::s_swamp_boss_tongue_attack_mouth_close);
                for (const VariableRefEntry* v :
                     {&var::attack, &var::tongue_go_back, &var::tongue_go_back_start, &var::close_mouth,
                      &var::tongue_visible, &var::tongue_hit_log, &var::tongue_lenght, &var::tongue_lenght_max,
                      &var::attack_cycle, &var::tongue_hook, &var::hurt, &var::tongue_simple_back,
                      &var::hit_on_attack, &var::start_hit})
                    Set(b, *v, 1);
                Set(b, var::tongue_release, 0);
                Set(b, var::targeting_log, 100001);
                Set(b, var::attack_type_0_first_time, 0);
                script::Script(b, b, r, game::row::SwampBossEnd);
                states.insert(Get(b, var::state));
                const double wait = Get(b, var::delta_alarm, 0);
                if (wait != 0) {
                    lo = std::min(lo, wait);
                    hi = std::max(hi, wait);
                    whole = whole && wait == std::round(wait);
                }
                for (const VariableRefEntry* v :
                     {&var::attack, &var::tongue_go_back, &var::tongue_go_back_start, &var::close_mouth,
                      &var::tongue_visible, &var::tongue_hit_log, &var::tongue_lenght, &var::tongue_lenght_max,
                      &var::attack_cycle, &var::tongue_hook, &var::hurt, &var::tongue_simple_back,
                      &var::hit_on_attack, &var::start_hit})
                    cleared = cleared && Get(b, *v) == 0;
                cleared = cleared && Get(b, var::tongue_release) == 1 && Get(b, var::targeting_log) == -4 &&
                          Get(b, var::attack_type_0_first_time) == 1;
            }
            std::string out;
            for (double st : states) out += Num(st) + " ";
            // The three bands do not overlap: every wait inside one names its factor.
            if (lo > hi)
                out += "wait none";
            else if (lo >= 60 && hi <= 72)
                out += "wait 60-72";
            else if (lo >= 45 && hi <= 54)
                out += "wait 45-54";
            else if (lo >= 30 && hi <= 36)
                out += "wait 30-36";
            else
                out += "wait " + Num(lo) + "-" + Num(hi);
            if (!whole) out += " not rounded";
            if (!cleared) out += " not cleared";
            if (e.died == 1)
                out += " looks " + Num(Get(b, var::sprite_index)) + " " + Num(Get(b, var::image_index)) + " " +
                       Num(Get(b, var::delta_image_speed));
            run.harness.Report("end case " + Num(double(k)) + " = " + out);
        }
        // The hit flash's end: only a tongue still out goes back to its stuck look.
        {
            struct FlashCase {
                double cycle, back, tongue, tip;
            };
            constexpr FlashCase kFlash[] = {
                {2, 0, game::sprite::s_swamp_boss_common_tongue_to_hit_2,
                 game::sprite::s_swamp_boss_common_tip_to_hit_4},
                {2, 1, game::sprite::s_swamp_boss_common_tongue_to_hit_2,
                 game::sprite::s_swamp_boss_common_tip_to_hit_4},
                {1, 0, game::sprite::s_swamp_boss_common_tongue_to_hit_6,
                 game::sprite::s_swamp_boss_common_tip_to_hit_6},
                {2, 0, game::sprite::s_swamp_boss_tongue_attack_body_1, game::sprite::s_swamp_boss_piece_2}};
            const int32_t tongue = int32_t(Get(b, var::tongue)), tip = int32_t(Get(b, var::tongue_tip));
            for (size_t k = 0; k < std::size(kFlash); ++k) {
                Set(b, var::attack_cycle, kFlash[k].cycle);
                Set(b, var::tongue_go_back, kFlash[k].back);
                Set(b, var::sprite_index, game::sprite::s_swamp_boss_hit_flash);
                Set(b, var::hit_on_attack, 1);
                Set(b, var::start_hit, 1);
                script::SetOf(tongue, var::sprite_index, kFlash[k].tongue);
                script::SetOf(tip, var::sprite_index, kFlash[k].tip);
                script::Script(b, b, r, game::row::SwampBossAlarm3);
                run.harness.Report("flash end " + Num(double(k)) + " = " + Num(Get(b, var::sprite_index)) + " " +
                                   Num(GetOf(tongue, var::sprite_index)) + " " + Num(GetOf(tip, var::sprite_index)) +
                                   " " + Num(Get(b, var::hit_on_attack)) + Num(Get(b, var::start_hit)));
            }
        }
        // The other animation ends: sounds, held frames and the defeat's timer.
        {
            heard.clear();
            struct OtherEnd {
                double sprite, attackType;
            };
            constexpr OtherEnd kEnds[] = {{game::sprite::s_swamp_boss_tongue_attack_mouth_open, 0},
                                          {game::sprite::s_swamp_boss_tongue_attack_mouth_open, 1},
                                          {game::sprite::s_swamp_boss_alarms_alarm3, 0},
                                          {game::sprite::s_swamp_boss_hit_flash, 0},
                                          {game::sprite::s_swamp_boss_dying, 0},
                                          {game::sprite::s_swamp_boss_tongue_attack_zit_pose, 0},
                                          {game::sprite::s_swamp_boss_tongue_attack_pose, 0},
                                          {game::sprite::s_swamp_boss_idle, 0},
                                          {game::sprite::s_swamp_boss_walk, 0}};
            for (size_t k = 0; k < std::size(kEnds); ++k) {
                Set(b, var::state, game::row::SwampBossAttackState);
                Set(b, var::sprite_index, kEnds[k].sprite);
                Set(b, var::attack_type, kEnds[k].attackType);
                Set(b, var::attack, 0);
                Set(b, var::image_index, 0.5);
                Set(b, var::delta_image_speed, 0.3);
                Set(b, var::delta_alarm, 0, 4);
                SetGlobal(var::music_fade_out, 0);
                script::Script(b, b, r, game::row::SwampBossEnd);
                run.harness.Report("other end " + Num(double(k)) + " = " + Num(Get(b, var::sprite_index)) + " " +
                                   Num(Get(b, var::image_index)) + " " + Num(Get(b, var::delta_image_speed)) +
                                   " attack " + Num(Get(b, var::attack)) + " alarm 4 " +
                                   Num(Get(b, var::delta_alarm, 4)) + " fade " + Num(GetGlobal(var::music_fade_out)) +
                                   " state " + Num(Get(b, var::state)));
            }
            SetGlobal(var::music_fade_out, 0);
        }
        run.harness.Report("probe sounds = " + heard);
        probe = nullptr;
        script::BuiltinReal(b, b, builtin::instance_destroy);
        // The walkers: their direction is held for the test each frame.
        walker = MakeBoss(c, 272 + 39.95, 192);
        homer = MakeBoss(c, 272 + 45, 192);
        dying = MakeBoss(c, 600, 600);
        for (CInstance* w : {walker, homer, dying})
            if (w) Set(w, var::delta_alarm, 0, 5);
        if (!walker || !homer || !dying) return;
        for (CInstance* w : {walker, homer}) {
            Set(w, var::state, game::row::SwampBossMoveState);
            Set(w, var::idle, 0);
        }
        Set(walker, var::dir, 0);
        Set(homer, var::dir, 180);
        Set(dying, var::state, game::row::SwampBossDieState);
        // The bent tongue piece: on the dying boss in its flash, facing left
        // and wobbling; on the walker, plain and facing right.
        Set(dying, var::show_tongue_bend, 1);
        Set(dying, var::sprite_index, game::sprite::s_swamp_boss_hit_flash);
        Set(dying, var::delta_image_speed, 0);
        Set(dying, var::bend_hooked_x, 2);
        Set(dying, var::bend_hooked_y, 3);
        Set(walker, var::show_tongue_bend, 1);
        made = frame;
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (!walker || made < 0 || frame <= made) return;
        const int32_t f = frame - 1 - made;
        CInstance* ws = Find(Get(walker, var::shadow));
        walk[f] = Fixed(Get(walker, var::x) - 272) + " " + Num(Get(walker, var::state)) + " " +
                  Num(Get(walker, var::sprite_index)) + " shadow " + Fixed(ws ? Get(ws, var::x) - 272 : -1) + " | " +
                  Fixed(Get(homer, var::x) - 272) + " " + Num(Get(homer, var::state));
        // The controller takes ss_f off the shake every step; the die state
        // puts it back to 1 every step.
        if (f == 0 || f == 5)
            run.harness.Report("die state shake " + Num(f) + " = " + Num(GetGlobal(var::ss_amp)) + " " +
                               Num(GetGlobal(var::ss_f)));
        Set(walker, var::dir, 0);
        Set(homer, var::dir, 180);
        if (f != 5) return;
        for (const auto& [k, v] : walk) run.harness.Report("walk " + Num(k) + " = " + v);
        std::map<std::string, std::string> drawn;
        for (const gameharness::DrawCall& call : run.harness.draws) {
            if (call.frame != frame - 1) continue;
            const std::string who = call.instance == dying->id ? "dying" : call.instance == walker->id ? "walker"
                                    : call.instance == homer->id ? "homer" : "";
            if (who.empty()) continue;
            std::string text = call.function;
            for (double n : call.numbers) text += " " + Num(n);
            drawn[who] += text + "; ";
        }
        for (const auto& [who, text] : drawn) run.harness.Report("drawn " + who + " = " + text);
    };
    const std::string report = run.Run(12);
    if (std::getenv("SWAMP_DUMP")) std::printf("%s\n", report.c_str());
    return controllerstep::Lines(report);
}

inline void ExpectWalk(const std::map<std::string, std::string>& lines, double d) {
    SCOPED_TRACE("dtr " + Num(d));
    // Just inside the leash the walker takes one step out, then idles where it
    // stands, and sets up the idle look on the step after.
    const std::string out = Fixed(39.95 + 0.1 * d);
    for (int32_t k = 0; k < 6; ++k) {
        const std::string walker = k == 0 ? out + " 656 2054 shadow " + out
                                          : out + " 655 " + (k == 1 ? "2054" : "2047") + " shadow " + out;
        EXPECT_EQ(Text(lines, "walk " + Num(k)), walker + " | " + Fixed(45 - 0.1 * d * (k + 1)) + " 656") << k;
    }
    EXPECT_EQ(Text(lines, "die state shake 0"), Num(1 - 0.2 * std::round(d)) + " 0.2");
    EXPECT_EQ(Text(lines, "die state shake 5"), Text(lines, "die state shake 0"));
    // The body, then the bent piece: 2021 in the flash, 2020 otherwise, left
    // of the body facing left, mirrored right of it facing right.
    EXPECT_EQ(Text(lines, "drawn dying"),
              "draw_self; draw_sprite_ext 2021 0 572 586 1 1 0 16777215 1; ");
    const std::string w = Text(lines, "drawn walker");
    const std::string head = "draw_self; draw_sprite_ext 2020 0 ";
    ASSERT_EQ(w.substr(0, head.size()), head) << w;
    EXPECT_NEAR(std::stod(w.substr(head.size())), 39.95 + 0.1 * d + 272 + 30, 1e-3) << w;
    EXPECT_EQ(w.substr(w.find(' ', head.size())), " 175 -1 1 0 16777215 1; ") << w;
    EXPECT_EQ(Text(lines, "drawn homer"), "draw_self; ");
}

TEST(SwampBoss, TheWalkKeepsToItsLeashAndTheDyingBossShakesTheScreen) {
    ExpectWalk(PacingRun(false), 1);
    ExpectWalk(PacingRun(true), kHalfRateDtr);
}

TEST(SwampBoss, AttacksStartOnlyWhenEnemiesAreFreeAndEndIntoTheNextWaitOrTheDeath) {
    const auto lines = PacingRun(false);
    for (size_t k = 0; k < std::size(kAlarm0Cases); ++k)
        EXPECT_EQ(Text(lines, "alarm 0 case " + Num(double(k))), kAlarm0Cases[k].expected) << k;
    for (size_t k = 0; k < std::size(kEndCases); ++k) {
        std::string expected = kEndCases[k].expected;
        if (kEndCases[k].died == 1) expected += " looks 2055 0 0.1";
        EXPECT_EQ(Text(lines, "end case " + Num(double(k))), expected) << k;
    }
    // Alarm 3: stuck look and plain tongue only with the tongue out and not coming back.
    EXPECT_EQ(Text(lines, "flash end 0"), "2052 2028 2023 00");
    EXPECT_EQ(Text(lines, "flash end 1"), "2053 2031 2026 00");
    EXPECT_EQ(Text(lines, "flash end 2"), "2053 2033 2027 00");
    EXPECT_EQ(Text(lines, "flash end 3"), "2052 2028 2020 00");
    const char* kOtherEnds[] = {
        "2048 3 0 attack 1 alarm 4 0 fade 0 state 657",  // the mouth held open: the attack proper
        "2048 3 0 attack 1 alarm 4 0 fade 0 state 657",
        "2052 0.5 0.3 attack 0 alarm 4 0 fade 0 state 657",  // a stuck or flashing loop only sounds
        "2053 0.5 0.3 attack 0 alarm 4 0 fade 0 state 657",
        "2055 2 0 attack 0 alarm 4 6 fade 1 state 657",  // dead: frame 2 held, the defeat in 0.1 s
        "2050 0.5 0.3 attack 0 alarm 4 0 fade 0 state 657",
        "2051 0.5 0.3 attack 0 alarm 4 0 fade 0 state 657",
        "2047 0.5 0.3 attack 0 alarm 4 0 fade 0 state 657",
        "2054 0.5 0.3 attack 0 alarm 4 0 fade 0 state 657",
    };
    for (size_t k = 0; k < std::size(kOtherEnds); ++k)
        EXPECT_EQ(Text(lines, "other end " + Num(double(k))), kOtherEnds[k]) << k;
    // 223 for the tongue, 219 for the zits, then one of 227-229 for each loop.
    const std::string sounds = Text(lines, "probe sounds");
    ASSERT_EQ(sounds.substr(0, 22), "223 14 -1; 219 14 -1; ") << sounds;
    const std::string loops = sounds.substr(22);
    ASSERT_EQ(loops.size(), 22u) << sounds;
    for (size_t at : {size_t(0), size_t(11)}) {
        const std::string one = loops.substr(at, 11);
        EXPECT_TRUE(one == "227 14 -1; " || one == "228 14 -1; " || one == "229 14 -1; ") << one;
    }
}

}  // namespace bosses_swamp



namespace bosses_swamp {

inline void ExpectStep(const std::map<std::string, std::string>& lines, double d) {
    SCOPED_TRACE("dtr " + Num(d));
    auto steps = [d](double n) { return Num(std::ceil(n / d - 1e-9)); };
    // Touch: 1 x the damage to a playing hero, in the boss's name, with the
    // boss's id and the current boss; the touch of death first for P2.
    const std::string tail = " 2 0.1 0 by B0 'Toad king' 3361 boss_id; ";
    const std::string p0 = Text(lines, "touches P0");
    EXPECT_EQ(p0.substr(0, p0.find(';') + 2), "at 0 1.5" + tail);
    EXPECT_EQ(Text(lines, "touches P2"), "at 0 999 2 0.1 0 by B2 'Toad king' 3361 boss_id; ");
    EXPECT_EQ(Text(lines, "touches P1"), "");
    EXPECT_EQ(Text(lines, "touches P3"), "");
    // The invincible hero is only pushed, 2 strong towards the boss's far side.
    EXPECT_EQ(Text(lines, "push P1"), "2 270 0.1");
    EXPECT_EQ(Text(lines, "push P2"), "2 0");
    // A heart slides away from the boss at 3 (less its own slowing by the
    // time it is seen); an enemy is pushed, 1 strong.
    const std::string heart = Text(lines, "heart");
    ASSERT_NE(heart.find(' '), std::string::npos) << heart;
    EXPECT_NEAR(std::stod(heart), 3 - 0.1 * d, 1e-4) << heart;
    EXPECT_EQ(heart.substr(heart.find(' ')), " 270");
    EXPECT_EQ(Text(lines, "enemy"), "1 90 0.1");
    // Facing: above 1, below -1, a downed hero's boss turns to the furthest.
    EXPECT_EQ(Text(lines, "face above"), "90 1");
    EXPECT_EQ(Text(lines, "face below"), "270 -1");
    EXPECT_EQ(Text(lines, "face furthest"), "0 -1");
    EXPECT_EQ(Text(lines, "shadow faces"), "-1");
    EXPECT_EQ(Text(lines, "appear state keeps its side"), "1");
    // The needle: only the open boss, once per 84-step cooldown.
    EXPECT_EQ(Text(lines, "needles"), "B3 2 P3 at 0; B3 2 P3 at " + Num(std::stod(steps(84)) + 1) + "; ");
    // The flash: 2053 with the tongue's hit forms for 0.1 s.
    const std::string flash = Text(lines, "flash");
    EXPECT_EQ(flash.substr(0, flash.find(" alarm 3")), "1 tongue 2032 tip 2027");
    EXPECT_NEAR(std::stod(flash.substr(flash.find("alarm 3 ") + 8)), 6 - std::round(d), 0.01);
    // (the delta alarms count down in the end step, by the whole frame time)
    EXPECT_EQ(Text(lines, "flash over"), Num(std::ceil(6 / std::round(d))) + " hit_on_attack 0");
    EXPECT_EQ(Text(lines, "B2 tongue"), "2020");
    // The death: bar 0 from the next step, sound 230 once, the bar slides out.
    const std::string died = Text(lines, "died");
    ASSERT_NE(died, "missing");
    const double at = std::stod(died);
    EXPECT_EQ(at, std::stod(steps(84)) + 1);
    EXPECT_EQ(Text(lines, "after death"), "0 bar 0");
    const std::string sounds = Text(lines, "boss sounds");
    EXPECT_NE(sounds.find("230 14 -1 at " + Num(at + 1) + ";"), std::string::npos) << sounds;
    EXPECT_EQ(sounds.find("230"), sounds.rfind("230")) << sounds;
    EXPECT_EQ(Text(lines, "bar out at"), Num(at + std::stod(steps(20)) + 1));
    // The bar waits for the loading, then 20 steps.
    EXPECT_EQ(Text(lines, "bar hidden until"), "8");
    EXPECT_EQ(Text(lines, "bar in at"), Num(8 + std::stod(steps(20))));
}

TEST(SwampBoss, ItsStepFacesHurtsPushesFlashesAndKeepsItsBar) { ExpectStep(StepRun(false), 1); }

TEST(SwampBoss, ItsStepRunsByTheFrameTime) { ExpectStep(StepRun(true), kHalfRateDtr); }

}  // namespace bosses_swamp
