// Attack type 16: laser. The enemy aims from the beam's origin, 9 px above
// its own, winds up, then holds a beam along that fixed heading while its
// looping laser sound plays, and runs away when the beam goes off.
#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace laser {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPeepLaser = game::object::o_peep_laser;
constexpr double kNoone = -4;
constexpr double kBeamRise = 9;
constexpr double kBeamDepth = -500;

// A target gone: the attack drops as for any kind, with the wind-up's alarm
// and the beam going too.
inline void DropAttack(CInstance* self, CInstance* other) {
    using namespace script;
    attack_target::DropAttack(self, [&] {
        Set(self, var::delta_alarm, -1, 7);
        const double beam = Get(self, var::peep_laser);
        if (Ne(beam, kNoone) && Truth(BuiltinReal(self, other, builtin::instance_exists, beam)))
            SetOf(static_cast<int32_t>(beam), var::disappear, 1);
    });
}

// Returns false when the attack was dropped for a vanished target.
inline bool WindUp(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(Get(self, var::attack_wait), 1)) return true;
    const double dest = Get(self, var::enemy_dest);
    if (!attack_target::Live(self, other, dest)) {
        DropAttack(self, other);
        return false;
    }
    Set(self, var::attack_wait, 0);
    Set(self, var::sprite_index, Get(self, var::attack_nr));
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_nr_spd));
    Set(self, var::image_index, 0);
    Set(self, var::stage, 0);
    Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, Get(self, var::x),
                                    Get(self, var::y) - kBeamRise, attack_target::X(self, dest), attack_target::Y(self, dest)));
    Set(self, var::attack_current_time, Get(self, var::attack_wait_time));
    Set(self, var::attack_now, 1);
    return true;
}

inline void BeamOn(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::sprite_index, Get(self, var::attack_go));
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_spd));
    Set(self, var::attack_current_time, QfSpeed() * Get(self, var::peep_attack_time));
    Set(self, var::stage, 1);
    SetOf(static_cast<int32_t>(Get(self, var::laser_sound)), var::loop_volume, 1);
    const double beam = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                    Get(self, var::y) - kBeamRise, kBeamDepth, kPeepLaser);
    Set(self, var::peep_laser, beam);
    SetOf(static_cast<int32_t>(beam), var::owner, Get(self, var::id));
    SetOf(static_cast<int32_t>(beam), var::dir, Get(self, var::dir));
}

inline void BeamOff(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::attack_now, 0);
    Set(self, var::attack_wait, 1);
    Set(self, var::stage, 0);
    Set(self, var::state, game::row::EnemyRunawayState);
    Set(self, var::delta_alarm, QfSpeed() * 1.2, 5);
    Set(self, var::runaway, 1);
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_walk_spd));
    Set(self, var::sprite_index, Get(self, var::walk));
    Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, 3));
    const double beam = Get(self, var::peep_laser);
    if (Ne(beam, kNoone)) {
        // A beam already gone takes the write as a no-op.
        SetOf(static_cast<int32_t>(beam), var::disappear, 1);
        Set(self, var::peep_laser, kNoone);
    }
}

}  // namespace laser

namespace enemy_attacks {

void Laser(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace laser;
    using namespace script;
    if (!WindUp(self, other)) return;
    if (!Eq(Get(self, var::attack_now), 1)) return;
    const double left = Get(self, var::attack_current_time);
    if (Gt(left - s.dtr, 0)) {
        Set(self, var::attack_current_time, left - s.dtr);
        return;
    }
    if (Eq(Get(self, var::stage), 0))
        BeamOn(self, other);
    else
        BeamOff(self, other);
}

}  // namespace enemy_attacks
