// The move state's bullets: a volley's pellets in one step, a burst's bolts one per step, each with its owner, flight, fan place, knock-back, damage and sounds, through the real start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "game/player_states/MoveStateParts.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/player_states/PlayerStatesSupport.h"

namespace player_states_bullets {

namespace var = game::var;
namespace builtin = game::builtin;
using playerstatestest::Arm;
using playerstatestest::Exact;
using playerstatestest::N;
using playerstatestest::Of;
using playerstatestest::ReadyToFire;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kPistolBullet = game::object::o_bullet_pistol;
constexpr int32_t kBoltBullet = game::object::o_bullet_knife_arbalest;
constexpr int32_t kCrowbarBullet = game::object::o_bullet_crowbar;
constexpr int32_t kBlasterBullet = game::object::o_bullet_blaster;
constexpr int32_t kGoldenBullet = game::object::o_bullet_golden_gun;
// Weapon ids.
constexpr double kPistol = 0, kShotgun = 2, kPurpleMBlaster = 10, kGoldenGun = 18, kKnifeArbalest = 20,
                 kCrowbar = 31;

// ---------------------------------------------------------------------------
// The engine's irandom, its answers forced where a case says, its calls
// counted.

struct Rolls {
    std::vector<double> forced;  // the next answers, first first
    int32_t calls = 0;
    BuiltinRoutine original = nullptr;
};
inline Rolls g_rolls;
inline void ForcedIrandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    ++g_rolls.calls;
    if (!g_rolls.forced.empty()) {
        result.SetReal(g_rolls.forced.front());
        g_rolls.forced.erase(g_rolls.forced.begin());
        return;
    }
    g_rolls.original(result, self, other, argc, args);
}

inline void Seed(CInstance* c, double seed) { controllerstep::Call(c, "random_set_seed", {seed}); }

// A variable as a report shows it: its number, or "unset".
inline std::string Field(CInstance* b, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value value;
    script::Read(b, v.slot, *value, element);
    if (value->Kind() == kKindUnset) return "unset";
    return N(value.Real());
}

// The bullets of these objects alive now, oldest first.
inline std::vector<CInstance*> Bullets(std::initializer_list<int32_t> objects) {
    std::vector<int32_t> ids;
    for (int32_t o : objects)
        for (int32_t id : gameharness::LiveInstances(o)) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    std::vector<CInstance*> out;
    for (int32_t id : ids) out.push_back(InstanceHash::Find(id));
    return out;
}
constexpr std::initializer_list<int32_t> kAllBullets = {kPistolBullet, kBoltBullet, kCrowbarBullet, kBlasterBullet,
                                                        kGoldenBullet};
inline void ClearBullets(CInstance* c) {
    for (int32_t o : kAllBullets) controllerstep::Call(c, "instance_destroy", {double(o)});
}

// The shot's bullets on their own, from a fire point the case sets: the
// damage terms, then the volley or the burst shot, with the aim, wobble and
// movement bonuses given.
struct Shot {
    double aim = 30, wobble = 0, speedBonus = 0, rangeBonus = 0;
};
inline player_states::MoveLocals ShootFrom(CInstance* p, const Shot& s) {
    player_states::MoveLocals m;
    m.dir = s.aim;
    m.move_aim_offset = s.wobble;
    m.speed_bonus = s.speedBonus;
    m.range_bonus = s.rangeBonus;
    player_states::ShotDamageTerms(p, p, m);
    player_states::ShotBullets(p, p, m);
    return m;
}

inline std::string Describe(CInstance* b, CInstance* p) {
    const std::string owner = Get(b, var::bullet_id) == Get(p, var::id) ? "the player" : Field(b, var::bullet_id);
    return std::to_string(b->objectIndex) + " at " + Field(b, var::x) + " " + Field(b, var::y) + " depth " +
           Field(b, var::depth) + ": by " + owner + ", speed " + Field(b, var::bullet_speed) + ", dir " +
           Field(b, var::bullet_dir) + ", range " + Field(b, var::bullet_distance) + ", spread " +
           Field(b, var::bullet_spread) + ", number " + Field(b, var::bullet_number) + " of " +
           Field(b, var::bullet_count) + ", knock-back " + Field(b, var::player_hit_knockoff) + " fading " +
           Field(b, var::player_hit_knockoff_fade) + ", damage " + Field(b, var::bullet_hitpoints) + " static " +
           Field(b, var::bullet_hitpoints_static) + ", sounds " + Field(b, var::bullet_sound) + " " +
           Field(b, var::bullet_environment_sound);
}
inline std::string GunState(CInstance* gun) {
    return "gun: bullets " + Field(gun, var::bullets) + ", fire " + Field(gun, var::fire) + ", fire_multi " +
           Field(gun, var::fire_multi) + ", fire_alternative " + Field(gun, var::fire_alternative) + ", pause " +
           Field(gun, var::delta_alarm, 1) + ", shot_multi " + Field(gun, var::shot_multi);
}

using BulletRun = playerstatestest::CaseRun;

// ---------------------------------------------------------------------------
// What each bullet is given

struct GunCase {
    const char* name;
    double weapon;
    std::vector<std::string> expected;  // the bullets, then the gun
};

