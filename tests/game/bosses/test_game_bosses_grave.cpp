// The graveyard boss in a running level, placed as the graveyard arena's
// layout places it: the mound crawling in and the emergence with the music,
// the idle wait and Alarm 0's gate, its creation by level and language, the
// step's touches, needles, hit reaction, life bar and pause, the animation
// ends that string its attack together, and the death held until Alarm 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/TranscriptFields.h"

namespace bosses_grave {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBoss = game::object::o_graveyard_boss;
constexpr int32_t kBump = game::object::o_graveyard_boss_bump;
constexpr int32_t kBumpShadow = game::object::o_graveyard_boss_bump_shadow;
constexpr int32_t kBone = game::object::o_graveyard_boss_bone;
constexpr double kArenaLayout = 7;
constexpr double kBossX = 272, kBossY = 192;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2

using gametest::Find;
using gametest::Make;
using gametest::First;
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
inline std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}
using gametest::Text;
using gametest::Number;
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
        if (seen.idle < 0 && Get(b, var::state) == game::row::GraveyardBossIdleState) {
            seen.idle = frame;
            seen.idleSprite = Get(b, var::sprite_index);
            seen.idleIndex = Get(b, var::image_index);
        }
        if (seen.attack < 0 && Get(b, var::state) == game::row::GraveyardBossAttackState) seen.attack = frame;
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
        run.harness.Report("sound 241 = " +
                           Sounds(seen.sounds, game::sound::snd_graveyard_boss_states_emerge, seen.arrived));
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

// ---------------------------------------------------------------------------
// Creation, the step and the animation ends

// A boss made by the test between frames, with what its creation left.
struct Made {
    double lives, full, points, level;
    std::string name, name2;
};

struct CreateCase {
    double level, mpLives, artefactLives, language;
    const char* expected;  // lives, full lives, points, level, life bar, the two names
};
// K 53 / 62 / 44 by level; "b" names the key of language 1.
constexpr CreateCase kCreateCases[] = {
    {1, 1, 1, 0,
     "boss_lives=53 boss_lives_full=53 enemy_points=159 boss_level=1 boss_life_bar=1"
     " show_name=Bone king|show_name2=Bone king"},
    {2, 1.5, 1, 1,
     "boss_lives=93 boss_lives_full=93 enemy_points=279 boss_level=2 boss_life_bar=1"
     " show_name=Bone king (b)|show_name2=Bone king"},
    {0, 1, 1.2, 0,
     "boss_lives=53 boss_lives_full=53 enemy_points=159 boss_level=0 boss_life_bar=1"
     " show_name=Bone king|show_name2=Bone king"},
    {3, 0.02, 1, 0,
     "boss_lives=1 boss_lives_full=1 enemy_points=3 boss_level=3 boss_life_bar=1"
     " show_name=Bone king|show_name2=Bone king"},
    {7, 0.5, 1, 1,
     "boss_lives=22 boss_lives_full=22 enemy_points=66 boss_level=7 boss_life_bar=1"
     " show_name=Bone king (b)|show_name2=Bone king"},
    {1, 1, 0.04, 0,
     "boss_lives=2 boss_lives_full=2 enemy_points=6 boss_level=1 boss_life_bar=1"
     " show_name=Bone king|show_name2=Bone king"},
    // No lives to scale the bar by: an empty bar, not a division by 0.
    {2, 0, 1, 0,
     "boss_lives=0 boss_lives_full=0 enemy_points=3 boss_level=2 boss_life_bar=0"
     " show_name=Bone king|show_name2=Bone king"},
};

