// The move state's floor-item section: the nearest item in reach, its
// prompt and outline, the take key, the release and the push.
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kItem = game::object::o_item;
constexpr double kReach = 17;
constexpr double kPushReach = 12;
constexpr double kPushFootOffset = 4;  // the push measures from the player's feet
constexpr double kPushSpeed = 1.5;
constexpr double kFirstAbility = 800;
constexpr double kFirstArtefact = 1000;

bool IsArtefact(double number) { return script::Ge(number, kFirstArtefact); }
bool IsAbility(double number) { return script::Ge(number, kFirstAbility) && script::Lt(number, kFirstArtefact); }

// The newt's tongue keeps artefacts out of reach, the venom abilities;
// items and guns are always takeable.
bool MayTake(double number, int32_t pn) {
    using namespace script;
    if (Lt(number, kFirstAbility)) return true;
    if (IsArtefact(number)) return Eq(GetGlobal(var::artefact_newts_tongue, pn), 0);
    return Eq(GetGlobal(var::artefact_venom, pn), 0);
}

// Forbidden only by a flag of exactly 1: any other value that is not 0
// leaves the item neither takeable nor pushed.
bool Forbidden(double number, int32_t pn) {
    using namespace script;
    if (IsArtefact(number)) return Eq(GetGlobal(var::artefact_newts_tongue, pn), 1);
    if (IsAbility(number)) return Eq(GetGlobal(var::artefact_venom, pn), 1);
    return false;
}

bool Pressed(CInstance* self) {
    using namespace script;
    return Eq(Get(self, var::key_action), 1) ||
           (Eq(Get(self, var::key_action2), 1) && Eq(GetGlobal(var::with_keyboard), Get(self, var::player_number)));
}

bool InstanceExists(CInstance* self, CInstance* other, double id) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, id));
}

// Copies a value that need not be a number (a name, a description) from the
// item to another instance.
void CopyOf(int32_t item, const VariableRefEntry& fromVar, CInstance* to, const VariableRefEntry& toVar) {
    script::Value v;
    script::ReadOf(item, fromVar.slot, *v);
    script::Write(to, toVar.slot, *v);
}

void CopyOf(int32_t item, const VariableRefEntry& fromVar, int32_t to, const VariableRefEntry& toVar) {
    script::Value v;
    script::ReadOf(item, fromVar.slot, *v);
    script::WriteTo(to, toVar.slot, *v);
}

// The item that showed its outline for this player gets its own look back;
// an id that has gone stays as it is.
void RestoreOutline(CInstance* self, CInstance* other, int32_t line) {
    using namespace script;
    MoveLine(line);
    const double old = Get(self, var::nearest_item_old);
    if (Eq(old, -1) || !InstanceExists(self, other, old)) return;
    MoveLine(line + 1);
    const int32_t o = static_cast<int32_t>(old);
    SetOf(o, var::sprite_index, GetOf(o, var::item_sprite));
    MoveLine(line + 2);
    Set(self, var::nearest_item_old, -1);
}

// The button stays while a door or another interaction shows it.
void HideButton(CInstance* self, const MoveLocals& m, int32_t line) {
    using namespace script;
    MoveLine(line);
    if (!Eq(m.door_enter, 0) || !Eq(m.prompt_shown, 0)) return;
    MoveLine(line + 1);
    SetOf(static_cast<int32_t>(Get(self, var::take_button)), var::visible, 0);
}

void HideText(CInstance* self, int32_t textLine) {
    using namespace script;
    MoveLine(textLine);
    SetOf(static_cast<int32_t>(Get(self, var::take_button_text)), var::visible, 0);
    MoveLine(textLine + 1);
    Set(self, var::item_dist, 0);
}

// Another interaction owns the button: the item only lets go of its outline
// and its text.
void ReleaseToOtherPrompt(CInstance* self, CInstance* other) {
    RestoreOutline(self, other, 1809);
    HideText(self, 1814);
}

