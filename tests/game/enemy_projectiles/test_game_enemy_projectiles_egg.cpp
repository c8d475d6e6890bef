// Enemy projectiles: the spawner egg, the pinky's thrown bomb and the stack
// attack's ground hit with its debris, in a running level with players,
// made as their creators make them and stepped by their own events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"

namespace enemy_projectiles_egg {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::Set;

constexpr int32_t kEgg = game::object::o_spawner_egg;
constexpr int32_t kEggShadow = game::object::o_spawner_egg_shadow;
constexpr int32_t kPinky = game::object::o_pinky_bullet;
constexpr int32_t kPinkyShadow = game::object::o_bullet_granade_launcher_shadow;
constexpr int32_t kStackHitFx = game::object::o_stack_hit_fx;
constexpr int32_t kGroundPart = game::object::o_stack_ground_part;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr int32_t kFireball = game::object::o_explosion_big;
constexpr int32_t kMark = game::object::o_explosion_mark;
constexpr int32_t kRing = game::object::o_explosion_ring;
constexpr int32_t kShield = game::object::o_ability_shield;
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kBreakable = game::object::o_swamp_roots;      // origin at its top left
constexpr int32_t kBlock = game::object::o_swamp_wall_00;          // origin at its top-left corner
constexpr double kPlainSprite = game::sprite::s_worm_projectile_puddle_look0;  // 16 x 16 about its centre
constexpr double kEggLayer = 9;        // the walking kind that lays eggs
constexpr double kSlamKind = 24;       // the walking kind whose attack ends in a stack hit
constexpr double kMove = game::row::PlayerMoveState, kHitState = game::row::PlayerHitState;

using gametest::Alive;
using gametest::Live;
using gametest::Create;
inline double Arg(int argc, ScriptValue** args, int i) {
    if (i >= argc || !args[i]) return -99999;
    return script::IsNumber(*args[i]) ? ScriptValue_ToReal(*args[i]) : std::nan("");
}
inline std::string Text(const ScriptValue& v) {
    if (v.Kind() == kKindString) return std::string("\"") + (v.GetStringText() ? v.GetStringText() : "") + "\"";
    if (v.Kind() == kKindUndefined || v.Kind() == kKindUnset) return "undefined";
    return Num(ScriptValue_ToReal(v));
}
// A variable as read, "unset" when nothing wrote it.
inline std::string Var(CInstance* i, const VariableRefEntry& v) {
    script::Value value;
    script::Read(i, v.slot, *value);
    return value->Kind() == kKindUnset || value->Kind() == kKindUndefined ? "unset" : Num(value.Real());
}
inline std::string F2(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
    return text;
}
using gametest::Whole;

// Steps an animation takes from `from` until it passes the last of `frames`
// frames at `speed` a step, counted as the engine counts them (its frame
// counter is single precision).
inline int32_t FrameSteps(float from, float speed, float frames) {
    int32_t steps = 0;
    for (float f = from; f < frames && steps < 10000; f += speed) ++steps;
    return steps;
}

// A call of a watched row: where, by whom, with what.
struct Call {
    int32_t frame;
    double self, other;
    std::vector<double> args;
    std::string name;          // a text argument (the hit's name), if any
    double sx = 0, sy = 0;     // where self stood
    double amp = 0, fade = 0;  // the screen shake as it stood
};

// A running level at a frame-time factor in which the objects here step at
// that factor too, with the sound and damage calls noted.
struct ProjectileRun : enemytest::EnemyRun {
    std::shared_ptr<std::map<int32_t, std::vector<Call>>> calls =
        std::make_shared<std::map<int32_t, std::vector<Call>>>();
    // What each blast ring carried from its creator, taken before its first
    // step: its own set-up may change it, and it is gone soon after.
    struct RingAtBirth {
        double x = 0, y = 0, depth = 0, attacker = 0;
        std::string size, noAttacker, bomb;
    };
    std::shared_ptr<std::map<double, RingAtBirth>> rings = std::make_shared<std::map<double, RingAtBirth>>();
    // Where each fireball stood at its first step, with its depth: it plays
    // its animation and goes long before the test looks.
    struct Place {
        double x = 0, y = 0, depth = 0;
    };
    std::shared_ptr<std::map<double, Place>> fireballs = std::make_shared<std::map<double, Place>>();
    // Each smoke puff as its creator left it, taken before its first step
    // moves it: where it was made, its depth and its drift speed. Puffs
    // drift off and are gone well before most tests look.
    struct Puff {
        double x = 0, y = 0, depth = 0, spd = 0;
    };
    std::shared_ptr<std::map<double, Puff>> puffs = std::make_shared<std::map<double, Puff>>();