// The animation end's cases: what the boss holds before, what it leaves.
struct EndCase {
    double state, sprite, died, bone, cycle, bones, lives, full, level;
    const char* expected;  // state sprite speed index | cycle hurtable | alarm 0 1 2 | start hit | emitted attack
                           // selected bones | sounds
};
constexpr double kOwnSprite = -1;  // the object's own sprite
// Sentinels before each case: speed 0.5, index 3, hurtable 0.5, alarms -7,
// start and hit 1, emitted 1, attack 0, selected 1.
constexpr EndCase kEndCases[] = {
    {681, kOwnSprite, 0, 0, 0, 3, 53, 53, 1, "682 2099 0.12 1|0 0.5|18 -7 -7|1 1|1 0 1 3|"},
    // The hit reaction's end: closing, throwing on, or waiting.
    {683, game::sprite::s_graveyard_boss_hit, 0, 0, 0, 3, 53, 53, 1,
     "683 2103 0.15 0|0 0|-7 -7 -7|0 0|1 0 1 3|251 p13;"},
    {683, game::sprite::s_graveyard_boss_hit, 1, 1, 1, 3, 53, 53, 1,
     "683 2103 0.15 0|0 0|-7 -7 -7|0 0|1 0 1 3|251 p13;"},
    {683, game::sprite::s_graveyard_boss_hit, 0, 1, 1, 2, 53, 53, 1, "683 2101 0.2 2|1 1|-7 -7 -7|0 0|0 0 1 2|"},
    {683, game::sprite::s_graveyard_boss_hit, 0, 0, 1, 0, 53, 53, 1, "683 2104 0.12 0|1 1|-7 -7 -7|0 0|1 0 1 0|"},
    {683, game::sprite::s_graveyard_boss_hit, 0, 1, 0, 0, 53, 53, 1, "683 2104 0.12 0|0 1|-7 -7 -7|0 0|1 0 1 0|"},
    // Set-up, throw, eat.
    {683, game::sprite::s_graveyard_boss_set_up, 0, 0, 0, 3, 53, 53, 1, "683 2100 0.5 3|1 1|-7 -7 -7|1 1|1 0 1 3|"},
    {683, game::sprite::s_graveyard_boss_throw, 0, 1, 1, 3, 53, 53, 1, "683 2104 0.12 0|1 0.5|-7 18 -7|1 1|1 0 1 3|"},
    {683, game::sprite::s_graveyard_boss_eat, 0, 0, 1, 3, 53, 53, 1,
     "683 2103 0.15 0|0 0|-7 -7 -7|1 1|1 0 1 3|251 p13;"},
    {683, game::sprite::s_graveyard_boss_eat, 0, 1, 1, 3, 53, 53, 1, "683 2104 0.12 0|1 0.5|-7 -7 -7|1 1|1 0 1 3|"},
    {683, game::sprite::s_graveyard_boss_eat, 1, 1, 1, 3, 53, 53, 1,
     "683 2103 0.15 0|0 0|-7 -7 -7|1 1|1 0 1 3|251 p13;"},
    // The close: death, or idle with the next throw's bones.
    {683, game::sprite::s_graveyard_boss_close, 1, 1, 0, 3, 0, 53, 1,
     "684 2105 0.15 0|0 0.5|-7 -7 -7|1 1|1 0 1 3|239 p15;"},
    {683, game::sprite::s_graveyard_boss_close, 0, 0, 0, 2, 53, 53, 1, "682 2099 0.12 0|0 0.5|r -7 -7|1 1|0 1 0 3|"},
    {683, game::sprite::s_graveyard_boss_close, 0, 0, 0, 2, 53, 53, 2, "682 2099 0.12 0|0 0.5|r -7 -7|1 1|0 1 0 4|"},
    {683, game::sprite::s_graveyard_boss_close, 0, 0, 0, 2, 23, 53, 1, "682 2099 0.12 0|0 0.5|r -7 -7|1 1|0 1 0 4|"},
    {683, game::sprite::s_graveyard_boss_close, 0, 0, 0, 2, 23, 53, 2, "682 2099 0.12 0|0 0.5|r -7 -7|1 1|0 1 0 5|"},
    {683, game::sprite::s_graveyard_boss_close, 0, 0, 0, 2, 24, 53, 1, "682 2099 0.12 0|0 0.5|r -7 -7|1 1|0 1 0 3|"},
    // Sprites the end leaves alone, idle, and the death held on frame 5.
    {683, game::sprite::s_graveyard_boss_wait, 0, 0, 0, 3, 53, 53, 1, "683 2104 0.5 3|0 0.5|-7 -7 -7|1 1|1 0 1 3|"},
    {683, game::sprite::s_graveyard_boss_roll, 0, 0, 0, 3, 53, 53, 1, "683 2107 0.5 3|0 0.5|-7 -7 -7|1 1|1 0 1 3|"},
    {682, game::sprite::s_graveyard_boss_idle, 0, 0, 0, 3, 53, 53, 1, "682 2099 0.5 3|0 0.5|-7 -7 -7|1 1|1 0 1 3|"},
    {684, game::sprite::s_graveyard_boss_death, 1, 0, 0, 3, 0, 53, 1, "684 2105 0 5|0 0.5|-7 -7 12|1 1|1 0 1 3|"},
};

// A hit asked of the combat rules.
struct Hit {
    int32_t frame;
    std::string text;
};

