// The melee swings (o_bullet_crowbar, _pickaxe, _chain, _mace, which share
// these scripts; the ice stick's Destroy is this one too): an arc turned back
// along its way, mirrored on one side, that drifts through walls and targets,
// hurting each once, with at most one hit sound at a time, for one run of its
// animation.
#include <cstdint>

#include "game/bullets_azure_to_melee/Pierce.h"
#include "game/common/GameScript.h"

namespace melee {

namespace var = game::var;
using script::Get;
using script::Set;

constexpr double kImageSpeed = 0.45;  // the swing's life: one run of its frames from its making
constexpr double kDepth = -500;       // in front of what it swings through, for good
// Directions of travel strictly within these are drawn unmirrored.
constexpr double kUnmirroredFrom = 91, kUnmirroredTo = 271;

struct Swing {
    bool hit = false;  // whether this step's flight has hurt anyone yet

    // Shown and turned back along its way, mirrored on the far side of the
    // thresholds; no move and no test yet.
    static void First(CInstance* self, CInstance*) {
        Set(self, var::first_time, 0);
        Set(self, var::visible, 1);
        bullet_frame::Aim(self);
        const double dir = Get(self, var::bullet_dir);
        if (script::Lt(dir, kUnmirroredFrom) || script::Gt(dir, kUnmirroredTo)) Set(self, var::image_yscale, -1);
    }
    void Start() { hit = false; }
    void Hurt(CInstance*, CInstance*) { hit = true; }
    // Once it has hurt anyone this step, the hit sound starts after each part
    // unless that sound is still playing, whoever started it.
    void Scanned(CInstance* self, CInstance* other) const {
        if (!hit) return;
        const double sound = Get(self, var::bullet_sound);
        if (!script::Truth(script::BuiltinReal(self, other, game::builtin::audio_is_playing, sound)))
            player_bullet::Sound(self, other, sound);
    }
};

}  // namespace melee

ScriptValue* tsl_Script_BulletMeleeCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    pierce::Defaults(self, other, frame, melee::kImageSpeed, melee::kDepth);
    return result;
}

ScriptValue* tsl_Script_BulletMelee(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    melee::Swing swing;
    pierce::Step(self, other, frame, swing);
    return result;
}

// Whatever object runs it: its own list goes, if it still has one.
ScriptValue* tsl_Script_BulletMeleeDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    pierce::Destroy(self, other, frame);
    return result;
}
