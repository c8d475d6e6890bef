// Reading gamedata.sav at start, or a first run's values without it. The
// file's bytes are read once, never through a symbolic link (a link is taken
// as no file, and the console says so), and checked first: a damaged file is
// copied aside under a name of its own before anything else happens, so the
// next save cannot lose what it held, and the console names the file and the
// copy; the saves of the run then start from what was loaded, not from the
// damaged file. What can be trusted of a damaged file is read: every whole
// line but one holding a NUL and a last line cut short; the whole lines under
// a section head that was lost to a NUL are read into the sections their
// keys belong to, and the lines that are no key of the game's are left to the
// copy. A file that lacks a key every save writes was cut at a line end and
// is damaged too. A file with no usable section is treated as no file. A
// save that is there but cannot be read is set aside, or, where it cannot be,
// nothing is saved in the run, so it is never saved over. Every value read is
// checked and takes its default when it is not one the game can use.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// The name of the key a line holds as the ini reader takes it; "" for a
// line that holds none (a comment, a section head, no '=').
std::string_view KeyOf(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || std::strchr("#;[", line[first])) return {};
    const size_t equals = line.find('=', first);
    if (equals == std::string_view::npos) return {};
    size_t end = equals;
    while (end > first && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    return line.substr(first, end - first);
}

// The name a section line opens; "" when its ']' is not on the line.
std::string_view SectionName(std::string_view line) {
    const size_t open = line.find('[');
    const size_t close = line.find(']', open);
    return close == std::string_view::npos ? std::string_view() : line.substr(open + 1, close - open - 1);
}