inline std::map<std::string, std::string> BossRun() {
    runstatetest::LevelRun run;
    run.level.players = 2;
    // The dying case comes last: the defeat destroys the boss.
    static constexpr int32_t kFrames = 150;
    static constexpr int32_t kLoadingTo = 6, kTouch = 8, kSpared = 10, kRoll = 12, kArtefact = 14, kNeedleHeld = 16,
                      kNeedle = 18, kNeedleAgain = 20, kHeart = 22, kPauseFrom = 24, kPauseTo = 26, kEnds = 28,
                      kDying = 110, kDyingPause = 116;
    struct Seen {
        CInstance* boss = nullptr;  // the arena's, compared only: the defeat destroys it
        double bossId = -1, heart = -1;
        std::vector<Hit> players, bosses;
        std::vector<Sound> sounds;
        std::vector<int32_t> alarm2;
        std::map<int32_t, double> barY, depth, sprite, startHit, alarmOn, ssF, ssAmp;
        std::map<int32_t, std::string> knock;
        std::string heartSeen = "none";
        int32_t appeared = -1, invisible = -1, needleOff = -1, held = -1, lastAlive = -1;
        double livesBefore = 0, livesAfter = 0, ownSprite = -1;
    };
    Seen seen;
    const auto frameNow = [&run] { return run.harness.FramesStarted() - 1; };
    run.harness.WatchScript(game::row::HitPlayer, [&seen, frameNow](CInstance*, CInstance*, int argc,
                                                                    ScriptValue** a) {
        std::string t;
        for (int i = 0; i < 9; ++i) {
            if (i == 6) t += TextArg(argc, a, i) + " ";
            else t += Num(Arg(argc, a, i)) + " ";
        }
        seen.players.push_back({frameNow(), t});
    });
    run.harness.WatchScript(game::row::HitBoss, [&seen, frameNow](CInstance*, CInstance*, int argc,
                                                                  ScriptValue** a) {
        seen.bosses.push_back({frameNow(), Num(Arg(argc, a, 0)) + " " + Num(Arg(argc, a, 1)) + " " + Num(Arg(argc, a, 2))});
    });
    run.harness.WatchScript(game::row::PlayNewSound, [&seen, frameNow](CInstance* self, CInstance*, int argc,
                                                                       ScriptValue** args) {
        if (self && self->objectIndex == kBoss) seen.sounds.push_back({Arg(argc, args, 0), Arg(argc, args, 1), frameNow()});
    });
    run.harness.WatchScript(game::row::PlaySound, [&seen, frameNow](CInstance* self, CInstance*, int argc,
                                                                    ScriptValue** args) {
        // The creation's mound sound: priority, loop and pitch in one.
        if (self && self->objectIndex == kBoss)
            seen.sounds.push_back({Arg(argc, args, 0), Arg(argc, args, 1) * 100 + Arg(argc, args, 2) * 10 +
                                                           Arg(argc, args, 3), frameNow()});
    });
    run.harness.WatchScript(game::row::GraveyardBossAlarm2, [&seen, frameNow](CInstance* self, CInstance*, int,
                                                                              ScriptValue**) {
        if (self == seen.boss) seen.alarm2.push_back(frameNow());
    });
    run.harness.WatchEvent(game::event::o_hearth_Step_0, [&seen](CInstance* self, CInstance*) {
        if (self->id == int32_t(seen.heart) && seen.heartSeen == "none")
            seen.heartSeen = Num(Get(self, var::spd)) + " " + Num(Get(self, var::dir));
    });
    run.setUp = [&run, &seen](int32_t, CInstance* c) {
        // The creations by level, multipliers and language, side by side far
        // from the players, each swept away with its companions once read.
        script::Value texts;
        script::ReadGlobal(var::lan_map.slot, *texts);
        script::Value r;
        script::Builtin(c, c, r, builtin::ds_map_replace, texts, "boss_name_1b", "Bone king (b)");
        for (size_t k = 0; k < std::size(kCreateCases); ++k) {
            const CreateCase& cc = kCreateCases[k];
            SetGlobal(var::current_boss_level, cc.level);
            SetGlobal(var::mp_enemies_lives, cc.mpLives);
            SetGlobal(var::artefact_mp_enemies_lives, cc.artefactLives);
            SetGlobal(var::lan_number, cc.language);
            SetGlobal(var::loop_number, 2);
            SetGlobal(var::world_number, 1);
            const double bx = 1000 + 100 * double(k), by = 600;
            CInstance* b = Find(Make(c, kBoss, bx, by));
            if (!b) continue;
            // The boss's own seeded generator: its next draw is the first of 10000 x 2 + 100 x 1.
            script::Value drawn, again;
            script::Script(b, b, drawn, game::row::irand, 1000000);
            script::Script(b, b, r, game::row::InitiateGenerator, 20100);
            script::Script(b, b, again, game::row::irand, 1000000);
            const std::string key = "create " + Num(double(k));
            const auto field = [b](const VariableRefEntry& v) { return gametest::Named(v, Value(b, v)); };
            using gametest::Fields;
            run.harness.Report(key + " = " +
                               Fields({field(var::boss_lives), field(var::boss_lives_full), field(var::enemy_points),
                                       field(var::boss_level), field(var::boss_life_bar)}) +
                               " " + Fields({field(var::show_name)}) + "|" + Fields({field(var::show_name2)}));
            run.harness.Report(key + " seed = " + std::string(drawn.Real() == again.Real() ? "same" : "differs"));
            CInstance* shadow = Find(Get(b, var::shadow));
            CInstance* bump = Find(Get(b, var::bump));
            CInstance* bumpShadow = Find(Get(b, var::bump_shadow));
            CInstance* sound = Find(Get(b, var::rolling_sound));
            const std::string made =
                Fields({field(var::state), field(var::delta_alarms), {"depth+y", Num(Get(b, var::depth) + by)},
                        {"boss_id-id", Num(GetGlobal(var::boss_id) - b->id)}, field(var::life_bar_y),
                        field(var::can_take_damage), field(var::can_crystal_hit), field(var::killed_by),
                        field(var::show_sprite), field(var::bones_count), field(var::roll_spd), field(var::attack),
                        field(var::attack_first_time), field(var::delta_image_speed)});
            run.harness.Report(key + " made = " + made);
            run.harness.Report(key + " shadow = " +
                               (shadow ? Num(Get(shadow, var::x) - bx) + " " + Num(Get(shadow, var::y) - by) : "none"));
            if (bump && bumpShadow) {
                const double mx = Get(bump, var::x), my = Get(bump, var::y);
                const double dir = script::BuiltinReal(c, c, builtin::point_direction, mx, my, bx, by);
                const bool placed = mx >= 180 && mx <= 370 && my >= 115 && my <= 125 && mx == std::round(mx) &&
                                    my == std::round(my);
                const double face = dir >= 90 && dir < 270 ? 1 : -1;
                run.harness.Report(key + " mound = " + std::string(placed ? "placed" : "misplaced") + " " +
                                   Fields({{"depth+y", Num(Get(bump, var::depth) + my)},
                                           {"delta_image_speed", Num(Get(bump, var::delta_image_speed))},
                                           {"bump_dir-dir", Num(Get(b, var::bump_dir) - dir)},
                                           {"image_xscale-face", Num(Get(bump, var::image_xscale) - face)},
                                           {"shadow_dx", Num(Get(bumpShadow, var::x) - mx)},
                                           {"shadow_dy", Num(Get(bumpShadow, var::y) - my)}}));
            }
            run.harness.Report(key + " rolling = " +
                               (sound ? Num(Get(sound, var::sound)) + " " + Num(Get(sound, var::loop)) : "none"));
            for (CInstance* i : {shadow, bump, bumpShadow, sound})
                if (i) DestroyAll(c, i->id);
            DestroyAll(c, b->id);
        }
        SetGlobal(var::current_boss_level, 1);
        SetGlobal(var::mp_enemies_lives, 1);
        SetGlobal(var::artefact_mp_enemies_lives, 1);
        SetGlobal(var::lan_number, 0);
        SetGlobal(var::mp_enemies_damage, 1.5);
        SetGlobal(var::free_enemies, 0);
        PlaceArena(c);
        seen.boss = First(kBoss);
        CInstance* g = seen.boss;
        if (!g) return;
        seen.bossId = double(g->id);
        seen.ownSprite = Get(g, var::sprite_index);
        DestroyAll(c, kBump);
        DestroyAll(c, kBumpShadow);
        Set(g, var::state, game::row::GraveyardBossIdleState);
        Set(g, var::sprite_index, game::sprite::s_graveyard_boss_idle);
        Set(g, var::delta_image_speed, 0.12);
        Set(c, var::loading, 1);
    };
    run.afterStep = [&seen](int32_t frame, CInstance*) {
        CInstance* g = Find(seen.bossId);
        if (!g) return;
        seen.lastAlive = frame;
        seen.barY[frame] = Get(g, var::life_bar_y);
        seen.depth[frame] = Get(g, var::depth);
        seen.sprite[frame] = Get(g, var::sprite_index);
        seen.startHit[frame] = Get(g, var::start_hit);
        seen.alarmOn[frame] = Get(g, var::damage_alarm_on);
        seen.ssF[frame] = GetGlobal(var::ss_f);
        seen.ssAmp[frame] = GetGlobal(var::ss_amp);
        if (frame == kNeedle) seen.livesAfter = Get(g, var::boss_lives);
        if (seen.appeared < 0 && Get(g, var::life_bar_appeared) == 1) seen.appeared = frame;
        if (seen.invisible < 0 && Get(g, var::life_bar_invisible) == 1) seen.invisible = frame;
        if (seen.needleOff < 0 && frame > kNeedle && Get(g, var::damage_alarm_on) == 0) seen.needleOff = frame;
        if (seen.held < 0 && frame >= kDying && Get(g, var::delta_image_speed) == 0) seen.held = frame;
    };
    // The reports, made in the last step whether or not the boss still stands.
    const auto Reports = [](runstatetest::LevelRun& run, Seen& seen, double self, CInstance* p0, CInstance* p1) {
        // The reports.
        std::string hits;
        for (const Hit& h : seen.players) hits += Num(h.frame - kTouch) + ": " + h.text + "; ";
        run.harness.Report("player hits = " + hits);
        std::string needles;
        for (const Hit& h : seen.bosses) needles += Num(h.frame - kTouch) + ": " + h.text + "; ";
        run.harness.Report("boss hits = " + needles);
        run.harness.Report("needle lives = " + Num(seen.livesBefore - seen.livesAfter));
        run.harness.Report("ids = " + Num(self) + " " + Num(double(p0->id)) + " " + Num(double(p1->id)) + " " +
                           Num(GetGlobal(var::boss_id)));
        run.harness.Report("bar = " + Num(seen.barY[kLoadingTo - 1]) + " appeared " + Num(seen.appeared - kLoadingTo + 1));
        run.harness.Report("needle timer = " + Num(seen.needleOff - kNeedle));
        run.harness.Report("hit reaction = " + Num(seen.sprite[kNeedleHeld]) + " " + Num(seen.startHit[kNeedleHeld]) +
                           " at pause " + Num(seen.sprite[kPauseTo - 1]) + " after " + Num(seen.sprite[kPauseTo]));
        std::string reactions;
        for (const Sound& s : seen.sounds)
            if (s.sound >= game::sound::snd_graveyard_boss_1 &&
                s.sound <= game::sound::snd_graveyard_boss_3) reactions += Num(s.frame - kTouch) + " p" +
                    Num(s.priority) + ";";
        run.harness.Report("reaction sounds = " + reactions);
        run.harness.Report("pause depth = " + Num(seen.depth[kPauseFrom - 1]) + " " + Num(seen.depth[kPauseTo - 1]) +
                           " " + Num(seen.depth[kPauseTo]) + " bar " +
                           Num(seen.barY[kPauseTo - 1] - seen.barY[kPauseFrom - 1]));
        run.harness.Report("heart = " + seen.heartSeen);
        run.harness.Report("dying held = " + Num(seen.held - kDying) + " alarm 2 " +
                           (seen.alarm2.empty() ? std::string("none") : Num(seen.alarm2[0] - seen.held)) + " times " +
                           Num(double(seen.alarm2.size())));
        std::string shakes;
        for (int32_t f = kDying; f < kDying + 10; ++f)
            shakes += (seen.ssF[f] == 0.2 && seen.ssAmp[f] >= 0.8 - 1e-9 && seen.ssAmp[f] <= 1 ? "1" : "0");
        run.harness.Report("dying shakes = " + shakes);
        run.harness.Report("bar out = " + (seen.invisible < 0 ? std::string("none") : Num(seen.invisible - kDying)) + " " + Num(seen.lastAlive - kDying) + " " + Num(std::round(seen.barY[seen.lastAlive] * 1000) / 1000));
        std::string sounds;
        for (const Sound& s : seen.sounds)
            if (s.frame <= run.enterFrame &&
                (s.sound == game::sound::snd_graveyard_boss_bump || s.sound == game::sound::snd_graveyard_boss_roll))
                sounds += Num(s.sound) + " " + Num(s.priority) + ";";
        run.harness.Report("create sounds = " + sounds);
    };
    run.beforeStep = [&run, &seen, Reports](int32_t frame, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        CInstance* p1 = run.PlayerIn(1);
        if (!p0 || !p1) return;
        const double self = seen.bossId;
        if (frame == kFrames - 1) Reports(run, seen, self, p0, p1);
        CInstance* g = Find(seen.bossId);
        if (!g) return;
        Set(c, var::loading, frame < kLoadingTo ? 1 : 0);
        SetGlobal(var::paused, frame >= kPauseFrom && frame < kPauseTo ? 1 : 0);
        // Both players alive and out of reach unless a case puts them by the boss.
        for (CInstance* p : {p0, p1}) {
            Set(p, var::player_lives, 5);
            Set(p, var::invincible, 0);
            Set(p, var::insta_death, 0);
            Set(p, var::knockoff, 0);
            Set(p, var::x, 2000);
            Set(p, var::y, 2000);
        }
        for (int32_t n = 0; n < 2; ++n) {
            SetGlobal(var::artefact_death, 0, n);
            SetGlobal(var::inv_needle, 0, n);
        }
        // Player 0 left of the boss, player 1 below it: pushes towards it at 0 and 90.
        const auto touch = [](CInstance* p, double dx, double dy) {
            Set(p, var::x, kBossX + dx);
            Set(p, var::y, kBossY + dy);
        };
        if (frame == kTouch || frame == kPauseFrom) touch(p0, -10, 0);
        if (frame == kPauseTo) touch(p0, -10, 8);  // the boss stands 8 px lower until the next frame
        if (frame == kSpared) {
            touch(p0, -10, 0);
            Set(p0, var::invincible, 1);
            touch(p1, 0, 10);
            Set(p1, var::insta_death, 1);
        }
        if (frame == kRoll) {
            // A roll already chosen, so the attack state rolls instead of choosing.
            Set(g, var::state, game::row::GraveyardBossAttackState);
            Set(g, var::attack_type, 1);
            Set(g, var::attack_type_selected, 1);
            touch(p0, -10, 0);
            touch(p1, 0, 10);
            Set(p1, var::invincible, 1);
        }
        if (frame == kRoll + 1) {
            // Back where it stood, idle: the roll moved it.
            Set(g, var::state, game::row::GraveyardBossIdleState);
            Set(g, var::attack_type, 0);
            Set(g, var::attack_type_selected, 0);
            Set(g, var::x, kBossX);
            Set(g, var::y, kBossY);
            Set(g, var::sprite_index, game::sprite::s_graveyard_boss_idle);
        }
        if (frame == kArtefact) {
            touch(p0, -10, 0);
            SetGlobal(var::artefact_death, 1, 0);
        }
        if (frame == kNeedleHeld || frame == kNeedle || frame == kNeedleAgain) {
            Set(g, var::can_take_damage, 1);
            Set(g, var::hit_on_attack, frame == kNeedleHeld ? 1 : 0);
            Set(g, var::start_hit, 0);
            Set(g, var::sprite_index, game::sprite::s_graveyard_boss_idle);
            touch(p0, -10, 0);
            touch(p1, 0, 10);
            Set(p0, var::invincible, 1);
            Set(p1, var::invincible, 1);
            SetGlobal(var::inv_needle, 2, 0);
            SetGlobal(var::inv_needle, 3, 1);
            if (frame == kNeedle) seen.livesBefore = Get(g, var::boss_lives);
        }
        if (frame == kHeart) seen.heart = Make(c, game::object::o_hearth, kBossX + 10, kBossY, -200);
        if (frame == kPauseFrom) {
            Set(g, var::y, 200);
            Set(g, var::hit_on_attack, 1);
            Set(g, var::start_hit, 0);
            Set(g, var::sprite_index, game::sprite::s_graveyard_boss_idle);
        }
        if (frame == kPauseTo + 1) {
            Set(g, var::y, kBossY);
            Set(g, var::hit_on_attack, 0);
            Set(g, var::start_hit, 0);
            Set(g, var::can_take_damage, 0);
        }
        if (frame == kEnds) {
            for (size_t k = 0; k < std::size(kEndCases); ++k) {
                const EndCase& e = kEndCases[k];
                double bone = -1;
                if (e.bone == 1) bone = Make(c, kBone, 5000, 5000);
                Set(g, var::state, e.state);
                Set(g, var::sprite_index, e.sprite == kOwnSprite ? seen.ownSprite : e.sprite);
                Set(g, var::delta_image_speed, 0.5);
                Set(g, var::image_index, 3);
                Set(g, var::boss_died, e.died);
                Set(g, var::attack_cycle, e.cycle);
                Set(g, var::bones_count, e.bones);
                Set(g, var::boss_lives, e.lives);
                Set(g, var::boss_lives_full, e.full);
                Set(g, var::boss_level, e.level);
                Set(g, var::can_take_damage, 0.5);
                for (int32_t a = 0; a < 3; ++a) Set(g, var::delta_alarm, -7, a);
                Set(g, var::start_hit, 1);
                Set(g, var::hit_on_attack, 1);
                Set(g, var::bone_emitted, 1);
                Set(g, var::attack, 0);
                Set(g, var::attack_type_selected, 1);
                const size_t soundsBefore = seen.sounds.size();
                script::Value r;
                script::Script(g, g, r, game::row::GraveyardBossEnd);
                std::string t = Num(Get(g, var::state)) + " " + Num(Get(g, var::sprite_index)) + " " +
                                Num(Get(g, var::delta_image_speed)) + " " + Num(Get(g, var::image_index)) + "|" +
                                Num(Get(g, var::attack_cycle)) + " " + Num(Get(g, var::can_take_damage)) + "|";
                const double a0 = Get(g, var::delta_alarm, 0);
                t += (e.state == 683 && e.sprite == game::sprite::s_graveyard_boss_close && e.died == 0
                          ? (a0 >= 18 && a0 <= 30 && a0 == std::round(a0) ? std::string("r") : Num(a0))
                          : Num(a0)) +
                     " " + Num(Get(g, var::delta_alarm, 1)) + " " + Num(Get(g, var::delta_alarm, 2)) + "|" +
                     Num(Get(g, var::start_hit)) + " " + Num(Get(g, var::hit_on_attack)) + "|" +
                     Num(Get(g, var::bone_emitted)) + " " + Num(Get(g, var::attack)) + " " +
                     Num(Get(g, var::attack_type_selected)) + " " + Num(Get(g, var::bones_count)) + "|";
                for (size_t s = soundsBefore; s < seen.sounds.size(); ++s)
                    t += Num(seen.sounds[s].sound) + " p" + Num(seen.sounds[s].priority) + ";";
                if (CInstance* b = Find(bone)) {
                    t += " bone " + Num(Get(b, var::destroy_now));
                    DestroyAll(c, bone);
                }
                run.harness.Report("end " + Num(double(k)) + " = " + t);
            }
            for (int32_t a = 0; a < 3; ++a) Set(g, var::delta_alarm, 0, a);
            Set(g, var::state, game::row::GraveyardBossIdleState);
            Set(g, var::sprite_index, game::sprite::s_graveyard_boss_idle);
            Set(g, var::boss_died, 0);
            Set(g, var::boss_lives, 53);
            Set(g, var::can_take_damage, 0);
            Set(g, var::start_hit, 0);
            Set(g, var::hit_on_attack, 0);
        }
        if (frame == kDying) {
            Set(g, var::state, game::row::GraveyardBossDieState);
            Set(g, var::sprite_index, game::sprite::s_graveyard_boss_death);
            Set(g, var::image_index, 5.7);
            Set(g, var::delta_image_speed, 0.15);
            Set(g, var::boss_died, 1);
            Set(g, var::boss_died_hit, 1);
            Set(g, var::start_hit, 1);
            Set(g, var::boss_lives, 0);
        }
        if (frame >= kDying) {
            SetGlobal(var::ss_amp, 0);
            SetGlobal(var::ss_f, 0);
        }
        SetGlobal(var::paused, (frame >= kPauseFrom && frame < kPauseTo) || frame == kDyingPause ? 1 : 0);
    };
    return controllerstep::Lines(run.Run(kFrames));
}