// A player at (100, 50) with its fire point at (10, -4): every bullet starts
// at (113, 49) with the gun's values, made at depth 0 (which a melee swing's
// own Create sets to its fixed -500); a volley's pellets are
// numbered across the volley and take its spread, a burst's bolt does not,
// and the gun is marked for the form it fired in.
TEST(PlayerStatesBullets, EveryBulletStartsAtTheMuzzleWithTheGunsValuesAndTheGunIsMarkedForItsForm) {
    const std::string pellet = "452 at 113 49 depth 0: by the player, speed 5, dir 30, range 90, spread 20, number ";
    const GunCase cases[] = {
        {"pistol",
         kPistol,
         {"452 at 113 49 depth 0: by the player, speed 3, dir 30, range 140, spread 0, number 1 of 1, knock-back 1.6 "
          "fading 0.1, damage 1 static 1, sounds 423 424",
          "gun: bullets 1, fire 1, fire_multi 0, fire_alternative 0, pause 0, shot_multi 1"}},
        {"shotgun",
         kShotgun,
         {pellet + "1 of 3, knock-back 2.2 fading 0.1, damage 1 static 1, sounds 423 424",
          pellet + "2 of 3, knock-back 2.2 fading 0.1, damage 1 static 1, sounds 423 424",
          pellet + "3 of 3, knock-back 2.2 fading 0.1, damage 1 static 1, sounds 423 424",
          "gun: bullets 3, fire 1, fire_multi 0, fire_alternative 0, pause 0, shot_multi 1"}},
        {"knife arbalest",
         kKnifeArbalest,
         // The bolt keeps its own Create's spread of 0, not the gun's 0.15.
         {"444 at 113 49 depth 0: by the player, speed 4, dir 30, range 200, spread 0, number 1 of 3, knock-back 3 "
          "fading 0.1, damage 3 static 3, sounds 460 461",
          "gun: bullets 1, fire 0, fire_multi 1, fire_alternative 0, pause 9, shot_multi 0"}},
        {"crowbar",
         kCrowbar,
         {"420 at 113 49 depth -500: by the player, speed 0.5, dir 30, range 0, spread 0, number 1 of 1, knock-back 4 "
          "fading 0.1, damage 2 static 2, sounds 511 -1",
          "gun: bullets 1, fire 1, fire_multi 0, fire_alternative 0, pause 0, shot_multi 1"}},
    };
    BulletRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        for (const GunCase& k : cases) {
            CInstance* gun = Arm(p, k.weapon);
            Set(p, var::x, 100);
            Set(p, var::y, 50);
            Set(p, var::fire_off_x, 10);
            Set(p, var::fire_off_y, -4);
            const player_states::MoveLocals m = ShootFrom(p, Shot{});
            run.Line(std::string(k.name) + ":");
            const std::vector<CInstance*> made = Bullets(kAllBullets);
            for (CInstance* b : made) run.Line(Describe(b, p));
            run.Line(GunState(gun));
            // The last one made is the one the state holds.
            run.Line(std::string("last made held: ") +
                     (!made.empty() && m.new_bullet == double(made.back()->id) ? "yes" : "no"));
            ClearBullets(c);
        }
        // A burst gun that has already fired one bolt numbers the next 2.
        CInstance* gun = Arm(p, kKnifeArbalest);
        Set(gun, var::bullets, 1);
        ShootFrom(p, Shot{});
        for (CInstance* b : Bullets(kAllBullets)) run.Line("second bolt: number " + Field(b, var::bullet_number));
        ClearBullets(c);
    };
    std::string expected;
    for (const GunCase& k : cases) {
        expected += std::string(k.name) + ":\n";
        for (const std::string& line : k.expected) expected += line + "\n";
        expected += "last made held: yes\n";
    }
    expected += "second bolt: number 2\n";
    EXPECT_EQ(run.Run(4), expected);
}

// The copied values reach the bullet as they stand, a text as a text; each
// player's bullets carry that player's id and its own entries' factors.
TEST(PlayerStatesBullets, HandedValuesKeepTheirKindAndEachPlayerSignsItsBulletsWithItsOwnFactors) {
    BulletRun run;
    run.level.slots = {0, 1};
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* gun = Arm(p, kPistol);
        script::Value text("pop");
        script::Write(gun, var::bullet_sound.slot, text.Get());
        script::Write(gun, var::bullet_environment_sound.slot, text.Get());
        Set(gun, var::bullet_count, 1.5);
        ShootFrom(p, Shot{});
        for (CInstance* b : Bullets(kAllBullets)) {
            script::Value sound, environment;
            script::Read(b, var::bullet_sound.slot, *sound);
            script::Read(b, var::bullet_environment_sound.slot, *environment);
            const char* a = sound->GetStringText();
            const char* e = environment->GetStringText();
            run.Line(std::string("texts: ") + (a ? a : "none") + " " + (e ? e : "none") + ", count " +
                     Field(b, var::bullet_count));
        }
        ClearBullets(c);
        // The second player, with its own range and damage entries.
        for (int32_t slot : {0, 1}) Arm(run.PlayerIn(slot), kPistol);
        CInstance* q = run.PlayerIn(1);
        SetGlobal(var::mp_weapon_range, 0.5, 1);
        SetGlobal(var::mp_give_damage, 3, 1);
        for (int32_t slot : {1, 0}) ShootFrom(run.PlayerIn(slot), Shot{});
        for (CInstance* b : Bullets(kAllBullets))
            run.Line(std::string("by player ") + (Get(b, var::bullet_id) == Get(q, var::id)   ? "1"
                                                  : Get(b, var::bullet_id) == Get(p, var::id) ? "0"
                                                                                              : "?") +
                     ": range " + Field(b, var::bullet_distance) + " damage " + Field(b, var::bullet_hitpoints));
        ClearBullets(c);
    };
    EXPECT_EQ(run.Run(4), "texts: pop pop, count 1.5\nby player 1: range 70 damage 3\nby player 0: range 140 damage 1\n");
}

struct CountCase {
    double count;
    int32_t made;
};

// The whole part of the count, read once; none at 0 or less, and a count
// rewritten while the volley flies does not change it.
TEST(PlayerStatesBullets, AVolleyMakesTheWholePartOfItsCountAndNoneAtZeroOrLess) {
    const CountCase cases[] = {{3, 3}, {2.7, 2}, {2.9, 2}, {1, 1}, {0.9, 0}, {0, 0}, {-2, 0}};
    BulletRun run;
    CInstance* halving = nullptr;  // the gun whose count each pellet's Create halves
    run.harness.WatchEvent(game::event::o_bullet_pistol_Create_0, [&](CInstance*, CInstance*) {
        if (halving) Set(halving, var::bullet_count, Get(halving, var::bullet_count) / 2);
    });
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        for (const CountCase& k : cases) {
            CInstance* gun = Arm(p, kShotgun);
            Set(gun, var::bullet_count, k.count);
            ShootFrom(p, Shot{});
            run.Line("count " + N(k.count) + ": " + std::to_string(Bullets(kAllBullets).size()) + " made, fire " +
                     Field(gun, var::fire));
            ClearBullets(c);
        }
        // Each pellet's Create halves the gun's count: the volley keeps its three.
        halving = Arm(p, kShotgun);
        ShootFrom(p, Shot{});
        halving = nullptr;
        const std::vector<CInstance*> made = Bullets(kAllBullets);
        std::string counts;
        for (CInstance* b : made) counts += " " + Field(b, var::bullet_count);
        run.Line("count changed in flight: " + std::to_string(made.size()) + " made, counts" + counts);
        ClearBullets(c);
    };
    std::string expected;
    for (const CountCase& k : cases)
        expected += "count " + N(k.count) + ": " + std::to_string(k.made) + " made, fire " + (k.made ? "1" : "0") + "\n";
    expected += "count changed in flight: 3 made, counts 1.5 0.75 0.375\n";
    EXPECT_EQ(run.Run(4), expected);
}

// ---------------------------------------------------------------------------
// Speed, direction and range

struct BonusCase {
    const char* name;
    double aim, moveDir, step, speedX, speedY;  // the last displacement: moveDir and length step
    double speedBonus, rangeBonus;              // what the shot gains
};

