// The fifth gun family in play: in a level the real loading builds, a player
// armed with each gun from the zigzag to the spear bomb fires through the
// move state at an enemy the level generator made; every gun's shot is made,
// and the shots that fly hurt the enemy and end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/bullets_laser_to_golden_gun/GunsPlayedSupport.h"

namespace bullets_family5_played {

using gunsplayed::GunCase;

// Every gun's shot flies (or swings, or blows), hurts the generated enemy
// with the gun's own damage, and ends.
TEST(BulletsFamily5Played, EachGunFiredInAGeneratedLevelHurtsAGeneratedEnemyAndItsShotsEnd) {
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

}  // namespace bullets_family5_played