class GraveyardBoss : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lines_ = new std::map<std::string, std::string>(BossRun()); }
    static void TearDownTestSuite() {
        delete lines_;
        lines_ = nullptr;
    }
    static std::map<std::string, std::string>* lines_;
};
std::map<std::string, std::string>* GraveyardBoss::lines_ = nullptr;

TEST_F(GraveyardBoss, CreationSetsLivesPointsAndNamesByLevelMultipliersAndLanguage) {
    const auto& lines = *lines_;
    for (size_t k = 0; k < std::size(kCreateCases); ++k) {
        const std::string key = "create " + Num(double(k));
        EXPECT_EQ(Text(lines, key), kCreateCases[k].expected) << key;
        EXPECT_EQ(Text(lines, key + " seed"), "same") << key;
        EXPECT_EQ(Text(lines, key + " made"), "state=681 delta_alarms=3 depth+y=-4 boss_id-id=0"
                                              " life_bar_y=20 can_take_damage=0 can_crystal_hit=1"
                                              " killed_by=-1 show_sprite=3370 bones_count=3 roll_spd=4"
                                              " attack=1 attack_first_time=1 delta_image_speed=0") << key;
        EXPECT_EQ(Text(lines, key + " shadow"), "0 -3") << key;
        EXPECT_EQ(Text(lines, key + " mound"), "placed depth+y=0 delta_image_speed=0.2"
                                               " bump_dir-dir=0 image_xscale-face=0 shadow_dx=0 shadow_dy=1") << key;
        EXPECT_EQ(Text(lines, key + " rolling"), "255 1") << key;
    }
    // The mound's sound at once (priority 14, no loop, own pitch), the rolling sound made.
    std::string sounds;
    for (size_t k = 0; k < std::size(kCreateCases); ++k) sounds += "242 1399;255 14;";
    EXPECT_EQ(Text(lines, "create sounds"), sounds + "242 1399;255 14;");
}

