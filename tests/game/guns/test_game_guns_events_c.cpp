// The fifth gun family's 28 objects and their events: each made as its
// creator makes it, its events performed on it one by one; every event runs
// its one script (the effects the shared pause and animation-end scripts, the
// shadows the shared shadow draw, the ice stick's Destroy the melee swing's),
// none is a pre-create (each takes its parents' events), and no row of theirs
// is without code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/common/EventBindingSupport.h"

namespace bullets_family5_events {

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

TEST(BulletsFamily5Events, EachObjectsEventsRunTheirOneScript) {
    size_t functions = 0;
    const std::string expected = eventbinding::ExpectedLines(Bindings(), &functions);
    // Paused, so that no step ends its instance before its later events run.
    const auto paused = [](CInstance*) { script::SetGlobal(game::var::paused, 1); };
    EXPECT_EQ(eventbinding::RunAll(Bindings(), paused), expected);
    EXPECT_EQ(Bindings().size(), 28u);
    EXPECT_EQ(functions, 71u);
}

}  // namespace bullets_family5_events