    explicit ProjectileRun(double stepDtr = 1) : enemytest::EnemyRun(stepDtr) {
        for (int32_t row :
             {game::event::o_pinky_bullet_Step_0, game::event::o_spawner_egg_Step_0, game::event::o_stack_hit_Step_0,
              game::event::o_stack_ground_part_Step_0, game::event::o_stack_hit_fx_Step_0})
            harness.WatchEvent(row, [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
        for (int32_t row : {game::row::PlaySound, game::row::PlayNewSound, game::row::HitPlayer}) {
            harness.WatchScript(row, [this, row](CInstance* self, CInstance* other, int argc, ScriptValue** a) {
                Call c{
                    harness.FramesStarted() - 1, self ? double(self->id) : -1, other ? double(other->id) : -1, {}, ""};
                for (int i = 0; i < argc; ++i) c.args.push_back(Arg(argc, a, i));
                if (argc > 6 && a[6]) c.name = Text(*a[6]);
                if (self) c.sx = Get(self, var::x), c.sy = Get(self, var::y);
                c.amp = script::GetGlobal(var::ss_amp), c.fade = script::GetGlobal(var::ss_f);
                (*calls)[row].push_back(c);
            });
        }
        harness.WatchEvent(game::event::o_explosion_big_Step_0, [seen = fireballs](CInstance* self, CInstance*) {
            if (self && !seen->count(self->id))
                (*seen)[self->id] = {Get(self, var::x), Get(self, var::y), Get(self, var::depth)};
        });
        for (int32_t row : {game::event::o_smoke_Step_0, game::event::o_smoke_small_Step_0})
            harness.WatchEvent(row, [seen = puffs](CInstance* self, CInstance*) {
                if (self && !seen->count(self->id))
                    (*seen)[self->id] = {Get(self, var::x), Get(self, var::y), Get(self, var::depth),
                                         Get(self, var::smoke_spd)};
            });
        harness.WatchEvent(game::event::o_explosion_ring_Step_0, [seen = rings](CInstance* self, CInstance*) {
            if (!self || seen->count(self->id)) return;
            (*seen)[self->id] = {Get(self, var::x),
                                 Get(self, var::y),
                                 Get(self, var::depth),
                                 Get(self, var::attacker_id),
                                 Var(self, var::circle_size_start),
                                 Var(self, var::no_attacker),
                                 Var(self, var::bomb_damage) + " " + Var(self, var::bomb_damage_p) + " " +
                                     Var(self, var::bomb_knockoff) + " " + Var(self, var::bomb_knockoff_fade)};
        });
    }
    // A puff as its creator left it; null when it never stepped.
    const Puff* PuffAsMade(double id) const {
        auto it = puffs->find(id);
        return it != puffs->end() ? &it->second : nullptr;
    }
    // The puffs of an object made in a frame within `radius` of a spot, as made.
    std::vector<const Puff*> PuffsMadeNear(int32_t frame, int32_t object, double x, double y, double radius) const {
        std::vector<const Puff*> found;
        for (double id : MadeIn(frame, object))
            if (const Puff* p = PuffAsMade(id); p && std::hypot(p->x - x, p->y - y) < radius) found.push_back(p);
        return found;
    }
    // A ring as its creator left it; null when it never stepped.
    const RingAtBirth* RingAsMade(double id) const {
        auto it = rings->find(id);
        return it != rings->end() ? &it->second : nullptr;
    }
    std::vector<Call> By(int32_t row, double self) const {
        std::vector<Call> found;
        for (const Call& c : (*calls)[row])
            if (c.self == self) found.push_back(c);
        return found;
    }
    // The hits dealt from inside a `with` of `source` (self is the player).
    std::vector<Call> HitsFrom(double source) const {
        std::vector<Call> found;
        for (const Call& c : (*calls)[game::row::HitPlayer])
            if (c.other == source) found.push_back(c);
        return found;
    }
    // Instances of an object made in a frame.
    std::vector<double> MadeIn(int32_t frame, int32_t object) const {
        std::vector<double> ids;
        for (const gameharness::InstanceRecord& r : harness.created)
            if (r.frame == frame && r.object == object) ids.push_back(r.id);
        return ids;
    }
    int32_t DestroyedAt(double id) const {
        for (const gameharness::InstanceRecord& r : harness.destroyed)
            if (r.id == int32_t(id)) return r.frame;
        return -1;
    }
};

// A player held where the test wants it, in a state, able to take hits or not.
inline void Hold(CInstance* p, double x, double y, double state, double invincible) {
    if (!p) return;
    Set(p, var::x, x);
    Set(p, var::y, y);
    Set(p, var::player_lives, 5);
    Set(p, var::state, state);
    Set(p, var::invincible, invincible);
}

// What a burst or blast left in its frame: the ring, the fireball, the mark
// and the smoke, in words.
inline std::string Blast(const ProjectileRun& run, int32_t frame, double x, double y, double owner,
                         const std::map<double, std::string>& names) {
    std::string line;
    // Only what was made at the spot: other bursts may share the frame.
    const auto here = [&run, frame, x, y](int32_t object) {
        std::vector<double> ids;
        for (double id : run.MadeIn(frame, object))
            if (CInstance* i = Live(id); i && std::hypot(Get(i, var::x) - x, Get(i, var::y) - y) < 1) ids.push_back(id);
        return ids;
    };
    std::vector<const ProjectileRun::RingAtBirth*> rings;
    for (double id : run.MadeIn(frame, kRing))
        if (const ProjectileRun::RingAtBirth* r = run.RingAsMade(id); r && std::hypot(r->x - x, r->y - y) < 1)
            rings.push_back(r);
    line += "rings " + std::to_string(rings.size());
    for (const ProjectileRun::RingAtBirth* r : rings) {
        const double attacker = r->attacker;
        const auto named = names.find(attacker);
        line += " (at " + F2(r->x - x) + "," + F2(r->y - y) + " depth " + Num(r->depth) + " size " + r->size +
                " attacker " + (named != names.end() ? named->second : Num(attacker)) +
                (std::isnan(owner) || script::Eq(attacker, owner) ? "" : " (not the owner)") + " no_attacker " +
                r->noAttacker + " bomb " + r->bomb + ")";
    }
    std::vector<ProjectileRun::Place> fireballs;
    for (double id : run.MadeIn(frame, kFireball))
        if (auto it = run.fireballs->find(id);
            it != run.fireballs->end() && std::hypot(it->second.x - x, it->second.y - y) < 1)
            fireballs.push_back(it->second);
    line += " fireballs " + std::to_string(fireballs.size());
    for (const ProjectileRun::Place& f : fireballs)
        line += " (depth " + (std::fabs(f.depth - (-y - 4)) < 1 ? std::string("-y-4") : Num(f.depth)) + ")";
    {
        const std::vector<double> made = here(kMark);
        line += " marks " + std::to_string(made.size());
        for (double id : made)
            if (CInstance* m = Live(id)) line += " (depth " + Num(Get(m, var::depth)) + ")";
    }
    // The smoke where it was made: it drifts off and goes. Its speed is the
    // creator's; its depth the puff's own, from where it starts (in whole
    // numbers, as the fireball's).
    const std::vector<const ProjectileRun::Puff*> smoke = run.PuffsMadeNear(frame, game::object::o_smoke, x, y, 1);
    bool speeds = true, depths = true;
    for (const ProjectileRun::Puff* s : smoke) {
        speeds = speeds && s->spd >= 0.3 && s->spd <= 0.6;
        depths = depths && std::fabs(s->depth - (-s->y - 8)) < 1;
    }
    line += " smoke " + std::string(smoke.size() >= 5 && smoke.size() <= 7 ? "5-7" : std::to_string(smoke.size())) +
            (speeds ? "" : " speeds off") + (depths ? "" : " depths off");
    return line;
}

inline int32_t CreatedFrame(const ProjectileRun& run, double id) {
    for (const gameharness::InstanceRecord& r : run.harness.created)
        if (r.id == int32_t(id)) return r.frame;
    return -1;
}

// --- The spawner egg ---------------------------------------------------------------

// An egg laid with nothing but its owner: it rests two seconds, hatches on
// sprite 1724 with its sound, and bursts when the hatching has played once:
// smoke, fireball, the ring with the egg's own values, the mark, the shake
// and the sound, the egg and its shadow gone in the same frame. The same
// game time at every frame-time factor (the hatching's four frames by the
// engine's count).
class SpawnerEggAt : public ::testing::TestWithParam<double> {};

TEST_P(SpawnerEggAt, RestsTwoSecondsHatchesAndBursts) {
    const double dtr = GetParam();
    ProjectileRun run(dtr);
    auto egg = std::make_shared<double>(-1);
    auto shadow = std::make_shared<double>(-1);
    auto line = std::make_shared<std::string>();
    constexpr double kX = 200, kY = 120;
    run.setUp = [&run, egg, shadow, line](int32_t, CInstance* c) {
        Hold(run.PlayerIn(0), 40, 240, kMove, 0);
        *egg = Create(c, kX, kY, 0, kEgg);
        CInstance* e = Live(*egg);
        if (!e) return run.harness.Report("no egg");
        *shadow = Get(e, var::shadow);
        CInstance* s = Live(*shadow);
        *line = "laid: depth " + Num(Get(e, var::depth)) + " owner " + Num(Get(e, var::owner)) + " alarms " +
                Num(Get(e, var::delta_alarms)) + " alarm " + Num(Get(e, var::delta_alarm, 0)) + " speed " +
                Num(Get(e, var::delta_image_speed)) + " shadow " +
                (s && s->objectIndex == kEggShadow
                     ? "at " + Num(Get(s, var::x)) + "," + Num(Get(s, var::y)) + " depth " + Num(Get(s, var::depth))
                     : std::string("missing"));
    };
    const int32_t frames = 3 + int32_t(std::ceil(140 / dtr)) + 10;
    run.beforeStep = [&run, egg, shadow, line, frames](int32_t frame, CInstance*) {
        if (frame != frames - 1) return;
        run.harness.Report(*line);
        const std::vector<Call> hatch = run.By(game::row::PlayNewSound, *egg);
        const std::vector<Call> burst = run.By(game::row::PlaySound, *egg);
        std::string h = "hatch:";
        for (const Call& c : hatch)
            h += " step " + std::to_string(c.frame - run.enterFrame + 1) + " sound " + Num(c.args[0]) + " " +
                 Num(c.args[1]) + " " + Num(c.args[2]);
        run.harness.Report(h);
        std::string b = "burst:";
        for (const Call& c : burst) {
            b += " " + std::to_string(c.frame - (hatch.empty() ? 0 : hatch[0].frame)) +
                 " steps after the hatch, sound " + Num(c.args[0]) + " " + Num(c.args[1]) + " " + Num(c.args[2]) + " " +
                 Num(c.args[3]) + " | " + Blast(run, c.frame, kX, kY, -1, {{-1, "none"}}) + " | egg gone " +
                 (run.DestroyedAt(*egg) == c.frame ? "then" : std::to_string(run.DestroyedAt(*egg))) +
                 ", shadow gone " +
                 (run.DestroyedAt(*shadow) == c.frame ? "then" : std::to_string(run.DestroyedAt(*shadow))) +
                 " | shake " + Num(c.amp) + " " + Num(c.fade);
        }
        run.harness.Report(b);
    };
    const std::string report = run.Run(frames);
    const std::string want =
        "laid: depth -125 owner -1 alarms 1 alarm 120 speed 0.2 shadow at 200,123 depth 0\n"
        "hatch: step " +
        std::to_string(int32_t(std::ceil(120 / dtr - 1e-9))) +
        " sound 690 14 -1\n"
        "burst: " +
        std::to_string(FrameSteps(0, float(0.2 * dtr), 4)) +
        " steps after the hatch, sound 688 15 0 -1 | rings 1 (at 0.00,0.00 depth 0 size 50 attacker none no_attacker 0 "
        "bomb 2 2 3.5 0.1) fireballs 1 (depth -y-4) marks 1 (depth 3) smoke 5-7 | egg gone then, shadow gone then | "
        "shake 4 0.1\n";
    EXPECT_EQ(report, want) << "dtr " << dtr;
}

INSTANTIATE_TEST_SUITE_P(FrameFactors, SpawnerEggAt, ::testing::Values(0.5, 1.0, 2.0, 3.0));

// Who laid the egg decides the ring: the walking kind's own attack lays it
// with the enemy as owner, and the ring keeps the enemy's values for the
// ring to use; a player's egg and an ownerless one carry the egg's values;
// an egg whose enemy is gone by the burst bursts as an ownerless one, the
// stored id handed on as it is.
TEST(SpawnerEgg, TheLayerDecidesTheRing) {
    ProjectileRun run;
    // The layer's attack is drawn: the level's draws are its own.
    run.leaveMenuScene = true;
    run.entrySeed = 1;
    run.level.players = 1;
    struct Row {
        const char* what;
        double x, y;
        double enemy = -1, egg = -1;
        double ex = 0, ey = 0;  // where the egg lies
    };
    auto rows = std::make_shared<std::vector<Row>>(std::vector<Row>{
        {"enemy's egg", 100, 60}, {"enemy gone", 100, 140}, {"player's egg", 300, 60}, {"ownerless", 300, 140}});
    auto names = std::make_shared<std::map<double, std::string>>();
    run.setUp = [&run, rows, names](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Hold(p, 40, 240, kMove, 0);
        if (p) (*names)[p->id] = "the player";
        (*names)[-1] = "none";
        script::SetGlobal(var::free_enemies, 1);
        for (size_t k = 0; k < 2; ++k) {
            Row& r = (*rows)[k];
            CInstance* e = enemytest::Find(enemytest::Make(c, kEggLayer, r.x, r.y));
            enemytest::HoldStill(e);
            if (!e || !p) continue;
            r.enemy = e->id;
            (*names)[e->id] = k == 0 ? "the enemy" : "the gone enemy";
            // Into its attack as the movement states put it there.
            Set(e, var::state, game::row::EnemyAttackState);
            Set(e, var::enemy_dest, p->id);
            Set(e, var::attack_wait, 1);
        }
        const double owners[2] = {p ? double(p->id) : -1, -1};
        for (size_t k = 2; k < 4; ++k) {
            Row& r = (*rows)[k];
            r.egg = Create(c, r.x, r.y + (k == 2 ? 4 : 0), 0, kEgg);
            r.ex = r.x, r.ey = r.y + (k == 2 ? 4 : 0);
            if (k == 2 && owners[0] >= 0) script::SetOf(int32_t(r.egg), var::owner, owners[0]);
        }
    };
    // The living layer may lay its egg well into the run.
    constexpr int32_t kFrames = 3 + 300;
    run.beforeStep = [&run, rows, names](int32_t frame, CInstance* c) {
        // The eggs the attacks laid, and the second layer gone at once.
        for (Row& r : *rows) {
            if (r.enemy < 0 || r.egg >= 0) continue;
            for (int32_t id : gameharness::LiveInstances(kEgg))
                if (CInstance* e = InstanceHash::Find(id); e && script::Eq(Get(e, var::owner), r.enemy)) {
                    r.egg = id;
                    r.ex = Get(e, var::x), r.ey = Get(e, var::y);
                }
            if (r.egg >= 0 && &r == &(*rows)[1]) script::BuiltinReal(c, c, builtin::instance_destroy, r.enemy);
        }
        if (frame != kFrames - 1) return;
        for (const Row& r : *rows) {
            const std::vector<Call> burst = run.By(game::row::PlaySound, r.egg);
            std::string line = std::string(r.what) + ": ";
            if (r.egg < 0) line += "no egg";
            if (r.egg >= 0 && burst.empty()) {
                line += std::string("no burst, the egg ") + (Alive(r.egg) ? "still there" : "gone");
                if (CInstance* e = Live(r.egg))
                    line += " sprite " + Num(Get(e, var::sprite_index)) + " alarm " + Num(Get(e, var::delta_alarm, 0)) +
                            " made in frame " + std::to_string(CreatedFrame(run, r.egg));
            }
            for (const Call& c : burst) line += Blast(run, c.frame, r.ex, r.ey, std::nan(""), *names);
            run.harness.Report(line);
        }
    };
    const std::string report = run.Run(kFrames);
    EXPECT_EQ(report,
              // The enemy's egg leaves the ring's own zeros: the ring reads the enemy.
              "enemy's egg: rings 1 (at 0.00,0.00 depth 0 size 50 attacker the enemy no_attacker 0 bomb 0 0 0 0) "
              "fireballs 1 (depth -y-4) marks 1 (depth 3) smoke 5-7\n"
              "enemy gone: rings 1 (at 0.00,0.00 depth 0 size 50 attacker the gone enemy no_attacker 0 bomb 2 2 3.5 "
              "0.1) fireballs 1 (depth -y-4) marks 1 (depth 3) smoke 5-7\n"
              "player's egg: rings 1 (at 0.00,0.00 depth 0 size 50 attacker the player no_attacker 0 bomb 2 2 3.5 0.1) "
              "fireballs 1 (depth -y-4) marks 1 (depth 3) smoke 5-7\n"
              "ownerless: rings 1 (at 0.00,0.00 depth 0 size 50 attacker none no_attacker 0 bomb 2 2 3.5 0.1) "
              "fireballs 1 (depth -y-4) marks 1 (depth 3) smoke 5-7\n");
}

// A pause while the egg rests puts the hatching off by its length; a pause
// while it hatches holds the animation where it stands and puts the burst
// off by its length.
TEST(SpawnerEgg, APauseHoldsTheRestAndTheHatching) {
    ProjectileRun run;
    auto egg = std::make_shared<double>(-1);
    auto seen = std::make_shared<std::vector<double>>();  // image_index at the second pause's start and end
    constexpr int32_t kRestPause = 30, kRestLength = 20;  // steps after laying
    constexpr int32_t kHatchPause = 146, kHatchLength = 10;
    run.setUp = [&run, egg](int32_t, CInstance* c) {
        Hold(run.PlayerIn(0), 40, 240, kMove, 0);
        *egg = Create(c, 200, 120, 0, kEgg);
    };
    constexpr int32_t kFrames = 3 + 200;
    run.beforeStep = [&run, egg, seen](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame + 1;
        const bool paused = (step >= kRestPause && step < kRestPause + kRestLength) ||
                            (step >= kHatchPause && step < kHatchPause + kHatchLength);
        script::SetGlobal(var::paused, paused ? 1 : 0);
        if (CInstance* e = Live(*egg); e && (step == kHatchPause + 1 || step == kHatchPause + kHatchLength))
            seen->push_back(Get(e, var::image_index));
        if (frame != kFrames - 1) return;
        const std::vector<Call> hatch = run.By(game::row::PlayNewSound, *egg);
        const std::vector<Call> burst = run.By(game::row::PlaySound, *egg);
        std::string line = "hatch";
        for (const Call& c : hatch) line += " step " + std::to_string(c.frame - run.enterFrame + 1);
        line += " burst";
        for (const Call& c : burst)
            line += " " + std::to_string(c.frame - (hatch.empty() ? 0 : hatch[0].frame)) + " steps after the hatch";
        // The hatching stood still through the second pause.
        line += " hatching held ";
        line += seen->size() == 2 && (*seen)[0] == (*seen)[1] && (*seen)[0] > 0 ? "yes" : "no";
        for (double v : *seen) line += " " + F2(v);
        run.harness.Report(line);
    };
    const std::string report = run.Run(kFrames);
    EXPECT_EQ(report.substr(0, report.find(" hatching held ") + 18),
              "hatch step 140 burst 30 steps after the hatch hatching held yes")
        << report;
}

// --- The pinky bullet ------------------------------------------------------------

// What one bullet did, step by step.
struct Flight {
    double id = -1, shadow = -1;
    double startX = 0, startY = 0;
    int32_t moves = 0;      // moving steps seen
    int32_t stopMove = -1;  // the move after which it stood
    int32_t stopFrame = -1, blastFrame = -1;
    double pathAtStop = 0;
    std::vector<double> distances, speeds;
    std::string created, first, spin, fuse, problems;
    double lastAngle = 0, lastX = 0, lastY = 0;
};

// The creator's contract and nothing more: the bullet is thrown to the
// right within the spread, hidden until its first step, which does not move
// it; it flies 3 px a step to 90 px of path, slows from the step that takes
// it past them (93) and stops when its speed falls to 0.2, on its 84th move,
// about 146.24 px along; its fuse burns from frame 1 to frame 6 (30
// frames' worth of 0.2 fall a hair short of the end in the engine's single
// precision, so the fuse ends in the 31st step), a hittable
// player touching it meanwhile does not set it off, and the next step
// blows it up: ring 30 with the bullet's (nil) values, fireball, mark,
// smoke, shake and sound, the bullet and its shadow gone together.
TEST(PinkyBullet, ThrownWithNothingSetSlidesSlowsStopsBurnsAndExplodes) {
    ProjectileRun run;
    run.entrySeed = 1;  // the flight draws its slowing: the level starts from a seed of its own
    auto f = std::make_shared<Flight>();
    run.setUp = [&run, f](int32_t, CInstance* c) {
        Hold(run.PlayerIn(0), 40, 240, kMove, 0);
        f->id = Create(c, 120, 100, 0, kPinky);
        CInstance* b = Live(f->id);
        if (!b) return run.harness.Report("no bullet");
        f->startX = 120, f->startY = 100;
        f->shadow = Get(b, var::shadow);
        CInstance* s = Live(f->shadow);
        f->created = "made: visible " + Num(Get(b, var::visible)) + " spd " + Num(Get(b, var::spd)) + " dir " +
                     Num(Get(b, var::dir)) + " range " + Num(Get(b, var::bullet_distance)) + " owner " +
                     Num(Get(b, var::owner)) + " damage " + Num(Get(b, var::bullet_damage)) + " " +
                     Num(Get(b, var::bullet_hit_knockoff)) + " " + Num(Get(b, var::bullet_hit_knockoff_fade)) +
                     " spin " + (Whole(std::fabs(Get(b, var::rot_spd)), 1, 5) ? "1-5" : Num(Get(b, var::rot_spd))) +
                     " shadow " +
                     (s && s->objectIndex == kPinkyShadow
                          ? "visible " + Num(Get(s, var::visible)) + " frame " + Num(Get(s, var::image_index))
                          : std::string("missing"));
    };
    // What the burnt fuse left, seen as the blast sounds.
    auto burnt = std::make_shared<std::string>();
    run.harness.WatchScript(game::row::PlaySound, [f, burnt](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        if (!self || self->id != int32_t(f->id) || Arg(argc, a, 0) != 467) return;
        *burnt = " | burnt: frame " + Num(Get(self, var::image_index)) + " speed " +
                 Num(Get(self, var::delta_image_speed)) + " end_tick " + Num(Get(self, var::end_tick));
    });
    constexpr int32_t kFrames = 3 + 130;
    run.beforeStep = [&run, f, burnt](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame;  // steps made so far
        CInstance* b = Live(f->id);
        CInstance* s = Live(f->shadow);
        if (b && step == 1) {
            const double dir = Get(b, var::dir);
            f->first = "first step: moved " +
                       std::string(Get(b, var::x) == f->startX && Get(b, var::y) == f->startY ? "no" : "yes") +
                       " spread " + (Whole(dir, -5, 5) ? "ok" : Num(dir)) + " angle " +
                       (script::Eq(Get(b, var::image_angle), dir + 180) ? "dir+180" : Num(Get(b, var::image_angle))) +
                       " visible " + Num(Get(b, var::visible)) + " shadow visible " +
                       (s ? Num(Get(s, var::visible)) : "gone");
            f->lastAngle = Get(b, var::image_angle);
            f->lastX = Get(b, var::x), f->lastY = Get(b, var::y);
        }
        if (b && step >= 2 && f->stopMove < 0) {
            ++f->moves;
            f->distances.push_back(Get(b, var::distance));
            f->speeds.push_back(Get(b, var::spd));
            const double moved = std::hypot(Get(b, var::x) - f->lastX, Get(b, var::y) - f->lastY);
            const double want = f->moves == 1 ? 3 : f->speeds[f->speeds.size() - 2];
            // The spin turns it in each part of the step's way: two parts
            // while a step is longer than 2 px, then one.
            const double turn = Get(b, var::image_angle) - f->lastAngle;
            if (std::fabs(turn - Get(b, var::rot_spd) * (want > 2 ? 2 : 1)) > 1e-3)
                f->problems += " spin " + Num(turn) + " at move " + std::to_string(f->moves);
            if (std::fabs(moved - want) > 1e-3)
                f->problems += " moved " + F2(moved) + " at move " + std::to_string(f->moves);
            if (s && (Get(s, var::x) != Get(b, var::x) || Get(s, var::y) != Get(b, var::y)))
                f->problems += " shadow behind";
            f->lastAngle = Get(b, var::image_angle);
            f->lastX = Get(b, var::x), f->lastY = Get(b, var::y);
            if (Get(b, var::spd) == 0) {
                f->stopMove = f->moves;
                f->stopFrame = frame - 1;
                f->pathAtStop = std::hypot(Get(b, var::x) - f->startX, Get(b, var::y) - f->startY);
                f->fuse = "stop: frame " + Num(Get(b, var::image_index)) + " fuse speed " +
                          Num(Get(b, var::delta_image_speed)) + " start_tick " + Num(Get(b, var::start_tick)) +
                          " shadow frame " + (s ? Num(Get(s, var::image_index)) : "gone");
                // A player who could be hurt stands on it: it waits for its fuse.
                Hold(run.PlayerIn(0), Get(b, var::x), Get(b, var::y), kMove, 0);
            }
        } else if (b && f->stopMove >= 0) {
            Hold(run.PlayerIn(0), Get(b, var::x), Get(b, var::y), kMove, 0);
            if (std::fabs(Get(b, var::image_angle) - f->lastAngle) > 1e-3) f->problems += " spins when stopped";
        }
        if (frame != kFrames - 1) return;
        run.harness.Report(f->created);
        run.harness.Report(f->first);
        std::string line = "flight:";
        for (size_t k = 0; k < f->distances.size(); ++k) {
            const int32_t move = int32_t(k) + 1;
            if (move == 30 || move == 31 || move == 32)
                line += " move " + std::to_string(move) + " path " + F2(f->distances[k]) + " spd " + F2(f->speeds[k]);
        }
        line +=
            " | stops after move " + std::to_string(f->stopMove) + " " + F2(f->pathAtStop) + " px along" + f->problems;
        run.harness.Report(line);
        const std::vector<Call> stop = run.By(game::row::PlaySound, f->id);
        std::string sounds = "sounds:";
        for (const Call& c : stop)
            sounds += " " + Num(c.args[0]) + " " + Num(c.args[1]) + " " + Num(c.args[2]) + " " + Num(c.args[3]) +
                      (c.frame == f->stopFrame ? " at the stop" : "") +
                      (c.args[0] == 467 ? " " + std::to_string(c.frame - f->stopFrame) + " steps later" : "");
        run.harness.Report(sounds);
        run.harness.Report(f->fuse + *burnt);
        for (const Call& c : stop)
            if (c.args[0] == 467)
                run.harness.Report("blast: " + Blast(run, c.frame, f->lastX, f->lastY, -1, {{-1, "none"}}) +
                                   " | bullet gone " + (run.DestroyedAt(f->id) == c.frame ? "then" : "later") +
                                   ", shadow gone " + (run.DestroyedAt(f->shadow) == c.frame ? "then" : "later") +
                                   " | shake " + Num(c.amp) + " " + Num(c.fade));
    };
    const std::string report = run.Run(kFrames);
    ASSERT_EQ(FrameSteps(1, 0.2f, 7), 31);
    EXPECT_EQ(report,
              "made: visible 0 spd 3 dir 0 range 100 owner -1 damage 0 0 0 spin 1-5 shadow visible 0 frame 0\n"
              "first step: moved no spread ok angle dir+180 visible 1 shadow visible 1\n"
              "flight: move 30 path 90.00 spd 3.00 move 31 path 93.00 spd 2.85 move 32 path 95.85 spd 2.71 | stops "
              "after move 84 146.24 px along\n"
              "sounds: 786 12 0 -1 at the stop 467 12 0 -1 31 steps later\n"
              "stop: frame 1 fuse speed 0.2 start_tick 1 shadow frame 1 | burnt: frame 6 speed 0 end_tick 1\n"
              "blast: rings 1 (at 0.00,0.00 depth 0 size 30 attacker none no_attacker 0 bomb 0 0 0 0) fireballs 1 "
              "(depth -y-4) marks 1 (depth 3) smoke 5-7 | bullet gone then, shadow gone then | shake 3 0.1\n");
}

// At other frame factors the bullet goes the same way in about the same game
// time: it stops after some 84 reference steps and 146 px of path.
class PinkyBulletAt : public ::testing::TestWithParam<double> {};

TEST_P(PinkyBulletAt, StopsAfterAboutTheSameTimeAndPath) {
    const double dtr = GetParam();
    ProjectileRun run(dtr);
    run.leaveMenuScene = true;
    run.entrySeed = 1;  // the flight draws its slowing: the level starts from a seed of its own
    auto f = std::make_shared<Flight>();
    auto parts = std::make_shared<std::string>();
    run.setUp = [&run, f](int32_t, CInstance* c) {
        Hold(run.PlayerIn(0), 40, 240, kMove, 0);
        f->id = Create(c, 120, 100, 0, kPinky);
        f->startX = 120, f->startY = 100;
    };
    const int32_t frames = 3 + int32_t(std::ceil(100 / dtr));
    run.beforeStep = [&run, f, parts, frames, dtr](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame;
        CInstance* b = Live(f->id);
        if (b && step == 2) {
            const int32_t n = dtr == 0.5 ? 1 : dtr == 2 ? 4 : 5;
            for (int32_t i = 0; i < n; ++i) *parts += (i ? " " : "") + F2(Get(b, var::bullet_spd_part, i));
        }
        if (b && step >= 2 && f->stopMove < 0) {
            ++f->moves;
            if (Get(b, var::spd) == 0) {
                f->stopMove = f->moves;
                f->pathAtStop = std::hypot(Get(b, var::x) - f->startX, Get(b, var::y) - f->startY);
            }
        }
        if (frame != frames - 1) return;
        const double time = f->stopMove * dtr;
        run.harness.Report("stops after " + std::string(time >= 82 && time <= 88 ? "about 84" : Num(time)) +
                           " reference steps, " +
                           (std::fabs(f->pathAtStop - 146.24) < 5 ? "about 146" : F2(f->pathAtStop)) +
                           " px along; first move in " + *parts);
    };
    const std::string report = run.Run(frames);
    const std::string firstParts = dtr == 0.5 ? "1.50" : dtr == 2 ? "2.00 2.00 2.00 0.00" : "2.00 2.00 2.00 2.00 1.00";
    EXPECT_EQ(report, "stops after about 84 reference steps, about 146 px along; first move in " + firstParts + "\n")
        << "dtr " << dtr;
}

INSTANTIATE_TEST_SUITE_P(FrameFactors, PinkyBulletAt, ::testing::Values(0.5, 2.0, 3.0));

// One lane per case: a bullet thrown rightwards along it, what stands ahead.
enum class Ahead {
    kBlock,
    kShield,
    kBreakable,
    kStatue,
    kHiddenDoor,
    kShownDoor,
    kPlayer,
    kInvincible,
    kOtherState,
    kOwnerGone
};
struct LaneCase {
    const char* what;
    Ahead ahead;
    std::string expected;
};

// Blocks and shields send the bullet straight back from the block's centre
// (its origin + 8) or the shield's origin, once per contact: one smoke, one
// sound, one leg closed, the shield shaken; a breakable it touches breaks
// the way the bullet came, a graveyard statue lets its ghost out back the
// other way, an uncovered door sets it off at once;
// a player in the move state without invincibility sets it off, others do
// not; a gone owner is handed on as stored.
TEST(PinkyBullet, WhatStandsInItsWay) {
    const std::vector<LaneCase> cases = {
        {"block", Ahead::kBlock, "rebounds 1 dir 180 puffs 2-3 leg closed | no blast"},
        {"shield", Ahead::kShield, "rebounds 1 dir 180 puffs 2-3 leg closed shield shaken | no blast"},
        {"breakable", Ahead::kBreakable, "rebounds 1 dir 180 puffs 2-3 leg closed broken towards 0 | no blast"},
        {"graveyard statue", Ahead::kStatue,
         "rebounds 1 dir 180 puffs 2-3 leg closed ghost out towards 180 | no blast"},
        {"hidden door", Ahead::kHiddenDoor,
         "rebounds 1 dir gone puffs 2-3 leg closed door shown | blast after 787, "
         "attacker the owner, bomb 3 3 3 0.1"},
        {"shown door", Ahead::kShownDoor, "rebounds 1 dir 180 puffs 2-3 leg closed | no blast"},
        {"player", Ahead::kPlayer, "rebounds 0 | blast, attacker the owner, bomb 3 3 3 0.1, no hit of its own"},
        {"invincible player", Ahead::kInvincible, "rebounds 0 | no blast"},
        {"player being hit", Ahead::kOtherState, "rebounds 0 | no blast"},
        {"owner gone", Ahead::kOwnerGone,
         "rebounds 1 dir gone puffs 2-3 leg closed door shown | blast after 787, "
         "attacker the gone owner, bomb 3 3 3 0.1"},
    };
    ProjectileRun run;
    run.level.players = 3;
    struct Lane {
        double bullet = -1, thing = -1, owner = -1;
        double y = 0;
    };
    auto lanes = std::make_shared<std::vector<Lane>>(cases.size());
    auto names = std::make_shared<std::map<double, std::string>>();
    constexpr double kX0 = 60, kAhead = 40;
    // Doors read the level generator's area when they are made.
    auto generator = std::make_shared<std::unique_ptr<playertest::SpawnAsGenerator>>();
    run.setUp = [&run, &cases, lanes, names, generator](int32_t, CInstance* c) {
        *generator = std::make_unique<playertest::SpawnAsGenerator>();
        if ((*generator)->generator) Set((*generator)->generator, var::d_type, 0);  // a plain door
        script::SetGlobal(var::world_number, 1);
        int32_t player = 0;
        for (size_t k = 0; k < cases.size(); ++k) {
            Lane& l = (*lanes)[k];
            l.y = 12 + 23 * double(k);
            const double ax = kX0 + kAhead, ay = l.y;
            switch (cases[k].ahead) {
                case Ahead::kBlock:  // its centre (origin + 8) on the lane
                    l.thing = Create(c, ax, ay - 8, 0, kBlock);
                    break;
                case Ahead::kShield:
                    l.thing = Create(c, ax + 8, ay, 0, kShield);
                    // Kept to its lane: the shield's own disc would reach the next ones.
                    if (CInstance* s = Live(l.thing)) {
                        Set(s, var::sprite_index, kPlainSprite);
                        Set(s, var::mask_index, kPlainSprite);
                    }
                    break;
                case Ahead::kBreakable:
                    l.thing = Create(c, ax, ay - 8, 0, kBreakable);
                    break;
                case Ahead::kStatue:
                    l.thing = Create(c, ax + 8, ay - 8, 0, kStatue);
                    if (CInstance* s = Live(l.thing)) {
                        Set(s, var::sprite_index, kPlainSprite);
                        Set(s, var::with_ghost, 1);
                        Set(s, var::alarm_ended, 0);  // cooling: the request waits to be read
                        Set(s, var::ghost_away, 0);
                        Set(s, var::release_ghost, 0);
                    }
                    break;
                case Ahead::kHiddenDoor:
                case Ahead::kShownDoor:
                case Ahead::kOwnerGone:
                    l.thing = Create(c, ax + 8, ay - 8, 0, game::object::o_door);
                    if (CInstance* d = Live(l.thing)) {
                        Set(d, var::sprite_index, kPlainSprite);
                        Set(d, var::can_unhide, 1);
                        Set(d, var::hidden, cases[k].ahead == Ahead::kShownDoor ? 0 : 1);
                    }
                    break;
                case Ahead::kPlayer:
                case Ahead::kInvincible:
                case Ahead::kOtherState:
                    if (CInstance* p = run.PlayerIn(player++)) l.thing = p->id;
                    break;
            }
            l.owner = enemytest::Make(c, 3, 400, ay);
            enemytest::HoldStill(enemytest::Find(l.owner));
            (*names)[l.owner] = cases[k].ahead == Ahead::kOwnerGone ? "the gone owner" : "the owner";
            l.bullet = Create(c, kX0, ay, 0, kPinky);
            script::SetOf(int32_t(l.bullet), var::bullet_damage, 3);
            script::SetOf(int32_t(l.bullet), var::bullet_hit_knockoff, 3);
            script::SetOf(int32_t(l.bullet), var::bullet_hit_knockoff_fade, 0.1);
            script::SetOf(int32_t(l.bullet), var::owner, l.owner);
            if (cases[k].ahead == Ahead::kOwnerGone) script::BuiltinReal(c, c, builtin::instance_destroy, l.owner);
        }
    };
    // The players stand in their lanes, in the state their case wants, as
    // each bullet steps (their own steps may have changed it).
    run.harness.WatchEvent(game::event::o_pinky_bullet_Step_0, [&cases, lanes](CInstance*, CInstance*) {
        for (size_t k = 0; k < cases.size(); ++k) {
            const Ahead a = cases[k].ahead;
            if (a != Ahead::kPlayer && a != Ahead::kInvincible && a != Ahead::kOtherState) continue;
            CInstance* p = Live((*lanes)[k].thing);
            Hold(p, kX0 + kAhead + 8, (*lanes)[k].y, a == Ahead::kOtherState ? kHitState : kMove,
                 a == Ahead::kInvincible ? 1 : 0);
            if (p) Set(p, var::player_lives, 5);
        }
    });
    auto shaken = std::make_shared<std::set<size_t>>();
    // The breakable goes in the step it is touched: its direction is seen
    // as the rebound sounds, in that same step.
    auto broken = std::make_shared<std::string>("whole");
    // The statue's ghost likewise, before a neighbouring lane's blast frees
    // it towards that blast.
    auto ghost = std::make_shared<std::string>("ghost kept");
    run.harness.WatchScript(game::row::PlaySound,
                            [&cases, lanes, broken, ghost](CInstance* self, CInstance*, int argc, ScriptValue** a) {
                                for (size_t k = 0; k < cases.size(); ++k) {
                                    if (cases[k].ahead == Ahead::kStatue && self &&
                                        self->id == int32_t((*lanes)[k].bullet) && Arg(argc, a, 0) == 787)
                                        if (CInstance* s = Live((*lanes)[k].thing))
                                            *ghost = script::Eq(Get(s, var::release_ghost), 1)
                                                         ? "ghost out towards " + Num(Get(s, var::first_dir))
                                                         : "ghost kept";
                                    if (cases[k].ahead != Ahead::kBreakable || !self ||
                                        self->id != int32_t((*lanes)[k].bullet) || Arg(argc, a, 0) != 787)
                                        continue;
                                    CInstance* t = InstanceHash::Find(int32_t((*lanes)[k].thing));
                                    *broken = t && (t->instanceFlags & kInstanceMarkedForDestruction)
                                                  ? "broken towards " + Num(Get(t, var::destruct_dir))
                                                  : std::string(t ? "whole" : "gone");
                                }
                            });
    auto lines = std::make_shared<std::vector<std::string>>(cases.size());
    constexpr int32_t kFrames = 3 + 40;
    run.beforeStep = [&run, &cases, lanes, names, shaken, lines, broken, ghost](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame;
        for (size_t k = 0; k < cases.size(); ++k) {
            Lane& l = (*lanes)[k];
            CInstance* b = Live(l.bullet);
            // The spread out of the way: straight along the lane from its first step on.
            if (b && step == 1) Set(b, var::dir, 0);
            if (cases[k].ahead == Ahead::kShield)
                // The shield turns the mark into its tremble in its own step.
                if (CInstance* s = Live(l.thing);
                    s && (script::Eq(Get(s, var::vibrate_on), 1) || Get(s, var::vibrate) > 0)) {
                    shaken->insert(k);
                    Set(s, var::vibrate_on, 0);
                    Set(s, var::vibrate, 0);
                }
        }
        if (frame != kFrames - 1) return;
        for (size_t k = 0; k < cases.size(); ++k) {
            const Lane& l = (*lanes)[k];
            const std::vector<Call> sounds = run.By(game::row::PlaySound, l.bullet);
            int32_t rebounds = 0, reboundFrame = -1, blastFrame = -1;
            for (const Call& c : sounds) {
                if (c.args[0] == 787) ++rebounds, reboundFrame = reboundFrame < 0 ? c.frame : reboundFrame;
                if (c.args[0] == 467) blastFrame = c.frame;
            }
            std::string line = std::string(cases[k].what) + ": rebounds " + std::to_string(rebounds);
            if (rebounds > 0) {
                CInstance* b = Live(l.bullet);
                size_t puffs = 0;
                for (double id : run.MadeIn(reboundFrame, kSmokeSmall))
                    if (const ProjectileRun::Puff* p = run.PuffAsMade(id); p && std::fabs(p->y - l.y) < 3) ++puffs;
                line += " dir " + (b ? Num(Get(b, var::dir)) : std::string("gone")) + " puffs " +
                        (puffs >= 2 && puffs <= 3 ? std::string("2-3") : std::to_string(puffs));
                const bool closed = !b || (Get(b, var::dist_bounce) > kAhead - 12 && Get(b, var::dist_bounce) < kAhead);
                line += closed ? " leg closed" : " leg " + F2(Get(b, var::dist_bounce));
            }
            switch (cases[k].ahead) {
                case Ahead::kShield:
                    line += shaken->count(k) ? " shield shaken" : " shield still";
                    break;
                case Ahead::kBreakable:
                    line += " " + *broken + (Alive(l.thing) ? " (still there)" : "");
                    break;
                case Ahead::kStatue:
                    line += " " + *ghost;
                    break;
                case Ahead::kHiddenDoor:
                case Ahead::kOwnerGone:
                    if (CInstance* d = Live(l.thing))
                        line += script::Eq(Get(d, var::hidden), 0) ? " door shown" : " door hidden";
                    break;
                default:
                    break;
            }
            line += " | ";
            if (blastFrame < 0) {
                line += "no blast";
            } else {
                line += "blast";
                if (rebounds > 0) line += blastFrame == reboundFrame ? " after 787" : " later";
                for (double id : run.MadeIn(blastFrame, kRing))
                    if (const ProjectileRun::RingAtBirth* r = run.RingAsMade(id); r && std::fabs(r->y - l.y) < 3) {
                        const auto named = names->find(r->attacker);
                        line += ", attacker " + (named != names->end() ? named->second : Num(r->attacker)) +
                                ", bomb " + r->bomb;
                    }
                if (cases[k].ahead == Ahead::kPlayer)
                    line +=
                        run.By(game::row::HitPlayer, l.bullet).empty() ? ", no hit of its own" : ", a hit of its own";
            }
            (*lines)[k] = line;
            run.harness.Report(line);
        }
    };
    const std::string report = run.Run(kFrames);
    std::string expected;
    for (const LaneCase& c : cases) expected += std::string(c.what) + ": " + c.expected + "\n";
    EXPECT_EQ(report, expected);
}

// Two players on the same spot, one who can be hurt and one who cannot:
// only the one the place query returns is looked at, so the bomb goes off
// in one order and slides on in the other.
TEST(PinkyBullet, OfTwoPlayersOnItOnlyTheFoundOneCounts) {
    ProjectileRun run;
    run.level.players = 4;
    constexpr double kX0 = 60, kSpot = 108;
    const double laneY[2] = {80, 160};
    auto bullets = std::make_shared<std::vector<double>>(2, -1);
    auto found = std::make_shared<std::vector<double>>(2, -1);
    // Lane 0: the first player (made first) cannot be hurt, the second can;
    // lane 1 the other way round.
    const auto stand = [&run, laneY] {
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t lane = k / 2;
            const bool hurtable = lane == 0 ? k % 2 == 1 : k % 2 == 0;
            Hold(run.PlayerIn(k), kSpot, laneY[lane], kMove, hurtable ? 0 : 1);
        }
    };
    run.harness.WatchEvent(game::event::o_pinky_bullet_Step_0, [stand](CInstance*, CInstance*) { stand(); });
    // Which player the query finds as the bomb first touches them.
    run.harness.WatchScript(
        game::row::CheckBulletSpeed, [bullets, found](CInstance* b, CInstance*, int, ScriptValue**) {
            for (size_t k = 0; k < 2; ++k)
                if (b && b->id == int32_t((*bullets)[k]) && (*found)[k] < 0) {
                    const double near = Get(b, var::x) + 6;
                    const double p = script::BuiltinReal(b, b, builtin::instance_place, near, Get(b, var::y),
                                                         game::object::o_Player);
                    if (p >= 0) (*found)[k] = p;
                }
        });
    run.setUp = [bullets, laneY, stand](int32_t, CInstance* c) {
        stand();
        for (size_t k = 0; k < 2; ++k) {
            (*bullets)[k] = Create(c, kX0, laneY[k], 0, kPinky);
            script::SetOf(int32_t((*bullets)[k]), var::bullet_damage, 1);
        }
    };
    constexpr int32_t kFrames = 3 + 30;
    run.beforeStep = [&run, bullets, found](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame;
        for (double b : *bullets)
            if (CInstance* i = Live(b); i && step == 1) Set(i, var::dir, 0);
        if (frame != kFrames - 1) return;
        for (size_t k = 0; k < 2; ++k) {
            CInstance* p = Live((*found)[k]);
            bool blast = false;
            for (const Call& c : run.By(game::row::PlaySound, (*bullets)[k])) blast = blast || c.args[0] == 467;
            run.harness.Report("lane " + std::to_string(k) + ": found the " +
                               (p ? std::string(script::Eq(Get(p, var::invincible), 0) ? "hurtable" : "invincible")
                                  : std::string("no")) +
                               " one, " + (blast ? "went off" : "slid on"));
        }
    };
    const std::string report = run.Run(kFrames);
    // Whichever the query prefers, the outcome follows that one alone.
    const bool firstHurtable = report.find("lane 0: found the hurtable") != std::string::npos;
    EXPECT_EQ(report, firstHurtable
                          ? "lane 0: found the hurtable one, went off\nlane 1: found the invincible one, slid on\n"
                          : "lane 0: found the invincible one, slid on\nlane 1: found the hurtable one, went off\n");
}

// Statues wake only in the graveyard (area 1), and there only while they
// hold a ghost that has not left; anywhere else they are blocks like any
// other. The area is one value per run, so each area has a run of its own.
TEST(PinkyBullet, StatuesWakeOnlyInTheGraveyard) {
    struct Statue {
        const char* what;
        double withGhost, ghostAway;
    };
    const std::vector<Statue> statues = {{"with its ghost", 1, 0}, {"ghost away", 1, 1}, {"no ghost", 0, 0}};
    struct Area {
        double area;
        std::string expected;
    };
    const std::string asBlocks = "with its ghost: rebounds 1 dir 180 ghost kept, then kept\n"
                                 "ghost away: rebounds 1 dir 180 ghost kept, then kept\n"
                                 "no ghost: rebounds 1 dir 180 ghost kept, then kept\n";
    const std::vector<Area> areas = {
        {1,
         "with its ghost: rebounds 1 dir 180 ghost out towards 180, then out\n"
         "ghost away: rebounds 1 dir 180 ghost kept, then kept\n"
         "no ghost: rebounds 1 dir 180 ghost kept, then kept\n"},
        {0, asBlocks},
        {2, asBlocks},
    };
    constexpr double kX0 = 60, kAhead = 40;
    constexpr int32_t kFrames = 3 + 30;
    for (const Area& area : areas) {
        ProjectileRun run;
        struct Lane {
            double bullet = -1, statue = -1, y = 0;
        };
        auto lanes = std::make_shared<std::vector<Lane>>(statues.size());
        // The statue as the first rebound sounds: later sub-steps still in
        // contact turn it by the bullet's direction then.
        auto woken = std::make_shared<std::vector<std::string>>(statues.size(), "no rebound");
        run.harness.WatchScript(game::row::PlaySound, [lanes, woken](CInstance* self, CInstance*, int argc,
                                                                     ScriptValue** a) {
            if (!self || Arg(argc, a, 0) != 787) return;
            for (size_t k = 0; k < lanes->size(); ++k) {
                const Lane& l = (*lanes)[k];
                CInstance* s = Live(l.statue);
                if (self->id != int32_t(l.bullet) || (*woken)[k] != "no rebound" || !s) continue;
                (*woken)[k] = script::Eq(Get(s, var::release_ghost), 1)
                                  ? "ghost out towards " + Num(Get(s, var::first_dir))
                                  : "ghost kept" + (script::Eq(Get(s, var::first_dir), -1)
                                                        ? std::string()
                                                        : " turned " + Num(Get(s, var::first_dir)));
            }
        });
        run.setUp = [&statues, &area, lanes](int32_t, CInstance* c) {
            script::SetGlobal(var::world_number, area.area);
            for (size_t k = 0; k < statues.size(); ++k) {
                Lane& l = (*lanes)[k];
                l.y = 40 + 40 * double(k);
                // Its centre as the bullet takes it (origin + 8) on the lane.
                l.statue = Create(c, kX0 + kAhead + 8, l.y - 8, 0, kStatue);
                if (CInstance* s = Live(l.statue)) {
                    Set(s, var::sprite_index, kPlainSprite);
                    Set(s, var::with_ghost, statues[k].withGhost);
                    Set(s, var::alarm_ended, 0);  // cooling: the request waits to be read
                    Set(s, var::ghost_away, statues[k].ghostAway);
                    Set(s, var::release_ghost, 0);
                    Set(s, var::first_dir, -1);
                }
                l.bullet = Create(c, kX0, l.y, 0, kPinky);
            }
        };
        run.beforeStep = [&run, &statues, lanes, woken](int32_t frame, CInstance*) {
            for (const Lane& l : *lanes)
                if (CInstance* b = Live(l.bullet); b && frame - run.enterFrame == 1) Set(b, var::dir, 0);
            if (frame != kFrames - 1) return;
            for (size_t k = 0; k < statues.size(); ++k) {
                const Lane& l = (*lanes)[k];
                int32_t rebounds = 0;
                for (const Call& c : run.By(game::row::PlaySound, l.bullet)) rebounds += c.args[0] == 787 ? 1 : 0;
                CInstance* b = Live(l.bullet);
                CInstance* s = Live(l.statue);
                const std::string after =
                    !s ? "gone" : script::Eq(Get(s, var::release_ghost), 1) ? "out" : "kept";
                run.harness.Report(std::string(statues[k].what) + ": rebounds " + std::to_string(rebounds) + " dir " +
                                   (b ? Num(Get(b, var::dir)) : std::string("gone")) + " " + (*woken)[k] +
                                   ", then " + after);
            }
        };
        EXPECT_EQ(run.Run(kFrames), area.expected) << "area " << area.area;
    }
}

// A block and a hittable player met in the same sub-step: the player only
// marks the hit, the wall test still runs in full (the turn, the smoke, the
// leg closed, the rebound sound), and the blast follows at that spot in that
// sub-step, after the rebound sound; the bullet hits nobody itself.
TEST(PinkyBullet, AWallAndAPlayerAtOnceReboundThenExplode) {
    ProjectileRun run;
    constexpr double kX0 = 60, kAhead = 40, kY = 100;
    // The player's box is the block's own, so both are met at once; the
    // block's middle is on the lane, so it sends the bullet straight back.
    constexpr double kCx = kX0 + kAhead + 8, kCy = kY;
    auto bullet = std::make_shared<double>(-1);
    auto block = std::make_shared<double>(-1);
    const auto stand = [&run] {
        CInstance* p = run.PlayerIn(0);
        Hold(p, kCx, kCy, kMove, 0);
        if (p) Set(p, var::mask_index, kPlainSprite);
    };
    run.harness.WatchEvent(game::event::o_pinky_bullet_Step_0, [stand](CInstance*, CInstance*) { stand(); });
    // The bullet as the blast sound plays: what its last sub-step left.
    auto atBlast = std::make_shared<std::string>("no blast");
    run.harness.WatchScript(game::row::PlaySound, [bullet, atBlast](CInstance* self, CInstance*, int argc,
                                                                    ScriptValue** a) {
        if (!self || self->id != int32_t(*bullet) || Arg(argc, a, 0) != 467) return;
        const double path = std::hypot(Get(self, var::x) - kX0, Get(self, var::y) - kY);
        *atBlast = "dir " + Num(Get(self, var::dir)) + " take_hit " + Num(Get(self, var::take_hit)) + " leg " +
                   (std::fabs(Get(self, var::dist_bounce) - path) < 1e-6 ? std::string("closed there")
                                                                         : F2(Get(self, var::dist_bounce)));
    });
    run.setUp = [bullet, block, stand](int32_t, CInstance* c) {
        stand();
        *block = Create(c, kCx - 8, kCy - 8, 0, kBlock);  // its middle at (kCx, kCy)
        *bullet = Create(c, kX0, kY, 0, kPinky);
        script::SetOf(int32_t(*bullet), var::bullet_damage, 2);
        script::SetOf(int32_t(*bullet), var::bullet_hit_knockoff, 3);
        script::SetOf(int32_t(*bullet), var::bullet_hit_knockoff_fade, 0.1);
    };
    constexpr int32_t kFrames = 3 + 30;
    run.beforeStep = [&run, bullet, atBlast](int32_t frame, CInstance*) {
        if (CInstance* b = Live(*bullet); b && frame - run.enterFrame == 1) Set(b, var::dir, 0);
        if (frame != kFrames - 1) return;
        std::string line = "sounds:";
        const std::vector<Call> sounds = run.By(game::row::PlaySound, *bullet);
        for (const Call& c : sounds) line += " " + Num(c.args[0]);
        if (sounds.size() == 2 && sounds[0].frame == sounds[1].frame && sounds[0].sx == sounds[1].sx &&
            sounds[0].sy == sounds[1].sy)
            line += " in one step at one spot";
        run.harness.Report(line);
        if (sounds.empty()) return;
        const Call& rebound = sounds.front();
        const size_t puffs = run.PuffsMadeNear(rebound.frame, kSmokeSmall, rebound.sx, rebound.sy, 1).size();
        run.harness.Report("rebound: puffs " + (puffs >= 2 && puffs <= 3 ? std::string("2-3") : std::to_string(puffs)) +
                           " | at the blast: " + *atBlast);
        run.harness.Report("blast: " + Blast(run, rebound.frame, rebound.sx, rebound.sy, -1, {{-1, "none"}}) +
                           " | bullet gone " + (run.DestroyedAt(*bullet) == rebound.frame ? "then" : "later") +
                           " | hits of its own " + std::to_string(run.By(game::row::HitPlayer, *bullet).size()));
    };
    EXPECT_EQ(run.Run(kFrames), "sounds: 787 467 in one step at one spot\n"
                                "rebound: puffs 2-3 | at the blast: dir 180 take_hit 1 leg closed there\n"
                                "blast: rings 1 (at 0.00,0.00 depth 0 size 30 attacker none no_attacker 0 bomb 2 2 3 "
                                "0.1) fireballs 1 (depth -y-4) marks 1 (depth 3) smoke 5-7 | bullet gone then | "
                                "hits of its own 0\n");
}

// A pause holds the bullet in flight where it is, and holds a burning fuse.
TEST(PinkyBullet, APauseHoldsTheFlightAndTheFuse) {
    ProjectileRun run;
    run.entrySeed = 1;  // the flight draws its slowing: the level starts from a seed of its own
    auto f = std::make_shared<Flight>();
    auto seen = std::make_shared<std::vector<std::string>>();
    run.setUp = [&run, f](int32_t, CInstance* c) {
        Hold(run.PlayerIn(0), 40, 240, kMove, 0);
        f->id = Create(c, 120, 100, 0, kPinky);
    };
    // Steps made before each pause, and how long it lasts.
    constexpr int32_t kFlightPause = 10, kFusePause = 100, kLength = 15;
    constexpr int32_t kFrames = 3 + 150;
    run.beforeStep = [&run, f, seen](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame;
        const bool paused = (step >= kFlightPause && step < kFlightPause + kLength) ||
                            (step >= kFusePause && step < kFusePause + kLength);
        script::SetGlobal(var::paused, paused ? 1 : 0);
        if (CInstance* b = Live(f->id); b && (step == kFlightPause + 1 || step == kFlightPause + kLength ||
                                              step == kFusePause + 1 || step == kFusePause + kLength))
            seen->push_back(F2(Get(b, var::x)) + " " + F2(Get(b, var::image_index)));
        if (frame != kFrames - 1) return;
        std::string line = "held:";
        for (size_t k = 0; k + 1 < seen->size(); k += 2)
            line += (*seen)[k] == (*seen)[k + 1] ? " yes" : " no (" + (*seen)[k] + " then " + (*seen)[k + 1] + ")";
        const std::vector<Call> sounds = run.By(game::row::PlaySound, f->id);
        int32_t stop = -1, blast = -1;
        for (const Call& c : sounds) {
            if (c.args[0] == 786) stop = c.frame;
            if (c.args[0] == 467) blast = c.frame;
        }
        line += " stop at move " + std::to_string(stop - run.enterFrame) + " blast " + std::to_string(blast - stop) +
                " steps later";
        run.harness.Report(line);
    };
    const std::string report = run.Run(kFrames);
    // Unpaused it stops on its 84th move (its 85th step) and blows up as
    // its fuse ends; each pause adds its length.
    EXPECT_EQ(report, "held: yes yes stop at move " + std::to_string(85 - 1 + kLength) + " blast " +
                          std::to_string(FrameSteps(1, 0.2f, 7) + kLength) + " steps later\n");
}

// The pinky bullets a player's kill of a pop-up enemy throws with the
// surprise artefact: credited to the killer, they fly, stop and blow up
// with the ring credited to that player.
TEST(PinkyBullet, ThrownByASurpriseKill) {
    ProjectileRun run;
    auto generator = std::make_shared<std::unique_ptr<playertest::SpawnAsGenerator>>();
    auto enemy = std::make_shared<double>(-1);
    auto line = std::make_shared<std::string>();
    run.setUp = [&run, generator, enemy](int32_t, CInstance* c) {
        *generator = std::make_unique<playertest::SpawnAsGenerator>();
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t entry = 0; entry < 34; ++entry) Set(c, var::col_enm, 0, script::Element(row, entry));
        for (int32_t n = 0; n < 4; ++n) script::SetGlobal(var::artefact_surprise, 0, n);
        script::SetGlobal(var::artefact_surprise, 1, 0);
        script::SetGlobal(var::tutorial, 0);
        script::SetGlobal(var::level_number, 1);
        script::SetGlobal(var::artefact_drop_adjusted, 2);
        script::SetGlobal(var::rng_artefacts, 0);
        script::SetGlobal(var::artefact_sand, 0);
        script::SetGlobal(var::mp_enemies_damage, 1.3);
        Hold(run.PlayerIn(0), 40, 240, kMove, 0);
        *enemy = staticenemytest::Make(c, 3, 200, 120);
    };
    constexpr int32_t kKill = 5, kFrames = 3 + 140;
    run.beforeStep = [&run, enemy, line](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == kKill && p) {
            script::Value r;
            script::Script(c, c, r, game::row::HitStaticEnemy, *enemy, 99, 0, 0, 0, p->id);
        }
        if (frame != kFrames - 1 || !p) return;
        std::vector<double> bullets;
        for (const gameharness::InstanceRecord& rec : run.harness.created)
            if (rec.object == kPinky) bullets.push_back(rec.id);
        std::string text = "bullets " + std::to_string(bullets.size());
        for (double b : bullets) {
            for (const Call& s : run.By(game::row::PlaySound, b))
                if (s.args[0] == 467)
                    for (double id : run.MadeIn(s.frame, kRing))
                        if (CInstance* r = Live(id))
                            text += " blast credited to " +
                                    std::string(script::Eq(Get(r, var::attacker_id), p->id)
                                                    ? "the killer"
                                                    : Num(Get(r, var::attacker_id))) +
                                    " bomb " + Var(r, var::bomb_damage) + " " + Var(r, var::bomb_knockoff) + " " +
                                    Var(r, var::bomb_knockoff_fade);
        }
        run.harness.Report(text);
    };
    EXPECT_EQ(run.Run(kFrames), "bullets 1 blast credited to the killer bomb 3 3 0.1\n");
}

