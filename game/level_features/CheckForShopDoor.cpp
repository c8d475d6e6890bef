// Whether the level holds a shop door (kind 2), whatever its place among
// the doors.
#include "game/common/GameScript.h"

// Returns 1 or 0 in result by walking the live o_door instances and stopping at the first of kind
// 2. With no doors at all the loop never runs and the answer is 0. DoorEntry's ShopDoorReturned
// relies on that 1 before it lowers workshop_doors.
ScriptValue* tsl_Script_CheckForShopDoor(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    namespace builtin = game::builtin;
    constexpr int32_t kDoor = game::object::o_door;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    double found = 0;
    frame.Line(2);
    for (double i = 0; Lt(i, BuiltinReal(self, other, builtin::instance_number, kDoor)); ++i) {
        const double door = BuiltinReal(self, other, builtin::instance_find, kDoor, i);
        if (Eq(GetOf(int32_t(door), game::var::type), 2)) {
            found = 1;
            break;
        }
    }
    frame.Line(3);
    result->SetReal(found);
    return result;
}
