// What a walking or pop-up enemy's life adds up to for the players: its count
// in the controller's enemy log, and the surprise artefact's bullets thrown
// from its body along the killing blow.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace enemy_rewards {

constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kPinkyBullet = game::object::o_pinky_bullet;
constexpr double kSurpriseIcon = game::sprite::s_surprise_picture;

// Entry [row, column] of the controller's enemy log grows by one (row 0 the
// enemies met, row 1 the kills), in the log's own table, which every holder
// of it sees. Until the collection log has made its table there is nothing
// to count into.
inline void CountInLog(CInstance* self, CInstance* other, int32_t row, double column) {
    using namespace script;
    if (column < 0) return;
    Value table;
    CInstance* in = self;
    CInstance* by = other;
    With(in, by, kMainController, [&] { Read(in, game::var::col_enm.slot, *table); });
    if (table->Kind() != kKindArray) return;
    Value count, r;
    Builtin(self, other, count, game::builtin::array_get_2D, table, row, column);
    Builtin(self, other, r, game::builtin::array_set_2D, table, row, column, count.Real() + 1);
}

// `count` pinky bullets from 3 px along the blow, each turned up to 20
// degrees aside, owned by the killer, and the artefact's icon in the
// killer's items-effect list.
inline void SurpriseBullets(CInstance* self, CInstance* other, double killer, double count) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    const double damage = BuiltinReal(self, other, builtin::round, 2 * GetGlobal(var::mp_enemies_damage));
    for (double i = 0; Lt(i, count); ++i) {
        const double d = std::fmod(Get(self, var::knockoff_dir), 360.0);
        const double bx = Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, 3, d);
        const double by = Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, 3, d);
        const auto b = static_cast<int32_t>(BuiltinReal(self, other, builtin::instance_create_depth, bx, by, 0, kPinkyBullet));
        SetOf(b, var::dir, d + BuiltinReal(self, other, builtin::irandom_range, -20, 20));
        SetOf(b, var::bullet_damage, damage);
        SetOf(b, var::bullet_hit_knockoff, 3);
        SetOf(b, var::bullet_hit_knockoff_fade, 0.1);
        SetOf(b, var::owner, killer);
    }
    Value r;
    effects::SendToItemsEffect(self, other, r,
                               {.side = GetOf(static_cast<int32_t>(killer), var::story_id), .sprite = kSurpriseIcon,
                                .number = 0, .duration = 4 * QfSpeed(), .merge = 0});
}

}  // namespace enemy_rewards