// --- The stack hit -------------------------------------------------------------

// point_direction in the game's terms: degrees counter-clockwise, y down.
inline double Toward(double x1, double y1, double x2, double y2) {
    const double d = std::atan2(-(y2 - y1), x2 - x1) * 180 / 3.14159265358979323846;
    return d < 0 ? d + 360 : d;
}

// A hit's call in words: who, when, with what, turned how far from the
// straight way to the centre.
inline std::string HitText(const Call& c, double cx, double cy, double owner, int32_t created) {
    const double turn = c.args[4] - Toward(c.sx, c.sy, cx, cy);
    return "at step " + std::to_string(c.frame - created + 1) + " (" + Num(c.args[1]) + " " + Num(c.args[2]) + " " +
           Num(c.args[3]) + " dir " +
           (std::fabs(turn - std::nearbyint(turn)) < 1e-3 && std::fabs(turn) <= 15 + 1e-3
                ? std::string("turned up to 15")
                : Num(turn)) +
           " by " + (c.args[5] == owner ? std::string("owner") : Num(c.args[5])) + " " + c.name + " " + Num(c.args[7]) +
           " " + (c.args[8] == owner ? std::string("owner") : Num(c.args[8])) + ")";
}

inline int32_t CreatedAt(const ProjectileRun& run, double id) {
    for (const gameharness::InstanceRecord& r : run.harness.created)
        if (r.id == int32_t(id)) return r.frame;
    return -1;
}

