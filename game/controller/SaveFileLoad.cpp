// Reading gamedata.sav at start, or a first run's values without it. The
// file's bytes are checked first: a damaged file is copied aside under a
// name of its own before anything else happens, so the next save cannot
// lose what it held. A file with no usable section is treated as no file; a
// file cut inside its last line is read without that line. Every value read
// is checked and takes its default when it is not one the game can use.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "game/CollectionLogCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"
#include "game/controller/ControllerCreateLate.h"
#include "game/controller/SaveFileKeys.h"

namespace controller {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;
namespace save = savefile;
using script::Builtin;
using script::Value;

constexpr double kBufferString = 11;  // buffer_string
constexpr int32_t kFirstLine = 926;
constexpr int32_t kLastLine = 1221;
// Copies of damaged files tried with a number after the date text before
// giving up (all taken within the same second).
constexpr int32_t kCopyNames = 1000;

bool Within(double v, double low, double high) { return v >= low && v <= high; }  // false for NaN

std::string TextOf(const Value& v) {
    const char* t = v.Get().GetStringText();
    return t ? t : "";
}

// What the bytes of the file say.
enum class Bytes { kWhole, kCut, kCorrupt };
struct Checked {
    Bytes bytes = Bytes::kCorrupt;
    std::string whole;  // for a cut file: the text up to its last line end
};

// Empty, unreadable or holding a NUL is corrupt; a last byte that is not a
// line end means the file was cut inside its last line.
Checked CheckBytes(CInstance* self, CInstance* other, const std::string& name) {
    Checked c;
    Value buffer, text, r;
    Builtin(self, other, buffer, builtin::buffer_load, name.c_str());
    if (buffer.Real() < 0) return c;
    const double size = script::BuiltinReal(self, other, builtin::buffer_get_size, buffer);
    if (size > 0) Builtin(self, other, text, builtin::buffer_read, buffer, kBufferString);
    Builtin(self, other, r, builtin::buffer_delete, buffer);
    const char* bytes = text->GetStringText();
    // The text ends at the first NUL: shorter than the file means one is there.
    if (!bytes || size <= 0 || double(std::strlen(bytes)) != size) return c;
    const std::string all(bytes);
    if (all.back() == '\n') {
        c.bytes = Bytes::kWhole;
        return c;
    }
    c.bytes = Bytes::kCut;
    const size_t end = all.rfind('\n');
    c.whole = end == std::string::npos ? std::string() : all.substr(0, end + 1);
    return c;
}

}  // namespace

std::string DamagedCopyStamp(CInstance* self, CInstance* other, double date) {
    int parts[6];
    const BuiltinRefEntry* getters[6] = {&builtin::date_get_year, &builtin::date_get_month, &builtin::date_get_day,
                                         &builtin::date_get_hour, &builtin::date_get_minute, &builtin::date_get_second};
    for (int i = 0; i < 6; ++i) parts[i] = int(script::BuiltinReal(self, other, *getters[i], date));
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", parts[0], parts[1], parts[2], parts[3], parts[4],
                  parts[5]);
    return text;
}

