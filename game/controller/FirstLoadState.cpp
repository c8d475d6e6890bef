// The controller's first state: in its first step the mods lists, the
// template mod of a first start, the mods of the mods list and the Workshop
// items; in its second the title logo and chime, then the main menu.
#include <string>

#include "game/GameMediaRefs.h"
#include "game/ModsCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
namespace row = game::row;

constexpr double kLogo = game::object::o_logo;
constexpr double kTitleChime = game::sound::snd_first_load_state_title_chime;  // the title sound
constexpr double kCharactersCategory = 4;
// What the mods list may hold: a list file of 64 KB, names of 64
// characters, a hundred mods loaded in all.
constexpr double kMostListBytes = 64 * 1024;
constexpr double kMostNameLength = 64;
constexpr double kMostMods = 100;

// The maker's page on mods, named in the template's settings file; a setting
// of the environment, this text when it is not set.
constexpr const char* kModsPageSetting = "QUILLFRAY_MODS_PAGE";
constexpr const char* kModsPageDefault = "https://quillfray.example/mods";

std::string TextOf(const ScriptValue& v) {
    const char* text = v.Kind() == kKindString ? v.GetStringText() : nullptr;
    return text ? text : "";
}

double Call(CInstance* self, CInstance* other, const BuiltinRefEntry& f, const std::string& text) {
    return script::BuiltinReal(self, other, f, text.c_str());
}

// A mods-list line names a mod when it is 1 to 64 characters of ASCII
// letters, digits and underscores: comments, blank lines and anything that
// could leave the mods folder are skipped.
bool IsModName(CInstance* self, CInstance* other, const script::Value& line) {
    using namespace script;
    const double length = BuiltinReal(self, other, builtin::string_length, line);
    double underscores = 0;
    Value c;
    for (double i = 1; Le(i, length); i += 1) {
        Builtin(self, other, c, builtin::string_char_at, line, i);
        if (TextOf(c.Get()) == "_") underscores += 1;
    }
    Value kept;
    Builtin(self, other, kept, builtin::string_lettersdigits, line);
    return Gt(length, 0) && Le(length, kMostNameLength) && Eq(BuiltinReal(self, other, builtin::string_length, kept) + underscores, length);
}

// Writes the template mod: its folder, the mods list naming it, and its
// settings file of three comment lines.
void WriteTemplate(CInstance* self, CInstance* other, const std::string& dir) {
    using namespace script;
    Value r;
    Call(self, other, builtin::directory_create, dir + "/mods");
    Call(self, other, builtin::directory_create, dir + "/mods/" + "custom");
    const double list = Call(self, other, builtin::file_text_open_write, dir + "/mods/mods.txt");
    Builtin(self, other, r, builtin::file_text_write_string, list, "custom");
    Builtin(self, other, r, builtin::file_text_close, list);

    Value page;
    Builtin(self, other, page, builtin::environment_get_variable, kModsPageSetting);
    std::string address = TextOf(page.Get());
    if (address.empty()) address = kModsPageDefault;
    const std::string third = "; please visit " + address;
    const double config = Call(self, other, builtin::file_text_open_write, dir + "/mods/" + "custom" + "/config.ini");
    Builtin(self, other, r, builtin::file_text_write_string, config,
            "; You can create your own custom character with unique visuals,");
    Builtin(self, other, r, builtin::file_text_writeln, config);
    Builtin(self, other, r, builtin::file_text_write_string, config, "; sounds and characteristics. For more information,");
    Builtin(self, other, r, builtin::file_text_writeln, config);
    Builtin(self, other, r, builtin::file_text_write_string, config, third.c_str());
    Builtin(self, other, r, builtin::file_text_close, config);
}

// The number of mods loaded so far.
double ModsLoaded(CInstance* self, CInstance* other) {
    script::Value list;
    script::ReadGlobal(var::custom_characters_list.slot, *list);
    return script::BuiltinReal(self, other, builtin::ds_list_size, list);
}

// The size of a plain file reached through no symbolic link; -1 for any
// other (a missing file, a folder, a link).
double PlainFileSize(CInstance* self, CInstance* other, const std::string& path) {
    using namespace script;
    if (!Truth(Call(self, other, builtin::file_exists_nolink, path))) return -1;
    const double file = BuiltinReal(self, other, builtin::file_bin_open, path.c_str(), 0);
    if (Lt(file, 0)) return -1;
    const double size = BuiltinReal(self, other, builtin::file_bin_size, file);
    Value r;
    Builtin(self, other, r, builtin::file_bin_close, file);
    return size;
}

// Loads every mod the mods list names, one line at a time, up to the
// hundredth mod loaded; a list behind a link or over 64 KB is not read.
void LoadListedMods(CInstance* self, CInstance* other, const std::string& dir) {
    using namespace script;
    const std::string listPath = dir + "/mods/mods.txt";
    const double size = PlainFileSize(self, other, listPath);
    if (Lt(size, 0) || Gt(size, kMostListBytes)) return;
    Value file;
    Builtin(self, other, file, builtin::file_text_open_read, listPath.c_str());
    // A list that cannot be opened (a folder of that name) has no lines.
    if (file->Kind() != kKindReal || file.Real() < 0) return;
    Value r, line;
    while (!Truth(BuiltinReal(self, other, builtin::file_text_eof, file)) && Lt(ModsLoaded(self, other), kMostMods)) {
        Builtin(self, other, line, builtin::file_text_read_string, file);
        if (IsModName(self, other, line)) {
            const std::string name = TextOf(line.Get());
            mods::ModLoad(self, other, r, {.name = line, .folder = (dir + "/mods/" + name).c_str(), .type = 0});
        }
        Builtin(self, other, r, builtin::file_text_readln, file);
    }
    Builtin(self, other, r, builtin::file_text_close, file);
}

