// The event rows of the enemy projectiles, their effects, shadows and ground
// marks: each event runs its one script for self and other. Objects whose events are written with their
// scripts keep them there.
#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/EnemyProjectilesCalls.h"
#include "game/common/GameScript.h"

// Connects GameMaker events to gameplay code: a row opens a script frame and makes one call with
// the self and other it was given, so behaviour is changed in the called function and not here. A
// function name is built from the object, the event and the event number. No state is kept in the
// rows; what a Create script stores on the instance is what the later Step, Alarm, Draw or
// animation end scripts of that object find there. Most calls go to enemy_projectiles, while
// effects::AnimationEnd serves the plain endings and combat::ShadowColor one shadow.
void tsl_Object_o_turnip_bullet_Create_0(CInstance* self, CInstance* other) {
    // The frame is not used again in the row, yet it needs a name: an unnamed temporary would be
    // destroyed at the end of its own statement, before the script is called, while this one lives
    // until the row returns. Because __func__ supplies the text, renaming the function also
    // changes the name the frame carries.
    script::Frame frame(__func__);
    enemy_projectiles::TurnipBulletCreate(self, other);
}

// A Step row runs once per game step for a live instance and makes no pause check of its own.
// Standing still during a pause is therefore the script's job, as PinkyBullet shows by returning
// early when HeldByPause is true.
void tsl_Object_o_turnip_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::TurnipBullet(self, other);
}

void tsl_Object_o_fake_penguin_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::FakePenguinBulletCreate(self, other);
}

void tsl_Object_o_fake_penguin_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::FakePenguinBullet(self, other);
}

void tsl_Object_o_crystal_snail_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::CrystalSnailBulletCreate(self, other);
}

void tsl_Object_o_crystal_snail_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::CrystalSnailBullet(self, other);
}

void tsl_Object_o_fat_fly_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::FatFlyPartCreate(self, other);
}

void tsl_Object_o_fat_fly_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::FatFlyPart(self, other);
}

void tsl_Object_o_zit_egg_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::ZitEggPartCreate(self, other);
}

void tsl_Object_o_zit_egg_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::ZitEggPart(self, other);
}

void tsl_Object_o_inv_frog_projectile_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::InvFrogProjectileCreate(self, other);
}

void tsl_Object_o_inv_frog_projectile_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::InvFrogProjectile(self, other);
}

// The explosion has a setup script of its own but shares its ending: this Create goes to
// enemy_projectiles and the animation end below to effects, so the two halves of its life are
// changed in different places.
void tsl_Object_o_inv_frog_projectile_explode_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::InvFrogProjectileExplodeCreate(self, other);
}

// Other_7 is GameMaker's Animation End event, raised when the image runs past the last frame of
// the sprite. It does not come while the animation stands still, and it comes again at each
// further wrap for as long as the instance lives, so the called code has to cope with a repeat
// unless it ends the instance the first time.
void tsl_Object_o_inv_frog_projectile_explode_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_inv_frog_projectile_explode_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::InvFrogProjectileExplodeWallCreate(self, other);
}

void tsl_Object_o_inv_frog_projectile_explode_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_inv_frog_feet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::InvFrogFeetCreate(self, other);
}

void tsl_Object_o_inv_frog_feet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::InvFrogFeet(self, other);
}

// GameMaker raises Alarm 0 when alarm[0] has counted down, and not again until something sets that
// alarm anew; the row does not rearm it. Alarms are handled before the Step event of the same game
// step, so what this script changes is already visible to InvFrogFeet in that step.
void tsl_Object_o_inv_frog_feet_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::InvFrogFeetAlarm0(self, other);
}

void tsl_Object_o_scarlet_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::ScarletBulletCreate(self, other);
}

void tsl_Object_o_scarlet_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::ScarletBullet(self, other);
}

