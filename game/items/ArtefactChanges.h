// What the artefact cases share: the taker's slot, its partner, and the
// value changes most artefacts are made of, written as rows of a table.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/common/GameScript.h"
#include "game/items/ItemActions.h"
#include "game/items/ItemCaseSupport.h"

namespace artefact_changes {

namespace var = game::var;

enum class Op : uint8_t { kMul, kAdd, kSet };
// Where a change lands: the taker's element of a per-player array, a value of
// the whole run, or a variable of the taking player itself.
enum class Scope : uint8_t { kSlot, kRun, kTaker };

struct Change {
    int32_t id;
    const VariableRefEntry* v;
    Scope scope;
    Op op;
    double amount;
};

inline double Applied(Op op, double old, double amount) {
    return op == Op::kMul ? old * amount : op == Op::kAdd ? old + amount : amount;
}

using items::cases::Live;
// A number no array has an element for is slot -1: such a slot gets no writes.
inline int32_t Slot(CInstance* taker) { return items::cases::SlotOf(taker); }

// Every row of the id, in the table's order.
template <size_t N>
void ApplyChanges(const Change (&rows)[N], CInstance* taker, int32_t id) {
    using namespace script;
    const int32_t pn = Slot(taker);
    for (const Change& c : rows) {
        if (c.id != id || (c.scope == Scope::kSlot && pn < 0)) continue;
        switch (c.scope) {
        case Scope::kSlot: SetGlobal(*c.v, Applied(c.op, GetGlobal(*c.v, pn), c.amount), pn); break;
        case Scope::kRun: SetGlobal(*c.v, Applied(c.op, GetGlobal(*c.v), c.amount)); break;
        case Scope::kTaker: Set(taker, *c.v, Applied(c.op, Get(taker, *c.v), c.amount)); break;
        }
    }
}

// The taker's co-op partner. -1 (no partner) names the taker itself, as the
// self selector does; a partner that is gone is null, so nothing reads it.
inline CInstance* Partner(CInstance* taker) {
    const double coop = script::Get(taker, var::player_coop);
    if (script::Eq(coop, -1)) return taker;
    return Live(coop);
}

}  // namespace artefact_changes