// Loads every subscribed Workshop item whose installed copy is up to date.
void LoadWorkshopItems(CInstance* self, CInstance* other) {
    using namespace script;
    Value r, items;
    ReadGlobal(var::ugc_items.slot, *items);
    Builtin(self, other, r, builtin::steam_ugc_get_subscribed_items, items);
    const double count = BuiltinReal(self, other, builtin::ds_list_size, items);
    for (double i = 0; Lt(i, count) && Lt(ModsLoaded(self, other), kMostMods); i += 1) {
        Value item;
        Builtin(self, other, item, builtin::ds_list_find_value, items, i);
        const double install = BuiltinReal(self, other, builtin::ds_map_create);
        const double update = BuiltinReal(self, other, builtin::ds_map_create);
        Builtin(self, other, r, builtin::steam_ugc_get_item_install_info, item, install);
        Builtin(self, other, r, builtin::steam_ugc_get_item_update_info, item, update);
        Value needsUpdate;
        Builtin(self, other, needsUpdate, builtin::ds_map_find_value, update, "needs_update");
        if (IsNumber(*needsUpdate) && Eq(needsUpdate.Real(), 0)) {
            Value name, folder;
            Builtin(self, other, name, builtin::string, item);
            Builtin(self, other, folder, builtin::ds_map_find_value, install, "folder");
            mods::ModLoad(self, other, r, {.name = name, .folder = folder, .type = 1});
        }
        Builtin(self, other, r, builtin::ds_map_destroy, install);
        Builtin(self, other, r, builtin::ds_map_destroy, update);
    }
}

void FirstPass(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    Value r;

    frame.Line(1);
    Builtin(self, other, r, builtin::ds_list_create);
    WriteGlobal(var::ugc_items.slot, *r);
    Builtin(self, other, r, builtin::ds_map_create);
    WriteGlobal(var::custom_characters.slot, *r);
    Builtin(self, other, r, builtin::ds_list_create);
    WriteGlobal(var::custom_characters_list.slot, *r);

    frame.Line(2);
    Value wd;
    Read(self, var::working_directory.slot, *wd);
    const std::string dir = TextOf(wd.Get());
    // A first start: no save file yet, and no mods folder either.
    if (!Truth(Call(self, other, builtin::file_exists, dir + "gamedata.sav"))) {
        Call(self, other, builtin::directory_create, dir);
        if (!Truth(Call(self, other, builtin::directory_exists, dir + "/mods"))) Set(self, var::create_custom_mod, 1);
    }
    // A mods folder that exists is never written over.
    if (Eq(Get(self, var::create_custom_mod), 1)) {
        if (!Truth(Call(self, other, builtin::directory_exists, dir + "/mods"))) WriteTemplate(self, other, dir);
        Set(self, var::create_custom_mod, 0);
    }
    LoadListedMods(self, other, dir);
    if (Truth(BuiltinReal(self, other, builtin::steam_initialised))) LoadWorkshopItems(self, other);

    // Each mod is one more skin and character; twelve log entries a page.
    Value list;
    ReadGlobal(var::custom_characters_list.slot, *list);
    const double n = BuiltinReal(self, other, builtin::ds_list_size, list);
    SetGlobal(var::max_skins, GetGlobal(var::max_skins) + n);
    SetGlobal(var::additional_characters, GetGlobal(var::additional_characters) + n);
    const auto characters = static_cast<int32_t>(kCharactersCategory);
    const double most = BuiltinReal(self, other, builtin::max, 1, Get(self, var::collectibles_count, characters) + n);
    Builtin(self, other, r, builtin::ceil, most / 12.0);
    Write(self, var::collectibles_pages.slot, *r, characters);

    frame.Line(3);
    Set(self, var::mods_loaded, 1);
}

void SecondPass(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    Value r;

    frame.Line(1);
    const double logo = BuiltinReal(self, other, builtin::instance_create_depth, 272, 150, -9999, kLogo);
    Set(self, var::logo, logo);

    frame.Line(2);
    const double wait = BuiltinReal(self, other, builtin::round, GetGlobal(var::qf_speed) * 1.3);
    SetOf(static_cast<int32_t>(Get(self, var::logo)), var::delta_alarm, wait, 0);

    frame.Line(3);
    settings::PlaySound(self, other, r, {.sound = kTitleChime, .priority = 10, .loop = 0, .pitch = -1});

    frame.Line(4);
    Set(self, var::state, row::MainMenuState);
}

}  // namespace

ScriptValue* tsl_Script_FirstLoadState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    if (!script::Eq(script::Get(self, var::mods_loaded), 1))
        FirstPass(self, other, frame);
    else
        SecondPass(self, other, frame);
    return result;
}
