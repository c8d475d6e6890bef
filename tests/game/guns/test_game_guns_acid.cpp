// Bullets: acid. The acid gun's blob through the real start-up: its set-up
// step and spray, its arc and range at several speeds and frame factors,
// how each kind of target ends it and what its splash leaves, and the
// droplets' flight, spin and life.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "game/GameMediaRefs.h"
#include "game/player_states/MoveStateParts.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/guns/BulletSupport.h"
#include "tests/game/player_states/PlayerStatesSupport.h"

namespace bullets_acid {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBlob = game::object::o_bullet_acid;
constexpr int32_t kGunPart = game::object::o_acid_gun_part;
constexpr int32_t kPuddle = game::object::o_acid_puddle;
constexpr int32_t kDrop = game::object::o_acid_part;
constexpr int32_t kWall = game::object::o_swamp_wall_00;
constexpr int32_t kProp = game::object::o_swamp_roots;          // a destructible
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
// A 16 px box right and down of its origin, for the bare targets.
constexpr double kWallSprite = game::sprite::s_swamp_wall_00;
constexpr double kAcidGun = 6;        // weapon id
constexpr double kHitSound = game::sound::snd_acid_gun_hit, kEnvironmentSound = game::sound::snd_acid_gun_wall;

inline bool AliveOf(int32_t object, double id) {
    for (int32_t live : gameharness::LiveInstances(object))
        if (live == int32_t(id)) return true;
    return false;
}
inline bool Alive(double id) { return AliveOf(kBlob, id); }
inline CInstance* Made(CInstance* c, int32_t object, double x, double y, double depth = 0) {
    return bullettest::Find(script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, depth, object));
}
inline void Clear(CInstance* c, std::initializer_list<int32_t> objects) {
    for (int32_t o : objects) controllerstep::Call(c, "instance_destroy", {double(o)});
}
inline void Seed(CInstance* c, double seed) { controllerstep::Call(c, "random_set_seed", {seed}); }
// One unpaused step of a blob at frame factor d, as its Step event runs it.
inline void StepBlob(CInstance* b, double d) {
    SetGlobal(var::dtr, d);
    SetGlobal(var::paused, 0);
    script::ScriptReal(b, b, game::row::BulletAcidGun);
}
using gametest::Whole;

// ---------------------------------------------------------------------------
// Create and the set-up step

struct Spray {
    std::string violations;
    std::set<int32_t> turns, counts;
    int32_t lowest = 99, highest = -99;  // droplet turns off the blob's
    std::string signature;               // every drawn number, in order
};

// Fires `blobs` blobs at 30 degrees with `spread`, checks each one's Create
// values and set-up step against the gun's rules and gathers what was drawn.
inline Spray FireSpray(CInstance* c, CInstance* shooter, int32_t blobs, double spread) {
    Spray s;
    auto bad = [&](const std::string& what) {
        if (s.violations.size() < 400) s.violations += what + "; ";
    };
    for (int32_t k = 0; k < blobs; ++k) {
        bullettest::Gun g;
        g.speed = 3.5, g.dir = 30, g.distance = 200, g.spread = spread;
        const double x = 100 + k % 10 * 20, y = 120 + k / 10 * 10;
        CInstance* b = bullettest::Find(bullettest::Fire(shooter, kBlob, x, y, g));
        if (!b) {
            bad("no blob");
            continue;
        }
        const double spdY = Get(b, var::spd_y);
        if (!(spdY >= 0.2 && spdY < 0.4)) bad("spd_y " + Num(spdY));
        if (Get(b, var::first_time) != 1 || Get(b, var::go_up) != 1 || Get(b, var::offset_y) != 0 ||
            Get(b, var::real_y) != y || Get(b, var::dist_start_x) != x || Get(b, var::dist_start_y) != y ||
            Get(b, var::half_dist) != 0 || Get(b, var::delta_image_speed) != 0.2 || Get(b, var::visible) != 1)
            bad("create defaults");
        const std::vector<int32_t> before = gameharness::LiveInstances(kGunPart);
        StepBlob(b, 1);
        const double dir = Get(b, var::bullet_dir);
        const double turn = dir - 30;
        if (!Whole(turn) || std::fabs(turn) > std::trunc(spread) + 1e-9) bad("turn " + Num(turn));
        s.turns.insert(int32_t(std::lround(turn)));
        if (Get(b, var::x) != x || Get(b, var::y) != y || Get(b, var::first_time) != 0) bad("moved on set-up");
        if (Get(b, var::depth) != -y - 10) bad("depth " + Num(Get(b, var::depth)));
        if (Get(b, var::half_dist) != 100) bad("half_dist " + Num(Get(b, var::half_dist)));
        const std::vector<int32_t> after = gameharness::LiveInstances(kGunPart);
        const int32_t n = int32_t(after.size() - before.size());
        s.counts.insert(n);
        s.signature += Num(spdY) + " " + Num(turn) + " " + std::to_string(n) + ":";
        for (size_t i = before.size(); i < after.size(); ++i) {
            CInstance* p = InstanceHash::Find(after[i]);
            const double off = Get(p, var::dir) - dir;
            if (!Whole(off) || std::fabs(off) > 20 + 1e-9) bad("droplet turn " + Num(off));
            s.lowest = std::min(s.lowest, int32_t(std::lround(off)));
            s.highest = std::max(s.highest, int32_t(std::lround(off)));
            if (Get(p, var::x) != x || Get(p, var::y) != y || Get(p, var::depth) != -y - 10) bad("droplet place");
            const double life = Get(p, var::delta_alarm, 0), rot = Get(p, var::rot_spd), spd = Get(p, var::spd);
            if (Get(p, var::delta_alarms) != 1 || !Whole(life) || life < 6 || life > 30) bad("life " + Num(life));
            if (rot < -5 || rot > 5 || spd < 1 || spd > 3.5) bad("droplet speeds");
            s.signature += " " + Num(off) + "/" + Num(life) + "/" + Num(rot) + "/" + Num(spd);
        }
        s.signature += "\n";
    }
    Clear(c, {kBlob, kGunPart});
    return s;
}