// The hit at its first step, once: every living, vulnerable player whose box
// meets the 30 px circle, pushed towards the centre turned by up to 15
// degrees, with the owner's name and picture, and a shake; the rest
// untouched. Then it stays opaque through its 15th step, fades, and is gone
// in its 30th.
TEST(StackHit, HitsOnceInItsRadiusThenFades) {
    ProjectileRun run;
    run.level.players = 4;
    auto hit = std::make_shared<double>(-1);
    auto owner = std::make_shared<double>(-1);
    auto alphas = std::make_shared<std::vector<double>>();
    constexpr double kX = 240, kY = 130;
    struct Place {
        const char* who;
        double dx, dy, invincible, lives;
    };
    static const Place places[4] = {
        {"inside", -10, 0, 0, 5},
        {"invincible inside", 10, 0, 1, 5},
        {"far", 0, 80, 0, 5},
        {"no lives inside", 0, -5, 0, 0},
    };
    run.setUp = [&run, hit, owner](int32_t, CInstance* c) {
        for (int32_t k = 0; k < 4; ++k)
            if (CInstance* p = run.PlayerIn(k)) {
                Hold(p, kX + places[k].dx, kY + places[k].dy, kMove, places[k].invincible);
                Set(p, var::player_lives, places[k].lives);
            }
        CInstance* e = enemytest::Find(enemytest::Make(c, kSlamKind, 400, 240));
        enemytest::HoldStill(e);
        if (e) {
            *owner = e->id;
            script::Value name("enemy_name_24");
            script::Write(e, var::show_name.slot, *name);
            Set(e, var::show_sprite, game::sprite::s_spare_effect);
        }
        *hit = Create(c, kX, kY, 2, game::object::o_stack_hit);
        script::SetOf(int32_t(*hit), var::owner, *owner);
        script::SetOf(int32_t(*hit), var::damage, 3);
        script::SetOf(int32_t(*hit), var::knockoff, 4);
        script::SetOf(int32_t(*hit), var::knockoff_fade, 0.2);
        script::SetGlobal(var::ss_amp, 0);
        script::SetGlobal(var::ss_f, 0);
    };
    constexpr int32_t kFrames = 3 + 35;
    auto gone = std::make_shared<int32_t>(-1);
    // The shake as the controller's next shake frame finds it.
    auto shake = std::make_shared<std::string>();
    run.harness.WatchScript(game::row::ScreenShake, [hit, shake](CInstance*, CInstance*, int, ScriptValue**) {
        CInstance* h = Live(*hit);
        if (!shake->empty() || !h || script::Eq(Get(h, var::first_time), 1)) return;
        *shake = "shake " + Num(script::GetGlobal(var::ss_amp)) + " " + Num(script::GetGlobal(var::ss_f));
    });
    run.beforeStep = [&run, hit, owner, alphas, gone, shake](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame;
        if (step >= 1) {
            if (CInstance* h = Live(*hit))
                alphas->push_back(Get(h, var::image_alpha));
            else if (*gone < 0)
                *gone = step;
        }
        if (frame != kFrames - 1) return;
        std::string line = "hits:";
        for (const Call& c : run.HitsFrom(*hit)) {
            std::string who = "?";
            for (int32_t k = 0; k < 4; ++k)
                if (CInstance* p = run.PlayerIn(k); p && c.args[0] == p->id) who = places[k].who;
            line += " " + who + " " + HitText(c, kX, kY, *owner, CreatedAt(run, *hit));
        }
        run.harness.Report(line);
        run.harness.Report(*shake);
        size_t opaque = 0;
        while (opaque < alphas->size() && (*alphas)[opaque] == 1) ++opaque;
        std::string fade = "opaque through step " + std::to_string(opaque) + ", then";
        for (size_t k = opaque; k < alphas->size() && k < opaque + 3; ++k) fade += " " + F2((*alphas)[k]);
        fade += ", gone at step " + std::to_string(*gone);
        run.harness.Report(fade);
    };
    EXPECT_EQ(run.Run(kFrames),
              "hits: inside at step 1 (3 4 0.2 dir turned up to 15 by owner \"enemy_name_24\" 1234 owner)\n"
              "shake 3 0.2\n"
              "opaque through step 15, then 0.95 0.88 0.81, gone at step 30\n");
}

