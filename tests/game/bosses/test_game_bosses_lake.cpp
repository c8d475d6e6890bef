// The dried-out lake boss in a running level: its creation by strength and
// language; its fight from the circling through the dive, the mud's throws
// and burst to the charge and its death, at full and half frame rate and
// paused; the touch of the boss and of its mud; the throws and waits by the
// boss's lives; its charges against walls; the rewards of its defeat with
// the seeded loot; and the dead body's slide.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/runner/RunLoop.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace bosses_lake {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using gametest::Arg;
using gametest::Find;
using gametest::Make;
using gametest::Number;
using gametest::Text;
using script::Get;
using script::GetGlobal;
using script::GetOf;
using script::Set;
using script::SetGlobal;
using script::SetOf;

constexpr int32_t kBoss = game::object::o_driedoutlake_boss;
constexpr int32_t kShadow = game::object::o_driedoutlake_boss_shadow;
constexpr int32_t kMud = game::object::o_driedoutlake_boss_mud;
constexpr int32_t kDead = game::object::o_driedoutlake_boss_dead;
constexpr int32_t kPart = game::object::o_driedoutlake_boss_part;
constexpr int32_t kMudPart = game::object::o_mud_part;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kWall = game::object::o_swamp_wall_00;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2
constexpr double kCx = 272, kCy = 188;

// A number to three places: the steps' frame factor is 1.00002 at 60 frames a second.
inline std::string R(double v) { return Num(std::round(v * 1e3) / 1e3); }
inline std::string TextOf(CInstance* i, const VariableRefEntry& v) {
    script::Value value;
    script::Read(i, v.slot, *value);
    const char* text = value->GetStringText();
    return text ? std::string(text) : "not a text";
}
inline std::string TextArg(int argc, ScriptValue** args, int i) {
    const char* t = i < argc && args[i] ? args[i]->GetStringText() : nullptr;
    return t ? t : "-";
}
inline std::string Args(int argc, ScriptValue** args, std::initializer_list<int> which) {
    std::string s;
    for (int i : which) s += (s.empty() ? "" : " ") + Num(Arg(argc, args, i));
    return s;
}
inline bool Meets(CInstance* a, double x, double y, double object) {
    return script::Truth(script::BuiltinReal(a, a, builtin::place_meeting, x, y, object));
}
inline void Names(CInstance* c) {
    script::Value texts, r;
    script::ReadGlobal(var::lan_map.slot, *texts);
    script::Builtin(c, c, r, builtin::ds_map_replace, texts, "boss_name_3", "Mud thing");
    script::Builtin(c, c, r, builtin::ds_map_replace, texts, "boss_name_3b", "Mud thing (b)");
}
inline void Strength(double level, double lives, double artefactLives) {
    SetGlobal(var::current_boss_level, level);
    SetGlobal(var::mp_enemies_lives, lives);
    SetGlobal(var::artefact_mp_enemies_lives, artefactLives);
}
// The boss room's level generator, which names the kind of every enemy and
// door made.
inline void PlaceGenerator() {
    if (gametest::Count(game::object::o_LevelGenerator) != 0) return;
    if (CInstance* g = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, game::object::o_LevelGenerator)) {
        Set(g, var::map_number, 80);
        Set(g, var::enemy_type, 0);
        Set(g, var::d_type, 0);
    }
}
// The boss room's pool and boss, as the room layouts place them.
inline CInstance* MakeFight(CInstance* c, double& mudId) {
    PlaceGenerator();
    mudId = Make(c, kMud, 272, 186, 1);
    return Find(Make(c, kBoss, kCx, kCy, -kCy));
}

// ---------------------------------------------------------------------------
// Creation: lives by level and multipliers, points, names, the seed, the
// shadow, the first state and its alarm, the silent charge loop.

struct CreateCase {
    double level, mpLives, artefactLives, language;
    const char* expected;  // lives full points | show_name | show_name2
};
constexpr CreateCase kCreateCases[] = {
    {1, 1, 1, 0, "110 110 330|Mud thing|Mud thing"},
    {2, 1, 1, 0, "130 130 390|Mud thing|Mud thing"},
    {0, 1, 1, 0, "90 90 270|Mud thing|Mud thing"},
    {3, 1.5, 1, 1, "135 135 405|Mud thing (b)|Mud thing"},
    {2, 0.5, 1.5, 0, "98 98 294|Mud thing|Mud thing"},
    {1, 0.005, 1, 0, "1 1 3|Mud thing|Mud thing"},
    {1, 0.02, 1, 0, "2 2 6|Mud thing|Mud thing"},
};

TEST(BossesLake, CreationByStrengthAndLanguage) {
    runstatetest::LevelRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        Names(c);
        SetGlobal(var::loop_number, 1);
        SetGlobal(var::world_number, 3);
        for (size_t k = 0; k < std::size(kCreateCases); ++k) {
            const CreateCase& cc = kCreateCases[k];
            Strength(cc.level, cc.mpLives, cc.artefactLives);
            SetGlobal(var::lan_number, cc.language);
            const double bx = 1000 + 100 * double(k), by = 600;
            CInstance* b = Find(Make(c, kBoss, bx, by));
            const std::string key = "create " + Num(double(k));
            if (!b) {
                run.harness.Report(key + " = no boss");
                continue;
            }
            // The boss's own generator was seeded with 10000 x loop + 100 x world.
            script::Value drawn, again, r;
            script::Script(b, b, drawn, game::row::irand, 1000000);
            script::Script(b, b, r, game::row::InitiateGenerator, 10300);
            script::Script(b, b, again, game::row::irand, 1000000);
            run.harness.Report(key + " = " + Num(Get(b, var::boss_lives)) + " " + Num(Get(b, var::boss_lives_full)) +
                               " " + Num(Get(b, var::enemy_points)) + "|" + TextOf(b, var::show_name) + "|" +
                               TextOf(b, var::show_name2));
            run.harness.Report(key + " seed = " + (drawn.Real() == again.Real() ? "same" : "differs"));
            const double alarm = Get(b, var::delta_alarm, 0), dir = Get(b, var::dir);
            run.harness.Report(key + " alarm 0 = " + gametest::YesNo(gametest::Whole(alarm, 120, 180)));
            run.harness.Report(key + " dir = " + gametest::YesNo(gametest::Whole(dir, 0, 359)));
            CInstance* shadow = Find(Get(b, var::shadow));
            run.harness.Report(key + " shadow = " +
                               (shadow && shadow->objectIndex == kShadow
                                    ? Num(Get(shadow, var::x) - bx) + " " + Num(Get(shadow, var::y) - by) + " " +
                                          Num(Get(shadow, var::depth))
                                    : "none"));
            CInstance* sound = Find(Get(b, var::attack_loop_sound));
            run.harness.Report(key + " loop = " +
                               (sound ? Num(Get(sound, var::sound)) + " " + Num(Get(sound, var::loop)) + " " +
                                            Num(Get(sound, var::loop_volume))
                                      : "none"));
            run.harness.Report(
                key + " made = " + Num(Get(b, var::state)) + " " + Num(Get(b, var::delta_alarms)) + " " +
                Num(Get(b, var::depth) + by) + " " + Num(GetGlobal(var::boss_id) - b->id) + " " +
                Num(Get(b, var::sprite_index)) + " " + Num(Get(b, var::mask_index)) + " " +
                Num(Get(b, var::delta_image_speed)) + " " + Num(Get(b, var::attack_wait)) + " " +
                Num(Get(b, var::attacks)) + " " + Num(Get(b, var::spd_max)) + " " + Num(Get(b, var::center_x)) + " " +
                Num(Get(b, var::center_y)) + " " + Num(Get(b, var::can_take_damage)) + " " +
                Num(Get(b, var::life_bar_y)) + " " + Num(Get(b, var::boss_life_bar)) + " " +
                Num(Get(b, var::killed_by)) + " " + Num(Get(b, var::show_sprite)) + " " + Num(Get(b, var::boss_level)));
            if (shadow) gametest::Destroy(c, shadow->id);
            if (sound) gametest::Destroy(c, sound->id);
            gametest::Destroy(c, b->id);
        }
        SetGlobal(var::lan_number, 1);
        CInstance* mud = Find(Make(c, kMud, 272, 186, 1));
        if (mud)
            run.harness.Report("mud = " + Num(Get(mud, var::delta_alarms)) + " " + Num(Get(mud, var::attacks)) + " " +
                               Num(Get(mud, var::first_attack)) + " " + Num(Get(mud, var::cover_up)) + " " +
                               Num(Get(mud, var::can_attack)) + " " + Num(Get(mud, var::die)) + " " +
                               Num(Get(mud, var::delta_image_speed)) + " " + Num(Get(mud, var::show_sprite)) + "|" +
                               TextOf(mud, var::show_name) + "|" + TextOf(mud, var::show_name2));
    };
    const auto lines = controllerstep::Lines(run.Run(6));
    for (size_t k = 0; k < std::size(kCreateCases); ++k) {
        const std::string key = "create " + Num(double(k));
        SCOPED_TRACE(key);
        EXPECT_EQ(Text(lines, key), kCreateCases[k].expected);
        EXPECT_EQ(Text(lines, key + " seed"), "same");
        EXPECT_EQ(Text(lines, key + " alarm 0"), "yes");
        EXPECT_EQ(Text(lines, key + " dir"), "yes");
        EXPECT_EQ(Text(lines, key + " shadow"), "0 0 0");
        EXPECT_EQ(Text(lines, key + " loop"), "296 1 0");
        // First state, two alarms, depth -y, boss_id, idle look, small mask,
        // 0.2, wait 36, 6 charges, top speed 3, the centre, no damage, the bar.
        EXPECT_EQ(Text(lines, key + " made"),
                  "730 2 0 0 2201 2204 0.2 36 6 3 272 188 0 20 1 -1 3385 " + Num(kCreateCases[k].level));
    }
    EXPECT_EQ(Text(lines, "mud"), "2 3 1 1 1 0 0.2 3385|Mud thing (b)|Mud thing");
}

