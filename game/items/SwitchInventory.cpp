// The pause screen's inventory icons: the sprite that shows an item or an
// artefact in a player's strip, 0 for anything else.
#include "game/GameMediaRefs.h"
#include "game/ItemsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/items/ItemCatalogue.h"

namespace switch_inventory {

// Items 0-76, then artefacts 1000-1074, by id. An item's icon sits two
// sprites after its results picture.
constexpr game::SpriteIndex kItemIcons[77] = {
    game::sprite::s_coupon_icon, game::sprite::s_red_juice_icon, game::sprite::s_bag_of_money_icon,
    game::sprite::s_deft_wings_icon, game::sprite::s_piggy_bank_icon, game::sprite::s_compass_icon,
    game::sprite::s_reinforced_ammo_icon, game::sprite::s_voodoo_doll_icon, game::sprite::s_hourglass_icon,
    game::sprite::s_blood_bag_icon,
    game::sprite::s_helmet_icon, game::sprite::s_lock_pick_set_icon, game::sprite::s_loyalty_card_icon,
    game::sprite::s_lost_package_icon, game::sprite::s_mushroom_icon, game::sprite::s_needle_icon,
    game::sprite::s_rubber_boots_icon, game::sprite::s_rusted_coin_icon, game::sprite::s_training_book_icon,
    game::sprite::s_treasure_map_icon,
    game::sprite::s_wild_berries_icon, game::sprite::s_bubble_wrap_icon, game::sprite::s_lantern_icon,
    game::sprite::s_lottery_ticket_icon, game::sprite::s_magic_roots_icon, game::sprite::s_medal_of_honor_icon,
    game::sprite::s_metal_detector_icon, game::sprite::s_binoculars_icon, game::sprite::s_keychain_icon,
    game::sprite::s_blank_check_icon,
    game::sprite::s_bitter_herb_icon, game::sprite::s_cooked_plump_plant_icon, game::sprite::s_duplicator_icon,
    game::sprite::s_golden_heart_icon, game::sprite::s_idol_icon, game::sprite::s_jar_with_stardust_icon,
    game::sprite::s_love_icon, game::sprite::s_magnet_icon, game::sprite::s_pot_icon, game::sprite::s_scope_icon,
    game::sprite::s_stethoscope_icon, game::sprite::s_transdimensional_pizza_icon, game::sprite::s_bayonet_icon,
    game::sprite::s_boomerang_icon, game::sprite::s_cloak_icon, game::sprite::s_golden_award_icon,
    game::sprite::s_golden_bullet_icon, game::sprite::s_lunch_box_icon, game::sprite::s_sandwich_icon,
    game::sprite::s_screwdriver_icon,
    game::sprite::s_second_wind_icon, game::sprite::s_frying_pan_icon, game::sprite::s_duck_scout_badge_icon,
    game::sprite::s_ruby_icon, game::sprite::s_pillow_icon, game::sprite::s_tag_icon, game::sprite::s_spring_icon,
    game::sprite::s_sponge_icon, game::sprite::s_fortune_cookie_icon, game::sprite::s_bucket_icon,
    game::sprite::s_gas_mask_icon, game::sprite::s_gift_bag_icon, game::sprite::s_blue_gem_icon,
    game::sprite::s_key_pouch_icon, game::sprite::s_coin_pouch_icon, game::sprite::s_shovel_icon,
    game::sprite::s_rubber_gloves_icon, game::sprite::s_ice_cream_icon, game::sprite::s_sparkly_moss_icon,
    game::sprite::s_rubber_duck_icon,
    game::sprite::s_crystal_ball_icon, game::sprite::s_crate_icon, game::sprite::s_duct_tape_icon,
    game::sprite::s_basket_icon, game::sprite::s_coil_icon, game::sprite::s_frozen_mirror_icon,
    game::sprite::s_nut_icon,
};
// The position in this table is the artefact's id less 1000, so the order of the entries is the
// mapping itself: s_leech_icon stands at index 52 and therefore belongs to artefact 1052. An entry
// inserted or dropped in the middle shifts the icon of every later artefact. The fixed size of 75
// makes the compiler refuse an entry too many, but an entry too few only leaves the end of the
// table value-initialised. The source lines break after every tenth entry, which helps when
// counting to an id.
constexpr game::SpriteIndex kArtefactIcons[75] = {
    game::sprite::s_poison_spearhead_icon, game::sprite::s_infected_bandages_icon, game::sprite::s_oblivion_stone_icon,
    game::sprite::s_wooden_heart_icon, game::sprite::s_eye_mask_icon, game::sprite::s_torn_bag_icon,
    game::sprite::s_black_potato_icon, game::sprite::s_broken_lock_icon, game::sprite::s_dagger_of_betrayal_icon,
    game::sprite::s_enemy_eye_icon,
    game::sprite::s_green_crystal_icon, game::sprite::s_monster_heart_icon, game::sprite::s_nettle_icon,
    game::sprite::s_orb_of_spikes_icon, game::sprite::s_small_wallet_icon, game::sprite::s_toxic_substance_icon,
    game::sprite::s_cracked_clock_icon, game::sprite::s_grappling_hook_icon, game::sprite::s_trap_icon,
    game::sprite::s_toy_gun_icon,
    game::sprite::s_toy_scanner_icon, game::sprite::s_venom_icon, game::sprite::s_bogy_bone_icon,
    game::sprite::s_coal_icon, game::sprite::s_shackle_icon, game::sprite::s_handcuffs_icon,
    game::sprite::s_empty_box_icon, game::sprite::s_token_icon, game::sprite::s_ice_cube_icon,
    game::sprite::s_splinter_icon,
    game::sprite::s_bait_icon, game::sprite::s_small_spore_icon, game::sprite::s_razor_blade_icon,
    game::sprite::s_sand_icon, game::sprite::s_dirty_bubble_gum_icon, game::sprite::s_guts_icon,
    game::sprite::s_horns_icon, game::sprite::s_dead_slug_icon, game::sprite::s_death_icon,
    game::sprite::s_hot_coin_icon,
    game::sprite::s_rope_loop_icon, game::sprite::s_sickle_disk_icon, game::sprite::s_shadow_icon,
    game::sprite::s_cage_icon, game::sprite::s_dead_bug_icon, game::sprite::s_tangled_fingers_icon,
    game::sprite::s_deadly_plant_icon, game::sprite::s_invisible_key_icon, game::sprite::s_newts_tongue_icon,
    game::sprite::s_magma_icon,
    game::sprite::s_old_slipper_icon, game::sprite::s_rusted_bolt_icon, game::sprite::s_leech_icon,
    game::sprite::s_explosive_gold_icon, game::sprite::s_explosive_heart_icon, game::sprite::s_goblet_of_mire_icon,
    game::sprite::s_black_matter_icon, game::sprite::s_anomaly_icon, game::sprite::s_crutch_icon,
    game::sprite::s_dust_icon,
    game::sprite::s_grease_icon, game::sprite::s_paranoia_icon, game::sprite::s_poop_icon,
    game::sprite::s_radioactive_donut_icon, game::sprite::s_reaper_icon, game::sprite::s_red_wire_icon,
    game::sprite::s_slime_icon, game::sprite::s_splitter_icon, game::sprite::s_surprise_icon,
    game::sprite::s_barbed_wire_icon,
    game::sprite::s_greed_icon, game::sprite::s_pocket_ghost_icon, game::sprite::s_red_balloon_icon,
    game::sprite::s_scrap_icon, game::sprite::s_slag_icon,
};

}  // namespace switch_inventory