// Keeps every line the reader can trust. A line holding a NUL is dropped;
// one that holds no '=' may have opened a section (a key line always holds
// one), so the key lines after it, up to the next section, would be read into
// the one before: each is put under the head of the section its key belongs
// to (`sectionOf` names it, null for a key that is not the game's, which is
// left out). A last line without its line end was cut and is dropped.
template <typename SectionOf>
Checked CheckBytes(const std::string& bytes, SectionOf&& sectionOf) {
    Checked c;
    c.damaged = bytes.empty();
    bool sectionLost = false;
    // Where the last head of each section ends in the text (the reader finds
    // a name's last section), and the lines of lost sections by section.
    std::map<std::string_view, size_t> heads;
    std::vector<std::pair<std::string_view, std::string>> moved;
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
        if (IsSectionLine(line)) {
            sectionLost = false;
            c.text.append(line);
            if (const std::string_view name = SectionName(line); !name.empty()) heads[name] = c.text.size();
        } else if (!sectionLost) {
            c.text.append(line);
        } else if (const char* section = sectionOf(KeyOf(line))) {
            auto bucket = std::find_if(moved.begin(), moved.end(), [&](const auto& b) { return b.first == section; });
            if (bucket == moved.end()) bucket = moved.insert(moved.end(), {section, std::string()});
            bucket->second.append(line);
        }
    }
    // Under a head already there, from the last place in the text to the
    // first so each place still holds; else under a head of their own.
    std::stable_sort(moved.begin(), moved.end(), [&](const auto& a, const auto& b) {
        const auto ha = heads.find(a.first), hb = heads.find(b.first);
        return (ha == heads.end() ? c.text.size() + 1 : ha->second) > (hb == heads.end() ? c.text.size() + 1 : hb->second);
    });
    for (const auto& [section, lines] : moved) {
        if (const auto head = heads.find(section); head != heads.end())
            c.text.insert(head->second, lines);
        else
            c.text += "[" + std::string(section) + "]\r\n" + lines;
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
// file that is there), and tells the player where. Without a copy the file is
// the only place that holds all of it, so nothing is saved over it in this
// run. Whether the copy was kept.
bool KeepDamagedCopy(CInstance* self, CInstance* other, const std::string& name, const std::string& bytes,
                     bool read) {
    const std::string copy = CopyName(self, other, name);
    const std::string file = "The save file " + gamefiles::SavePath(name) + " is damaged";
    if (copy.empty() || !gamefiles::WriteSaveFile(copy, bytes)) {
        gamefiles::Tell(self, other, file + ", and no copy of it could be kept in " + gamefiles::SaveFolder(name) +
                                         (read ? ": what could be read of it is loaded" : "") +
                                         "; nothing is saved in this run, so the file stays as it is");
        return false;
    }
    gamefiles::Tell(self, other, file + ": a copy of it is kept as " + gamefiles::SavePath(copy) +
                                     (read ? ", and what could be read of it is loaded"
                                           : "; nothing in it could be read, so the game starts from its defaults"));
    return true;
}

// A file that cannot be read is moved aside under a copy's name (its bytes
// stay whole there), so the next save does not replace it; where it cannot
// be moved, nothing is saved in this run. Whether it was moved.
bool SetAsideUnreadable(CInstance* self, CInstance* other, const std::string& name) {
    const std::string copy = CopyName(self, other, name);
    const std::string file = "The save file " + gamefiles::SavePath(name) + " could not be read";
    const bool moved = !copy.empty() && gamefiles::MoveSaveFile(name, copy);
    gamefiles::Tell(self, other,
                    file + (moved ? ": it is set aside as " + gamefiles::SavePath(copy) +
                                        ", and the game starts from its defaults"
                                  : ", nor set aside: the game starts from its defaults and saves nothing in this "
                                    "run, so the file stays as it is"));
    return moved;
}

bool HasSection(CInstance* self, CInstance* other, const char* section) {
    return script::Truth(script::BuiltinReal(self, other, builtin::ini_section_exists, section));
}

bool HasKey(CInstance* self, CInstance* other, const char* section, const char* key) {
    return script::Truth(script::BuiltinReal(self, other, builtin::ini_key_exists, section, key));
}

// Visits every key a save writes with its section: the options, every key
// of section game but the daily runs' list, the key bindings and the
// collection log's counters and statistics.
template <typename Visit>
void EachSavedKey(CInstance* self, Visit&& visit) {
    for (const save::NumberKey& k : save::kOptions) visit("options", k.key);
    for (const save::NumberKey& k : save::kTournament) visit("game", k.key);
    visit("game", save::kMapsListKey.key);
    for (const save::ListKey& k : save::kLogLists) visit("game", k.key);
    for (const char* k : save::kGameKeys) visit("game", k);
    for (const save::BindingKey& b : save::kBindings) visit("keys", b.key);
    const auto noLine = [](int32_t) {};
    collectible_keys::EachCounter(self, noLine, [&](const collectible_keys::Family& f, int32_t entry) {
        visit("log", collectible_keys::Key(f.prefix, entry));
    });
    collectible_keys::EachStat(self, noLine, [&](int32_t i) {
        visit("other", collectible_keys::Key(collectible_keys::kStatPrefix, i));
    });
}

// The section of each key of the game's: every key a save writes, and the
// daily runs' list.
std::unordered_map<std::string, const char*> KeySections(CInstance* self) {
    std::unordered_map<std::string, const char*> sections;
    EachSavedKey(self, [&](const char* section, const std::string& key) { sections.emplace(key, section); });
    sections.emplace(save::kDailyListKey.key, "game");
    return sections;
}

// Whether the open file is a whole save. The ini writer keeps no fixed order
// of sections and keys (each save turns the order of the file it read
// around), so a file cut at a line end is told by what it lacks: a whole save
// holds every key a save writes. A file that holds none of them but the daily
// runs' list is whole too: the daily run's record is written before a first
// save.
bool WholeSave(CInstance* self, CInstance* other) {
    int32_t present = 0, keys = 0;
    EachSavedKey(self, [&](const char* section, const std::string& key) {
        ++keys;
        present += HasKey(self, other, section, key.c_str());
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

// `loaded` gets the text of the file as it was read (what ini_close gives).
void SaveFileBranch(CInstance* self, CInstance* other, late::Lines& line, std::string& loaded) {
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
    {
        Value text;
        Builtin(self, other, text, builtin::ini_close);
        loaded = TextOf(text);
    }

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

// Where a start from the project's root (as its play script once started
// the game) put the save: the save area maps a path below the current folder
// to the same path below its root, so the game's folder, three folders down
// from there, gave a save three folders down in the area.
constexpr const char* kRootStartFolder = "build/release/game/";

// A save left at that place is moved to the save area's root, where a start
// from the game's own folder reads it, when the root has none; with a save
// at both, each stays where it is and the console says so. Only from a start
// whose save is at the root, never a link, never over a file.
void MoveRootStartSave(CInstance* self, CInstance* other, const std::string& folder, const std::string& name) {
    const std::string tail = std::string("/") + kRootStartFolder;
    if (folder.size() < tail.size() || folder.compare(folder.size() - tail.size(), tail.size(), tail) != 0) return;
    const std::string root = gamefiles::SaveAreaRoot();
    if (root.empty() || gamefiles::SavePath(name) != root + save::kFileName) return;
    const std::string left = folder + kRootStartFolder + save::kFileName;
    if (!gamefiles::SavePathTaken(left)) return;
    const std::string from = gamefiles::SavePath(left), to = gamefiles::SavePath(name);
    const std::string earlier = "The save file " + from + " of a start from another folder";
    if (gamefiles::SavePathTaken(name))
        gamefiles::Tell(self, other, earlier + " is left where it is, since the save file " + to +
                                         " is there too: the game reads that one");
    else if (gamefiles::MoveSaveFile(left, name))
        gamefiles::Tell(self, other, earlier + " is moved to " + to + ", where the game reads it");
    else
        gamefiles::Tell(self, other, earlier + " could not be moved to " + to + ", and is left where it is");
}

}  // namespace

double LoadSaveFile(CInstance* self, CInstance* other, script::Frame& frame) {
    late::Lines line(frame, kFirstLine, kLastLine);
    line();
    Value directory;
    script::Read(self, var::working_directory.slot, *directory);
    const std::string name = TextOf(directory) + save::kFileName;

    line();
    MoveRootStartSave(self, other, TextOf(directory), name);
    if (!gamefiles::SaveFolderWritable(name))
        gamefiles::Tell(self, other, "The save area " + gamefiles::SaveFolder(name) +
                                         " cannot be written: nothing the game saves will be kept");
    std::string bytes;
    const gamefiles::Found found = gamefiles::ReadSave(name, bytes);
    bool saved = false;
    // What the run's saves do with the file there; from a damaged file, what was loaded.
    gamefiles::SaveMode mode = gamefiles::SaveMode::kFile;
    std::string loaded;
    if (found == gamefiles::Found::kLink) {
        gamefiles::Tell(self, other, "The save file " + gamefiles::SavePath(name) +
                                         " is a symbolic link, which the game does not follow: what it points to "
                                         "was not read, the game starts from its defaults, and the next save puts "
                                         "a file of its own in the link's place");
    } else if (found == gamefiles::Found::kUnreadable) {
        if (!SetAsideUnreadable(self, other, name)) mode = gamefiles::SaveMode::kHeld;
    } else if (found == gamefiles::Found::kRead) {
        std::unordered_map<std::string, const char*> sections;
        Checked checked = CheckBytes(bytes, [&](std::string_view key) -> const char* {
            if (sections.empty()) sections = KeySections(self);
            const auto s = sections.find(std::string(key));
            return s == sections.end() ? nullptr : s->second;
        });
        Value r;
        Builtin(self, other, r, builtin::ini_open_from_string, checked.text.c_str());
        // Without any of its own sections the file is not a save.
        saved = HasSection(self, other, "options") || HasSection(self, other, "game") || HasSection(self, other, "keys");
        if (checked.damaged || !saved || !WholeSave(self, other))
            mode = KeepDamagedCopy(self, other, name, bytes, saved) ? gamefiles::SaveMode::kFromText
                                                                    : gamefiles::SaveMode::kHeld;
        if (!saved) Builtin(self, other, r, builtin::ini_close);
    }
    // A damaged file with no section of a save gives the next save nothing to start from.
    if (saved)
        SaveFileBranch(self, other, line, loaded);
    else
        NoFileBranch(self, other, line);
    gamefiles::SetSaveMode(mode, loaded);
    return DeriveTournamentMaps(self, other, line);
}

}  // namespace controller
