// A weapon's one-line stat description in the current language: bullets,
// damage, reload, distance and speed, each label followed by its value.
#include "game/CollectionLogCalls.h"
#include "game/CombatCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace generate_weapon_des {

constexpr int32_t kWeaponFamily = 3;  // the collection log's weapon family
constexpr const char* kKeys[] = {"bullets", "damage", "reload", "distance", "speed"};

}  // namespace generate_weapon_des

ScriptValue* tsl_Script_GenerateWeaponDes(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                          ScriptValue** args) {
    const combat::GenerateWeaponDesParams params(argc, args);
    using namespace script;
    namespace here = generate_weapon_des;
    Frame frame(__func__);
    result->SetReal(0);
    const double weapon = params.weapon();
    frame.Line(1);
    Value texts, text, blank(" "), comma(", ");
    ReadGlobal(game::var::lan_map.slot, *texts);
    // Joined left to right with the script language's +, so a label the
    // language lacks fails as that addition does.
    for (int32_t stat = 0; stat < 5; ++stat) {
        Value label, value;
        Builtin(self, other, label, game::builtin::ds_map_find_value, texts, here::kKeys[stat]);
        collection_log::GetCollectibleInfo(self, other, value,
                                           {.category = here::kWeaponFamily, .entry = weapon, .stat = stat});
        if (stat == 0)
            text->CopyFrom(*label);
        else
            ScriptValue_AddAssign(*text, *label);
        ScriptValue_AddAssign(*text, *blank);
        ScriptValue_AddAssign(*text, *value);
        if (stat < 4) ScriptValue_AddAssign(*text, *comma);
    }
    result->Free();
    result->InitUnset();
    result->CopyFrom(*text);
    return result;
}
