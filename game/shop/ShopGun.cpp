// A gun stand in the shop: one offer (a gun, or -1 for a gun drawn at the
// moment of purchase) priced for each player slot, fed to its price tag, lit
// while a player stands on its tile, empty once bought; the player's code
// restocks it or asks it to re-price.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/ShopCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/EffectCommon.h"

namespace shop_gun {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPriceTag = game::object::o_shop_gun_price;
constexpr double kRandomUnselected = 1629;
constexpr double kRandomSelected = 1628;
constexpr double kEmptyStand = game::sprite::s_shop_gun_empty_stand;
constexpr double kSlackerSkin = 9;
constexpr double kMaxPrice = 999;
constexpr int32_t kSlots = 4;
// The tag's surface and its pieces, in pixels.
constexpr double kSurfWidth = 29, kCoinWidth = 9, kDigitWidth = 6, kOneWidth = 2;

// Writes into the stand's tag; a tag id that names no instance (never made,
// or an object index) takes nothing, and a gone tag takes nothing either.
void SetTag(int32_t tag, const VariableRefEntry& v, double d, int32_t element = NoArrayIndex) {
    if (tag >= 100000) script::SetOf(tag, v, d, element);
}

using script::Round;

// The offer in `shop_select_gun`: its sprites and base price.
void TakeOffer(CInstance* self, CInstance* other) {
    using namespace script;
    const double offer = GetGlobal(var::shop_select_gun);
    if (Ne(offer, -1)) {
        Set(self, var::gun, offer);
        shop::ShopGunsList(self, other, {.mode = 0, .id = 0});
        return;
    }
    Set(self, var::gun, -1);
    Set(self, var::gun_unselected, kRandomUnselected);
    Set(self, var::gun_selected, kRandomSelected);
    // After the first loop a flat base; in it, 3 more coins an area.
    const double base =
        Gt(GetGlobal(var::loop_number), 1) ? 5 : Round(self, other, (GetGlobal(var::world_number) + 1) * 3);
    Set(self, var::gun_price_static, base);
}

void PriceOffer(CInstance* self, CInstance* other) {
    using namespace script;
    const double base = Get(self, var::gun_price_static), loop = GetGlobal(var::loop_number);
    for (int32_t p = 0; p < kSlots; ++p) {
        const double factor = GetGlobal(var::mp_shop_price, p);
        double price = Round(self, other, base * loop * loop * factor);
        if (price > kMaxPrice) price = kMaxPrice;
        // The slacker pays the same small sum for everything.
        if (Eq(GetGlobal(var::set_player_skin, p), kSlackerSkin)) price = Round(self, other, 3 * factor);
        Set(self, var::gun_price, price, p);
    }
}

// Each slot's price and where its coin and digits sit, centred in the tag.
void FeedTag(CInstance* self, CInstance* other) {
    using namespace script;
    const int32_t tag = int32_t(Get(self, var::price_obj));
    for (int32_t p = 0; p < kSlots; ++p) {
        const double price = Get(self, var::gun_price, p);
        SetTag(tag, var::price, price, p);
        Value text;
        Builtin(self, other, text, builtin::string, price);
        const double numbers = BuiltinReal(self, other, builtin::string_length, text);
        const double ones = BuiltinReal(self, other, builtin::string_count, "1", text);
        Set(self, var::price_numbers, numbers);
        Set(self, var::number_1_count, ones);
        Set(self, var::surf_width, kSurfWidth);
        Set(self, var::coin_width, kCoinWidth);
        const double textWidth = (numbers - ones) * kDigitWidth + ones * kOneWidth + (numbers - 1);
        Set(self, var::text_width, textWidth);
        const double all = textWidth + kCoinWidth;
        Set(self, var::all_width, all);
        const double margin = Round(self, other, (kSurfWidth - all) * 0.5);
        const double coin = margin + Round(self, other, kCoinWidth * 0.5), at = margin + kCoinWidth;
        Set(self, var::coin_pos, coin);
        Set(self, var::text_pos, at);
        SetTag(tag, var::coin_pos_x, coin, p);
        SetTag(tag, var::text_pos_x, at, p);
    }
}

}  // namespace shop_gun

ScriptValue* tsl_Script_ShopGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace here = shop_gun;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The table compares the offer against this stand's own weapon ids.
    weapons::GunsVarList(self, other);
    frame.Line(2);
    here::TakeOffer(self, other);
    here::PriceOffer(self, other);
    frame.Line(3);
    Set(self, var::sprite_index, Get(self, var::gun_unselected));
    frame.Line(4);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::price_obj, effect_common::Create(self, other, x - 15, y - 17, -121, here::kPriceTag));
    frame.Line(5);
    here::FeedTag(self, other);
    frame.Line(6);
    for (int32_t p = 0; p < here::kSlots; ++p) Set(self, var::selected, 0, p);
    Set(self, var::bought, 0);
    Set(self, var::price_update, 0);
    Set(self, var::new_weapon, 0);
    return result;
}

ScriptValue* tsl_Script_ShopGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace here = shop_gun;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const int32_t tag = int32_t(Get(self, var::price_obj));
    frame.Line(1);
    if (Eq(Get(self, var::bought), 1)) {
        // Empty for good: nothing brings the gun back.
        if (Ne(Get(self, var::sprite_index), here::kEmptyStand)) {
            Set(self, var::sprite_index, here::kEmptyStand);
            here::SetTag(tag, var::bought, 1);
        }
        return result;
    }
    frame.Line(2);
    bool anySelected = false;
    for (int32_t p = 0; p < here::kSlots; ++p) anySelected = anySelected || Eq(Get(self, var::selected, p), 1);
    const double sprite = Get(self, var::sprite_index);
    if (!anySelected && Ne(sprite, Get(self, var::gun_unselected))) {
        Set(self, var::sprite_index, Get(self, var::gun_unselected));
        here::SetTag(tag, var::selected, 0);
    } else if (anySelected && Ne(sprite, Get(self, var::gun_selected))) {
        Set(self, var::sprite_index, Get(self, var::gun_selected));
        here::SetTag(tag, var::selected, 1);
    }
    frame.Line(3);
    // The highest slot on the tile wins.
    int32_t free = 0;
    for (int32_t p = 0; p < here::kSlots; ++p) {
        if (Eq(Get(self, var::selected, p), 1))
            here::SetTag(tag, var::player_is_on_tile, p);
        else
            ++free;
    }
    if (free > 3) here::SetTag(tag, var::player_is_on_tile, -1);
    frame.Line(4);
    if (Eq(Get(self, var::price_update), 1)) {
        Set(self, var::price_update, 0);
        // The whole current factor on the current price; the tag keeps its layout.
        for (int32_t p = 0; p < here::kSlots; ++p) {
            const double price =
                here::Round(self, other, Get(self, var::gun_price, p) * GetGlobal(var::mp_shop_price, p));
            Set(self, var::gun_price, price, p);
            here::SetTag(tag, var::price, price, p);
        }
    }
    frame.Line(5);
    if (Eq(Get(self, var::new_weapon), 1)) {
        Set(self, var::new_weapon, 0);
        here::TakeOffer(self, other);
        here::PriceOffer(self, other);
        here::FeedTag(self, other);
    }
    return result;
}
