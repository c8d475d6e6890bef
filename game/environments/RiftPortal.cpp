// The rift's portal: it waits, appears, opens, sets the small teals going and
// closes again, each turn timed by its delta alarm or by the end of the
// animation it started, with a sound at each. The rift boss reopens it by
// handing it stage 2 and a one-step alarm.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace rift_portal {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kSmallTeal = game::object::o_small_teal;
constexpr double kFirstId = 100000;

// The portal's looks.
constexpr double kAppear = game::sprite::s_rift_portal, kOpen = game::sprite::s_rift_portal_open,
                 kOpening = game::sprite::s_rift_portal_opening, kClosing = game::sprite::s_rift_portal_closing;
constexpr double kAppearHeld = 8, kClosedHeld = 5;
constexpr double kAppearSpeed = 0.2, kOpenSpeed = 0.15, kTealSpeed = 0.5;

constexpr double kAppearSound = game::sound::snd_rift_portal_appear,
                 kOpeningSound = game::sound::snd_rift_portal_opening, kTealSound = game::sound::snd_rift_portal_teal,
                 kClosingSound = game::sound::snd_rift_portal_closing;
constexpr double kPriority = 14, kTealPriority = 15;

inline void Sound(CInstance* self, CInstance* other, double sound, double priority) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = priority, .pitch = -1});
}

// Every small teal starts to move and shows its shadow.
inline void SetTealsGoing(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kSmallTeal))) return;
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, kSmallTeal, [&] {
        Set(s, var::delta_image_speed, kTealSpeed);
        const double shadow = Get(s, var::shadow);
        if (shadow >= kFirstId) SetOf(int32_t(shadow), var::visible, 1);
    });
}

}  // namespace rift_portal

ScriptValue* tsl_Script_RiftPortalCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_portal;
    result->SetReal(0.0);
    Frame frame(__func__);
    StartPausable(self, other, frame, 1);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, 0);
    // Held from the start: the delta end step stops the frames only after
    // the first frame would have moved the portal on.
    Set(self, var::image_speed, 0);
    Set(self, var::stage, 0);
    Set(self, var::close_portal, 0);
    frame.Line(3);
    Set(self, var::delta_alarm, Seconds(1), 0);
    return result;
}

ScriptValue* tsl_Script_RiftPortal(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    script::Frame frame(__func__);
    script::HeldByPause(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_RiftPortalAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_portal;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    const double stage = Get(self, var::stage);
    if (Eq(stage, 0)) {
        frame.Line(2);
        Set(self, var::stage, 1);
        Set(self, var::delta_alarm, Seconds(1.5), 0);
    } else if (Eq(stage, 1)) {
        frame.Line(3);
        Set(self, var::delta_image_speed, kAppearSpeed);
        Sound(self, other, kAppearSound, kPriority);
    } else if (Eq(stage, 2)) {
        frame.Line(4);
        Set(self, var::sprite_index, kOpening);
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, kAppearSpeed);
        Sound(self, other, kOpeningSound, kPriority);
    } else if (Eq(stage, 3)) {
        frame.Line(5);
        SetTealsGoing(self, other);
        Set(self, var::stage, 4);
        Set(self, var::delta_alarm, Seconds(0.8), 0);
        Sound(self, other, kTealSound, kTealPriority);
    } else if (Eq(stage, 4)) {
        frame.Line(6);
        Set(self, var::close_portal, 1);
    }
    return result;
}

ScriptValue* tsl_Script_RiftPortalEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_portal;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, kAppear)) {
        frame.Line(2);
        Set(self, var::delta_alarm, Seconds(0.8), 0);
        Set(self, var::stage, 2);
        Set(self, var::image_index, kAppearHeld);
        Set(self, var::delta_image_speed, 0);
    } else if (Eq(sprite, kOpening)) {
        frame.Line(3);
        Set(self, var::sprite_index, kOpen);
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, kOpenSpeed);
        // In the boss's final hit scene the portal stays open until told.
        if (Eq(GetGlobal(var::final_hit_scene), 0)) {
            Set(self, var::delta_alarm, Seconds(0.3), 0);
            Set(self, var::stage, 3);
        }
    } else if (Eq(sprite, kOpen)) {
        frame.Line(4);
        if (Eq(Get(self, var::close_portal), 1)) {
            Set(self, var::sprite_index, kClosing);
            Set(self, var::image_index, 0);
            Sound(self, other, kClosingSound, kPriority);
        }
    } else if (Eq(sprite, kClosing)) {
        frame.Line(5);
        Set(self, var::image_index, kClosedHeld);
        Set(self, var::delta_image_speed, 0);
    }
    return result;
}
