// Reading gamedata.sav at start, or a first run's values without it. The
// file's bytes are read once, never through a symbolic link (a link is taken
// as no file, and the console says so), and checked first (SaveFileCheck.h
// tells which lines are whole and where each belongs): a damaged file is
// copied aside under a name of its own before anything else happens, so the
// next save cannot lose what it held, and the console names the file and the
// copy; the saves of the run then start from what was loaded, not from the
// damaged file. Every whole line of a damaged file is read. A file that
// lacks a key every save writes was cut at a line end and is damaged too, as
// is one with a binding whose name is none of the key table's, or a number,
// a collection-log counter or a statistic whose text is no number (the game
// writes none of these). A file with no whole line of a key of the game's is
// treated as no file. A save that is there but cannot be read, or that is
// larger than any the game writes, is set aside, or, where it cannot be,
// nothing is saved in the run, so it is never saved over. Every value read is
// checked and takes its default when it is not one the game can use; a
// number is one only when its whole text reads as one in the decimal form
// the game writes. Each save of the run reads the file there through the
// same check (GameFiles.h), since it may have changed since. A start first
// removes what saves killed before their file took its name left beside it.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/CollectionLogCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/CollectibleKeys.h"
#include "game/common/EngineParts.h"
#include "game/common/GameFiles.h"
#include "game/common/GameScript.h"
#include "game/common/SaveFileKeys.h"
#include "game/controller/ControllerCreateLate.h"
#include "game/controller/SaveFileCheck.h"

