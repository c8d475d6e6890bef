// The tutorial's eagle guide: it murmurs until the tutorial's enemy dies,
// then opens its speech bubble, closes it once no pickup is left, clears the
// tutorial wall and the static enemies a moment later and flies to its
// landing place, where it stays facing the other way.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace tutorial_eagle {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShadow = game::object::o_tutorial_eagle_shadow;
constexpr int32_t kSpeak = game::object::o_tutorial_eagle_speak;
constexpr int32_t kWall = game::object::o_tutorial_wall;
constexpr int32_t kBubble = game::object::o_text_bubble3;
constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
// The flight ends within kArrival of the target, not exactly on it, and the eagle is not moved
// onto the point afterwards.
constexpr double kTargetX = 125, kTargetY = 154, kArrival = 10;
constexpr double kWallX = 312, kWallY = 160;
constexpr double kBubbleDx = 25, kBubbleDepth = -999;
// The bubble sits lower for the languages whose text is drawn larger.
constexpr double kBubbleRise = 25, kBubbleRiseLarge = 12;
// The sprites also serve as state: the animation-end event knows the talk by kTalk, and the Step
// leaves the shadow's frame alone while it wears kShadowStand.
constexpr double kStand = game::sprite::s_tutorial_eagle, kFlight = game::sprite::s_tutorial_eagle_flight,
                 kTalk = game::sprite::s_tutorial_eagle_talk;
constexpr double kShadowStand = game::sprite::s_tutorial_eagle_shadow_stand,
                 kShadowTalk = game::sprite::s_tutorial_eagle_shadow_talk;
constexpr double kMurmur = game::sound::snd_tutorial_eagle_murmur, kTakeOff = game::sound::snd_tutorial_eagle_take_off,
                 kSoundPriority = 12;
constexpr double kStandSpeed = 0.1, kFlightSpeed = 0.2, kSpeakSpeed = 0.2;
// The pause between the bubble closing and alarm 0, which clears the way and starts the flight.
constexpr double kLeaveSeconds = 1.5;
constexpr double kBlow = 999;

inline void Sound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
}

// The next murmur in one to three seconds.
inline void ArmMurmur(CInstance* self, CInstance* other) {
    using namespace script;
    // A draw of 1.5 with QfSpeed() at 60 would give 90. The product is rounded because the draw is
    // usually a fraction.
    const double wait = BuiltinReal(self, other, builtin::random_range, 1, 3) * QfSpeed();
    // Murmurs use alarm 1 and the departure uses alarm 0, so arming one never overwrites the
    // other.
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, wait), 1);
}

// Asked with an object, not an instance id, so it is true while at least one instance of that
// object is left.
inline bool Exists(CInstance* self, CInstance* other, int32_t object) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, object));
}

}  // namespace tutorial_eagle

ScriptValue* tsl_Script_TutorialEagleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace tutorial_eagle;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    Value r;
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    // Two alarms are in use: 0 for leaving, 1 for the murmur.
    Set(self, var::delta_alarms, 2);
    Set(self, var::pause_started, 0);
    Set(self, var::delta_image_speed, kStandSpeed);
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double shadow = BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, kShadow);
    Set(self, var::shadow, shadow);
    // Stops the shadow from animating by itself; the Step copies the eagle's frame into it, which
    // keeps the two in time during the talk.
    SetOf(int32_t(shadow), var::image_speed, 0);
    frame.Line(4);
    Set(self, var::wall, BuiltinReal(self, other, builtin::instance_create_depth, kWallX, kWallY, 0, kWall));
    frame.Line(5);
    // The phases only go up: 0 murmuring, 1 asked to talk, 2 talking, 3 waiting for the pickups to
    // go, 4 waiting for alarm 0, 5 ready to take off, 6 flying, 7 landed.
    Set(self, var::tutorial_phase, 0);
    frame.Line(6);
    // The heading is taken once, from the starting place, and the flight is a straight line along
    // it. Moving the eagle before phase 6 would make it miss the target.
    Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, x, y, kTargetX, kTargetY));
    frame.Line(7);
    Set(self, var::spd, 1);
    frame.Line(8);
    const double lan = GetGlobal(var::lan_number);
    // Room y grows downwards, so taking off 12 instead of 25 puts the bubble lower.
    const double rise = Eq(lan, 6) || Eq(lan, 9) || Eq(lan, 10) ? kBubbleRiseLarge : kBubbleRise;
    frame.Line(9);
    Set(self, var::text_bubble,
        BuiltinReal(self, other, builtin::instance_create_depth, x + kBubbleDx, y - rise, kBubbleDepth, kBubble));
    frame.Line(10);
    // The Step gives the eagle depth -y, so at y = 100 it has -100 and this sprite -101, which
    // draws it just in front.
    Set(self, var::speak_sprite, BuiltinReal(self, other, builtin::instance_create_depth, x - 4, y + 1, -y - 1, kSpeak));
    frame.Line(11);
    ArmMurmur(self, other);
    return result;
}

