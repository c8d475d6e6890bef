// An artefact a player hands to the crow: it hops from the player to the
// crow's landing point, squashing as it speeds up, and on landing bursts into
// smoke with a shake and a sound and counts itself on the crow.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/ThrownToken.h"

namespace shop_artefact {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kCrow = game::object::o_shop_crow;
constexpr int32_t kSmoke = game::object::o_smoke;
// The landing point is a fixed room position; the crow's own x and y are not consulted, so moving
// the crow means changing these too.
constexpr double kDestX = 196, kDestY = 199;
constexpr double kSmokeDepth = -999;
constexpr double kSoundPriority = 10;

// The pictures of artefacts 1000-1074 in id order; they do not follow the ids
// everywhere, so the table is the rule.
constexpr game::SpriteIndex kSprites[] = {
    game::sprite::s_poison_spearhead_shop, game::sprite::s_infected_bandages_shop, game::sprite::s_oblivion_stone_shop,
    game::sprite::s_wooden_heart_shop, game::sprite::s_eye_mask_shop, game::sprite::s_torn_bag_shop,
    game::sprite::s_black_potato_shop, game::sprite::s_broken_lock_shop, game::sprite::s_dagger_of_betrayal_shop,
    game::sprite::s_enemy_eye_shop, game::sprite::s_green_crystal_shop, game::sprite::s_monster_heart_shop,
    game::sprite::s_nettle_shop, game::sprite::s_orb_of_spikes_shop, game::sprite::s_small_wallet_shop,  // 1000-1014
    game::sprite::s_toxic_substance_shop, game::sprite::s_cracked_clock_shop, game::sprite::s_grappling_hook_shop,
    game::sprite::s_trap_shop, game::sprite::s_toy_gun_shop, game::sprite::s_toy_scanner_shop,
    game::sprite::s_venom_shop, game::sprite::s_bogy_bone_shop, game::sprite::s_coal_shop, game::sprite::s_shackle_shop,
    game::sprite::s_handcuffs_shop, game::sprite::s_empty_box_shop, game::sprite::s_token_shop,
    game::sprite::s_ice_cube_shop, game::sprite::s_splinter_shop,  // 1015-1029
    game::sprite::s_bait_shop, game::sprite::s_small_spore_shop, game::sprite::s_razor_blade_shop,
    game::sprite::s_sand_shop, game::sprite::s_dirty_bubble_gum_shop, game::sprite::s_guts_shop,
    game::sprite::s_horns_shop, game::sprite::s_dead_slug_shop, game::sprite::s_death_shop,
    game::sprite::s_hot_coin_shop, game::sprite::s_rope_loop_shop, game::sprite::s_sickle_disk_shop,
    game::sprite::s_shadow_shop, game::sprite::s_cage_shop, game::sprite::s_dead_bug_shop,  // 1030-1044
    game::sprite::s_tangled_fingers_shop, game::sprite::s_deadly_plant_shop, game::sprite::s_invisible_key_shop,
    game::sprite::s_newts_tongue_shop, game::sprite::s_magma_shop, game::sprite::s_old_slipper_shop,
    game::sprite::s_rusted_bolt_shop, game::sprite::s_leech_shop, game::sprite::s_explosive_gold_shop,
    game::sprite::s_explosive_heart_shop, game::sprite::s_goblet_of_mire_shop, game::sprite::s_black_matter_shop,
    game::sprite::s_anomaly_shop, game::sprite::s_crutch_shop, game::sprite::s_dust_shop,  // 1045-1059
    game::sprite::s_grease_shop, game::sprite::s_paranoia_shop, game::sprite::s_poop_shop,
    game::sprite::s_radioactive_donut_shop, game::sprite::s_reaper_shop, game::sprite::s_red_wire_shop,
    game::sprite::s_slime_shop, game::sprite::s_splitter_shop, game::sprite::s_surprise_shop,
    game::sprite::s_barbed_wire_shop, game::sprite::s_greed_shop, game::sprite::s_pocket_ghost_shop,
    game::sprite::s_red_balloon_shop, game::sprite::s_scrap_shop, game::sprite::s_slag_shop,  // 1060-1074
};
constexpr int32_t kFirstId = 1000;
// Taken from the table's size, so the lookup range grows with it. A picture's place is its id
// minus 1000: id 1015 is entry 15, s_toxic_substance_shop. Inserting one in the middle shifts the
// picture of each later id.
constexpr int32_t kIds = int32_t(sizeof(kSprites) / sizeof(kSprites[0]));

// Any id the table does not hold (0 when the crow set none) shows the first picture.
inline double SpriteOf(double id) {
    // The id is compared with each possible value instead of being cast to an index, so 0 or 1075
    // matches nothing and cannot read outside the table.
    for (int32_t i = 0; i < kIds; ++i)
        if (script::Eq(id, kFirstId + i)) return kSprites[i];
    return kSprites[0];
}

// The landing, handed to Hop as a callback by ShopArtefact. Its link to the rest of the deal is
// the count on the crow: once that equals deal_artefacts_count, ShopCrow starts the wait for the
// gift.
inline void Land(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    using effect_common::Create;
    frame.Line(10);
    // The rest of the step runs on: the instance only goes at its end.
    effect_common::Destroy(self, other);
    frame.Line(11);
    // No crow: the count reads 0 and lands on nobody.
    SetOf(kCrow, var::artefacts_received, GetOf(kCrow, var::artefacts_received) + 1);
    frame.Line(12);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double puffs = effect_common::IrandomRange(self, other, 2, 3);
    // Two or three puffs, each with its own drawn speed, so they drift apart although they start
    // at the same point.
    for (int32_t k = 0; Lt(k, puffs); ++k) {
        const int32_t smoke = Create(self, other, x, y, kSmokeDepth, kSmoke);
        SetOf(smoke, var::smoke_spd, effect_common::RandomRange(self, other, 0.3, 0.6));
    }
    frame.Line(13);
    // Assigned, not added: several artefacts landing close together restart the same shake instead
    // of building up a stronger one.
    SetGlobal(var::ss_amp, 2);
    SetGlobal(var::ss_f, 0.2);
    frame.Line(14);
    Value r;
    // PlaySound starts the voice directly and leaves no o_sound behind, so this sound does not
    // depend on the artefact that is about to go. Pitch -1 keeps the sound's own pitch.
    settings::PlaySound(self, other, r,
                        {.sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_shop_artefact_land_1,
                                              game::sound::snd_shop_artefact_land_2,
                                              game::sound::snd_shop_artefact_land_3), .priority = kSoundPriority,
                         .loop = 0, .pitch = -1});
}

}  // namespace shop_artefact