TEST_F(GraveyardBoss, TouchesHurtPushOrKillPlayersAndTheRollHurtsTwice) {
    const auto& lines = *lines_;
    const std::vector<std::string> ids = Words(Text(lines, "ids"));
    ASSERT_EQ(ids.size(), 4u);
    const std::string &boss = ids[0], &p0 = ids[1], &p1 = ids[2];
    EXPECT_EQ(ids[3], boss);  // boss_id
    const auto hit = [&](int32_t frame, const std::string& player, const char* damage, const char* knock,
                         const char* dir) {
        return Num(frame) + ": " + player + " " + damage + " " + knock + " 0.1 " + dir + " " + boss + " Bone king 3370 " +
               boss + " ; ";
    };
    // Frame 0 the plain touch (1.5), 2 the spared and the doomed (999), 4 the
    // roll (2 x 1.5, knock 3; the invincible one untouched), 6 the death
    // artefact, 16 and 18 the touches around the pause (none while paused).
    EXPECT_EQ(Text(lines, "player hits"), hit(0, p0, "1.5", "2", "0") + hit(2, p1, "999", "2", "90") +
                                              hit(4, p0, "3", "3", "0") + hit(6, p0, "999", "2", "0") +
                                              hit(18, p0, "1.5", "2", "0"));
}

