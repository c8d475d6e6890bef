// The collection log's starting locks: the entries a new save has to earn
// before a run may offer them. Only these cells are set: every caller clears
// the whole grid first.
#include <initializer_list>

#include "game/common/GameScript.h"

namespace {

void Lock(CInstance* self, CInstance* other, const script::Value& grid, int32_t column,
          std::initializer_list<int32_t> rows) {
    script::Value r;
    for (int32_t row : rows) script::Builtin(self, other, r, game::builtin::ds_grid_set, grid, column, row, 1);
}

}  // namespace

ScriptValue* tsl_Script_ResetLogLockedGrid(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value grid;
    ReadGlobal(game::var::log_locked.slot, *grid);
    frame.Line(1);
    Lock(self, other, grid, 0, {57, 61, 65, 73, 75});
    frame.Line(2);
    Lock(self, other, grid, 1, {36, 39, 42, 58, 60, 64, 66, 69, 70, 73, 74});
    frame.Line(3);
    Lock(self, other, grid, 2, {9, 10, 11, 12, 13});
    frame.Line(4);
    Lock(self, other, grid, 3, {27, 28, 29, 33, 34, 39, 42, 47, 49, 50, 52, 53, 54, 55});
    frame.Line(5);
    Lock(self, other, grid, 4, {5, 6, 7, 8, 9});
    return result;
}
