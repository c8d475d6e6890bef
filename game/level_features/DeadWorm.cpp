// The dead worm: it animates, and while its bottle is whole the bottle shows
// the worm's frame, so the two move together; once the bottle is broken the
// worm drips acid where the bottle's neck was at each end of its animation.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace dead_worm {

// DeadWormCreate places the shadow and the bottle beside the worm and starts the worm's animation.
// From then on DeadWorm copies the worm's frame to the bottle at each unpaused step, and
// DeadWormEnd runs the drip and the sound when the animation ends. The scripts keep no flag for a
// broken bottle: they ask whether an instance of the bottle object still exists, so destroying it
// is what switches the worm to dripping.
constexpr int32_t kShadow = game::object::o_dead_worm_shadow;
constexpr int32_t kBottle = game::object::o_dead_worm_bottle;
constexpr int32_t kAcidDrop = game::object::o_acid_part2;
constexpr double kBottleX = 43, kBottleY = 13;
constexpr double kDripX = 36, kDripY = 13;
constexpr double kSound = game::sound::snd_dead_worm, kSoundPriority = 12;

}  // namespace dead_worm

ScriptValue* tsl_Script_DeadWormCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using namespace dead_worm;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::delta_image_speed, 0.2);
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(3);
    effect_common::Create(self, other, x, y, 0, kShadow);
    frame.Line(4);
    // The offset is measured from the worm's own origin: a worm at (100, 50) gets its bottle at
    // (143, 63).
    effect_common::Create(self, other, x + kBottleX, y + kBottleY, 0, kBottle);
    return result;
}

ScriptValue* tsl_Script_DeadWorm(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // Once the bottle is gone there is nothing to write to, so the check comes first.
    if (effect_common::Exists(self, other, dead_worm::kBottle))
        SetOf(dead_worm::kBottle, game::var::image_index, Get(self, game::var::image_index));
    return result;
}

ScriptValue* tsl_Script_DeadWormEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using namespace dead_worm;
    using effect_common::IrandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (!effect_common::Exists(self, other, kBottle)) {
        const double x = Get(self, var::x), y = Get(self, var::y);
        const double drops = IrandomRange(self, other, 3, 4);
        for (int32_t i = 0; i < int32_t(drops); ++i) {
            const double dx = IrandomRange(self, other, -1, 1);
            const double dy = IrandomRange(self, other, -1, 1);
            // For a worm at (100, 50) the drops start around (136, 63), up to one pixel off on
            // each axis.
            effect_common::Create(self, other, x + kDripX + dx, y + kDripY + dy, 0, kAcidDrop);
        }
    }
    frame.Line(2);
    Value r;
    // The sound stands outside the bottle check, so it is asked for at each animation end, whether
    // the bottle is whole or broken.
    settings::PlaySound(self, other, r, {.sound = kSound, .priority = kSoundPriority, .loop = 0.0, .pitch = -1.0});
    return result;
}
