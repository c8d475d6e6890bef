// A bought heart: it flies to its player ever faster, shedding spinning
// bits, and the first player it touches uses it up; its owner gains a life
// if it is alive and below its most.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/abilities/AbilityObjectSupport.h"

namespace additional_hp {

constexpr double kPopUpSprite = game::sprite::s_additional_hp_pop_up, kPopUpDepth = -5000, kPopUpRise = 13;
constexpr double kSoundA = game::sound::snd_additional_hp_a, kSoundB = game::sound::snd_additional_hp_b,
                 kSoundPriority = 10;
constexpr double kPartDepth = -998;

}  // namespace additional_hp

ScriptValue* tsl_Script_AdditionalHpCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // Here -1 means not handed over yet: the step does nothing until the dispenser, which creates
    // the heart first, writes the owner's id.
    Set(self, var::owner, -1);
    frame.Line(4);
    // The speed gains 0.1 per unit of Dtr(), so with d at 1 it takes about 69 steps to climb from
    // 0.1 to the top of 7.
    Set(self, var::spd, 0.1);
    frame.Line(5);
    Set(self, var::spd_max, 7);
    frame.Line(6);
    Set(self, var::sec_spawn_timer, ability_objects::IrandomRange(self, other, 2, 4));
    return result;
}

ScriptValue* tsl_Script_AdditionalHp(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace ability_objects;
    using namespace additional_hp;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // This has to come before the owner lookup. Owner() gives null for -1 as well, so without it a
    // heart still waiting for its owner would be destroyed as if the player had left.
    if (Eq(Get(self, var::owner), -1)) return result;
    // A heart whose player has left the level has nowhere to go.
    CInstance* owner = Owner(self);
    if (!owner) {
        script::BuiltinReal(self, other, game::builtin::instance_destroy);
        return result;
    }
    frame.Line(4);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // The direction is worked out afresh each step, so the heart follows a moving owner. It is
    // also stored, and the bits shed below take the same heading.
    const double dir =
        BuiltinReal(self, other, builtin::point_direction, x, y, Get(owner, var::x), Get(owner, var::y));
    Set(self, var::dir, dir);
    frame.Line(5);
    // The test is against the player object, not the owner's instance, so another player can set
    // it off; the life, the pop-up and its position still come from the owner.
    if (Truth(BuiltinReal(self, other, builtin::place_meeting, x, y, kPlayer))) {
        frame.Line(6);
        const double lives = Get(owner, var::player_lives);
        // An owner at 0 lives is not brought back, and the maximum is never passed: 4 of 5 becomes
        // 5, while 5 of 5 stays, since 6 is over the limit.
        if (Gt(lives, 0) && Le(lives + 1, Get(owner, var::player_lives_max))) {
            frame.Line(7);
            Set(owner, var::player_lives, lives + 1);
            frame.Line(8);
            // The pop-up borrows the gun view object and swaps its sprite after creation. It
            // appears 13 pixels above the owner, as y grows downwards.
            const double popUp =
                script::BuiltinReal(self, other, game::builtin::instance_create_depth, Get(owner, var::x),
                                    Get(owner, var::y) - kPopUpRise, kPopUpDepth, kGunView);
            if (CInstance* v = Live(popUp)) Set(v, var::sprite_index, kPopUpSprite);
            frame.Line(9);
            Value r;
            settings::PlayNewSound(self, other, r,
                                   {.sound = BuiltinReal(self, other, builtin::choose, kSoundA, kSoundB),
                                    .priority = kSoundPriority, .pitch = -1});
        }
        frame.Line(10);
        // This stands outside the lives check, so a touch uses up the heart even when no life was
        // given. Returning here keeps the destroyed heart from moving or shedding bits.
        script::BuiltinReal(self, other, game::builtin::instance_destroy);
        return result;
    }
    frame.Line(11);
    // The move uses the speed of the step before.
    const double spd = Get(self, var::spd);
    // Moving comes after the touch test, so contact made by this move is noticed in the next step.
    Set(self, var::x, x + LengthX(self, other, spd * d, dir));
    Set(self, var::y, y + LengthY(self, other, spd * d, dir));
    frame.Line(12);
    const double top = Get(self, var::spd_max);
    // The speed is clamped to the top exactly: 6.95 with d at 1 would give 7.05 and is stored as
    // 7.
    Set(self, var::spd, Lt(spd + 0.1 * d, top) ? spd + 0.1 * d : top);
    frame.Line(13);
    const double timer = Get(self, var::sec_spawn_timer);
    // The timer is tested before it is counted down, and the step that sheds a bit does not count.
    // With d at 1 a timer of 2 goes to 1, then 0, and the third step sheds the bit.
    if (Le(timer, 0)) {
        Set(self, var::sec_spawn_timer, IrandomRange(self, other, 2, 4));
        frame.Line(14);
        // The position is read again because the heart has moved since x and y were taken; the bit
        // starts within 2 pixels of the new place on each axis.
        const double px = Get(self, var::x) + IrandomRange(self, other, -2, 2);
        const double py = Get(self, var::y) + IrandomRange(self, other, -2, 2);
        const double part = script::BuiltinReal(self, other, game::builtin::instance_create_depth, px, py, kPartDepth,
                                                kAdditionalHpPart);
        frame.Line(15);
        if (CInstance* p = Live(part)) Set(p, var::dir, dir);
    } else {
        Set(self, var::sec_spawn_timer, timer - d);
    }
    return result;
}
