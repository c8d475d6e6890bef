// The lock that shows one unlock message: it pops up, settles, waits, springs
// open with sparks while its text drops out, waits again, swells and shrinks
// away, and then asks the controller for the next message.
#include "game/GameMediaRefs.h"
#include "game/unlocks/UnlockCommon.h"

namespace unlock_lock {

namespace var = game::var;
namespace builtin = game::builtin;

// Sizes at which one stage hands over to the next. Over its life the lock goes 0.2, 1.2, 1, 1.2,
// 1, 1.3 and down to nothing.
constexpr double kAppearTo = 1.2, kRest = 1, kUnlockTo = 1.2, kSwellTo = 1.3;
constexpr double kTextRise = 6;
constexpr int32_t kSparks = 10;
// Offsets from the lock's origin. For a lock at (100, 100) the sparks start around (124, 60), up
// to 3 pixels off sideways and 5 up or down.
constexpr double kSparkDx = 24, kSparkDy = -40, kSparkJitterX = 3, kSparkJitterY = 5;
constexpr double kWaitToOpen = 0.7, kWaitToGo = 4, kNextMessage = 0.2;  // seconds

// Stretched tall and thin while it springs open: 0.8 by 1.4 at size 1.2.
void Squash(CInstance* self, double s) { unlock_common::SetScale(self, 2 - s, 2 * s - 1); }

// Stage 0: grows from 0.2 to 1.2. With dt 1 and a rate of 0.4 the sizes are 0.6 and 1.0; the third
// step would give 1.4, so it is cut to 1.2 and ends the stage. Because the stage changes there,
// the text is created only once.
void Appear(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    using namespace unlock_common;
    double s = Get(self, var::size);
    const double next = s + Get(self, var::scale_up_appear) * dt;
    if (Lt(next, kAppearTo)) {
        Set(self, var::image_index, 0);
        s = next;
    } else {
        s = kAppearTo;
        Set(self, var::stage, 1);
        // A greater depth is drawn earlier in GameMaker, so depth + 1 puts the text behind the
        // lock, hidden until it drops out.
        const int32_t text = effect_common::Create(self, other, Get(self, var::x), Get(self, var::y) - kTextRise,
                                                   Get(self, var::depth) + 1, kText);
        Set(self, var::u_text, text);
        // The message is carried over as a whole script value, since Get would read it as a
        // number. It is copied this once, so a show_text written to the lock later does not reach
        // the text.
        Value shown;
        Read(self, var::show_text.slot, *shown);
        WriteTo(text, var::show_text.slot, shown.Get());
        SetGlobal(var::ss_amp, 2);
        SetGlobal(var::ss_f, 0.2);
    }
    Set(self, var::size, s);
    SetScale(self, s, s);
}

// Stage 1: shrinks from 1.2 to exactly 1. Setting the rest size outright drops any overshoot of a
// long step, so the next stage starts from the same size at any frame rate.
void Settle(CInstance* self, double dt) {
    using namespace script;
    double s = Get(self, var::size);
    const double next = s - Get(self, var::scale_down_appear) * dt;
    if (Gt(next, kRest)) {
        s = next;
    } else {
        s = kRest;
        Set(self, var::stage, 2);
        // Alarm 0 sets can_unlock, without which stage 2 does not move. It is armed in the step
        // that leaves this stage, so the wait is not started over.
        Set(self, var::delta_alarm, Seconds(kWaitToOpen), 0);
    }
    Set(self, var::size, s);
    unlock_common::SetScale(self, s, s);
}

// Depth - 1 draws the sparks in front of the lock.
void Sparks(CInstance* self, CInstance* other) {
    using namespace script;
    using effect_common::IrandomRange;
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
    for (int32_t k = 0; k < kSparks; ++k) {
        const double sx = x + kSparkDx + IrandomRange(self, other, -kSparkJitterX, kSparkJitterX);
        const double sy = y + kSparkDy + IrandomRange(self, other, -kSparkJitterY, kSparkJitterY);
        effect_common::Create(self, other, sx, sy, depth - 1, unlock_common::kSpark);
    }
}

// Stage 2: waits for alarm 0, then stretches from 1 to 1.2. At size 1 Squash gives 1 by 1, so the
// change from even scaling makes no jump.
void Unlock(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    if (!Eq(Get(self, var::can_unlock), 1)) return;
    double s = Get(self, var::size);
    const double next = s + Get(self, var::scale_up_unlock) * dt;
    if (Lt(next, kUnlockTo)) {
        s = next;
    } else {
        s = kUnlockTo;
        Set(self, var::stage, 3);
        // The image speed is 0, so the lock stays on frame 1 from here on.
        Set(self, var::image_index, 1);
        const double text = Get(self, var::u_text);
        // The text may be gone already: a run that gives up its unlocks sweeps them.
        if (effect_common::Exists(self, other, text)) {
            SetOf(int32_t(text), var::visible, 1);
            SetOf(int32_t(text), var::appear, 1);
        }
        Sparks(self, other);
        SetGlobal(var::ss_amp, 3);
        SetGlobal(var::ss_f, 0.2);
    }
    Set(self, var::size, s);
    Squash(self, s);
}

// Stage 3: goes back from 0.8 by 1.4 to 1 by 1, ending undistorted so that Swell can go on with
// even scaling. Arms alarm 1 for the next wait.
void Recoil(CInstance* self, double dt) {
    using namespace script;
    double s = Get(self, var::size);
    const double next = s - Get(self, var::scale_down_unlock) * dt;
    if (Gt(next, kRest)) {
        s = next;
    } else {
        s = kRest;
        Set(self, var::stage, 4);
        Set(self, var::delta_alarm, Seconds(kWaitToGo), 1);
    }
    Set(self, var::size, s);
    Squash(self, s);
}

// Stage 4: stands still until alarm 1 sets can_disappear, then grows to 1.3. At 0.04 a step with
// dt 1 that takes eight steps, the last one cut from 1.32.
void Swell(CInstance* self, double dt) {
    using namespace script;
    if (!Eq(Get(self, var::can_disappear), 1)) return;
    double s = Get(self, var::size);
    const double next = s + Get(self, var::scale_up_disappear) * dt;
    if (Lt(next, kSwellTo)) {
        s = next;
    } else {
        s = kSwellTo;
        Set(self, var::stage, 5);
    }
    Set(self, var::size, s);
    unlock_common::SetScale(self, s, s);
}

void Vanish(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    using namespace unlock_common;
    double s = Get(self, var::size);
    const double next = s - Get(self, var::scale_down_disappear) * dt;
    if (Le(next, 0)) {
        effect_common::Destroy(self, other);
        // The controller's alarm 6 shows the next message, or the scores.
        SetOf(kMainController, var::delta_alarm,
              BuiltinReal(self, other, builtin::round, kNextMessage * QfSpeed()), 6);
    } else {
        s = next;
        Set(self, var::size, s);
    }
    // In the destroying step s still holds the last positive size, so the scale does not turn
    // negative, which would mirror the sprite.
    SetScale(self, s, s);
    // Fades only below full size: at 0.5 the lock is half transparent, while from 1.3 down to 1
    // the alpha is left alone.
    if (Lt(s, 1)) Set(self, var::image_alpha, s);
}

}  // namespace unlock_lock

