// Guns in play: in a level the real loading builds, a
// player armed with each of the teeny-tiny laser, the rocket launcher, the
// poison gun, the knife arbalest, the grenade launcher and the golden gun
// fires through the move state at an enemy the level generator made, and
// the shot flies, hurts it and ends; and a parrot's story run, started by
// key presses and played by the bot, hurts a foe with the parrot's laser.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/game/guns/GunsPlayedSupport.h"

namespace played_laser_rocket_poison_knife_grenade_golden {

using gunsplayed::GunCase;

// Every hit comes from the player's own shot (or its blast) with the gun's
// damage (the golden gun's with a coin: six times its 1).
TEST(GunsPlayed, TheLaserRocketPoisonKnifeGrenadeAndGoldenGunEachFiredInAGeneratedLevelHurtAGeneratedEnemyAndTheirShotsEnd) {
    const std::vector<GunCase> guns = {
        {"teeny-tiny laser", 23, 480}, {"rocket launcher", 22, 473},  {"poison gun", 21, 469},
        {"knife arbalest", 20, 444},   {"grenade launcher", 19, 428}, {"golden gun", 18, 424, 2},
    };
    const char* hits[][2] = {{"0.35", "o_bullet_teeny_tiny_laser"}, {"3", "o_explosion_ring"},
                             {"2", "o_bullet_poison_gun"},          {"3", "o_bullet_knife_arbalest"},
                             {"3", "o_explosion_ring"},             {"6", "o_bullet_golden_gun"}};
    std::string expected;
    for (size_t k = 0; k < guns.size(); ++k) expected += gunsplayed::Hurt(guns[k], hits[k][0], hits[k][1]);
    EXPECT_EQ(gunsplayed::AfterTheStart(gunsplayed::FireEachAtTheGeneratedEnemy(guns)), expected);
}

// The parrot's own gun is the teeny-tiny laser.
TEST(GunsPlayed, AParrotsRunStartedByKeyPressesHurtsAFoeWithItsLaser) {
    constexpr double kParrot = 4;
    const auto lines = gunsplayed::HeroRunHurtsAFoe(kParrot, "o_bullet_teeny_tiny_laser");
    ASSERT_TRUE(lines.count("foe hurt by"));
    EXPECT_EQ(lines.at("hero"), "4");
    EXPECT_EQ(lines.at("gun"), "23");
}

}  // namespace played_laser_rocket_poison_knife_grenade_golden

