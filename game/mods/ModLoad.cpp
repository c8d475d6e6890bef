// One mod folder as a custom character: the next mod number, its name,
// description, stats and modifiers from config.ini (defaults, rounding,
// bounds), then its thirteen pictures and nine sounds.
#include <cmath>
#include <cstdint>
#include <string>

#include "game/ModsCalls.h"
#include "game/mods/ModParts.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
namespace row = game::row;

// What a settings file may hold: a name of 32 characters, ten description
// lines of 200.
constexpr double kMostNameLength = 32;
// The keys run from des_en_0 to des_en_9; later ones are not read.
constexpr double kMostLines = 10;
constexpr double kMostLineLength = 200;

// One number of the "modifiers" section. The fallback stands in for a missing or non-finite value,
// and both bounds are inclusive.
struct Modifier {
    const char* key;
    double fallback, lowest, highest;
};
// The key serves twice: mp_reload is read from the file and stored under the suffix "_mp_reload".
// A value of 0.1 there becomes 0.3.
constexpr Modifier kModifiers[] = {
    {"mp_coins", 1, 0, 3},          {"mp_keys", 1, 0, 3},
    {"mp_hearts", 1, 0, 3},         {"mp_items", 1, 0, 2},
    {"mp_artefacts", 1, 0, 2},      {"mp_abilities", 1, 0, 2},
    {"mp_ability_cooldown", 1, 0.3, 10}, {"mp_shop_price", 1, 0, 1},
    {"mp_reload", 1, 0.3, 10},      {"mp_range", 1, 0.1, 10},
    {"mp_damage", 1, 0.1, 3},       {"mp_speed", 1, 0.1, 1.5},
    {"add_inv_time", 0, 0, 3},
};

// One picture for ModLoadImage. The name gives the file, the map suffix and the placeholder
// sprite, so renaming a row changes all three.
struct Animation {
    const char* name;
    double frames, xOrigin, yOrigin, maskMode;
};
// All frames must share the 1024 pixels of width that ModLoadImage accepts, so the 19 frames of
// "jump" can be at most 53 pixels wide each.
constexpr Animation kAnimations[] = {
    {"idle", 4, 16, 16, 2},     {"walk", 4, 16, 16, 2},   {"dead", 1, 16, 16, 2},        {"hit", 1, 16, 16, 2},
    {"slide", 1, 16, 16, 2},    {"jump_ingame", 4, 16, 16, 2}, {"idle_sk", 4, 16, 16, 2}, {"walk_sk", 4, 16, 16, 2},
    {"slide_sk", 1, 16, 16, 2}, {"jump", 19, 16, 48, 0},  {"frozen", 1, 16, 16, 2},      {"menu", 1, 0, 0, 0},
    {"tournament", 1, 0, 0, 0},
};

// Each name stands for a .ogg file in the mod's folder, an entry with "_snd_" before the name and
// a placeholder with "snd_custom_" before it.
constexpr const char* kSounds[] = {"hit1",           "hit2",          "hit3",        "die",       "enter_through_door",
                                   "jumps_out_hatch", "landing_hatch", "menu_switch", "menu_ready"};

// Needs the settings file open, like ReadText and ReadNumber, since the ini calls work on the file
// opened last.
bool HasKey(CInstance* self, CInstance* other, const char* section, const char* key) {
    return script::Truth(script::BuiltinReal(self, other, builtin::ini_key_exists, section, key));
}

// A text of the settings file, cut to `longest` characters.
void ReadText(CInstance* self, CInstance* other, const char* key, const char* fallbackKey, double longest,
              script::Value& out) {
    using namespace script;
    Value fallback, text;
    LanguageText(self, other, fallbackKey, fallback);
    Builtin(self, other, text, builtin::ini_read_string, "info", key, fallback);
    // Character positions start at 1. A shorter text comes through whole, and the language's
    // fallback is cut to the same length.
    Builtin(self, other, out, builtin::string_copy, text, 1, longest);
}

// A number of the settings file; one that is not finite ("nan", "inf")
// counts as missing, since no bound would hold it.
double ReadNumber(CInstance* self, CInstance* other, const char* section, const char* key, double fallback) {
    const double v = script::BuiltinReal(self, other, builtin::ini_read_real, section, key, fallback);
    return std::isfinite(v) ? v : fallback;
}

// Stores the value as `string` prints it.
void StoreNumber(CInstance* self, CInstance* other, double n, const char* suffix, double v) {
    script::Value text;
    script::NumberText(self, other, v, text);
    mods::Store(self, other, n, suffix, text.Get());
}

