// The move state's walk and stand animation and the run dust.
#include <cmath>
#include <iterator>

#include "game/GameMediaRefs.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace {

constexpr int32_t kGoldenSkull = game::object::o_goldenskull;
constexpr int32_t kRunDust = game::object::o_run_dust;
constexpr int32_t kDustAlarm = 1;      // delta_alarm entry that makes the dust ready again
constexpr double kSkullTournament = 3;
constexpr double kShopLocation = 2;
constexpr double kShopDust = game::sprite::s_move_animation_shop_dust;
// The dust of each area, by world_number.
constexpr double kAreaDust[] = {game::sprite::s_move_animation_area_dust_1, game::sprite::s_move_animation_area_dust_2,
                                game::sprite::s_move_animation_area_dust_3, game::sprite::s_move_animation_area_dust_4,
                                game::sprite::s_move_animation_area_dust_5, game::sprite::s_move_animation_area_dust_6};

// The local versus mode's golden skull rides on this player.
bool CarriesSkull(CInstance* self, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    return Eq(GetGlobal(var::tournament), kSkullTournament) && Eq(GetGlobal(var::t_on), 1) &&
           Truth(BuiltinReal(self, other, game::builtin::instance_exists, kGoldenSkull)) &&
           Eq(GetOf(kGoldenSkull, var::follow_id), Get(self, var::id));
}

// A puff behind the walking player's feet, drawn behind what stands lower,
// in the area's colour and turned away from the way it walks.
void MakeDust(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    namespace var = game::var;
    MoveLine(100);
    const double y = Get(self, var::y);
    m.dust = BuiltinReal(self, other, game::builtin::instance_create_depth, Get(self, var::x), y + 7, 3 - y, kRunDust);
    const int32_t dust = static_cast<int32_t>(m.dust);
    MoveLine(101);
    SetOf(dust, var::delta_image_speed, 0.2);
    MoveLine(102);
    if (Eq(GetGlobal(var::level_location), kShopLocation)) {
        MoveLine(103);
        SetOf(dust, var::sprite_index, kShopDust);
    } else {
        const double world = GetGlobal(var::world_number);
        for (size_t area = 0; area < std::size(kAreaDust); ++area) {
            MoveLine(static_cast<int32_t>(104 + 2 * area));
            if (Eq(world, double(area))) {
                MoveLine(static_cast<int32_t>(105 + 2 * area));
                SetOf(dust, var::sprite_index, kAreaDust[area]);
                break;
            }
        }
    }
    MoveLine(117);
    SetOf(dust, var::image_xscale, Gt(Get(self, var::xaxis), 0) ? -1 : 1);
    MoveLine(118);
    Set(self, var::run_dust, 0);
    MoveLine(119);
    Set(self, var::delta_alarm, BuiltinReal(self, other, game::builtin::round, QfSpeed() * 0.25), kDustAlarm);
}

}  // namespace

// Walking while either speed is off 0 (a player pushing against a wall
// walks too), standing otherwise; standing makes the dust ready at once.
void WalkAnimationAndDust(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    namespace var = game::var;
    MoveLine(92);
    const bool skull = CarriesSkull(self, other);
    if (Gt(std::fabs(Get(self, var::player_speed_x)), 0) || Gt(std::fabs(Get(self, var::player_speed_y)), 0)) {
        MoveLine(93);
        Set(self, var::sprite_index, Get(self, skull ? var::walk_sk : var::walk));
        MoveLine(94);
        Set(self, var::delta_image_speed, 0.35);
        MoveLine(95);
        if (Eq(Get(self, var::run_dust), 1)) MakeDust(self, other, m);
        return;
    }
    MoveLine(122);
    Set(self, var::delta_image_speed, 0.1);
    MoveLine(123);
    Set(self, var::sprite_index, Get(self, skull ? var::idle_sk : var::idle));
    MoveLine(124);
    Set(self, var::run_dust, 1);
}

}  // namespace player_states
