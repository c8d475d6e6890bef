// The eagle cousin: a friendly critter of a few hand-made layouts that plays
// through its looks and, the first time a player comes near, turns to them
// with its giving look and throws two hearts their way, once in its life.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace eagle_cousin {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShadow = game::object::o_eagle_causin_pm_shadow;
constexpr int32_t kHearth = game::object::o_hearth;
constexpr double kAnimation = 0.12;
// The looks by index and the shadow that goes with each.
constexpr game::SpriteIndex kLooks[4] = {game::sprite::s_eagle_cousin_pm, game::sprite::s_eagle_cousin_looks_2,
                                         game::sprite::s_eagle_cousin_looks_3, game::sprite::s_eagle_cousin_looks_4};
// Must keep the order of kLooks, since SwitchTo uses one index for both the eagle and its shadow.
constexpr game::SpriteIndex kLookShadows[4] = {
    game::sprite::s_eagle_cousin_look_shadows_1, game::sprite::s_eagle_cousin_look_shadows_2,
    game::sprite::s_eagle_cousin_look_shadows_3, game::sprite::s_eagle_cousin_look_shadows_4};
// Indexes into kLooks and kLookShadows, passed to SwitchTo.
constexpr int32_t kMain = 0, kSecond = 1, kCalling = 2, kGiving = 3;
// The same looks as sprite values, for recognising which one is showing. They have to match
// entries 3, 1 and 2 of kLooks, or the end script would take the wrong branch and the hearts might
// not be thrown.
constexpr double kGivingSprite = game::sprite::s_eagle_cousin_looks_4,
                 kSecondSprite = game::sprite::s_eagle_cousin_looks_2,
                 kCallingSprite = game::sprite::s_eagle_cousin_looks_3;
// The comparison is strict: a player at 79.9 is noticed, one at exactly 80 is not.
constexpr double kNoticeDistance = 80;
constexpr double kHeartOffsetX = -8, kHeartOffsetY = -2;
constexpr double kHeartMinSpeed = 2.5, kHeartMaxSpeed = 3.5, kHeartSpread = 10;
constexpr double kCallSound = game::sound::snd_eagle_cousin_call, kGiveSound = game::sound::snd_eagle_cousin_give,
                 kSoundPriority = 12;
constexpr double kCallMinPitch = 0.6, kCallMaxPitch = 1.0;

using effect_common::Irandom;
using effect_common::kNoOne;
using effect_common::kPlayer;

// The eagle and its shadow show look k from its first frame.
inline void SwitchTo(CInstance* self, int32_t k) {
    using namespace script;
    // Reads the sprites from the instance's own anim arrays, so the create script must have filled
    // them, and set shadow, before the first switch.
    Set(self, var::sprite_index, Get(self, var::anim, k));
    const int32_t shadow = int32_t(Get(self, var::shadow));
    SetOf(shadow, var::sprite_index, Get(self, var::anim_shadow, k));
    // Both frames restart together. For the giving look this matters twice over, as the step
    // throws the hearts only once the frame has passed 2.
    Set(self, var::image_index, 0);
    SetOf(shadow, var::image_index, 0);
}

}  // namespace eagle_cousin

// Sets up what the other two scripts rely on: the look arrays, the shadow's id and the giving
// flags.
ScriptValue* tsl_Script_EagleCousinPMCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace eagle_cousin;
    result->SetReal(0.0);
    Frame frame(__func__);
    script::StartPausable(self, other, frame);
    Set(self, var::delta_image_speed, kAnimation);
    frame.Line(3);
    for (int32_t k = 0; k < 4; ++k) {
        Set(self, var::anim, kLooks[k], k);
        Set(self, var::anim_shadow, kLookShadows[k], k);
    }
    frame.Line(4);
    const int32_t shadow = effect_common::Create(self, other, Get(self, var::x), Get(self, var::y), 0, kShadow);
    Set(self, var::shadow, shadow);
    // The shadow does not animate by itself. The step copies the eagle's frame to it, which keeps
    // the two from drifting apart.
    SetOf(shadow, var::image_speed, 0);
    frame.Line(5);
    // The flags split the giving into stages: give records that a player was noticed, set_to_give
    // asks the end script for the giving look, and give_now holds the one throw still to come.
    // give_dir is replaced with the real direction on noticing.
    Set(self, var::give, 0);
    Set(self, var::set_to_give, 0);
    Set(self, var::give_now, 1);
    Set(self, var::give_dir, 180);
    return result;
}