namespace {

// Copies the damaged file to "<name>.damaged-<time stamp>", never over a file
// that is there: a number follows when that name is taken.
void KeepDamagedCopy(CInstance* self, CInstance* other, const std::string& name) {
    Value r;
    // One reading of the clock, so the parts all belong to the same moment.
    const double now = script::BuiltinReal(self, other, builtin::date_current_datetime);
    const std::string stem = name + ".damaged-" + DamagedCopyStamp(self, other, now);
    for (int32_t n = 1; n <= kCopyNames; ++n) {
        const std::string copy = n == 1 ? stem : stem + "-" + std::to_string(n);
        if (script::Truth(script::BuiltinReal(self, other, builtin::file_exists, copy.c_str()))) continue;
        Builtin(self, other, r, builtin::file_copy, name.c_str(), copy.c_str());
        return;
    }
}

bool HasSection(CInstance* self, CInstance* other, const char* section) {
    return script::Truth(script::BuiltinReal(self, other, builtin::ini_section_exists, section));
}

double ReadNumber(CInstance* self, CInstance* other, const char* section, const char* key, double fallback) {
    Value v;
    Builtin(self, other, v, builtin::ini_read_real, section, key, fallback);
    return v->Kind() == kKindUnset ? fallback : v.Real();
}

// A number key read and checked: a value outside its range takes the default.
double ReadChecked(CInstance* self, CInstance* other, const char* section, const char* key, double fallback,
                   double low, double high) {
    const double v = ReadNumber(self, other, section, key, fallback);
    return Within(v, low, high) ? v : fallback;
}

void ReadNumberKey(CInstance* self, CInstance* other, const char* section, const save::NumberKey& k) {
    script::SetGlobal(*k.variable, ReadChecked(self, other, section, k.key, k.fallback, k.low, k.high), k.element);
}

void ReadText(CInstance* self, CInstance* other, Value& out, const char* section, const char* key,
              const char* fallback) {
    Builtin(self, other, out, builtin::ini_read_string, section, key, fallback);
}
void ReadText(CInstance* self, CInstance* other, Value& out, const char* section, const char* key, double fallback) {
    Builtin(self, other, out, builtin::ini_read_string, section, key, fallback);
}

// The text of a list key decoded from base64 at once.
void ReadDecoded(CInstance* self, CInstance* other, Value& out, const char* key, const char* fallback) {
    Value text;
    ReadText(self, other, text, "game", key, fallback);
    Builtin(self, other, out, builtin::base64_decode, text);
}
void ReadDecoded(CInstance* self, CInstance* other, Value& out, const char* key, double fallback) {
    Value text;
    ReadText(self, other, text, "game", key, fallback);
    Builtin(self, other, out, builtin::base64_decode, text);
}

void GlobalHandle(const VariableRefEntry& v, Value& out) { script::ReadGlobal(v.slot, *out); }

// A collection-log entry id the lock grid has a row for.
bool IsLogId(const ScriptValue& entry) {
    const uint32_t kind = entry.Kind();
    if (kind != kKindReal && kind != kKindInt32 && kind != kKindInt64) return false;
    const double id = ScriptValue_ToReal(entry);
    return Within(id, 0, save::kLogRows - 1) && id == std::floor(id);
}

// Reads a collection-log list, empties it when it holds only -1, drops the
// entries that are not entry ids and unlocks the others in its column.
void ReadLogList(CInstance* self, CInstance* other, const save::ListKey& key, const Value& decoded) {
    Value list, r, grid;
    GlobalHandle(*key.list, list);
    GlobalHandle(var::log_locked, grid);
    Builtin(self, other, r, builtin::ds_list_read, list, decoded);
    if (script::Eq(script::BuiltinReal(self, other, builtin::ds_list_size, list), 1) &&
        script::BuiltinReal(self, other, builtin::ds_list_find_index, list, -1) >= 0)
        Builtin(self, other, r, builtin::ds_list_clear, list);
    for (double i = 0; i < script::BuiltinReal(self, other, builtin::ds_list_size, list);) {
        Value entry;
        Builtin(self, other, entry, builtin::ds_list_find_value, list, i);
        if (!IsLogId(entry.Get())) {
            Builtin(self, other, r, builtin::ds_list_delete, list, i);
            continue;
        }
        Builtin(self, other, r, builtin::ds_grid_set, grid, key.logColumn, entry, 0);
        ++i;
    }
}

// seed = int64(string(n)).
void SetSeed(CInstance* self, CInstance* other, double n) {
    Value digits, seed;
    Builtin(self, other, digits, builtin::string, n);
    Builtin(self, other, seed, builtin::int64, digits);
    script::WriteGlobal(var::seed.slot, *seed);
}

void SaveFileBranch(CInstance* self, CInstance* other, late::Lines& line) {
    Value r;
    line();
    for (const save::NumberKey& k : save::kOptions) ReadNumberKey(self, other, "options", k);
    line();
    for (const save::NumberKey& k : save::kTournament) ReadNumberKey(self, other, "game", k);

    line();
    Value maps, logs[std::size(save::kLogLists)], daily;
    ReadDecoded(self, other, maps, save::kMapsListKey.key, "A");
    for (size_t i = 0; i < std::size(save::kLogLists); ++i) ReadDecoded(self, other, logs[i], save::kLogLists[i].key, -1);
    ReadDecoded(self, other, daily, save::kDailyListKey.key, -1);

    line();
    script::SetGlobal(var::tutorial, ReadChecked(self, other, "game", "artefact_t", 1, 0, 1));
    script::Set(self, var::create_custom_mod, ReadChecked(self, other, "game", "create_custom_mod", 1, 0, 1));

    // The default is drawn whether or not the key is there.
    line();
    {
        const double fresh = script::BuiltinReal(self, other, builtin::irandom, save::kSeedHigh);
        const double stored = ReadNumber(self, other, "game", "seed", fresh);
        const bool whole = Within(stored, 0, save::kSeedHigh) && stored == std::floor(stored);
        SetSeed(self, other, whole ? stored : fresh);
    }

    line();
    script::SetGlobal(var::difficulty, ReadChecked(self, other, "game", "difficulty", 1, 0, 2));
    script::Set(self, var::difficulty_menu, script::GetGlobal(var::difficulty));
    line();
    script::SetGlobal(var::challenge, ReadChecked(self, other, "game", "challenge", 0, 0, 4));

    // Taken only when the stored map holds the first challenge's key.
    line();
    {
        Value text;
        ReadText(self, other, text, "game", "challenges", "");
        if (!TextOf(text).empty()) {
            Value decoded, map, first, completed;
            Builtin(self, other, decoded, builtin::base64_decode, text);
            Builtin(self, other, map, builtin::ds_map_create);
            Builtin(self, other, r, builtin::ds_map_read, map, decoded);
            Builtin(self, other, first, builtin::ds_map_find_value, map, "0_0");
            if (first->Kind() != kKindUndefined && first->Kind() != kKindUnset) {
                GlobalHandle(var::challenges_completed, completed);
                Builtin(self, other, r, builtin::ds_map_copy, completed, map);
            }
            Builtin(self, other, r, builtin::ds_map_destroy, map);
        }
    }

    line();
    {
        Value user;
        ReadText(self, other, user, "game", "username", "Anonymous");
        if (script::BuiltinReal(self, other, builtin::string_length, user) > 35) {
            Value cut;
            Builtin(self, other, cut, builtin::string_copy, user, 1, 35);
            script::Write(self, var::user_name.slot, *cut);
        } else {
            script::Write(self, var::user_name.slot, *user);
        }
    }

    line();
    {
        Value id;
        ReadText(self, other, id, "game", "iddf", "0");
        if (TextOf(id) != "0") {
            Value decoded;
            Builtin(self, other, decoded, builtin::base64_decode, id);
            script::Write(self, var::df_user_id.slot, *decoded);
        }
    }

    // A stored 1 is not kept.
    line();
    if (script::Eq(script::GetGlobal(var::menu_general_index, 2), 1)) script::SetGlobal(var::menu_general_index, 0, 2);

    line();
    collection_log::LoadCollectibles(self, other, r);

    line();
    {
        Value keyMap;
        GlobalHandle(var::key_map, keyMap);
        for (const save::BindingKey& b : save::kBindings) {
            Value keyName, code;
            ReadText(self, other, keyName, "keys", b.key, b.defaultName);
            settings::SetKeyNumber(self, other, code, {.key_name = keyName});
            Builtin(self, other, r, builtin::ds_map_set, keyMap, b.mapKey, code);
        }
    }

    line();
    Builtin(self, other, r, builtin::ini_close);

    line();
    if (script::Eq(script::GetGlobal(var::tutorial), 0)) {
        script::SetGlobal(var::tutorial_level, 0);
        script::SetGlobal(var::tutorial_shop, 0);
    }

    line();
    {
        Value list;
        GlobalHandle(*save::kMapsListKey.list, list);
        Builtin(self, other, r, builtin::ds_list_read, list, maps);
        if (script::BuiltinReal(self, other, builtin::ds_list_find_index, list, "A") < 0)
            Builtin(self, other, r, builtin::ds_list_add, list, "A");
        Builtin(self, other, r, builtin::ds_list_sort, list, 1);
    }

    line();
    for (size_t i = 0; i < std::size(save::kLogLists); ++i) ReadLogList(self, other, save::kLogLists[i], logs[i]);

    line();
    {
        Value list;
        GlobalHandle(*save::kDailyListKey.list, list);
        Builtin(self, other, r, builtin::ds_list_read, list, daily);
    }
}

void NoFileBranch(CInstance* self, CInstance* other, late::Lines& line) {
    Value r;
    line();
    SetSeed(self, other, script::BuiltinReal(self, other, builtin::irandom, save::kSeedHigh));
    line();
    {
        Value list;
        GlobalHandle(*save::kMapsListKey.list, list);
        Builtin(self, other, r, builtin::ds_list_add, list, "A");
    }
    line();
    collection_log::CreateCollectibles(self, other, r);
    line();
    Value keyMap;
    GlobalHandle(var::key_map, keyMap);
    for (const save::BindingKey& b : save::kBindings)
        Builtin(self, other, r, builtin::ds_map_set, keyMap, b.mapKey, b.defaultCode);
}

// Unlocks the map of each area letter in maps_list; the count of such entries
// (a letter stored twice counts twice).
double DeriveTournamentMaps(CInstance* self, CInstance* other, late::Lines& line) {
    static constexpr const char* kLetters[] = {"A", "B", "C", "D", "E", "F"};
    line();
    double count = 0;
    Value list;
    GlobalHandle(*save::kMapsListKey.list, list);
    line();
    const double size = script::BuiltinReal(self, other, builtin::ds_list_size, list);
    for (double i = 0; i < size; ++i) {
        Value entry;
        Builtin(self, other, entry, builtin::ds_list_find_value, list, i);
        const char* text = entry->Kind() == kKindString ? entry->GetStringText() : nullptr;
        if (!text) continue;
        for (int32_t m = 0; m < static_cast<int32_t>(std::size(kLetters)); ++m)
            if (std::strcmp(text, kLetters[m]) == 0) {
                script::SetGlobal(var::map_locked, 0, m);
                ++count;
            }
    }
    return count;
}

}  // namespace