// ---------------------------------------------------------------------------
// The fight's timeline: circling, Alarm 0, the way to the centre, the dive
// and its splash, the mud's rise (music), throws, burst, the boss's rise,
// the wait and the first charges; then the killing hit, the body and the
// mud drying up. Marks are in frames since the boss was made.

struct Timeline {
    std::map<std::string, int32_t> at;
    std::string circle = "ok", paused = "ok", idleMove = "ok";
    int32_t music = 0, throws = 0, walkers = 0, debris = 0, splashParts = -1, mudAlarm = -1;
    double rowAlarm1 = -1;
    std::vector<std::string> hits, loot;
};

inline std::map<std::string, std::string> FightRun(bool halfSpeed, int32_t pauseFrom, int32_t pauseFor) {
    runstatetest::LevelRun run;
    // What the steps see of a frame (the alarms count down by the whole d).
    const double step = 60.0 * double(halfSpeed ? kHalfSpeedStep : 16667) / 1000000;
    if (halfSpeed) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    const int32_t frames = halfSpeed ? 280 : 530;
    Timeline seen;
    CInstance* boss = nullptr;
    double bossId = -1, mudId = -1, bodyId = -1;
    int32_t made = -1;
    const auto now = [&run, &made] { return run.harness.FramesStarted() - 1 - made; };
    const auto mark = [&seen, &now](const std::string& what) {
        if (!seen.at.count(what)) seen.at[what] = now();
    };
    run.harness.WatchScript(game::row::DriedOutLakeBossAlarm0, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self == boss) mark("boss alarm 0");
    });
    // The attack steps run until the first one that has moved the boss.
    int32_t attackSteps = 0, movedIn = -1;
    double ax = -1, ay = -1;
    run.harness.WatchScript(game::row::DriedOutLakeBossAttackState,
                            [&](CInstance* self, CInstance*, int, ScriptValue**) {
                                if (self != boss || movedIn >= 0) return;
                                const double x = Get(self, var::x), y = Get(self, var::y);
                                if (attackSteps > 0 && (x != ax || y != ay)) movedIn = attackSteps;
                                ++attackSteps;
                                ax = x;
                                ay = y;
                            });
    run.harness.WatchScript(game::row::DropLoot, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        seen.loot.push_back(Args(argc, args, {1, 3, 4, 5, 7}));
    });
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        seen.hits.push_back(Args(argc, args, {1, 2}));
    });
    run.setUp = [&](int32_t frame, CInstance* c) {
        Names(c);
        Strength(1, 1, 1);
        SetGlobal(var::mp_enemies_damage, 1);
        boss = MakeFight(c, mudId);
        made = frame;
        if (!boss) return;
        bossId = boss->id;
        // A fixed circling time, and the dive's way from a known angle.
        Set(boss, var::delta_alarm, 30, 0);
        Set(boss, var::dir, 90);
    };
    double lastDir = -1, lastX = 0, lastY = 0, lastMud = -1;
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (!boss || frame <= made) return;
        const bool pausing = frame >= pauseFrom && frame < pauseFrom + pauseFor;
        SetGlobal(var::paused, pausing ? 1 : 0);
        // The music player leaves the change asked for while a fade is under way.
        if (!seen.at.count("killing hit")) SetGlobal(var::music_fade_out, 1);
        CInstance* player = run.PlayerIn(0);
        if (player) {
            // Out of the fight's reach and never hurt: the timeline is the boss's own.
            runstatetest::AtRestInMoveState(player, 120, 100);
            Set(player, var::invincible, 1);
            Set(player, var::player_lives, 5);
        }
        CInstance* b = gametest::Live(bossId);
        CInstance* mud = gametest::Live(mudId);
        if (b) {
            const double state = Get(b, var::state), dir = Get(b, var::dir), x = Get(b, var::x), y = Get(b, var::y);
            const double sprite = Get(b, var::sprite_index);
            // What the previous frame did.
            if (frame > made + 1 && frame - 1 >= pauseFrom && frame - 1 < pauseFrom + pauseFor &&
                (x != lastX || y != lastY || dir != lastDir))
                seen.paused = "moved in frame " + Num(double(now() - 1));
            if (state == game::row::DriedOutLakeBossFirstState && frame > made + 1 && !pausing) {
                const double r = std::hypot(x - kCx, y - kCy);
                if (std::fabs(r - 20) > 1e-4) seen.circle = "off the circle by " + Num(r - 20);
            }
            if (state == game::row::DriedOutLakeBossFirstState && lastDir >= 0 &&
                !(frame - 1 >= pauseFrom && frame - 1 < pauseFrom + pauseFor) && frame > made + 2 &&
                std::fabs(std::fmod(dir - lastDir + 360, 360) - step) > 1e-4)
                seen.circle = "turned " + Num(dir - lastDir);
            if (state == game::row::DriedOutLakeBossIdleState && Get(b, var::idle_state) == 0 && seen.at.count("idle") &&
                !seen.at.count("dive")) {
                const double moved = std::hypot(x - lastX, y - lastY);
                if (std::fabs(moved - 2 * step) > 1e-3 && !(frame - 1 >= pauseFrom && frame - 1 < pauseFrom + pauseFor))
                    seen.idleMove = "moved " + Num(moved);
            }
            if (state == game::row::DriedOutLakeBossIdleState) mark("idle");
            if (sprite == game::sprite::s_driedoutlake_boss_common_dive) {
                mark("dive");
                if (x == kCx && y == kCy) mark("dive at centre");
            }
            if (sprite == game::sprite::s_driedoutlake_boss_common_dive &&
                Get(b, var::mask_index) == game::sprite::s_driedoutlake_boss_common_under_mask)
                mark("under");
            if (sprite == game::sprite::s_driedoutlake_boss_common_rise) mark("boss rises");
            if (state == game::row::DriedOutLakeBossAttackState) {
                mark("attack");
                if (Get(b, var::mask_index) == game::sprite::s_driedoutlake_boss_common_body_mask &&
                    Get(b, var::can_take_damage) == 1)
                    mark("attack hurtable");
            }
            if (state == game::row::DriedOutLakeBossAttackState && seen.at.count("attack") &&
                (x != lastX || y != lastY))
                mark("first move");
            // The killing hit a while into the charges, through the combat rules.
            if (seen.at.count("first move") && now() == seen.at["first move"] + 20 && player) {
                Set(b, var::boss_lives, 1);
                script::Value r;
                script::Script(player, player, r, game::row::HitBoss, bossId, 3, double(player->id));
                mark("killing hit");
            }
            lastDir = dir;
            lastX = x;
            lastY = y;
        } else if (seen.at.count("killing hit")) {
            mark("boss gone");
            CInstance* body = gametest::First(kDead);
            if (body && bodyId < 0) bodyId = body->id;
        }
        if (mud) {
            const double ms = Get(mud, var::sprite_index);
            if (Get(mud, var::cover) == 1 && Get(mud, var::cover_up) == 1) {
                mark("cover");
                if (seen.splashParts < 0) seen.splashParts = gametest::Count(kMudPart);
            }
            if (ms == game::sprite::s_driedoutlake_boss_common_mud_rise) {
                mark("mud rises");
                if (seen.mudAlarm < 0) {
                    seen.mudAlarm = int32_t(Get(mud, var::delta_alarm, 0));
                    // A fixed wait from here on (the shortest the hand-over
                    // draws), so the runs compare.
                    Set(mud, var::delta_alarm, 60, 0);
                }
            }
            if (ms == game::sprite::s_driedoutlake_boss_common_mud_throw &&
                lastMud != game::sprite::s_driedoutlake_boss_common_mud_throw) {
                ++seen.throws;
                mark("throw " + Num(double(seen.throws)));
            }
            if (ms == game::sprite::s_driedoutlake_boss_common_mud_wait &&
                lastMud == game::sprite::s_driedoutlake_boss_common_mud_throw &&
                Get(mud, var::delta_alarm, 0) > 0)
                Set(mud, var::delta_alarm, 12, 0);  // the next throw or the burst at a fixed wait
            if (ms == game::sprite::s_driedoutlake_boss_common_mud_burst) mark("burst");
            if (ms == game::sprite::s_driedoutlake_boss_mud_2 && seen.at.count("burst")) mark("puddle");
            if (seen.at.count("puddle") && Get(mud, var::cover) == 0) mark("cover off");
            if (ms == game::sprite::s_driedoutlake_boss_common_mud_dry) mark("drying");
            if (GetGlobal(var::change_music) == 1) {
                ++seen.music;
                mark("music");
                SetGlobal(var::change_music, 0);
            }
            if (seen.at.count("boss gone") && seen.rowAlarm1 < 0) seen.rowAlarm1 = Get(mud, var::delta_alarm, 1);
            lastMud = ms;
        } else if (seen.at.count("drying")) {
            mark("mud gone");
        }
        seen.walkers = std::max(seen.walkers, gametest::Count(kEnemy));
        seen.debris = std::max(seen.debris, gametest::Count(kPart));
        if (frame != frames - 1) return;
        for (const auto& [what, f] : seen.at) run.harness.Report("at " + what + " = " + Num(double(f)));
        run.harness.Report("circle = " + seen.circle);
        run.harness.Report("first move in attack step = " + Num(double(movedIn)));
        run.harness.Report("paused = " + seen.paused);
        run.harness.Report("idle move = " + seen.idleMove);
        run.harness.Report("music = " + Num(double(seen.music)));
        run.harness.Report("throws = " + Num(double(seen.throws)));
        run.harness.Report("walkers = " + Num(double(seen.walkers)));
        run.harness.Report("debris = " + gametest::YesNo(seen.debris >= 6));
        run.harness.Report("splash parts = " + Num(double(seen.splashParts)));
        run.harness.Report("mud alarm = " + gametest::YesNo(gametest::Whole(seen.mudAlarm, 60 - 2, 90)));
        run.harness.Report("mud dries in = " + Num(seen.rowAlarm1));
        run.harness.Report("hits = " + Num(double(seen.hits.size())));
        run.harness.Report("loot = " + (seen.loot.empty() ? std::string("none") : seen.loot[0]) + " x" +
                           Num(double(seen.loot.size())));
        CInstance* body = Find(bodyId);
        run.harness.Report("body = " + (body ? Num(Get(body, var::spd)) + " " + Num(Get(body, var::image_alpha))
                                             : std::string("none")));
        run.harness.Report("smoke = " + Num(double(gametest::Count(kSmoke))));
    };
    const std::string report = run.Run(frames);
    if (std::getenv("LAKE_DUMP")) std::printf("%s\n", report.c_str());
    return controllerstep::Lines(report);
}

