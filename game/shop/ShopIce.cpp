// The ice counter: a dead partner waits frozen in the block, its tag prices
// the revival at half the lowest living player's hit points, and once the
// penguin cracks it the block bursts into spinning shards.
#include <cstdio>

#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/common/LevelGenerator.h"

namespace shop_ice {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kOutline = game::object::o_shop_ice_outline;
constexpr int32_t kTag = game::object::o_shop_ice_price;
constexpr int32_t kTagShadow = game::object::o_shop_ice_price_shadow;
constexpr double kFrozenBlock = game::sprite::spr_658, kEmptyBlock = game::sprite::spr_659;
// The plain figure, used as the starting picture and as the answer of each path in FrozenSprite
// that finds nothing better.
constexpr double kNoFrozenHero = 3321;
// Built-in heroes by index; the gap after 7 is the art's own.
constexpr double kFrozenHeroes[10] = {733, 744, 755, 766, 777, 788, 799, 810, 832, 843};
constexpr double kNarrowTag = game::sprite::spr_670, kNarrowShadow = game::sprite::spr_671,
                 kWideTag = game::sprite::spr_672, kWideShadow = game::sprite::spr_673,
                 kNoPriceTag = game::sprite::spr_674;
// IcePartCreate picks one of these at random for each shard.
constexpr double kShards[4] = {612, 613, 614, 615};
constexpr double kWhite = 16777215;
constexpr double kLeftAlign = 0, kMiddleAlign = 1, kPriceFont = 0;
// Just large enough for the price: the text is drawn middle-aligned at y 2, the centre of rows 0
// to 4.
constexpr double kSurfaceWidth = 12, kSurfaceHeight = 5;
constexpr double kMapKind = 1;  // ds_exists kind of a map

// For built-ins called for their effect: the result lands in a local value and is dropped.
inline void Call(CInstance* self, CInstance* other, const BuiltinRefEntry& f) {
    script::Value r;
    script::Builtin(self, other, r, f);
}
template <typename... A>
inline void Call(CInstance* self, CInstance* other, const BuiltinRefEntry& f, A&&... args) {
    script::Value r;
    script::Builtin(self, other, r, f, args...);
}

// The ice cube held by a player stops the counter.
inline bool IceCubeHeld(CInstance* self, CInstance* other) {
    // With 0 as the fallback, a missing setting counts as not held. Only exactly 1 stops the
    // counter here, while the price's draw hides the number for anything other than 0.
    return script::Eq(level_generator::NumberOr(self, other, var::ice_cube_working, 0), 1);
}

// A revival is free when the paying slot has a blood bag, or for everyone while the tutorial flag
// is set.
inline bool FreeFor(double slot) {
    using namespace script;
    // Checked before the array is indexed: a slot outside 0 to 3 reads no bag and can only be free
    // through the tutorial.
    const bool inSlot = Ge(slot, 0) && Le(slot, 3);
    // Adding 0.5 before the cast rounds to the nearest slot, so a 2 stored as 1.9999 still reads
    // entry 2 and not entry 1.
    return (inSlot && Ne(GetGlobal(var::inv_blood_bag, int32_t(slot + 0.5)), 0)) || Ne(GetGlobal(var::tutorial), 0);
}

// The tag and its shadow show the price: narrow for one digit (and for a
// free revival), wide for two, the no-price tag for nothing to pay. The
// shadow may be gone or never made (-1).
inline void ShowPrice(CInstance* self, CInstance* other, CInstance* tag, double half, bool free) {
    using namespace script;
    // These defaults stand when half is below 1 and nothing is free: with 1 hit point, half is
    // floor(0.5) = 0.
    double tagSprite = kNoPriceTag, shadowSprite = kNarrowShadow;
    // Tested first because a free revival shows a single 0: a half of 12 would otherwise pick the
    // wide tag.
    if (free) {
        tagSprite = kNarrowTag;
        // The draw shows a price of 0 only with this flag, which tells a free revival from one
        // without a price.
        Set(tag, var::free, 1);
    } else if (Ge(half, 10)) {
        // Reached from 20 hit points on, where half becomes 10 and needs a second digit.
        tagSprite = kWideTag;
        shadowSprite = kWideShadow;
    } else if (Ge(half, 1)) {
        tagSprite = kNarrowTag;
    }
    Set(tag, var::sprite_index, tagSprite);
    const double shadow = Get(tag, var::shadow);
    if (effect_common::Live(self, other, shadow)) SetOf(int32_t(shadow), var::sprite_index, shadowSprite);
}

// The frozen picture of hero s: a built-in hero's from the table, a custom
// one's from its assets under "<number>_frozen"; without one, the plain
// frozen figure.
inline double FrozenSprite(CInstance* self, CInstance* other, double s) {
    using namespace script;
    // Skin numbers below this count are built-in heroes, those from it upwards are custom ones.
    // Without the controller the count falls back to 10, the length of the table.
    const double builtIns = effect_common::Exists(self, other, kMainController)
                                ? GetOf(kMainController, var::collectibles_count, 4)
                                : 10;
    if (Lt(s, builtIns)) {
        // Matches by comparing, so the table is never indexed with an unchecked number. Skin 8
        // gives 832, and a built-in number past the table's end gets the plain figure.
        for (int32_t k = 0; k < 10; ++k)
            if (Eq(s, k)) return kFrozenHeroes[k];
        return kNoFrozenHero;
    }
    Value map, number, found;
    ReadGlobal(var::custom_characters.slot, *map);
    // The map is used only once it is known to be a number and an existing map; before custom
    // heroes are loaded the plain figure serves.
    if (!IsNumber(*map) || !Truth(BuiltinReal(self, other, builtin::ds_exists, map, kMapKind))) return kNoFrozenHero;
    // Custom heroes are numbered from 0 after the built-in ones: with 10 built-ins, skin 12 looks
    // up "2_frozen".
    Builtin(self, other, number, builtin::string, s - builtIns);
    const char* digits = number->GetStringText();
    char key[64];
    std::snprintf(key, sizeof key, "%s_frozen", digits ? digits : "");
    Builtin(self, other, found, builtin::ds_map_find_value, map, key);
    // A key that is not in the map comes back undefined, which is not a number, so such a hero
    // gets the plain figure as well.
    return IsNumber(*found) ? found.Real() : kNoFrozenHero;
}

}  // namespace shop_ice

