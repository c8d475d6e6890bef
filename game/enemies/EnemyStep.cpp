// The enemy's step: the pause, the depth, the state script, then the living
// phases while it has lives, then knockback, contact and the shadow, which
// also run while it dies. The phases live in the files EnemyStepParts.h names.
#include "game/common/StateScript.h"
#include "game/enemies/EnemyStepParts.h"

ScriptValue* tsl_Script_Enemy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace enemies;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    StepLocals s;
    s.dtr = GetGlobal(var::dtr);
    // Statements 1 and 2: a paused frame only holds the enemy.
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(4);
    const double afterDeath = Get(self, var::depth_after_death);
    if (Eq(afterDeath, 1) || (Eq(afterDeath, 0) && !Eq(Get(self, var::state), game::row::EnemyDieState)))
        Set(self, var::depth, Get(self, var::enemy_depth) - Get(self, var::y));
    else
        Set(self, var::depth, -1);
    frame.Line(5);
    if (Lt(Get(self, var::enemy_lives), 0)) Set(self, var::enemy_lives, 0);
    frame.Line(6);
    state_script::Run(self, other);
    frame.Line(7);
    if (Gt(Get(self, var::enemy_lives), 0)) {
        HitOnAttackAndDamageAlarm(self, other, s);
        FreezeAndThaw(self, other, s);
        SlowDown(self, other, s);
        Mud(self, other, s);
        BubbleAndItemFollow(self, other, s);
        WalkOrIdleAnimation(self, other, s);
        FacingAndHitbox(self, other, s);
        GunAndFlash(self, other, s);
        Footprints(self, other, s);
        Crowding(self, other, s);
        BlingyLifetime(self, other, s);
    }
    frame.Line(8);
    Knockback(self, other, s);
    frame.Line(9);
    if (Lt(Get(self, var::knockoff), 0)) Set(self, var::knockoff, 0);
    frame.Line(10);
    InstantDeathTouch(self, other, s);
    TouchAttack(self, other, s);
    NeedleItem(self, other, s);
    CorpseBurst(self, other, s);
    frame.Line(11);
    ShadowFollows(self, other, s);
    return result;
}