inline void ExpectFight(const std::map<std::string, std::string>& lines, double d, int32_t shift) {
    const double step = 60.0 * (d == 2 ? double(kHalfSpeedStep) : 16667) / 1000000;
    SCOPED_TRACE("dtr " + Num(d) + " pause " + Num(double(shift)));
    auto at = [&lines](const std::string& what) { return Number(lines, "at " + what); };
    EXPECT_EQ(Text(lines, "circle"), "ok");
    EXPECT_EQ(Text(lines, "paused"), "ok");
    EXPECT_EQ(Text(lines, "idle move"), "ok");
    // Alarm 0 at the end of the 30 / d-th frame (the one the boss was made in
    // counts); the boss is idle from the next.
    EXPECT_EQ(at("boss alarm 0"), std::ceil(30 / d) - 1 + shift);
    EXPECT_EQ(at("idle"), at("boss alarm 0"));
    // From 20 px out at 2 px a step; the step that would reach it snaps to the centre.
    EXPECT_EQ(at("dive"), at("idle") + std::ceil(20 / (2 * step)));
    EXPECT_EQ(at("dive at centre"), at("dive"));
    // The splash once the dive passes frame 3 at 0.2 a step.
    EXPECT_EQ(at("cover"), at("dive") + std::ceil(3.0001 / (0.2 * d)));
    EXPECT_EQ(Number(lines, "splash parts"), 12);
    EXPECT_GT(at("under"), at("cover"));
    EXPECT_EQ(at("mud rises"), at("under"));
    EXPECT_EQ(Text(lines, "mud alarm"), "yes");
    EXPECT_EQ(Number(lines, "music"), 1);
    // Full lives: two throws, each of three walkers with one player at level 1.
    EXPECT_EQ(Number(lines, "throws"), 2);
    EXPECT_EQ(Number(lines, "walkers"), 6);
    EXPECT_EQ(Text(lines, "debris"), "yes");
    EXPECT_EQ(at("throw 1"), at("mud rises") + std::ceil(60 / d));
    EXPECT_GT(at("music"), at("mud rises"));
    EXPECT_LT(at("music"), at("throw 1"));
    EXPECT_GT(at("burst"), at("throw 2"));
    EXPECT_EQ(at("boss rises"), at("puddle"));
    // The cover shows fully at the burst's end and fades out by 0.1 a step.
    EXPECT_EQ(at("cover off"), at("puddle") + std::ceil((1 - 1e-5) / (0.1 * step)) - 1);
    EXPECT_GT(at("attack"), at("boss rises"));
    EXPECT_EQ(at("attack hurtable"), at("attack"));
    // The wait of 36: the set-up in the attack step that would take it to 0,
    // the first move in the next.
    EXPECT_EQ(Number(lines, "first move in attack step"), std::ceil(36 / step) + 1);
    // The killing hit: the next step leaves the body; the mud dries 1.2 s later.
    EXPECT_EQ(at("boss gone"), at("killing hit") + 1);
    EXPECT_EQ(Number(lines, "mud dries in"), 72 - d);
    EXPECT_EQ(at("drying"), at("boss gone") + std::ceil(72 / d) - 1);
    EXPECT_GT(at("mud gone"), at("drying"));
    EXPECT_EQ(Number(lines, "hits"), 0);
    // Level 1: keys 37.5, items and artefacts 100, abilities 100, speed 3.5.
    EXPECT_EQ(Text(lines, "loot"), "37.5 100 100 100 3.5 x1");
    EXPECT_EQ(Text(lines, "body"), "0 1");
    EXPECT_GE(Number(lines, "smoke"), 3);
}

TEST(BossesLake, FightAtFullRate) { ExpectFight(FightRun(false, -1, 0), 1, 0); }
TEST(BossesLake, FightAtHalfRate) { ExpectFight(FightRun(true, -1, 0), 2, 0); }
TEST(BossesLake, FightPausedWhileCircling) { ExpectFight(FightRun(false, 12, 7), 1, 7); }

// ---------------------------------------------------------------------------
// Touch: the boss above the mud hurts twice the enemies' damage (or 999 with
// the death artefact or insta_death) and only with its body mask; a needle
// hurts it once per cooldown; the mud hurts once the damage unless it is a
// puddle, which carries the player across instead.

struct TouchCase {
    const char* name;
    bool onMud;            // the player stands on the mud, else on the boss
    double mask;           // the boss's mask
    double mudSprite;      // the mud's sprite
    double die;            // the mud's die
    double invincible, artefactDeath, instaDeath, needle, canTakeDamage;
    double playerState;    // 0: the move state; else that state
    const char* expected;  // hits | boss hits | knock
    int32_t enemy = 0;     // an enemy on the boss (the player away): 1 ready, 2 already hit, 3 in its cooldown
};
constexpr TouchCase kTouchCases[] = {
    {"body", false, game::sprite::s_driedoutlake_boss_common_body_mask,
     game::sprite::s_driedoutlake_boss_common_mud_wait, 0, 0, 0, 0, 0, 0, 0, "3 3 0.1 boss Mud thing 3385 boss;|"},
    {"small mask", false, game::sprite::s_driedoutlake_boss_common_small_mask,
     game::sprite::s_driedoutlake_boss_common_mud_wait, 0, 0, 0, 0, 0, 0, 0, "|"},
    {"under mask", false, game::sprite::s_driedoutlake_boss_common_under_mask,
     game::sprite::s_driedoutlake_boss_common_mud_wait, 0, 0, 0, 0, 0, 0, 0, "|"},
    {"death artefact", false, game::sprite::s_driedoutlake_boss_common_body_mask,
     game::sprite::s_driedoutlake_boss_common_mud_wait, 0, 0, 1, 0, 0, 0, 0, "999 2 0.1 boss Mud thing 3385 boss;|"},
    {"insta death", false, game::sprite::s_driedoutlake_boss_common_body_mask,
     game::sprite::s_driedoutlake_boss_common_mud_wait, 0, 0, 0, 1, 0, 0, 0, "999 2 0.1 boss Mud thing 3385 boss;|"},
    {"invincible", false, game::sprite::s_driedoutlake_boss_common_body_mask,
     game::sprite::s_driedoutlake_boss_common_mud_wait, 0, 1, 0, 0, 0, 0, 0, "|"},
    {"not moving", false, game::sprite::s_driedoutlake_boss_common_body_mask,
     game::sprite::s_driedoutlake_boss_common_mud_wait, 0, 0, 0, 0, 0, 0, game::row::PlayerHitState, "|"},
    {"needle", false, game::sprite::s_driedoutlake_boss_common_body_mask,
     game::sprite::s_driedoutlake_boss_common_mud_wait, 0, 1, 0, 0, 4, 1, 0, "|4 player;"},
    {"needle, no damage", false, game::sprite::s_driedoutlake_boss_common_body_mask,
     game::sprite::s_driedoutlake_boss_common_mud_wait, 0, 1, 0, 0, 4, 0, 0, "|"},
    {"mud", true, game::sprite::s_driedoutlake_boss_common_under_mask,
     game::sprite::s_driedoutlake_boss_common_mud_wait, 0, 0, 0, 0, 0, 0, 0, "1.5 2 0.1 mud Mud thing 3385 boss;|"},
    {"mud lethal", true, game::sprite::s_driedoutlake_boss_common_under_mask,
     game::sprite::s_driedoutlake_boss_common_mud_throw, 0, 0, 1, 0, 0, 0, 0, "999 2 0.1 mud Mud thing 3385 boss;|"},
    {"mud invincible", true, game::sprite::s_driedoutlake_boss_common_under_mask,
     game::sprite::s_driedoutlake_boss_common_mud_rise, 0, 1, 0, 0, 0, 0, 0, "|push 2.5 0.1"},
    {"puddle", true, game::sprite::s_driedoutlake_boss_common_under_mask, game::sprite::s_driedoutlake_boss_mud_2, 0, 0,
     0, 0, 0, 0, 0, "|carry 2.5 0.1 1"},
    {"dried", true, game::sprite::s_driedoutlake_boss_common_under_mask,
     game::sprite::s_driedoutlake_boss_common_mud_dry, 1, 0, 0, 0, 0, 0, 0, "|"},
    {"enemy", false, game::sprite::s_driedoutlake_boss_common_body_mask,
     game::sprite::s_driedoutlake_boss_common_mud_wait, 0, 0, 0, 0, 0, 0, 0, "enemy 3 3 0.1 0 -1 295;|", 1},
    {"enemy, small mask", false, game::sprite::s_driedoutlake_boss_common_small_mask,
     game::sprite::s_driedoutlake_boss_common_mud_wait, 0, 0, 0, 0, 0, 0, 0, "|", 1},
    {"enemy already hit", false, game::sprite::s_driedoutlake_boss_common_body_mask,
     game::sprite::s_driedoutlake_boss_common_mud_wait, 0, 0, 0, 0, 0, 0, 0, "|", 2},
    {"enemy in its cooldown", false, game::sprite::s_driedoutlake_boss_common_body_mask,
     game::sprite::s_driedoutlake_boss_common_mud_wait, 0, 0, 0, 0, 0, 0, 0, "|", 3},
};

