// The move state at the item machines: the prompt, the payment in hearts,
// keys or coins, and the item thrown in.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace move_machine {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMachine = game::object::o_machine;
constexpr int32_t kMachineItem = game::object::o_machine_item;
constexpr double kCoins = 0, kHearts = 1, kKeys = 2;
constexpr double kReach = 35;
constexpr double kOsPs4 = 14, kOsXboxOne = 15;
constexpr double kSoundPriority = 15;

// What one use of a machine keeps while it runs.
struct Use {
    int32_t nearest_machine = -4;
    double machine_kind = 0;
    double slot_dx = 0, slot_dy = 0;  // from the machine to where the payment lands
};

bool Pressed(CInstance* self) {
    using namespace script;
    return Eq(Get(self, var::key_action), 1) ||
           (Eq(Get(self, var::key_action2), 1) && Eq(GetGlobal(var::with_keyboard), Get(self, var::player_number)));
}

// The player can pay what the machine takes: hearts, then keys, then coins;
// a kind the machine does not know takes nothing.
bool CanPay(CInstance* self, double kind) {
    using namespace script;
    const int32_t pn = Real_ToInt32(Get(self, var::player_number));
    if (Eq(kind, kHearts) && Gt(Get(self, var::player_lives), 0)) return true;
    if (Eq(kind, kKeys) && Gt(GetGlobal(var::inv_keys, pn), 0)) return true;
    return Eq(kind, kCoins) && Gt(GetGlobal(var::inv_coins, pn), 0);
}

bool Usable(CInstance* self, CInstance* other, int32_t machine) {
    using namespace script;
    const double d = BuiltinReal(self, other, builtin::point_distance, GetOf(machine, var::x), GetOf(machine, var::y),
                                 Get(self, var::x), Get(self, var::y));
    return Lt(d, kReach) && Eq(GetOf(machine, var::interactible), 1) && CanPay(self, GetOf(machine, var::machine));
}

// Only an instance id: a machine without its outline must not reach an
// object's instances through a small number.
void Outline(int32_t machine, double visible) {
    const double outline = script::GetOf(machine, var::outline);
    if (outline >= kFirstInstanceId) script::SetOf(Real_ToInt32(outline), var::visible, visible);
}

void TakeButton(CInstance* self, double visible) {
    script::SetOf(Real_ToInt32(script::Get(self, var::take_button)), var::visible, visible);
}

// Nothing on the consoles; elsewhere only a build with the store running.
// The platform switch stands at `line`, the store test 9 lines on.
void Achievement(CInstance* self, CInstance* other, int32_t line, const char* name) {
    using namespace script;
    MoveLine(line);
    const double os = Get(self, var::os_type);
    if (Eq(os, kOsPs4) || Eq(os, kOsXboxOne)) return;
    MoveLine(line + 9);
    if (!Eq(GetGlobal(var::drm_free), 0) || !Truth(BuiltinReal(self, other, builtin::steam_initialised))) return;
    MoveLine(line + 10);
    Value r;
    Builtin(self, other, r, builtin::steam_set_achievement, name);
}

// A key waits once in the unlock queue: looked for at `line`, added on the next.
void QueueUnlock(CInstance* self, CInstance* other, int32_t line, const char* key) {
    using namespace script;
    MoveLine(line);
    const double list = GetGlobal(var::unlock_now);
    if (!Eq(BuiltinReal(self, other, builtin::ds_list_find_index, list, key), -1)) return;
    MoveLine(line + 1);
    Value r;
    Builtin(self, other, r, builtin::ds_list_add, list, key);
}

// The hearts given so far under the player's screen place. The record holds
// two places; a third or fourth hero's count starts from 0 where the record
// has no entry for it (the write then makes one).
double HeartsGiven(int32_t storyId) {
    ScriptValue record;
    record.InitUnset();
    script::ReadGlobal(var::machine_hp_insered.slot, record);
    const bool held = storyId >= 0 && record.Kind() == kKindArray && record.arr && record.arr->rowCount >= 1 &&
                      storyId < record.arr->rows[0].length;
    record.Free();
    return held ? script::GetGlobal(var::machine_hp_insered, storyId) : 0;
}

