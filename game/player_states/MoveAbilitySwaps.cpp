// The abilities that swap in a held object (the bubble shield, the teddy's
// glow, the iron wings) and the trigger, which sets off coins and hearts.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShield = game::object::o_ability_shield;
constexpr int32_t kTeddyGlow = game::object::o_ability_teddy_glow;
constexpr int32_t kIronWings = game::object::o_ability_iron_wings;
constexpr int32_t kFuserX = game::object::o_ability_fuser_x;     // the mark of an ability that found nothing
constexpr int32_t kCoin = game::object::o_coin;
constexpr int32_t kHearth = game::object::o_hearth;

constexpr double kNoObject = -1;    // ability_object when the player holds none
constexpr double kCreateDepth = 2;  // a new held object starts this far in front of the player
constexpr double kShieldDepth = -2;  // the shield stays in front of the player...
constexpr double kBehind = 3;        // ...the glow, the wings and the mark behind it
constexpr int32_t kInvincibleAlarm = 5, kEffectAlarm = 7;
constexpr double kFastFire = 0.5;  // the wings halve the gun's delays

constexpr double kBubbleSound = game::sound::snd_move_ability_swaps_bubble,
                 kWingsSound = game::sound::snd_move_ability_swaps_wings,
                 kTeddySound = game::sound::snd_move_ability_swaps_teddy;
constexpr double kTriggerSound = game::sound::snd_move_ability_swaps_trigger,
                 kNothingToTriggerSound = game::sound::snd_move_ability_swaps_nothing_to_trigger;
constexpr double kAbilityPriority = -14, kOwnPitch = -1;

constexpr double kBurstSprite = game::sprite::s_hearth_burst;  // the heart's bursting animation...
constexpr double kBurstFrame = 7;      // ...from its last frames on
constexpr double kTriggerRadius = 60;

void Sound(CInstance* self, CInstance* other, int32_t line, double sound) {
    MoveLine(line);
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kAbilityPriority, .pitch = kOwnPitch});
}

double UseTimeSteps(CInstance* self) { return script::QfSpeed() * script::Get(self, var::ability_use_time); }

}  // namespace

double SwapHeldObject(CInstance* self, CInstance* other, int32_t line, int32_t object) {
    using namespace script;
    MoveLine(line);
    if (Ne(Get(self, var::ability_object), kNoObject)) {
        MoveLine(line + 1);
        Value r;
        With(self, other, Real_ToInt32(Get(self, var::ability_object)), [&] {
            MoveLine(line + 1);
            Builtin(self, other, r, builtin::instance_destroy);
        });
        MoveLine(line + 2);
        Set(self, var::ability_object, kNoObject);
    }
    MoveLine(line + 4);
    const double made = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                    Get(self, var::y), Get(self, var::depth) - kCreateDepth, object);
    Set(self, var::ability_object, made);
    return made;
}

void HoldHeldObject(CInstance* self, int32_t line, double depth) {
    MoveLine(line);
    script::Set(self, var::ability_object_depth, depth);
    MoveLine(line + 1);
    script::Set(self, var::ability_object_offset, 0);
}

// Case 1: a shield of its own lifetime round the player.
void AbilityBubble(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    const int32_t shield = Real_ToInt32(SwapHeldObject(self, other, 452, kShield));
    MoveLine(457);
    SetOf(shield, var::owner, double(self->id));
    MoveLine(458);
    SetOf(shield, var::delta_alarm, UseTimeSteps(self), 0);
    HoldHeldObject(self, 459, kShieldDepth);
    Sound(self, other, 463, kBubbleSound);
    MoveLine(464);
}

// Case 6: invincible and blinking for the use time, the glow for as long;
// the times keep their fractions.
void AbilityTeddy(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    MoveLine(553);
    Set(self, var::delta_alarm, Get(self, var::ability_use_time) * QfSpeed(), kInvincibleAlarm);
    MoveLine(554);
    Set(self, var::invincible, 1);
    MoveLine(555);
    Set(self, var::player_blink, 1);
    MoveLine(557);
    Set(self, var::delta_alarm, UseTimeSteps(self), kEffectAlarm);
    SwapHeldObject(self, other, 558, kTeddyGlow);
    HoldHeldObject(self, 563, kBehind);
    Sound(self, other, 567, kTeddySound);
    MoveLine(568);
}

// Case 8: the gun's delays halved for the use time in whole steps, the
// wings on meanwhile. A second use sets the half again, it does not halve
// it twice.
void AbilityIronWings(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    MoveLine(580);
    Set(self, var::ability_shoot_fast, kFastFire);
    MoveLine(581);
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, UseTimeSteps(self)), kEffectAlarm);
    SwapHeldObject(self, other, 583, kIronWings);
    HoldHeldObject(self, 588, kBehind);
    Sound(self, other, 592, kWingsSound);
    MoveLine(593);
}

// Case 9: every coin and heart of the room, however far, becomes the
// player's bomb: a coin goes off at its next blink, a heart at the end of
// its burst. With none in the room the mark shows for a second; the
// cooldown is spent either way.
void AbilityTrigger(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    MoveLine(596);
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, kCoin)) ||
        Truth(BuiltinReal(self, other, builtin::instance_exists, kHearth))) {
        MoveLine(597);
        With(self, other, kCoin, [&] {
            MoveLine(598);
            Set(self, var::ability_explode, 1);
            MoveLine(599);
            Set(self, var::blink_count, 0);
            MoveLine(600);
            Set(self, var::explosion_radius, kTriggerRadius);
            MoveLine(601);
            Set(self, var::delta_alarm, 0, 0);
            MoveLine(602);
            Set(self, var::delta_alarm, 1, 1);
            MoveLine(603);
            Set(self, var::owner, double(other->id));
        });
        MoveLine(606);
        With(self, other, kHearth, [&] {
            MoveLine(607);
            Set(self, var::sprite_index, kBurstSprite);
            MoveLine(608);
            Set(self, var::image_index, kBurstFrame);
            MoveLine(609);
            Set(self, var::ability_explode, 1);
            MoveLine(610);
            Set(self, var::explosion_radius, kTriggerRadius);
            MoveLine(611);
            Set(self, var::delta_alarm, 0, 0);
            MoveLine(612);
            Set(self, var::delta_alarm, 0, 1);
            MoveLine(613);
            Set(self, var::owner, double(other->id));
        });
        Sound(self, other, 617, kTriggerSound);
    } else {
        MoveLine(620);
        Set(self, var::delta_alarm, QfSpeed(), kEffectAlarm);
        SwapHeldObject(self, other, 622, kFuserX);
        HoldHeldObject(self, 627, kBehind);
        Sound(self, other, 631, kNothingToTriggerSound);
    }
    MoveLine(633);
}

}  // namespace player_states
