// The banana gun's banana (o_bullet_banana): a swipe that flies through
// walls and targets for one run of its animation, hurting each target once;
// a struck enemy may throw out a heart for a hurt shooter.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/PierceAttack.h"

namespace banana {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::GetOf;
using script::SetOf;

constexpr int32_t kHeart = game::object::o_hearth;
constexpr double kHeartChance = 5;  // in a hundred strikes on enemies
constexpr double kHeartSpread = 40, kHeartSpeedFrom = 3.8, kHeartSpeedTo = 5;

// After a strike on an enemy or a static enemy `e`: a draw of a hundred,
// and when it falls under the chance and the shooter is alive but hurt, a
// heart flies out of `e` about the banana's way.
inline void ThrowHeart(CInstance* e, CInstance* banana) {
    const double draw = BuiltinReal(e, banana, builtin::irandom, 99);
    const int32_t shooter = int32_t(Get(banana, var::bullet_id));
    const double lives = GetOf(shooter, var::player_lives);
    if (!script::Lt(draw, Get(banana, var::chance_drop_heart)) || !script::Gt(lives, 0) ||
        !script::Lt(lives, GetOf(shooter, var::player_lives_max)))
        return;
    const int32_t heart = int32_t(
        BuiltinReal(e, banana, builtin::instance_create_depth, Get(e, var::x), Get(e, var::y), 0, kHeart));
    const double turn = BuiltinReal(e, banana, builtin::irandom_range, -kHeartSpread, kHeartSpread);
    SetOf(heart, var::dir, combat::ConvertDir360(e, banana, {.direction = Get(banana, var::bullet_dir) + turn}));
    SetOf(heart, var::dir2, BuiltinReal(e, banana, builtin::irandom, 360));
    SetOf(heart, var::spd, BuiltinReal(e, banana, builtin::random_range, kHeartSpeedFrom, kHeartSpeedTo));
}

// The swing, which also knows what kind it is hurting; bosses and players
// never throw hearts.
struct Banana : pierce::Swing {
    bullet_frame::Kind struck = bullet_frame::Kind::None;
    void Mark(CInstance*, CInstance*, bullet_frame::Kind kind) { struck = kind; }
    void Hurt(CInstance* target, CInstance* banana) {
        Swing::Hurt(target, banana);
        if (struck == bullet_frame::Kind::Enemy || struck == bullet_frame::Kind::Static) ThrowHeart(target, banana);
    }
};

}  // namespace banana

ScriptValue* tsl_Script_BulletBananaCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    pierce::SwingDefaults(self, other, frame);
    frame.Line(9);
    script::Set(self, game::var::chance_drop_heart, banana::kHeartChance);
    return result;
}

ScriptValue* tsl_Script_BulletBanana(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    banana::Banana b;
    pierce::Step(self, other, frame, b);
    return result;
}

ScriptValue* tsl_Script_BulletBananaDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    pierce::Destroy(self, other, frame);
    return result;
}

// The events of the banana's swing: each runs its one script; an effect goes when its animation has
// played once.
void tsl_Object_o_bullet_banana_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBananaCreate);
}

void tsl_Object_o_bullet_banana_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBanana);
}

void tsl_Object_o_bullet_banana_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBananaDestroy);
}

void tsl_Object_o_bullet_banana_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