// Through the firing section: moving along the aim adds cos(angle × 0.01745)
// × |v| × 0.7 to the speed and 10 × |v| to the range, moving 90 degrees off
// it or more, or being pushed while standing, adds nothing.
TEST(PlayerStatesBullets, MovingAlongTheAimAddsSpeedAndRangeAndNothingAtNinetyDegreesOrStanding) {
    const double cos60 = std::cos(float(60 * 0.01745));
    const BonusCase cases[] = {
        {"standing", 0, 0, 0, 0, 0, 0, 0},
        {"along the aim at 3", 0, 0, 3, 3, 0, 3 * 0.7, 30},
        {"along an aim of 270 at 2", 270, 270, 2, 0, 2, 2 * 0.7, 20},
        {"60 degrees off at 2", 60, 0, 2, 2, 0, cos60 * 2 * 0.7, 20},
        {"across the aim", 90, 0, 3, 3, 0, 0, 0},
        {"away from the aim", 180, 0, 3, 3, 0, 0, 0},
        {"pushed while standing", 0, 0, 3, 0, 0, 0, 0},
    };
    BulletRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        for (const BonusCase& k : cases) {
            Arm(p, kPistol);
            Set(p, var::crosshair_dir, k.aim);
            Set(p, var::x, 200);
            Set(p, var::y, 120);
            Set(p, var::xprevious, 200 - k.step * std::cos(k.moveDir * M_PI / 180));
            Set(p, var::yprevious, 120 + k.step * std::sin(k.moveDir * M_PI / 180));
            Set(p, var::player_speed_x, k.speedX);
            Set(p, var::player_speed_y, k.speedY);
            const player_states::MoveLocals m = playerstatestest::FireSections(p);
            const std::vector<CInstance*> made = Bullets(kAllBullets);
            if (made.size() != 1) {
                run.Line(std::string(k.name) + ": " + std::to_string(made.size()) + " bullets");
            } else {
                run.Line(std::string(k.name) + ": speed +" + N(Get(made[0], var::bullet_speed) - 3) + " range +" +
                         N(Get(made[0], var::bullet_distance) - 140) + " (locals " + N(m.speed_bonus) + " " +
                         N(m.range_bonus) + ")");
            }
            ClearBullets(c);
        }
    };
    std::string expected;
    for (const BonusCase& k : cases)
        expected += std::string(k.name) + ": speed +" + N(k.speedBonus) + " range +" + N(k.rangeBonus) + " (locals " +
                    N(k.speedBonus) + " " + N(k.rangeBonus) + ")\n";
    EXPECT_EQ(run.Run(4), expected);
}

struct FactorCase {
    const char* name;
    double weapon;
    double speedBonus, rangeBonus, artefactSpeed, specialSpeed, heroRange, artefactRange;
    double speed, range;
};

// The bonus is added before the factors scale it; a melee swing keeps the
// gun's speed plus the bonus whatever the speed factors are.
TEST(PlayerStatesBullets, TheFactorsScaleTheBonusesAndAMeleeSwingIgnoresTheSpeedFactors) {
    const FactorCase cases[] = {
        {"pistol, bonus 1 at 0.5", kPistol, 1, 0, 0.5, 1, 1, 1, 2, 140},
        {"pistol, special speed 2", kPistol, 0, 0, 1, 2, 1, 1, 6, 140},
        {"pistol, both speed factors", kPistol, 1, 0, 0.5, 2, 1, 1, 4, 140},
        {"duck", kPistol, 0, 0, 1, 1, 0.5, 1, 3, 70},
        {"chicken", kPistol, 0, 0, 1, 1, 1.8, 1, 3, 252},
        {"walking at 2", kPistol, 0, 20, 1, 1, 1, 1, 3, 160},
        {"duck walking at 2", kPistol, 0, 20, 1, 1, 0.5, 1, 3, 80},
        {"chicken with an enemy eye", kPistol, 0, 0, 1, 1, 1.8, 0.6, 3, 151.2},
        {"crowbar, bonus 1 and every factor", kCrowbar, 1, 5, 0.5, 2, 1.8, 0.6, 1.5, 5.4},
    };
    BulletRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        for (const FactorCase& k : cases) {
            Arm(p, k.weapon);
            SetGlobal(var::artefact_mp_bullet_speed, k.artefactSpeed, 0);
            Set(p, var::special_bullet_speed, k.specialSpeed);
            SetGlobal(var::mp_weapon_range, k.heroRange, 0);
            SetGlobal(var::artefact_mp_weapon_range, k.artefactRange, 0);
            Shot s;
            s.speedBonus = k.speedBonus;
            s.rangeBonus = k.rangeBonus;
            ShootFrom(p, s);
            for (CInstance* b : Bullets(kAllBullets))
                run.Line(std::string(k.name) + ": speed " + Field(b, var::bullet_speed) + " range " +
                         Field(b, var::bullet_distance));
            ClearBullets(c);
        }
        // Two scopes' range factor, unrounded.
        Arm(p, kPistol);
        SetGlobal(var::mp_weapon_range, 1.15 * 1.15, 0);
        ShootFrom(p, Shot{});
        for (CInstance* b : Bullets(kAllBullets)) run.Line("two scopes: " + Exact(Get(b, var::bullet_distance)));
        ClearBullets(c);
    };
    std::string expected;
    for (const FactorCase& k : cases)
        expected += std::string(k.name) + ": speed " + N(k.speed) + " range " + N(k.range) + "\n";
    expected += "two scopes: " + Exact(140 * (1.15 * 1.15)) + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

// Every bullet leaves along the aim plus the wobble, turned by a whole
// number of degrees up to the accuracy's whole part to a side drawn first;
// nothing wraps into 0 to 360.
TEST(PlayerStatesBullets, EachBulletTurnsByAWholeNumberUpToTheAccuracyAndTheWobbleAddsUnwrapped) {
    struct AimCase {
        double accuracy, aim, wobble;
    };
    const AimCase cases[] = {{0, 30, 0}, {0.9, 30, 0}, {2.7, 30, 0}, {12, 355, 0}, {12, 5, 0}, {5, 100, -25}};
    BulletRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        for (const AimCase& k : cases) {
            std::vector<int32_t> seen(61, 0);
            int32_t off = 0, made = 0;
            for (int32_t shot = 0; shot < 200; ++shot) {
                Arm(p, kShotgun);
                SetGlobal(var::artefact_mp_weapon_accuracy, k.accuracy, 0);
                Shot s;
                s.aim = k.aim;
                s.wobble = k.wobble;
                ShootFrom(p, s);
                for (CInstance* b : Bullets(kAllBullets)) {
                    ++made;
                    const double turn = Get(b, var::bullet_dir) - k.aim - k.wobble;
                    if (turn != std::round(turn) || std::fabs(turn) > 30) {
                        ++off;
                        continue;
                    }
                    ++seen[size_t(turn + 30)];
                }
                ClearBullets(c);
            }
            int32_t lowest = 99, highest = -99;
            for (int32_t t = -30; t <= 30; ++t)
                if (seen[size_t(t + 30)]) {
                    lowest = std::min(lowest, t);
                    highest = std::max(highest, t);
                }
            run.Line("accuracy " + N(k.accuracy) + " at " + N(k.aim) + " wobble " + N(k.wobble) + ": " +
                     std::to_string(made) + " bullets, turns " + std::to_string(lowest) + " to " +
                     std::to_string(highest) + ", " + std::to_string(off) + " otherwise");
        }
    };
    std::string expected;
    for (const AimCase& k : cases) {
        const int32_t most = int32_t(k.accuracy);
        expected += "accuracy " + N(k.accuracy) + " at " + N(k.aim) + " wobble " + N(k.wobble) + ": 600 bullets, turns " +
                    std::to_string(-most) + " to " + std::to_string(most) + ", 0 otherwise\n";
    }
    EXPECT_EQ(run.Run(4), expected);
}