inline std::string Join(const std::set<int32_t>& values) {
    std::string text;
    for (int32_t v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

// The set-up step turns the blob by a whole number of degrees within the
// (truncated) spread and throws four to six droplets within 20 more degrees,
// and does nothing else; the same seed throws the same spray.
TEST(BulletsAcid, TheSetUpStepTurnsByWholeDegreesAndThrowsFourToSixDropletsTheSameForTheSameSeed) {
    bullettest::BulletRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Seed(c, 11);
        const Spray first = FireSpray(c, p, 60, 3);
        run.harness.Report("spread 3: violations [" + first.violations + "] turns " + Join(first.turns) +
                           " counts " + Join(first.counts) + " droplets " + std::to_string(first.lowest) + " to " +
                           std::to_string(first.highest));
        Seed(c, 11);
        const Spray again = FireSpray(c, p, 60, 3);
        Seed(c, 12);
        const Spray other = FireSpray(c, p, 60, 3);
        run.harness.Report(std::string("same seed: ") + (again.signature == first.signature ? "same" : "differs") +
                           ", other seed: " + (other.signature == first.signature ? "same" : "differs"));
        for (double spread : {2.7, 0.0}) {
            const Spray s = FireSpray(c, p, 40, spread);
            run.harness.Report("spread " + Num(spread) + ": violations [" + s.violations + "] turns " + Join(s.turns));
        }
    };
    EXPECT_EQ(run.Run(4),
              "spread 3: violations [] turns -3 -2 -1 0 1 2 3 counts 4 5 6 droplets -20 to 20\n"
              "same seed: same, other seed: differs\n"
              "spread 2.7: violations [] turns -2 -1 0 1 2\n"
              "spread 0: violations [] turns 0\n");
}

// ---------------------------------------------------------------------------
// The arc and the range

struct ArcCase {
    const char* name;
    double speed, dtr, dir, range;
    int32_t steps;  // most steps to take
};

// What the blob should do, worked out from its rules: (x, ground y, offset,
// rising, lift speed) after each step, and the step at whose start it ends.
struct Model {
    double x, ry, off, spdY;
    bool up = true;
    double sx, sy, half, range;
    bool Step(double speed, double d, double dir) {  // false: ended
        const double dist = std::hypot(x - sx, ry + off - sy);
        if (up) {
            if (dist < half - 1e-5) {
                if (off - spdY * d > -5 + 1e-5) {
                    off -= spdY * d;
                    spdY *= std::pow(0.96, d);
                }
            } else {
                up = false;
            }
        } else if (dist > range + 1e-5) {
            return false;
        } else if (off + spdY * d < -1e-5) {
            off += spdY * d;
            spdY *= std::pow(1.04, d);
        }
        const double r = dir * M_PI / 180;
        x += speed * d * std::cos(r);
        ry -= speed * d * std::sin(r);
        return true;
    }
};

// The arc rises while the blob is nearer than half its range, never to -5,
// then sinks ever faster but never to its ground track; the range is tested
// once a step while sinking, before the step's first move, so the blob
// splashes where the step before left it.
TEST(BulletsAcid, TheArcRisesToHalfTheRangeThenSinksAndTheRangeEndsTheBlobAtTheStartOfAStep) {
    const ArcCase cases[] = {
        {"3.5 px at dtr 1", 3.5, 1, 0, 200, 200},   {"3.5 px at dtr 2", 3.5, 2, 0, 200, 200},
        {"3.5 px at dtr 0.5", 3.5, 0.5, 0, 200, 300}, {"5 px at dtr 3 (parts 2 2 2 2 2 2 2 1)", 5, 3, 0, 200, 100},
        {"upward at 3.5", 3.5, 1, 90, 120, 200},     {"still (speed 0)", 0, 1, 0, 200, 80},
        {"range 0 flies flat", 3.5, 1, 0, 0, 20},
    };
    bullettest::BulletRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        for (const ArcCase& k : cases) {
            bullettest::Gun g;
            g.speed = k.speed, g.dir = k.dir, g.distance = k.range;
            const double sx = 40, sy = 250;
            const double id = bullettest::Fire(p, kBlob, sx, sy, g);
            CInstance* b = bullettest::Find(id);
            StepBlob(b, k.dtr);
            Model m{sx, sy, 0, Get(b, var::spd_y), true, sx, sy, std::round(k.range * 0.5), k.range};
            std::string mismatch, invariant;
            int32_t taken = 0, modelEnd = -1, blobEnd = -1, turnedAt = -1, modelTurned = -1;
            for (int32_t s = 1; s <= k.steps; ++s) {
                const bool modelOn = m.Step(k.speed, k.dtr, k.dir);
                if (!modelOn && modelEnd < 0) modelEnd = s;
                if (!m.up && modelTurned < 0) modelTurned = s;
                if (!Alive(id)) break;
                StepBlob(b, k.dtr);
                taken = s;
                if (!Alive(id)) {
                    blobEnd = s;
                    break;
                }
                const double y = Get(b, var::y), ry = Get(b, var::real_y), off = Get(b, var::offset_y);
                // Positions are held in single precision.
                if (std::fabs(y - (ry + off)) > 1e-4 || off <= -5 || off > 0) invariant += " step " + std::to_string(s);
                if (Get(b, var::go_up) == 0 && turnedAt < 0) turnedAt = s;
                if (mismatch.empty() && modelOn &&
                    (std::fabs(Get(b, var::x) - m.x) > 1e-4 || std::fabs(ry - m.ry) > 1e-6 ||
                     std::fabs(off - m.off) > 1e-6 || std::fabs(Get(b, var::spd_y) - m.spdY) > 1e-6))
                    mismatch = " first off in step " + std::to_string(s) + ": x " + Num(Get(b, var::x)) + " vs " +
                               Num(m.x) + ", offset " + Num(off) + " vs " + Num(m.off);
            }
            const bool agrees = blobEnd == modelEnd && turnedAt == modelTurned;
            run.harness.Report(std::string(k.name) + ": ends in step " + std::to_string(blobEnd) + ", sinks from " +
                               std::to_string(turnedAt) + (agrees ? "" : " (the rules say " +
                               std::to_string(modelEnd) + ", " + std::to_string(modelTurned) + ")") +
                               ", invariant broken [" + invariant + "]" + mismatch +
                               (blobEnd < 0 ? ", flying after " + std::to_string(taken) : std::string()));
            Clear(c, {kBlob, kGunPart, kPuddle, kDrop});
        }
    };
    // Each distance is the start of a step: at 3.5 px a step it is 101.5
    // after 29 steps (sinks from step 30) and 203 after 58 (ends in step 59).
    EXPECT_EQ(run.Run(4),
              "3.5 px at dtr 1: ends in step 59, sinks from 30, invariant broken []\n"
              "3.5 px at dtr 2: ends in step 30, sinks from 16, invariant broken []\n"
              "3.5 px at dtr 0.5: ends in step 116, sinks from 59, invariant broken []\n"
              "5 px at dtr 3 (parts 2 2 2 2 2 2 2 1): ends in step 15, sinks from 8, invariant broken []\n"
              "upward at 3.5: ends in step 36, sinks from 18, invariant broken []\n"
              "still (speed 0): ends in step -1, sinks from -1, invariant broken [], flying after 80\n"
              "range 0 flies flat: ends in step 2, sinks from 1, invariant broken []\n");
}

