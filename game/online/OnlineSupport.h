// What the online scripts share: the controller and the submission object,
// the score server's address, and reading the entries of an event's map and
// of the structures a decoded document nests.
#pragma once

#include <cstdint>
#include <string>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/RunTexts.h"
#include "game/common/ServerSettings.h"

namespace online {

namespace var = game::var;
namespace builtin = game::builtin;

inline constexpr int32_t kMainController = game::object::o_MainController;
inline constexpr int32_t kDaily = game::object::o_Daily;
inline constexpr double kSwitchConsole = 21;
inline constexpr double kOsPs4 = 14, kOsXboxOne = 15;

// The score server's address (QUILLFRAY_SCORE_SERVER); "" when unset, and
// then nothing is sent to it.
inline std::string ScoreServer(CInstance* self, CInstance* other) {
    return serversettings::ServerAddress(self, other, "QUILLFRAY_SCORE_SERVER");
}

inline bool Exists(CInstance* self, CInstance* other, double selector) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, selector));
}

// Entry `key` of map `map` (undefined when missing).
inline void Find(CInstance* self, CInstance* other, const script::Value& map, const char* key, script::Value& out) {
    out.Reset();
    script::Builtin(self, other, out, builtin::ds_map_find_value, map, key);
}

// A number entry; `fallback` for anything else.
inline double FindNumber(CInstance* self, CInstance* other, const script::Value& map, const char* key,
                         double fallback) {
    script::Value v;
    Find(self, other, map, key, v);
    return script::IsNumber(*v) ? v.Real() : fallback;
}

// A text entry as it stands; "" for anything else.
inline bool FindText(CInstance* self, CInstance* other, const script::Value& map, const char* key, std::string& out) {
    script::Value v;
    Find(self, other, map, key, v);
    const char* text = v->Kind() == kKindString ? v->GetStringText() : nullptr;
    out = text ? std::string(text, size_t(v->str->length)) : std::string();
    return text != nullptr;
}

// A controller text (element `e`), as string() writes it when it is no text.
inline std::string ControllerText(CInstance* self, CInstance* other, const VariableRefEntry& v,
                                  int32_t e = NoArrayIndex) {
    script::Value value;
    script::ReadOf(kMainController, v.slot, *value, e);
    return runtexts::TextOf(self, other, value.Get());
}

inline void WriteText(CInstance* instance, const VariableRefEntry& v, const std::string& text,
                      int32_t e = NoArrayIndex) {
    const script::Value value(text.c_str());
    script::Write(instance, v.slot, value.Get(), e);
}

// What a decoded document holds where it nests: a structure json_decode made
// is marked in the entry that holds it, so a plain number that happens to
// name some other map is never taken for one.
enum class Nest { kNone, kMap, kList };

inline Nest NestOf(const ScriptValue* v) {
    if (!v) return Nest::kNone;
    if (v->kind & kDsMarkMap) return Nest::kMap;
    if (v->kind & kDsMarkList) return Nest::kList;
    return Nest::kNone;
}

inline CDS_HashMap* MapOf(double handle) {
    if (!(handle >= 0 && handle < 2147483647.0)) return nullptr;
    return DsTable_Get<CDS_HashMap>(kDsTypeMap, static_cast<int32_t>(handle));
}

// The stored entry `key` of map `map` (marks kept); null when there is none.
// The caller holds DsMutex.
inline const DsMapEntry* StoredEntry(double map, const char* key) {
    CDS_HashMap* m = MapOf(map);
    if (!m) return nullptr;
    script::Value k(key);
    return m->Find(k.Get());
}

// The entry `key` of map `map` when it is a structure of the kind asked for:
// its handle, else -1.
inline double NestedIn(double map, const char* key, Nest kind) {
    MutexLock lock(DsMutex);
    const DsMapEntry* e = StoredEntry(map, key);
    return e && NestOf(&e->value) == kind ? ScriptValue_ToReal(e->value) : -1;
}

// True when the entry `key` of map `map` is a structure nested there.
inline bool HoldsStructure(double map, const char* key) {
    MutexLock lock(DsMutex);
    const DsMapEntry* e = StoredEntry(map, key);
    return e && NestOf(&e->value) != Nest::kNone;
}

// The entry `key` of map `map` as a board row keeps it: a number or a text
// as it is stored; 0 for anything else (a structure nested there, a missing
// key), never the handle of a structure that goes with its document.
inline void RowValue(double map, const char* key, script::Value& out) {
    out.SetReal(0);
    MutexLock lock(DsMutex);
    const DsMapEntry* e = StoredEntry(map, key);
    if (!e || NestOf(&e->value) != Nest::kNone) return;
    if (e->value.Kind() == kKindString || script::IsNumber(e->value)) DsValue_AssignPlain(*out, e->value);
}

// Item `i` of list `list` when it is a map: its handle, else -1.
inline double MapItem(double list, int32_t i) {
    MutexLock lock(DsMutex);
    if (!(list >= 0 && list < 2147483647.0)) return -1;
    CDS_List* l = DsTable_Get<CDS_List>(kDsTypeList, static_cast<int32_t>(list));
    const ScriptValue* item = l ? l->GetItem(i) : nullptr;
    return NestOf(item) == Nest::kMap ? ScriptValue_ToReal(*item) : -1;
}

}  // namespace online
