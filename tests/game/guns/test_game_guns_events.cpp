// The third gun family's 36 objects and their events: each made as its
// creator makes it, its events performed on it one by one; every event runs
// its one script (the effects the shared pause and animation-end scripts),
// none is a pre-create (each takes its parents' events), and no row of theirs
// is without code.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/common/EventBindingSupport.h"

namespace bullets_family3_events {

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

TEST(BulletsFamily3Events, EachObjectsEventsRunTheirOneScript) {
    size_t functions = 0;
    const std::string expected = eventbinding::ExpectedLines(Bindings(), &functions);
    EXPECT_EQ(eventbinding::RunAll(Bindings(), [](CInstance*) {}), expected);
    EXPECT_EQ(Bindings().size(), 36u);
    EXPECT_EQ(functions, 101u);
}

}  // namespace bullets_family3_events