void ReadDescription(CInstance* self, CInstance* other, double n) {
    using namespace script;
    double i = 0;
    for (;;) {
        const std::string key = "des_en_" + std::to_string(static_cast<int32_t>(i));
        const bool has = HasKey(self, other, "info", key.c_str());
        if (has || Eq(i, 0)) {
            if (Eq(i, 0) && !has) mods::Store(self, other, n, "_des_change", 1);
            Value line;
            ReadText(self, other, key.c_str(), "custom_des_0", kMostLineLength, line);
            mods::Store(self, other, n, ("_" + key).c_str(), line.Get());
            i += 1;
        }
        if ((!has && Gt(i, 0)) || Ge(i, kMostLines)) break;
    }
    mods::Store(self, other, n, "_des_en_num", i);
}

}  // namespace

ScriptValue* tsl_Script_ModLoad(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    const mods::ModLoadParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    const std::string folder = mods::TextArg(params.folder());
    const std::string config = folder + "/config.ini";
    Value r;

    // A settings file behind a link or too large to read counts as missing.
    frame.Line(1);
    uint8_t head[1];
    // With a count of 0 only the link and size checks matter, and an empty config.ini passes and
    // yields a mod made of defaults. Returning before the list is touched means a rejected folder
    // uses up no number.
    if (!mods::FileHead(self, other, config, mods::kMostConfigBytes, 0, head)) return result;

    frame.Line(2);
    Value list, name;
    ReadGlobal(var::custom_characters_list.slot, *list);
    if (params.name()) name->CopyFrom(*params.name());
    Builtin(self, other, r, builtin::ds_list_add, list, name);
    // The number is the index of the entry just added: with three mods listed before, the list
    // grows to four and n is 3. All of this mod's keys in the map start with it.
    const double n = BuiltinReal(self, other, builtin::ds_list_size, list) - 1;

    frame.Line(3);
    mods::Store(self, other, n, "_mod_type", params.type());

    frame.Line(4);
    Builtin(self, other, r, builtin::ini_open, config.c_str());

    frame.Line(5);
    // ReloadCustomDes looks only for the presence of this marker, so it must not be stored when
    // the mod brings its own name.
    if (!HasKey(self, other, "info", "des_name_en")) mods::Store(self, other, n, "_des_name_change", 1);
    Value title;
    ReadText(self, other, "des_name_en", "custom", kMostNameLength, title);
    mods::Store(self, other, n, "_des_name_en", title.Get());

    frame.Line(6);
    ReadDescription(self, other, n);

    frame.Line(8);
    // Rounding up comes before the bounds: 2.2 gives 3, 0 gives 1 and 25 gives 20.
    const double hp = script::BuiltinReal(
        self, other, builtin::clamp,
        script::BuiltinReal(self, other, builtin::ceil, ReadNumber(self, other, "stats", "hp", 3)), 1, 20);
    double hpMax = script::BuiltinReal(
        self, other, builtin::clamp,
        script::BuiltinReal(self, other, builtin::ceil, ReadNumber(self, other, "stats", "hp_max", 3)), 1, 20);
    // Keeps the maximum from falling below the starting value: hp = 5 with no hp_max would
    // otherwise leave 5 against the default 3.
    if (Lt(hpMax, hp)) hpMax = hp;
    StoreNumber(self, other, n, "_hp", hp);
    StoreNumber(self, other, n, "_hp_max", hpMax);

    frame.Line(9);
    StoreNumber(
        self, other, n, "_weapon",
        script::BuiltinReal(
            self, other, builtin::clamp,
            script::BuiltinReal(self, other, builtin::ceil, ReadNumber(self, other, "stats", "weapon", 0)), 0, 56));
    StoreNumber(
        self, other, n, "_ability",
        script::BuiltinReal(
            self, other, builtin::clamp,
            script::BuiltinReal(self, other, builtin::ceil, ReadNumber(self, other, "stats", "ability", 0)), 0, 13));

    frame.Line(10);
    // Modifiers are bounded but not rounded up, so fractions such as 0.5 keep their meaning.
    for (const Modifier& m : kModifiers)
        StoreNumber(self, other, n, ("_" + std::string(m.key)).c_str(),
                    script::BuiltinReal(self, other, builtin::clamp,
                                        ReadNumber(self, other, "modifiers", m.key, m.fallback), m.lowest, m.highest));

    frame.Line(11);
    // Closed only after the last settings read; the pictures and sounds below need just the folder
    // and the number.
    Builtin(self, other, r, builtin::ini_close);

    frame.Line(12);
    // This pointer stays valid because folder lives unchanged until the function returns.
    const char* folderText = folder.c_str();
    for (const Animation& a : kAnimations)
        mods::ModLoadImage(self, other, r,
                           {.folder = folderText, .number = n, .name = a.name, .frames = a.frames,
                            .x_origin = a.xOrigin, .y_origin = a.yOrigin, .mask = a.maskMode});

    frame.Line(13);
    for (const char* sound : kSounds)
        mods::ModLoadSound(self, other, r, {.folder = folderText, .number = n, .name = sound});
    return result;
}
