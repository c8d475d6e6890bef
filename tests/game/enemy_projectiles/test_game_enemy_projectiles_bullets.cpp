// Enemy projectiles: the straight bullets. Each bullet is a row of what the
// game should show of it (speed, sounds, effects, what it wakes); one set of
// scenes runs every row in a running level: the Create's values, the flight
// at each frame time, walls, shields, breakables, statues and doors, players
// in every state, overlapping players, a wall and a player at once, the hit's
// arguments and the pause. Golden runs follow the bullets with a range or
// parts, and real enemies fire their own bullets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/GameMediaRefs.h"
#include "engine/code/BuiltinTable.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace enemy_projectiles_bullets {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kWall = game::object::o_dungeon_wall_00;       // 16 x 16 right and down of its origin
constexpr int32_t kProp = game::object::o_dungeon_wood;       // a breakable, 16 x 16 right and down of its origin
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kShield = game::object::o_ability_shield;
constexpr double kSquare = game::sprite::s_dungeon_wall_00;     // a mask for the maskless objects
constexpr double kMoveState = game::row::PlayerMoveState;
constexpr double kAbilityState = game::row::PlayerAbilityState, kHitState = game::row::PlayerHitState,
                 kDieState = game::row::PlayerDieState, kWinState = game::row::PlayerWinState;

// How a bullet's sprite takes its flight in the first unpaused step.
enum class First { kNothing, kTurnsAndFlies, kOnlyTurns };
// How its wall effect is turned.
enum class Angle { kAsMade, kDir, kBack };

// A bullet as the game should show it.
struct Kind {
    const char* name;
    int32_t object, stepEvent, wallEffect;
    double spd;
    std::vector<double> wallSounds;
    double hitSound;
    First first;
    double turn;          // the sprite's angle is dir + turn
    double ahead;         // the wall effect this far along the flight
    Angle angle;
    double effectSpeed;
    bool effectAtZero;    // the wall effect at depth 0
    double depthOffset;   // depth -y - offset
    bool statues;         // wakes statues in area 1
    bool parts;           // flies in parts of 2 px; a wall in a part spares the player
    bool backWrapped;     // the hit points (dir + 180) mod 360, else dir + 180
    std::string created;  // the Create's values, as Created() lists them
    // A range: its end's effect and speed, its sound, and whether the range
    // is tested before the step takes its depth.
    double range = 0;
    int32_t rangeEffect = -1;
    double rangeSpeed = 0, rangeSound = -1;
    bool rangeBeforeDepth = false;
};

const Kind kTurnip{"turnip", game::object::o_turnip_bullet, game::event::o_turnip_bullet_Step_0, 812, 1.8, {621, 622, 623}, game::sound::snd_enemy_bullet_hit,
                   First::kTurnsAndFlies, 0, 3, Angle::kDir, 0.4, false, 4, false, false, true,
                   "spd 1.8 dir 0 first 1 damage 0 knock 0 0 owner -1 paused 0 image speed 0 angle 0 range unset"};
const Kind kFakePenguin{"fake penguin", game::object::o_fake_penguin_bullet, game::event::o_fake_penguin_bullet_Step_0, 609, 1.5, {610}, game::sound::snd_fake_penguin_bullet_hit,
                        First::kNothing, 0, 0, Angle::kAsMade, 0.4, false, 4, true, false, true,
                        "spd 1.5 dir 0 first unset damage 0 knock 0 0 owner -1 paused 0 image speed 0.2 angle 0 "
                        "range unset"};
const Kind kCrystalSnail{"crystal snail", game::object::o_crystal_snail_bullet, game::event::o_crystal_snail_bullet_Step_0, 499, 2, {641, 642, 643},
                         game::sound::snd_crystal_snail_bullet_hit, First::kNothing, 0, 0, Angle::kAsMade, 0.5, false, 4, false, false, true,
                         "spd 2 dir 0 first unset damage 0 knock 0 0 owner -1 paused 0 image speed 0.4 angle 0 "
                         "range unset"};
const Kind kScarlet{"scarlet", game::object::o_scarlet_bullet, game::event::o_scarlet_bullet_Step_0, 760, 3, {665, 666, 667}, game::sound::snd_scarlet_bullet_hit,
                    First::kNothing, 0, 0, Angle::kAsMade, 0.5, true, 4, false, false, true,
                    "spd 3 dir 0 first unset damage 0 knock 0 0 owner -1 paused 0 image speed 0.4 angle 0 "
                    "range unset"};
const Kind kSpur{"spur", game::object::o_spur_bullet, game::event::o_spur_bullet_Step_0, 779, 1.7, {756}, game::sound::snd_spur_bullet_hit, First::kOnlyTurns, 0, 7,
                 Angle::kDir, 0.4, false, 4, true, false, true,
                 "spd 1.7 dir 0 first 1 damage 0 knock 0 0 owner -1 paused 0 image speed 0 angle 0 range unset"};
const Kind kMoss{"moss", game::object::o_moss_projectile, game::event::o_moss_projectile_Step_0, 659, 1.1, {865, 866, 867}, game::sound::snd_moss_projectile_hit,
                 First::kNothing, 0, 0, Angle::kAsMade, 0.5, false, 8, false, false, true,
                 "spd 1.1 dir 0 first unset damage 0 knock 0 0 owner -1 paused 0 image speed 0.3 angle 0 "
                 "range unset"};
const Kind kSparkSlug{"spark slug", game::object::o_spark_slug_bullet, game::event::o_spark_slug_bullet_Step_0, 774, 1.5, {817}, game::sound::snd_spark_slug_bullet_hit,
                      First::kNothing, 0, 0, Angle::kAsMade, 0.3, false, 4, false, false, true,
                      "spd 1.5 dir 0 first unset damage 0 knock 0 0 owner -1 paused 0 image speed 0.3 angle 0 "
                      "range unset"};