ScriptValue* tsl_Script_TutorialEagle(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace tutorial_eagle;
    Frame frame(__func__);
    result->SetReal(0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // A smaller depth is drawn later, so whatever stands lower on the screen covers what stands
    // above it.
    Set(self, var::depth, -y);
    frame.Line(4);
    const int32_t shadow = int32_t(Get(self, var::shadow));
    // x and y were read before the flight block moves the eagle, so the shadow gets the place
    // where this Step began.
    SetOf(shadow, var::x, x);
    SetOf(shadow, var::y, y);
    frame.Line(5);
    // The standing shadow keeps the frame 0 it was given at the end of the talk; any other shadow
    // sprite follows the eagle frame by frame.
    if (Ne(GetOf(shadow, var::sprite_index), kShadowStand)) SetOf(shadow, var::image_index, Get(self, var::image_index));
    const int32_t bubble = int32_t(Get(self, var::text_bubble));
    frame.Line(6);
    if (Eq(Get(self, var::tutorial_phase), 1)) {
        // Leaving phase 1 at once makes this block run a single time. If it ran on every Step,
        // image_index would be put back to 0 each time, the talk would never end and phase 3 would
        // never come.
        Set(self, var::tutorial_phase, 2);
        Set(self, var::sprite_index, kTalk);
        Set(self, var::image_index, 0);
        SetOf(shadow, var::sprite_index, kShadowTalk);
        SetOf(shadow, var::image_index, 0);
        SetOf(bubble, var::appear, 1);
    }
    frame.Line(7);
    // If there is no pickup at all, this passes on the first Step after the talk. Phase 4 then has
    // no block here, so the alarm is armed once and not restarted.
    if (Eq(Get(self, var::tutorial_phase), 3) && !Exists(self, other, kItem)) {
        Set(self, var::tutorial_phase, 4);
        Set(self, var::delta_alarm, Seconds(kLeaveSeconds), 0);
        SetOf(bubble, var::appear, 0);
        SetOf(bubble, var::disappear, 1);
    }
    frame.Line(8);
    if (Eq(Get(self, var::tutorial_phase), 5)) {
        // The flight block below tests for 6 afresh, so the eagle already moves in the Step in
        // which it takes off.
        Set(self, var::tutorial_phase, 6);
        Set(self, var::sprite_index, kFlight);
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, kFlightSpeed);
        Sound(self, other, kTakeOff);
    }
    frame.Line(9);
    if (Eq(Get(self, var::tutorial_phase), 6)) {
        // The speed is scaled by the frame factor from Dtr(), so the distance covered does not
        // hang on the frame rate.
        const double dir = Get(self, var::dir), step = Get(self, var::spd) * d;
        Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, step, dir));
        Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, step, dir));
        frame.Line(10);
        const double left = BuiltinReal(self, other, builtin::point_distance, kTargetX, kTargetY, Get(self, var::x),
                                        Get(self, var::y));
        // Measured after the move. At (132, 160) the distance is the root of 49 + 36, about 9.2,
        // so the eagle lands. The line runs through the middle of a circle 20 across, so a single
        // step longer than that could jump over it.
        if (Lt(left, kArrival)) {
            Set(self, var::tutorial_phase, 7);
            Set(self, var::sprite_index, kStand);
            Set(self, var::image_index, 0);
            // Eagle and shadow are mirrored together. Phase 7 has no block of its own, so this
            // pose is final.
            Set(self, var::image_xscale, -1);
            SetOf(shadow, var::image_xscale, -1);
            Set(self, var::delta_image_speed, kStandSpeed);
        }
    }
    return result;
}

ScriptValue* tsl_Script_TutorialEagleAlarm1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace tutorial_eagle;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    // Once the guide has been woken it murmurs no more.
    if (Ne(Get(self, var::tutorial_phase), 0)) return result;
    frame.Line(2);
    // Each murmur arms the next, so the early return above ends the chain for good and not just
    // for one turn.
    ArmMurmur(self, other);
    SetOf(int32_t(Get(self, var::speak_sprite)), var::delta_image_speed, kSpeakSpeed);
    Sound(self, other, kMurmur);
    return result;
}

ScriptValue* tsl_Script_TutorialEagleAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace tutorial_eagle;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    // Only marks the eagle as ready; the Step changes the sprite and plays the take-off sound.
    Set(self, var::tutorial_phase, 5);
    frame.Line(2);
    if (Exists(self, other, kWall)) {
        // The body runs for each wall instance, not for the eagle, so instance_destroy removes the
        // walls.
        With(self, other, kWall, [&] {
            Value r;
            Builtin(self, other, r, builtin::instance_destroy);
        });
    }
    frame.Line(3);
    if (Exists(self, other, kEnemyStatic)) {
        Value r;
        // The enemy is given as the object, not as the id of one instance, and the attacker as -1,
        // so the eagle is not named as the one who strikes.
        combat::HitStaticEnemy(
            self, other, r,
            {.enemy = kEnemyStatic, .damage = kBlow, .splat = 0, .direction = 0, .alarm_on = 0, .attacker = -1});
    }
    return result;
}

ScriptValue* tsl_Script_TutorialEagleEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace tutorial_eagle;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    // Only the end of the talking animation moves the guide on.
    if (Ne(Get(self, var::sprite_index), kTalk)) return result;
    Set(self, var::tutorial_phase, 3);
    Set(self, var::sprite_index, kStand);
    Set(self, var::image_index, 0);
    const int32_t shadow = int32_t(Get(self, var::shadow));
    SetOf(shadow, var::sprite_index, kShadowStand);
    // Has to be set by hand: once the shadow wears the standing sprite, the Step no longer copies
    // a frame into it and it would stay on the last one of the talk.
    SetOf(shadow, var::image_index, 0);
    return result;
}