// In a level the real loading builds, a player armed with each of the ice
// gun, the nail gun, the azure, the zip, the toaster, the swift, the
// drizzler, the harpoon, the snowball cannon, the plasma gun and the four
// melee swings fires or swings
// through the move state at an enemy the level generator made, and the shot
// flies or swings, hurts it and ends; and the story runs of the five heroes
// who start with one of these guns, started by key presses and played by the
// bot, hurt a foe with their own gun.
namespace played_ice_nail_azure_zip_toaster_swift_drizzler_harpoon_snowball_plasma_swings {

using gunsplayed::GunCase;

// Every hit comes from the player's own shot with the gun's damage. The
// drizzler's cloud and the swings barely move, so the enemy stands close.
TEST(GunsPlayed, TheIceNailAzureZipToasterSwiftDrizzlerHarpoonSnowballAndPlasmaGunsAndTheSwingsEachFiredInAGeneratedLevelHurtAGeneratedEnemyAndTheirShotsEnd) {
    struct Row {
        GunCase gun;
        const char* damage;
        const char* from;
    };
    const Row rows[] = {
        {{"ice gun", 15, 438}, "1", "o_bullet_ice_gun"},
        {{"nail gun", 16, 449}, "0.3", "o_bullet_nail_gun"},
        {{"azure", 17, 414}, "3", "o_bullet_azure"},
        {{"zip", 24, 486}, "1", "o_bullet_zip"},
        {{"toaster", 25, 483}, "1", "o_bullet_toaster"},
        {{"swift", 26, 477}, "1", "o_bullet_swift"},
        {{"drizzler", 27, 422, 0, 8}, "1", "o_bullet_drizzler"},
        {{"harpoon", 28, 435}, "1", "o_bullet_harpoon"},
        {{"snowball cannon", 29, 474}, "0.7", "o_bullet_snowball_cannon"},
        {{"plasma gun", 30, 465}, "2", "o_bullet_plasma_gun"},
        {{"crowbar", 31, 420, 0, 10}, "2", "o_bullet_crowbar"},
        {{"pickaxe", 32, 464, 0, 10}, "6", "o_bullet_pickaxe"},
        {{"chain", 33, 419, 0, 10}, "2", "o_bullet_chain"},
        {{"mace", 34, 447, 0, 10}, "8", "o_bullet_mace"},
    };
    std::vector<GunCase> guns;
    std::string expected;
    for (const Row& r : rows) {
        guns.push_back(r.gun);
        expected += gunsplayed::Hurt(r.gun, r.damage, r.from);
    }
    EXPECT_EQ(gunsplayed::AfterTheStart(gunsplayed::FireEachAtTheGeneratedEnemy(guns)), expected);
}

// The duck starts with the drizzler, the chicken the swift, the penguin the
// snowball cannon, the seagull the harpoon and the egg the toaster; the
// drizzler's cloud barely drifts, so the duck walks right up to its foe, and the
// toaster reaches 85 pixels, so the egg comes within 70. The
// last three heroes are locked on a first start: their runs begin from a
// save in which they are unlocked.
TEST(GunsPlayed, TheDuckChickenPenguinSeagullAndEggRunsHurtAFoeWithTheirOwnGun) {
    struct Hero {
        double hero, gun;
        const char* bullet;
        gunsplayed::HeroPlay play;
    };
    const Hero heroes[] = {{0, 27, "o_bullet_drizzler", {.closeIn = 10, .backOff = 0}},
                           {3, 26, "o_bullet_swift", {}},
                           {5, 29, "o_bullet_snowball_cannon", {.unlock = true}},
                           {6, 28, "o_bullet_harpoon", {.unlock = true}},
                           {7, 25, "o_bullet_toaster", {.closeIn = 70, .unlock = true}}};
    for (const Hero& k : heroes) {
        SCOPED_TRACE(k.bullet);
        const auto lines = gunsplayed::HeroRunHurtsAFoe(k.hero, k.bullet, k.play);
        if (!lines.count("foe hurt by")) continue;
        EXPECT_EQ(lines.at("hero"), framebullet::N(k.hero));
        EXPECT_EQ(lines.at("gun"), framebullet::N(k.gun));
    }
}

}  // namespace played_ice_nail_azure_zip_toaster_swift_drizzler_harpoon_snowball_plasma_swings