// A forbidden item under the player's feet slides away from them each step
// until its own kick takes over.
void PushForbidden(CInstance* self, CInstance* other, int32_t item, double number) {
    using namespace script;
    MoveLine(1820);
    const double x = Get(self, var::x);
    const double feetY = Get(self, var::y) + kPushFootOffset;
    const double ix = GetOf(item, var::x);
    const double iy = GetOf(item, var::y);
    if (!Forbidden(number, static_cast<int32_t>(Get(self, var::player_number))) ||
        !Lt(BuiltinReal(self, other, builtin::point_distance, x, feetY, ix, iy), kPushReach) ||
        !Gt(Get(self, var::player_lives), 0))
        return;
    MoveLine(1824);
    if (!Eq(GetOf(item, var::kick_off), 0)) return;
    MoveLine(1825);
    SetOf(item, var::spd, kPushSpeed);
    MoveLine(1826);
    SetOf(item, var::dir, BuiltinReal(self, other, builtin::point_direction, x, feetY, ix, iy));
}

void ReleaseOutOfReach(CInstance* self, CInstance* other, const MoveLocals& m, int32_t item, double number) {
    PushForbidden(self, other, item, number);
    HideButton(self, m, 1831);
    RestoreOutline(self, other, 1835);
    HideText(self, 1840);
}

void ReleaseNoItem(CInstance* self, CInstance* other, const MoveLocals& m) {
    HideButton(self, m, 1846);
    RestoreOutline(self, other, 1850);
    HideText(self, 1855);
}

// The item in reach takes the outline over from the one shown before.
void HandOverOutline(CInstance* self, CInstance* other, int32_t item) {
    using namespace script;
    MoveLine(1662);
    SetOf(item, var::sprite_index, GetOf(item, var::outline_sprite));
    MoveLine(1663);
    const double old = Get(self, var::nearest_item_old);
    if (!Eq(old, -1) && !Eq(old, item) && InstanceExists(self, other, old)) {
        MoveLine(1664);
        const int32_t o = static_cast<int32_t>(old);
        SetOf(o, var::sprite_index, GetOf(o, var::item_sprite));
    }
    MoveLine(1666);
    Set(self, var::nearest_item_old, item);
}

void ShowPrompt(CInstance* self, int32_t item, double number) {
    using namespace script;
    const int32_t text = static_cast<int32_t>(Get(self, var::take_button_text));
    MoveLine(1669);
    SetOf(text, var::visible, 1);
    MoveLine(1670);
    CopyOf(item, var::item_name, text, var::item_name);
    MoveLine(1671);
    SetOf(text, var::artefact, IsArtefact(number) ? 1 : 0);
    MoveLine(1678);
    CopyOf(item, var::item_des_text, self, var::player_item_des_text);
}

}  // namespace

void FloorItems(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    MoveLine(1647);
    if (!InstanceExists(self, other, kItem) ||
        Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x), Get(self, var::y), kDoor))) {
        ReleaseNoItem(self, other, m);
        return;
    }
    MoveLine(1648);
    const int32_t item = static_cast<int32_t>(
        BuiltinReal(self, other, builtin::instance_nearest, Get(self, var::x), Get(self, var::y), kItem));
    MoveLine(1650);
    const double number = GetOf(item, var::item_number);
    const double dist = BuiltinReal(self, other, builtin::point_distance, Get(self, var::x), Get(self, var::y),
                                    GetOf(item, var::x), GetOf(item, var::y));
    if (!Lt(dist, kReach) || !MayTake(number, static_cast<int32_t>(Get(self, var::player_number)))) {
        ReleaseOutOfReach(self, other, m, item, number);
        return;
    }
    MoveLine(1655);
    Set(self, var::item_dist, 1);
    MoveLine(1657);
    if (!Eq(m.prompt_shown, 0)) {
        ReleaseToOtherPrompt(self, other);
        return;
    }
    MoveLine(1659);
    SetOf(static_cast<int32_t>(Get(self, var::take_button)), var::visible, 1);
    HandOverOutline(self, other, item);
    ShowPrompt(self, item, number);
    MoveLine(1681);
    if (!Pressed(self)) return;
    // The take, from the item's action on, is a section of its own.
    if (CInstance* taken = InstanceHash::Find(item)) TakeFloorItem(self, other, m, taken);
}

}  // namespace player_states
