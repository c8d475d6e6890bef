// Reading gamedata.sav at start, or a first run's values without it. The
// file's bytes are read once, never through a symbolic link (a link is taken
// as no file), and checked first: a damaged file is copied aside under a name
// of its own before anything else happens, so the next save cannot lose what
// it held, and the console names the file and the copy. What can be trusted
// of a damaged file is read: every whole line but one holding a NUL (with
// the lines of the section it may have opened) and a last line cut short. A
// file that lacks a key every save writes was cut at a line end and is
// damaged too. A file with no usable section is treated as no file. Every
// value read is checked and takes its default when it is not one the game
// can use.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "game/CollectionLogCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/CollectibleKeys.h"
#include "game/common/GameFiles.h"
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

// What can be trusted of the file's bytes.
struct Checked {
    bool damaged = false;  // empty, a NUL, a cut last line, or (found later) a key every save writes missing
    std::string text;      // its whole lines but the ones dropped
};

// A line that opens a section, as the ini reader sees one.
bool IsSectionLine(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t\r");
    return first != std::string_view::npos && line[first] == '[';
}

// Keeps every line the reader can trust. A line holding a NUL is dropped;
// one that holds no '=' may have opened a section (a key line always holds
// one), so the key lines after it are dropped up to the next section, where
// they would be read into the one before. A last line without its line end
// was cut and is dropped.
Checked CheckBytes(const std::string& bytes) {
    Checked c;
    c.damaged = bytes.empty();
    bool sectionLost = false;
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos) {
            c.damaged = true;
            break;
        }
        const std::string_view line(bytes.data() + at, end + 1 - at);
        at = end + 1;
        if (line.find('\0') != std::string_view::npos) {
            c.damaged = true;
            sectionLost = sectionLost || line.find('=') == std::string_view::npos;
            continue;
        }
        if (IsSectionLine(line))
            sectionLost = false;
        else if (sectionLost)
            continue;
        c.text.append(line);
    }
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

// A free name for a copy of the damaged file: "<name>.damaged-<time stamp>",
// with a number after it when that name is taken; "" when none is free.
std::string CopyName(CInstance* self, CInstance* other, const std::string& name) {
    // One reading of the clock, so the parts all belong to the same moment.
    const double now = script::BuiltinReal(self, other, builtin::date_current_datetime);
    const std::string stem = name + ".damaged-" + DamagedCopyStamp(self, other, now);
    for (int32_t n = 1; n <= kCopyNames; ++n) {
        const std::string copy = n == 1 ? stem : stem + "-" + std::to_string(n);
        if (!script::Truth(script::BuiltinReal(self, other, builtin::file_exists, copy.c_str()))) return copy;
    }
    return "";
}

// Keeps the bytes read of the damaged file under a copy's name (never over a
// file that is there), and tells the player where.
void KeepDamagedCopy(CInstance* self, CInstance* other, const std::string& name, const std::string& bytes,
                     bool read) {
    const std::string copy = CopyName(self, other, name);
    const std::string file = "The save file " + gamefiles::SavePath(name) + " is damaged";
    if (copy.empty() || !gamefiles::WriteSaveFile(copy, bytes)) {
        gamefiles::Tell(self, other, file + ", and no copy of it could be kept in " + gamefiles::SaveFolder(name) +
                                         (read ? "; what could be read of it is loaded" : ""));
        return;
    }
    gamefiles::Tell(self, other, file + ": a copy of it is kept as " + gamefiles::SavePath(copy) +
                                     (read ? ", and what could be read of it is loaded"
                                           : "; nothing in it could be read, so the game starts from its defaults"));
}

// A file that cannot be read is moved aside under a copy's name (its bytes
// stay whole there), so the next save does not replace it.
void SetAsideUnreadable(CInstance* self, CInstance* other, const std::string& name) {
    const std::string copy = CopyName(self, other, name);
    const std::string file = "The save file " + gamefiles::SavePath(name) + " could not be read";
    const bool moved = !copy.empty() && gamefiles::MoveSaveFile(name, copy);
    gamefiles::Tell(self, other,
                    file + (moved ? ": it is set aside as " + gamefiles::SavePath(copy) : ", nor set aside") +
                        ", and the game starts from its defaults");
}

bool HasSection(CInstance* self, CInstance* other, const char* section) {
    return script::Truth(script::BuiltinReal(self, other, builtin::ini_section_exists, section));
}

bool HasKey(CInstance* self, CInstance* other, const char* section, const char* key) {
    return script::Truth(script::BuiltinReal(self, other, builtin::ini_key_exists, section, key));
}

// Whether the open file is a whole save. The ini writer keeps no fixed order
// of sections and keys (each save turns the order of the file it read
// around), so a file cut at a line end is told by what it lacks: a whole save
// holds every key a save writes (the options, every key of section game but
// the daily runs' list, the key bindings and the collection log's counters
// and statistics). A file that holds none of them but the daily runs' list
// is whole too: the daily run's record is written before a first save.
bool WholeSave(CInstance* self, CInstance* other) {
    int32_t present = 0, keys = 0;
    const auto count = [&](const char* section, const char* key) {
        ++keys;
        present += HasKey(self, other, section, key);
    };
    for (const save::NumberKey& k : save::kOptions) count("options", k.key);
    for (const save::NumberKey& k : save::kTournament) count("game", k.key);
    count("game", save::kMapsListKey.key);
    for (const save::ListKey& k : save::kLogLists) count("game", k.key);
    for (const char* k : save::kGameKeys) count("game", k);
    for (const save::BindingKey& b : save::kBindings) count("keys", b.key);
    const auto noLine = [](int32_t) {};
    collectible_keys::EachCounter(self, noLine, [&](const collectible_keys::Family& f, int32_t entry) {
        count("log", collectible_keys::Key(f.prefix, entry).c_str());
    });
    collectible_keys::EachStat(self, noLine, [&](int32_t i) {
        count("other", collectible_keys::Key(collectible_keys::kStatPrefix, i).c_str());
    });
    return present == keys || (present == 0 && HasKey(self, other, "game", save::kDailyListKey.key));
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
    if (!gamefiles::SaveFolderWritable(name))
        gamefiles::Tell(self, other, "The save area " + gamefiles::SaveFolder(name) +
                                         " cannot be written: nothing the game saves will be kept");
    std::string bytes;
    const gamefiles::Found found = gamefiles::ReadPlain(name, bytes);
    bool saved = false;
    if (found == gamefiles::Found::kUnreadable) {
        SetAsideUnreadable(self, other, name);
    } else if (found == gamefiles::Found::kRead) {
        Checked checked = CheckBytes(bytes);
        Value r;
        Builtin(self, other, r, builtin::ini_open_from_string, checked.text.c_str());
        // Without any of its own sections the file is not a save.
        saved = HasSection(self, other, "options") || HasSection(self, other, "game") || HasSection(self, other, "keys");
        if (!saved || !WholeSave(self, other)) checked.damaged = true;
        if (checked.damaged) KeepDamagedCopy(self, other, name, bytes, saved);
        if (!saved) Builtin(self, other, r, builtin::ini_close);
    }
    if (saved)
        SaveFileBranch(self, other, line);
    else
        NoFileBranch(self, other, line);
    return DeriveTournamentMaps(self, other, line);
}

}  // namespace controller