TEST(BossesLake, TouchOfTheBossAndTheMud) {
    runstatetest::LevelRun run;
    constexpr int32_t kFirst = 6;
    double bossId = -1, mudId = -1;
    std::string hits, bossHits;
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        const double hitter = Arg(argc, a, 5), source = Arg(argc, a, 8);
        hits += Args(argc, a, {1, 2, 3}) + " " + (hitter == bossId ? "boss" : hitter == mudId ? "mud" : Num(hitter)) +
                " " + TextArg(argc, a, 6) + " " + Num(Arg(argc, a, 7)) + " " + (source == bossId ? "boss" : Num(source)) +
                ";";
    });
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        hits += "enemy " + Args(argc, a, {1, 2, 3, 5, 6});
    });
    run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        if (self && self->objectIndex == kEnemy && Arg(argc, a, 0) == 295) hits += " 295;";
    });
    run.harness.WatchScript(game::row::HitBoss, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        const CInstance* p = run.PlayerIn(0);
        bossHits += Num(Arg(argc, a, 1)) + " " + (p && Arg(argc, a, 2) == p->id ? "player" : "?") + ";";
    });
    run.setUp = [&](int32_t, CInstance* c) {
        Names(c);
        Strength(1, 1, 1);
        SetGlobal(var::mp_enemies_damage, 1.5);
        CInstance* b = MakeFight(c, mudId);
        if (b) bossId = b->id;
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* b = gametest::Live(bossId);
        CInstance* mud = gametest::Live(mudId);
        CInstance* p = run.PlayerIn(0);
        const int32_t k = frame - kFirst;
        if (!b || !mud || !p || k < 0) return;
        const size_t done = size_t(k - 1);
        if (k >= 1 && done < std::size(kTouchCases)) {
            std::string knock;
            if (Get(p, var::knockoff) == 2.5) {
                const bool carried = Get(p, var::pull_away) == 1;
                knock = std::string(carried ? "carry " : "push ") + Num(Get(p, var::knockoff)) + " " +
                        Num(Get(p, var::knockoff_fade));
                // Carried straight across: away from the mud's origin, the way it stepped in.
                const double away =
                    script::BuiltinReal(p, p, builtin::point_direction, 272, 186, Get(p, var::x), Get(p, var::y));
                if (carried) knock += std::fabs(Get(p, var::knockoff_dir) - away) < 1e-6 ? " 1" : " 0";
            }
            run.harness.Report(std::string(kTouchCases[done].name) + " = " + hits + "|" + bossHits + knock);
        }
        hits.clear();
        bossHits.clear();
        if (size_t(k) >= std::size(kTouchCases)) return;
        const TouchCase& tc = kTouchCases[k];
        // The boss holds still in its wait; the mud stands where it was made.
        Set(b, var::state, game::row::DriedOutLakeBossAttackState);
        Set(b, var::attack_wait, 1000);
        Set(b, var::mask_index, tc.mask);
        Set(b, var::x, tc.onMud ? 420 : 200);
        Set(b, var::y, 150);
        Set(b, var::can_take_damage, tc.canTakeDamage);
        Set(b, var::damage_alarm_on, 0);
        Set(b, var::damage_alarm_start, 0);
        Set(b, var::damage_alarm_timer, 0);
        Set(b, var::boss_lives, 50);
        Set(b, var::hit_on_attack, 0);
        Set(b, var::start_hit, 1);  // no flash: the case looks at the touch alone
        Set(mud, var::sprite_index, tc.mudSprite);
        Set(mud, var::delta_image_speed, 0);
        Set(mud, var::die, tc.die);
        Set(mud, var::delta_alarm, -1, 0);
        // On the mud a little off its origin, so a carry has its own direction.
        runstatetest::AtRestInMoveState(p, tc.onMud ? 266 : tc.enemy ? 60 : 200, tc.onMud ? 184 : tc.enemy ? 60 : 150);
        gametest::DestroyAll(c, kEnemy);
        if (tc.enemy) {
            CInstance* e = Find(Make(c, kEnemy, 200, 150));
            if (!e) return;
            Set(e, var::enemy_lives, 5);
            Set(e, var::damage_alarm_on, tc.enemy == 3 ? 1 : 0);
            if (tc.enemy == 2) Set(e, var::state, game::row::EnemyHitState);
        }
        if (tc.playerState != 0) Set(p, var::state, tc.playerState);
        Set(p, var::player_lives, 5);
        Set(p, var::invincible, tc.invincible);
        Set(p, var::insta_death, tc.instaDeath);
        Set(p, var::knockoff, 0);
        Set(p, var::pull_away, 0);
        SetGlobal(var::artefact_death, tc.artefactDeath, 0);
        SetGlobal(var::inv_needle, tc.needle, 0);
    };
    const auto lines = controllerstep::Lines(run.Run(kFirst + int32_t(std::size(kTouchCases)) + 2));
    for (const TouchCase& tc : kTouchCases) EXPECT_EQ(Text(lines, tc.name), tc.expected) << tc.name;
}

// ---------------------------------------------------------------------------
// The mud's tables: walkers per throw by level and players (a throw throws
// once, however long it plays), throws per turn and the waits by the boss's
// lives band, and its Alarm 0 with and without the level's end.

struct WalkerCase {
    double level, players;
    const char* expected;  // the walker counts seen
};
constexpr WalkerCase kWalkerCases[] = {
    {1, 1, "3"}, {1, 2, "4 5"}, {2, 1, "4"}, {2, 2, "6"}, {0, 1, "2 3"}, {3, 2, "3 4"},
};
struct BandCase {
    double lives, full;
    double lo, hi;         // the wait before another throw, in steps
    const char* expected;  // throws | wait before the burst
};
constexpr BandCase kBandCases[] = {
    {100, 100, 42, 90, "2|150"}, {61, 100, 42, 90, "2|150"}, {60, 100, 30, 60, "2 3|96"},
    {31, 100, 30, 60, "2 3|96"}, {30, 100, 18, 36, "3|60"},  {1, 100, 18, 36, "3|60"},
};

inline std::string Set_(const std::set<double>& values) {
    std::string s;
    for (double v : values) s += (s.empty() ? "" : " ") + Num(v);
    return s;
}

TEST(BossesLake, MudThrowsAndWaits) {
    runstatetest::LevelRun run;
    run.level.players = 2;
    run.setUp = [&run](int32_t, CInstance* c) {
        Names(c);
        Strength(1, 1, 1);
        double mudId = -1;
        CInstance* b = MakeFight(c, mudId);
        CInstance* mud = Find(mudId);
        CInstance* p0 = run.PlayerIn(0);
        CInstance* p1 = run.PlayerIn(1);
        if (!b || !mud || !p0 || !p1) return run.harness.Report("made = no");
        CInstance* generator = gametest::First(game::object::o_LevelGenerator);
        if (generator) Set(generator, var::enemy_type, 3);
        Set(p0, var::x, 272);
        Set(p0, var::y, 100);
        Set(p1, var::x, 272);
        Set(p1, var::y, 100);
        Set(p0, var::player_lives, 3);
        Set(p1, var::player_lives, 3);
        script::Value r;
        // Walkers: the mud's own Step on the throw's third frame, twice.
        for (const WalkerCase& wc : kWalkerCases) {
            Set(b, var::boss_level, wc.level);
            SetGlobal(var::players, wc.players);
            std::set<double> counts;
            std::string again = "once", knock = "ok", debris = "ok";
            for (int32_t k = 0; k < 24; ++k) {
                gametest::DestroyAll(c, kEnemy);
                gametest::DestroyAll(c, kPart);
                Set(mud, var::sprite_index, game::sprite::s_driedoutlake_boss_common_mud_throw);
                Set(mud, var::image_index, 1.5);
                Set(mud, var::can_attack, 1);
                const double before = GetGlobal(var::enemies_count);
                script::Script(mud, mud, r, game::row::DriedOutLakeBossMud);
                const std::vector<int32_t> made = gameharness::LiveInstances(kEnemy);
                counts.insert(double(made.size()));
                if (GetGlobal(var::enemies_count) - before != double(made.size())) again = "miscounted";
                if (generator && Get(generator, var::enemy_type) != 18) knock = "kind " + Num(Get(generator, var::enemy_type));
                for (int32_t id : made) {
                    CInstance* e = InstanceHash::Find(id);
                    // Flung towards the target straight above (against the knock's
                    // direction), within 30 degrees.
                    const double kd = Get(e, var::knockoff_dir), kn = Get(e, var::knockoff);
                    if (!(kn >= 2 && kn <= 2.5) || Get(e, var::knockoff_fade) != 0.1 || kd < 240 || kd > 300)
                        knock = "knockoff " + Num(kn) + " dir " + Num(kd);
                }
                if (!made.empty() && Get(mud, var::last_knockoff) != Get(InstanceHash::Find(made.back()), var::knockoff))
                    knock = "last knockoff";
                const int32_t bits = gametest::Count(kPart);
                if (bits < 6 || bits > 8) debris = Num(double(bits));
                script::Script(mud, mud, r, game::row::DriedOutLakeBossMud);
                if (gametest::Count(kEnemy) != int32_t(made.size())) again = "twice";
            }
            run.harness.Report("walkers " + Num(wc.level) + " " + Num(wc.players) + " = " + Set_(counts) + " " +
                               again + " " + knock + " " + debris);
        }
        gametest::DestroyAll(c, kEnemy);
        SetGlobal(var::players, 2);
        // Throws per turn and the waits, from the ends of the rise and of a throw.
        for (const BandCase& bc : kBandCases) {
            Set(b, var::boss_lives, bc.lives);
            Set(b, var::boss_lives_full, bc.full);
            std::set<double> throws;
            double lo = 1e9, hi = -1, last = -1;
            std::string whole = "";
            for (int32_t k = 0; k < 40; ++k) {
                Set(mud, var::sprite_index, game::sprite::s_driedoutlake_boss_common_mud_rise);
                script::Script(mud, mud, r, game::row::DriedOutLakeBossMudEnd);
                throws.insert(Get(mud, var::attacks));
                Set(mud, var::sprite_index, game::sprite::s_driedoutlake_boss_common_mud_throw);
                Set(mud, var::attacks, 1);
                script::Script(mud, mud, r, game::row::DriedOutLakeBossMudEnd);
                const double wait = Get(mud, var::delta_alarm, 0);
                if (!gametest::Whole(wait)) whole = " fractional";
                lo = std::min(lo, wait);
                hi = std::max(hi, wait);
                Set(mud, var::sprite_index, game::sprite::s_driedoutlake_boss_common_mud_throw);
                Set(mud, var::attacks, 0);
                script::Script(mud, mud, r, game::row::DriedOutLakeBossMudEnd);
                last = Get(mud, var::delta_alarm, 0);
            }
            const std::string spread = lo >= bc.lo && hi <= bc.hi && hi > lo ? "within" : Num(lo) + " " + Num(hi);
            run.harness.Report("band " + Num(bc.lives) + " = " + Set_(throws) + "|" + spread + "|" + Num(last) + whole + " " + Num(Get(mud, var::sprite_index)) + " " +
                               Num(Get(mud, var::delta_image_speed)));
        }
        // Alarm 0: a throw while throws are left, the burst after; nothing once the level is over.
        for (const double left : {2.0, 0.0, -1.0}) {
            SetGlobal(var::levelend, left < 0 ? 1 : 0);
            Set(mud, var::sprite_index, game::sprite::s_driedoutlake_boss_common_mud_wait);
            Set(mud, var::can_attack, 0);
            Set(mud, var::attacks, left < 0 ? 1 : left);
            script::Script(mud, mud, r, game::row::DriedOutLakeBossMudAlarm0);
            run.harness.Report("alarm 0 " + Num(left) + " = " + Num(Get(mud, var::sprite_index)) + " " +
                               Num(Get(mud, var::image_index)) + " " + Num(Get(mud, var::delta_image_speed)) + " " +
                               Num(Get(mud, var::attacks)) + " " + Num(Get(mud, var::can_attack)));
        }
        SetGlobal(var::levelend, 0);
    };
    const auto lines = controllerstep::Lines(run.Run(5));
    for (const WalkerCase& wc : kWalkerCases)
        EXPECT_EQ(Text(lines, "walkers " + Num(wc.level) + " " + Num(wc.players)),
                  std::string(wc.expected) + " once ok ok");
    for (const BandCase& bc : kBandCases)
        EXPECT_EQ(Text(lines, "band " + Num(bc.lives)),
                  std::string(bc.expected).replace(std::string(bc.expected).find('|'), 1, "|within|") + " 2188 0.08");
    EXPECT_EQ(Text(lines, "alarm 0 2"), "2186 0 0.15 1 1");
    EXPECT_EQ(Text(lines, "alarm 0 0"), "2187 0 0.15 0 1");
    EXPECT_EQ(Text(lines, "alarm 0 -1"), "2188 0 0.15 1 0");
}

