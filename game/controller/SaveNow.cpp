// Writing gamedata.sav: the settings, the progress and the key bindings in
// one call, with the collection log's own sections written while the file is
// open. Keys it does not write (the daily runs' list among them) stay, since
// the save starts from the whole file and writes all of it back; where that
// file holds no daily runs' list a start can read (it was emptied, moved
// aside or replaced while the game ran) and the game holds days played, the
// list is written as the daily run's record writes it. The user name is
// saved as the next start will load it, and shown so from then on.
#include <algorithm>
#include <iterator>
#include <string>

#include "game/CollectionLogCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/GameFiles.h"
#include "game/common/GameScript.h"
#include "game/common/SaveFileKeys.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
namespace save = save_keys;
using script::Builtin;
using script::Value;

// The base64 of a list's or a map's text form.
void Encode(CInstance* self, CInstance* other, Value& out, const VariableRefEntry& structure,
            const BuiltinRefEntry& write) {
    Value handle, text;
    script::ReadGlobal(structure.slot, *handle);
    Builtin(self, other, text, write, handle);
    Builtin(self, other, out, builtin::base64_encode, text);
}

// A key of the tables in its section.
template <typename Key>
void WriteReal(CInstance* self, CInstance* other, const Key& k, double value) {
    Value r;
    Builtin(self, other, r, builtin::ini_write_real, k.section, k.key, value);
}
template <typename Key>
void WriteText(CInstance* self, CInstance* other, const Key& k, const Value& text) {
    Value r;
    Builtin(self, other, r, builtin::ini_write_string, k.section, k.key, text);
}

// A number key from its global.
void WriteNumber(CInstance* self, CInstance* other, const save::NumberKey& k) {
    WriteReal(self, other, k, script::GetGlobal(*k.variable, k.element));
}

// A text as the file gives it back: written as a key's value and read again.
std::string ReadBack(CInstance* self, CInstance* other, const std::string& text) {
    Value r, written, back;
    Builtin(self, other, r, builtin::ini_open_from_string, "");
    Builtin(self, other, r, builtin::ini_write_string, "s", "k", text.c_str());
    Builtin(self, other, written, builtin::ini_close);
    Builtin(self, other, r, builtin::ini_open_from_string, written);
    Builtin(self, other, back, builtin::ini_read_string, "s", "k", "");
    Builtin(self, other, r, builtin::ini_close);
    const char* t = back->Kind() == kKindString ? back->GetStringText() : nullptr;
    return t ? t : "";
}

// The user name as the file carries it, so that the name shown after a
// save is the one the next start loads. A name no form of the file carries
// (both quote kinds where it cannot stand without quotes, or a line end) is
// kept up to its first line end, with its double quotes as single quotes.
void CarryUserName(CInstance* self, CInstance* other) {
    Value user;
    script::ReadOf(save::kMainController, var::user_name.slot, *user);
    const char* text = user->Kind() == kKindString ? user->GetStringText() : nullptr;
    if (!text) return;  // a number is written as its digits, which read back
    const std::string name = text;
    if (ReadBack(self, other, name) == name) return;
    std::string kept = name.substr(0, name.find_first_of("\r\n"));
    std::replace(kept.begin(), kept.end(), '"', '\'');
    Value carried(kept.c_str());
    script::WriteTo(save::kMainController, var::user_name.slot, *carried);
}

