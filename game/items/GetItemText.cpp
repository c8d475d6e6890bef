// The display texts of the id in self's item_number, in the current
// language: its number within its kind (log_number), its name (an
// artefact's with its weight) and its description (a gun's is its stat
// line, an ability's ends with its cooldown).
#include "game/CollectionLogCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameText.h"
#include "game/items/ItemCatalogue.h"

namespace get_item_text {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kDsTypeMap = 1;
constexpr double kArtefactFamily = 1, kAbilityFamily = 2, kWeaponFamily = 3;
constexpr const char* kStatLabels[] = {"bullets", "damage", "reload", "distance", "speed"};

struct Texts {
    CInstance* self;
    CInstance* other;
    script::Value map;
    bool mapExists = false;
};

// Any value as a text for the joins: a text as it is, a number as `string`
// writes it (the collection log's stats are numbers while it has none),
// anything else "".
void AsText(Texts& t, script::Value& v) {
    using namespace script;
    if (v->Kind() == kKindString) return;
    if (IsNumber(*v)) {
        Value n;
        n->CopyFrom(*v);
        Builtin(t.self, t.other, v, builtin::string, n);
        if (v->Kind() == kKindString) return;
    }
    v.Reset();
    v->SetString("");
}

// A key the language lacks reads "" before the joins and the "#" removal,
// so a missing text never stops the game (the inventory's empty entry asks
// for keys no language has).
void Lookup(Texts& t, const script::Value& key, script::Value& out) {
    using namespace script;
    out.Reset();
    if (t.mapExists) Builtin(t.self, t.other, out, builtin::ds_map_find_value, t.map, key);
    AsText(t, out);
}
void Lookup(Texts& t, const char* key, script::Value& out) {
    script::Value k(key);
    Lookup(t, k, out);
}

// prefix + string(n)
void KeyOf(Texts& t, const char* prefix, double n, script::Value& key) {
    using namespace script;
    Value number;
    NumberText(t.self, t.other, n, number);
    key.Reset();
    key->SetString(prefix);
    AsText(t, number);
    Join(key, *number);
}

void Info(Texts& t, double family, double entry, double field, script::Value& out) {
    collection_log::GetCollectibleInfo(t.self, t.other, out, {.category = family, .entry = entry, .stat = field});
    AsText(t, out);
}

void WithoutHashes(Texts& t, script::Value& text) {
    script::Value from;
    from->CopyFrom(*text);
    script::Builtin(t.self, t.other, text, builtin::string_replace_all, from, "#", "");
    AsText(t, text);
}

}  // namespace get_item_text

ScriptValue* tsl_Script_GetItemText(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace here = get_item_text;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0);
    Value number;
    Read(self, var::item_number.slot, *number);
    // No number, no kind: the texts are left as they were.
    if (!IsNumber(*number)) return result;
    const double id = number.Real();
    here::Texts t{self, other, {}, false};
    ReadGlobal(var::lan_map.slot, *t.map);
    t.mapExists = IsNumber(*t.map) &&
                  Truth(BuiltinReal(self, other, game::builtin::ds_exists, t.map, here::kDsTypeMap));
    Value key, name, des, chunk;
    double logNumber;
    if (Lt(id, 600)) {
        frame.Line(2);
        logNumber = id;
        here::KeyOf(t, "item_name_", logNumber, key);
        here::Lookup(t, key, name);
        here::KeyOf(t, "item_des_", logNumber, key);
        here::Lookup(t, key, des);
        here::WithoutHashes(t, des);
    } else if (Lt(id, 800)) {
        frame.Line(3);
        logNumber = collection_log::WeaponLogNumber(self, other, {.weapon = id - 600});
        here::KeyOf(t, "weapon_name_", logNumber, key);
        here::Lookup(t, key, name);
        // The stat line keeps any "#" the gun's name holds.
        des->CopyFrom(*name);
        Join(des, ": ");
        for (int32_t field = 0; field < 5; ++field) {
            if (field > 0) Join(des, ", ");
            here::Lookup(t, here::kStatLabels[field], chunk);
            Join(des, *chunk);
            Join(des, " ");
            here::Info(t, here::kWeaponFamily, logNumber, field, chunk);
            Join(des, *chunk);
        }
    } else if (Lt(id, 1000)) {
        frame.Line(4);
        logNumber = id - 800;
        here::KeyOf(t, "ability_name_", logNumber, key);
        here::Lookup(t, key, name);
        here::KeyOf(t, "ability_des_", logNumber, key);
        here::Lookup(t, key, des);
        Join(des, " / ");
        here::Lookup(t, "cooldown", chunk);
        Join(des, *chunk);
        Join(des, " ");
        here::Info(t, here::kAbilityFamily, logNumber, -1, chunk);
        Join(des, *chunk);
        Join(des, " ");
        here::Lookup(t, "sec", chunk);
        Join(des, *chunk);
        here::WithoutHashes(t, des);
    } else {
        frame.Line(5);
        logNumber = id - 1000;
        here::KeyOf(t, "artefact_name_", logNumber, key);
        here::Lookup(t, key, name);
        Join(name, " (");
        here::Info(t, here::kArtefactFamily, logNumber, -1, chunk);
        Join(name, *chunk);
        Join(name, ")");
        here::KeyOf(t, "artefact_des_", logNumber, key);
        here::Lookup(t, key, des);
        here::WithoutHashes(t, des);
    }
    Set(self, var::log_number, logNumber);
    Write(self, var::item_name.slot, *name);
    Write(self, var::item_des_text.slot, *des);
    return result;
}