TEST_F(GraveyardBoss, NeedlesHurtOnlyAHurtableBossOncePerTimerAndNotWhileAHitIsPending) {
    const auto& lines = *lines_;
    const std::vector<std::string> ids = Words(Text(lines, "ids"));
    ASSERT_EQ(ids.size(), 4u);
    // One needle at frame 10, of the player visited first (player 1, needle
    // 3): the pending hit at 8 held both, and at 10 the first hit's timer
    // holds the second player's, as at 12 both again.
    EXPECT_EQ(Text(lines, "boss hits"), "10: " + ids[0] + " 3 " + ids[2] + "; ");
    EXPECT_EQ(Text(lines, "needle lives"), "3");
    // round(1.4 x 60) steps from the step after the needle, one to clear, and
    // the two paused steps on the way.
    EXPECT_EQ(Text(lines, "needle timer"), "87");
    // The pending hit starts the reaction at once, with one of its sounds.
    EXPECT_EQ(Text(lines, "hit reaction"), "2106 1 at pause 2099 after 2106");
    const std::string reactions = Text(lines, "reaction sounds");
    EXPECT_EQ(reactions, "8 p15;11 p15;18 p15;");
}

TEST_F(GraveyardBoss, TheBarSlidesInOverTwentyStepsAfterLoadingAndThePauseHoldsEverything) {
    const auto& lines = *lines_;
    // Held at 20 while loading, then one a step; two paused steps on the way.
    EXPECT_EQ(Text(lines, "bar"), "20 appeared 22");
    // Paused: the depth keeps the old y, the bar stands; then -y - 4 again.
    EXPECT_EQ(Text(lines, "pause depth"), "-196 -196 -204 bar 0");
    EXPECT_EQ(Text(lines, "heart"), "3 0");
}