// ---------------------------------------------------------------------------
// Charges: one step of the attack state at a wall ahead (creep, bounce
// towards the pool), while running free and while braking; the next charge
// set up when one is done, and the cycle's end.

// A fight of the weakest boss for the charge cases, named; the boss's id, or -1.
inline double MakeChargeFight(CInstance* c) {
    Names(c);
    Strength(1, 1, 1);
    double mudId = -1;
    CInstance* b = MakeFight(c, mudId);
    return b ? b->id : -1;
}

struct ChargeCase {
    const char* name;
    double spd, sprite, slowDown, attacks, targetLives;
    bool wall;
    const char* expected;
};
constexpr ChargeCase kChargeCases[] = {
    // state sprite spd slow attacks | creep | aim | sound
    {"wall at top speed", 3, game::sprite::s_driedoutlake_boss_common_attack, 0, 5, 3, true,
     "732 2195 0.25 0 5|crept|pool|1"},
    {"wall when slow", 1, game::sprite::s_driedoutlake_boss_common_attack2, 0, 5, 3, true,
     "732 2195 0.25 0 5|crept|pool|0"},
    {"running", 1, game::sprite::s_driedoutlake_boss_common_attack2, 0, 5, 3, false,
     "732 2195 1.15 0 5|moved 1|kept|0"},
    {"top speed", 2.9, game::sprite::s_driedoutlake_boss_common_attack2, 0, 5, 3, false,
     "732 2194 3 0 5|moved 2.9|kept|0"},
    {"braking", 2, game::sprite::s_driedoutlake_boss_common_attack, 1, 5, 3, false, "732 2194 1.8 1 5|moved 2|kept|0"},
    {"braking to a stop", 0.3, game::sprite::s_driedoutlake_boss_common_attack, 1, 5, 3, false,
     "732 2195 0.1 0 4|moved 0.3|player|1"},
    {"braking into a wall", 2, game::sprite::s_driedoutlake_boss_common_attack, 1, 5, 3, true,
     "732 2195 0.1 0 4|crept|player|1"},
    {"last charge done", 0.3, game::sprite::s_driedoutlake_boss_common_attack, 1, 0, 3, false,
     "731 2201 0.3 1 0|moved 0.3|centre|1"},
    {"target without lives", 0.3, game::sprite::s_driedoutlake_boss_common_attack, 1, 5, 0, false,
     "731 2201 0.1 0 0|moved 0.3|centre|1"},
};

TEST(BossesLake, ChargesAndWalls) {
    runstatetest::LevelRun run;
    constexpr int32_t kFirst = 6;
    constexpr double kBx = 150, kBy = 188, kPx = 150, kPy = 60;
    double bossId = -1, wallId = -1;
    int32_t sounds = 0;
    struct Before {
        double x = 0, y = 0;
    } before;
    run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        const double s = Arg(argc, a, 0);
        if (self && self->id == bossId && s >= 284 && s <= 286 && Arg(argc, a, 1) == 15) ++sounds;
    });
    run.setUp = [&](int32_t, CInstance* c) {
        bossId = MakeChargeFight(c);
        wallId = Make(c, kWall, -500, -500);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* b = gametest::Live(bossId);
        CInstance* wall = gametest::Live(wallId);
        CInstance* p = run.PlayerIn(0);
        const int32_t k = frame - kFirst;
        if (!b || !wall || !p || k < 0) return;
        if (k >= 1 && size_t(k - 1) < std::size(kChargeCases)) {
            const ChargeCase& cc = kChargeCases[size_t(k - 1)];
            const double x = Get(b, var::x), y = Get(b, var::y), dir = Get(b, var::dir);
            std::string creep = "moved " + R(std::hypot(x - before.x, y - before.y));
            if (cc.wall) {
                // Up to the wall within a tenth of the step, not into it.
                const double tenth = cc.spd / 10 + 1e-9;
                creep = !Meets(b, x, y, wallId) && Meets(b, x + tenth, y, wallId) ? "crept" : "stopped short at " + Num(x);
            }
            const double toPool = script::BuiltinReal(b, b, builtin::point_direction, x, y, kCx, kCy + 10);
            const double toCentre = script::BuiltinReal(b, b, builtin::point_direction, x, y, kCx, kCy);
            const double toPlayer = script::BuiltinReal(b, b, builtin::point_direction, x, y, kPx, kPy + 5);
            const double dist = Get(b, var::dist);
            const double run0 = std::hypot(kPx - x, kPy + 5 - y);
            std::string aim = "kept";
            if (std::fabs(dir - toPool) < 1e-6 && gametest::Whole(dist, 30, 50)) aim = "pool";
            if (std::fabs(dir - toPlayer) < 1e-6 && dist - run0 >= 10 - 1e-6 && dist - run0 <= 20 + 1e-6) aim = "player";
            if (std::fabs(dir - toCentre) < 1e-6 && Get(b, var::state) == game::row::DriedOutLakeBossIdleState)
                aim = "centre";
            if (aim == "kept" && dir != 0) aim = "turned to " + Num(dir);
            if ((aim == "pool" || aim == "player") && (Get(b, var::start_x) != x || Get(b, var::start_y) != y))
                aim += " from elsewhere";
            run.harness.Report(std::string(cc.name) + " = " + Num(Get(b, var::state)) + " " +
                               Num(Get(b, var::sprite_index)) + " " + R(Get(b, var::spd)) + " " +
                               Num(Get(b, var::slow_down)) + " " + Num(Get(b, var::attacks)) + "|" + creep + "|" + aim +
                               "|" + Num(double(sounds)));
        }
        sounds = 0;
        if (size_t(k) >= std::size(kChargeCases)) return;
        const ChargeCase& cc = kChargeCases[size_t(k)];
        runstatetest::AtRestInMoveState(p, kPx, kPy);
        Set(p, var::invincible, 1);
        Set(p, var::player_lives, cc.targetLives);
        Set(b, var::state, game::row::DriedOutLakeBossAttackState);
        Set(b, var::attack_wait, 0);
        Set(b, var::x, kBx);
        Set(b, var::y, kBy);
        Set(b, var::start_x, kBx);
        Set(b, var::start_y, kBy);
        Set(b, var::dir, 0);
        Set(b, var::dist, cc.slowDown == 1 ? 0 : 200);
        Set(b, var::spd, cc.spd);
        Set(b, var::spd_max, 3);
        Set(b, var::sprite_index, cc.sprite);
        Set(b, var::image_index, 0);
        Set(b, var::slow_down, cc.slowDown);
        Set(b, var::attacks, cc.attacks);
        Set(b, var::mask_index, game::sprite::s_driedoutlake_boss_common_body_mask);
        Set(b, var::start_hit, 1);
        before = {kBx, kBy};
        Set(wall, var::x, -500);
        if (!cc.wall) return;
        // The wall just past where this step would end.
        for (double off = 0; off < 80; off += 0.05) {
            Set(wall, var::x, kBx + off);
            Set(wall, var::y, kBy - 8);
            if (!Meets(b, kBx, kBy, wallId) && Meets(b, kBx + cc.spd, kBy, wallId)) break;
        }
    };
    const auto lines = controllerstep::Lines(run.Run(kFirst + int32_t(std::size(kChargeCases)) + 2));
    for (const ChargeCase& cc : kChargeCases) EXPECT_EQ(Text(lines, cc.name), cc.expected) << cc.name;
}