namespace controller {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;
namespace save = save_keys;
using script::Builtin;
using script::Value;

constexpr int32_t kFirstLine = 926;
constexpr int32_t kLastLine = 1221;

bool Within(double v, double low, double high) { return v >= low && v <= high; }  // false for NaN

std::string TextOf(const Value& v) {
    const char* t = v.Get().GetStringText();
    return t ? t : "";
}

// Keeps the bytes read of the damaged file under a copy's name (never over a
// file that is there), and tells the player where. Without a copy the file is
// the only place that holds all of it, so nothing is saved over it in this
// run. The copy's name; "" when none was kept.
std::string KeepDamagedCopy(CInstance* self, CInstance* other, const std::string& name, const std::string& bytes,
                            bool read) {
    const std::string copy = gamefiles::KeepCopy(self, other, name, bytes);
    const std::string file = "The save file " + gamefiles::SavePath(name) + " is damaged";
    if (copy.empty()) {
        gamefiles::Tell(self, other, file + ", and no copy of it could be kept in " + gamefiles::SaveFolder(name) +
                                         (read ? ": what could be read of it is loaded" : "") +
                                         "; nothing is saved in this run, so the file stays as it is");
        return "";
    }
    gamefiles::Tell(self, other, file + ": a copy of it is kept as " + gamefiles::SavePath(copy) +
                                     (read ? ", and what could be read of it is loaded"
                                           : "; nothing in it could be read, so the game starts from its defaults"));
    return copy;
}

// A file that cannot be read (`why` says how it is) is moved aside under a
// copy's name (its bytes stay whole there), so the next save does not
// replace it; where it cannot be moved, nothing is saved in this run.
// Whether it was moved.
bool SetAsideUnreadable(CInstance* self, CInstance* other, const std::string& name, const std::string& why) {
    const std::string copy = gamefiles::MoveAside(self, other, name);
    const std::string file = "The save file " + gamefiles::SavePath(name) + why;
    const bool moved = !copy.empty();
    gamefiles::Tell(self, other,
                    file + (moved ? ": it is set aside as " + gamefiles::SavePath(copy) +
                                        ", and the game starts from its defaults"
                                  : ", nor set aside: the game starts from its defaults and saves nothing in this "
                                    "run, so the file stays as it is"));
    return moved;
}

bool HasKey(CInstance* self, CInstance* other, const char* section, const char* key) {
    return script::Truth(script::BuiltinReal(self, other, builtin::ini_key_exists, section, key));
}

// How the reader takes a key's value: what it keeps as it stands, and what
// it replaces by the key's default (or leaves the variable as it was).
enum class Check {
    kRange,       // a number within the range of `number`
    kSeed,        // a whole number within the run seed's range
    kList,        // the base64 of a list's text form
    kChallenges,  // the base64 of a map's text form that holds the first challenge
    kKeyName,     // a name of the key table, or the one the game writes for no key
    kCount,       // the base64 of a number's text (a counter or a statistic)
    kAny,         // any text
};
struct KeyRule {
    const char* section;
    Check check;
    const save::NumberKey* number = nullptr;
};

template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// Visits every key a save writes with its rule: the options, every key of
// section game but the daily runs' list, the key bindings and the
// collection log's counters and statistics (by the controller's counts).
template <typename Visit>
void EachSavedKey(CInstance* self, Visit&& visit) {
    save::EachKey(Overloaded{
        [&](const save::NumberKey& k) {
            visit(std::string(k.key), KeyRule{k.section, &k == &save::kSeedKey ? Check::kSeed : Check::kRange, &k});
        },
        [&](const save::ListKey& k) { visit(std::string(k.key), KeyRule{k.section, Check::kList}); },
        [&](const save::TextKey& k) {
            const Check check = &k == &save::kChallengesKey ? Check::kChallenges : Check::kAny;
            visit(std::string(k.key), KeyRule{k.section, check});
        },
        [&](const save::BindingKey& k) { visit(std::string(k.key), KeyRule{k.section, Check::kKeyName}); },
    });
    const auto noLine = [](int32_t) {};
    collectible_keys::EachCounter(self, noLine, [&](const collectible_keys::Family& f, int32_t entry) {
        visit(collectible_keys::Key(f.prefix, entry), KeyRule{f.section, Check::kCount});
    });
    collectible_keys::EachStat(self, noLine, [&](int32_t i) {
        visit(collectible_keys::Key(collectible_keys::kStatPrefix, i),
              KeyRule{collectible_keys::kStatSection, Check::kCount});
    });
}

// Every key a save writes and the daily runs' list, by name, with its rule.
using Rules = std::unordered_map<std::string, KeyRule>;
Rules SavedKeyRules(CInstance* self) {
    Rules rules;
    EachSavedKey(self, [&](const std::string& k, const KeyRule& rule) { rules.emplace(k, rule); });
    rules.emplace(save::kDailyListKey.key, KeyRule{save::kDailyListKey.section, Check::kList});
    return rules;
}

// Whether the open file is a whole save. The ini writer keeps no fixed order
// of sections and keys (each save turns the order of the file it read
// around), so a file cut at a line end is told by what it lacks: a whole save
// holds every key a save writes. A file that holds none of them but the daily
// runs' list is whole too: the daily run's record is written before a first
// save.
bool WholeSave(CInstance* self, CInstance* other, const Rules& rules) {
    int32_t present = 0, keys = 0;
    for (const auto& [key, rule] : rules) {
        if (key == save::kDailyListKey.key) continue;
        ++keys;
        present += HasKey(self, other, rule.section, key.c_str());
    }
    return present == keys ||
           (present == 0 && HasKey(self, other, save::kDailyListKey.section, save::kDailyListKey.key));
}

// What the open file holds under a number key.
enum class Stored { kMissing, kNumber, kNoNumber };

// The key's number, taken only when its whole text reads as one in the
// decimal form the game writes (the number reader alone would take the
// number a text starts with, 0 for a text with none, and a hexadecimal
// text). `number` gets it; `text` gets the key's text.
Stored ReadStored(CInstance* self, CInstance* other, const char* section, const char* key, double& number,
                  std::string& text) {
    if (!HasKey(self, other, section, key)) return Stored::kMissing;
    Value v;
    Builtin(self, other, v, builtin::ini_read_string, section, key, "");
    text = TextOf(v);
    return save::IsNumberText(text.c_str(), number) ? Stored::kNumber : Stored::kNoNumber;
}

bool InRange(const save::NumberKey& k, double v) { return Within(v, k.low, k.high); }
bool IsRunSeed(double v) { return InRange(save::kSeedKey, v) && v == std::floor(v); }

// The console's line on a number key whose text is no number.
void TellNoNumber(CInstance* self, CInstance* other, const save::NumberKey& k, const std::string& text,
                  const std::string& instead) {
    gamefiles::Tell(self, other, gamefiles::NoNumberText(k.key, text) + ": " + instead);
}

// A number key read and checked: a value outside its range takes the
// default, and so does a text that is no number, which the console names.
double ReadChecked(CInstance* self, CInstance* other, const save::NumberKey& k) {
    double v = k.fallback;
    std::string text;
    if (ReadStored(self, other, k.section, k.key, v, text) == Stored::kNoNumber) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.15g", k.fallback);
        TellNoNumber(self, other, k, text, std::string("it takes its default, ") + shown);
        return k.fallback;
    }
    return InRange(k, v) ? v : k.fallback;
}

