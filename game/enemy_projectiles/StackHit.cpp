// The ground hit at the end of the stack attack: in its first unpaused step
// it hurts, once, every player it reaches, then it fades out and goes.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/ProjectileOwner.h"

namespace stack_hit {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr double kNoone = -4;
constexpr double kRadius = 30;
constexpr double kHeadCut = 8;  // a player's top pixels stand above the ground it is hit on
constexpr double kJitter = 15;  // degrees each way
constexpr double kStartAlpha = 2, kAlphaDown = 0.07;
constexpr double kShakeAmp = 3, kShakeFade = 0.2;

// The damage step: every living, vulnerable player whose box below its head
// meets the circle is hit, each pushed its own jittered way.
inline void HitPlayers(CInstance*& self, CInstance*& other, script::Frame& frame) {
    using namespace script;
    CInstance* const hit = self;
    const double hx = Get(hit, var::x), hy = Get(hit, var::y);
    const double owner = Get(hit, var::owner);
    With(self, other, kPlayer, [&] {
        frame.Line(31);
        if (!Gt(Get(self, var::player_lives), 0) || !Eq(Get(self, var::invincible), 0)) return;
        frame.Line(32);
        const double inside = BuiltinReal(self, other, builtin::rectangle_in_circle, Get(self, var::bbox_left),
                                          Get(self, var::bbox_top) + kHeadCut, Get(self, var::bbox_right),
                                          Get(self, var::bbox_bottom), hx, hy, kRadius);
        if (!Gt(inside, 0)) return;
        frame.Line(33);
        // Summed in single precision and left unwrapped.
        const float toward =
            float(BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y), hx, hy));
        const double dir = double(toward + float(BuiltinReal(self, other, builtin::irandom_range, -kJitter, kJitter)));
        // The owner's name and picture only while it lives, else a blank and
        // none (an undefined name would fail the results screen); the id goes
        // on as stored.
        Value name, sprite;
        projectile_owner::Look(self, other, owner, name, sprite);
        frame.Line(34);
        Value r;
        combat::HitPlayer(self, other, r,
                          {.target = Get(self, var::id), .damage = Get(hit, var::damage),
                           .knock = Get(hit, var::knockoff), .fade = Get(hit, var::knockoff_fade), .direction = dir,
                           .cause = owner, .killed_by_name = name, .killed_by_sprite = sprite, .attacker = owner});
        frame.Line(35);
        SetGlobal(var::ss_amp, kShakeAmp);
        SetGlobal(var::ss_f, kShakeFade);
    });
}

}  // namespace stack_hit

ScriptValue* tsl_Script_StackHitCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace stack_hit;
    Frame frame(__func__);
    result->SetReal(0);
    script::StartPausable(self, other, frame);
    Set(self, var::first_time, 1);
    Set(self, var::owner, kNoone);
    Set(self, var::damage, 0);
    Set(self, var::knockoff, 0);
    Set(self, var::knockoff_fade, 0.1);
    Set(self, var::alpha, kStartAlpha);
    Set(self, var::alpha_down, kAlphaDown);
    return result;
}

ScriptValue* tsl_Script_StackHit(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace stack_hit;
    Frame frame(__func__);
    result->SetReal(0);
    const double dt = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        HitPlayers(self, other, frame);
        return result;
    }
    frame.Line(4);
    const double alpha = Get(self, var::alpha) - Get(self, var::alpha_down) * dt;
    if (Gt(alpha, 0)) {
        Set(self, var::alpha, alpha);
        Set(self, var::image_alpha, alpha < 1 ? alpha : 1);
    } else {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
    }
    return result;
}
