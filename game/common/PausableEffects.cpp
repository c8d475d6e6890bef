// The Create and Step rows of the pausable effects and decor that have no
// set-up or step of their own: each calls the shared pause script for self
// and other. Objects with a Create (or Step) of their own keep it elsewhere.
#include "game/CommonCalls.h"
#include "game/common/GameScript.h"

// Effects whose Create and Step are both the shared ones.
void tsl_Object_o_ability_bomb_Create_0(CInstance* self, CInstance* other) {
    // __func__ is the function's own bare name, here "tsl_Object_o_ability_bomb_Create_0", so a
    // copied row names itself correctly once its signature is changed. The array behind it is
    // static and stays valid for the whole run. The frame must be a named local made before the
    // call: it then lives to the closing brace and spans the call, while an unnamed temporary
    // would be gone at the end of its own statement.
    script::Frame frame(__func__);
    // Both arguments have the same type, so swapping them would still compile; self must stay
    // first. The call carries no alarm count, unlike script::StartPausable, so an object that
    // counts down delta alarms of its own needs a Create written with that helper instead of a row
    // like this.
    common::PauseCreate(self, other);
}
void tsl_Object_o_ability_bomb_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    // Nothing follows the call and no result of it is looked at, so there is no work here to skip
    // while the game is paused. A statement added below it would run in a paused game too. A step
    // with work of its own should start with script::HeldByPause and return when that gives true.
    common::PauseStep(self, other);
}
// The rows differ in nothing but the function's name, and so in the name the frame gets. A change
// to PauseCreate or PauseStep therefore reaches all the objects here at once, while a change meant
// for one object belongs in a Create or Step of its own.
void tsl_Object_o_black_matter_fake_penguin_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_black_matter_fake_penguin_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_black_matter_gun_bullet2_explosion_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_black_matter_gun_bullet2_explosion_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_black_matter_turnip_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_black_matter_turnip_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
// These functions have external linkage, so each name may be defined once in the whole program.
// When an object gets a Create or Step of its own elsewhere, its row here has to go in the same
// change, or the link fails on two definitions.
void tsl_Object_o_bullet_blaster_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_bullet_blaster_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_bullet_golden_gun_hit_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_bullet_golden_gun_hit_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
// The ground and wall effects of one bullet are separate objects with separate rows. Neither row
// tests which surface was hit, so whatever sets the two apart does not come from these functions,
// and giving one of them its own step leaves the other on the shared one.
void tsl_Object_o_bullet_knife_arbalest_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_bullet_knife_arbalest_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_bullet_knife_arbalest_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_bullet_knife_arbalest_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_bullet_pistol_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_bullet_pistol_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_bullet_pistol_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_bullet_pistol_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_bullet_teeny_tiny_laser_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_bullet_teeny_tiny_laser_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_bullet_teeny_tiny_laser_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_bullet_teeny_tiny_laser_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_crystal_snail_bullet_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_crystal_snail_bullet_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_dart_bullet_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_dart_bullet_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_dungeon_boss_splash_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_dungeon_boss_splash_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
// No state is kept in the row itself: there is no static or global here, so any number of
// instances can run it one after another, each known only by the self it is called with.
void tsl_Object_o_duplicate_enemy_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_duplicate_enemy_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_fake_penguin_bullet_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_fake_penguin_bullet_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_graveyard_boss_bump_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_graveyard_boss_bump_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
// The frame gets the name exactly as it is spelled here, "spash" included. Changing the spelling
// changes both the function's symbol and the frame's text, so whatever refers to either has to
// change with it.
void tsl_Object_o_graveyard_boss_spash_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_graveyard_boss_spash_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_jut_explosion_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_jut_explosion_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_lump_splash_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_lump_splash_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_moss_projectile_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_moss_projectile_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_player_hit_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_player_hit_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_puffus_bullet_hit_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_puffus_bullet_hit_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
// This is a different object from o_puffus_bullet_hit, whose name is the start of this one. A
// search or replace on the shorter name also matches these two rows.
void tsl_Object_o_puffus_bullet_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_puffus_bullet_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_railgun_explosion_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_railgun_explosion_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_rat_bullet_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_rat_bullet_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_rat_bullet_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_rat_bullet_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_redforest_boss_ashes_smoke_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_redforest_boss_ashes_smoke_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_rift_boss_ground_hit_back_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_rift_boss_ground_hit_back_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_rift_boss_ground_hit_front_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_rift_boss_ground_hit_front_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_rift_boss_projectile_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_rift_boss_projectile_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_run_dust_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_run_dust_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_scarlet_bullet_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_scarlet_bullet_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_snowball_spider_bullet_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_snowball_spider_bullet_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
// The name o_spark also begins o_spark_slug_bullet_hit_wall below; the two share no code but the
// pause scripts, so an edit by name has to tell them apart.
void tsl_Object_o_spark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_spark_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_spark_slug_bullet_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_spark_slug_bullet_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_spur_bullet_hit_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_spur_bullet_hit_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_stack_hit_fx_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_stack_hit_fx_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_teleporter_wormhole_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
// The frame is destroyed when the function is left, after PauseStep has come back, and also when
// an exception passes through. No row therefore needs a statement to close it.
void tsl_Object_o_teleporter_wormhole_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_turnip_bullet_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}
void tsl_Object_o_turnip_bullet_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}

