// Adds an icon to one side of the picked-items overlay: side 0 the first,
// any other value the second. With replace 1 the oldest earlier entry of the
// same icon on that side ends first. Without an overlay it does nothing.
#include "game/EffectsCalls.h"
#include "game/common/GameScript.h"
#include "game/effects/ItemsEffect.h"

// Gathers up to five optional arguments into plain numbers, then works inside the overlay
// instance: it builds a four-cell entry, may expire one earlier match, and appends the entry to
// the list of the chosen side. The result is 0 on every path.
ScriptValue* tsl_Script_SendToItemsEffect(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                          ScriptValue** args) {
    const effects::SendToItemsEffectParams params(argc, args);
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0.0);
    double a[5] = {0, 0, 0, 0, 0};
    const ScriptValue* given[5] = {params.side_value(), params.sprite_value(), params.number_value(),
                                   params.duration_value(), params.merge_value()};
    // An argument that is absent or not a number stays 0, so a call without side goes to the first
    // list and one without merge replaces nothing.
    for (int i = 0; i < 5; ++i)
        if (given[i] && IsNumber(*given[i])) a[i] = ScriptValue_ToReal(*given[i]);
    const double side = a[0], icon = a[1], replace = a[4];
    frame.Line(2);
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, items_effect::kObject))) return result;
    frame.Line(3);
    // Inside the block self is the overlay, so the lists read below are its own, not the caller's.
    With(self, other, items_effect::kObject, [&] {
        Value entry;
        for (int32_t i = 0; i < 4; ++i) {
            // Cells 0 to 3 take icon, number, duration and merge; side only picks the list and is
            // not stored.
            ScriptValue* cell = entry->ArrayElementForWrite(i);
            if (cell) cell->SetReal(a[i == 3 ? 4 : i + 1]);
        }
        const double list = Get(self, Eq(side, 0) ? var::items_list0 : var::items_list1);
        Value r;
        if (Eq(replace, 1)) {
            const int32_t n = static_cast<int32_t>(BuiltinReal(self, other, builtin::ds_list_size, list));
            for (int32_t p = 0; p < n; ++p) {
                Value e;
                Builtin(self, other, e, builtin::ds_list_find_value, list, p);
                // An entry that is no array, or whose icon is no number, never matches.
                const ScriptValue* seen = e->Kind() == kKindArray ? e->ArrayElementArg(items_effect::kIcon) : nullptr;
                const bool same = seen && IsNumber(*seen) && Eq(ScriptValue_ToReal(*seen), icon);
                if (same) {
                    ScriptValue* left = e->ArrayElementForWrite(items_effect::kTimeLeft);
                    // The match keeps its place in the list with no time left, so the positions
                    // still to be searched do not shift.
                    if (left) left->SetReal(0);
                }
                // This must come before the break, or the changed entry would not be stored back.
                Builtin(self, other, r, builtin::ds_list_set, list, p, e);
                if (same) break;
            }
        }
        // Added after the search, so the new entry cannot expire itself: with icons A, B, A and a
        // new A, position 0 is zeroed, position 2 keeps its time and the new one lands at 3.
        Builtin(self, other, r, builtin::ds_list_add, list, entry);
    });
    return result;
}