// The egg has no Step row here: after Create, its rows are driven by the alarm and by the end of
// the animation, so the alarm time and the animation speed decide when its code runs.
void tsl_Object_o_spawner_egg_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SpawnerEggCreate(self, other);
}

void tsl_Object_o_spawner_egg_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SpawnerEggAlarm0(self, other);
}

// Unlike the plain effects, the egg ends through its own script, so a change to
// effects::AnimationEnd does not reach it.
void tsl_Object_o_spawner_egg_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SpawnerEggEnd(self, other);
}

void tsl_Object_o_worm_projectile_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::WormProjectilePartCreate(self, other);
}

void tsl_Object_o_worm_projectile_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::WormProjectilePart(self, other);
}

// A separate object from o_worm_projectile_part, with its own pair of scripts: a change to
// WormProjectilePart does not carry over to this one.
void tsl_Object_o_worm_projectile_puddle_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::WormProjectilePuddlePartCreate(self, other);
}

void tsl_Object_o_worm_projectile_puddle_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::WormProjectilePuddlePart(self, other);
}

void tsl_Object_o_worm_ground_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::WormGroundPartCreate(self, other);
}

void tsl_Object_o_worm_ground_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::WormGroundPart(self, other);
}

void tsl_Object_o_worm_explosion_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::WormExplosionPartCreate(self, other);
}

void tsl_Object_o_worm_explosion_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::WormExplosionPart(self, other);
}

void tsl_Object_o_jut_explosion_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::JutExplosionPartCreate(self, other);
}

void tsl_Object_o_jut_explosion_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::JutExplosionPart(self, other);
}

void tsl_Object_o_puffus_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::PuffusBulletCreate(self, other);
}

void tsl_Object_o_puffus_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::PuffusBullet(self, other);
}

void tsl_Object_o_puffus_bubble_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::PuffusBubbleCreate(self, other);
}

void tsl_Object_o_puffus_bubble_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::PuffusBubble(self, other);
}

void tsl_Object_o_foofoo_target_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::FoofooTargetCreate(self, other);
}

void tsl_Object_o_foofoo_target_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::FoofooTarget(self, other);
}

void tsl_Object_o_spur_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SpurBulletCreate(self, other);
}

void tsl_Object_o_spur_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SpurBullet(self, other);
}

// The row is spelled dirt after its object and the script Drit after its declaration, so a search
// for one spelling misses the other. Renaming the script means changing both calls here together
// with the declaration.
void tsl_Object_o_snapper_dirt_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SnapperDritPartCreate(self, other);
}

void tsl_Object_o_snapper_dirt_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SnapperDritPart(self, other);
}

void tsl_Object_o_snapper_body_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SnapperBodyPartCreate(self, other);
}

void tsl_Object_o_snapper_body_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SnapperBodyPart(self, other);
}

void tsl_Object_o_snapper_drop_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SnapperDropCreate(self, other);
}

void tsl_Object_o_snapper_drop_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SnapperDrop(self, other);
}

void tsl_Object_o_pin_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::PinPartCreate(self, other);
}

void tsl_Object_o_pin_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::PinPart(self, other);
}

void tsl_Object_o_dart_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::DartBulletCreate(self, other);
}

void tsl_Object_o_dart_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::DartBullet(self, other);
}

// Has to come before the first Step: it creates the shadow and stores its id, which the throw, the
// flight and the blast then use. GameMaker finishes Create before instance creation returns, so a
// thrower can set owner, dir and damage afterwards without being overwritten. Damage and knockoff
// start at 0, and a blast passes on whatever is stored by then.
void tsl_Object_o_pinky_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::PinkyBulletCreate(self, other);
}

