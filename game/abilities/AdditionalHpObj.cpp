// The bought-heart dispenser: once the level's enemies are out it releases
// the hearts its player bought one at a time, charging each, faster the more
// are left, and goes when none are.
#include "game/abilities/AbilityObjectSupport.h"

namespace additional_hp_obj {

namespace var = game::var;
using namespace ability_objects;

// Where the hearts start: mid-top for one player, else over the HUD side of
// the player the controller shows first or of the other.
constexpr double kStartY = 52, kDepth = -999;
constexpr double kAloneX = 297, kFirstX = 209, kOtherX = 336;

// The wait before the next release, in seconds, by the hearts still to go.
inline double Wait(double left) {
    using script::Le;
    if (Le(left, 8)) return 0.3;
    if (Le(left, 30)) return 0.1;
    return 0.05;
}

inline double StartX(CInstance* self, CInstance* other, double owner) {
    using namespace script;
    if (Lt(GetGlobal(var::players), 2)) return kAloneX;
    // Without a controller no player is shown first.
    const bool first = Truth(BuiltinReal(self, other, game::builtin::instance_exists, kController)) &&
                       Eq(GetOf(kController, var::story_ui_text, 0), owner);
    return first ? kFirstX : kOtherX;
}

}  // namespace additional_hp_obj

ScriptValue* tsl_Script_AdditionalHpObjCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::owner, -1);
    frame.Line(4);
    Set(self, var::add, 0);
    frame.Line(5);
    Set(self, var::can_spawn, 1);
    frame.Line(6);
    Set(self, var::spawn_x, 0);
    frame.Line(7);
    Set(self, var::h_price, 5 + 5 * (GetGlobal(var::loop_number) - 1));
    frame.Line(8);
    Set(self, var::delta_alarms, 1);
    return result;
}

ScriptValue* tsl_Script_AdditionalHpObj(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace script;
    using namespace additional_hp_obj;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double ownerId = Get(self, var::owner);
    if (Eq(ownerId, -1) || !Eq(GetGlobal(var::free_enemies), 1)) return result;
    // A player gone from the level takes no more hearts.
    CInstance* owner = Live(ownerId);
    frame.Line(4);
    if (!owner || Le(Get(self, var::add), 0)) {
        script::BuiltinReal(self, other, game::builtin::instance_destroy);
        return result;
    }
    frame.Line(5);
    if (!Eq(Get(self, var::can_spawn), 1)) return result;
    frame.Line(6);
    Set(self, var::can_spawn, 0);
    const double left = Get(self, var::add) - 1;
    Set(self, var::add, left);
    frame.Line(7);
    // Coins spent since the purchase leave the heart free of charge.
    const double price = Get(self, var::h_price);
    const double n = std::trunc(Get(owner, var::player_number));
    if (n >= 0 && n < kArrayRowStride) {
        const double coins = GetGlobal(var::inv_coins, int32_t(n));
        if (Ge(coins, price)) SetGlobal(var::inv_coins, coins - price, int32_t(n));
    }
    frame.Line(8);
    const double x = StartX(self, other, ownerId);
    Set(self, var::spawn_x, x);
    frame.Line(9);
    const double heart =
        script::BuiltinReal(self, other, game::builtin::instance_create_depth, x, kStartY, kDepth, kAdditionalHp);
    if (CInstance* h = Live(heart)) Set(h, var::owner, ownerId);
    frame.Line(10);
    Set(self, var::delta_alarm, Seconds(Wait(left)), 0);
    return result;
}

ScriptValue* tsl_Script_AdditionalHpObjAlarm0(CInstance* self, CInstance*, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::can_spawn, 1);
    return result;
}
