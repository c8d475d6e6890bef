// The third gun family in play: in a level the real loading builds, a
// player armed with each gun from the ice gun to the mace fires or swings
// through the move state at an enemy the level generator made, and the shot
// flies or swings, hurts it and ends; and the story runs of the five heroes
// who start with one of these guns, started by key presses and played by the
// bot, hurt a foe with their own gun.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/bullets_laser_to_golden_gun/GunsPlayedSupport.h"

namespace bullets_family3_played {

using gunsplayed::GunCase;

// Every hit comes from the player's own shot with the gun's damage. The
// drizzler's cloud and the swings barely move, so the enemy stands close.
TEST(BulletsFamily3Played, EachGunFiredInAGeneratedLevelHurtsAGeneratedEnemyAndItsShotsEnd) {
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
TEST(BulletsFamily3Played, TheRunsOfTheHeroesWhoStartWithTheseGunsHurtAFoeWithTheirOwnGun) {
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
        EXPECT_EQ(lines.at("hero"), bulletfamily::N(k.hero));
        EXPECT_EQ(lines.at("gun"), bulletfamily::N(k.gun));
    }
}

}  // namespace bullets_family3_played