const Kind kRat{"rat", game::object::o_rat_bullet, game::event::o_rat_bullet_Step_0, 710, 1.5, {811}, game::sound::snd_rat_bullet_hit, First::kNothing, 0, 0,
                Angle::kBack, 0.4, false, 4, true, false, true,
                "spd 1.5 dir 0 first unset damage 0 knock 0 0 owner -1 paused 0 image speed 0.2 angle 0 range 200",
                200, 709, 0.4, game::sound::snd_rat_bullet_wall, true};
const Kind kDart{"dart", game::object::o_dart_bullet, game::event::o_dart_bullet_Step_0, 501, 7, {778}, game::sound::snd_enemy_bullet_hit, First::kTurnsAndFlies, 0, 3,
                 Angle::kBack, 0.3, false, 4, false, true, true,
                 "spd 7 dir 0 first 1 damage 0 knock 0 0 owner -1 paused 0 image speed 0 angle 0 range unset"};
const Kind kPuffus{"puffus", game::object::o_puffus_bullet, game::event::o_puffus_bullet_Step_0, 706, 4, {722, 723, 724}, game::sound::snd_enemy_bullet_hit,
                   First::kOnlyTurns, 180, 5, Angle::kDir, 0.3, false, 4, true, false, false,
                   "spd 4 dir 0 first 1 damage 0 knock 1 0.1 owner -1 paused 0 image speed 0.5 angle 0 range 100",
                   100, 705, 0.3, game::sound::snd_puffus_bullet_range_end, false};

inline std::string V(CInstance* i, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value value;
    script::Read(i, v.slot, *value, element);
    if (value->Kind() == kKindUnset) return "unset";
    if (value->Kind() == kKindUndefined) return "undefined";
    if (value->Kind() == kKindString) return std::string("'") + value->GetStringText() + "'";
    return Num(value.Real());
}
inline std::string P(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", std::fabs(d) < 0.0005 ? 0.0 : d);
    return text;
}
using gametest::Find;
inline double Made(CInstance* creator, int32_t object, double x, double y, double depth = 0) {
    return script::BuiltinReal(creator, creator, builtin::instance_create_depth, x, y, depth, object);
}
inline double Masked(CInstance* c, int32_t object, double x, double y) {
    const double id = Made(c, object, x, y);
    Set(Find(id), var::mask_index, kSquare);
    return id;
}

// The Create's values of a new bullet.
inline std::string Created(CInstance* b) {
    return "spd " + V(b, var::spd) + " dir " + V(b, var::dir) + " first " + V(b, var::first_time) + " damage " +
           V(b, var::bullet_damage) + " knock " + V(b, var::bullet_hit_knockoff) + " " +
           V(b, var::bullet_hit_knockoff_fade) + " owner " + V(b, var::owner) + " paused " +
           V(b, var::pause_started) + " image speed " + V(b, var::delta_image_speed) + " angle " +
           V(b, var::image_angle) + " range " + V(b, var::max_dist);
}

// Fires the bullet as the attack state does: made, then its values written.
inline double Fire(CInstance* c, const Kind& k, double x, double y, double dir, double owner) {
    const double id = Made(c, k.object, x, y);
    CInstance* b = Find(id);
    if (!b) return -1;
    Set(b, var::dir, dir);
    Set(b, var::bullet_damage, 2);
    Set(b, var::bullet_hit_knockoff, 2.5);
    Set(b, var::bullet_hit_knockoff_fade, 0.15);
    Set(b, var::owner, owner);
    return id;
}

// What a scene's players do: where they stand, their state and invincibility,
// held so right before each bullet step (a hit throws them back and changes
// their state).
struct Held {
    double x = 440, y = 30, state = kMoveState, invincible = 0;
};

// Names for the instances and values of a scene, so reports read by role.
struct Names {
    std::map<int32_t, std::string> of;
    std::map<std::string, std::string> texts;
    std::map<double, std::string> sprites;
    std::string Id(double id) const {
        auto it = of.find(int32_t(id));
        return it != of.end() ? it->second : Num(id);
    }
    std::string Text(const ScriptValue& v) const {
        if (v.Kind() == kKindString) {
            const std::string t = v.GetStringText() ? v.GetStringText() : "";
            auto it = texts.find(t);
            return it != texts.end() ? it->second : "'" + t + "'";
        }
        if (v.Kind() == kKindUndefined || v.Kind() == kKindUnset) return "undefined";
        return Num(ScriptValue_ToReal(v));
    }
    std::string Sprite(const ScriptValue& v) const {
        if (v.Kind() == kKindUndefined || v.Kind() == kKindUnset) return "undefined";
        auto it = sprites.find(ScriptValue_ToReal(v));
        return it != sprites.end() ? it->second : Num(ScriptValue_ToReal(v));
    }
};

// What a scene has while it runs.
struct Ctx {
    CInstance* c = nullptr;
    std::vector<double> players;  // by slot
    Held held[2];
    Names names;
    double bullet = -1, enemy = -1;
    double dtr = 1;
    std::vector<std::function<std::string()>> shows;
    bool quietWalls = false;  // the wall sounds are gathered, not reported
    std::set<double> wallSoundsHeard;
    std::vector<std::pair<double, double>> trail;  // where the bullet stood before each of its steps
    std::vector<double> tested;                    // where it looked for level objects, in parts
};

struct Scene {
    std::string name;
    int32_t steps;  // bullet steps before the report
    std::function<void(const Kind&, Ctx&)> build;
    std::string expected;
};

inline Ctx* g_ctx = nullptr;
inline BuiltinRoutine g_placeMeeting = nullptr;
// Notes the bullet's y each time it looks for level objects.
inline void NotedPlaceMeeting(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (g_ctx && self && self->id == int32_t(g_ctx->bullet) && argc == 3 && ScriptValue_ToReal(args[2]) == 403)
        g_ctx->tested.push_back(Get(self, var::y));
    g_placeMeeting(result, self, other, argc, args);
}
inline std::vector<double> g_destroyedProps;  // destruct_dir of each breakable as it went
inline BuiltinRoutine g_instanceDestroy = nullptr;
inline void NotedDestroy(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (self && self->objectIndex == kProp && argc == 0) g_destroyedProps.push_back(Get(self, var::destruct_dir));
    g_instanceDestroy(result, self, other, argc, args);
}

