// The room layout table: a layout number selects its 17 rows, which go into
// the running instance's level_array, row k to element k, each a string of
// its own. The rows are constant data (LayoutRows.h); nothing is drawn.
#include <cmath>

#include "game/LayoutsCalls.h"
#include "game/common/GameScript.h"
#include "game/layouts/LayoutRows.h"

namespace {

// The layout a number selects: the whole number it equals within the
// script's number comparison, or -1 for none (a fraction, out of range, not a
// number at all).
int SelectedLayout(const ScriptValue& layout) {
    if (!script::IsNumber(layout)) return -1;
    const double n = ScriptValue_ToReal(layout);
    if (!std::isfinite(n)) return -1;
    const double nearest = std::round(n);
    if (nearest < 0 || nearest >= layouts::kLayoutCount || !script::Eq(n, nearest)) return -1;
    return static_cast<int>(nearest);
}

}  // namespace

ScriptValue* tsl_Script_MapsData(CInstance* self, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const layouts::MapsDataParams params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // A call without its argument selects nothing, as a number outside the
    // table does.
    const int layout = params.layout() ? SelectedLayout(*params.layout()) : -1;
    if (layout < 0) return result;
    for (int row = 0; row < layouts::kLayoutRowCount; ++row) {
        script::Value text(layouts::kLayoutRows[layout][row]);
        script::Write(self, game::var::level_array.slot, *text, row);
    }
    return result;
}