// ---------------------------------------------------------------------------
// Damage

struct DamageCase {
    const char* name;
    double hitpoints, heroDamage, coins, golden, secondWind, lives, book, power, artefactDamage;
    std::vector<double> rolls;  // what irandom answers
    double damage;
    int32_t draws;
    double crit;
};

// damage = gun × (hero + coins × 0.005 × golden bullets) × [2 on the book's
// roll of 0 to 6] × second wind × special power × artefacts; the static
// damage stays the gun's own, and the book rolls only while held at 1.
TEST(PlayerStatesBullets, TheDamageTakesTheCoinBonusFirstThenTheBooksDoubleTheSecondWindAndTheFactors) {
    const DamageCase cases[] = {
        {"40 coins, one golden bullet", 10, 1, 40, 1, 0, 2, 0, 1, 1, {}, 12, 0, 0},
        {"the same with the book's 6", 10, 1, 40, 1, 0, 2, 1, 1, 1, {6}, 24, 1, 1},
        {"the book's 7", 10, 1, 40, 1, 0, 2, 1, 1, 1, {7}, 12, 1, 0},
        {"the book's 0", 10, 1, 40, 1, 0, 2, 1, 1, 1, {0}, 24, 1, 1},
        {"hero 1.2 and a bonus of 0.5", 2, 1.2, 100, 1, 0, 2, 0, 1, 1, {}, 3.4, 0, 0},
        {"golden bullets without coins", 10, 1.5, 0, 3, 0, 2, 0, 1, 1, {}, 15, 0, 0},
        {"second wind at one life", 10, 1, 0, 0, 1, 1, 0, 1, 1, {}, 20, 0, 0},
        {"second wind at one life with the book's 3", 10, 1, 0, 0, 1, 1, 1, 1, 1, {3}, 40, 1, 1},
        {"second wind at two lives", 10, 1, 0, 0, 1, 2, 0, 1, 1, {}, 10, 0, 0},
        {"a book count of 2 rolls nothing", 10, 1, 0, 0, 0, 2, 2, 1, 1, {0}, 10, 0, 0},
        {"special power 3, artefacts 0.5", 10, 1, 0, 0, 0, 2, 0, 3, 0.5, {}, 15, 0, 0},
    };
    BulletRun run;
    run.cases = [&](CInstance* c) {
        controllerstep::Replace("irandom", ForcedIrandom, &g_rolls.original);
        CInstance* p = run.PlayerIn(0);
        for (const DamageCase& k : cases) {
            CInstance* gun = Arm(p, kPistol);
            Set(gun, var::bullet_hitpoints, k.hitpoints);
            Set(gun, var::bullet_hitpoints_static, k.hitpoints);
            SetGlobal(var::mp_give_damage, k.heroDamage, 0);
            SetGlobal(var::inv_coins, k.coins, 0);
            SetGlobal(var::inv_golden_bullet, k.golden, 0);
            SetGlobal(var::inv_second_wind, k.secondWind, 0);
            Set(p, var::player_lives, k.lives);
            SetGlobal(var::inv_training_book, k.book, 0);
            Set(p, var::special_power, k.power);
            SetGlobal(var::artefact_mp_give_damage, k.artefactDamage, 0);
            g_rolls.forced = k.rolls;
            const int32_t before = g_rolls.calls;
            const player_states::MoveLocals m = ShootFrom(p, Shot{});
            g_rolls.forced.clear();
            for (CInstance* b : Bullets(kAllBullets))
                run.Line(std::string(k.name) + ": " + Field(b, var::bullet_hitpoints) + " static " +
                         Field(b, var::bullet_hitpoints_static) + ", " + std::to_string(g_rolls.calls - before) +
                         " draws, crit " + N(m.book_crit));
            ClearBullets(c);
        }
        // A volley may mix doubled and plain pellets; the flag tells one was doubled.
        CInstance* gun = Arm(p, kShotgun);
        Set(gun, var::bullet_hitpoints, 5);
        SetGlobal(var::inv_training_book, 1, 0);
        g_rolls.forced = {50, 2, 99};
        const player_states::MoveLocals m = ShootFrom(p, Shot{});
        std::string line = "mixed volley:";
        for (CInstance* b : Bullets(kAllBullets)) line += " " + Field(b, var::bullet_hitpoints);
        run.Line(line + ", crit " + N(m.book_crit));
        ClearBullets(c);
    };
    std::string expected;
    for (const DamageCase& k : cases)
        expected += std::string(k.name) + ": " + N(k.damage) + " static " + N(k.hitpoints) + ", " +
                    std::to_string(k.draws) + " draws, crit " + N(k.crit) + "\n";
    expected += "mixed volley: 5 10 5, crit 1\n";
    EXPECT_EQ(run.Run(4), expected);
}