void ReadNumberKey(CInstance* self, CInstance* other, const save::NumberKey& k) {
    script::SetGlobal(*k.variable, ReadChecked(self, other, k), k.element);
}

// A key's text, or `fallback` (a text or a number) when it is missing.
template <typename Key, typename Fallback>
void ReadText(CInstance* self, CInstance* other, Value& out, const Key& k, Fallback fallback) {
    Builtin(self, other, out, builtin::ini_read_string, k.section, k.key, fallback);
}
void ReadText(CInstance* self, CInstance* other, Value& out, const save::TextKey& k) {
    ReadText(self, other, out, k, k.fallback);
}

// The text of a list key decoded from base64 at once.
template <typename Fallback>
void ReadDecoded(CInstance* self, CInstance* other, Value& out, const save::ListKey& k, Fallback fallback) {
    Value text;
    ReadText(self, other, text, k, fallback);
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
    for (double i = 0; script::Lt(i, script::BuiltinReal(self, other, builtin::ds_list_size, list));) {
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

// Whether the text of challenges is the base64 of a map holding the first
// challenge's key; that map is copied into challenges_completed when `take`.
bool ChallengesMap(CInstance* self, CInstance* other, const Value& text, bool take) {
    if (TextOf(text).empty()) return false;
    Value decoded, map, first, completed, r;
    Builtin(self, other, decoded, builtin::base64_decode, text);
    Builtin(self, other, map, builtin::ds_map_create);
    Builtin(self, other, r, builtin::ds_map_read, map, decoded);
    Builtin(self, other, first, builtin::ds_map_find_value, map, "0_0");
    const bool held = first->Kind() != kKindUndefined && first->Kind() != kKindUnset;
    if (held && take) {
        GlobalHandle(var::challenges_completed, completed);
        Builtin(self, other, r, builtin::ds_map_copy, completed, map);
    }
    Builtin(self, other, r, builtin::ds_map_destroy, map);
    return held;
}

// The key code of a binding's name: -1 for a name of no key.
double KeyCode(CInstance* self, CInstance* other, const Value& name) {
    Value code;
    settings::SetKeyNumber(self, other, code, {.key_name = name});
    return code.Real();
}

// Whether a binding's name is the one the game writes for a binding that
// has no key.
bool IsNoKeyName(CInstance* self, CInstance* other, const Value& name) {
    Value none;
    settings::SetKeyText(self, other, none, {.key_code = -1});
    return TextOf(name) == TextOf(none);
}

// Whether a binding's name is one the game writes: a name of the key table,
// or the one for no key.
bool IsWrittenKeyName(CInstance* self, CInstance* other, const Value& name) {
    return KeyCode(self, other, name) != -1 || IsNoKeyName(self, other, name);
}

// Whether every binding the open file holds has a name the game writes; a
// name of no key is damage (the game never writes one).
bool BindingNamesWritten(CInstance* self, CInstance* other) {
    bool written = true;
    for (const save::BindingKey& b : save::kBindings) {
        if (!HasKey(self, other, b.section, b.key)) continue;
        Value name;
        ReadText(self, other, name, b, "");
        written = written && IsWrittenKeyName(self, other, name);
    }
    return written;
}

// The key codes of the bindings the open file names, in the order of the
// key table; a name of no key takes its binding's default where no other
// binding holds that key, and the console says which.
void ReadBindings(CInstance* self, CInstance* other, double (&codes)[std::size(save::kBindings)]) {
    constexpr size_t kCount = std::size(save::kBindings);
    Value names[kCount];
    for (size_t i = 0; i < kCount; ++i) {
        ReadText(self, other, names[i], save::kBindings[i], save::kBindings[i].defaultName);
        codes[i] = KeyCode(self, other, names[i]);
    }
    for (size_t i = 0; i < kCount; ++i) {
        const save::BindingKey& b = save::kBindings[i];
        if (codes[i] != -1 || IsNoKeyName(self, other, names[i])) continue;
        bool held = false;
        for (size_t j = 0; j < kCount; ++j) held = held || (j != i && codes[j] == b.defaultCode);
        const std::string told = std::string("The key binding ") + b.key + " in the save file is \"" +
                                 TextOf(names[i]) + "\", which names no key";
        if (held) {
            gamefiles::Tell(self, other, told + ", and its default " + b.defaultName +
                                             " is another binding's: it is left without a key");
        } else {
            codes[i] = b.defaultCode;
            gamefiles::Tell(self, other, told + ": it takes its default, " + b.defaultName);
        }
    }
}

// Whether the reader takes the open file's value of `key` as it stands, by
// the key's rule; a missing key is not taken.
bool TakenAsItStands(CInstance* self, CInstance* other, const std::string& key, const KeyRule& rule) {
    const char* section = rule.section;
    if (!HasKey(self, other, section, key.c_str())) return false;
    Value text, decoded;
    Builtin(self, other, text, builtin::ini_read_string, section, key.c_str(), "");
    switch (rule.check) {
        case Check::kRange:
        case Check::kSeed: {
            double v = 0;
            std::string stored;
            if (ReadStored(self, other, section, key.c_str(), v, stored) != Stored::kNumber) return false;
            return rule.check == Check::kSeed ? IsRunSeed(v) : InRange(*rule.number, v);
        }
        case Check::kList:
            Builtin(self, other, decoded, builtin::base64_decode, text);
            return save::IsListText(decoded.Get());
        case Check::kChallenges:
            return ChallengesMap(self, other, text, false);
        case Check::kKeyName:
            return IsWrittenKeyName(self, other, text);
        case Check::kCount:
            Builtin(self, other, decoded, builtin::base64_decode, text);
            return collectible_keys::StoredCountOf(decoded->Kind() == kKindString ? decoded->GetStringText()
                                                                                   : nullptr) !=
                   collectible_keys::StoredCount::kNone;
        case Check::kAny:
            break;
    }
    return true;
}

// Whether every number key, counter and statistic the open file holds is a
// number (a counter's or statistic's decoded text, "NaN" too); one that is
// not is damage (the game writes none). One out of its range is not.
bool NumbersWritten(CInstance* self, CInstance* other, const Rules& rules) {
    for (const auto& [key, rule] : rules) {
        double v = 0;
        std::string text;
        const bool number = rule.check == Check::kRange || rule.check == Check::kSeed;
        if (number && ReadStored(self, other, rule.section, key.c_str(), v, text) == Stored::kNoNumber) return false;
        if (rule.check == Check::kCount && HasKey(self, other, rule.section, key.c_str()) &&
            !TakenAsItStands(self, other, key, rule))
            return false;
    }
    return true;
}

// The console's lines on the keys of the open file whose values are no
// number, in the order a save writes them, as a start names them; met by a
// save, the game keeps its own value of each.
std::vector<std::string> NoNumberLines(CInstance* self, CInstance* other) {
    std::vector<std::string> lines;
    constexpr const char* kKept = ": the game keeps its own value";
    EachSavedKey(self, [&](const std::string& key, const KeyRule& rule) {
        if (rule.check == Check::kRange || rule.check == Check::kSeed) {
            double v = 0;
            std::string text;
            if (ReadStored(self, other, rule.section, key.c_str(), v, text) == Stored::kNoNumber)
                lines.push_back(gamefiles::NoNumberText(key, text) + kKept);
            return;
        }
        if (rule.check != Check::kCount || !HasKey(self, other, rule.section, key.c_str())) return;
        Value stored, decoded;
        Builtin(self, other, stored, builtin::ini_read_string, rule.section, key.c_str(), "");
        Builtin(self, other, decoded, builtin::base64_decode, stored);
        const std::string text = TextOf(decoded);
        if (collectible_keys::StoredCountOf(decoded->Kind() == kKindString ? text.c_str() : nullptr) ==
            collectible_keys::StoredCount::kNone)
            lines.push_back(gamefiles::NoNumberText(key, TextOf(stored), &text) + kKept);
    });
    return lines;
}

// The rules of the game's keys for the check of a file's bytes: every key a
// save writes and the daily runs' list.
class GameKeys final : public savecheck::KeyRules {
public:
    GameKeys(CInstance* self, CInstance* other, const Rules& rules) : self_(self), other_(other), rules_(rules) {}
    const char* SectionOf(std::string_view key) override {
        const KeyRule* rule = Find(key);
        return rule ? rule->section : nullptr;
    }
    // Read on its own, from a file that holds the line alone.
    bool Usable(std::string_view key, std::string_view line) override {
        const KeyRule* rule = Find(key);
        if (!rule) return true;
        const std::string text = std::string("[") + rule->section + "]\r\n" + std::string(line) + "\r\n";
        Value r;
        Builtin(self_, other_, r, builtin::ini_open_from_string, text.c_str());
        const bool usable = TakenAsItStands(self_, other_, std::string(key), *rule);
        Builtin(self_, other_, r, builtin::ini_close);
        return usable;
    }

private:
    const KeyRule* Find(std::string_view key) const {
        const auto found = rules_.find(std::string(key));
        return found == rules_.end() ? nullptr : &found->second;
    }

    CInstance* self_;
    CInstance* other_;
    const Rules& rules_;
};

// Checks a save file's bytes as a start reads them and opens what can be
// trusted of them as the current ini file, which stays open; whether they
// are damaged. A file that lacks a key every save writes was cut at a line
// end; a binding that names no key and a number that is no number are
// damage too, as is a file with no whole line of a key of the game's (it is
// no save: `checked.holdsGameKey` is false).
bool OpenChecked(CInstance* self, CInstance* other, const Rules& rules, const std::string& bytes,
                 savecheck::Checked& checked) {
    GameKeys keys(self, other, rules);
    checked = savecheck::CheckBytes(bytes, keys);
    Value r;
    Builtin(self, other, r, builtin::ini_open_from_string, checked.text.c_str());
    return checked.damaged || !checked.holdsGameKey || !WholeSave(self, other, rules) ||
           !BindingNamesWritten(self, other) || !NumbersWritten(self, other, rules);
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
    for (const save::NumberKey& k : save::kOptions) ReadNumberKey(self, other, k);
    line();
    for (const save::NumberKey& k : save::kTournament) ReadNumberKey(self, other, k);

    line();
    Value maps, logs[std::size(save::kLogLists)], daily;
    ReadDecoded(self, other, maps, save::kMapsListKey, "A");
    for (size_t i = 0; i < std::size(save::kLogLists); ++i) ReadDecoded(self, other, logs[i], save::kLogLists[i], -1);
    ReadDecoded(self, other, daily, save::kDailyListKey, -1);

    line();
    script::SetGlobal(var::tutorial, ReadChecked(self, other, save::kTutorialKey));
    script::Set(self, var::create_custom_mod, ReadChecked(self, other, save::kCustomModKey));

    // The default is drawn whether or not the key is there.
    line();
    {
        const save::NumberKey& k = save::kSeedKey;
        const double fresh = script::BuiltinReal(self, other, builtin::irandom, k.high);
        double stored = fresh;
        std::string text;
        if (ReadStored(self, other, k.section, k.key, stored, text) == Stored::kNoNumber)
            TellNoNumber(self, other, k, text, "it takes a fresh seed");
        SetSeed(self, other, IsRunSeed(stored) ? stored : fresh);
    }

    line();
    script::SetGlobal(var::difficulty, ReadChecked(self, other, save::kDifficultyKey));
    script::Set(self, var::difficulty_menu, script::GetGlobal(var::difficulty));
    line();
    script::SetGlobal(var::challenge, ReadChecked(self, other, save::kChallengeKey));

    // Taken only when the stored map holds the first challenge's key.
    line();
    {
        Value text;
        ReadText(self, other, text, save::kChallengesKey);
        ChallengesMap(self, other, text, true);
    }

    line();
    {
        Value user;
        ReadText(self, other, user, save::kUserNameKey);
        if (script::Gt(script::BuiltinReal(self, other, builtin::string_length, user), 35)) {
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
        ReadText(self, other, id, save::kUserIdKey);
        if (TextOf(id) != save::kUserIdKey.fallback) {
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
        double codes[std::size(save::kBindings)];
        ReadBindings(self, other, codes);
        for (size_t i = 0; i < std::size(save::kBindings); ++i)
            Builtin(self, other, r, builtin::ds_map_set, keyMap, save::kBindings[i].mapKey, codes[i]);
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
    for (double i = 0; script::Lt(i, size); ++i) {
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
    gamefiles::RemoveAbandonedSaves(self, other, name);
    const bool writable = gamefiles::SaveFolderWritable(name);
    if (!writable)
        gamefiles::Tell(self, other, "The save area " + gamefiles::SaveFolder(name) +
                                         " cannot be written: nothing the game saves will be kept");
    // The rules of the game's keys, by the controller's counts, for this
    // start's check and every save's of the run.
    const auto rules = std::make_shared<const Rules>(SavedKeyRules(self));
    std::string bytes;
    // A file far larger than a save is not read at all: it is no save, and
    // reading and copying it whole could take all the memory and disk.
    const long long size = gamefiles::SaveFileSize(name);
    const bool tooLarge = size > save::kMostSaveBytes;
    const gamefiles::Found found = tooLarge ? gamefiles::Found::kUnreadable : gamefiles::ReadSave(name, bytes);
    bool saved = false;
    // What the run's saves do with the file there; from a damaged file, what was loaded.
    gamefiles::SaveMode mode = gamefiles::SaveMode::kFile;
    std::string loaded, copy;
    if (found == gamefiles::Found::kLink) {
        // Where the area may take no save's file now (read-only, a full
        // disk, no inode left, less room than the largest save), the line
        // promises no save in the link's place.
        const bool replaced = writable && gamefiles::SaveFolderHasRoom(name);
        gamefiles::Tell(self, other, "The save file " + gamefiles::SavePath(name) +
                                         " is a symbolic link, which the game does not follow: what it points to "
                                         "was not read, the game starts from its defaults" +
                                         (replaced ? ", and the next save puts a file of its own in the link's place"
                                                   : ""));
    } else if (found == gamefiles::Found::kUnreadable) {
        const std::string why = tooLarge ? " is " + std::to_string(size) + " bytes, more than any save holds"
                                         : gamefiles::UnreadableWhy(name);
        if (!SetAsideUnreadable(self, other, name, why)) mode = gamefiles::SaveMode::kHeld;
    } else if (found == gamefiles::Found::kRead) {
        savecheck::Checked checked;
        if (OpenChecked(self, other, *rules, bytes, checked)) {
            copy = KeepDamagedCopy(self, other, name, bytes, checked.holdsGameKey);
            mode = copy.empty() ? gamefiles::SaveMode::kHeld : gamefiles::SaveMode::kFromText;
        }
        // Without a whole line of any of the game's keys the file is not a save.
        saved = checked.holdsGameKey;
        Value r;
        if (!saved) Builtin(self, other, r, builtin::ini_close);
    }
    // A damaged file with no key of a save gives the next save nothing to start from.
    if (saved)
        SaveFileBranch(self, other, line, loaded);
    else
        NoFileBranch(self, other, line);
    gamefiles::SetSaveMode(mode, loaded, copy, bytes);
    gamefiles::SetGameKeys([rules](std::string_view section, std::string_view key) {
        const auto found = rules->find(std::string(key));
        return found != rules->end() && found->second.section == section;
    });
    // Each save of the run reads the file there as this start read it.
    gamefiles::SetSaveCheck([rules](CInstance* s, CInstance* o, const std::string& file) {
        savecheck::Checked checked;
        const bool damaged = OpenChecked(s, o, *rules, file, checked);
        std::vector<std::string> noNumbers = damaged ? NoNumberLines(s, o) : std::vector<std::string>();
        Value r;
        Builtin(s, o, r, builtin::ini_close);
        return gamefiles::CheckedSave{damaged, checked.holdsGameKey ? std::move(checked.text) : std::string(),
                                      std::move(noNumbers)};
    });
    return DeriveTournamentMaps(self, other, line);
}

}  // namespace controller