// Which hit point pays: skin 2 spends a life while it has more than one,
// else a maximum while that is above one; the last life goes only when
// nothing else can pay.
void PayHeart(CInstance* self, CInstance* other, Use& u) {
    using namespace script;
    MoveLine(1439);
    double heart_cost = 0;
    MoveLine(1440);
    double max_heart_cost = 0;
    MoveLine(1441);
    double last_heart = 0;
    MoveLine(1443);
    if (Eq(Get(self, var::skin), 2)) {
        MoveLine(1444);
        if (Gt(Get(self, var::player_lives), 1)) {
            MoveLine(1445);
            heart_cost = 1;
        } else {
            MoveLine(1447);
            if (Gt(Get(self, var::player_lives_max), 1)) {
                MoveLine(1448);
                max_heart_cost = 1;
            } else {
                MoveLine(1450);
                heart_cost = 1;
                MoveLine(1451);
                last_heart = 1;
            }
        }
    } else {
        MoveLine(1455);
        heart_cost = 1;
        MoveLine(1456);
        if (Eq(Get(self, var::player_lives), 1)) {
            MoveLine(1457);
            last_heart = 1;
        }
    }
    MoveLine(1461);
    if (Eq(last_heart, 1)) {
        MoveLine(1462);
        Value blank(" ");
        Write(self, var::killed_by_name.slot, *blank);
        MoveLine(1463);
        Set(self, var::killed_by_sprite, -1);
        MoveLine(1465);
        Outline(u.nearest_machine, 0);
        MoveLine(1466);
        TakeButton(self, 0);
        Achievement(self, other, 1469, "ach_i_give_my_heart");
    }
    MoveLine(1484);
    Set(self, var::player_lives, Get(self, var::player_lives) - heart_cost);
    MoveLine(1485);
    Set(self, var::player_lives_max, Get(self, var::player_lives_max) - max_heart_cost);
    MoveLine(1486);
    Set(self, var::hitpoints, 0);
    MoveLine(1487);
    u.slot_dx = -15;
    MoveLine(1488);
    u.slot_dy = 2;
    MoveLine(1491);
    const int32_t storyId = Real_ToInt32(Get(self, var::story_id));
    const double given = HeartsGiven(storyId) + 1;
    SetGlobal(var::machine_hp_insered, given, storyId);
    MoveLine(1492);
    if (Gt(given, 9) && Eq(BuiltinReal(self, other, builtin::ds_grid_get, GetGlobal(var::log_locked), 3, 47), 1))
        QueueUnlock(self, other, 1492, "thistle");
}

void PayKey(CInstance* self, Use& u) {
    using namespace script;
    const int32_t pn = Real_ToInt32(Get(self, var::player_number));
    MoveLine(1498);
    SetGlobal(var::inv_keys, GetGlobal(var::inv_keys, pn) - 1, pn);
    MoveLine(1499);
    u.slot_dx = -10;
    MoveLine(1500);
    u.slot_dy = 4;
}

void PayCoin(CInstance* self, CInstance* other, Use& u) {
    using namespace script;
    const int32_t pn = Real_ToInt32(Get(self, var::player_number));
    MoveLine(1504);
    SetGlobal(var::inv_coins, GetGlobal(var::inv_coins, pn) - 1, pn);
    MoveLine(1505);
    u.slot_dx = -6;
    MoveLine(1506);
    u.slot_dy = 4;
    QueueUnlock(self, other, 1508, "hot_coin");
    Achievement(self, other, 1513, "ach_its_not_arcade");
}

// The payment hops from the player into the machine's slot.
void ThrowIn(CInstance* self, CInstance* other, const Use& u) {
    using namespace script;
    MoveLine(1530);
    const int32_t inserted_item = Real_ToInt32(BuiltinReal(self, other, builtin::instance_create_depth,
                                                           Get(self, var::x), Get(self, var::y), Get(self, var::depth),
                                                           kMachineItem));
    MoveLine(1531);
    SetOf(inserted_item, var::dest_x, GetOf(u.nearest_machine, var::x) + u.slot_dx);
    MoveLine(1532);
    SetOf(inserted_item, var::dest_y, GetOf(u.nearest_machine, var::y) + u.slot_dy);
    MoveLine(1533);
    SetOf(inserted_item, var::machine, u.machine_kind);
    MoveLine(1534);
    SetOf(inserted_item, var::machine_id, u.nearest_machine);
    MoveLine(1537);
    Value r;
    settings::PlayNewSound(
        self, other, r,
        {.sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_move_machine_throw_in_1,
                              game::sound::snd_move_machine_throw_in_2, game::sound::snd_move_machine_throw_in_3),
         .priority = kSoundPriority,
         .pitch = -1});
}

}  // namespace move_machine

void ShopMachine(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    using namespace move_machine;
    move_machine::Use u;
    MoveLine(1420);
    u.nearest_machine = Real_ToInt32(
        BuiltinReal(self, other, builtin::instance_nearest, Get(self, var::x), Get(self, var::y), kMachine));
    MoveLine(1421);
    if (!Usable(self, other, u.nearest_machine)) {
        MoveLine(1541);
        if (Eq(m.prompt_shown, 0)) {
            MoveLine(1542);
            TakeButton(self, 0);
        }
        MoveLine(1544);
        Outline(u.nearest_machine, 0);
        return;
    }
    MoveLine(1426);
    TakeButton(self, 1);
    MoveLine(1427);
    m.prompt_shown = 1;
    MoveLine(1429);
    Outline(u.nearest_machine, 1);
    MoveLine(1431);
    if (!Pressed(self)) return;
    MoveLine(1433);
    SetOf(u.nearest_machine, var::interactible, 0);
    MoveLine(1435);
    u.slot_dx = 0;
    MoveLine(1436);
    u.slot_dy = 0;
    MoveLine(1437);
    u.machine_kind = GetOf(u.nearest_machine, var::machine);
    if (Eq(u.machine_kind, kHearts))
        PayHeart(self, other, u);
    else if (Eq(u.machine_kind, kKeys))
        PayKey(self, u);
    else
        PayCoin(self, other, u);
    ThrowIn(self, other, u);
}

}  // namespace player_states