// Through the firing section after random_set_seed: each bullet draws the
// side, then the turn, then (with the book) the roll, in that order; replaying
// the draws from the same seed gives every bullet's turn and doubling, and
// without the book the next draw shows none was taken.
TEST(PlayerStatesBullets, SeededVolleysDrawSideTurnAndRollPerBulletInThatOrderAndNoRollWithoutTheBook) {
    BulletRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        constexpr double kAim = 40;
        for (double book : {1.0, 0.0}) {
            int32_t wrong = 0, doubled = 0, plain = 0, flagWrong = 0, after = 0, turned = 0;
            for (int32_t seed = 1; seed <= 40; ++seed) {
                CInstance* gun = Arm(p, kShotgun);
                Set(gun, var::bullet_hitpoints, 2);
                SetGlobal(var::artefact_mp_weapon_accuracy, 12, 0);
                SetGlobal(var::inv_training_book, book, 0);
                Set(p, var::crosshair_dir, kAim);
                Seed(c, seed);
                const player_states::MoveLocals m = playerstatestest::FireSections(p);
                const double next = controllerstep::Call(c, "irandom", {1000000});
                const std::vector<CInstance*> made = Bullets(kAllBullets);
                // The replay.
                Seed(c, seed);
                bool anyDoubled = false;
                for (CInstance* b : made) {
                    const double side = controllerstep::Call(c, "choose", {1, -1});
                    const double turn = controllerstep::Call(c, "irandom_range", {0, 12});
                    const bool twice = book == 1 && controllerstep::Call(c, "irandom", {99}) <= 6;
                    anyDoubled = anyDoubled || twice;
                    if (Get(b, var::bullet_dir) != kAim + side * turn || Get(b, var::bullet_hitpoints) != (twice ? 4 : 2))
                        ++wrong;
                    (twice ? doubled : plain) += 1;
                    turned += turn != 0;
                }
                if (made.size() != 3) ++wrong;
                if ((m.book_crit == 1) != anyDoubled) ++flagWrong;
                if (controllerstep::Call(c, "irandom", {1000000}) == next) ++after;
                ClearBullets(c);
            }
            run.Line(std::string(book == 1 ? "with" : "without") + " the book over 40 seeds: " + std::to_string(wrong) +
                     " unlike the replay, " + std::string(doubled > 0 ? "some" : "no") + " doubled, " +
                     std::string(plain > 0 ? "some" : "no") + " plain, " + std::string(turned > 0 ? "turned" : "straight") +
                     ", flag wrong " + std::to_string(flagWrong) + ", next draw alike " + std::to_string(after));
        }
    };
    EXPECT_EQ(run.Run(4),
              "with the book over 40 seeds: 0 unlike the replay, some doubled, some plain, turned, flag wrong 0, next "
              "draw alike 40\n"
              "without the book over 40 seeds: 0 unlike the replay, no doubled, some plain, turned, flag wrong 0, next "
              "draw alike 40\n");
}

// ---------------------------------------------------------------------------
// The knock-back's kinds and the book's element

// A value of one kind, as a script would hold it.
struct Held {
    enum Kind { kReal, kInt32, kInt64, kBool, kText } kind;
    double number;
    const char* text = nullptr;
    void Into(ScriptValue& v) const {
        switch (kind) {
            case kReal: v.SetReal(number); break;
            case kInt32: v.SetInt32(int32_t(number)); break;
            case kInt64: v.SetInt64(int64_t(number)); break;
            case kBool: v.SetBool(number != 0); break;
            case kText: v.SetString(text); break;
        }
    }
};
inline void WriteHeld(CInstance* i, const VariableRefEntry& v, const Held& value) {
    script::Value held;
    value.Into(*held);
    script::Write(i, v.slot, held.Get());
}
// A value's kind and what it holds.
inline std::string Kinded(CInstance* i, const VariableRefEntry& v) {
    script::Value value;
    script::Read(i, v.slot, *value);
    const char* text = value->Kind() == kKindString ? value->GetStringText() : nullptr;
    return std::string(ScriptValue_KindName(value.Get())) + " " + (text ? text : N(value.Real()));
}

// The knock-back a bullet takes is the gun's value times the player's factor
// as the runtime multiplies two values, the gun's on the left: two int32s
// stay an int32, an int32 and a real give a real, a bool stays a bool that
// holds the product, and a text factor repeats itself the gun's whole number
// of times; the fade is handed over as it stands. A volley's pellet and a
// burst's bolt alike.
TEST(PlayerStatesBullets, TheKnockBackIsTheRuntimesProductWithTheGunsValueOnTheLeft) {
    struct KindCase {
        const char* name;
        Held gun, factor;
        const char* expected;
    };
    const KindCase cases[] = {
        {"real by real", {Held::kReal, 2.5}, {Held::kReal, 2}, "number 5"},
        {"int32 by int32", {Held::kInt32, 3}, {Held::kInt32, 2}, "int32 6"},
        {"int32 by real", {Held::kInt32, 3}, {Held::kReal, 0.5}, "number 1.5"},
        {"int64 by int32", {Held::kInt64, 3}, {Held::kInt32, 4}, "int64 12"},
        {"bool by real", {Held::kBool, 1}, {Held::kReal, 2}, "bool 2"},
        {"real by text", {Held::kReal, 2.7}, {Held::kText, 0, "ab"}, "string abab"},
    };
    BulletRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        for (double weapon : {kPistol, kKnifeArbalest})
            for (const KindCase& k : cases) {
                CInstance* gun = Arm(p, weapon);
                WriteHeld(gun, var::player_hit_knockoff, k.gun);
                WriteHeld(p, var::special_knockoff, k.factor);
                ShootFrom(p, Shot{});
                for (CInstance* b : Bullets(kAllBullets))
                    run.Line(N(weapon) + " " + k.name + ": " + Kinded(b, var::player_hit_knockoff) + ", fading " +
                             Kinded(b, var::player_hit_knockoff_fade));
                ClearBullets(c);
            }
    };
    std::string expected;
    for (double weapon : {kPistol, kKnifeArbalest})
        for (const KindCase& k : cases)
            expected += N(weapon) + " " + k.name + ": " + k.expected + ", fading number 0.1\n";
    EXPECT_EQ(run.Run(4), expected);
}

// A gun knock-back that is no number is the runtime's error for "*=",
// named at the burst shot's statement.
TEST(PlayerStatesBullets, AKnockBackThatIsNoNumberStopsWithTheMultiplicationsError) {
    BulletRun run;
    run.cases = [&](CInstance*) {
        CInstance* p = run.PlayerIn(0);
        CInstance* gun = Arm(p, kKnifeArbalest);
        WriteHeld(gun, var::player_hit_knockoff, {Held::kText, 0, "far"});
        {
            script::Frame state("tsl_Script_PlayerMoveState");
            ShootFrom(p, Shot{});
        }
        run.Line("went on");
    };
    EXPECT_NE(run.harness.RunInChild(gametest::GeneratedDataFile(), 4), 0);
    const std::string& out = run.harness.output;
    EXPECT_NE(out.find("invalid type for *= lhs=far"), std::string::npos) << out;
    EXPECT_NE(out.find("called from - tsl_Script_PlayerMoveState (line 300)"), std::string::npos) << out;
    EXPECT_EQ(run.harness.report, "") << out;
}