// Notices the player and throws the hearts, but never changes the look itself. It raises
// set_to_give, the end script switches to the giving look, and a later step sees that look and
// throws.
ScriptValue* tsl_Script_EagleCousinPM(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace eagle_cousin;
    result->SetReal(0.0);
    Frame frame(__func__);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    SetOf(int32_t(Get(self, var::shadow)), var::image_index, Get(self, var::image_index));
    frame.Line(4);
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (Eq(Get(self, var::give), 0)) {
        // With no player in the room there is nobody to notice.
        const double nearest = BuiltinReal(self, other, builtin::instance_nearest, x, y, kPlayer);
        // instance_nearest answers noone in a room without players, so that is ruled out before
        // the id is used to read a position.
        if (Ne(nearest, kNoOne) && effect_common::Live(self, other, nearest)) {
            const double px = GetOf(int32_t(nearest), var::x), py = GetOf(int32_t(nearest), var::y);
            if (Lt(BuiltinReal(self, other, builtin::point_distance, x, y, px, py), kNoticeDistance)) {
                // Setting give closes this block for good, as nothing in these scripts sets it
                // back to 0.
                Set(self, var::give, 1);
                Set(self, var::set_to_give, 1);
                // The direction is fixed at the moment of noticing. If the player walks on before
                // the giving look reaches its throw, the hearts still fly to where they were
                // noticed.
                Set(self, var::give_dir, BuiltinReal(self, other, builtin::point_direction, x, y, px, py));
            }
        }
    }
    frame.Line(5);
    // The look stays past frame 2 for several steps, so give_now is needed as well, and it is
    // cleared at once to keep each further step from throwing another pair.
    if (Eq(Get(self, var::sprite_index), kGivingSprite) && Gt(Get(self, var::image_index), 2) &&
        Eq(Get(self, var::give_now), 1)) {
        Set(self, var::give_now, 0);
        const double giveDir = Get(self, var::give_dir);
        for (int32_t i = 0; i < 2; ++i) {
            frame.Line(6);
            const int32_t heart = effect_common::Create(self, other, x + kHeartOffsetX, y + kHeartOffsetY, 0, kHearth);
            frame.Line(7);
            SetOf(heart, var::kick_off, 1);
            SetOf(heart, var::spd, effect_common::RandomRange(self, other, kHeartMinSpeed, kHeartMaxSpeed));
            // One draw serves both dir and dir2, so they agree. With a give_dir of 180 a heart
            // leaves at 170 to 190, and each of the two hearts gets its own draw. The sum is not
            // wrapped, so 5 with a spread of -10 gives -5.
            const double spread = effect_common::IrandomRange(self, other, -kHeartSpread, kHeartSpread);
            SetOf(heart, var::dir, giveDir + spread);
            SetOf(heart, var::dir2, giveDir + spread);
        }
    }
    return result;
}

// Picks the look that follows the current one. A waiting gift comes first, the second look returns
// to the main one, the calling and giving looks lead to the second or the main one, and the main
// look mostly stays.
ScriptValue* tsl_Script_EagleCousinPMEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    using namespace eagle_cousin;
    result->SetReal(0.0);
    Frame frame(__func__);
    Value r;
    frame.Line(1);
    const double sprite = Get(self, var::sprite_index);
    // Tested before the current sprite, so the gift follows whichever look was showing. Clearing
    // the flag afterwards keeps the giving look from being chosen again.
    if (Ne(Get(self, var::set_to_give), 0)) {
        frame.Line(2);
        SwitchTo(self, kGiving);
        Set(self, var::set_to_give, 0);
        settings::PlayNewSound(self, other, r, {.sound = kGiveSound, .priority = kSoundPriority, .pitch = -1});
    } else if (Eq(sprite, kSecondSprite)) {
        frame.Line(3);
        SwitchTo(self, kMain);
    } else if (Eq(sprite, kCallingSprite) || Eq(sprite, kGivingSprite)) {
        frame.Line(4);
        // Irandom with 1 gives 0 or 1, an even chance for either look.
        SwitchTo(self, Ne(Irandom(self, other, 1), 0) ? kSecond : kMain);
    } else {
        // Mostly the main look plays again; now and then another look.
        frame.Line(5);
        // The draw runs from 0 to 99 and 0 to 14 pass, a 15 % chance. The even draw below splits
        // it into 7.5 % for the second look and 7.5 % for the calling one. Otherwise nothing is
        // switched and the main look carries on.
        if (Le(Irandom(self, other, 99), 14)) {
            frame.Line(6);
            if (Ne(Irandom(self, other, 1), 0)) {
                SwitchTo(self, kSecond);
            } else {
                SwitchTo(self, kCalling);
                // Each call gets its own pitch between 0.6 and 1.0, so repeated calls do not sound
                // identical.
                const double pitch = effect_common::RandomRange(self, other, kCallMinPitch, kCallMaxPitch);
                settings::PlaySound(self, other, r,
                                    {.sound = kCallSound, .priority = kSoundPriority, .loop = 0, .pitch = pitch});
            }
        }
    }
    return result;
}