// A Create that is the shared one beside a Step of its own.
void tsl_Object_o_redforest_boss_projectile_spark_Create_0(CInstance* self, CInstance* other) {
    // Only the Create stands here for this object. A Step row must not be added beside it to make
    // a pair, since the object's own Step already has that name.
    script::Frame frame(__func__);
    common::PauseCreate(self, other);
}

// Steps that are the shared one beside a Create of their own.
void tsl_Object_o_ability_critical_Step_0(CInstance* self, CInstance* other) {
    // From here on the object's Create has set-up of its own, and this step does nothing further
    // with it: a value or timer set there is not moved on by any statement in this function.
    // Anything that must change from step to step needs a Step of its own in place of the row.
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_ability_fuser_add_hp_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_ability_fuser_x_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_ability_iron_wings_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_ability_plus_item_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_ability_teddy_glow_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_acid_bubble_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_black_explsion_lightning_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_bullet_golden_gun_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
// Nothing particular to the chest is tested or changed in this function; it hands the instance to
// the shared pause step and ends.
void tsl_Object_o_chest_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_dungeon_boss_tail_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_dungeon_doors_area_column_left_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    // The statement number is set before the call, as script::HeldByPause sets its own before the
    // pause test, so that the frame already stands at statement 1 while PauseStep runs. The rows
    // without this line leave the frame at the number it was made with. Replacing this body with a
    // copy of a neighbouring row would lose the number.
    frame.Line(1);  // as its Create
    common::PauseStep(self, other);
}
void tsl_Object_o_dungeon_doors_area_column_right_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    // The same statement number as the left column's step. The two columns are separate functions
    // with no shared helper, so a change to one has to be made in the other by hand to keep them
    // alike.
    frame.Line(1);  // as its Create
    common::PauseStep(self, other);
}
void tsl_Object_o_enemy_mumble_bubble_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_explosion_fire_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_hoax_tongue_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_inv_frog_projectile_explode_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
// The wall form has a row of its own beside o_inv_frog_projectile_explode; neither calls the
// other, so each can be given a step of its own without touching the other.
void tsl_Object_o_inv_frog_projectile_explode_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_mud_bubble_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_razor_gun_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_spawner_egg_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_swamp_log_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_tournament_boxes_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_tutorial_eagle_speak_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
// A new row belongs in this last group when the object has its own Create and its Step is only the
// shared one. With both events shared it goes in the first group as a pair, and with only the
// Create shared it goes beside o_redforest_boss_projectile_spark.
void tsl_Object_o_vomit_bubble_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