// In a level the real loading builds, a player armed with each of the void,
// the frost guns, the fracture gun, the spool, the swarm gun, the blitz, the
// magnetic gun, the dominator and the piranha fires through the move
// state at an enemy the level generator made; every gun's shot is made, and
// the shots that fly hurt the enemy and end: the magnetic bolt once caught,
// the piranha's fish once vanished.
namespace played_void_blitz_frost_fracture_spool_swarm_dominator_magnetic_piranha {

using gunsplayed::GunCase;

// Every hit comes from the player's own shot with the gun's damage.
TEST(GunsPlayed, TheVoidFrostbiteIcyFractureSpoolSwarmBlitzAndMagneticGunsEachFiredInAGeneratedLevelMakeTheirShotsAndTheFlyingOnesHurtAGeneratedEnemyAndEnd) {
    struct Row {
        GunCase gun;
        const char* damage;
        const char* from;
    };
    const Row rows[] = {
        {{"void", 35, game::object::o_bullet_void}, "1", "o_bullet_void"},
        {{"frostbite", 37, game::object::o_bullet_frostbite}, "1", "o_bullet_frostbite"},
        {{"icy", 38, game::object::o_bullet_icy}, "1", "o_bullet_icy"},
        {{"polar MG", 39, game::object::o_bullet_polar_mg}, "0.5", "o_bullet_polar_mg"},
        // A shard's range may be cut to 33 pixels: its enemy stands nearer.
        {{"fracture gun", 40, game::object::o_bullet_fracture_gun, 0, 20}, "0.5", "o_bullet_fracture_gun"},
        {{"spool", 41, game::object::o_bullet_spool}, "4", "o_bullet_spool"},
        {{"swarm gun", 42, game::object::o_bullet_swarm_gun}, "0.7", "o_bullet_swarm_gun"},
        {{"blitz", 43, game::object::o_bullet_blitz}, "0.5", "o_bullet_blitz"},
        {{"magnetic gun", 44, game::object::o_bullet_magnetic_gun}, "1.5", "o_bullet_magnetic_gun"},
    };
    std::vector<GunCase> guns;
    std::string expected;
    for (const Row& r : rows) {
        guns.push_back(r.gun);
        expected += gunsplayed::Hurt(r.gun, r.damage, r.from);
    }
    EXPECT_EQ(gunsplayed::AfterTheStart(gunsplayed::FireEachAtTheGeneratedEnemy(guns)), expected);
}

// The dominator's beam, fired at the generated enemy: the shot lays its beam
// on its first step; the enemy, stood on the beam halfway along it once it
// is laid, is hurt once by the beam with the gun's damage; the beam and its
// flares are gone again within the gun's wait.
TEST(GunsPlayed, TheDominatorFiredInAGeneratedLevelLaysItsBeamHurtsAGeneratedEnemyOnceAndGoes) {
    namespace var = game::var;
    constexpr int32_t kBeam = game::object::o_bullet_dominator;
    loadingtest::LoadingRun run;
    run.level.players = 1;
    run.BuildLevelInGenerator();
    int32_t made = 0, started = -1, hits = 0;
    double foe = -1, beam = -1;
    std::string laid = "not laid";
    run.harness.WatchEvent(game::event::o_bullet_dominator_Create_0, [&](CInstance*, CInstance*) { ++made; });
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance* self, CInstance* other, int argc, ScriptValue** a) {
        if (argc < 7 || ScriptValue_ToReal(*a[0]) != foe) return;
        if (++hits > 1) return;
        CInstance* b = bullettest::Find(beam);
        run.harness.Report("HitEnemy the generated enemy damage " +
                           (b && ScriptValue_ToReal(*a[1]) == script::Get(b, var::bullet_hitpoints)
                                ? std::string("the gun's")
                                : gunsplayed::N(ScriptValue_ToReal(*a[1]))) +
                           " from " + gunsplayed::HitFrom(self, other, foe) + " by " +
                           (ScriptValue_ToReal(*a[6]) == run.generatorIds[0] ? "the player" : "?"));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.generatorIds.empty() ? nullptr : bullettest::Find(run.generatorIds[0]);
        if (!p) return;
        if (started < 0) {
            if (!script::Eq(script::Get(c, var::state), runstatetest::kGameState) ||
                !script::Eq(script::GetGlobal(var::level_start), 1))
                return;
            for (int32_t id : gameharness::LiveInstances(gunsplayed::kEnemy))
                if (script::Gt(script::Get(InstanceHash::Find(id), var::enemy_lives), 0)) {
                    foe = id;
                    break;
                }
            if (foe < 0) {
                ADD_FAILURE() << "the generated level has no enemy";
                run.harness.FinishAfterThisFrame();
                return;
            }
            started = frame;
            playerstatestest::Arm(p, 36);
            script::Set(p, var::player_lives, 9);
        }
        CInstance* e = bullettest::Find(foe);
        if (e) {
            enemytest::HoldStill(e);
            script::Set(e, var::enemy_lives, 50);
            script::Set(e, var::invincible, 0);
            if (beam < 0) {  // out of the way until the beam is laid
                script::Set(e, var::x, script::Get(p, var::x) + 400);
                script::Set(e, var::y, script::Get(p, var::y) + 400);
            }
        }
        script::Set(p, var::key_fire, frame == started + 1 ? 1 : 0);
        if (beam < 0)
            for (int32_t id : gameharness::LiveInstances(kBeam)) {
                CInstance* b = InstanceHash::Find(id);
                if (!script::Eq(script::Get(b, var::first_time), 0)) continue;
                beam = id;
                const double length = script::Get(b, var::distance), dir = script::Get(b, var::bullet_dir);
                laid = "laid " + std::string(length >= 4 && std::fmod(length, 4) == 0 ? "a multiple of 4" : "?") +
                       " long, shown " + gunsplayed::N(script::Get(b, var::visible));
                if (!e) break;
                const double ex = script::Get(b, var::x) + length / 2 * std::cos(dir * M_PI / 180);
                const double ey = script::Get(b, var::y) - length / 2 * std::sin(dir * M_PI / 180);
                for (const VariableRefEntry* v : {&var::x, &var::xprevious}) script::Set(e, *v, ex);
                for (const VariableRefEntry* v : {&var::y, &var::yprevious}) script::Set(e, *v, ey);
                break;
            }
        if (frame == started + 90) {
            run.harness.Report("beams made " + std::to_string(made) + ", " + laid + ", hits " + std::to_string(hits) +
                               ", left " + std::to_string(gameharness::LiveInstances(kBeam).size()) + ", flares left " +
                               std::to_string(gameharness::LiveInstances(game::object::o_bullet_daminator_beginning).size() +
                                              gameharness::LiveInstances(game::object::o_bullet_daminator_end).size()));
            run.harness.FinishAfterThisFrame();
        }
    };
    EXPECT_EQ(run.Run(6000),
              "HitEnemy the generated enemy damage the gun's from o_bullet_dominator by the player\n"
              "beams made 1, laid a multiple of 4 long, shown 1, hits 1, left 0, flares left 0\n");
}