// A charge into the arena's door that ends with the boss's box on the door's
// edge at (303.5, 119.95), so close that its bounce towards the pool meets
// the door again at once and cannot creep. The charge ends there and the
// cycle goes on: the boss does not stand at the door for good.
TEST(BossesLake, AChargeWhoseBounceMeetsTheDoorAgainEnds) {
    runstatetest::LevelRun run;
    constexpr int32_t kFirst = 6, kSteps = 300;
    constexpr double kBx = 303.5, kBy = 119.95;
    double bossId = -1, doorId = -1;
    int32_t stood = 0;
    bool moved = false;
    run.setUp = [&](int32_t, CInstance* c) {
        bossId = MakeChargeFight(c);
        doorId = Make(c, game::object::o_door, -500, -500);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* b = gametest::Live(bossId);
        CInstance* door = gametest::Live(doorId);
        CInstance* p = run.PlayerIn(0);
        if (!b || !door || !p) return;
        runstatetest::AtRestInMoveState(p, 150, 60);
        Set(p, var::invincible, 1);
        const double back = script::BuiltinReal(b, b, builtin::point_direction, kBx, kBy, kCx, kCy + 10);
        const double ux = std::cos(back * M_PI / 180), uy = -std::sin(back * M_PI / 180);
        if (frame == kFirst) {
            Set(b, var::state, game::row::DriedOutLakeBossAttackState);
            Set(b, var::attack_wait, 0);
            Set(b, var::mask_index, game::sprite::s_driedoutlake_boss_common_body_mask);
            Set(b, var::x, kBx);
            Set(b, var::y, kBy);
            Set(b, var::start_hit, 1);
            // The door where the boss's box only just stops short of it and a
            // hundredth of a pixel's move back towards the pool meets it.
            bool placed = false;
            for (double dy = -16; dy <= 40 && !placed; dy += 0.25)
                for (double dx = -48; dx <= 16 && !placed; dx += 0.25) {
                    Set(door, var::x, kBx + dx);
                    Set(door, var::y, kBy + dy);
                    placed = !Meets(b, kBx, kBy, doorId) && Meets(b, kBx + ux * 0.01, kBy + uy * 0.01, doorId);
                }
            // Charging into it, two more charges of the cycle still to come.
            Set(b, var::start_x, kBx - ux * 40);
            Set(b, var::start_y, kBy - uy * 40);
            Set(b, var::dir, back);
            Set(b, var::dist, 200);
            Set(b, var::spd, 3);
            Set(b, var::spd_max, 3);
            Set(b, var::slow_down, 0);
            Set(b, var::attacks, 2);
            run.harness.Report(std::string("on the edge = ") + (Meets(b, kBx, kBy, doorId) ? "in" : "out") + " " +
                               (Meets(b, kBx + ux * 0.1, kBy + uy * 0.1, doorId) ? "meets" : "clear"));
            return;
        }
        if (frame <= kFirst) return;
        if (!moved && std::fabs(Get(b, var::x) - kBx) < 1e-3 && std::fabs(Get(b, var::y) - kBy) < 1e-3) ++stood;
        else moved = true;
        if (frame == kFirst + kSteps)
            run.harness.Report("stood = " + std::to_string(stood) + " state " + Num(Get(b, var::state)));
    };
    const auto lines = controllerstep::Lines(run.Run(kFirst + kSteps + 1));
    EXPECT_EQ(Text(lines, "on the edge"), "out meets");
    const std::string stoodText = Text(lines, "stood");
    ASSERT_FALSE(stoodText.empty());
    // Each charge left ends where it starts, then the boss circles again.
    EXPECT_LT(std::stoi(stoodText), 10) << stoodText;
    EXPECT_NE(stoodText.find("state " + Num(game::row::DriedOutLakeBossIdleState)), std::string::npos) << stoodText;
}

// ---------------------------------------------------------------------------
// The defeat through the real HitBoss and the boss's Step: the body's
// facing and way, the boss and its shadow gone, the loop silenced, the mud's
// end, the rewards and the loot from the boss's seeded generator (the same
// draws in every case, as each boss seeds its own), the kill in the boss
// log, the daily score, the unlock queued each time, the achievement.

inline double g_steam = 0;
inline std::vector<std::string> g_achievements;
inline void SteamUp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(g_steam); }
inline void Achieve(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0);
    if (argc > 0 && args[0].GetStringText()) g_achievements.push_back(args[0].GetStringText());
}

// How many times the slacker hero is queued for unlocking.
inline double Slackers(CInstance* c) {
    const double list = GetGlobal(var::unlock_now);
    const double n = script::BuiltinReal(c, c, builtin::ds_list_size, list);
    double count = 0;
    for (double i = 0; i < n; ++i) {
        script::Value entry;
        script::Builtin(c, c, entry, builtin::ds_list_find_value, list, i);
        const char* t = entry->GetStringText();
        if (t && std::string(t) == "slacker") ++count;
    }
    return count;
}

struct DefeatCase {
    const char* name;
    int32_t killer;  // 0: the player; -1 none; -2 an instance gone by the defeat
    double level, run, buckets, unhurt, dir, steam;
    const char* expected;  // body | loot | daily | kills unlocks | ace icons | achievements
};
constexpr DefeatCase kDefeatCases[] = {
    {"player", 0, 1, 2, 0, 0, 180, 0, "270 1|L1 37.5 100 100 100 3.5 -1|760|1 1|0 0|"},
    {"no killer", -1, 1, 2, 0, 0, 0, 0, "0 -1|L1 37.5 100 100 100 3.5 -1|100|1 2|0 0|"},
    {"killer gone", -2, 1, 2, 0, 0, 180, 0, "0 1|L1 37.5 100 100 100 3.5 -1|100|1 3|0 0|"},
    {"flawless with buckets", 0, 2, 0, 2, 1, 0, 1, "270 -1|L2 45 200 200 100 3.5 -1|100|1 4|1 1|ach_ace ach_mud_thing "},
    {"flawless without buckets", -1, 0, 0, 0, 1, 0, 0, "0 -1|L0 30 100 100 100 3.5 -1|100|1 5|1 0|"},
};