// The book is held when the player's element equals 1 as the script's ==
// compares: an element that is undefined or a text that reads as no number
// is simply not equal, with no error, no roll and the normal damage; a text
// that reads as 1 holds it.
TEST(PlayerStatesBullets, ABookElementThatIsNoNumberMakesNoRollAndNoError) {
    struct BookCase {
        const char* name;
        bool undefined;
        const char* text;
        const char* expected;
    };
    const BookCase cases[] = {
        {"undefined", true, nullptr, "damage 1, 0 draws"},
        {"a text of no number", false, "abc", "damage 1, 0 draws"},
        {"an empty text", false, "", "damage 1, 0 draws"},
        {"the text 1", false, "1", "damage 2, 1 draws"},
    };
    BulletRun run;
    run.cases = [&](CInstance* c) {
        controllerstep::Replace("irandom", ForcedIrandom, &g_rolls.original);
        CInstance* p = run.PlayerIn(0);
        for (double weapon : {kPistol, kKnifeArbalest})
            for (const BookCase& k : cases) {
                Arm(p, weapon);
                script::Value element;
                if (k.undefined) element->SetUndefined();
                else element->SetString(k.text);
                script::WriteGlobal(var::inv_training_book.slot, element.Get(), 0);
                g_rolls.forced = {0};
                const int32_t before = g_rolls.calls;
                ShootFrom(p, Shot{});
                g_rolls.forced.clear();
                for (CInstance* b : Bullets(kAllBullets))
                    run.Line(N(weapon) + " " + k.name + ": damage " +
                             N(Get(b, var::bullet_hitpoints) / Get(b, var::bullet_hitpoints_static)) + ", " +
                             std::to_string(g_rolls.calls - before) + " draws");
                ClearBullets(c);
            }
    };
    std::string expected;
    for (double weapon : {kPistol, kKnifeArbalest})
        for (const BookCase& k : cases) expected += N(weapon) + " " + k.name + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

// ---------------------------------------------------------------------------
// The damage's kinds, its fetches and its operators' errors

// The damage is the runtime's sum and products, left to right, with the
// bonus (a real) added to the hero's element, the book's factor 2 as a real:
// a bool gun damage stays a bool holding the product, two int32s meet the
// real bonus and give a real, and a text artefact factor repeats itself the
// damage's whole number of times. Plain and doubled, a volley's pellet and a
// burst's bolt alike.
TEST(PlayerStatesBullets, TheDamageIsTheRuntimesSumAndProductsInTheirKinds) {
    struct KindCase {
        const char* name;
        Held gun, hero, artefact, power;
        const char* plain;
        const char* doubled;
    };
    const KindCase cases[] = {
        {"reals", {Held::kReal, 2}, {Held::kReal, 1.5}, {Held::kReal, 0.5}, {Held::kReal, 3}, "number 4.5",
         "number 9"},
        {"a bool gun", {Held::kBool, 1}, {Held::kReal, 2}, {Held::kReal, 1}, {Held::kReal, 1}, "bool 2", "bool 4"},
        {"int32s", {Held::kInt32, 3}, {Held::kInt32, 2}, {Held::kInt32, 1}, {Held::kInt32, 1}, "number 6",
         "number 12"},
        {"a text artefact factor", {Held::kReal, 2}, {Held::kReal, 1}, {Held::kText, 0, "ab"}, {Held::kReal, 1},
         "string abab", "string abababab"},
    };
    BulletRun run;
    run.cases = [&](CInstance* c) {
        controllerstep::Replace("irandom", ForcedIrandom, &g_rolls.original);
        CInstance* p = run.PlayerIn(0);
        SetGlobal(var::inv_golden_bullet, 0, 0);  // no bonus: it adds a real 0
        SetGlobal(var::inv_second_wind, 0, 0);
        for (double weapon : {kPistol, kKnifeArbalest})
            for (const KindCase& k : cases)
                for (double book : {0.0, 1.0}) {
                    CInstance* gun = Arm(p, weapon);
                    WriteHeld(gun, var::bullet_hitpoints, k.gun);
                    script::Value element;
                    k.hero.Into(*element);
                    script::WriteGlobal(var::mp_give_damage.slot, element.Get(), 0);
                    k.artefact.Into(*element);
                    script::WriteGlobal(var::artefact_mp_give_damage.slot, element.Get(), 0);
                    WriteHeld(p, var::special_power, k.power);
                    SetGlobal(var::inv_training_book, book, 0);
                    g_rolls.forced = {0};
                    ShootFrom(p, Shot{});
                    g_rolls.forced.clear();
                    for (CInstance* b : Bullets(kAllBullets))
                        run.Line(N(weapon) + " " + k.name + (book == 1 ? " doubled: " : ": ") +
                                 Kinded(b, var::bullet_hitpoints));
                    ClearBullets(c);
                }
        // The frames after read the factors as numbers.
        SetGlobal(var::mp_give_damage, 1, 0);
        SetGlobal(var::artefact_mp_give_damage, 1, 0);
        Set(p, var::special_power, 1);
    };
    EXPECT_EQ(run.harness.RunInChild(gametest::GeneratedDataFile(), 4), 0) << run.harness.output;
    std::string expected;
    for (double weapon : {kPistol, kKnifeArbalest})
        for (const KindCase& k : cases) {
            expected += N(weapon) + " " + k.name + ": " + k.plain + "\n";
            expected += N(weapon) + " " + k.name + " doubled: " + k.doubled + "\n";
        }
    EXPECT_EQ(run.harness.report, expected);
}

// The damage's operands are fetched in their order (the gun's, the
// artefacts' element, then the hero's), each element read as an array
// element is: with both elements unreadable the error is the artefacts'.
// An operand that is no number stops with its operator's error, and a book
// element of a global that is no array with the element read's error; each
// at its statement of the volley's pass or the burst's shot.
TEST(PlayerStatesBullets, TheDamagesFetchesGoInTheirOrderAndAnOperandOfNoNumberIsTheOperatorsError) {
    struct ErrorCase {
        const char* name;
        std::function<void(CInstance* gun)> set;
        const char* error;
        bool atTheBook;  // at the book's test, else at the plain damage
    };
    const auto emptyArray = [](const VariableRefEntry& v) {
        script::Value array;
        array->kind = kKindArray;
        array->arr = ScriptArray_Create(array.Ptr());
        script::WriteGlobal(v.slot, array.Get());
    };
    const auto textElement = [](const VariableRefEntry& v) {
        const script::Value text("x");
        script::WriteGlobal(v.slot, text.Get(), 0);
    };
    const ErrorCase cases[] = {
        {"the artefacts' factor no array, the hero's an empty one",
         [&](CInstance*) {
             SetGlobal(var::artefact_mp_give_damage, 5);
             emptyArray(var::mp_give_damage);
         },
         "trying to index variable that is not an array", false},
        {"the artefacts' factor an empty array, the hero's no array",
         [&](CInstance*) {
             emptyArray(var::artefact_mp_give_damage);
             SetGlobal(var::mp_give_damage, 5);
         },
         "first index out of bounds request 0 maximum size is 0", false},
        {"a text gun damage", [&](CInstance* gun) { WriteHeld(gun, var::bullet_hitpoints, {Held::kText, 0, "x"}); },
         "invalid type for *= lhs=x", false},
        {"a text hero factor", [&](CInstance*) { textElement(var::mp_give_damage); },
         "unable to add a number to string", false},
        {"a book global that is no array", [&](CInstance*) { SetGlobal(var::inv_training_book, 1); },
         "trying to index variable that is not an array", true},
    };
    for (double weapon : {kPistol, kKnifeArbalest})
        for (const ErrorCase& k : cases) {
            SCOPED_TRACE(N(weapon) + " " + k.name);
            BulletRun run;
            run.cases = [&](CInstance*) {
                CInstance* p = run.PlayerIn(0);
                CInstance* gun = Arm(p, weapon);
                k.set(gun);
                {
                    script::Frame state("tsl_Script_PlayerMoveState");
                    ShootFrom(p, Shot{});
                }
                run.Line("went on");
            };
            EXPECT_NE(run.harness.RunInChild(gametest::GeneratedDataFile(), 4), 0);
            const std::string& out = run.harness.output;
            const int32_t line = weapon == kPistol ? (k.atTheBook ? 273 : 279) : (k.atTheBook ? 303 : 309);
            EXPECT_NE(out.find(k.error), std::string::npos) << out;
            EXPECT_NE(out.find("called from - tsl_Script_PlayerMoveState (line " + std::to_string(line) + ")"),
                      std::string::npos)
                << out;
            EXPECT_EQ(run.harness.report, "") << out;
        }
}

// ---------------------------------------------------------------------------
// The golden gun and bullets that are gone

// The golden gun marks its other sound while its player has coins, once per
// bullet, and its next step plays that sound once; no coins, or another
// gun, leave the mark alone and another gun never reads the coins.
TEST(PlayerStatesBullets, TheGoldenGunMarksItsOtherSoundOnlyWhileItsPlayerHasCoins) {
    struct GoldCase {
        const char* name;
        double weapon, coins;
        const char* expected;
    };
    const GoldCase cases[] = {
        {"golden gun, 5 coins", kGoldenGun, 5, "1"},
        {"golden gun, no coins", kGoldenGun, 0, "0"},
        {"golden gun, a hair of a coin", kGoldenGun, 0.000005, "0"},
        {"pistol, 5 coins", kPistol, 5, "0"},
    };
    BulletRun run;
    std::vector<std::string> sounds;
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        const double sound = argc > 0 ? ScriptValue_ToReal(*args[0]) : -1;
        if (sound == game::sound::snd_golden_gun_shot || sound == game::sound::snd_golden_gun_shot2)
            sounds.push_back(N(sound));  // the golden gun's two
    });
    int32_t shotFrame = -1;
    run.cases = [&](CInstance*) {
        CInstance* p = run.PlayerIn(0);
        for (const GoldCase& k : cases) {
            Arm(p, k.weapon);
            SetGlobal(var::inv_coins, k.coins, 0);
            ShootFrom(p, Shot{});
            run.Line(std::string(k.name) + ": fire_alternative " + Field(Of(p, var::player_gun), var::fire_alternative));
        }
        // The golden gun's shot with coins, left for its own step to sound.
        Arm(p, kGoldenGun);
        SetGlobal(var::inv_coins, 5, 0);
        ShootFrom(p, Shot{});
        shotFrame = run.enterFrame;
        sounds.clear();
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (shotFrame >= 0 && frame == shotFrame + 1) {
            std::string heard;
            for (const std::string& s : sounds) heard += " " + s;
            run.Line("the gun's next step sounds" + heard + ", marks " +
                     Field(Of(run.PlayerIn(0), var::player_gun), var::fire) + " " +
                     Field(Of(run.PlayerIn(0), var::player_gun), var::fire_alternative));
        }
    };
    std::string expected;
    for (const GoldCase& k : cases) expected += std::string(k.name) + ": fire_alternative " + k.expected + "\n";
    expected += "the gun's next step sounds 476, marks 0 0\n";
    EXPECT_EQ(run.Run(7), expected);
}