// Picks the hero to revive, then builds the tag, its shadow and the outline. The choice goes into
// the global player_to_revive, which the draw and the tag's update read. It is written only when a
// dead player is found, so it has to hold -1 beforehand for the counter to count as empty.
ScriptValue* tsl_Script_ShopIceCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_ice;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    event_rows::Inherited(self, other);
    const double y = Get(self, var::y);
    // Smaller depths draw in front, so things lower on the screen cover those above: at y 200 the
    // block gets -216.
    Set(self, var::depth, -y - 16);
    Set(self, var::revive_char_sprite, kNoFrozenHero);
    frame.Line(2);
    // Only the lowest dead slot is offered.
    Set(self, var::sprite_index, kEmptyBlock);
    for (int32_t i = 0; i < 4; ++i) {
        const double skin = GetGlobal(var::set_player_skin, i);
        // A skin of -1 marks a slot nobody plays; without that test an unused slot with no hit
        // points would be taken for a dead partner.
        if (Ne(skin, -1) && Le(GetGlobal(var::p_lives, i), 0)) {
            Set(self, var::revive_char_sprite, FrozenSprite(self, other, skin));
            SetGlobal(var::player_to_revive, i);
            Set(self, var::sprite_index, kFrozenBlock);
            break;
        }
    }
    frame.Line(3);
    // The tag prices the revival for the lowest living slot.
    if (Ne(GetGlobal(var::player_to_revive), -1)) {
        for (int32_t i = 0; i < 4; ++i) {
            // Passes over unused and dead slots, so the first one left is the lowest living
            // player.
            if (Eq(GetGlobal(var::set_player_skin, i), -1) || Le(GetGlobal(var::p_lives, i), 0)) continue;
            // Rounded down: 7 hit points give a price of 3.
            const double half = BuiltinReal(self, other, builtin::floor, GetGlobal(var::p_lives, i) * 0.5);
            // One less than the block's depth, which puts the tag in front of the ice.
            const double tagId = effect_common::Create(self, other, 346, 217, -y - 17, kTag);
            const double shadow = effect_common::Create(self, other, 347, 218, 3, kTagShadow);
            // Instance ids start at 100000; anything lower is no instance and is not looked up.
            CInstance* tag = tagId >= 100000 ? InstanceHash::Find(int32_t(tagId)) : nullptr;
            // Without a tag there is nothing to price, but the outline below is still made.
            if (!tag) break;
            const bool free = FreeFor(i);
            Set(tag, var::price, free ? 0 : half);
            // Has to be stored before ShowPrice, which finds the shadow through the tag.
            Set(tag, var::shadow, shadow);
            ShowPrice(self, other, tag, half, free);
            break;
        }
    }
    frame.Line(4);
    Set(self, var::outline,
        effect_common::Create(self, other, Get(self, var::x) - 14, y - 32, Get(self, var::depth), kOutline));
    return result;
}

