// The abilities that move the player or leave something at its feet: the
// teleporter's jump to the hatch and the egg bomb.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kHatch = game::object::o_hatch;
constexpr int32_t kWormhole = game::object::o_teleporter_wormhole;
constexpr int32_t kLeftover = game::object::o_teleport_leftover;
constexpr int32_t kEgg = game::object::o_spawner_egg;
constexpr int32_t kAbilityAlarm = 2;  // delta_alarm entry of the ability cooldown
constexpr double kHatchDx = 8, kHatchDy = 5;  // where the jump lands, from the hatch's origin
constexpr double kBelowFeet = 4;
constexpr double kWormholeDepth = -1, kWormholeSpeed = 0.3;
constexpr double kEggDepth = 0;
constexpr double kTeleportSound = game::sound::snd_artefact_red_wire_pull,
                 kEggSound = game::sound::snd_move_ability_places_egg;
constexpr double kAbilityPriority = -14, kOwnPitch = -1;
constexpr int32_t kGoesOn = 901;  // where the move state goes on after every case

int32_t Id(double v) { return Real_ToInt32(v); }

void Sound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kAbilityPriority, .pitch = kOwnPitch});
}

}  // namespace

// Case 4: an after-image stays where the player stood, and the player comes
// out beside the hatch, in a wormhole, whatever lies between. A room without
// a hatch (a tournament's arena) has nowhere to go: the key is refused as if
// it had not been pressed, the ability ready and its cooldown at rest.
void AbilityTeleporter(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    MoveLine(503);
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kHatch))) {
        Set(self, var::ability_available, 1);
        Set(self, var::delta_alarm, 0, kAbilityAlarm);
        MoveLine(kGoesOn);
        return;
    }
    const int32_t leftover = Id(script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                                    Get(self, var::y), Get(self, var::depth), kLeftover));
    MoveLine(504);
    SetOf(leftover, var::sprite_index, Get(self, var::sprite_index));
    MoveLine(505);
    SetOf(leftover, var::image_index, Get(self, var::image_index));
    MoveLine(506);
    SetOf(leftover, var::image_xscale, Get(self, var::image_xscale));
    MoveLine(508);
    Set(self, var::x, GetOf(kHatch, var::x) + kHatchDx);
    MoveLine(509);
    Set(self, var::y, GetOf(kHatch, var::y) + kHatchDy);
    MoveLine(511);
    const int32_t wormhole = Id(script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                                    Get(self, var::y) + kBelowFeet, kWormholeDepth, kWormhole));
    MoveLine(512);
    SetOf(wormhole, var::delta_image_speed, kWormholeSpeed);
    MoveLine(515);
    Sound(self, other, kTeleportSound);
    MoveLine(kGoesOn);
}

// Case 7: an egg at the player's feet that bursts for the player. The egg's
// Create makes it nobody's; the player claims it afterwards.
void AbilityEggBomb(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    MoveLine(572);
    const int32_t egg = Id(script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                               Get(self, var::y) + kBelowFeet, kEggDepth, kEgg));
    MoveLine(573);
    SetOf(egg, var::owner, double(self->id));
    MoveLine(576);
    Sound(self, other, kEggSound);
    MoveLine(kGoesOn);
}

}  // namespace player_states