// The effects of the bullet alive now.
inline std::string Effects(const Kind& k) {
    std::string text;
    std::vector<int32_t> objects{k.wallEffect};
    if (k.rangeEffect >= 0) objects.push_back(k.rangeEffect);
    for (int32_t object : objects)
        for (int32_t id : gameharness::LiveInstances(object)) {
            CInstance* e = InstanceHash::Find(id);
            text += std::string(object == k.wallEffect ? "wall effect" : "effect " + Num(object)) + " at " +
                    P(Get(e, var::x)) + " " + P(Get(e, var::y)) + " depth " + V(e, var::depth) + " speed " +
                    V(e, var::delta_image_speed) + " angle " + V(e, var::image_angle) + "\n";
        }
    return text;
}

// Runs the scenes one after another for bullet `k` in a running level with
// two players; each scene is built, its bullet steps `steps` times, then the
// report: the bullet, its effects and what the scene shows.
inline std::string RunScenes(const Kind& k, const std::vector<Scene>& scenes) {
    enemytest::EnemyRun run;
    run.level.players = 2;
    run.harness.SetSeed(82);
    auto ctx = std::make_shared<Ctx>();
    // The scene's frame time and players, right before the bullet steps.
    run.harness.WatchEvent(k.stepEvent, [ctx](CInstance* self, CInstance*) {
        SetGlobal(var::dtr, ctx->dtr);
        if (self && self->id == int32_t(ctx->bullet)) ctx->trail.emplace_back(Get(self, var::x), Get(self, var::y));
        for (size_t s = 0; s < ctx->players.size() && s < 2; ++s)
            if (CInstance* p = Find(ctx->players[s])) {
                Set(p, var::x, ctx->held[s].x);
                Set(p, var::y, ctx->held[s].y);
                Set(p, var::state, ctx->held[s].state);
                Set(p, var::invincible, ctx->held[s].invincible);
                Set(p, var::player_lives, 10);
                Set(p, var::player_lives_max, 10);
            }
    });
    // The players' own steps run in the move state: a state held for the
    // bullet's test is not played out.
    run.harness.WatchEvent(game::event::o_Player_Step_0, [](CInstance* self, CInstance*) {
        if (!self) return;
        Set(self, var::state, kMoveState);
        Set(self, var::invincible, 0);
    });
    run.harness.WatchScript(game::row::HitPlayer, [&run, ctx](CInstance*, CInstance*, int argc, ScriptValue** a) {
        std::string line = "HitPlayer";
        for (int i = 0; i < argc; ++i) {
            if (i == 0 || i == 5 || i == 8)
                line += " " + ctx->names.Id(ScriptValue_ToReal(*a[i]));
            else if (i == 6)
                line += " " + ctx->names.Text(*a[i]);
            else if (i == 7)
                line += " " + ctx->names.Sprite(*a[i]);
            else
                line += " " + Num(ScriptValue_ToReal(*a[i]));
        }
        run.harness.Report(line);
    });
    run.harness.WatchScript(game::row::PlaySound, [&run, ctx, k](CInstance* self, CInstance*, int argc,
                                                                 ScriptValue** a) {
        if (!self || self->objectIndex != k.object) return;
        const double s = argc > 0 ? ScriptValue_ToReal(*a[0]) : -1;
        bool wall = false;
        for (double w : k.wallSounds) wall = wall || w == s;
        if (wall && ctx->quietWalls) {
            ctx->wallSoundsHeard.insert(s);
            return;
        }
        std::string line = "sound " + std::string(wall ? "wall" : s == k.hitSound ? "hit" : Num(s));
        for (int i = 1; i < argc; ++i) line += " " + Num(ScriptValue_ToReal(*a[i]));
        run.harness.Report(line);
        // The shake is set right before the hit sounds.
        if (s == k.hitSound)
            run.harness.Report("shake " + Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f)));
    });
    constexpr int32_t kFirst = 4;
    std::vector<int32_t> starts;
    int32_t frame = kFirst;
    for (const Scene& s : scenes) {
        starts.push_back(frame);
        frame += s.steps + 1;
    }
    const int32_t total = frame;
    run.beforeStep = [&run, ctx, &scenes, starts, k](int32_t f, CInstance* c) {
        if (f == kFirst) {
            controllerstep::Replace("instance_destroy", NotedDestroy, &g_instanceDestroy);
            controllerstep::Replace("place_meeting", NotedPlaceMeeting, &g_placeMeeting);
        }
        for (size_t i = 0; i < scenes.size(); ++i) {
            const Scene& s = scenes[i];
            const int32_t report = starts[i] + s.steps;  // before this frame the bullet has stepped s.steps times
            if (f == starts[i]) {
                SetGlobal(var::world_number, 3);
                SetGlobal(var::paused, 0);
                SetGlobal(var::ss_amp, 0);
                SetGlobal(var::ss_f, 0);
                ctx->c = c;
                ctx->players = run.playerIds;
                ctx->held[0] = Held{};
                ctx->held[1] = Held{460, 30};
                ctx->names = Names{};
                ctx->names.of[int32_t(run.playerIds[0])] = "player0";
                ctx->names.of[int32_t(run.playerIds[1])] = "player1";
                ctx->dtr = 1;
                ctx->shows.clear();
                ctx->quietWalls = false;
                ctx->wallSoundsHeard.clear();
                ctx->trail.clear();
                ctx->tested.clear();
                g_ctx = ctx.get();
                g_destroyedProps.clear();
                CInstance* e = Find(enemytest::Make(c, 0, 420, 240));
                enemytest::HoldStill(e);
                ctx->enemy = e ? e->id : -1;
                if (e) {
                    ctx->names.of[e->id] = "the enemy";
                    script::Value name;
                    script::Read(e, var::show_name.slot, *name);
                    if (name->Kind() == kKindString) ctx->names.texts[name->GetStringText()] = "its name";
                    ctx->names.sprites[Get(e, var::show_sprite)] = "its sprite";
                }
                for (size_t p = 0; p < ctx->players.size() && p < 2; ++p)
                    if (CInstance* pl = Find(ctx->players[p])) {
                        Set(pl, var::x, ctx->held[p].x);
                        Set(pl, var::y, ctx->held[p].y);
                    }
                run.harness.Report(s.name + ":");
                s.build(k, *ctx);
            }
            if (f == report) {
                CInstance* b = Find(ctx->bullet);
                if (!ctx->quietWalls) run.harness.Report(b ? "bullet flies on" : "bullet gone");
                if (!ctx->quietWalls) {
                    const std::string effects = Effects(k);
                    if (!effects.empty()) run.harness.Report(effects.substr(0, effects.size() - 1));
                }
                for (auto& show : ctx->shows) run.harness.Report(show());
                for (int32_t o : {k.object, k.wallEffect, kWall, kProp, kDoor, kStatue, kShield, enemytest::kEnemy})
                    controllerstep::Call(c, "instance_destroy", {double(o)});
                if (k.rangeEffect >= 0) controllerstep::Call(c, "instance_destroy", {double(k.rangeEffect)});
                SetGlobal(var::paused, 0);
            }
        }
    };
    return run.Run(total + 1);
}