ScriptValue* tsl_Script_UnlockLockCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame, 2);
    Set(self, var::delta_image_speed, 0);
    // Still from its first frame on: the end step that sets the speed from
    // delta_image_speed comes only after the first frame's animation.
    Set(self, var::image_speed, 0);
    Set(self, var::image_index, 0);
    Set(self, var::stage, 0);
    Set(self, var::size, 0.2);
    unlock_common::SetScale(self, 0.2, 0.2);
    frame.Line(3);
    Set(self, var::rot, -1);
    // The rates are changes of size for each unit of dt, not for each second; the shrinking ones
    // are positive too, as the stages subtract them.
    Set(self, var::scale_up_appear, 0.4);
    Set(self, var::scale_down_appear, 0.1);
    Set(self, var::scale_up_unlock, 0.1);
    Set(self, var::scale_down_unlock, 0.05);
    Set(self, var::scale_up_disappear, 0.04);
    Set(self, var::scale_down_disappear, 0.2);
    Set(self, var::circle_spawn, 15);
    Set(self, var::can_unlock, 0);
    Set(self, var::can_disappear, 0);
    // -4 is GameMaker's noone: it names no instance, so the Exists checks fail until Appear stores
    // the real text.
    Set(self, var::u_text, unlock_common::kNoOne);
    // A placeholder that keeps show_text readable. The real message must be written after Create
    // and before the lock reaches full size, when Appear copies it.
    Value blank(" ");
    Write(self, var::show_text.slot, blank.Get());
    frame.Line(4);
    unlock_common::PlayNew(self, other, game::sound::snd_unlock_lock);
    return result;
}

// Runs one stage a step. The stage is read once, so a stage set by a handler starts in the next
// step and two never run together.
ScriptValue* tsl_Script_UnlockLock(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace unlock_lock;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dt = Dtr();
    // Leaves before any stage runs, so size and stage stay as they are during a pause and the
    // motion goes on from there.
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double stage = Get(self, game::var::stage);
    if (Eq(stage, 0)) Appear(self, other, dt);
    else if (Eq(stage, 1)) Settle(self, dt);
    else if (Eq(stage, 2)) Unlock(self, other, dt);
    else if (Eq(stage, 3)) Recoil(self, dt);
    else if (Eq(stage, 4)) Swell(self, dt);
    else if (Eq(stage, 5)) Vanish(self, other, dt);
    return result;
}

// Lets stage 2 begin; the flag is not cleared again, as each lock opens once.
ScriptValue* tsl_Script_UnlockLockAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::can_unlock, 1);
    frame.Line(2);
    unlock_common::PlayNew(self, other, game::sound::snd_unlock_lock_alarm0);
    return result;
}

ScriptValue* tsl_Script_UnlockLockAlarm1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, game::var::can_disappear, 1);
    frame.Line(2);
    const double text = Get(self, game::var::u_text);
    // The text can be gone before the lock is, so its id is checked before writing to it.
    if (effect_common::Exists(self, other, text)) SetOf(int32_t(text), game::var::disappear, 1);
    frame.Line(3);
    unlock_common::PlayNew(self, other, game::sound::snd_unlock_lock_alarm1);
    return result;
}
