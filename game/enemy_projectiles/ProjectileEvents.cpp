// The event rows of the enemy projectiles, their effects, shadows and ground
// marks: each event runs its one script for self and other. Objects whose events are written with their
// scripts keep them there.
#include "game/CombatCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_turnip_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::TurnipBulletCreate);
}

void tsl_Object_o_turnip_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::TurnipBullet);
}

void tsl_Object_o_fake_penguin_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::FakePenguinBulletCreate);
}

void tsl_Object_o_fake_penguin_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::FakePenguinBullet);
}

void tsl_Object_o_crystal_snail_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::CrystalSnailBulletCreate);
}

void tsl_Object_o_crystal_snail_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::CrystalSnailBullet);
}

void tsl_Object_o_fat_fly_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::FatFlyPartCreate);
}

void tsl_Object_o_fat_fly_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::FatFlyPart);
}

void tsl_Object_o_zit_egg_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ZitEggPartCreate);
}

void tsl_Object_o_zit_egg_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ZitEggPart);
}

void tsl_Object_o_inv_frog_projectile_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::InvFrogProjectileCreate);
}

void tsl_Object_o_inv_frog_projectile_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::InvFrogProjectile);
}

void tsl_Object_o_inv_frog_projectile_explode_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::InvFrogProjectileExplodeCreate);
}

void tsl_Object_o_inv_frog_projectile_explode_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_inv_frog_projectile_explode_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::InvFrogProjectileExplodeWallCreate);
}

void tsl_Object_o_inv_frog_projectile_explode_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_inv_frog_feet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::InvFrogFeetCreate);
}

void tsl_Object_o_inv_frog_feet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::InvFrogFeet);
}

void tsl_Object_o_inv_frog_feet_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::InvFrogFeetAlarm0);
}

void tsl_Object_o_scarlet_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ScarletBulletCreate);
}

void tsl_Object_o_scarlet_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ScarletBullet);
}

void tsl_Object_o_spawner_egg_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SpawnerEggCreate);
}

void tsl_Object_o_spawner_egg_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SpawnerEggAlarm0);
}

void tsl_Object_o_spawner_egg_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SpawnerEggEnd);
}

void tsl_Object_o_worm_projectile_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::WormProjectilePartCreate);
}

void tsl_Object_o_worm_projectile_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::WormProjectilePart);
}

void tsl_Object_o_worm_projectile_puddle_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::WormProjectilePuddlePartCreate);
}

void tsl_Object_o_worm_projectile_puddle_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::WormProjectilePuddlePart);
}

void tsl_Object_o_worm_ground_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::WormGroundPartCreate);
}

void tsl_Object_o_worm_ground_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::WormGroundPart);
}

void tsl_Object_o_worm_explosion_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::WormExplosionPartCreate);
}

void tsl_Object_o_worm_explosion_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::WormExplosionPart);
}

void tsl_Object_o_jut_explosion_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::JutExplosionPartCreate);
}

void tsl_Object_o_jut_explosion_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::JutExplosionPart);
}

void tsl_Object_o_puffus_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PuffusBulletCreate);
}

void tsl_Object_o_puffus_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PuffusBullet);
}

void tsl_Object_o_puffus_bubble_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PuffusBubbleCreate);
}

void tsl_Object_o_puffus_bubble_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PuffusBubble);
}

void tsl_Object_o_foofoo_target_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::FoofooTargetCreate);
}

void tsl_Object_o_foofoo_target_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::FoofooTarget);
}

void tsl_Object_o_spur_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SpurBulletCreate);
}

void tsl_Object_o_spur_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SpurBullet);
}

void tsl_Object_o_snapper_dirt_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SnapperDritPartCreate);
}

void tsl_Object_o_snapper_dirt_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SnapperDritPart);
}

void tsl_Object_o_snapper_body_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SnapperBodyPartCreate);
}

void tsl_Object_o_snapper_body_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SnapperBodyPart);
}

void tsl_Object_o_snapper_drop_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SnapperDropCreate);
}

void tsl_Object_o_snapper_drop_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SnapperDrop);
}

void tsl_Object_o_pin_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PinPartCreate);
}

void tsl_Object_o_pin_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PinPart);
}

void tsl_Object_o_dart_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DartBulletCreate);
}

void tsl_Object_o_dart_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DartBullet);
}

void tsl_Object_o_pinky_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PinkyBulletCreate);
}

void tsl_Object_o_pinky_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PinkyBullet);
}

void tsl_Object_o_pinky_bullet_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PinkyBulletEnd);
}

void tsl_Object_o_muck_fly_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::MuckFlyPartCreate);
}

void tsl_Object_o_muck_fly_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::MuckFlyPart);
}

void tsl_Object_o_rat_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RatBulletCreate);
}

void tsl_Object_o_rat_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RatBullet);
}

void tsl_Object_o_spark_slug_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SparkSlugBulletCreate);
}

void tsl_Object_o_spark_slug_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SparkSlugBullet);
}

void tsl_Object_o_snowball_spider_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SnowballSpiderBulletCreate);
}

void tsl_Object_o_snowball_spider_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SnowballSpiderBullet);
}

void tsl_Object_o_hoax_tongue_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::HoaxTongueCreate);
}

void tsl_Object_o_hoax_tongue_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::HoaxTongueDraw);
}

void tsl_Object_o_stack_hit_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::StackHitCreate);
}

void tsl_Object_o_stack_hit_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::StackHit);
}

void tsl_Object_o_stack_ground_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::StackGroundPartCreate);
}

void tsl_Object_o_stack_ground_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::StackGroundPart);
}

void tsl_Object_o_peep_laser_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PeepLaserCreate);
}

void tsl_Object_o_peep_laser_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PeepLaser);
}

void tsl_Object_o_peep_laser_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PeepLaserDraw);
}

void tsl_Object_o_moss_projectile_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::MossProjectileCreate);
}

void tsl_Object_o_moss_projectile_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::MossProjectile);
}

void tsl_Object_o_ravel_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RavelPartCreate);
}

void tsl_Object_o_ravel_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RavelPart);
}

void tsl_Object_o_turnip_bullet_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_fake_penguin_bullet_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_crystal_snail_bullet_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_scarlet_bullet_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_puffus_bullet_hit_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_puffus_bullet_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_spur_bullet_hit_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_dart_bullet_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_lump_splash_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_rat_bullet_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_rat_bullet_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_spark_slug_bullet_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_snowball_spider_bullet_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_stack_hit_fx_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_moss_projectile_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_spawner_egg_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}