// A hit made during a pause deals its damage in the first step after it,
// and a pause while it fades holds its fade; unpaused it is gone after the
// same game time at every frame factor.
class StackHitAt : public ::testing::TestWithParam<double> {};

TEST_P(StackHitAt, APauseHoldsItAndItFadesInTheSameTime) {
    const double dtr = GetParam();
    ProjectileRun run(dtr);
    auto hit = std::make_shared<double>(-1);
    auto seen = std::make_shared<std::vector<double>>();  // alpha at the second pause's start and end
    auto gone = std::make_shared<int32_t>(-1);
    constexpr int32_t kFirstPause = 5;  // steps paused from creation
    const int32_t fadePause = 2 + int32_t(10 / dtr), fadeLength = 6;
    run.setUp = [&run, hit](int32_t, CInstance* c) {
        Hold(run.PlayerIn(0), 240, 130, kMove, 0);
        script::SetGlobal(var::paused, 1);
        *hit = Create(c, 240, 130, 2, game::object::o_stack_hit);
        script::SetOf(int32_t(*hit), var::damage, 1);
    };
    const int32_t frames = 3 + kFirstPause + fadeLength + int32_t(std::ceil(35 / dtr));
    run.beforeStep = [&run, hit, seen, gone, fadePause, frames, dtr](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame + 1;  // the step about to be made
        const int32_t unpaused = step - kFirstPause;
        script::SetGlobal(var::paused,
                          step <= kFirstPause || (unpaused > fadePause && unpaused <= fadePause + fadeLength) ? 1 : 0);
        CInstance* h = Live(*hit);
        if (h && (unpaused == fadePause + 1 || unpaused == fadePause + fadeLength + 1))
            seen->push_back(Get(h, var::alpha));
        if (!h && *gone < 0) *gone = unpaused - 1;
        if (frame != frames - 1) return;
        std::string line = "hits:";
        for (const Call& c : run.HitsFrom(*hit))
            line += " at unpaused step " + std::to_string(c.frame - run.enterFrame + 1 - kFirstPause);
        line += std::string(" | fade held ") + (seen->size() == 2 && (*seen)[0] == (*seen)[1] ? "yes" : "no");
        // Gone in the unpaused step that would take it to 0, less the held ones.
        const int32_t fading = *gone - 1 - fadeLength;
        line += " | gone after " +
                std::string(fading * dtr >= 28 && fading * dtr <= 30 ? "about 29" : Num(fading * dtr)) +
                " reference steps of fading";
        run.harness.Report(line);
    };
    EXPECT_EQ(run.Run(frames),
              "hits: at unpaused step 1 | fade held yes | gone after about 29 reference steps of fading\n")
        << "dtr " << dtr;
}

