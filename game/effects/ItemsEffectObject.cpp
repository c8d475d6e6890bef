// The picked-items overlay: two lists of entries, one per side, aged a tenth
// of a second at a time, and their rows drawn at the top of the GUI, newest
// first, five places a side, the fifth "+n" when more are waiting. Every
// level start makes a new overlay, so its lists go with it.
#include "game/common/GameScript.h"
#include "game/effects/ItemsEffect.h"

namespace items_effect {

namespace var = game::var;
namespace builtin = game::builtin;

// The passes the update and the draw make: one per player, two at most.
inline int32_t Passes() {
    const double players = script::GetGlobal(var::players);
    return script::Ge(players, kMostPasses) ? kMostPasses : script::Ge(players, 1) ? 1 : 0;
}

// Ages one side's entries by `past`, drops those run out and rebuilds the
// side's rows from row `b`.
inline void UpdateSide(CInstance* self, CInstance* other, double list, int32_t b, int32_t s, double past) {
    using namespace script;
    Value r, e;
    const auto size = [&] { return static_cast<int32_t>(BuiltinReal(self, other, builtin::ds_list_size, list)); };
    int32_t n = size();
    for (int32_t p = 0; p < n; ++p) {
        Builtin(self, other, e, builtin::ds_list_find_value, list, p);
        ScriptValue* left = e->Kind() == kKindArray ? e->ArrayElementForWrite(kTimeLeft) : nullptr;
        const double remaining = left && IsNumber(*left) ? ScriptValue_ToReal(*left) - past : 0;
        if (left && Gt(remaining, 0)) {
            left->SetReal(remaining);
            Builtin(self, other, r, builtin::ds_list_set, list, p, e);
        } else {
            Builtin(self, other, r, builtin::ds_list_set, list, p, kGone);
        }
    }
    for (;;) {
        const double at = BuiltinReal(self, other, builtin::ds_list_find_index, list, kGone);
        if (Eq(at, -1) || at < 0) break;
        Builtin(self, other, r, builtin::ds_list_delete, list, at);
    }
    for (int32_t row = b; row < b + kRowsPerSide; ++row) Set(self, var::items_array, kEmptyRow, Element(row, 0));
    n = size();
    const int32_t shown = n < kRowsPerSide ? n : kRowsPerSide;
    const int32_t hidden = n > kRowsPerSide ? n - kRowsPerSide : 0;
    Set(self, var::show_array_num, shown, s);
    const double qf = QfSpeed();
    for (int32_t k = 0; k < shown; ++k) {
        const int32_t row = b + k, p = (n - 1) - k;
        if (hidden > 0 && p == hidden) {
            // The fifth place counts every entry without a place of its own.
            Set(self, var::items_array, kMoreRow, Element(b + 4, 0));
            Set(self, var::items_array, hidden + 1, Element(b + 4, 1));
            continue;
        }
        Builtin(self, other, e, builtin::ds_list_find_value, list, p);
        const auto cell = [&](int32_t i) {
            const ScriptValue* v = e->Kind() == kKindArray ? e->ArrayElementArg(i) : nullptr;
            return v && IsNumber(*v) ? ScriptValue_ToReal(*v) : 0.0;
        };
        Set(self, var::items_array, cell(kIcon), Element(row, 0));
        Set(self, var::items_array, cell(kShowSeconds), Element(row, 1));
        Set(self, var::items_array, std::ceil(cell(kTimeLeft) / qf), Element(row, 2));
    }
}

}  // namespace items_effect

ScriptValue* tsl_Script_ItemsEffectCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::items_list0, BuiltinReal(self, other, builtin::ds_list_create));
    Set(self, var::items_list1, BuiltinReal(self, other, builtin::ds_list_create));
    frame.Line(4);
    for (int32_t row = 0; row < 2 * items_effect::kRowsPerSide; ++row)
        for (int32_t c = 0; c < 3; ++c) Set(self, var::items_array, items_effect::kEmptyRow, Element(row, c));
    frame.Line(5);
    Set(self, var::show_array_num, 0, 0);
    Set(self, var::show_array_num, 0, 1);
    frame.Line(6);
    Set(self, var::time_past, 0);
    frame.Line(7);
    const double setting = GetGlobal(var::items_effect);
    double icons = 0.5, texts = 0.7;
    if (Eq(setting, 1)) {
        icons = 0.3, texts = 0.5;
    } else if (Eq(setting, 3)) {
        icons = 0.7, texts = 1;
    } else if (Eq(setting, 4)) {
        icons = 1, texts = 1;
    }
    Set(self, var::items_alpha, icons);
    Set(self, var::text_alpha, texts);
    return result;
}