// ---------------------------------------------------------------------------
// How a flight ends

struct Record {
    std::string calls;
    CInstance* blob = nullptr;
    int32_t puddlesNear = 0, dropsNear = 0;
    bool on = false;
};

inline std::string Args(int argc, ScriptValue** args, double shooter, double target) {
    std::string text;
    for (int i = 0; i < argc; ++i) {
        const double v = args[i] ? ScriptValue_ToReal(*args[i]) : -99999;
        std::string shown = Num(v);
        if (v == shooter && i > 0) shown = "shooter";
        if (v == target && target >= 0) shown = "target";
        text += (i ? " " : "") + shown;
    }
    return text;
}

struct EndCase {
    const char* name;
    double tOn;
    std::string expected;
};

struct EndRun : bullettest::BulletRun {
    Record rec;
    double shooter = -1, target = -1;
    EndRun() {
        const auto watch = [this](const char* name, int32_t row) {
            harness.WatchScript(row, [this, name](CInstance* self, CInstance*, int argc, ScriptValue** args) {
                // A broken prop's own break sound is the prop's, not the blob's.
                if (!rec.on || (self && self->objectIndex == kProp)) return;
                const bool byTarget = self && double(self->id) == target;
                rec.calls += std::string(" ") + name + (byTarget ? "@target" : "") + "(" +
                             Args(argc, args, shooter, target) + ")";
            });
        };
        watch("sound", game::row::PlaySound);
        watch("HitEnemy", game::row::HitEnemy);
        watch("HitStaticEnemy", game::row::HitStaticEnemy);
        watch("HitBoss", game::row::HitBoss);
        watch("HitPlayer", game::row::HitPlayer);
        const auto near = [this](int32_t* count, double reach) {
            return [this, count, reach](CInstance* self, CInstance*) {
                if (!rec.on || !rec.blob) return;
                const double dx = Get(self, var::x) - Get(rec.blob, var::x);
                const double dy = Get(self, var::y) - Get(rec.blob, var::y);
                if (Whole(dx) && Whole(dy) && std::fabs(dx) <= reach && std::fabs(dy) <= reach) ++*count;
            };
        };
        harness.WatchEvent(game::event::o_acid_puddle_Create_0, near(&rec.puddlesNear, 10));
        harness.WatchEvent(game::event::o_acid_part_Create_0, near(&rec.dropsNear, 1));
    }
    // Flies a blob from (100, 200) along `dir` until it ends (at most 60
    // steps) and tells what it did.
    std::string Fly(CInstance* c, CInstance* by, double dir) {
        bullettest::Gun g;
        g.speed = 3.5, g.dir = dir, g.distance = 200, g.knockoff = 2, g.knockoffFade = 0.1, g.hitpoints = 3;
        g.sound = kHitSound, g.environmentSound = kEnvironmentSound;
        shooter = double(by->id);
        SetGlobal(var::ss_amp, 9);
        SetGlobal(var::ss_f, 9);
        const double id = bullettest::Fire(by, kBlob, 100, 200, g);
        rec = Record{};
        rec.blob = bullettest::Find(id);
        StepBlob(rec.blob, 1);
        rec.on = true;
        int32_t steps = 0;
        while (steps < 60 && Alive(id)) {
            StepBlob(rec.blob, 1);
            ++steps;
        }
        rec.on = false;
        const std::vector<int32_t> puddles = gameharness::LiveInstances(kPuddle);
        int32_t owned = 0;
        for (int32_t pd : puddles)
            if (Get(InstanceHash::Find(pd), var::owner) == shooter) ++owned;
        const size_t drops = gameharness::LiveInstances(kDrop).size();
        const std::string text = (Alive(id) ? std::string("still flying") : "ended after " + std::to_string(steps)) +
                                 ":" + rec.calls + "; shake " + Num(GetGlobal(var::ss_amp)) + " " +
                                 Num(GetGlobal(var::ss_f)) + "; puddles " + std::to_string(puddles.size()) +
                                 " owned " + std::to_string(owned) + " near " + std::to_string(rec.puddlesNear) +
                                 "; drops " + std::to_string(drops) + " near " + std::to_string(rec.dropsNear);
        Clear(c, {kBlob, kGunPart, kPuddle, kDrop});
        return text;
    }
};

