// The guns' objects and their events, in three tables; first the 36 of the
// azure, the nail gun, the zip, the ice gun, the plasma gun, the swift, the
// drizzler, the toaster, the harpoon, the snowball cannon and the four melee
// swings. Each is made as its creator makes it, its events performed on it one by one; every event runs
// its one script (the effects the shared pause and animation-end scripts),
// none is a pre-create (each takes its parents' events), and no row of theirs
// is without code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/common/EventBindingSupport.h"

namespace events_azure_nail_zip_ice_plasma_swift_drizzler_toaster_harpoon_snowball_swings {

using eventbinding::Binding;

const std::vector<Binding>& Bindings() {
    static const std::vector<Binding> bindings = {
        {"o_bullet_azure", {{"Create_0", "BulletAzureCreate"}, {"Step_0", "BulletAzure"}}},
        {"o_bullet_azure_reduce", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_azure_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_azure_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_nail_gun", {{"Create_0", "BulletNailGunCreate"}, {"Step_0", "BulletNailGun"}}},
        {"o_bullet_nail_gun_shadow", {{"Draw_0", "ShadowColor"}}},
        {"o_bullet_nail_gun_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_nail_gun_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_zip", {{"Create_0", "BulletZipCreate"}, {"Step_0", "BulletZip"}}},
        {"o_bullet_zip_bounce", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_zip_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_zip_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_ice_gun", {{"Create_0", "BulletIceGunCreate"}, {"Step_0", "BulletIceGun"}}},
        {"o_bullet_ice_gun_particle", {{"Create_0", "BulletIceGunParticleCreate"}, {"Step_0", "BulletIceGunParticle"}}},
        {"o_bullet_plasma_gun", {{"Create_0", "BulletPlasmaGunCreate"}, {"Step_0", "BulletPlasmaGun"}}},
        {"o_bullet_plasma_gun_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_plasma_gun_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_plasma_gun_particle", {{"Create_0", "BulletPlasmaGunParticleCreate"}, {"Step_0", "BulletPlasmaGunParticle"}}},
        {"o_bullet_swift", {{"Create_0", "BulletSwiftCreate"}, {"Step_0", "BulletSwift"}}},
        {"o_bullet_swift_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_swift_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_drizzler", {{"Create_0", "BulletDrizzlerCreate"}, {"Destroy_0", "BulletDrizzlerDestroy"}, {"Step_0", "BulletDrizzler"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_toaster", {{"Create_0", "BulletToasterCreate"}, {"Step_0", "BulletToaster"}}},
        {"o_bullet_toaster_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_toaster_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_harpoon", {{"Create_0", "BulletHarpoonCreate"}, {"Step_0", "BulletHarpoon"}, {"Step_2", "BulletHarpoonStepEnd"}, {"Draw_0", "BulletHarpoonDraw"}}},
        {"o_bullet_harpoon_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_harpoon_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_snowball_cannon", {{"Create_0", "BulletSnowballCannonCreate"}, {"Step_0", "BulletSnowballCannon"}}},
        {"o_bullet_snowball_cannon_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_snowball_cannon_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_snowball_cannon_part", {{"Create_0", "SnowballCannonPartCreate"}, {"Step_0", "SnowballCannonPart"}}},
        {"o_bullet_crowbar", {{"Create_0", "BulletMeleeCreate"}, {"Destroy_0", "BulletMeleeDestroy"}, {"Step_0", "BulletMelee"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_pickaxe", {{"Create_0", "BulletMeleeCreate"}, {"Destroy_0", "BulletMeleeDestroy"}, {"Step_0", "BulletMelee"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_chain", {{"Create_0", "BulletMeleeCreate"}, {"Destroy_0", "BulletMeleeDestroy"}, {"Step_0", "BulletMelee"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_mace", {{"Create_0", "BulletMeleeCreate"}, {"Destroy_0", "BulletMeleeDestroy"}, {"Step_0", "BulletMelee"}, {"Other_7", "AnimationEnd"}}},
    };
    return bindings;
}

TEST(GunsEvents, TheAzureNailZipIcePlasmaSwiftDrizzlerToasterHarpoonSnowballAndSwingObjectsEventsRunTheirOneScript) {
    size_t functions = 0;
    const std::string expected = eventbinding::ExpectedLines(Bindings(), &functions);
    EXPECT_EQ(eventbinding::RunAll(Bindings(), [](CInstance*) {}), expected);
    EXPECT_EQ(Bindings().size(), 36u);
    EXPECT_EQ(functions, 101u);
}

}  // namespace events_azure_nail_zip_ice_plasma_swift_drizzler_toaster_harpoon_snowball_swings

// The 29 objects of the dominator, the frost guns, the fracture gun, the
// spool, the swarm gun, the void, the blitz, the magnetic gun and the
// piranha, and their events: each made as its
// creator makes it, its events performed on it one by one; every event runs
// its one script (the effects the shared pause and animation-end scripts, the
// shadow the shared shadow draw), none is a pre-create (each takes its
// parents' events), and no row of theirs is without code.
namespace events_dominator_frost_fracture_spool_swarm_void_blitz_magnetic_piranha {

using eventbinding::Binding;

const std::vector<Binding>& Bindings() {
    static const std::vector<Binding> bindings = {
        {"o_bullet_dominator", {{"Create_0", "BulletDominatorCreate"}, {"Destroy_0", "BulletDominatorDestroy"}, {"Step_0", "BulletDominator"}}},
        {"o_bullet_daminator_beginning", {{"Create_0", "BulletDominatorEndsCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "BulletDominatorEndsAnimEnd"}}},
        {"o_bullet_daminator_end", {{"Create_0", "BulletDominatorEndsCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "BulletDominatorEndsAnimEnd"}}},
        {"o_bullet_dominator_part", {{"Create_0", "BulletDominatorPartCreate"}, {"Step_0", "BulletDominatorPart"}, {"Draw_0", "BulletDominatorPartDraw"}}},
        {"o_bullet_frostbite", {{"Create_0", "BulletFrostbiteCreate"}, {"Step_0", "BulletFrostbite"}}},
        {"o_bullet_icy", {{"Create_0", "BulletIcyCreate"}, {"Step_0", "BulletIcy"}}},
        {"o_bullet_icy_bounce", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_polar_mg", {{"Create_0", "BulletPolarMGCreate"}, {"Step_0", "BulletPolarMG"}}},
        {"o_bullet_fracture_gun", {{"Create_0", "BulletFractureGunCreate"}, {"Step_0", "BulletFractureGun"}}},
        {"o_bullet_fracture_gun_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_fracture_gun_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_spool", {{"Create_0", "BulletSpoolCreate"}, {"Step_0", "BulletSpool"}, {"Alarm_0", "BulletSpoolAlarm0"}, {"Other_7", "BulletSpoolAnimEnd"}}},
        {"o_bullet_spool_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_spool_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_swarm_gun", {{"Create_0", "BulletSwarmGunCreate"}, {"Step_0", "BulletSwarmGun"}}},
        {"o_bullet_swarm_gun_hit", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_void", {{"Create_0", "BulletVoidCreate"}, {"Step_0", "BulletVoid"}}},
        {"o_bullet_void_part", {{"Create_0", "BulletVoidPartCreate"}, {"Step_0", "BulletVoidPart"}}},
        {"o_bullet_void_bounce", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_void_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_blitz", {{"Create_0", "BulletBlitzCreate"}, {"Step_0", "BulletBlitz"}}},
        {"o_bullet_blitz_part", {{"Create_0", "BulletBlitzPartCreate"}, {"Step_0", "BulletBlitzPart"}}},
        {"o_bullet_blitz_split", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_blitz_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_blitz_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_magnetic_gun", {{"Create_0", "BulletMagneticGunCreate"}, {"Destroy_0", "BulletMagneticGunDestroy"}, {"Step_0", "BulletMagneticGun"}}},
        {"o_bullet_magnetic_gun_part", {{"Create_0", "BulletMagneticGunPartCreate"}, {"Step_0", "BulletMagneticGunPart"}}},
        {"o_bullet_piranha", {{"Create_0", "BulletPiranhaCreate"}, {"Destroy_0", "BulletPiranhaDestroy"}, {"Step_0", "BulletPiranha"}, {"Alarm_0", "BulletPiranhaAlarm0"}, {"Other_7", "BulletPiranhaEnd"}}},
        {"o_bullet_piranha_shadow", {{"Draw_0", "ShadowColor"}}},
    };
    return bindings;
}

TEST(GunsEvents, TheDominatorFrostFractureSpoolSwarmVoidBlitzMagneticAndPiranhaObjectsEventsRunTheirOneScript) {
    size_t functions = 0;
    const std::string expected = eventbinding::ExpectedLines(Bindings(), &functions);
    // Paused, so that no step ends its instance before its later events run.
    const auto paused = [](CInstance*) { script::SetGlobal(game::var::paused, 1); };
    EXPECT_EQ(eventbinding::RunAll(Bindings(), paused), expected);
    EXPECT_EQ(Bindings().size(), 29u);
    EXPECT_EQ(functions, 78u);
}

// The beam's flares play once and stay on their last frame, where an effect
// of these guns goes at its animation's end; a pause in between holds both
// where they are (their speed put aside, 0 meanwhile), and they go on at
// their makers' speeds afterwards.
TEST(GunsEvents, TheDominatorsFlaresHoldTheirLastFrameWhereAnEffectGoes) {
    namespace var = game::var;
    runstatetest::LevelRun run;
    const int32_t kinds[] = {game::object::o_bullet_daminator_beginning, game::object::o_bullet_daminator_end,
                             game::object::o_bullet_icy_bounce};
    std::vector<double> ids;
    int32_t made = -1;
    run.setUp = [&](int32_t frame, CInstance* c) {
        made = frame;
        for (int32_t kind : kinds)
            ids.push_back(eventbinding::Call(c, "instance_create_depth", {240, 150, 0, double(kind)}));
        script::SetOf(int32_t(ids[2]), var::delta_image_speed, 0.25);  // as the icy shot sets its bounce's
    };
    const auto state = [&] {
        std::string line;
        for (double id : ids) {
            CInstance* i = gametest::Live(id);
            line += i ? " " + std::to_string(int32_t(script::Get(i, var::image_index))) + "@" +
                            std::to_string(script::Get(i, var::delta_image_speed)).substr(0, 4)
                      : " gone";
        }
        return line;
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (made < 0) return;
        if (frame == made + 8) {
            run.harness.Report("paused at" + state());
            script::SetGlobal(var::paused, 1);
        } else if (frame == made + 40) {
            run.harness.Report("still at" + state());
            script::SetGlobal(var::paused, 0);
        } else if (frame == made + 44) {
            run.harness.Report("going on at" + state());
        } else if (frame == made + 90) {
            run.harness.Report("at last" + state());
            run.harness.FinishAfterThisFrame();
        }
    };
    EXPECT_EQ(run.Run(200),
              "paused at 2@0.20 2@0.20 3@0.25\n"
              "still at 2@0.00 2@0.00 3@0.00\n"
              "going on at 3@0.20 3@0.20 gone\n"
              "at last 4@0.00 4@0.00 gone\n");
}

}  // namespace events_dominator_frost_fracture_spool_swarm_void_blitz_magnetic_piranha

// The 28 objects of the zigzag, the thistle, the bit, the crag, the wane, the
// fireball blaster, the vengeance gun, the iceberg, the banana, the ice stick
// and the spear bomb, and their events: each made as its
// creator makes it, its events performed on it one by one; every event runs
// its one script (the effects the shared pause and animation-end scripts, the
// shadows the shared shadow draw, the ice stick's Destroy the melee swing's),
// none is a pre-create (each takes its parents' events), and no row of theirs
// is without code.
namespace events_zigzag_thistle_bit_crag_wane_fireball_vengeance_iceberg_banana_ice_stick_spear_bomb {

using eventbinding::Binding;

const std::vector<Binding>& Bindings() {
    static const std::vector<Binding> bindings = {
        {"o_bullet_zigzag", {{"Create_0", "BulletZigZagCreate"}, {"Step_0", "BulletZigZag"}}},
        {"o_bullet_zigzag_part", {{"Create_0", "BulletZigZagPartCreate"}, {"Step_0", "BulletZigZagPart"}}},
        {"o_bullet_zigzag_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_zigzag_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_thistle", {{"Create_0", "BulletThistleCreate"}, {"Step_0", "BulletThistle"}}},
        {"o_bullet_thistle_shadow", {{"Draw_0", "ShadowColor"}}},
        {"o_bullet_2_thistle", {{"Create_0", "Bullet2ThistleCreate"}, {"Step_0", "Bullet2Thistle"}}},
        {"o_bullet_bit", {{"Create_0", "BulletBitCreate"}, {"Step_0", "BulletBit"}}},
        {"o_bullet_bit_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_bit_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_crag", {{"Create_0", "BulletCragCreate"}, {"Step_0", "BulletCrag"}, {"Destroy_0", "BulletCragDestroy"}}},
        {"o_bullet_crag_shadow", {{"Draw_0", "ShadowColor"}}},
        {"o_crag_part", {{"Create_0", "CragPartCreate"}, {"Step_0", "CragPart"}}},
        {"o_bullet_wane", {{"Create_0", "BulletWaneCreate"}, {"Step_0", "BulletWane"}}},
        {"o_bullet_wane_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_wane_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_fireball_blaster", {{"Create_0", "BulletFireballBlasterCreate"}, {"Step_0", "BulletFireballBlaster"}}},
        {"o_bullet_vengeance_gun", {{"Create_0", "BulletVengeanceGunCreate"}, {"Step_0", "BulletVengeanceGun"}}},
        {"o_bullet_vengeance_gun_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_vengeance_gun_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_vengeance_gun_back_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_vengeance_gun_back_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_iceberg", {{"Create_0", "BulletIcebergCreate"}, {"Step_0", "BulletIceberg"}}},
        {"o_bullet_iceberg_radius", {{"Create_0", "BulletIcebergRadiusCreate"}, {"Step_0", "BulletIcebergRadius"}, {"Draw_0", "BulletIcebergRadiusDraw"}, {"Other_7", "BulletIcebergRadiusEnd"}}},
        {"o_bullet_banana", {{"Create_0", "BulletBananaCreate"}, {"Step_0", "BulletBanana"}, {"Destroy_0", "BulletBananaDestroy"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_ice_stick", {{"Create_0", "BulletIceStickCreate"}, {"Step_0", "BulletIceStick"}, {"Destroy_0", "BulletMeleeDestroy"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_spear_bomb", {{"Create_0", "BulletSpearBombCreate"}, {"Step_0", "BulletSpearBomb"}, {"Other_7", "BulletSpearBombEnd"}}},
        {"o_bullet_spear_bomb_shadow", {{"Draw_0", "ShadowColor"}}},
    };
    return bindings;
}

TEST(GunsEvents, TheZigzagThistleBitCragWaneFireballVengeanceIcebergBananaIceStickAndSpearBombObjectsEventsRunTheirOneScript) {
    size_t functions = 0;
    const std::string expected = eventbinding::ExpectedLines(Bindings(), &functions);
    // Paused, so that no step ends its instance before its later events run.
    const auto paused = [](CInstance*) { script::SetGlobal(game::var::paused, 1); };
    EXPECT_EQ(eventbinding::RunAll(Bindings(), paused), expected);
    EXPECT_EQ(Bindings().size(), 28u);
    EXPECT_EQ(functions, 71u);
}

}  // namespace events_zigzag_thistle_bit_crag_wane_fireball_vengeance_iceberg_banana_ice_stick_spear_bomb