// Sets up what is known at creation. The crow writes artefact_number only after this has run, so
// the sprite, the horizontal speed and the halfway point hold placeholders until the first step of
// ShopArtefact.
ScriptValue* tsl_Script_ShopArtefactCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace shop_artefact;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::dest_x, kDestX);
    Set(self, var::dest_y, kDestY);
    // Kept apart from x because the first step measures the whole distance from it.
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::artefact_number, 0);
    Set(self, var::first_time, 1);
    Set(self, var::spd_x, 1);
    frame.Line(3);
    // From below the landing line: a stronger throw and a gentler fall.
    const double y = Get(self, var::y);
    // Room y grows downwards, so a larger y is a start below the line. From y = 249 the throw is 3
    // + 50 * 0.2 = 13 with a drop factor of 1.13; from 199 or higher up it is 3 with 1.2.
    if (Gt(y, kDestY)) {
        Set(self, var::spd_y, 3 + (y - kDestY) * 0.2);
        Set(self, var::drop_mp, 1.13);
    } else {
        Set(self, var::spd_y, 3);
        Set(self, var::drop_mp, 1.2);
    }
    frame.Line(4);
    Set(self, var::half_dist_point_x, 0);
    Set(self, var::dir_sign, 1);
    Set(self, var::get_up, 1);
    return result;
}

// One step of the flight. The first unpaused step only finishes the set-up; later ones move x here
// and leave the vertical part and the moment of landing to Hop.
ScriptValue* tsl_Script_ShopArtefact(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_artefact;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // The crow names the artefact only after the Create: the set-up waits for this step.
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        Set(self, var::sprite_index, SpriteOf(Get(self, var::artefact_number)));
        // From start_x 96, across is 100: the halfway point is 196 - 50 = 146, the sign 1 and the
        // speed 2, which covers the distance in 50 units of d. From 296, across is -100 and gives
        // 246, -1 and -2. With start_x equal to dest_x the speed is 0 and the halfway test holds
        // at once.
        const double across = Get(self, var::dest_x) - Get(self, var::start_x);
        Set(self, var::half_dist_point_x, Get(self, var::dest_x) - Round(self, other, across * 0.5));
        Set(self, var::dir_sign, Math_Sign(across));
        Set(self, var::spd_x, across * 0.02);
        return result;
    }
    frame.Line(4);
    const bool right = Gt(Get(self, var::dir_sign), 0);
    const double destX = Get(self, var::dest_x);
    double x = Get(self, var::x);
    // The test follows the direction of travel, and x stops changing once it has reached or passed
    // dest_x. The last move is not cut short, so the resting x can lie up to one move beyond it.
    if (right ? Lt(x, destX) : Gt(x, destX)) {
        Set(self, var::x, x + Get(self, var::spd_x) * d);
        x = Get(self, var::x);
    }
    const double half = Get(self, var::half_dist_point_x);
    // Halfway is judged on the x just moved to, again by direction: at or beyond half going right,
    // at or below it otherwise.
    thrown_token::Hop(self, frame, d, right ? Ge(x, half) : Le(x, half), Get(self, var::drop_mp),
                      [&] { Land(self, other, frame); });
    return result;
}
