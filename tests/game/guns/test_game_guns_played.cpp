// The second gun family in play: in a level the real loading builds, a
// player armed with each of the teeny-tiny laser, the rocket launcher, the
// poison gun, the knife arbalest, the grenade launcher and the golden gun
// fires through the move state at an enemy the level generator made, and
// the shot flies, hurts it and ends; and a parrot's story run, started by
// key presses and played by the bot, hurts a foe with the parrot's laser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/bullets_laser_to_golden_gun/GunsPlayedSupport.h"

namespace bullets_family2_played {

using gunsplayed::GunCase;

// Every hit comes from the player's own shot (or its blast) with the gun's
// damage (the golden gun's with a coin: six times its 1).
TEST(BulletsFamily2Played, EachGunFiredInAGeneratedLevelHurtsAGeneratedEnemyAndItsShotsEnd) {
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
TEST(BulletsFamily2Played, AParrotsRunStartedByKeyPressesHurtsAFoeWithItsLaser) {
    constexpr double kParrot = 4;
    const auto lines = gunsplayed::HeroRunHurtsAFoe(kParrot, "o_bullet_teeny_tiny_laser");
    ASSERT_TRUE(lines.count("foe hurt by"));
    EXPECT_EQ(lines.at("hero"), "4");
    EXPECT_EQ(lines.at("gun"), "23");
}

}  // namespace bullets_family2_played