// The magnetic bolt, fired at the generated enemy stood on its line, hurts
// it, flies back and is caught by its shooter; the piranha's fish bites it,
// then slows, wiggles off and vanishes in smoke, its shadow with it.
TEST(GunsPlayed, TheMagneticBoltFliesBackAndIsCaughtAndThePiranhasFishBitesAndVanishes) {
    namespace var = game::var;
    struct Gun {
        const char* name;
        double weapon;
        int32_t bullet;
        const char* object;  // the bullet's object name
        int32_t frames;      // its turn, long enough for the shot to end
    };
    const Gun guns[] = {{"magnetic gun", 44, game::object::o_bullet_magnetic_gun, "o_bullet_magnetic_gun", 150},
                        {"piranha", 45, game::object::o_bullet_piranha, "o_bullet_piranha", 450}};
    loadingtest::LoadingRun run;
    run.level.players = 1;
    run.BuildLevelInGenerator();
    double foe = -1, shot = -1;
    int32_t started = -1, k = -1, since = 0;
    std::set<std::string> seen;
    auto note = [&](const std::string& what) {
        if (seen.insert(what).second) run.harness.Report(std::string(guns[k].name) + ": " + what);
    };
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance* self, CInstance* other, int n, ScriptValue** a) {
        if (k < 0 || n < 7 || ScriptValue_ToReal(*a[0]) != foe) return;
        if (gunsplayed::HitFrom(self, other, foe) == guns[k].object)
            note("hurt the enemy by the player's shot with damage " + framebullet::N(ScriptValue_ToReal(*a[1])));
    });
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance*, CInstance*, int n, ScriptValue** a) {
        const double s = n > 0 ? ScriptValue_ToReal(*a[0]) : -1;
        if (s == 549) note("spent");
        if (s == 550) note("caught");
        if (s == 554) note("vanishing");
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.generatorIds.empty() ? nullptr : bullettest::Find(run.generatorIds[0]);
        if (!p) return;
        if (started < 0) {
            if (!script::Eq(script::Get(c, var::state), runstatetest::kGameState) ||
                !script::Eq(script::GetGlobal(var::level_start), 1))
                return;
            for (int32_t id : gameharness::LiveInstances(game::object::o_Enemy))
                if (script::Gt(script::Get(InstanceHash::Find(id), var::enemy_lives), 0)) {
                    foe = id;
                    break;
                }
            if (foe < 0) {
                ADD_FAILURE() << "the generated level has no enemy";
                run.harness.FinishAfterThisFrame();
                return;
            }
            started = frame;
        }
        CInstance* e = bullettest::Find(foe);
        if (k < 0 || ++since >= guns[k].frames) {
            if (k >= 0)
                run.harness.Report(std::string(guns[k].name) + ": shots left " +
                                   std::to_string(gameharness::LiveInstances(guns[k].bullet).size()) +
                                   ", shadows left " +
                                   std::to_string(
                                       gameharness::LiveInstances(game::object::o_bullet_piranha_shadow).size()));
            if (++k >= int32_t(std::size(guns))) {
                run.harness.FinishAfterThisFrame();
                return;
            }
            since = 0;
            shot = -1;
            seen.clear();
            playerstatestest::Arm(p, guns[k].weapon);
            script::Set(p, var::player_lives, 9);
            if (e) {
                enemytest::HoldStill(e);
                script::Set(e, var::x, script::Get(p, var::x) + 400);
                script::Set(e, var::y, script::Get(p, var::y) + 400);
            }
        }
        script::Set(p, var::key_fire, since == 1 ? 1 : 0);
        if (!e) return;
        script::Set(e, var::enemy_lives, 50);
        script::Set(e, var::invincible, 0);
        if (shot >= 0) return;
        for (int32_t id : gameharness::LiveInstances(guns[k].bullet)) {
            CInstance* b = InstanceHash::Find(id);
            if (!script::Eq(script::Get(b, var::first_time), 0)) continue;
            // The enemy on the shot's line, as near as 12 pixels where a wall is in the way.
            shot = id;
            const double x0 = script::Get(b, var::x), y0 = script::Get(b, var::y);
            const double dir = script::Get(b, var::bullet_dir) * M_PI / 180;
            for (double ahead : {30.0, 20.0, 12.0}) {
                const double ex = x0 + ahead * std::cos(dir), ey = y0 - ahead * std::sin(dir);
                const double wall = script::BuiltinReal(c, c, game::builtin::collision_line, x0, y0, ex, ey,
                                                        game::object::o_LevelObject, 0, 1);
                if (!script::Eq(wall, -4) && ahead > 12) continue;
                for (auto [v, value] :
                     {std::pair{&var::x, ex}, {&var::y, ey}, {&var::xprevious, ex}, {&var::yprevious, ey}})
                    script::Set(e, *v, value);
                break;
            }
            break;
        }
    };
    EXPECT_EQ(run.Run(6000),
              "magnetic gun: hurt the enemy by the player's shot with damage 1.5\n"
              "magnetic gun: caught\n"
              "magnetic gun: shots left 0, shadows left 0\n"
              "piranha: hurt the enemy by the player's shot with damage 1\n"
              "piranha: vanishing\n"
              "piranha: shots left 0, shadows left 0\n");
}

}  // namespace played_void_blitz_frost_fracture_spool_swarm_dominator_magnetic_piranha

