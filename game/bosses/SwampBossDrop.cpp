// What the burst swamp boss leaves: goo drops that hop once and leave a spot
// and maybe a piece of the boss where they end, and the spots on the floor.
#include "game/EffectsCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameText.h"

namespace swamp_boss_drop {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kLightSpot = game::object::o_swamp_boss_light_spot;
constexpr int32_t kBodyPart = game::object::o_swamp_boss_body_part;
constexpr int32_t kBodyPartShadow = game::object::o_swamp_boss_body_part_shadow;
constexpr double kGameState = game::row::GameState;        // tsl_Script_GameState: a level is running
constexpr double kSoundPriority = 13;

// The sprite named for a body part: the number in two digits, then the
// suffix (a name the game data lacks gives -1).
inline double PartSprite(CInstance* self, CInstance* other, double number, const char* suffix) {
    using namespace script;
    Value name("s_swamp_boss_body_part");
    if (Lt(number, 10)) Join(name, "0");
    Value digits;
    NumberText(self, other, number, digits);
    Join(name, *digits);
    Join(name, suffix);
    return BuiltinReal(self, other, builtin::asset_get_index, name);
}

inline void Spawn(CInstance* self, CInstance* other, double x, double y, double depth, int32_t object,
                  double sprite) {
    const double id = effect_common::Create(self, other, x, y, depth, object);
    if (effect_common::Live(self, other, id)) script::SetOf(int32_t(id), var::sprite_index, sprite);
}

}  // namespace swamp_boss_drop

ScriptValue* tsl_Script_SwampBossDropCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using effect_common::RandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::part_number, 0);
    frame.Line(3);
    Set(self, var::sprite_index, BuiltinReal(self, other, game::builtin::choose, 2044.0, 2045.0, 2046.0));
    frame.Line(4);
    // One hop in any direction, gone where it comes down.
    effect_common::StartRandomBounce(self, other, {0.8, 1.8, 0.87, 0.9, 1.08, 1.12}, 1.0, 38.5, 1.0, 0.0);
    return result;
}

ScriptValue* tsl_Script_SwampBossDrop(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    effect_common::Hop(self, other);
    return result;
}

ScriptValue* tsl_Script_SwampBossDropDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using namespace swamp_boss_drop;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // A level swept away at its end or on the way out leaves nothing behind.
    if (!Eq(effect_common::ControllerState(self, other), kGameState)) return result;
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(2);
    effect_common::Create(self, other, x, y, 2, kLightSpot);
    frame.Line(3);
    const double number = Get(self, var::part_number);
    if (Gt(number, 3)) {
        Spawn(self, other, x, y, -y, kBodyPart, PartSprite(self, other, number, ""));
        Spawn(self, other, x, y, 0, kBodyPartShadow, PartSprite(self, other, number, "_shadow"));
    }
    frame.Line(4);
    // The splash sounds for the first drop of a level only.
    if (Eq(GetGlobal(var::swamp_boss_splash_play), 0)) {
        SetGlobal(var::swamp_boss_splash_play, 1);
        Value r;
        const double sound = BuiltinReal(self, other, game::builtin::choose, 232.0, 233.0, 234.0);
        settings::PlaySound(self, other, r, {.sound = sound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
    }
    return result;
}

ScriptValue* tsl_Script_SwampBossLightSpotCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, game::var::sprite_index,
        BuiltinReal(self, other, game::builtin::choose, 2037.0, 2038.0, 2039.0, 2040.0, 2041.0, 2042.0, 2043.0));
    return result;
}

ScriptValue* tsl_Script_SwampBossDarkSpotCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, game::var::sprite_index, BuiltinReal(self, other, game::builtin::choose, 2034.0, 2035.0, 2036.0, 2041.0));
    return result;
}