inline std::string Expected(const std::vector<Scene>& scenes) {
    std::string text;
    for (const Scene& s : scenes) text += s.name + ":\n" + s.expected;
    return text;
}

// --- What a bullet should show ---------------------------------------------

// Steps until the bullet has made its first move.
inline int32_t FirstMoveStep(const Kind& k) { return k.first == First::kOnlyTurns ? 2 : 1; }
// Its first move at dtr 1 (the dart's first part).
inline double FirstMove(const Kind& k) { return k.parts ? 2 : k.spd; }

// The wall scenes: the bullet at (200, 108) flies up into what stands on
// the 16 x 16 cell about (200, 100), its corner at (192, 92), and ends in the
// step of its first move.
constexpr double kWallX = 200, kWallY = 100, kStartY = 108;

inline std::string WallEnd(const Kind& k) {
    const float y = float(kStartY - FirstMove(k));
    const double ey = double(float(double(y) - k.ahead));
    const double angle = k.angle == Angle::kDir ? 90 : k.angle == Angle::kBack ? 270 : 0;
    return "sound wall 11 0 -1\nbullet gone\nwall effect at 200.000 " + P(ey) + " depth " +
           Num(k.effectAtZero ? 0 : -kStartY - k.depthOffset) + " speed " + Num(k.effectSpeed) + " angle " +
           Num(angle) + "\n";
}
inline std::string Hit(const Kind& k, const std::string& victim, double damage, double knock, double fade,
                       double back, const std::string& owner, const std::string& name, const std::string& sprite) {
    return "HitPlayer " + victim + " " + Num(damage) + " " + Num(knock) + " " + Num(fade) + " " + Num(back) + " " +
           owner + " " + name + " " + sprite + " " + owner + "\nsound hit 11 0 -1\nshake 3 0.2\n";
}
inline double Back(const Kind& k, double dir) { return k.backWrapped ? std::fmod(dir + 180, 360) : dir + 180; }

inline Scene WallScene(const std::string& name, std::function<void(Ctx&)> place) {
    return {name, 3,
            [place](const Kind& k, Ctx& x) {
                place(x);
                x.bullet = Fire(x.c, k, kWallX, kStartY, 90, x.enemy);
            },
            ""};
}