inline std::string Drops(const std::string& text) {
    // Three or four drops, all near: the count itself is drawn.
    for (const char* n : {"drops 3 near 3", "drops 4 near 4"}) {
        const size_t at = text.find(n);
        if (at != std::string::npos) return text.substr(0, at) + "drops ok" + text.substr(at + std::strlen(n));
    }
    return text;
}

// Enemies, static enemies and bosses are tested before walls; each end
// splashes three puddles owned by the shooter and three or four drops near
// the blob, and shakes 2 after a target, 1.5 after a wall or the range.
TEST(BulletsAcid, EachEndHurtsThroughTheCombatRulesSplashesAndShakesByWhatItMet) {
    EndRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        SetGlobal(var::t_on, 0);
        // An enemy whose hit box begins at `left`, as a wall there would.
        auto enemy = [&](double left, double lives, double invincible) {
            CInstance* e = enemytest::Find(enemytest::Make(c, 1, 140, 200));
            enemytest::HoldStill(e);
            Set(e, var::x, left - Get(e, var::x1));
            Set(e, var::enemy_lives, lives);
            Set(e, var::invincible, invincible);
            run.target = double(e->id);
            return e;
        };
        auto wall = [&](double x) { return Made(c, kWall, x, 192); };
        auto bare = [&](int32_t object, double x) {
            CInstance* t = Made(c, object, x, 192);
            Set(t, var::sprite_index, kWallSprite);
            run.target = double(t->id);
            return t;
        };
        auto line = [&](const char* name, const std::string& what) { run.harness.Report(std::string(name) + ": " + Drops(what)); };
        auto clear = [&] {
            Clear(c, {kEnemy, kEnemyStatic, kWall, game::object::o_Boss, kProp, game::object::o_door, kStatue});
            run.target = -1;
        };

        enemy(132, 3, 0);
        line("enemy", run.Fly(c, p, 0));
        clear();
        enemy(132, 0, 0);
        wall(182);
        line("dead enemy, wall behind", run.Fly(c, p, 0));
        clear();
        enemy(132, 3, 1);
        wall(182);
        line("invincible enemy, wall behind", run.Fly(c, p, 0));
        clear();
        // The enemy's box and the wall's front meet the blob in the same part.
        wall(132);
        enemy(132, 3, 0);
        line("enemy before a wall", run.Fly(c, p, 0));
        clear();
        {
            // Its hit box is its own x1..y2 about its position, not its picture's.
            CInstance* s = bare(kEnemyStatic, 140);
            Set(s, var::y, 200);
            for (const VariableRefEntry* v : {&var::x1, &var::y1}) Set(s, *v, -6);
            for (const VariableRefEntry* v : {&var::x2, &var::y2}) Set(s, *v, 6);
            Set(s, var::enemy_lives, 3);
            Set(s, var::invincible, 0);
            Set(s, var::splat_on, 0);
            line("static enemy", run.Fly(c, p, 0));
            clear();
        }
        for (double canTake : {1.0, 0.0}) {
            CInstance* b = bare(game::object::o_Boss, 132);
            Set(b, var::boss_lives, 10);
            Set(b, var::can_take_damage, canTake);
            Set(b, var::boss_fall, 0);
            const std::string what = run.Fly(c, p, 0);
            line(canTake == 1 ? "boss" : "boss that cannot be hurt", what + "; boss lives " + Num(Get(b, var::boss_lives)));
            clear();
        }
        wall(132);
        line("wall", run.Fly(c, p, 0));
        clear();
        line("range", run.Fly(c, p, 0));
        {
            // A prop to the left: broken with the blob's direction and owner.
            CInstance* prop = Made(c, kProp, 60, 200);
            const double propId = double(prop->id);
            const std::string what = run.Fly(c, p, 180);
            // The broken prop is gone from the room but not yet freed: its values still read.
            line("prop", what + "; prop " + (AliveOf(kProp, propId) ? "stands" : "broken") + " toward " +
                             Num(Get(prop, var::destruct_dir)) + " by " +
                             (Get(prop, var::destruct_player) == double(p->id) ? "the shooter" : "someone else"));
            clear();
        }
        for (double canUnhide : {1.0, 0.0}) {
            CInstance* d = bullettest::Find(playertest::MakeDoor(c, 132, 192));
            Set(d, var::can_unhide, canUnhide);
            Set(d, var::hidden, 1);
            const std::string what = run.Fly(c, p, 0);
            line(canUnhide == 1 ? "hidden door" : "door that may not show", what + "; hidden " + Num(Get(d, var::hidden)));
            clear();
        }
        for (double world : {1.0, 2.0}) {
            const double was = GetGlobal(var::world_number);
            SetGlobal(var::world_number, world);
            CInstance* s = bare(kStatue, 132);
            run.target = -1;
            Set(s, var::with_ghost, 1);
            Set(s, var::alarm_ended, 0);  // cooling: the request waits to be read
            Set(s, var::ghost_away, 0);
            Set(s, var::release_ghost, 0);
            Set(s, var::first_dir, -1);
            const std::string what = run.Fly(c, p, 0);
            line(world == 1 ? "statue in world 1" : "statue in world 2",
                 what + "; release " + Num(Get(s, var::release_ghost)) + " dir " + Num(Get(s, var::first_dir)));
            SetGlobal(var::world_number, was);
            clear();
        }
    };
    const std::string splash2 = "; shake 2 0.2; puddles 3 owned 3 near 3; drops ok";
    const std::string splash15 = "; shake 1.5 0.2; puddles 3 owned 3 near 3; drops ok";
    const std::string wallEnd = " sound(443 12 0 -1)" + splash15;
    // The blob's box reaches 2 px ahead of it and 3 behind, 3.5 px a step in
    // parts of 2 and 1.5 from x 100: a box from x 132 is met in step 9, one
    // from 134 in step 10, a wall from 182 in step 23; the prop's box, to
    // the left, ends at 75 (step 7).
    EXPECT_EQ(run.Run(4),
              "enemy: ended after 9: sound@target(442 12 0 -1) HitEnemy@target(target 3 2 0.1 180 0 shooter)" +
                  splash2 + "\n" +
              "dead enemy, wall behind: ended after 23:" + wallEnd + "\n" +
              "invincible enemy, wall behind: ended after 23:" + wallEnd + "\n" +
              "enemy before a wall: ended after 9: sound@target(442 12 0 -1) HitEnemy@target(target 3 2 0.1 180 0 "
              "shooter)" + splash2 + "\n" +
              "static enemy: ended after 10: sound@target(442 12 0 -1) HitStaticEnemy@target(target 3 1 180 0 "
              "shooter)" + splash2 + "\n" +
              "boss: ended after 9: HitBoss(target 3 shooter) sound(442 12 0 -1)" + splash2 + "; boss lives 7\n" +
              "boss that cannot be hurt: ended after 9: sound(443 12 0 -1)" + splash2 + "; boss lives 10\n" +
              "wall: ended after 9:" + wallEnd + "\n" +
              "range: ended after 59:" + wallEnd + "\n" +
              "prop: ended after 7:" + wallEnd + "; prop broken toward 180 by the shooter\n" +
              "hidden door: ended after 9:" + wallEnd + "; hidden 0\n" +
              "door that may not show: ended after 9:" + wallEnd + "; hidden 1\n" +
              "statue in world 1: ended after 9:" + wallEnd + "; release 1 dir 180\n" +
              "statue in world 2: ended after 9:" + wallEnd + "; release 0 dir -1\n");
}