INSTANTIATE_TEST_SUITE_P(FrameFactors, StackHitAt, ::testing::Values(0.5, 1.0, 2.0, 3.0));

// A player whose box meets the circle only with its top 8 pixels is not
// hit; a hit whose owner is gone names a blank and no picture and hands the
// stored id on; one made by nobody deals nothing.
TEST(StackHit, EdgesAndAGoneOwner) {
    ProjectileRun run;
    run.level.players = 3;
    auto hits = std::make_shared<std::vector<double>>();
    auto owner = std::make_shared<double>(-1);
    auto box = std::make_shared<std::string>();
    run.setUp = [&run, hits, owner, box](int32_t, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        if (!p0) return;
        Hold(p0, 100, 100, kMove, 0);
        const double left = Get(p0, var::bbox_left), right = Get(p0, var::bbox_right), top = Get(p0, var::bbox_top);
        *box = "box " + Num(left - 100) + " " + Num(top - 100) + " " + Num(right - 100);
        CInstance* e = enemytest::Find(enemytest::Make(c, kSlamKind, 400, 240));
        enemytest::HoldStill(e);
        *owner = e ? e->id : -1;
        // 26 px above the box's top edge: the box reaches the circle, its
        // part below the top 8 px does not.
        hits->push_back(Create(c, (left + right) / 2, top - 26, 2, game::object::o_stack_hit));
        script::SetOf(int32_t((*hits)[0]), var::owner, *owner);
        script::SetOf(int32_t((*hits)[0]), var::damage, 1);
        Hold(run.PlayerIn(1), 240, 100, kMove, 0);
        hits->push_back(Create(c, 240, 100, 2, game::object::o_stack_hit));
        script::SetOf(int32_t((*hits)[1]), var::owner, *owner);
        script::SetOf(int32_t((*hits)[1]), var::damage, 2);
        if (e) script::BuiltinReal(c, c, builtin::instance_destroy, *owner);
        Hold(run.PlayerIn(2), 380, 100, kMove, 0);
        hits->push_back(Create(c, 380, 100, 2, game::object::o_stack_hit));
    };
    constexpr int32_t kFrames = 3 + 4;
    run.beforeStep = [&run, hits, owner, box](int32_t frame, CInstance*) {
        if (frame != kFrames - 1) return;
        run.harness.Report(*box);
        const char* names[3] = {"head only", "owner gone", "made by nobody"};
        for (size_t k = 0; k < hits->size(); ++k) {
            std::string line = std::string(names[k]) + ":";
            for (const Call& c : run.HitsFrom((*hits)[k]))
                line += " hit (" + Num(c.args[1]) + " " + Num(c.args[2]) + " " + Num(c.args[3]) + " by " +
                        (c.args[5] == *owner ? "the stored id" : Num(c.args[5])) + " " + c.name + " " + Num(c.args[7]) +
                        ")";
            run.harness.Report(line);
        }
    };
    // The player's box as its picture gives it, about its origin.
    EXPECT_EQ(run.Run(kFrames),
              "box -6 -8 5\n"
              "head only:\n"
              "owner gone: hit (2 0 0.1 by the stored id \" \" -1)\n"
              "made by nobody: hit (0 0 0.1 by -4 \" \" -1)\n");
}

