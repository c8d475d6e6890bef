// The item action dispatch: the case of the entry taken, then what every
// entry of a kind shares: a new gun's values on the held gun, a new ability
// in the slot's arrays and the player (the replaced one dropped when the new
// one came from the world), and the entry counted in the collection log.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/ItemsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/HeldGun.h"
#include "game/items/ItemActions.h"
#include "game/items/ItemCaseSupport.h"
#include "game/items/ItemCatalogue.h"

namespace switch_item_actions {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr double kNoone = -4;

// The case group of a whole-number entry, or none between the ranges.
using Group = void (*)(items::ActionCall&, int32_t);
inline Group GroupOf(int32_t id) {
    if (id >= 0 && id <= 76) return items::ItemActions;
    if (id >= 600 && id <= 656) return items::WeaponActions;
    if (id >= 800 && id <= 813) return items::AbilityActions;
    if (id >= 1000 && id <= 1074) return items::ArtefactActions;
    return nullptr;
}

// The slot a player's number names: its whole part; a number no array has
// an element for gets no writes.
using items::cases::SlotOf;

// Runs as the taker (the caller's self as other), as a `with` over it would;
// a taker that is gone is never read.
inline void GunRefresh(items::ActionCall& call) {
    if (call.taker) weapons::RefreshHeldGun(call.taker, call.self);
}

inline void WriteRecordToSlot(const items::ActionCall& call, int32_t slot) {
    using namespace script;
    if (slot < 0) return;
    SetGlobal(var::ability, call.abilityNumber, slot);
    SetGlobal(var::ability_cooldown, call.abilityCooldown, slot);
    SetGlobal(var::ability_sprite, call.abilitySprite, slot);
    SetGlobal(var::ability_use_time, call.abilityUseTime, slot);
}

// The replaced ability falls at the taker's feet and slides away.
inline void DropAbility(items::ActionCall& call, CInstance* p, double previous) {
    using namespace script;
    SetGlobal(var::item_is, 3);
    SetGlobal(var::item_specific, previous);
    const double drop = BuiltinReal(call.self, call.other, builtin::instance_create_depth, Get(p, var::x),
                                    Get(p, var::y) + 3, 0, kItem);
    const int32_t d = Real_ToInt32(drop);
    SetOf(d, var::kick_off, 1);
    SetOf(d, var::spd, 2);
    const double r = BuiltinReal(call.self, call.other, builtin::irandom, 360);
    SetOf(d, var::dir, r);
    SetOf(d, var::dir2, combat::ConvertDir360(call.self, call.other, {.direction = r + 180}));
}

// A case that gave no ability record (an id between the ranges, or noone
// with an entry that is no ability) installs nothing: its unset record
// would otherwise overwrite the slot's ability with nothing.
inline void AbilityInstall(items::ActionCall& call) {
    using namespace script;
    if (!call.abilitySet) return;
    if (Eq(call.player, kNoone)) {
        if (call.self) WriteRecordToSlot(call, SlotOf(call.self));
        return;
    }
    if (!(Ge(call.id, 800) && Lt(call.id, 1000)) || !call.taker) return;
    CInstance* p = call.taker;
    const double previous = Get(p, var::ability) + 800;
    WriteRecordToSlot(call, SlotOf(p));
    Set(p, var::ability, call.abilityNumber);
    Set(p, var::ability_cooldown, call.abilityCooldown);
    Set(p, var::ability_sprite, call.abilitySprite);
    Set(p, var::ability_use_time, call.abilityUseTime);
    Set(p, var::delta_alarm, 0, 2);
    Set(p, var::ability_available, 1);
    if (Eq(call.origin, 0)) DropAbility(call, p, previous);
}

// Only what a live player took from the world counts: an id naming a player
// that is gone took nothing, whatever log number its case left. Until the
// collection log has made its counters there is nothing to count.
inline void Count(items::ActionCall& call) {
    using namespace script;
    if (!Eq(call.origin, 0) || Eq(call.player, kNoone) || !call.taker || Lt(call.logNumber, 0)) return;
    const int32_t row = Lt(call.id, 600) ? 0 : Lt(call.id, 800) ? 3 : Lt(call.id, 1000) ? 2 : 1;
    Value counts, v, r;
    CInstance* in = call.self;
    CInstance* by = call.other;
    With(in, by, kMainController, [&] { Read(in, var::col_count.slot, *counts); });
    if (counts->Kind() != kKindArray) return;
    Builtin(call.self, call.other, v, builtin::array_get_2D, counts, row, call.logNumber);
    Builtin(call.self, call.other, r, builtin::array_set_2D, counts, row, call.logNumber, v.Real() + 1);
}

}  // namespace switch_item_actions

ScriptValue* tsl_Script_SwitchItemActions(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                          ScriptValue** args) {
    const items::SwitchItemActionsParams params(argc, args);
    using namespace script;
    namespace s = switch_item_actions;
    Frame frame(__func__);
    result->SetReal(0);
    items::ActionCall call;
    call.self = self;
    call.other = other;
    call.id = NumberOr(params.item_value(), -1);
    call.player = NumberOr(params.player_value(), s::kNoone);
    call.origin = NumberOr(params.flag_value(), 1);
    if (!Eq(call.player, s::kNoone)) call.taker = items::cases::Live(call.player);
    frame.Line(2);
    // An id that matches no case (-1 from an empty pool among them) is ignored.
    int32_t whole = 0;
    const s::Group group = items::WholeId(call.id, whole) ? s::GroupOf(whole) : nullptr;
    if (group) group(call, whole);
    frame.Line(3);
    // Between the gun entries and the abilities no case ran: the held gun is
    // not reset, or an unknown id would hand out a free reload.
    if (group && !Eq(call.player, s::kNoone) && Ge(call.id, 600) && Lt(call.id, 800)) s::GunRefresh(call);
    frame.Line(4);
    s::AbilityInstall(call);
    frame.Line(5);
    s::Count(call);
    return result;
}