// In a tournament the blob passes enemies and hurts only another player in
// the move state and not invincible, with no shake; its shooter never.
TEST(BulletsAcid, InATournamentOnlyAnotherHittablePlayerIsHurtAndThatHitDoesNotShake) {
    EndRun run;
    run.level.slots = {0, 1};
    run.level.tOn = 1;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* q = run.PlayerIn(1);
        SetGlobal(var::t_on, 1);
        auto place = [&](CInstance* who, double x, double state, double invincible) {
            Set(who, var::x, x);
            Set(who, var::y, 200);
            Set(who, var::state, state);
            Set(who, var::invincible, invincible);
        };
        auto line = [&](const char* name, const std::string& what) { run.harness.Report(std::string(name) + ": " + Drops(what)); };
        Made(c, kWall, 182, 192);
        place(p, 20, 289, 0);
        struct Case {
            const char* name;
            double state, invincible;
        };
        for (const Case& k : {Case{"in the move state", 289, 0}, Case{"invincible", 289, 1}, Case{"in the hit state", 291, 0}}) {
            place(q, 140, k.state, k.invincible);
            run.target = double(q->id);
            line(k.name, run.Fly(c, p, 0));
            place(q, 20, 289, 0);
            Set(q, var::y, 20);
        }
        // Its own shooter in the way, then an enemy: both passed.
        place(p, 140, 289, 0);
        run.target = -1;
        line("its shooter", run.Fly(c, p, 0));
        place(p, 20, 289, 0);
        Set(p, var::y, 20);
        CInstance* e = enemytest::Find(enemytest::Make(c, 1, 140, 200));
        enemytest::HoldStill(e);
        line("an enemy", run.Fly(c, p, 0));
        Clear(c, {kEnemy, kWall});
    };
    const std::string wallEnd = " sound(443 12 0 -1); shake 1.5 0.2; puddles 3 owned 3 near 3; drops ok";
    EXPECT_EQ(run.Run(4),
              "in the move state: ended after 10: sound(442 12 0 -1) HitPlayer(target 3 2 0.1 180 shooter -1 -1 -1); "
              "shake 9 9; puddles 3 owned 3 near 3; drops ok\n"
              "invincible: ended after 23:" + wallEnd + "\n" +
              "in the hit state: ended after 23:" + wallEnd + "\n" +
              "its shooter: ended after 23:" + wallEnd + "\n" +
              "an enemy: ended after 23:" + wallEnd + "\n");
}

