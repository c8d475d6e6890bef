// The flinch of a pop-up enemy that took a hit and lives on. All of its work
// is done on the first step after the hit: the attack dropped, the hit
// animation from its start and the ice block of a frozen enemy. Later steps
// wait for the animation end, which sends the enemy back to idle.
#include "game/common/GameScript.h"

namespace static_enemy_hit_state {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kIceBlock = game::object::o_ice_melting;
constexpr double kNoone = -4;
constexpr double kHitImageSpeed = 0.15;
constexpr double kCaster = 2, kSpiker = 3;

}  // namespace static_enemy_hit_state

ScriptValue* tsl_Script_EnemyStaticHitState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace static_enemy_hit_state;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Ne(Get(self, var::hit_frame_first), 1)) return result;
    frame.Line(2);
    Set(self, var::hit_frame_first, 0);
    frame.Line(3);
    const double type = Get(self, var::enemy_type);
    if (Eq(type, kCaster)) {
        // A lightning gone with its level takes the write as a no-op.
        SetOf(int32_t(Get(self, var::lightning)), var::on, 0);
    } else if (Eq(type, kSpiker)) {
        // Every hit puts the next spike line off by half a second to a second.
        Set(self, var::attack_wait,
            BuiltinReal(self, other, builtin::round,
                        QfSpeed() * BuiltinReal(self, other, builtin::random_range, 0.5, 1)));
    }
    frame.Line(4);
    Set(self, var::sprite_index, Get(self, var::hit));
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, kHitImageSpeed);
    Set(self, var::attack_now, 0);
    Set(self, var::attack_end, 1);
    frame.Line(5);
    // One block per freeze: a second hit finds the first still standing.
    if (Gt(Get(self, var::freeze_time), 0) && Eq(Get(self, var::visible), 1) && Eq(Get(self, var::ice_base), kNoone)) {
        const double ice =
            BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                        Get(self, var::y) + Get(self, var::ice_offest_y), Get(self, var::depth) - 1, kIceBlock);
        Set(self, var::ice_base, ice);
        SetOf(int32_t(ice), var::sprite_index, Get(self, var::ice_sprite));
        SetOf(int32_t(ice), var::image_speed, 0);
    }
    return result;
}