// The first unpaused call aims and shows the bullet without moving it. After that, at a dt of 1,
// it covers 3 a step in parts, testing contacts after each part. Once the distance is above 90
// (0.9 of 100) the speed goes 3, 2.85, 2.7075 and so on; if the distance stays above 90, 53 such
// cuts bring it to about 0.198, and the next call finds it at or below 0.2, stops the bullet and
// lights the fuse.
void tsl_Object_o_pinky_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    // The script may destroy the instance. After a blast it leaves the part loop but still runs
    // its slowdown on self, which is why the slowdown asks whether the shadow exists before
    // writing to it. The row itself touches neither pointer after the call.
    enemy_projectiles::PinkyBullet(self, other);
}

// Closes the fuse: stopping sets delta_image_speed to 0.2 from frame 1, and this script sets it
// back to 0, holds frame 6 and raises end_tick. The blast does not happen here. The flag is read
// inside the flight's part loop, so a step with no parts would leave it waiting.
void tsl_Object_o_pinky_bullet_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::PinkyBulletEnd(self, other);
}

void tsl_Object_o_muck_fly_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::MuckFlyPartCreate(self, other);
}

void tsl_Object_o_muck_fly_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::MuckFlyPart(self, other);
}

// Nothing but the object name ties a Create row to its Step row. A field the Step script reads has
// to be set by the Create script of the same object or by whoever creates the instance.
void tsl_Object_o_rat_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::RatBulletCreate(self, other);
}

void tsl_Object_o_rat_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::RatBullet(self, other);
}

void tsl_Object_o_spark_slug_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SparkSlugBulletCreate(self, other);
}

void tsl_Object_o_spark_slug_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SparkSlugBullet(self, other);
}

void tsl_Object_o_snowball_spider_bullet_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SnowballSpiderBulletCreate(self, other);
}

void tsl_Object_o_snowball_spider_bullet_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::SnowballSpiderBullet(self, other);
}

void tsl_Object_o_hoax_tongue_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::HoaxTongueCreate(self, other);
}

// A Draw event replaces GameMaker's default drawing, so the tongue's sprite appears only if this
// script draws it. The event is also skipped while the instance is invisible, so other work placed
// in it would stop then too.
void tsl_Object_o_hoax_tongue_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::HoaxTongueDraw(self, other);
}

void tsl_Object_o_stack_hit_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::StackHitCreate(self, other);
}

void tsl_Object_o_stack_hit_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::StackHit(self, other);
}

void tsl_Object_o_stack_ground_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::StackGroundPartCreate(self, other);
}

void tsl_Object_o_stack_ground_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::StackGroundPart(self, other);
}

void tsl_Object_o_peep_laser_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::PeepLaserCreate(self, other);
}

void tsl_Object_o_peep_laser_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::PeepLaser(self, other);
}

// Draw comes after Step within a frame, so the beam is drawn from the values PeepLaser has just
// left on the instance.
void tsl_Object_o_peep_laser_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::PeepLaserDraw(self, other);
}

void tsl_Object_o_moss_projectile_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::MossProjectileCreate(self, other);
}

void tsl_Object_o_moss_projectile_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::MossProjectile(self, other);
}

void tsl_Object_o_ravel_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::RavelPartCreate(self, other);
}

void tsl_Object_o_ravel_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::RavelPart(self, other);
}

// From here to o_moss_projectile_wall the rows differ just in their object. They share
// effects::AnimationEnd with the two inv_frog_projectile_explode objects, so a change there
// reaches all of them; an object that needs another ending gets its own script, as the spawner egg
// does.
void tsl_Object_o_turnip_bullet_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_fake_penguin_bullet_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_crystal_snail_bullet_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_scarlet_bullet_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_puffus_bullet_hit_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_puffus_bullet_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_spur_bullet_hit_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_dart_bullet_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_lump_splash_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_rat_bullet_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_rat_bullet_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_spark_slug_bullet_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_snowball_spider_bullet_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_stack_hit_fx_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_moss_projectile_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

// Having its own Draw event, this shadow gets no default drawing and depends on ShadowColor for
// its picture. The pinky bullet's shadow is a different object and is not affected by this row.
void tsl_Object_o_spawner_egg_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}
