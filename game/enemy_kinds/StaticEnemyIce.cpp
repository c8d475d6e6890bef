// A frozen pop-up enemy: the ice block stays on it and melts through its
// frames over the last three seconds of the freeze. The thaw comes only once
// the hit animation has been left standing still (as the end of a frozen
// hit leaves it); it restarts the animation and breaks the block.
#include <algorithm>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/enemy_kinds/StaticEnemyStepParts.h"

namespace static_enemy_ice {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kIceShardA = game::sprite::s_enemy_death_end_snow_smoke_a;  // the two shards the block breaks into
constexpr double kIceShardB = game::sprite::s_enemy_death_end_snow_smoke_b;
constexpr double kIceBreakSound = game::sound::snd_enemy_status_unfreeze;
// However many enemies thaw, at most two of their ice-break sounds play
// until the limit is reset.
constexpr double kIceBreakSounds = 2;
constexpr double kThawImageSpeed = 0.15;

inline void FollowEnemy(CInstance* self) {
    using namespace script;
    const double block = Get(self, var::ice_base);
    if (Eq(block, kNoInstance)) return;
    // A block that is gone already takes none of these (writes to a gone
    // instance do nothing).
    const int32_t b = Real_ToInt32(block);
    SetOf(b, var::x, Get(self, var::x));
    SetOf(b, var::y, Get(self, var::y) + Get(self, var::ice_offest_y));
    SetOf(b, var::depth, Get(self, var::depth) - 1);
    const double whole = QfSpeed() * 3;
    SetOf(b, var::image_index, std::min(6.0, (7.0 / whole) * (whole - Get(self, var::freeze_time))));
}

inline void Thaw(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    Set(self, var::delta_image_speed, kThawImageSpeed);
    const double block = Get(self, var::ice_base);
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, block)))
        Builtin(self, other, r, builtin::instance_destroy, block);
    Set(self, var::ice_base, kNoInstance);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double shards = BuiltinReal(self, other, builtin::irandom_range, 4, 6);
    for (int32_t k = 0; k < int32_t(shards); ++k) {
        const double sx = x + script::BuiltinReal(self, other, builtin::irandom_range, -10, 10);
        const double sy = y + script::BuiltinReal(self, other, builtin::irandom_range, -10, 10);
        const int32_t shard =
            Real_ToInt32(BuiltinReal(self, other, builtin::instance_create_depth, sx, sy, -999, kSmoke));
        SetOf(shard, var::sprite_index, BuiltinReal(self, other, builtin::choose, kIceShardA, kIceShardB));
        SetOf(shard, var::smoke_dir, BuiltinReal(self, other, builtin::point_direction, x, y, sx, sy));
        SetOf(shard, var::smoke_spd, script::BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
    }
    if (Lt(GetGlobal(var::unfreeze_limit), kIceBreakSounds)) {
        settings::PlayNewSound(self, other, r, {.sound = kIceBreakSound, .priority = 14, .pitch = -1});
        SetGlobal(var::unfreeze_limit, GetGlobal(var::unfreeze_limit) + 1);
    }
}

}  // namespace static_enemy_ice

namespace static_enemies {

void IceAndThaw(CInstance* self, CInstance* other, const StepLocals& s) {
    using namespace script;
    using namespace static_enemy_ice;
    const double freeze = Get(self, var::freeze_time);
    if (Gt(freeze, 0)) {
        Set(self, var::freeze_time, freeze - s.dtr);
        FollowEnemy(self);
        return;
    }
    if (Eq(Get(self, var::delta_image_speed), 0) && Eq(Get(self, var::state), game::row::EnemyStaticHitState))
        Thaw(self, other);
}

}  // namespace static_enemies
