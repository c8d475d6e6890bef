// A stand's price tag: one player's price with a coin, red when that player
// is short; the eagle's steal icon instead while a short player stands on
// the tile. With several players it takes turns once a second between the
// two lowest slots, and shows the one on the tile while someone stands
// there. Blank once the stand is bought. Drawn through a small surface.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"

namespace shop_gun_price {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kEagle = game::object::o_shop_eagle;
constexpr double kCoinIcon = game::sprite::s_shop_gun_price_coin_icon;
constexpr double kStealIcon = game::sprite::s_shop_gun_price_steal_icon;
constexpr double kFont = 3;
// The stand's FeedTag centres coin and digits for this same width of 29, so the two must change
// together. For a price of 5 it counts 6 pixels of digit and 9 of coin, leaves a margin of 7 and
// starts the text at 16.
constexpr double kSurfWidth = 29, kSurfHeight = 11, kMiddle = 5;
constexpr int32_t kSlots = 4;
constexpr double kWhite = 16777215;
constexpr double kLeftAlign = 0, kMiddleAlign = 1;
// Red sits in the low byte and blue in the high one, as the engine's colours expect: Rgb(234, 56,
// 47) gives 234 + 14336 + 3080192 = 3094762.
constexpr double Rgb(int32_t r, int32_t g, int32_t b) { return r + g * 256.0 + b * 65536.0; }
constexpr double kShortColour = Rgb(234, 56, 47);
constexpr double kNormalColour = Rgb(230, 238, 245);
// Indexed by slot, so the order of the entries is the slot number itself.
constexpr const VariableRefEntry* kSlotIds[kSlots] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                                      &var::player3_id};

template <typename... A>
void Call(CInstance* self, CInstance* other, const BuiltinRefEntry& f, A&&... args) {
    script::Value r;
    script::Builtin(self, other, r, f, static_cast<A&&>(args)...);
}

// One player's price while someone waits in the ice or there is one player.
bool SingleDisplay() {
    // Step and ShownSlot both ask this, so the slot that is drawn is the one the step judged for
    // funds. With three players and one of them to revive it is true, although players is above 1.
    return script::Ne(script::GetGlobal(var::player_to_revive), -1) || script::Le(script::GetGlobal(var::players), 1);
}

// A slot outside 0 to 3 counts as not short, and the range is tested before the coins are indexed.
// Exactly enough is enough: 12 coins against a price of 12 is not short.
bool Short(double slot, double price) {
    const int32_t s = int32_t(slot);
    return s >= 0 && s < kSlots && script::Lt(script::GetGlobal(var::inv_coins, s), price);
}

// The slot whose price is drawn: the single player's, or the shown entry.
int32_t ShownSlot(CInstance* self) {
    using script::Get;
    const double slot = SingleDisplay() ? Get(self, var::player_prices)
                                        : Get(self, var::show_price, int32_t(Get(self, var::price_to_show)));
    return int32_t(slot);
}

}  // namespace shop_gun_price

// The zero prices and positions are placeholders. The stand creates the tag first and feeds it
// afterwards, so these defaults must be in place before its writes and never be set again later.
ScriptValue* tsl_Script_ShopGunPriceCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    namespace here = shop_gun_price;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    // No surface has this id, so the first draw finds none and makes one.
    Set(self, var::price_surf, -1);
    for (int32_t p = 0; p < here::kSlots; ++p) {
        Set(self, var::price, 0, p);
        Set(self, var::coin_pos_x, 0, p);
        Set(self, var::text_pos_x, 0, p);
    }
    Set(self, var::bought, 0);
    Set(self, var::no_funds, 0);
    Set(self, var::first_time, 1);
    Set(self, var::player_prices, 0);
    for (int32_t p = 0; p < here::kSlots; ++p) Set(self, var::blink_price, 0, p);
    Set(self, var::show_price, 0, 0);
    Set(self, var::show_price, 0, 1);
    Set(self, var::switch_price, 0);
    Set(self, var::price_to_show, 0);
    Set(self, var::alarm_first_time, 1);
    Set(self, var::player_is_on_tile, -1);
    Set(self, var::selected, 0);
    for (int32_t p = 0; p < here::kSlots; ++p) Set(self, var::player_shop, 0, p);
    return result;
}