// Every scene for bullet `k`, with what it should show.
inline std::vector<Scene> Scenes(const Kind& k) {
    std::vector<Scene> scenes;
    const int32_t moved = FirstMoveStep(k);
    // The Create gives neutral values the firing enemy then overwrites.
    scenes.push_back({"created", 1,
                      [](const Kind& k, Ctx& x) {
                          CInstance* b = Find(Made(x.c, k.object, 300, 200));
                          x.shows.push_back([s = Created(b)] { return s; });
                          controllerstep::Call(x.c, "instance_destroy", {double(b->id)});
                      },
                      "bullet gone\n" + k.created + "\n"});
    // The flight at each frame time: the move of the first moving step.
    for (double dtr : {0.5, 1.0, 2.0, 3.0}) {
        scenes.push_back({"dtr " + Num(dtr), moved,
                          [dtr](const Kind& k, Ctx& x) {
                              x.dtr = dtr;
                              x.bullet = Fire(x.c, k, 300, 200, 90, x.enemy);
                              const double id = x.bullet;
                              x.shows.push_back([id] {
                                  CInstance* b = Find(id);
                                  return b ? "moved " + P(Get(b, var::x) - 300) + " " + P(Get(b, var::y) - 200)
                                           : std::string("gone");
                              });
                          },
                          "bullet flies on\nmoved 0.000 " + P(-k.spd * dtr) +
                              "\n"});
    }
    // A wall, a shield, a breakable, statues and doors stop it alike.
    const std::string end = WallEnd(k);
    {
        Scene s = WallScene("a wall", [](Ctx& x) { Made(x.c, kWall, kWallX - 8, kWallY - 8); });
        s.expected = end;
        scenes.push_back(s);
    }
    {
        Scene s = WallScene("a shield", [](Ctx& x) {
            const double id = Made(x.c, kShield, kWallX - 8, kWallY - 8);
            Set(Find(id), var::sprite_index, kSquare);
            Set(Find(id), var::vibrate_on, 0);
            // The shield turns the mark into its tremble in its own step.
            x.shows.push_back([id] {
                CInstance* s = Find(id);
                const bool hit = s && (script::Eq(Get(s, var::vibrate_on), 1) || Get(s, var::vibrate) > 0);
                return std::string("shield shakes ") + (hit ? "1" : V(s, var::vibrate_on));
            });
        });
        s.expected = end + "shield shakes 1\n";
        scenes.push_back(s);
    }
    {
        Scene s = WallScene("a breakable", [](Ctx& x) {
            const double id = Made(x.c, kProp, kWallX - 8, kWallY - 8);
            x.shows.push_back([id] {
                std::string text = std::string("breakable ") + (Find(id) ? "stands" : "broken");
                for (double d : g_destroyedProps) text += " toward " + Num(d);
                return text;
            });
        });
        s.expected = end + "breakable broken toward 90\n";
        scenes.push_back(s);
    }
    struct StatueCase {
        double world, withGhost, ghostAway;
    };
    for (const StatueCase& sc : {StatueCase{1, 1, 0}, StatueCase{1, 1, 1}, StatueCase{1, 0, 0}, StatueCase{2, 1, 0}}) {
        Scene s = WallScene("a statue in area " + Num(sc.world) + " with_ghost " + Num(sc.withGhost) +
                                " ghost_away " + Num(sc.ghostAway),
                            [sc](Ctx& x) {
                                SetGlobal(var::world_number, sc.world);
                                const double id = Masked(x.c, kStatue, kWallX - 8, kWallY - 8);
                                CInstance* st = Find(id);
                                Set(st, var::with_ghost, sc.withGhost);
                                Set(st, var::alarm_ended, 0);  // cooling: the request waits to be read
                                Set(st, var::ghost_away, sc.ghostAway);
                                Set(st, var::release_ghost, 0);
                                Set(st, var::first_dir, -1);
                                x.shows.push_back([id] {
                                    CInstance* i = Find(id);
                                    return "statue release " + V(i, var::release_ghost) + " first_dir " +
                                           V(i, var::first_dir);
                                });
                            });
        const bool wakes = k.statues && sc.world == 1 && sc.withGhost == 1 && sc.ghostAway == 0;
        s.expected = end + (wakes ? "statue release 1 first_dir 270\n" : "statue release 0 first_dir -1\n");
        scenes.push_back(s);
    }
    struct DoorCase {
        double canUnhide, hidden, after;
    };
    for (const DoorCase& dc : {DoorCase{1, 1, 0}, DoorCase{0, 1, 1}, DoorCase{1, 0, 0}}) {
        Scene s = WallScene("a door can_unhide " + Num(dc.canUnhide) + " hidden " + Num(dc.hidden), [dc](Ctx& x) {
            const double id = playertest::MakeDoor(x.c, kWallX - 8, kWallY - 8);
            Set(Find(id), var::mask_index, kSquare);
            Set(Find(id), var::can_unhide, dc.canUnhide);
            Set(Find(id), var::hidden, dc.hidden);
            x.shows.push_back([id] { return "door hidden " + V(Find(id), var::hidden); });
        });
        s.expected = end + "door hidden " + Num(dc.after) + "\n";
        scenes.push_back(s);
    }
    // Players: only one in the move state and not invincible is hit, pushed
    // back against the flight.
    struct PlayerCase {
        const char* what;
        double state, invincible, dir;
        bool hit;
    };
    const PlayerCase players[] = {
        {"in the move state", kMoveState, 0, 0, true},     {"flying up", kMoveState, 0, 90, true},
        {"flying down", kMoveState, 0, 270, true},         {"flying at 200", kMoveState, 0, 200, true},
        {"in the ability state", kAbilityState, 0, 0, false}, {"in the hit state", kHitState, 0, 0, false},
        {"in the die state", kDieState, 0, 0, false},      {"in the win state", kWinState, 0, 0, false},
        {"invincible", kMoveState, 1, 0, false},
    };
    for (const PlayerCase& pc : players) {
        scenes.push_back({std::string("a player ") + pc.what, moved,
                          [pc](const Kind& k, Ctx& x) {
                              x.held[0] = Held{300, 150, pc.state, pc.invincible};
                              x.bullet = Fire(x.c, k, 300, 150, pc.dir, x.enemy);
                          },
                          pc.hit ? Hit(k, "player0", 2, 2.5, 0.15, Back(k, pc.dir), "the enemy", "its name",
                                       "its sprite") +
                                       "bullet gone\n"
                                 : "bullet flies on\n"});
    }
    // What the creator did not set stays neutral: flying right, no damage, no owner.
    scenes.push_back({"a player hit by a bullet nobody set", moved,
                      [](const Kind& k, Ctx& x) {
                          x.held[0] = Held{300, 150};
                          x.bullet = Made(x.c, k.object, 300, 150);
                      },
                      Hit(k, "player0", 0, k.name == std::string("puffus") ? 1 : 0,
                          k.name == std::string("puffus") ? 0.1 : 0, 180, "-1", "' '", "-1") +
                          "bullet gone\n"});
    // An owner removed before the hit: its id as stored, a blank name, no sprite.
    scenes.push_back({"a player hit after the owner is gone", moved,
                      [](const Kind& k, Ctx& x) {
                          x.held[0] = Held{300, 150};
                          x.bullet = Fire(x.c, k, 300, 150, 0, x.enemy);
                          controllerstep::Call(x.c, "instance_destroy", {x.enemy});
                      },
                      Hit(k, "player0", 2, 2.5, 0.15, 180, "the enemy", "' '", "-1") + "bullet gone\n"});
    // Two players on the bullet: only the one instance_place names counts.
    for (bool firstHittable : {true, false}) {
        scenes.push_back(
            {std::string("two players, the one found ") + (firstHittable ? "hittable" : "in the hit state"), moved,
             [firstHittable](const Kind& k, Ctx& x) {
                 x.held[0] = Held{300, 150};
                 x.held[1] = Held{300, 150};
                 for (size_t p = 0; p < 2; ++p) {
                     Set(Find(x.players[p]), var::x, 300);
                     Set(Find(x.players[p]), var::y, 150);
                 }
                 x.bullet = Fire(x.c, k, 300, 150, 0, x.enemy);
                 const double found = script::BuiltinReal(Find(x.bullet), x.c, builtin::instance_place, 300, 150,
                                                          game::object::o_Player);
                 const size_t slot = found == x.players[0] ? 0 : 1;
                 x.names.of[int32_t(x.players[slot])] = "the one found";
                 x.names.of[int32_t(x.players[1 - slot])] = "the other";
                 if (!firstHittable) x.held[slot].state = kHitState;
             },
             firstHittable ? Hit(k, "the one found", 2, 2.5, 0.15, 180, "the enemy", "its name", "its sprite") +
                                 "bullet gone\n"
                           : "bullet flies on\n"});
    }
    // A wall and a player met at once: the wall's end, and the player is hit
    // too unless the bullet flies in parts.
    {
        Scene s = WallScene("a wall and a player at once", [](Ctx& x) {
            Made(x.c, kWall, kWallX - 8, kWallY - 8);
            x.held[0] = Held{kWallX, kWallY + 4};
        });
        const std::string wallEnd = end.substr(0, end.find('\n') + 1);
        const std::string rest = end.substr(end.find('\n') + 1);
        s.expected = k.parts ? end
                             : wallEnd + Hit(k, "player0", 2, 2.5, 0.15, Back(k, 90), "the enemy", "its name",
                                             "its sprite") +
                                   rest;
        scenes.push_back(s);
    }
    // Made during a pause it waits unturned where it is; then it goes on.
    scenes.push_back({"made in a pause", 5,
                      [moved](const Kind& k, Ctx& x) {
                          SetGlobal(var::paused, 1);
                          x.bullet = Fire(x.c, k, 300, 200, 90, x.enemy);
                          const double id = x.bullet;
                          auto seen = std::make_shared<std::string>();
                          x.shows.push_back([seen] { return *seen; });
                          // Held for two steps, then let go.
                          gameharness::g_harness->At(gameharness::g_harness->FramesStarted() + 2, [id, seen] {
                              CInstance* b = Find(id);
                              *seen = "paused: moved " + P(Get(b, var::x) - 300) + " " + P(Get(b, var::y) - 200) +
                                      " angle " + V(b, var::image_angle) + " image speed " +
                                      V(b, var::delta_image_speed);
                              SetGlobal(var::paused, 0);
                          });
                          gameharness::g_harness->At(gameharness::g_harness->FramesStarted() + 2 + moved,
                                                     [id, seen] {
                                                         CInstance* b = Find(id);
                                                         *seen += "\nthen: moved " + P(Get(b, var::x) - 300) + " " +
                                                                  P(Get(b, var::y) - 200) + " angle " +
                                                                  V(b, var::image_angle) + " image speed " +
                                                                  V(b, var::delta_image_speed);
                                                     });
                      },
                      ""});
    {
        const bool turns = k.first != First::kNothing;
        std::string speed = k.created.substr(k.created.find("image speed ") + 12);
        speed = speed.substr(0, speed.find(' '));
        scenes.back().expected = "bullet flies on\npaused: moved 0.000 0.000 angle 0 image speed 0\n"
                                 "then: moved 0.000 " + P(-k.spd) + " angle " + Num(turns ? 90 + k.turn : 0) +
                                 " image speed " + speed + "\n";
    }
    // Three wall sounds are picked with equal chance: thirty bullets into one
    // wall sound every one of them.
    if (k.wallSounds.size() == 3) {
        scenes.push_back({"thirty bullets into a wall", moved,
                          [](const Kind& k, Ctx& x) {
                              x.quietWalls = true;
                              Made(x.c, kWall, kWallX - 8, kWallY - 8);
                              for (int i = 0; i < 30; ++i) Fire(x.c, k, kWallX, kStartY, 90, x.enemy);
                              Ctx* ctx = &x;
                              x.shows.push_back([ctx] {
                                  std::string heard = "wall sounds";
                                  for (double s : ctx->wallSoundsHeard) heard += " " + Num(s);
                                  return heard;
                              });
                          },
                          "wall sounds " + Num(k.wallSounds[0]) + " " + Num(k.wallSounds[1]) + " " +
                              Num(k.wallSounds[2]) + "\n"});
    }
    // A used-up range ends the bullet where it stands before it moves, even
    // in front of a wall.
    if (k.range > 0) {
        Scene s = WallScene("the range used up in front of a wall", [](Ctx&) {});
        s.build = [range = k.range](const Kind& k, Ctx& x) {
            Made(x.c, kWall, kWallX - 8, kWallY - 8);
            x.bullet = Fire(x.c, k, kWallX, kStartY, 90, x.enemy);
            Set(Find(x.bullet), var::start_x, kWallX - range);
        };
        const bool wallSound = k.rangeSound == k.wallSounds[0];
        s.expected = "sound " + (wallSound ? std::string("wall") : Num(k.rangeSound)) +
                     " 11 0 -1\nbullet gone\neffect " + Num(k.rangeEffect) + " at 200.000 108.000 depth " +
                     Num(k.rangeBeforeDepth ? 0 : -kStartY - k.depthOffset) + " speed " + Num(k.rangeSpeed) +
                     " angle 0\n";
        scenes.push_back(s);
    }
    return scenes;
}

