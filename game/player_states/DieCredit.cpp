// The player's die state: the versus kill credit that closes the damage
// block, then what every first frame does after it (survival points, the
// golden skull let go, the rumble, the take prompt hidden).
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/player_states/DieStateParts.h"

namespace player_states {
namespace die_credit {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kGoldenSkull = game::object::o_goldenskull;
constexpr double kNoOne = -4;
constexpr double kDropHearts = 2;
constexpr double kSkullKeeper = 3;
constexpr double kSurvivalPoints = 5;
constexpr double kSkullSpread = 15;  // degrees either side of the knockback
constexpr double kSkullForce = 4;
constexpr double kRumbleSeconds = 0.5;

inline int32_t Id(double v) { return Real_ToInt32(v); }

}  // namespace die_credit

void DieKillCredit(CInstance* self, CInstance*) {
    using namespace script;
    using namespace die_credit;
    const double mode = GetGlobal(var::tournament);
    const double by = Get(self, var::hit_by_player);
    if (Eq(mode, kSkullKeeper) || Eq(mode, kDropHearts) || !Eq(GetGlobal(var::t_on), 1) || Eq(by, kNoOne) ||
        Eq(by, self->id))
        return;
    const VariableRefEntry* ids[4] = {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id};
    for (int32_t k = 0; k < 4; ++k) {
        if (!Eq(by, GetOf(kMainController, *ids[k]))) continue;
        SetGlobal(var::points_p, GetGlobal(var::points_p, k) + Get(self, var::hitpoints), k);
        break;
    }
    Set(self, var::hit_by_player, kNoOne);
}

void DieAfterDamage(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace die_credit;
    const bool versus = Eq(GetGlobal(var::t_on), 1);
    // The dying player has no lives left, so the points go to the others.
    if (versus) {
        CInstance* s = self;
        CInstance* o = other;
        With(s, o, kPlayer, [&] {
            if (Gt(Get(s, var::player_lives), 0))
                Set(s, var::survival_points, Get(s, var::survival_points) + kSurvivalPoints);
        });
    }
    // The carrier's skull slides off toward the knockback, within 15 degrees.
    if (Eq(GetGlobal(var::tournament), kSkullKeeper) && versus &&
        Truth(BuiltinReal(self, other, builtin::instance_exists, kGoldenSkull)) &&
        Eq(GetOf(kGoldenSkull, var::follow_id), self->id)) {
        SetOf(kGoldenSkull, var::free, 1);
        SetOf(Id(GetOf(kGoldenSkull, var::circle)), var::visible, 0);
        SetOf(Id(GetOf(kGoldenSkull, var::shadow)), var::visible, 1);
        SetOf(kGoldenSkull, var::follow_id, kNoOne);
        SetOf(kGoldenSkull, var::frames, 0);
        SetOf(kGoldenSkull, var::kick_off, 1);
        const double r = BuiltinReal(self, other, builtin::irandom_range, -kSkullSpread, kSkullSpread);
        SetOf(kGoldenSkull, var::kick_off_dir, Get(self, var::knockoff_dir) + r + 180);
        SetOf(kGoldenSkull, var::force, kSkullForce);
    }
    const double pad = Get(self, var::player_pad);
    if (!Eq(pad, -1)) {
        Value r;
        settings::GamepadVibrate(self, other, r, {.pad = pad, .seconds = kRumbleSeconds});
    }
    if (Eq(GetGlobal(var::t_on), 0)) {
        SetOf(Id(Get(self, var::take_button)), var::visible, 0);
        SetOf(Id(Get(self, var::take_button_text)), var::visible, 0);
    }
}

}  // namespace player_states