double LoadSaveFile(CInstance* self, CInstance* other, script::Frame& frame) {
    late::Lines line(frame, kFirstLine, kLastLine);
    line();
    Value directory;
    script::Read(self, var::working_directory.slot, *directory);
    const std::string name = TextOf(directory) + save::kFileName;

    line();
    bool saved = script::Truth(script::BuiltinReal(self, other, builtin::file_exists, name.c_str()));
    if (saved) {
        const Checked checked = CheckBytes(self, other, name);
        if (checked.bytes != Bytes::kWhole) KeepDamagedCopy(self, other, name);
        saved = checked.bytes != Bytes::kCorrupt;
        if (saved) {
            Value r;
            if (checked.bytes == Bytes::kCut)
                Builtin(self, other, r, builtin::ini_open_from_string, checked.whole.c_str());
            else
                Builtin(self, other, r, builtin::ini_open, name.c_str());
            // Without any of its own sections the file is not a save.
            saved = HasSection(self, other, "options") || HasSection(self, other, "game") ||
                    HasSection(self, other, "keys");
            if (!saved) {
                Builtin(self, other, r, builtin::ini_close);
                if (checked.bytes == Bytes::kWhole) KeepDamagedCopy(self, other, name);
            }
        }
    }
    if (saved)
        SaveFileBranch(self, other, line);
    else
        NoFileBranch(self, other, line);
    return DeriveTournamentMaps(self, other, line);
}

}  // namespace controller
