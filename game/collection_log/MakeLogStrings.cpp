// The display texts of one collection-log entry, written on the controller
// for the log pages to draw: the range check against the page's category,
// the category's texts, then the paging of Chinese, Korean and Japanese
// texts, whose heights come from fixed tables.
#include "game/collection_log/MakeLogStrings.h"

#include <cmath>

#include "game/CollectionLogCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/LogPaging.h"

namespace make_log_strings {

namespace var = game::var;
namespace builtin = game::builtin;

void Text(Run& r, const ScriptValue& key, script::Value& out) {
    script::Value texts;
    script::ReadGlobal(var::lan_map.slot, *texts);
    script::Builtin(r.self, r.other, out, builtin::ds_map_find_value, texts, key);
}
void Text(Run& r, const char* key, script::Value& out) {
    script::Value k(key);
    Text(r, *k, out);
}

void Key(Run& r, const char* prefix, script::Value& key) {
    script::Value digits;
    script::Builtin(r.self, r.other, digits, builtin::string, r.entry);
    key.Reset();
    key->SetString(prefix);
    script::Join(key, *digits);
}

void Stringify(Run& r, script::Value& v) {
    script::Value from;
    from->CopyFrom(*v);
    script::Builtin(r.self, r.other, v, builtin::string, from);
}

void FigureLine(Run& r, const VariableRefEntry& into, const char* label, const ScriptValue& figure,
                const ScriptValue* tail) {
    script::Value line, number;
    Text(r, label, line);
    Stringify(r, line);
    script::Join(line, ": ");
    number->CopyFrom(figure);
    Stringify(r, number);
    script::Join(line, *number);
    if (tail) script::Join(line, *tail);
    script::Write(r.self, into.slot, *line);
}

void Info(Run& r, double category, double stat, script::Value& out) {
    collection_log::GetCollectibleInfo(r.self, r.other, out, {.category = category, .entry = r.entry, .stat = stat});
}

// A counter the controller has not made (yet) shows as 0, so that browsing
// the log never ends the game on a missing element.
void Counter(Run& r, const VariableRefEntry& array, int32_t row, script::Value& out) {
    if (!script::Read(r.self, array.slot, *out, script::Element(row, r.index)) || out->Kind() == kKindUnset ||
        out->Kind() == kKindUndefined)
        out.SetReal(0);
}

bool Locked(Run& r, double column) {
    const double grid = script::GetGlobal(var::log_locked);
    ScriptValue cell;
    cell.InitUnset();
    DsGrid_GetDirect(cell, static_cast<int32_t>(grid), static_cast<int32_t>(column), r.index);
    const bool locked = script::IsNumber(cell) && script::Eq(ScriptValue_ToReal(cell), 1);
    cell.Free();
    return locked;
}

void UnlockHint(Run& r, const ScriptValue& hintKey) {
    script::Value message, hint;
    Text(r, "to_unlock", message);
    script::Join(message, ":\n");
    Text(r, hintKey, hint);
    script::Join(message, *hint);
    script::Write(r.self, var::log_unlock_msg.slot, *message);
    script::Set(r.self, var::log_locked, 1);
}

namespace {

void Paging(CInstance* self, CInstance* other, script::Frame& frame, double category, const ScriptValue& entry) {
    using namespace script;
    const double language = GetGlobal(var::lan_number);
    if (!(Eq(language, 6) || Eq(language, 9) || Eq(language, 10))) return;
    frame.Line(51);
    Value size;
    collection_log::GetLogTextSize(self, other, size, {.category = category, .entry = entry, .language = language});
    Write(self, var::log_text_size.slot, *size);
    frame.Line(52);
    Set(self, var::log_text_pages, log_paging::TextPages(Get(self, var::log_text_size)));
    frame.Line(54);
    Set(self, var::log_text_current_page, 0);
    frame.Line(55);
    Set(self, var::log_text_page_offset, log_paging::kFirstOffset);
}

}  // namespace

}  // namespace make_log_strings

ScriptValue* tsl_Script_MakeLogStrings(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args) {
    const collection_log::MakeLogStringsParams params(argc, args);
    using namespace script;
    namespace here = make_log_strings;
    namespace var = game::var;
    Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0);
    if (!params.category() || !params.entry() || !IsNumber(*params.category()) || !IsNumber(*params.entry()))
        return result;
    const double category = params.category_real();
    const double entry = params.entry_real();

    // Entries are counted by the page being shown, not by argument0.
    frame.Line(2);
    const double page = std::trunc(GetGlobal(var::popup_collectibles_index));
    if (!(page >= 0 && page < kArrayRowStride)) return result;
    if (!Lt(entry, Get(self, var::collectibles_count, static_cast<int32_t>(page)))) return result;
    // A negative entry, or one past the grid's rows, names no cell, array
    // element or text of the log: nothing is written for it.
    const double index = std::trunc(entry);
    if (!(index >= 0 && index < here::kLogRows)) return result;

    here::Run run{self, other, frame, *params.entry(), static_cast<int32_t>(index)};
    frame.Line(3);
    for (int32_t c = 0; c <= 6; ++c) {
        if (!Eq(category, c)) continue;
        if (c <= 3)
            here::Entries(run, c);
        else if (c == 4)
            here::Characters(run);
        else
            here::Creatures(run, c);
        break;
    }
    frame.Line(5);
    here::Paging(self, other, frame, category, *params.entry());
    return result;
}