// ---------------------------------------------------------------------------
// The droplets, and a pause

// A droplet flies along its direction, slowing by 5 % and turning by its spin
// per frame-time unit, and is gone when its life runs out; a pause holds it
// and the blob where they are, and both go on afterwards.
TEST(BulletsAcid, DropletsSlowSpinAndVanishWithTheirLifeAndAPauseHoldsThemAndTheBlob) {
    bullettest::BulletRun run;
    run.AtRunDtr(game::event::o_acid_gun_part_Step_0);
    run.AtRunDtr(game::event::o_bullet_acid_Step_0);
    *run.dtr = 1;
    struct Drop {
        double id, x, y, spd, angle, rot, dir, life;
        int32_t steps = 0;
        bool wrong = false, gone = false;
    };
    std::vector<Drop> drops;
    double blob = -1, blobX = 60;
    std::string blobLog;
    constexpr int32_t kPauseFrom = 8, kPauseTo = 10;
    run.setUp = [&](int32_t, CInstance* c) {
        Seed(c, 5);
        for (int32_t k = 0; k < 5; ++k) {
            CInstance* d = Made(c, kGunPart, 100, 100 + 10 * k);
            Set(d, var::dir, 40 + 70 * k);
            drops.push_back({double(d->id), 100, 100.0 + 10 * k, Get(d, var::spd), 0, Get(d, var::rot_spd),
                             40.0 + 70 * k, Get(d, var::delta_alarm, 0)});
        }
        bullettest::Gun g;
        g.speed = 3.5;
        blob = bullettest::Fire(run.PlayerIn(0), kBlob, 60, 240, g);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        SetGlobal(var::paused, frame >= kPauseFrom && frame <= kPauseTo ? 1 : 0);
        // What the step before left: each droplet against its rule.
        if (frame <= run.enterFrame) return;
        const bool lastWasPaused = frame - 1 >= kPauseFrom && frame - 1 <= kPauseTo;
        for (Drop& d : drops) {
            if (d.gone) continue;
            if (!lastWasPaused) {
                const double r = d.dir * M_PI / 180;
                d.x += d.spd * std::cos(r);
                d.y -= d.spd * std::sin(r);
                d.spd *= 0.95;
                d.angle += d.rot;
                ++d.steps;
            }
            if (!AliveOf(kGunPart, d.id)) {
                d.gone = true;
                continue;
            }
            CInstance* p = InstanceHash::Find(int32_t(d.id));
            if (std::fabs(Get(p, var::x) - d.x) > 1e-4 || std::fabs(Get(p, var::y) - d.y) > 1e-4 ||
                std::fabs(Get(p, var::spd) - d.spd) > 1e-9 || std::fabs(Get(p, var::image_angle) - d.angle) > 1e-4)
                d.wrong = true;
        }
        if (CInstance* b = AliveOf(kBlob, blob) ? InstanceHash::Find(int32_t(blob)) : nullptr) {
            const double x = Get(b, var::x);
            blobLog += " " + Num(std::round((x - blobX) * 10) / 10);
            blobX = x;
        }
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame != 40) return;
        for (const Drop& d : drops)
            run.harness.Report(std::string("droplet: ") + (double(d.steps) == d.life ? "lived its life" : "life " + Num(d.life) +
                               " but " + std::to_string(d.steps) + " steps") + ", " +
                               (AliveOf(kGunPart, d.id) ? "alive" : "gone") + (d.wrong ? ", off its rule" : ""));
        run.harness.Report("blob moved by frame:" + blobLog);
    };
    // The blob sets up in frame 3 (no move), then moves 3.5 a frame except in the paused frames 8 to 10.
    std::string moves = " 0 3.5 3.5 3.5 3.5 0 0 0";
    for (int32_t frame = 12; frame <= 40; ++frame) moves += " 3.5";
    EXPECT_EQ(run.Run(41), "droplet: lived its life, gone\ndroplet: lived its life, gone\ndroplet: lived its life, gone\n"
                           "droplet: lived its life, gone\ndroplet: lived its life, gone\nblob moved by frame:" +
                               moves + "\n");
}

