// The ground emerger at rest: it comes up and goes down when asked (alarm 0
// asks it up, the end of its attack asks it down), and it can be hurt only
// while it is clear of the ground.
#include "game/enemy_kinds/StaticEnemyStates.h"

namespace static_enemy_emerger {

constexpr double kSoundPriority = 14;
constexpr double kHurtableFrom = 1;  // frames of coming up after which it can be hurt
constexpr double kSafeFrom = 2;      // frames of going down after which it is safe

}  // namespace static_enemy_emerger

namespace static_enemy_states {

void IdleEmerger(const Step& s) {
    using namespace script;
    using namespace static_enemy_emerger;
    namespace var = game::var;
    namespace builtin = game::builtin;
    CInstance* self = s.self;
    const auto ground = static_cast<int32_t>(Get(self, var::addition_ground));
    if (Eq(Get(self, var::make_appear), 1)) {
        Animate(self, Get(self, var::appear), Get(self, var::enemy_img_appear_spd));
        SetOf(ground, var::sprite_index, kGroundEmergingSprite);
        Set(self, var::make_appear, 0);
        const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth) - 15;
        const double parts = Call(s, builtin::irandom_range, 5, 8);
        for (double i = 0; Lt(i, parts); ++i) Call(s, builtin::instance_create_depth, x, y, depth, kWormGroundPart);
        PlayNew(s, Call(s, builtin::choose, kEmergerAppearSounds[0], kEmergerAppearSounds[1]), kSoundPriority);
    }
    if (Eq(Get(self, var::make_disappear), 1)) {
        Animate(self, Get(self, var::disappear), Get(self, var::enemy_img_disappear_spd));
        SetOf(ground, var::sprite_index, kGroundSinkingSprite);
        Set(self, var::attack_now, 0);
        Set(self, var::attack_end, 0);
        Set(self, var::make_disappear, 0);
    }
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, Get(self, var::appear))) {
        if (Gt(Get(self, var::image_index), kHurtableFrom) && Eq(Get(self, var::invincible), 1))
            Set(self, var::invincible, 0);
    } else if (Eq(sprite, Get(self, var::disappear))) {
        // Once safe it stays safe, so the sound comes once a sinking.
        if (Gt(Get(self, var::image_index), kSafeFrom) && Eq(Get(self, var::invincible), 0)) {
            Set(self, var::invincible, 1);
            PlayNew(s, Call(s, builtin::choose, kEmergerSinkSounds[0], kEmergerSinkSounds[1]), kSoundPriority);
        }
    }
}

}  // namespace static_enemy_states