ScriptValue* tsl_Script_ShopIceDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_ice;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    // The block goes first so that the hero is painted over it.
    Call(self, other, builtin::draw_self);
    frame.Line(2);
    if (Ne(GetGlobal(var::player_to_revive), -1))
        Call(self, other, builtin::draw_sprite, Get(self, var::revive_char_sprite), 0, Get(self, var::x) - 3,
             Get(self, var::y) - 12);
    return result;
}

// Gives each variable that the tag's update and draw read a value that means nothing yet: no
// surface, no shadow and, with -4, no player. Until a player is set, the update leaves the price
// from ShopIceCreate in place.
ScriptValue* tsl_Script_ShopIcePriceCreate(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    Set(self, var::ice_price_surf, -1);
    Set(self, var::price, 0);
    Set(self, var::free, 0);
    Set(self, var::shadow, -1);
    Set(self, var::player, -4);
    Set(self, var::stop_updating, 0);
    return result;
}

// Prices the revival anew for the player stored on the tag, who need not be the lowest living one
// that ShopIceCreate priced it for.
ScriptValue* tsl_Script_ShopIcePrice(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_ice;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    if (IceCubeHeld(self, other)) {
        // Only the look changes, and only once; the stored price stays, and the draw hides the
        // number by its own test of the ice cube.
        if (Ne(Get(self, var::sprite_index), kNoPriceTag)) {
            Set(self, var::sprite_index, kNoPriceTag);
            const double shadow = Get(self, var::shadow);
            if (effect_common::Live(self, other, shadow)) SetOf(int32_t(shadow), var::sprite_index, kNarrowShadow);
        }
        return result;
    }
    frame.Line(2);
    const double player = Get(self, var::player);
    // With nobody to revive, no live player or updating stopped, the tag keeps its last price and
    // sprite.
    if (Eq(GetGlobal(var::player_to_revive), -1) || !effect_common::Live(self, other, player) ||
        Ne(Get(self, var::stop_updating), 0))
        return result;
    // Read from the player's instance at each update, so the price follows hit points gained or
    // lost: 13 gives 6, and 9 gives 4.
    const double half = BuiltinReal(self, other, builtin::floor, GetOf(int32_t(player), var::player_lives) * 0.5);
    const bool free = FreeFor(GetOf(int32_t(player), var::player_number));
    Set(self, var::price, free ? 0 : half);
    ShowPrice(self, other, self, half, free);
    return result;
}