TEST(BossesLake, DefeatAndRewards) {
    runstatetest::LevelRun run;
    run.harness.beforeFirstRoom = [] {
        controllerstep::Replace("steam_initialised", SteamUp);
        controllerstep::Replace("steam_set_achievement", Achieve);
    };
    constexpr int32_t kFirst = 6, kEach = 3;
    constexpr double kBx = 272, kBy = 188;
    struct Seen {
        double bossId = -1, mudId = -1, shadowId = -1, loopId = -1, kills = 0, unlocks = 0;
        std::vector<std::string> loot, sounds;
        std::map<double, std::string> draws;  // level -> coin and heart chances over L
        int32_t ace = 0, icons = 0;
        bool on = false;
    } seen;
    run.harness.WatchScript(game::row::DropLoot, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        const double dx = Arg(argc, a, 8) - kBx, dy = Arg(argc, a, 9) - kBy;
        const bool near = gametest::Whole(dx, -2, 2) && gametest::Whole(dy, -2, 2);
        seen.loot.push_back(Args(argc, a, {1, 3, 4, 5}) + (near ? "" : " far " + Num(dx) + " " + Num(dy)) + " " +
                            Args(argc, a, {7, 10}));
        seen.draws[0] = Num(Arg(argc, a, 0)) + " " + Num(Arg(argc, a, 2));
    });
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        if (seen.on) seen.sounds.push_back("play " + Args(argc, a, {0, 1, 2, 3}));
    });
    run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        if (seen.on && self && self->id == seen.bossId) seen.sounds.push_back("new " + Args(argc, a, {1, 2}));
    });
    run.harness.WatchScript(game::row::AchievementSetAce, [&](CInstance*, CInstance*, int, ScriptValue**) { ++seen.ace; });
    run.harness.WatchScript(game::row::SendToItemsEffect, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        if (Arg(argc, a, 1) == 2650) ++seen.icons;
    });
    std::vector<std::string> coins;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - kFirst) / kEach, phase = (frame - kFirst) % kEach;
        if (frame < kFirst || size_t(k) >= std::size(kDefeatCases)) return;
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (phase == 2) {
            // One step after the killing hit.
            const DefeatCase& dc = kDefeatCases[size_t(k)];
            seen.on = false;
            CInstance* body = gametest::First(kDead);
            const double dailyScore = GetOf(kMainController, var::daily_score);
            const double kills = GetOf(kMainController, var::col_boss, script::Element(1, 3));
            const double slackers = Slackers(c);
            std::string achievements;
            for (const std::string& a : g_achievements) achievements += a + " ";
            const std::string n = dc.name;
            run.harness.Report(n + " = " +
                               (body ? Num(Get(body, var::dir)) + " " + Num(Get(body, var::image_xscale))
                                     : std::string("no body")) +
                               "|L" + Num(dc.level) + " " + (seen.loot.empty() ? "no loot" : seen.loot[0]) + "|" +
                               Num(dailyScore) + "|" + Num(kills - seen.kills) + " " + Num(slackers - seen.unlocks) +
                               "|" + Num(double(seen.ace)) + " " + Num(double(seen.icons)) + "|" + achievements);
            std::string sounds;
            for (const std::string& s : seen.sounds) sounds += s + "; ";
            run.harness.Report(n + " sounds = " + sounds);
            run.harness.Report(n + " gone = " + gametest::YesNo(!gametest::Alive(seen.bossId)) + " " +
                               gametest::YesNo(!gametest::Alive(seen.shadowId)) + " " +
                               (gametest::Alive(seen.loopId) ? Num(GetOf(int32_t(seen.loopId), var::loop_volume)) : "-") +
                               " " + Num(GetGlobal(var::music_fade_out)) + " " +
                               (gametest::Alive(seen.mudId) ? Num(GetOf(int32_t(seen.mudId), var::delta_alarm, 1)) : "-"));
            if (!seen.loot.empty()) run.harness.Report(n + " draws = " + seen.draws[0]);
            run.harness.Report(n + " loot calls = " + Num(double(seen.loot.size())));
            seen.kills = kills;
        }
        const DefeatCase& dc = kDefeatCases[size_t(k)];
        if (phase == 0) {
            for (int32_t object : {kBoss, kMud, kShadow, kDead, kPart, kMudPart, kSmoke}) gametest::DestroyAll(c, object);
            Names(c);
            Strength(dc.level, 1, 1);
            SetGlobal(var::loop_number, 1);
            SetGlobal(var::world_number, 3);
            CInstance* b = MakeFight(c, seen.mudId);
            if (!b) return;
            seen.bossId = b->id;
            seen.shadowId = Get(b, var::shadow);
            seen.loopId = Get(b, var::attack_loop_sound);
            // The boss holds still in its wait, facing by its way, out of reach.
            Set(b, var::state, game::row::DriedOutLakeBossAttackState);
            Set(b, var::attack_wait, 1000);
            Set(b, var::mask_index, game::sprite::s_driedoutlake_boss_common_under_mask);
            Set(b, var::dir, dc.dir);
            Set(b, var::x, kBx);
            Set(b, var::y, kBy);
            SetOf(int32_t(seen.loopId), var::loop_volume, 1);
            SetGlobal(var::music_fade_out, 0);
            runstatetest::AtRestInMoveState(p, kBx, 100);
            Set(p, var::no_damage_with_boss, dc.unhurt);
            Set(p, var::player_lives, 1);
            Set(p, var::story_id, 0);
            SetGlobal(var::inv_ruby, 0, 0);
            SetGlobal(var::inv_bucket, dc.buckets);
            SetGlobal(var::run, dc.run);
            SetGlobal(var::drm_free, 0);
            g_steam = dc.steam;
            g_achievements.clear();
            SetOf(kMainController, var::daily_score, 100);
            SetOf(kMainController, var::daily_mp, 2, 0);
            if (k == 0)
                for (int32_t row = 0; row < 4; ++row)
                    for (int32_t column = 0; column < 6; ++column) Set(c, var::col_boss, 3, script::Element(row, column));
            if (k == 0) {
                seen.kills = GetOf(kMainController, var::col_boss, script::Element(1, 3));
                seen.unlocks = Slackers(c);
            }
            seen.loot.clear();
            seen.sounds.clear();
            seen.ace = seen.icons = 0;
            return;
        }
        if (phase != 1) return;
        CInstance* b = gametest::Live(seen.bossId);
        if (!b) return;
        // The killing hit through the combat rules, from the player or from a thing soon gone.
        double killer = -1;
        if (dc.killer == 0) killer = p->id;
        if (dc.killer == -2) killer = Make(c, kPart, 0, 0);
        Set(b, var::boss_lives, 2);
        script::Value r;
        script::Script(c, c, r, game::row::HitBoss, seen.bossId, 5, killer);
        if (dc.killer == -2) gametest::Destroy(c, killer);
        seen.on = true;
    };
    const auto lines = controllerstep::Lines(run.Run(kFirst + kEach * int32_t(std::size(kDefeatCases)) + 2));
    std::string draws;
    for (const DefeatCase& dc : kDefeatCases) {
        const std::string n = dc.name;
        SCOPED_TRACE(n);
        EXPECT_EQ(Text(lines, n), dc.expected);
        // The defeat sound, then the hit sound.
        EXPECT_EQ(Text(lines, n + " sounds"), "play 290 15 0 -1; new 15 -1; ");
        // The boss and its shadow gone, the loop silent, the music told to
        // fade, the mud drying in 72 steps (one counted already).
        EXPECT_EQ(Text(lines, n + " gone"), "yes yes 0 1 71");
        EXPECT_EQ(Text(lines, n + " loot calls"), "1");
        // Every boss seeds its generator alike: the same coin and heart draws at every level.
        const std::string d = Text(lines, n + " draws");
        const double coins = std::stod(d.substr(0, d.find(' '))), hearts = std::stod(d.substr(d.find(' ') + 1));
        const double l = 1 + 0.25 * dc.level;
        EXPECT_TRUE(gametest::Whole(coins / l, 20, 500) && gametest::Whole(hearts / l, 50, 200)) << d;
        const std::string unscaled = Num(std::round(coins / l)) + " " + Num(std::round(hearts / l));
        if (draws.empty()) draws = unscaled;
        EXPECT_EQ(unscaled, draws);
    }
}

// ---------------------------------------------------------------------------
// The dead body: still on its first step, then 30 moves from 3 down by 0.1
// (46.5 px) with a puff every 8 px; against a wall a bounce that keeps 70 %
// of its speed without moving; at rest on frame 1, see-through over loot.

TEST(BossesLake, DeadBodySlidesBouncesAndRests) {
    runstatetest::LevelRun run;
    constexpr int32_t kFirst = 6, kFrames = 200;
    double freeId = -1, wallBodyId = -1, wallId = -1, itemId = -1;
    std::vector<double> xs, bounce;
    int32_t restFrame = -1;
    std::string alpha;
    std::set<int32_t> puffs;
    const auto make = [&](CInstance* c) {
        freeId = Make(c, kDead, 100, 60);
        wallBodyId = Make(c, kDead, 100, 220);
        CInstance* wb = Find(wallBodyId);
        wallId = Make(c, kWall, -500, -500);
        CInstance* wall = Find(wallId);
        if (!wb || !wall) return;
        // A wall right past the second body's first move.
        for (double off = 0; off < 80; off += 0.05) {
            Set(wall, var::x, 100 + off);
            Set(wall, var::y, 212);
            if (!Meets(wb, 100, 220, wallId) && Meets(wb, 103, 220, wallId)) break;
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == kFirst) make(c);
        CInstance* body = Find(freeId);
        CInstance* wb = Find(wallBodyId);
        if (!body || !wb || frame <= kFirst) return;
        // The free body's puffs, by where they start.
        for (int32_t id : gameharness::LiveInstances(kSmoke))
            if (Get(InstanceHash::Find(id), var::y) < 140) puffs.insert(id);
        xs.push_back(Get(body, var::x));
        if (bounce.size() < 3) {
            bounce.push_back(Get(wb, var::x));
            bounce.push_back(Get(wb, var::spd));
        }
        // At rest: the animation over and the slide too, so nothing made here is run into.
        if (restFrame < 0 && Get(body, var::delta_image_speed) == 0 && Get(body, var::spd) == 0) {
            restFrame = frame;
            alpha += Num(Get(body, var::image_index)) + " " + Num(Get(body, var::image_alpha));
            itemId = Make(c, game::object::o_valuable_items, Get(body, var::x) + 4, Get(body, var::y) - 3);
        }
        if (restFrame >= 0 && frame == restFrame + 2) {
            alpha += " " + R(Get(body, var::image_alpha));
            Set(Find(itemId), var::x, Get(body, var::x) + 30);
        }
        if (restFrame >= 0 && frame == restFrame + 4) {
            alpha += " " + R(Get(body, var::image_alpha));
            itemId = Make(c, game::object::o_acid_puddle, Get(body, var::x) + 3, Get(body, var::y) - 3);
        }
        if (restFrame >= 0 && frame == restFrame + 6) {
            alpha += " " + R(Get(body, var::image_alpha));
            gametest::Destroy(c, itemId);
            // A door whose middle is at the body: measured from its corner 15 px left and 12 px up.
            PlaceGenerator();
            itemId = Make(c, game::object::o_door, Get(body, var::x) - 15, Get(body, var::y) - 12);
            Set(Find(itemId), var::hidden, 1);
        }
        if (restFrame >= 0 && frame == restFrame + 8) {
            alpha += " " + R(Get(body, var::image_alpha));
            Set(Find(itemId), var::hidden, 0);
        }
        if (restFrame >= 0 && frame == restFrame + 10) alpha += " " + R(Get(body, var::image_alpha));
        if (frame != kFrames - 1) return;
        // The model of the slide: 3, 2.9, ... 0.1 px, a puff at 8 px or more from the last.
        std::string path = "ok";
        double x = 100, spd = 3, lastSmoke = 100;
        int32_t modelPuffs = 0;
        for (size_t k = 0; k < xs.size(); ++k) {
            if (k >= 1 && spd > 0) {
                x += spd;
                spd = spd - 0.1 > 1e-5 ? spd - 0.1 : 0;
                if (x - lastSmoke >= 8 - 1e-9) {
                    ++modelPuffs;
                    lastSmoke = x;
                }
            }
            if (std::fabs(xs[k] - x) > 0.01 && path == "ok") path = "step " + Num(double(k)) + " at " + Num(xs[k]);
        }
        run.harness.Report("path = " + path);
        run.harness.Report("travelled = " + Num(std::round((xs.back() - 100) * 100) / 100));
        run.harness.Report("puffs = " + Num(double(puffs.size())) + " of " + Num(double(modelPuffs)));
        run.harness.Report("bounce = " + Num(bounce[0] - 100) + " " + Num(bounce[1]) + " " + Num(bounce[2] - 100) + " " +
                           Num(std::round(bounce[3] * 1000) / 1000));
        run.harness.Report("rest = " + alpha);
    };
    const auto lines = controllerstep::Lines(run.Run(kFrames));
    EXPECT_EQ(Text(lines, "path"), "ok");
    EXPECT_EQ(Text(lines, "travelled"), "46.5");
    const std::string made = Text(lines, "puffs");
    EXPECT_EQ(made.substr(0, made.find(' ')), made.substr(made.rfind(' ') + 1)) << made;
    EXPECT_NE(made.substr(0, 1), "0");
    // After its first step (not moved), after the bounce (not moved, 70 % of 3).
    EXPECT_EQ(Text(lines, "bounce"), "0 3 0 2.1");
    // Frame 1 at rest; solid, see-through over the loot, solid once it is
    // away, see-through over acid, solid by a hidden door, see-through once it shows.
    EXPECT_EQ(Text(lines, "rest"), "1 1 0.4 1 0.4 1 0.4");
}