inline void ExpectScenes(const Kind& k) {
    const std::vector<Scene> scenes = Scenes(k);
    EXPECT_EQ(RunScenes(k, scenes), Expected(scenes)) << k.name;
}

TEST(EnemyProjectilesBullets, TheTurnipBulletFliesStopsAtWallsAndHurtsPlayersInTheMoveState) { ExpectScenes(kTurnip); }
TEST(EnemyProjectilesBullets, TheFakePenguinBulletWakesStatuesAndNeverTurns) { ExpectScenes(kFakePenguin); }
TEST(EnemyProjectilesBullets, TheCrystalSnailBulletSplashesAtItsOwnDepth) { ExpectScenes(kCrystalSnail); }
TEST(EnemyProjectilesBullets, TheScarletBulletSplashesAtDepthZero) { ExpectScenes(kScarlet); }
TEST(EnemyProjectilesBullets, TheSpurBulletOnlyTurnsInItsFirstStepAndSplashesAhead) { ExpectScenes(kSpur); }
TEST(EnemyProjectilesBullets, TheMossProjectileFliesSlowAndIsDrawnFurtherInFront) { ExpectScenes(kMoss); }
TEST(EnemyProjectilesBullets, TheSparkSlugBulletFliesWithNoRangeAndWakesNoStatue) { ExpectScenes(kSparkSlug); }
TEST(EnemyProjectilesBullets, TheRatBulletHasARangeAndWakesStatues) { ExpectScenes(kRat); }
TEST(EnemyProjectilesBullets, TheDartFliesFastAndAWallInAPartSparesThePlayer) { ExpectScenes(kDart); }
TEST(EnemyProjectilesBullets, ThePuffusBulletTurnsBackFirstAndFizzlesAtItsRange) { ExpectScenes(kPuffus); }