// The slam kind's own attack end makes the hit with the enemy's values: the
// player standing where it lands is hurt once by it, in the enemy's name;
// the flash and four pieces of ground go up with it, the pieces hop off
// with their settings and stand still while the game is paused.
TEST(StackHit, MadeByTheSlamAttack) {
    ProjectileRun run;
    run.level.players = 2;
    auto enemy = std::make_shared<double>(-1);
    auto hit = std::make_shared<double>(-1);
    auto parts = std::make_shared<std::vector<double>>();
    auto held = std::make_shared<std::string>();
    auto found = std::make_shared<int32_t>(-1);
    // Each piece's look and hop as its Create hands them over.
    auto looks = std::make_shared<std::set<std::string>>();
    run.harness.WatchScript(game::row::BounceParticlesCreate, [looks](CInstance* i, CInstance*, int argc,
                                                                      ScriptValue** a) {
        if (!i || i->objectIndex != kGroundPart) return;
        const double sprite = Get(i, var::sprite_index), scale = Get(i, var::image_xscale);
        const double dir = Arg(argc, a, 0), spd = Arg(argc, a, 1), up = Arg(argc, a, 4), down = Arg(argc, a, 5);
        looks->insert(std::string(sprite == game::sprite::s_rift_ground_parts_part_4 ||
                                          sprite == game::sprite::s_rift_ground_parts_part_5
                                      ? "debris"
                                      : Num(sprite)) +
                      " " +
                      (scale >= 0.5 && scale <= 1 && scale == Get(i, var::image_yscale) ? "scale ok" : "scale off") +
                      " " + (Whole(dir, 0, 360) ? "dir ok" : "dir " + Num(dir)) + " " +
                      (spd >= 0.6 && spd <= 1 ? "spd ok" : "spd " + Num(spd)) + " bounces " + Num(Arg(argc, a, 2)) +
                      " hop " + Num(Arg(argc, a, 3)) + " " + (up >= 0.87 && up <= 0.9 ? "up ok" : "up off") + " " +
                      (down >= 1.08 && down <= 1.12 ? "down ok" : "down off") + " destroy " + Num(Arg(argc, a, 6)) +
                      " shrink " + Num(Arg(argc, a, 7)) + (argc == 8 ? "" : " args " + std::to_string(argc)));
    });
    run.setUp = [&run, enemy](int32_t, CInstance* c) {
        script::SetGlobal(var::free_enemies, 1);
        CInstance* e = enemytest::Find(enemytest::Make(c, kSlamKind, 200, 120));
        enemytest::HoldStill(e);
        CInstance* target = run.PlayerIn(0);
        Hold(target, 300, 120, kMove, 0);
        Hold(run.PlayerIn(1), 40, 240, kMove, 0);
        if (!e || !target) return;
        *enemy = e->id;
        Set(e, var::state, game::row::EnemyAttackState);
        Set(e, var::enemy_dest, target->id);
        Set(e, var::attack_wait, 1);
    };
    constexpr int32_t kFrames = 3 + 150;
    run.beforeStep = [&run, enemy, hit, parts, held, found, looks](int32_t frame, CInstance*) {
        const auto where = [parts] {
            std::string s;
            for (double p : *parts)
                if (CInstance* i = Live(p)) s += F2(Get(i, var::x)) + "," + F2(Get(i, var::y)) + ";";
            return s;
        };
        // The target leaves once the dash is under way: the dash keeps to
        // where it stood.
        if (frame == run.enterFrame + 2) Hold(run.PlayerIn(0), 460, 250, kMove, 0);
        if (*hit < 0) {
            // The second player keeps to the enemy, where the hit will land.
            if (CInstance* e = enemytest::Find(*enemy)) Hold(run.PlayerIn(1), Get(e, var::x), Get(e, var::y), kMove, 0);
            for (int32_t id : gameharness::LiveInstances(game::object::o_stack_hit)) {
                *hit = id;
                *found = frame;
                for (const gameharness::InstanceRecord& r : run.harness.created)
                    if (r.object == kGroundPart) parts->push_back(r.id);
                script::SetGlobal(var::paused, 1);  // the pieces wait a few steps
            }
        } else if (frame == *found + 2) {
            *held = where();
        } else if (frame == *found + 6) {
            const std::string now = where();
            run.harness.Report(std::string("pieces held in the pause ") +
                               (now == *held && !now.empty() ? "yes" : "no"));
            script::SetGlobal(var::paused, 0);
        }
        if (frame != kFrames - 1) return;
        CInstance* e = enemytest::Find(*enemy);
        std::string line = "hit " + std::string(*hit >= 0 ? "made" : "missing");
        for (const Call& c : run.HitsFrom(*hit)) {
            CInstance* p = run.PlayerIn(1);
            line += " | hurts " + std::string(p && c.args[0] == p->id ? "the player on it" : Num(c.args[0])) +
                    " with the enemy's " +
                    (e && c.args[1] == Get(e, var::enemy_damage) && c.args[2] == Get(e, var::enemy_knockoff) &&
                             c.args[3] == Get(e, var::enemy_knockoff_fade)
                         ? std::string("values")
                         : Num(c.args[1]) + " " + Num(c.args[2]) + " " + Num(c.args[3])) +
                    " by " + (c.args[5] == *enemy ? std::string("it") : Num(c.args[5])) + " at step " +
                    std::to_string(c.frame - CreatedAt(run, *hit) + 1);
        }
        line += " | flashes " + std::to_string(run.MadeIn(CreatedAt(run, *hit), kStackHitFx).size()) + " pieces " +
                std::to_string(parts->size());
        for (const std::string& l : *looks) line += " (" + l + ")";
        run.harness.Report(line);
    };
    EXPECT_EQ(run.Run(kFrames),
              "pieces held in the pause yes\n"
              "hit made | hurts the player on it with the enemy's values by it at step 1 | flashes 1 pieces 4 (debris "
              "scale ok dir ok spd ok bounces 2 hop 14 up ok down ok destroy 0 shrink 0.04)\n");
}

}  // namespace enemy_projectiles_egg