// The overlay's lists freed as it goes (the sweep of a level's instances):
// each level's overlay makes two of its own.
ScriptValue* tsl_Script_ItemsEffectDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    constexpr double kListType = 2;
    Value r;
    for (const VariableRefEntry* side : {&var::items_list0, &var::items_list1}) {
        frame.Line(side == &var::items_list0 ? 1 : 2);
        // A list freed already (the game's end frees every one) is left alone.
        Value list;
        Read(self, side->slot, *list);
        if (IsNumber(*list) && Truth(BuiltinReal(self, other, builtin::ds_exists, list, kListType)))
            Builtin(self, other, r, builtin::ds_list_destroy, list);
    }
    return result;
}

ScriptValue* tsl_Script_ItemsEffect(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double past = Get(self, var::time_past) + d;
    Set(self, var::time_past, past);
    frame.Line(4);
    // Updated a tenth of a step at most, with all the time gathered since.
    if (!Gt(past, 0.1)) return result;
    const int32_t passes = items_effect::Passes();
    for (int32_t s = 0; s < passes; ++s)
        items_effect::UpdateSide(self, other, Get(self, s == 0 ? var::items_list0 : var::items_list1),
                                 s * items_effect::kRowsPerSide, s, past);
    frame.Line(5);
    Set(self, var::time_past, 0);
    return result;
}

ScriptValue* tsl_Script_ItemsEffectDrawGUI(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    const int32_t passes = items_effect::Passes();
    for (int32_t s = 0; s < passes; ++s) {
        const int32_t b = s * items_effect::kRowsPerSide;
        const double anchor = s == 0 ? 35 : 365;
        frame.Line(1);
        Builtin(self, other, r, builtin::draw_set_halign, 1);
        Builtin(self, other, r, builtin::draw_set_valign, 0);
        Builtin(self, other, r, builtin::draw_set_font, 0);
        frame.Line(2);
        const double used = Get(self, var::show_array_num, s);
        const int32_t rows = used > 0 ? static_cast<int32_t>(used < items_effect::kRowsPerSide ? used : items_effect::kRowsPerSide) : 0;
        // The second side ends at a fixed point and grows to the left.
        const double offset = s > 0 ? rows * 20 : 0;
        for (int32_t i = b; i < b + rows; ++i) {
            const double x = anchor - offset + 20 * i;
            const double icon = Get(self, var::items_array, Element(i, 0));
            if (Le(icon, items_effect::kEmptyRow)) break;
            if (Le(icon, items_effect::kMoreRow)) {
                frame.Line(3);
                Builtin(self, other, r, builtin::draw_set_alpha, Get(self, var::text_alpha));
                Builtin(self, other, r, builtin::draw_set_font, 3);
                char text[32];
                Value count;
                Builtin(self, other, count, builtin::string, Get(self, var::items_array, Element(i, 1)));
                std::snprintf(text, sizeof text, "+%s", count->GetStringText() ? count->GetStringText() : "");
                Builtin(self, other, r, builtin::draw_text, x, 8, text);
                continue;
            }
            frame.Line(4);
            Builtin(self, other, r, builtin::draw_set_alpha, Get(self, var::items_alpha));
            Builtin(self, other, r, builtin::draw_sprite, icon, 0, x, 13);
            if (Eq(Get(self, var::items_array, Element(i, 1)), 1)) {
                Builtin(self, other, r, builtin::draw_set_alpha, Get(self, var::text_alpha));
                Builtin(self, other, r, builtin::draw_text, x, 1, Get(self, var::items_array, Element(i, 2)));
            }
        }
        frame.Line(5);
        Builtin(self, other, r, builtin::draw_set_alpha, 1);
    }
    return result;
}