// ---------------------------------------------------------------------------
// Through the real start-up: a player fires the acid gun

// The player's firing code makes the blob with the acid gun's values; it
// flies through the frames, hurts the enemy in its way through the combat
// rules with the gun's damage and knock-back, and splashes puddles the
// player owns.
TEST(BulletsAcid, APlayersAcidGunShotFliesAndHurtsAnEnemyThroughTheCombatRules) {
    playerstatestest::CaseRun run;
    std::string hits;
    double shooter = -1;
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        hits += "HitEnemy(";
        for (int i = 1; i < argc; ++i) {
            const double v = ScriptValue_ToReal(*args[i]);
            // The direction back along the flight: the firing aim 0 turned by at most the spread 3.
            const std::string shown = v == shooter                        ? std::string("the player")
                                      : i == 4 && std::fabs(v - 180) <= 3 ? std::string("back")
                                                                          : Num(v);
            hits += (i > 1 ? " " : "") + shown;
        }
        hits += ") ";
    });
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        shooter = double(p->id);
        playerstatestest::Arm(p, kAcidGun);
        Set(p, var::x, 100);
        Set(p, var::y, 200);
        Set(p, var::fire_off_x, 0);
        Set(p, var::fire_off_y, 0);
        CInstance* e = enemytest::Find(enemytest::Make(c, 1, 150, 200));
        enemytest::HoldStill(e);
        Set(e, var::enemy_lives, 10);
        Set(e, var::invincible, 0);
        player_states::MoveLocals m;
        m.dir = 0;
        player_states::ShotDamageTerms(p, p, m);
        player_states::ShotBullets(p, p, m);
        const std::vector<int32_t> blobs = gameharness::LiveInstances(kBlob);
        for (int32_t id : blobs) {
            CInstance* b = InstanceHash::Find(id);
            run.Line("blob: speed " + Num(Get(b, var::bullet_speed)) + " range " + Num(Get(b, var::bullet_distance)) +
                     " spread " + Num(Get(b, var::bullet_spread)) + " damage " + Num(Get(b, var::bullet_hitpoints)) +
                     " sounds " + Num(Get(b, var::bullet_sound)) + " " + Num(Get(b, var::bullet_environment_sound)));
        }
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame != 40) return;
        int32_t owned = 0;
        for (int32_t pd : gameharness::LiveInstances(kPuddle))
            if (Get(InstanceHash::Find(pd), var::owner) == shooter) ++owned;
        run.Line(hits + "; blobs left " + std::to_string(gameharness::LiveInstances(kBlob).size()) +
                 ", puddles owned " + std::to_string(owned));
    };
    EXPECT_EQ(run.Run(41),
              "blob: speed 3.5 range 200 spread 3 damage 3 sounds 442 443\n"
              "HitEnemy(3 2 0.1 back 0 the player) ; blobs left 0, puddles owned 3\n");
}

}  // namespace bullets_acid