// Draws the tag, then the number by way of a small surface that is kept between frames.
ScriptValue* tsl_Script_ShopIcePriceDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    using namespace shop_ice;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    Call(self, other, builtin::draw_self);
    frame.Line(2);
    const double price = Get(self, var::price);
    // A price of 0 is written out only for a free revival; otherwise the tag stays without a
    // number.
    if (!(Gt(price, 0) || Eq(Get(self, var::free), 1)) ||
        Ne(level_generator::NumberOr(self, other, var::ice_cube_working, 0), 0))
        return result;
    // Surfaces can vanish while the game runs, so the stored id is checked at each draw and a lost
    // surface is simply made again.
    const double surface = Get(self, var::ice_price_surf);
    if (!Truth(BuiltinReal(self, other, builtin::surface_exists, surface))) {
        // The first frame only makes the surface: the number shows from the next one.
        frame.Line(3);
        const double made = BuiltinReal(self, other, builtin::surface_create, kSurfaceWidth, kSurfaceHeight);
        Set(self, var::ice_price_surf, made);
        Call(self, other, builtin::surface_set_target, made);
        // A new surface may hold leftover pixels. Clearing with alpha 0 makes it transparent.
        Call(self, other, builtin::draw_clear_alpha, kWhite, 0);
        Call(self, other, builtin::surface_reset_target);
        return result;
    }
    frame.Line(4);
    Call(self, other, builtin::surface_set_target, surface);
    // Wipes the last frame's digits, or a price going from 10 to 9 would be drawn over the old
    // one.
    Call(self, other, builtin::draw_clear_alpha, kWhite, 0);
    Call(self, other, builtin::draw_set_halign, kLeftAlign);
    Call(self, other, builtin::draw_set_valign, kMiddleAlign);
    Call(self, other, builtin::draw_set_font, kPriceFont);
    Call(self, other, builtin::draw_set_colour, BuiltinReal(self, other, builtin::make_colour_rgb, 246, 232, 228));
    Value text;
    Builtin(self, other, text, builtin::string, price);
    Call(self, other, builtin::draw_text, 0, 2, text);
    // The draw colour is shared by whatever draws next, so it goes back to white.
    Call(self, other, builtin::draw_set_colour, kWhite);
    // Drawing must return to the screen before the surface itself can be drawn there.
    Call(self, other, builtin::surface_reset_target);
    frame.Line(5);
    // A single digit moves 3 pixels right to sit centred: 7 is drawn at x + 3, 12 at x.
    const double x = Get(self, var::x) + (Lt(price, 10) ? 3 : 0);
    Call(self, other, builtin::draw_surface, surface, x, Get(self, var::y) - 11);
    return result;
}

// A surface is not released along with the instance that made it, so its memory would leak without
// this. The check covers a tag that never drew a number and a surface already lost.
ScriptValue* tsl_Script_ShopIcePriceDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    const double surface = Get(self, game::var::ice_price_surf);
    if (Truth(BuiltinReal(self, other, game::builtin::surface_exists, surface)))
        shop_ice::Call(self, other, game::builtin::surface_free, surface);
    return result;
}

ScriptValue* tsl_Script_IcePartCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_ice;
    using effect_common::IrandomRange;
    using effect_common::RandomRange;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    event_rows::Inherited(self, other);
    Set(self, var::pause_started, 0);
    frame.Line(2);
    // Whole steps from -6 to 6 on both axes spread out shards that are created at the same point.
    Set(self, var::x, Get(self, var::x) + IrandomRange(self, other, -6, 6));
    Set(self, var::y, Get(self, var::y) + IrandomRange(self, other, -6, 6));
    frame.Line(3);
    const double spin = IrandomRange(self, other, 4, 10);
    // Speed and direction are drawn apart, so a shard turns at 4 to 10 either way; a single draw
    // from -10 to 10 could leave it barely turning or still.
    Set(self, var::rot_speed, spin * BuiltinReal(self, other, builtin::choose, -1, 1));
    frame.Line(4);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, kShards[0], kShards[1], kShards[2], kShards[3]));
    frame.Line(5);
    effect_common::StartRandomBounce(self, other, {0.4, 0.8, 0.87, 0.9, 1.08, 1.12}, 2, 42, 0, 0.03);
    return result;
}

ScriptValue* tsl_Script_IcePart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    result->SetReal(0.0);
    Frame frame(__func__);
    // Comes before the movement, so a held shard neither hops nor spins.
    if (HeldByPause(self, other, frame)) return result;
    effect_common::HopAndSpin(self, other, frame, 3, Dtr());
    return result;
}