// --- Golden runs ---------------------------------------------------------------

inline std::string Tested(const Ctx& x) {
    std::string text = "tested";
    for (double y : x.tested) text += " " + Num(y);
    return text;
}

// The rat's bullet makes 134 moves of 1.5 and splashes on the ground in the
// step that starts 201 pixels from where it was made, on that step's depth.
TEST(EnemyProjectilesBullets, ARatBulletSplashesOnTheGroundOnceTwoHundredPixelsAreFlown) {
    const std::vector<Scene> scenes = {
        {"a long flight", 137,
         [](const Kind& k, Ctx& x) {
             x.bullet = Fire(x.c, k, 100, 200, 0, x.enemy);
             Ctx* ctx = &x;
             x.shows.push_back([ctx] {
                 int32_t moves = 0;
                 for (size_t i = 1; i < ctx->trail.size(); ++i) moves += ctx->trail[i].first != ctx->trail[i - 1].first;
                 return std::to_string(moves) + " moves, ends " + P(ctx->trail.back().first - 100) + " from its start";
             });
         },
         "sound wall 11 0 -1\nbullet gone\neffect 709 at 301.000 200.000 depth -204 speed 0.4 angle 0\n"
         "134 moves, ends 201.000 from its start\n"},
        // Each starts on a random one of its four frames.
        {"forty rats' first frames", 1,
         [](const Kind& k, Ctx& x) {
             std::set<double> frames;
             for (int i = 0; i < 40; ++i) frames.insert(Get(Find(Made(x.c, k.object, 300, 100)), var::image_index));
             std::string text = "frames";
             for (double f : frames) text += " " + Num(f);
             x.shows.push_back([text] { return text; });
         },
         "bullet gone\nframes 0 1 2 3\n"}};
    EXPECT_EQ(RunScenes(kRat, scenes), Expected(scenes));
}

// The dart's step is cut in parts of at most 2 pixels, each tested: a wall
// met in the third part ends it there; a player passed over does not stop
// the parts after it, and one further on in the same step is hit.
TEST(EnemyProjectilesBullets, ADartFliesInPartsOfTwoPixelsAndTheFirstPartThatMeetsSomethingEndsIt) {
    std::vector<Scene> scenes;
    const std::pair<double, const char*> parts[] = {{1, "198 196 194 193"},
                                                    {2, "198 196 194 192 190 188 186 186"},
                                                    {3, "198 196 194 192 190 188 186 184 182 180 179"},
                                                    {0.25, "198.25"}};
    for (const auto& part : parts) {
        const double dtr = part.first;
        const char* at = part.second;
        scenes.push_back({"parts at dtr " + Num(dtr), 1,
                          [dtr](const Kind& k, Ctx& x) {
                              x.dtr = dtr;
                              x.bullet = Fire(x.c, k, 300, 200, 90, x.enemy);
                              Ctx* ctx = &x;
                              x.shows.push_back([ctx] { return Tested(*ctx); });
                          },
                          std::string("bullet flies on\ntested ") + at + "\n"});
    }
    scenes.push_back({"a wall in the third part", 1,
                      [](const Kind& k, Ctx& x) {
                          Made(x.c, kWall, 292, 176);
                          x.bullet = Fire(x.c, k, 300, 200, 90, x.enemy);
                          Ctx* ctx = &x;
                          x.shows.push_back([ctx] { return Tested(*ctx); });
                      },
                      "sound wall 11 0 -1\nbullet gone\nwall effect at 300.000 191.000 depth -204 speed 0.3 angle "
                      "270\ntested 198 196 194\n"});
    scenes.push_back({"a player passed over, the next hit", 1,
                      [](const Kind& k, Ctx& x) {
                          x.dtr = 2;
                          x.held[0] = Held{300, 204, kHitState, 0};
                          x.held[1] = Held{300, 181};
                          x.bullet = Fire(x.c, k, 300, 200, 90, x.enemy);
                          Ctx* ctx = &x;
                          x.shows.push_back([ctx] { return Tested(*ctx); });
                      },
                      Hit(kDart, "player1", 2, 2.5, 0.15, 270, "the enemy", "its name", "its sprite") +
                          "bullet gone\ntested 198 196 194 192 190 188\n"});
    EXPECT_EQ(RunScenes(kDart, scenes), Expected(scenes));
}

// The puffus's bullet turns on its first step, then moves 4, 3.7, 3.4, ...
// down to 2 a step, and fizzles with its puff in the step that starts 100
// pixels or more from where it was made.
TEST(EnemyProjectilesBullets, APuffusBulletSlowsToTwoAndFizzlesAfterAHundredPixels) {
    const std::vector<Scene> scenes = {
        {"a long flight", 52,
         [](const Kind& k, Ctx& x) {
             x.bullet = Fire(x.c, k, 100, 200, 0, x.enemy);
             Ctx* ctx = &x;
             x.shows.push_back([ctx] {
                 std::string text = "moves";
                 int32_t moves = 0;
                 for (size_t i = 1; i < ctx->trail.size(); ++i) {
                     const double d = ctx->trail[i].first - ctx->trail[i - 1].first;
                     if (d == 0) continue;
                     if (++moves <= 9) text += " " + P(d);
                 }
                 return text + " ... " + std::to_string(moves) + " in all, " + P(ctx->trail.back().first - 100) +
                        " from its start";
             });
         },
         "sound 725 11 0 -1\nbullet gone\neffect 705 at 201.700 200.000 depth -204 speed 0.3 angle 0\n"
         "moves 4.000 3.700 3.400 3.100 2.800 2.500 2.200 2.000 2.000 ... 47 in all, 101.700 from its start\n"}};
    EXPECT_EQ(RunScenes(kPuffus, scenes), Expected(scenes));
}