// A bullet that destroys itself in its Create gets nothing written and
// raises nothing: the volley goes on, the gun counts and marks every pass,
// and the book still rolls for each.
TEST(PlayerStatesBullets, ABulletThatDestroysItselfInItsCreateRaisesNothingAndTheShotGoesOn) {
    BulletRun run;
    bool selfDestroying = false;
    int32_t created = 0;
    run.harness.WatchEvent(game::event::o_bullet_pistol_Create_0, [&](CInstance* self, CInstance*) {
        ++created;
        if (!selfDestroying) return;
        script::Value r;
        script::Builtin(self, self, r, builtin::instance_destroy);
    });
    run.harness.WatchEvent(game::event::o_bullet_knife_arbalest_Create_0, [&](CInstance* self, CInstance*) {
        ++created;
        if (!selfDestroying) return;
        script::Value r;
        script::Builtin(self, self, r, builtin::instance_destroy);
    });
    run.cases = [&](CInstance* c) {
        controllerstep::Replace("irandom", ForcedIrandom, &g_rolls.original);
        CInstance* p = run.PlayerIn(0);
        selfDestroying = true;
        for (double weapon : {kShotgun, kKnifeArbalest}) {
            CInstance* gun = Arm(p, weapon);
            SetGlobal(var::inv_training_book, 1, 0);
            created = 0;
            const int32_t rolls = g_rolls.calls;
            const player_states::MoveLocals m = ShootFrom(p, Shot{});
            run.Line(N(weapon) + ": " + std::to_string(created) + " created, " + std::to_string(Bullets(kAllBullets).size()) +
                     " alive, " + std::to_string(g_rolls.calls - rolls) + " rolls, last held " +
                     (m.new_bullet >= kFirstInstanceId ? "an id" : N(m.new_bullet)) + "; " + GunState(gun));
        }
        selfDestroying = false;
        ClearBullets(c);
    };
    EXPECT_EQ(run.Run(5),
              "2: 3 created, 0 alive, 3 rolls, last held an id; gun: bullets 3, fire 1, fire_multi 0, fire_alternative 0, "
              "pause 0, shot_multi 1\n"
              "20: 1 created, 0 alive, 1 rolls, last held an id; gun: bullets 1, fire 0, fire_multi 1, fire_alternative 0, "
              "pause 9, shot_multi 0\n");
}

// A fire point that holds no number stops the shot with the runtime's error
// at the creation's line, before any bullet is made.
TEST(PlayerStatesBullets, AFirePointThatHoldsNoNumberStopsWithTheRuntimesErrorAtTheCreation) {
    BulletRun run;
    run.cases = [&](CInstance*) {
        CInstance* p = run.PlayerIn(0);
        Arm(p, kPistol);
        script::Value unset;
        script::Write(p, var::fire_off_x.slot, unset.Get());
        {
            script::Frame state("tsl_Script_PlayerMoveState");
            player_states::MoveLocals m;
            player_states::ShotBullets(p, p, m);
        }
        run.Line("went on with " + std::to_string(Bullets(kAllBullets).size()) + " bullets");
    };
    EXPECT_NE(run.harness.RunInChild(gametest::GeneratedDataFile(), 4), 0);
    const std::string& out = run.harness.output;
    EXPECT_NE(out.find("REAL argument is unset"), std::string::npos) << out;
    EXPECT_NE(out.find("called from - tsl_Script_PlayerMoveState (line 257)"), std::string::npos) << out;
    EXPECT_EQ(run.harness.report, "") << out;
}

