// The results screen's item pictures: the sprite that shows an item in a
// player's results grid, 0 for anything that is no item (the default a
// caller can tell from a picture).
#include "game/GameMediaRefs.h"
#include "game/ItemsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/items/ItemCatalogue.h"

namespace switch_items_for_end {

// Items 0-76, by id.
constexpr game::SpriteIndex kPictures[77] = {
    game::sprite::s_coupon_picture, game::sprite::s_red_juice_picture, game::sprite::s_bag_of_money_picture,
    game::sprite::s_deft_wings_picture, game::sprite::s_piggy_bank_picture, game::sprite::s_compass_picture,
    game::sprite::s_reinforced_ammo_picture, game::sprite::s_voodoo_doll_picture, game::sprite::s_hourglass_picture,
    game::sprite::s_blood_bag_picture,
    game::sprite::s_helmet_picture, game::sprite::s_lock_pick_set_picture, game::sprite::s_loyalty_card_picture,
    game::sprite::s_lost_package_picture, game::sprite::s_mushroom_picture, game::sprite::s_needle_picture,
    game::sprite::s_rubber_boots_picture, game::sprite::s_rusted_coin_picture, game::sprite::s_training_book_picture,
    game::sprite::s_treasure_map_picture,
    game::sprite::s_wild_berries_picture, game::sprite::s_bubble_wrap_picture, game::sprite::s_lantern_picture,
    game::sprite::s_lottery_ticket_picture, game::sprite::s_magic_roots_picture, game::sprite::s_medal_of_honor_picture,
    game::sprite::s_metal_detector_picture, game::sprite::s_binoculars_picture, game::sprite::s_keychain_picture,
    game::sprite::s_blank_check_picture,
    game::sprite::s_bitter_herb_picture, game::sprite::s_cooked_plump_plant_picture, game::sprite::s_duplicator_picture,
    game::sprite::s_golden_heart_picture, game::sprite::s_idol_picture, game::sprite::s_jar_with_stardust_picture,
    game::sprite::s_love_picture, game::sprite::s_magnet_picture, game::sprite::s_pot_picture,
    game::sprite::s_scope_picture,
    game::sprite::s_stethoscope_picture, game::sprite::s_transdimensional_pizza_picture,
    game::sprite::s_bayonet_picture, game::sprite::s_boomerang_picture, game::sprite::s_cloak_picture,
    game::sprite::s_golden_award_picture, game::sprite::s_golden_bullet_picture, game::sprite::s_lunch_box_picture,
    game::sprite::s_sandwich_picture, game::sprite::s_screwdriver_picture,
    game::sprite::s_second_wind_picture, game::sprite::s_frying_pan_picture, game::sprite::s_duck_scout_badge_picture,
    game::sprite::s_ruby_picture, game::sprite::s_pillow_picture, game::sprite::s_tag_picture,
    game::sprite::s_spring_picture, game::sprite::s_sponge_picture, game::sprite::s_fortune_cookie_picture,
    game::sprite::s_bucket_picture,
    game::sprite::s_gas_mask_picture, game::sprite::s_gift_bag_picture, game::sprite::s_blue_gem_picture,
    game::sprite::s_key_pouch_picture, game::sprite::s_coin_pouch_picture, game::sprite::s_shovel_picture,
    game::sprite::s_rubber_gloves_picture, game::sprite::s_ice_cream_picture, game::sprite::s_sparkly_moss_picture,
    game::sprite::s_rubber_duck_picture,
    game::sprite::s_crystal_ball_picture, game::sprite::s_crate_picture, game::sprite::s_duct_tape_picture,
    game::sprite::s_basket_picture, game::sprite::s_coil_picture, game::sprite::s_frozen_mirror_picture,
    game::sprite::s_nut_picture,
};

}  // namespace switch_items_for_end

// The result depends on the argument alone, since self and other are unnamed and unused. The
// argument must first pass as a whole id and then fall in the table's range; id 5, for example,
// returns the sprite index of s_compass_picture, while 77 or 600 returns 0.
ScriptValue* tsl_Script_SwitchItemsForEnd(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const items::SwitchItemsForEndParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    // Written before the argument is looked at, so both ways of having no picture, the early
    // return and an id outside the range, hand back a real number.
    result->SetReal(0);
    // Filled by WholeIdArgument through the reference. The id is used as an index only after that
    // call has answered true, so this 0 never selects item 0's picture by itself.
    int32_t id = 0;
    // This check covers the kind of argument, not its range, so the bounds test below is still
    // needed: a whole id such as -1 or 600 would index outside the array. The upper bound 76 is
    // tied to the table's 77 entries. If the table grows alone, the new item shows nothing; if the
    // bound grows alone, the read runs past the end.
    if (!items::WholeIdArgument(params.id(), id)) return result;
    // Outside the table the result stays 0: no item's picture stands in.
    if (id >= 0 && id <= 76) result->SetReal(switch_items_for_end::kPictures[id]);
    // The result is the caller's own object, returned on each path.
    return result;
}