// --- Real enemies firing -----------------------------------------------------

// An enemy of `kind` to the right of the player attacks it with its own gun;
// its first bullet to reach the player hurts it with the enemy's values and
// the enemy's name and picture. The report names what was hit and by whom.
inline std::string EnemyFires(double kind, const Kind& k, double enemyX = 280, double enemyDir = -1) {
    enemytest::EnemyRun run;
    struct Seen {
        double enemy = -1;
        bool hit = false;
    };
    auto seen = std::make_shared<Seen>();
    run.harness.SetSeed(82);
    run.harness.WatchScript(game::row::HitPlayer, [&run, seen](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        using namespace script;
        CInstance* e = Find(seen->enemy);
        if (seen->hit || argc < 9 || !e) return;
        seen->hit = true;
        Value name;
        Read(e, var::show_name.slot, *name);
        const bool sameName = a[6]->Kind() == kKindString && name->Kind() == kKindString &&
                              std::string(a[6]->GetStringText()) == name->GetStringText();
        const auto is = [](bool b) { return std::string(b ? "" : " not"); };
        run.harness.Report(
            std::string("hit by object ") + Num(self ? self->objectIndex : -1) + ": victim" +
            is(Eq(ScriptValue_ToReal(*a[0]), run.PlayerIn(0)->id)) + " the player, damage" +
            is(Eq(ScriptValue_ToReal(*a[1]), Get(e, var::enemy_damage))) + " the enemy's, knockback" +
            is(Eq(ScriptValue_ToReal(*a[2]), Get(e, var::enemy_knockoff)) &&
               Eq(ScriptValue_ToReal(*a[3]), Get(e, var::enemy_knockoff_fade))) +
            " the enemy's, pushed" + is(std::cos(ScriptValue_ToReal(*a[4]) * M_PI / 180) > 0.9) +
            " back toward the enemy, owner" +
            is(Eq(ScriptValue_ToReal(*a[5]), e->id) && Eq(ScriptValue_ToReal(*a[8]), e->id)) + " the enemy, name" +
            is(sameName) + " its, sprite" + is(Eq(ScriptValue_ToReal(*a[7]), Get(e, var::show_sprite))) + " its");
    });
    run.harness.WatchScript(game::row::PlaySound, [&run, seen, k](CInstance* self, CInstance*, int argc,
                                                                 ScriptValue** a) {
        if (!self || self->objectIndex != k.object || argc < 1) return;
        if (ScriptValue_ToReal(*a[0]) == k.hitSound) run.harness.Report("hit sound");
    });
    run.beforeStep = [&run, kind, seen, enemyX, enemyDir](int32_t frame, CInstance* c) {
        using namespace script;
        CInstance* player = run.PlayerIn(0);
        if (!player || frame <= run.enterFrame) return;
        Set(player, var::x, 160);
        Set(player, var::y, 160);
        Set(player, var::state, kMoveState);
        Set(player, var::invincible, 0);
        Set(player, var::player_lives, 10);
        Set(player, var::player_lives_max, 10);
        if (frame == run.enterFrame + 1) {
            SetGlobal(var::dont_mumble, 1);
            CInstance* e = Find(enemytest::Make(c, kind, enemyX, 160));
            if (!e) return run.harness.Report("no enemy");
            enemytest::HoldStill(e);
            // Its gun follows its target from here on.
            Set(e, var::enemy_dest, player->id);
            seen->enemy = e->id;
        }
        if (frame == run.enterFrame + 20)
            if (CInstance* e = Find(seen->enemy)) {
                Set(e, var::state, game::row::EnemyAttackState);
                Set(e, var::enemy_dest, player->id);
                Set(e, var::attack_wait, 1);
                // A fan leaves around the heading the enemy came in with.
                if (enemyDir >= 0) Set(e, var::dir, enemyDir);
            }
        if (seen->hit) run.harness.FinishAfterThisFrame();
    };
    return run.Run(run.enterFrame + 400);
}

TEST(EnemyProjectilesBullets, ATurnipEnemysOwnBulletsFlyToThePlayerAndHurtIt) {
    EXPECT_EQ(EnemyFires(3, kTurnip),
              "hit by object 811: victim the player, damage the enemy's, knockback the enemy's, pushed back toward "
              "the enemy, owner the enemy, name its, sprite its\nhit sound\n");
}

// Each enemy's own bullets, fired at a player to its left, reach it and hurt
// it with the enemy's values, name and picture. The fans leave around the
// heading the enemy came in with: it comes in heading so that one bullet
// flies straight at the player.
TEST(EnemyProjectilesBullets, TheEnemiesOwnBulletsFlyToThePlayerAndHurtIt) {
    struct Case {
        double kind;
        const Kind* bullet;
        double enemyX, enemyDir;
    };
    const Case cases[] = {{2, &kFakePenguin, 280, -1},     {4, &kCrystalSnail, 240, 180},
                          {6, &kScarlet, 240, 180 + 20.0 / 3}, {10, &kPuffus, 220, -1},
                          {13, &kSpur, 230, -1},           {15, &kDart, 280, -1},
                          {20, &kRat, 280, -1},            {21, &kSparkSlug, 240, -1},
                          {26, &kMoss, 220, 180}};
    for (const Case& c : cases)
        EXPECT_EQ(EnemyFires(c.kind, *c.bullet, c.enemyX, c.enemyDir),
                  "hit by object " + Num(c.bullet->object) +
                      ": victim the player, damage the enemy's, knockback the enemy's, pushed back toward the "
                      "enemy, owner the enemy, name its, sprite its\nhit sound\n")
            << "kind " << c.kind;
}

}  // namespace enemy_projectiles_bullets