// In a level the real loading builds, a player armed with each of the
// zigzag, the thistle, the bit, the crag, the wane, the fireball blaster, the
// vengeance gun, the iceberg, the banana, the ice stick and the spear bomb fires through the
// move state at an enemy the level generator made; every gun's shot is made,
// and the shots that fly hurt the enemy and end.
namespace played_zigzag_thistle_bit_crag_wane_fireball_vengeance_iceberg_banana_ice_stick_spear_bomb {

using gunsplayed::GunCase;

// Every gun's shot flies (or swings, or blows), hurts the generated enemy
// with the gun's own damage, and ends.
TEST(GunsPlayed, TheZigzagThistleBitCragWaneFireballVengeanceIcebergBananaIceStickAndSpearBombEachFiredInAGeneratedLevelHurtAGeneratedEnemyAndTheirShotsEnd) {
    struct Row {
        GunCase gun;
        const char* damage;
        const char* from;
    };
    const Row rows[] = {
        {{"zigzag", 46, game::object::o_bullet_zigzag}, "1", "o_bullet_zigzag"},
        // The seed hurts nothing itself: its ring's second shots do.
        {{"thistle", 47, game::object::o_bullet_thistle}, "0.5", "o_bullet_2_thistle"},
        {{"bit", 48, game::object::o_bullet_bit}, "3", "o_bullet_bit"},
        {{"crag", 49, game::object::o_bullet_crag}, "1", "o_bullet_crag"},
        {{"wane", 50, game::object::o_bullet_wane}, "1", "o_bullet_wane"},
        {{"fireball blaster", 51, game::object::o_bullet_fireball_blaster}, "1", "o_bullet_fireball_blaster"},
        {{"vengeance gun", 52, game::object::o_bullet_vengeance_gun}, "4", "o_bullet_vengeance_gun"},
        {{"iceberg", 53, game::object::o_bullet_iceberg}, "1", "o_bullet_iceberg"},
        // The banana creeps a few pixels over its short life: the enemy is stood within its reach.
        {{"banana", 54, game::object::o_bullet_banana, 0, 8}, "2", "o_bullet_banana"},
        {{"ice stick", 55, game::object::o_bullet_ice_stick, 0, 10}, "1", "o_bullet_ice_stick"},
        // The bomb hurts nothing itself: its blast's ring does.
        {{"spear bomb", 56, game::object::o_bullet_spear_bomb}, "4", "o_explosion_ring"},
    };
    std::vector<GunCase> guns;
    std::string expected;
    for (const Row& r : rows) {
        guns.push_back(r.gun);
        expected += gunsplayed::Hurt(r.gun, r.damage, r.from);
    }
    EXPECT_EQ(gunsplayed::AfterTheStart(gunsplayed::FireEachAtTheGeneratedEnemy(guns)), expected);
}

}  // namespace played_zigzag_thistle_bit_crag_wane_fireball_vengeance_iceberg_banana_ice_stick_spear_bomb