// Turns an id into a sprite by direct indexing, with one table for each of the two id ranges. The
// ranges are the ones ItemsAvailable fills the item and artefact pools with, so a new id at the
// end of either needs a longer pool, a further table entry and a higher bound here. Ids between
// the ranges, such as the abilities from 800 to 813, match neither test and keep the default.
// Nothing is read from the instances or the globals, so the same argument gives the same sprite at
// any time.
ScriptValue* tsl_Script_SwitchInventory(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const items::SwitchInventoryParams params(argc, args);
    using namespace script;
    namespace here = switch_inventory;
    Frame frame(__func__);
    // Set before any test, so that the early return and an id outside both ranges answer 0 without
    // a branch of their own.
    result->SetReal(0);
    int32_t id = 0;
    // WholeIdArgument both judges the argument and fills in id. When it refuses, the function
    // leaves here, so the initial 0 in id is never looked up as item 0.
    if (!items::WholeIdArgument(params.id(), id)) return result;
    // The bounds have to match the table's 77 entries, as the indexing itself checks nothing. Id
    // 76 reads the last entry, s_nut_icon, while 77 or a negative id skips the read.
    if (id >= 0 && id <= 76) result->SetReal(here::kItemIcons[id]);
    // Taking off 1000 brings the id down to a table index: 1000 gives 0, s_poison_spearhead_icon,
    // and 1074 gives 74, s_slag_icon. The range test comes first because a smaller id would give a
    // negative index. This range and the items' do not overlap, so at most one of the two lines
    // replaces the default and their order does not matter.
    if (id >= 1000 && id <= 1074) result->SetReal(here::kArtefactIcons[id - 1000]);
    return result;
}