TEST_F(GraveyardBoss, EachAnimationEndLeadsToTheNextAnimationOrState) {
    const auto& lines = *lines_;
    for (size_t k = 0; k < std::size(kEndCases); ++k) {
        std::string expected = kEndCases[k].expected;
        if (kEndCases[k].bone == 1)
            expected += kEndCases[k].state == 683 && kEndCases[k].sprite == game::sprite::s_graveyard_boss_close &&
                                kEndCases[k].died == 1
                            ? " bone 1"
                            : " bone 0";
        EXPECT_EQ(Text(lines, "end " + Num(double(k))), expected) << "case " << k;
    }
}

TEST_F(GraveyardBoss, TheDyingBossShakesStopsOnFrameFiveAndRunsTheDefeatOnce) {
    const auto& lines = *lines_;
    // From 5.7 the animation ends in the second step at 0.15; Alarm 2's 12
    // steps count from that step's end step, one paused step on the way.
    EXPECT_EQ(Text(lines, "dying held"), "2 alarm 2 12 times 1");
    // Renewed every step but the paused one.
    EXPECT_EQ(Text(lines, "dying shakes"), "1111110111");
    // The bar slides out one a step from 0, held in the paused step, until the
    // defeat takes the boss 14 steps after the death: before the 20 that would
    // hide it (the bar's hidden flag not yet set), where it last stood.
    EXPECT_EQ(Text(lines, "bar out"), "none 14 14");
}

}  // namespace bosses_grave