// The days played, where the file the save starts from has no daily runs'
// list it can read: without it the next start would offer a day's seed
// played already. A list whose text is not the base64 of a text that reads
// whole as a list's text form is as none (a start loads no day of it, only
// some where the text breaks after its tag, or every one where bytes are
// left over after its last), and the console names it where the save writes
// the game's days over it. A file that has a whole
// list keeps it, and nothing is written while no day is held.
void KeepDaysPlayed(CInstance* self, CInstance* other, const Value& encoded) {
    const save::ListKey& k = save::kDailyListKey;
    const bool there = script::Truth(script::BuiltinReal(self, other, builtin::ini_key_exists, k.section, k.key));
    Value stored, decoded;
    if (there) {
        Builtin(self, other, stored, builtin::ini_read_string, k.section, k.key, "");
        Builtin(self, other, decoded, builtin::base64_decode, stored);
        if (save::IsListText(decoded.Get())) return;
    }
    Value list;
    script::ReadGlobal(k.list->slot, *list);
    if (script::Le(script::BuiltinReal(self, other, builtin::ds_list_size, list), 0)) return;
    if (there) {
        const auto text = [](const Value& v) {
            const char* t = v.Get().Kind() == kKindString ? v.Get().GetStringText() : nullptr;
            return std::string(t ? t : "");
        };
        const std::string shown = text(decoded);
        const std::string value = gamefiles::ValueText(k.key, text(stored), &shown) + ", which is no list of days";
        gamefiles::TellWhenSaved(value + ": the save writes the days played that the game holds", value);
    }
    WriteText(self, other, k, encoded);
}

}  // namespace

ScriptValue* tsl_Script_SaveNow(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    Value r;

    // 1: the lists and the map as text, before the file is opened.
    frame.Line(1);
    Value maps, logs[std::size(save::kLogLists)], challenges;
    Encode(self, other, maps, *save::kMapsListKey.list, builtin::ds_list_write);
    for (size_t i = 0; i < std::size(save::kLogLists); ++i)
        Encode(self, other, logs[i], *save::kLogLists[i].list, builtin::ds_list_write);
    Encode(self, other, challenges, var::challenges_completed, builtin::ds_map_write);
    Value daily;
    Encode(self, other, daily, *save::kDailyListKey.list, builtin::ds_list_write);
    CarryUserName(self, other);

    frame.Line(2);
    Value directory;
    script::Read(self, var::working_directory.slot, *directory);
    const char* folder = directory->GetStringText();
    const std::string name = std::string(folder ? folder : "") + save::kFileName;
    gamefiles::OpenSave(self, other, name);

    frame.Line(3);
    for (const save::NumberKey& k : save::kOptions) WriteNumber(self, other, k);

    frame.Line(4);
    for (const save::NumberKey& k : save::kTournament) WriteNumber(self, other, k);

    frame.Line(5);
    WriteText(self, other, save::kMapsListKey, maps);
    for (size_t i = 0; i < std::size(save::kLogLists); ++i) WriteText(self, other, save::kLogLists[i], logs[i]);
    KeepDaysPlayed(self, other, daily);

    frame.Line(6);
    WriteReal(self, other, save::kTutorialKey, script::GetGlobal(var::tutorial));
    WriteReal(self, other, save::kCustomModKey, script::Get(self, var::create_custom_mod));
    {
        Value seed, digits;
        script::ReadGlobal(var::seed_use.slot, *seed);
        Builtin(self, other, digits, builtin::string, seed);
        WriteText(self, other, save::kSeedKey, digits);
    }
    WriteReal(self, other, save::kDifficultyKey, script::GetOf(save::kMainController, var::difficulty_menu));
    WriteReal(self, other, save::kChallengeKey, script::GetGlobal(var::challenge));
    WriteText(self, other, save::kChallengesKey, challenges);

    frame.Line(7);
    {
        Value user, id, encoded;
        script::ReadOf(save::kMainController, var::user_name.slot, *user);
        WriteText(self, other, save::kUserNameKey, user);
        script::ReadOf(save::kMainController, var::df_user_id.slot, *id);
        Builtin(self, other, encoded, builtin::base64_encode, id);
        WriteText(self, other, save::kUserIdKey, encoded);
    }

    frame.Line(8);
    for (const save::BindingKey& b : save::kBindings) {
        Value code, keyName;
        script::ReadGlobal(b.binding->slot, *code);
        settings::SetKeyText(self, other, keyName, {.key_code = code});
        WriteText(self, other, b, keyName);
    }

    frame.Line(9);
    collection_log::SaveCollectibles(self, other, r);

    // 10: the engine writes the whole text here, replacing the old file at
    // once; a save that did not reach the file is named on the console.
    frame.Line(10);
    gamefiles::CloseSave(self, other, name);
    return result;
}
