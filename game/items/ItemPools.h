// What the pool scripts share: the ids they name in more than one place (the
// co-op artefacts, which the solo run takes out of its pool and the pick
// refuses without a living partner), the argument of a per-id look-up, and
// the removal of an id from a pool.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "game/common/GameScript.h"

namespace item_pools {

// The artefacts that need a partner to mean anything.
inline constexpr int32_t kCoopArtefacts[] = {1008, 1017, 1019, 1025, 1028, 1032, 1043, 1045, 1056, 1062, 1065};

// The look-ups' one argument as a number; no argument, or one that is no
// number, is no id of any table and so gets the table's default.
inline bool IdArgument(const ScriptValue* given, double& id) {
    if (!given || !script::IsNumber(*given)) return false;
    id = ScriptValue_ToReal(*given);
    return true;
}
// The same for a look-up the game's code does not call, by the call's arguments.
inline bool IdArgument(int argc, ScriptValue** args, double& id) {
    return IdArgument(argc > 0 ? args[0] : nullptr, id);
}

template <typename Ids>
inline bool IsOneOf(double id, const Ids& ids) {
    for (int32_t entry : ids)
        if (script::Eq(id, entry)) return true;
    return false;
}
inline bool IsOneOf(double id, std::initializer_list<int32_t> ids) {
    for (int32_t entry : ids)
        if (script::Eq(id, entry)) return true;
    return false;
}

// Takes each id out of the global pool where it stands; an id no longer
// there leaves the pool as it is (its position is -1, which deletes nothing).
template <typename Ids>
inline void Remove(CInstance* self, CInstance* other, const VariableRefEntry& pool, const Ids& ids) {
    using namespace script;
    Value list, r;
    ReadGlobal(pool.slot, *list);
    for (int32_t id : ids) {
        const double at = BuiltinReal(self, other, game::builtin::ds_list_find_index, list, id);
        Builtin(self, other, r, game::builtin::ds_list_delete, list, at);
    }
}
inline void Remove(CInstance* self, CInstance* other, const VariableRefEntry& pool,
                   std::initializer_list<int32_t> ids) {
    Remove<std::initializer_list<int32_t>>(self, other, pool, ids);
}

}  // namespace item_pools
