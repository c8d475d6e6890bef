// The beam that carries a player away at the end of a tournament level: it
// comes down, then beams (the player hides from then on) with a puff of
// smoke and a shake, and goes when the beam has played.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"

namespace end_teleport {

namespace var = game::var;

constexpr double kComing = game::sprite::s_end_teleport,
                 kBeaming = game::sprite::s_end_teleport_beaming;  // its two phases' pictures
constexpr double kSounds[2] = {game::sound::snd_end_teleport_1, game::sound::snd_end_teleport_2};
constexpr double kSoundPriority = 11;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kPuffs = 5;
constexpr double kSmokeDepth = -999;
constexpr double kShake = 3, kShakeFade = 0.35;

}  // namespace end_teleport

ScriptValue* tsl_Script_EndTeleportCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace end_teleport;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Value r;
    const double sound = BuiltinReal(self, other, game::builtin::choose, kSounds[0], kSounds[1]);
    settings::PlaySound(self, other, r, {.sound = sound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
    return result;
}

ScriptValue* tsl_Script_EndTeleport(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // Just in front of the player it stands on.
    Set(self, var::depth, -Get(self, var::y) - 8);
    return result;
}

ScriptValue* tsl_Script_EndTeleportEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                       ScriptValue**) {
    using namespace script;
    using namespace end_teleport;
    using effect_common::RandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (!Eq(Get(self, var::sprite_index), kComing)) {
        frame.Line(9);
        effect_common::Destroy(self, other);
        return result;
    }
    frame.Line(2);
    Set(self, var::sprite_index, kBeaming);
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (int32_t k = 0; k < kPuffs; ++k) {
        frame.Line(4);
        const double px = x + RandomRange(self, other, -2, 2);
        const double py = y + RandomRange(self, other, -2, 2);
        const int32_t smoke = effect_common::Create(self, other, px, py, kSmokeDepth, kSmoke);
        frame.Line(5);
        SetOf(smoke, var::smoke_spd, RandomRange(self, other, 0.3, 0.6));
    }
    frame.Line(6);
    // Set, not added: a stronger shake under way gives way to this one.
    SetGlobal(var::ss_amp, kShake);
    SetGlobal(var::ss_f, kShakeFade);
    return result;
}