ScriptValue* tsl_Script_ShopGunPrice(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace here = shop_gun_price;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Done in the first step and not again: a slot counts as in the game when the controller's id
    // for it is not -1 at that moment.
    if (Eq(Get(self, var::first_time), 1)) {
        // Without a controller no slot is in the game.
        const bool controller = effect_common::Exists(self, other, here::kMainController);
        for (int32_t k = 0; controller && k < here::kSlots; ++k) {
            if (Eq(GetOf(here::kMainController, *here::kSlotIds[k]), -1)) continue;
            Set(self, var::player_shop, 1, k);
            Set(self, var::blink_price, 1, k);
        }
        Set(self, var::first_time, 0);
    }
    const bool single = here::SingleDisplay();
    frame.Line(2);
    if (single) {
        // The lowest slot in the game that is not the one waiting is taken: with slots 0 and 1 in
        // and 0 waiting, slot 1 is shown. If none qualifies, player_prices and no_funds keep their
        // last values.
        const double waiting = GetGlobal(var::player_to_revive);
        for (int32_t p = 0; p < here::kSlots; ++p) {
            if (!Eq(Get(self, var::player_shop, p), 1) || Eq(p, waiting)) continue;
            Set(self, var::player_prices, p);
            Set(self, var::no_funds, here::Short(p, Get(self, var::price, p)) ? 1 : 0);
            break;
        }
    } else {
        frame.Line(3);
        const double onTile = Get(self, var::player_is_on_tile);
        int32_t n = 0;
        // Entries are packed in slot order: slots 0, 2 and 3 fill entries 0, 1 and 2, and since
        // the turns only flip between entries 0 and 1, slot 3 shows only from the tile. With
        // someone there all filled entries name that slot, so a flip changes nothing on screen.
        for (int32_t p = 0; p < here::kSlots; ++p) {
            if (!Eq(Get(self, var::blink_price, p), 1)) continue;
            Set(self, var::show_price, Ne(onTile, -1) ? onTile : p, n);
            ++n;
        }
        frame.Line(4);
        // The flag raised by the alarm is used up here and the alarm set again, which keeps the
        // turns going. In single display this is not reached, so a raised flag waits until the
        // turns resume.
        if (Eq(Get(self, var::switch_price), 1)) {
            Set(self, var::switch_price, 0);
            Set(self, var::delta_alarm, QfSpeed(), 0);
            Set(self, var::price_to_show, Ne(Get(self, var::price_to_show), 0) ? 0 : 1);
        }
        frame.Line(5);
        // Read after the flip, so the funds are judged for the entry the next draw will use.
        const double shown = Get(self, var::show_price, int32_t(Get(self, var::price_to_show)));
        Set(self, var::no_funds, here::Short(shown, Get(self, var::price, int32_t(shown))) ? 1 : 0);
    }
    frame.Line(6);
    // The first turn comes a second after the tag's first step.
    if (Eq(GetGlobal(var::player_to_revive), -1) && Gt(GetGlobal(var::players), 1) &&
        Eq(Get(self, var::alarm_first_time), 1)) {
        Set(self, var::delta_alarm, QfSpeed(), 0);
        // Without this each step would set the alarm back to a full second and it would never run
        // out.
        Set(self, var::alarm_first_time, 0);
    }
    return result;
}

ScriptValue* tsl_Script_ShopGunPriceAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Only a flag is raised; the step does the flip, so the new entry and its no_funds change
    // together.
    script::Set(self, game::var::switch_price, 1);
    return result;
}

ScriptValue* tsl_Script_ShopGunPriceDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    using namespace shop_gun_price;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double surface = Get(self, var::price_surf);
    if (!Truth(BuiltinReal(self, other, builtin::surface_exists, surface))) {
        // The first frame (or one after the surfaces were lost) only makes it.
        const double made = BuiltinReal(self, other, builtin::surface_create, kSurfWidth, kSurfHeight);
        Set(self, var::price_surf, made);
        // The target has to be given back before returning, or whatever is drawn next would land
        // in this surface.
        Call(self, other, builtin::surface_set_target, made);
        Call(self, other, builtin::draw_clear_alpha, kWhite, 0);
        Call(self, other, builtin::surface_reset_target);
        return result;
    }
    frame.Line(2);
    Call(self, other, builtin::surface_set_target, surface);
    // The surface keeps its pixels between frames, so it is wiped to full transparency first. For
    // a bought stand nothing follows, and the empty surface is what makes the tag blank.
    Call(self, other, builtin::draw_clear_alpha, kWhite, 0);
    if (Eq(Get(self, var::bought), 0)) {
        Call(self, other, builtin::draw_set_valign, kMiddleAlign);
        const bool noFunds = Ne(Get(self, var::no_funds), 0);
        if (Eq(Get(self, var::selected), 1) && Eq(Get(self, var::no_funds), 1)) {
            // Without an eagle in the room the icon rests on its first frame.
            const bool eagle = effect_common::Exists(self, other, kEagle);
            // The frame counter lives on the eagle, so all tags showing the icon stay on the same
            // frame; the fraction is cut to get a whole frame.
            const double steal = eagle ? std::trunc(GetOf(kEagle, var::steal_anim_frame)) : 0;
            Call(self, other, builtin::draw_sprite, kStealIcon, steal, 15, kMiddle);
        } else {
            Call(self, other, builtin::draw_set_halign, kLeftAlign);
            Call(self, other, builtin::draw_set_font, kFont);
            Call(self, other, builtin::draw_set_colour, noFunds ? kShortColour : kNormalColour);
            const int32_t q = ShownSlot(self);
            Value text;
            Builtin(self, other, text, builtin::string, Get(self, var::price, q));
            Call(self, other, builtin::draw_text, Get(self, var::text_pos_x, q), kMiddle, text);
            // The draw colour is shared engine state and would otherwise tint later text.
            Call(self, other, builtin::draw_set_colour, kWhite);
            Call(self, other, builtin::draw_sprite, kCoinIcon, 0, Get(self, var::coin_pos_x, q), kMiddle);
        }
    }
    frame.Line(3);
    // Drawing must return to the previous target first, as a surface cannot be drawn onto itself.
    Call(self, other, builtin::surface_reset_target);
    Call(self, other, builtin::draw_surface, surface, Get(self, var::x), Get(self, var::y));
    return result;
}

ScriptValue* tsl_Script_ShopGunPriceDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double surface = Get(self, game::var::price_surf);
    // The engine does not free a surface along with its instance, so it is released here. The
    // check covers a tag that was never drawn, whose id is still -1, and a surface already lost.
    if (Truth(BuiltinReal(self, other, game::builtin::surface_exists, surface)))
        shop_gun_price::Call(self, other, game::builtin::surface_free, surface);
    return result;
}