// ---------------------------------------------------------------------------
// Nobody to aim at: with no player left, a charge and a throw take the
// boss's or the mud's own place for the target's, without an error, and the
// cycle ends at the next charge's set-up.

TEST(BossesLake, NoPlayerToAimAt) {
    runstatetest::LevelRun run;
    constexpr int32_t kFirst = 6;
    double bossId = -1, mudId = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == kFirst) {
            gametest::DestroyAll(c, game::object::o_Player);
            for (const VariableRefEntry* v : {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id})
                Set(c, *v, -1);
            Names(c);
            Strength(1, 1, 1);
            CInstance* b = MakeFight(c, mudId);
            CInstance* mud = Find(mudId);
            if (!b || !mud) return;
            bossId = b->id;
            Set(b, var::state, game::row::DriedOutLakeBossAttackState);
            Set(b, var::attack_wait, 0.5);
            Set(b, var::x, 200);
            Set(b, var::y, 150);
            Set(mud, var::sprite_index, game::sprite::s_driedoutlake_boss_common_mud_throw);
            Set(mud, var::image_index, 1.5);
            Set(mud, var::delta_image_speed, 0);
            Set(mud, var::can_attack, 1);
        }
        CInstance* b = gametest::Live(bossId);
        if (!b || frame <= kFirst) return;
        if (frame == kFirst + 1) {
            std::string flung = "ok";
            for (int32_t id : gameharness::LiveInstances(kEnemy)) {
                const double kd = Get(InstanceHash::Find(id), var::knockoff_dir);
                if (kd < 150 || kd > 210) flung = Num(kd);
            }
            run.harness.Report("throw = " + Num(double(gametest::Count(kEnemy))) + " " + flung);
            run.harness.Report("charge = " + Num(Get(b, var::dir)) + " " +
                               gametest::YesNo(gametest::Whole(Get(b, var::dist) - 5, 10, 20)) + " " +
                               Num(Get(b, var::attack_dest)));
            // The charge at its own place is done at once: the next set-up finds nobody.
            Set(b, var::dist, 0);
            Set(b, var::spd, 0.2);
            Set(b, var::slow_down, 1);
        }
        if (frame == kFirst + 2)
            run.harness.Report("next = " + Num(Get(b, var::state)) + " " + Num(Get(b, var::attacks)));
    };
    const auto lines = controllerstep::Lines(run.Run(kFirst + 4));
    // Three walkers at level 1, flung towards the mud's own place (direction 0).
    EXPECT_EQ(Text(lines, "throw"), "3 ok");
    EXPECT_EQ(Text(lines, "charge"), "270 yes -4");
    EXPECT_EQ(Text(lines, "next"), Num(game::row::DriedOutLakeBossIdleState) + " 0");
}

// ---------------------------------------------------------------------------
// The hit flash: a hit the boss survives swaps its looks for their flash
// forms for a tenth of a second (a look outside the three stays, the set
// still swaps), with a hit sound; the killing hit during a flash waits for
// the flash's end, then the defeat runs.

TEST(BossesLake, HitFlashAndTheLastHitDuringIt) {
    runstatetest::LevelRun run;
    constexpr int32_t kFirst = 6;
    double bossId = -1;
    std::vector<std::string> log;
    int32_t hitSounds = 0, barIn = -1;
    double barAt19 = -1;
    run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        const double s = Arg(argc, a, 0);
        if (self && self->id == bossId && s >= 291 && s <= 293 && Arg(argc, a, 1) == 15) ++hitSounds;
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = frame - kFirst;
        if (k == 0) {
            Names(c);
            Strength(1, 1, 1);
            double mudId = -1;
            CInstance* b = MakeFight(c, mudId);
            if (!b) return;
            bossId = b->id;
            Set(b, var::state, game::row::DriedOutLakeBossAttackState);
            Set(b, var::attack_wait, 1000);
            Set(b, var::sprite_index, game::sprite::s_driedoutlake_boss_common_attack2);
            Set(b, var::x, 200);
            Set(b, var::y, 150);
        }
        CInstance* b = gametest::Live(bossId);
        CInstance* p = run.PlayerIn(0);
        if (k < 1 || !p) return;
        // The bar slides in over 20 steps from the boss's first.
        if (b && barIn < 0 && Get(b, var::life_bar_appeared) == 1) barIn = k;
        if (b && k == 19) barAt19 = Get(b, var::life_bar_y);
        script::Value r;
        const auto hit = [&] { script::Script(c, c, r, game::row::HitBoss, bossId, 1, double(p->id)); };
        const auto look = [&] {
            return b ? Num(Get(b, var::sprite_index)) + " " + Num(Get(b, var::idle)) + " " + Num(Get(b, var::attack)) +
                           " " + Num(Get(b, var::attack2)) + " " + Num(Get(b, var::start_hit)) + " " +
                           Num(double(hitSounds))
                     : std::string("gone");
        };
        if (k == 1) hit();
        if (k >= 2 && k <= 9) log.push_back(look());
        // A hit on the dive: the look stays, the set swaps.
        if (k == 10) {
            Set(b, var::sprite_index, game::sprite::s_driedoutlake_boss_common_dive);
            Set(b, var::delta_image_speed, 0);
            hit();
        }
        if (k == 11) log.push_back(look());
        // The killing hit two steps into a flash.
        if (k == 19) Set(b, var::sprite_index, game::sprite::s_driedoutlake_boss_common_attack2);
        if (k == 20) hit();
        if (k == 22) {
            Set(b, var::boss_lives, 1);
            hit();
        }
        if (k >= 23 && k <= 29) log.push_back(look() + (gametest::First(kDead) ? " body" : ""));
        if (k == 30) {
            std::string all;
            for (const std::string& l : log) all += l + "; ";
            run.harness.Report("flash = " + all);
            run.harness.Report("bar = " + Num(double(barIn)) + " " + gametest::YesNo(barAt19 > 0 && barAt19 < 1.01));
        }
    };
    const auto lines = controllerstep::Lines(run.Run(kFirst + 32));
    // The flash from the hit's step for 6 steps (0.1 s): Alarm 1 ends it in
    // the End Step of the sixth.
    const std::string flash = "2199 2197 2198 2199 1 1; ";
    const std::string back = "2195 2201 2194 2195 0 1; ";
    const std::string again = "2199 2197 2198 2199 1 3; ";
    EXPECT_EQ(Text(lines, "flash"),
              flash + flash + flash + flash + flash + back + back + back +  // the survived hit
                  "2200 2197 2198 2199 1 2; " +                            // on the dive
                  again + again + again +                                  // the killing hit waits
                  "2195 2201 2194 2195 0 3; gone body; gone body; gone body; ");
    EXPECT_EQ(Text(lines, "bar"), "20 yes");
}

// ---------------------------------------------------------------------------
// The needle: a player holding one who stands on the hurtable boss hurts it
// once, then not again until the cooldown of 1.4 s (84 steps) has run out.

TEST(BossesLake, NeedleCooldown) {
    runstatetest::LevelRun run;
    constexpr int32_t kFirst = 6;
    double bossId = -1;
    std::vector<int32_t> hits;
    run.harness.WatchScript(game::row::HitBoss, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        if (Arg(argc, a, 0) == bossId && Arg(argc, a, 1) == 4) hits.push_back(run.harness.FramesStarted());
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == kFirst) {
            Names(c);
            Strength(1, 1, 1);
            double mudId = -1;
            CInstance* b = MakeFight(c, mudId);
            if (!b) return;
            bossId = b->id;
            Set(b, var::state, game::row::DriedOutLakeBossAttackState);
            Set(b, var::attack_wait, 1000);
            Set(b, var::mask_index, game::sprite::s_driedoutlake_boss_common_body_mask);
            Set(b, var::can_take_damage, 1);
            Set(b, var::delta_alarm, -1, 0);  // no end of the circling to come
            Set(b, var::x, 200);
            Set(b, var::y, 150);
            SetGlobal(var::inv_needle, 4, 0);
        }
        CInstance* b = gametest::Live(bossId);
        CInstance* p = run.PlayerIn(0);
        if (!b || !p || frame < kFirst) return;
        Set(b, var::start_hit, 1);  // no flash: only the needle is looked at
        runstatetest::AtRestInMoveState(p, 200, 150);
        Set(p, var::invincible, 1);
        Set(p, var::player_lives, 3);
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame != kFirst + 200) return;
        std::string gaps;
        for (size_t k = 1; k < hits.size(); ++k) gaps += Num(double(hits[k] - hits[k - 1])) + " ";
        run.harness.Report("needle = " + Num(double(hits.size())) + " " + gaps);
        run.harness.Report("needle at = " + Num(double(hits.empty() ? -1 : hits[0])) + " " + Num(double(frame)));
    };
    const auto lines = controllerstep::Lines(run.Run(kFirst + 202));
    // Hits in the first step and every 85th after: 84 steps of cooldown, then the touch again.
    EXPECT_EQ(Text(lines, "needle"), "3 85 85 ") << Text(lines, "needle at");
}

}  // namespace bosses_lake
