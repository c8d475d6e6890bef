// The fourth gun family in play: in a level the real loading builds, a player
// armed with each gun from the void to the piranha fires through the move
// state at an enemy the level generator made; every gun's shot is made, and
// the shots that fly hurt the enemy and end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/bullets_laser_to_golden_gun/GunsPlayedSupport.h"

namespace bullets_family4_played {

using gunsplayed::GunCase;

// Every hit comes from the player's own shot with the gun's damage.
TEST(BulletsFamily4Played, EachFlyingGunFiredInAGeneratedLevelHurtsAGeneratedEnemyAndItsShotsEnd) {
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
        {{"piranha", 45, game::object::o_bullet_piranha}, "1", "o_bullet_piranha"},
    };
    std::vector<GunCase> guns;
    std::string expected;
    for (const Row& r : rows) {
        guns.push_back(r.gun);
        expected += gunsplayed::Hurt(r.gun, r.damage, r.from);
    }
    EXPECT_EQ(gunsplayed::AfterTheStart(gunsplayed::FireEachAtTheGeneratedEnemy(guns)), expected);
}

// The dominator's beam is made by the shot and gone again within the gun's
// wait, whatever it hit.
TEST(BulletsFamily4Played, TheDominatorFiredInAGeneratedLevelMakesItsBeamAndTheBeamGoes) {
    namespace var = game::var;
    constexpr int32_t kBeam = game::object::o_bullet_dominator;
    loadingtest::LoadingRun run;
    run.level.players = 1;
    run.BuildLevelInGenerator();
    int32_t made = 0, started = -1;
    run.harness.WatchEvent(game::event::o_bullet_dominator_Create_0, [&](CInstance*, CInstance*) { ++made; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.generatorIds.empty() ? nullptr : bullettest::Find(run.generatorIds[0]);
        if (!p) return;
        if (started < 0) {
            if (!script::Eq(script::Get(c, var::state), runstatetest::kGameState) ||
                !script::Eq(script::GetGlobal(var::level_start), 1))
                return;
            started = frame;
            playerstatestest::Arm(p, 36);
        }
        script::Set(p, var::key_fire, frame == started + 1 ? 1 : 0);
        if (frame == started + 90) {
            run.harness.Report("beams made " + std::to_string(made) + ", left " +
                               std::to_string(gameharness::LiveInstances(kBeam).size()));
            run.harness.FinishAfterThisFrame();
        }
    };
    EXPECT_EQ(run.Run(6000), "beams made 1, left 0\n");
}

}  // namespace bullets_family4_played