// ---------------------------------------------------------------------------
// The burst

struct PauseCase {
    const char* name;
    double weapon, heroReload, artefactReload, shootFast, specialCooldown;
    double pause;  // in steps at qf_speed 60, as the product runs left to right
};

// After each shot a burst gun waits its spread × both reload factors × the
// shoot-fast and special factors × qf_speed, in that order, and closes its
// gate; the spread is its pause, no bolt carries it.
TEST(PlayerStatesBullets, ABurstShotStartsItsPauseAsTheFactorsMultiplyInOrderAndClosesTheGate) {
    const PauseCase cases[] = {
        {"purple m blaster at 0.85 and 1.4", kPurpleMBlaster, 0.85, 1.4, 1, 1, ((((0.1 * 0.85) * 1.4) * 1) * 1) * 60},
        {"purple m blaster shooting fast", kPurpleMBlaster, 1, 1, 0.5, 1, 3},
        {"knife arbalest", kKnifeArbalest, 1, 1, 1, 1, ((((0.15 * 1) * 1) * 1) * 1) * 60},
        {"knife arbalest, special cooldown 2", kKnifeArbalest, 1, 1, 1, 2, ((((0.15 * 1) * 1) * 1) * 2) * 60},
    };
    BulletRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        for (const PauseCase& k : cases) {
            CInstance* gun = Arm(p, k.weapon);
            SetGlobal(var::mp_reload_time, k.heroReload, 0);
            SetGlobal(var::artefact_mp_reload_time, k.artefactReload, 0);
            Set(p, var::ability_shoot_fast, k.shootFast);
            Set(p, var::special_cooldown, k.specialCooldown);
            Set(gun, var::delta_alarm, 5, 0);  // a running reload is left alone
            ShootFrom(p, Shot{});
            run.Line(std::string(k.name) + ": pause " + Exact(Get(gun, var::delta_alarm, 1)) + " (" +
                     N(Get(gun, var::delta_alarm, 1)) + "), reload " + Field(gun, var::delta_alarm, 0) + ", gate " +
                     Field(gun, var::shot_multi));
            ClearBullets(c);
        }
    };
    std::string expected;
    for (const PauseCase& k : cases)
        expected += std::string(k.name) + ": pause " + Exact(k.pause) + " (" + N(k.pause) + "), reload 5, gate 0\n";
    EXPECT_EQ(run.Run(4), expected);
    EXPECT_NE(expected.find("(7.14)"), std::string::npos);
}

// Through the player's own step: fire held in one step only starts the
// knife arbalest's burst, whose bolts 1 to 3 leave 9 steps apart, each
// sounded by the gun, and the third ends the burst.
TEST(PlayerStatesBullets, AKnifeArbalestsThreeBoltsLeaveNineStepsApartFromOnePress) {
    BulletRun run;
    constexpr int32_t kPress = 5;
    std::vector<int32_t> pending;
    int32_t bursts = 0;
    run.harness.WatchEvent(game::event::o_bullet_knife_arbalest_Create_0,
                           [&](CInstance* self, CInstance*) { pending.push_back(self->id); });
    run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (argc > 0 && ScriptValue_ToReal(*args[0]) == 459) ++bursts;
    });
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        for (int32_t id : pending)
            if (CInstance* b = InstanceHash::Find(id))
                run.Line("bolt " + Field(b, var::bullet_number) + " at +" + std::to_string(frame - 1 - kPress));
        pending.clear();
        if (frame == kPress + 25) run.Line("sounded " + std::to_string(bursts));
        if (frame == kPress + 40) {
            CInstance* gun = Of(p, var::player_gun);
            run.Line("after the burst: bullets " + Field(gun, var::bullets) + ", ready " + Field(gun, var::cooldown_end));
        }
        if (frame == kPress) {
            Arm(p, kKnifeArbalest);
            Set(p, var::x, 200);
            Set(p, var::y, 120);
            Set(p, var::xprevious, 200);
            Set(p, var::yprevious, 120);
        }
        if (frame < kPress) return;
        SetGlobal(var::level_start, 1);
        Set(p, var::key_fire, frame == kPress ? 1 : 0);
    };
    // The third bolt ends the magazine: no fourth follows 9 steps later, and
    // the gun is reloading.
    EXPECT_EQ(run.Run(kPress + 41),
              "bolt 1 at +0\nbolt 2 at +9\nbolt 3 at +18\nsounded 3\nafter the burst: bullets 0, ready 0\n");
}

// ---------------------------------------------------------------------------
// Statements

// The draws, the creation and the bonus's cosine as the statements call
// them, each noted with the move state's line.
inline constexpr const char* kNotedNames[] = {"instance_create_depth", "choose", "irandom_range", "irandom", "cos"};
inline std::vector<std::string> g_noted;
inline BuiltinRoutine g_notedOriginal[std::size(kNotedNames)] = {};
template <int K>
void NotedCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    const StackTraceRecord* head = StackTrace_Head();
    if (head && head->name && std::string(head->name) == "tsl_Script_PlayerMoveState")
        g_noted.push_back(std::string(kNotedNames[K]) + "@" + std::to_string(head->line));
    g_notedOriginal[K](result, self, other, argc, args);
}

// A volley pass and the burst shot each run at the lines of their own form;
// the bonus's cosine at its own.
TEST(PlayerStatesBullets, TheBulletStatementsRunAtTheirOwnLines) {
    BulletRun run;
    run.cases = [&](CInstance*) {
        constexpr BuiltinRoutine kNoters[] = {NotedCall<0>, NotedCall<1>, NotedCall<2>, NotedCall<3>, NotedCall<4>};
        for (size_t k = 0; k < std::size(kNotedNames); ++k)
            controllerstep::Replace(kNotedNames[k], kNoters[k], &g_notedOriginal[k]);
        CInstance* p = run.PlayerIn(0);
        for (double weapon : {kShotgun, kKnifeArbalest}) {
            Arm(p, weapon);
            SetGlobal(var::inv_training_book, 1, 0);
            Set(p, var::crosshair_dir, 0);
            Set(p, var::xprevious, Get(p, var::x) - 2);
            Set(p, var::player_speed_x, 2);
            g_noted.clear();
            {
                script::Frame state("tsl_Script_PlayerMoveState");
                playerstatestest::FireSections(p);
            }
            std::string line;
            for (const std::string& call : g_noted) line += " " + call;
            run.Line(N(weapon) + ":" + line);
        }
    };
    const std::string volleyPass = " instance_create_depth@257 choose@265 irandom_range@265 irandom@273";
    EXPECT_EQ(run.Run(4), "2: cos@230" + volleyPass + volleyPass + volleyPass +
                              "\n20: cos@230 instance_create_depth@288 choose@296 irandom_range@296 irandom@303\n");
}

}  // namespace player_states_bullets
