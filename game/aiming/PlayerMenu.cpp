// The join menu's slot figure on the player-select screen: a player joins
// and leaves it with the keyboard or the slot's gamepad, hands it between the
// two, browses heroes with auto-repeat and gets ready; the figure stands at
// its place, idles, jumps once when ready and trails the enigma's fire.
#include <cstdint>

#include "game/AimingCalls.h"
#include "game/CombatCalls.h"
#include "game/ControllerCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"

namespace player_menu {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;

constexpr int32_t kMainController = game::object::o_MainController;
constexpr double kEnigmaFire = game::object::o_enigma_fire;
constexpr int32_t kHeroes = 4;            // collectibles_count's entry of the heroes
// The one skin number for which the step script spawns fire.
constexpr double kEnigma = 8;
constexpr double kSoundJoin = game::sound::snd_player_menu_join, kSoundLeave = game::sound::snd_player_menu_leave,
                 kSoundUnready = game::sound::snd_player_menu_unready,
                 kSoundDevice = game::sound::snd_player_menu_device;
// Not played as they stand: HeroSound passes them as the kind, and the sound for the slot's
// current hero comes back.
constexpr double kSoundSwitch = game::sound::snd_player_menu_switch,
                 kSoundReady = game::sound::snd_player_menu_ready;  // the hero's menu sounds
// x and y by place, from left to right; the two middle places stand higher on the screen.
constexpr double kPlaces[4][2] = {{126, 756}, {220, 695}, {330, 695}, {419, 756}};

void Sound(CInstance* self, CInstance* other, double sound) {
    Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 11, .loop = 0, .pitch = -1});
}
// Reads skin at the moment of the call, so a caller that changes the hero must store the new skin
// first, as Browse does.
void HeroSound(CInstance* self, CInstance* other, double kind) {
    Sound(self, other, combat::ReturnCharSound(self, other, {.hero = Get(self, var::skin), .kind = kind}));
}
void DeviceSound(CInstance* self, CInstance* other) {
    Value r;
    settings::PlayNewSound(self, other, r, {.sound = kSoundDevice, .priority = 10, .pitch = -1});
}
void Smoke(CInstance* self, CInstance* other, double slot, double puffless) {
    Value r;
    aiming::SelectSmoke(self, other, r, {.place = slot, .locked = puffless});
}

// The slot's gamepad as the controller assigns it; -1 for a slot number
// outside 0 to 3.
double SlotPad(double slot) {
    // A slot without a gamepad is also told by -1, which is what Keyboard tests before it hands
    // the slot over.
    for (int32_t i = 0; i < 4; ++i)
        if (Eq(slot, i)) return GetGlobal(var::player_gamepad, i);
    return -1;
}
void Vibrate(CInstance* self, CInstance* other, double seconds) {
    Value r;
    settings::GamepadVibrate(self, other, r, {.pad = SlotPad(Get(self, var::player_number)), .seconds = seconds});
}

// A join goes ahead in a tournament, or outside one while fewer than two
// slots are taken.
bool MayJoin(CInstance* self, CInstance* other) {
    // A value of t_on other than 0 or 1 lets no one in. Outside a tournament, one slot taken lets
    // a second player join, and two taken refuse a third.
    const double tournament = GetGlobal(var::t_on);
    if (Eq(tournament, 1)) return true;
    return Eq(tournament, 0) && Lt(aiming::CheckStoryPlayerCount(self, other), 2);
}

// Leaves the device claim to the callers: Keyboard claims the slot before the call, and Gamepad
// first clears a claim left on it. player_ready is not touched either, as each way out of the slot
// sets it to 0.
void Join(CInstance* self, CInstance* other) {
    Set(self, var::active, 1);
    Set(self, var::visible, 1);
    Set(self, var::skin, aiming::SetSkin(self, other));
    Smoke(self, other, Get(self, var::player_number), Get(self, var::locked));
    Sound(self, other, kSoundJoin);
}

// Whether the controller is in the player select (no controller: it is not).
bool Selecting(CInstance* self, CInstance* other) {
    // Has to come first, since the state below is read from the controller instance.
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kMainController))) return false;
    // The controller's state is compared with the row number of a script.
    return Eq(GetOf(kMainController, var::state), game::row::SelectPlayersState);
}

// Handles the keyboard's part for one figure. The keyboard is shared through two globals:
// with_keyboard is the slot it drives, -1 for none, and menu_keyboard_free tells whether it can be
// claimed. The blocks run in order and each reads the state anew. The ready toggle stands before
// the join so that the press that joins does not also make the player ready in the same step.
void Keyboard(CInstance* self, CInstance* other) {
    const double me = Get(self, var::player_number);
    const bool action = Eq(Get(self, var::key_action2), 1) || Eq(Get(self, var::key_action), 1);
    // Ready toggle on the keyboard's own slot, for an unlocked hero.
    if (action && Eq(GetGlobal(var::with_keyboard), me) && Eq(Get(self, var::active), 1) &&
        Eq(Get(self, var::locked), 0)) {
        if (Eq(Get(self, var::player_ready), 0)) {
            Set(self, var::player_ready, 1);
            // Picked up later in the same step by the step script, which starts the jump and
            // clears it.
            Set(self, var::make_jump, 1);
            HeroSound(self, other, kSoundReady);
        } else {
            Set(self, var::player_ready, 0);
            Sound(self, other, kSoundUnready);
        }
    }
    // Join with the free keyboard.
    if (action && Eq(GetGlobal(var::menu_keyboard_free), 1) && Eq(Get(self, var::active), 0) &&
        MayJoin(self, other)) {
        // Claimed before anything else, so a figure whose step comes later finds the keyboard
        // taken and cannot join with it too.
        SetGlobal(var::menu_keyboard_free, 0);
        SetGlobal(var::with_keyboard, me);
        Join(self, other);
    }
    // Leave.
    if (Eq(Get(self, var::key_dismis2), 1) && Eq(GetGlobal(var::with_keyboard), me) && Eq(Get(self, var::active), 1) &&
        Eq(GetGlobal(var::menu_keyboard_free), 0)) {
        // The skin is not reset here; the step script sets it to -1 for any inactive figure.
        Set(self, var::active, 0);
        SetGlobal(var::menu_keyboard_free, 1);
        SetGlobal(var::with_keyboard, -1);
        Set(self, var::visible, 0);
        Smoke(self, other, me, Get(self, var::locked));
        Set(self, var::player_ready, 0);
        Sound(self, other, kSoundLeave);
    }
    // Hand the slot to its gamepad.
    if (Eq(Get(self, var::key_change2), 1) && Eq(GetGlobal(var::with_keyboard), me) && Eq(Get(self, var::active), 1) &&
        Eq(GetGlobal(var::menu_keyboard_free), 0) && Ne(SlotPad(me), -1)) {
        SetGlobal(var::menu_keyboard_free, 1);
        SetGlobal(var::with_keyboard, -1);
        // Needed at once: with the keyboard claim gone, a pad_num of -1 would make the step script
        // throw the figure out later in this same step. It also lets Gamepad run for this figure
        // from now on.
        Set(self, var::pad_num, me);
        Set(self, var::player_ready, 0);
        DeviceSound(self, other);
        Vibrate(self, other, 0.3);
    }
}

// The gamepad's part for one figure, called while pad_num is above -1. One action button means
// ready, join or take over, depending on who drives the slot. The order keeps one press to one
// meaning: the ready toggle is tested before a join or takeover can make its conditions true, and
// after a join the keyboard claim is no longer this slot's, so the takeover is skipped.
void Gamepad(CInstance* self, CInstance* other) {
    const double me = Get(self, var::player_number);
    const bool action = Eq(Get(self, var::key_action0), 1);
    // Ready toggle on a slot the keyboard does not drive.
    if (action && Ne(GetGlobal(var::with_keyboard), me) && Eq(Get(self, var::active), 1) &&
        Eq(Get(self, var::locked), 0)) {
        if (Eq(Get(self, var::player_ready), 0)) {
            Set(self, var::player_ready, 1);
            Set(self, var::make_jump, 1);
            HeroSound(self, other, kSoundReady);
            Vibrate(self, other, 0.2);
        } else {
            Set(self, var::player_ready, 0);
            Sound(self, other, kSoundUnready);
        }
    }
    // Join; a keyboard claim left on this empty slot goes.
    if (action && Eq(Get(self, var::active), 0) && MayJoin(self, other)) {
        if (Eq(GetGlobal(var::with_keyboard), me)) SetGlobal(var::with_keyboard, -1);
        Join(self, other);
    }
    // Take the slot over from the keyboard.
    if (action && Eq(Get(self, var::active), 1) && Eq(GetGlobal(var::menu_keyboard_free), 0) &&
        Eq(GetGlobal(var::with_keyboard), me)) {
        // Both globals change together, so the keyboard can be claimed again at once by an empty
        // slot, or by key_change0 on an active one.
        SetGlobal(var::with_keyboard, -1);
        SetGlobal(var::menu_keyboard_free, 1);
        Set(self, var::player_ready, 0);
        Sound(self, other, kSoundJoin);
        DeviceSound(self, other);
    }
    // Leave; the keyboard's state stays.
    if (Eq(Get(self, var::key_dismis0), 1) && Eq(Get(self, var::active), 1) && Ne(GetGlobal(var::with_keyboard), me)) {
        Set(self, var::active, 0);
        Set(self, var::visible, 0);
        Set(self, var::player_ready, 0);
        Smoke(self, other, me, Get(self, var::locked));
        Sound(self, other, kSoundLeave);
    }
    // Hand the slot to the free keyboard; ready stays.
    if (Eq(Get(self, var::key_change0), 1) && Eq(Get(self, var::active), 1) &&
        Eq(GetGlobal(var::menu_keyboard_free), 1)) {
        // Requires a free keyboard, so it never takes the keyboard from another slot. pad_num
        // stays as it is, which lets the gamepad take the slot back with its action button.
        SetGlobal(var::menu_keyboard_free, 0);
        SetGlobal(var::with_keyboard, me);
        DeviceSound(self, other);
    }
}

// One browse in direction d (1 or -1): the next free hero, skipping custom
// ones in runs of kind 2 and above.
void Browse(CInstance* self, CInstance* other, double d) {
    // In these runs a skin number counts as built in when it is below the controller's count of
    // heroes. With a count of 12, skin 12 is passed over and 11 is kept.
    const bool builtInOnly = Ge(GetGlobal(var::run), 2);
    const double heroes = builtInOnly && Truth(BuiltinReal(self, other, builtin::instance_exists, kMainController))
                              ? GetOf(kMainController, var::collectibles_count, kHeroes)
                              : 0;
    // Every hero number is tried at most once more than there are numbers: a
    // list with no built-in hero left to stop at cannot hold the step.
    const double tries = GetGlobal(var::max_skins) + 2;
    // Counts the tries: with max_skins at 10 the body runs at most 12 times.
    double n = 0;
    do {
        // Stored before the test, because the loop's condition reads skin back from the instance.
        Set(self, var::skin, aiming::NextSkin(self, other, {.step = d}));
        n += 1;
    } while (builtInOnly && !Lt(Get(self, var::skin), heroes) && n < tries);
    const double place = Get(self, var::place);
    // The smoke is drawn as locked only if the hero left and the hero reached both count as locked
    // by these two flags.
    const bool bothLocked = Eq(Get(self, var::locked), 1) && Eq(Get(self, var::locked_old), 1);
    Smoke(self, other, place, bothLocked ? 1 : 0);
    HeroSound(self, other, kSoundSwitch);
    // Back to the idle pace, in case the browse came during a jump, which runs at 0.4.
    Set(self, var::delta_image_speed, 0.1);
}

// Turns held directions into single browses with auto-repeat. switch_menu_item is the gate: 1 lets
// a browse through, a held direction sets it to 0, and either the alarm or letting go opens it
// again. A ready player cannot browse until ready is taken back.
void Browsing(CInstance* self, CInstance* other) {
    if (!Eq(Get(self, var::player_ready), 0)) return;
    // Only the first n entries are read: four axes for the keyboard, two for a gamepad.
    struct Counting {
        double v[4];
        int32_t n;
    } in{};
    if (Eq(GetGlobal(var::with_keyboard), Get(self, var::place))) {
        in = {{Get(self, var::xaxis_key), Get(self, var::xaxis_key2), Get(self, var::yaxis_key),
               Get(self, var::yaxis_key2)},
              4};
    } else {
        in = {{Get(self, var::xaxis), Get(self, var::yaxis), 0, 0}, 2};
    }
    // Any one axis is enough, so right and down can browse alike. Axes of opposite sign set both
    // forward and back, and then both browses run, 1 first and then -1.
    bool forward = false, back = false, moving = false;
    for (int32_t i = 0; i < in.n; ++i) {
        forward = forward || Gt(in.v[i], 0);
        back = back || Lt(in.v[i], 0);
        moving = moving || Ne(in.v[i], 0);
    }
    if (forward && Eq(Get(self, var::switch_menu_item), 1) && Eq(Get(self, var::active), 1)) Browse(self, other, 1);
    if (back && Eq(Get(self, var::switch_menu_item), 1) && Eq(Get(self, var::active), 1)) Browse(self, other, -1);
    // Comes after both browses, since closing the gate earlier would block the second one.
    if (Eq(Get(self, var::switch_menu_item), 1) && moving) {
        Set(self, var::switch_menu_item, 0);
        // The wait before the next repeat: a QfSpeed of 60 gives 21. When it runs out,
        // PlayerMenuAlarm0 opens the gate, and a direction still held browses again.
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.35), 0);
    }
    // Letting go opens the gate without waiting for the alarm, so quick taps can browse faster
    // than holding.
    if (Eq(Get(self, var::switch_menu_item), 0) && !moving) Set(self, var::switch_menu_item, 1);
}

// Adds up the step's time and lets out one flame when the sum reaches the maximum. With a maximum
// of 5 and d at 1, the count goes 1, 2, 3, 4, and the fifth call spawns.
void Fire(CInstance* self, CInstance* other, double d) {
    const double count = Get(self, var::spawn_black_fire_count);
    if (Lt(count + d, Get(self, var::spawn_black_fire_count_max))) {
        Set(self, var::spawn_black_fire_count, count + d);
        return;
    }
    // Starts from 0, not from what was left over: with d at 2 the third call reaches 6 and the
    // extra 1 is dropped.
    Set(self, var::spawn_black_fire_count, 0);
    double base = Get(self, var::y);
    if (Eq(Get(self, var::sprite_index), Get(self, var::jump))) {
        // Rounded because GetEnigmaFirePos matches whole frames: 6.8 becomes 7 and raises the fire
        // by 30, while an unrounded 6.8 would match no frame and give the fallback offset of 3.
        const double frame = BuiltinReal(self, other, builtin::round, Get(self, var::image_index));
        base = aiming::GetEnigmaFirePos(self, other, {.frame_number = frame});
    }
    const double fx = Get(self, var::x) + BuiltinReal(self, other, builtin::irandom_range, -5, 5);
    const double fy = base + BuiltinReal(self, other, builtin::irandom_range, -2, 2);
    Value r;
    // A greater depth is drawn earlier in GameMaker, so the fire appears behind the figure.
    Builtin(self, other, r, builtin::instance_create_depth, fx, fy, Get(self, var::depth) + 1, kEnigmaFire);
}

// The object's events reach their scripts through this, by row number, and ignore the result.
void Run(CInstance* self, CInstance* other, int32_t row) {
    Value r;
    Script(self, other, r, row);
}

}  // namespace player_menu

ScriptValue* tsl_Script_PlayerMenuCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace here = player_menu;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    // Runs before the settings below, so that they have the last word over whatever the parent
    // object sets.
    event_rows::Inherited(self, other);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    Set(self, var::visible, 0);
    frame.Line(3);
    // Made by the scene's generator, which names the slot first; a figure
    // made without one is slot 0.
    CInstance* generator = menuscene::Generator();
    Set(self, var::player_number, generator ? Get(generator, var::player_number) : 0);
    frame.Line(4);
    // -1 means no gamepad. The step script lets Gamepad run only above it, and drops an active
    // figure that has neither a gamepad nor the keyboard.
    Set(self, var::pad_num, -1);
    // Matches no entry of kPlaces, so the step script leaves the figure's position alone until a
    // place from 0 to 3 is set.
    Set(self, var::place, -1);
    Set(self, var::active, 0);
    Set(self, var::skin, -1);
    Set(self, var::player_ready, 0);
    // Makes the first step play the jump once, though the figure is still hidden then.
    Set(self, var::make_jump, 1);
    Set(self, var::locked, 0);
    Set(self, var::locked_old, 0);
    Set(self, var::xaxis, 0);
    Set(self, var::yaxis, 0);
    for (const VariableRefEntry* v : {&var::key_action0, &var::key_back0, &var::key_page_right0, &var::key_page_left0,
                                      &var::key_start0, &var::key_change0})
        Set(self, *v, 0);
    Set(self, var::switch_menu_item, 1);
    frame.Line(5);
    Value r;
    aiming::SwitchSkins(self, other, r, {.ignore_lock = 0});
    Set(self, var::delta_image_speed, 0.1);
    // Read after SwitchSkins, the same order as in the step script.
    Set(self, var::sprite_index, Get(self, var::idle));
    frame.Line(6);
    Set(self, var::spawn_black_fire_count, 0);
    Set(self, var::spawn_black_fire_count_max, 5);
    return result;
}

// One step of a slot figure: input first, then position, hero, animation, the check for a lost
// device and the fire. Later parts rely on what the input handlers changed in the same step, such
// as make_jump, skin and pad_num.
ScriptValue* tsl_Script_PlayerMenu(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace here = player_menu;
    Frame frame(__func__);
    result->SetReal(0);
    Value r;
    frame.Line(1);
    const double d = Dtr();
    // Must run before the handlers below, which read the key and axis variables.
    controller::InputMenu(self, other, r);
    frame.Line(2);
    // Outside the player select, or with the menu locked, input is ignored, but the figure is
    // still placed and animated.
    if (here::Selecting(self, other) && Eq(GetGlobal(var::menu_lock), 0)) {
        frame.Line(3);
        here::Keyboard(self, other);
        frame.Line(7);
        // Tested after Keyboard, which may just have set pad_num by handing the slot over.
        if (Gt(Get(self, var::pad_num), -1)) here::Gamepad(self, other);
        frame.Line(13);
        here::Browsing(self, other);
    }
    frame.Line(14);
    const double place = Get(self, var::place);
    for (int32_t i = 0; i < 4; ++i) {
        if (!Eq(place, i)) continue;
        Set(self, var::x, here::kPlaces[i][0]);
        Set(self, var::y, here::kPlaces[i][1]);
    }
    frame.Line(15);
    // Empties the hero of a figure that has left. It stands before SwitchSkins so that the call
    // already sees the skin as -1.
    if (Eq(Get(self, var::active), 0) && Ne(Get(self, var::skin), -1)) Set(self, var::skin, -1);
    frame.Line(16);
    aiming::SwitchSkins(self, other, r, {.ignore_lock = 0});
    frame.Line(17);
    // A running jump is left alone until PlayerMenuEnd ends it. If jump itself has changed
    // meanwhile, the old sprite no longer matches and the figure goes idle.
    if (Ne(Get(self, var::sprite_index), Get(self, var::jump))) Set(self, var::sprite_index, Get(self, var::idle));
    frame.Line(18);
    // Placed after the idle line so that a new jump wins. Clearing make_jump keeps it to one jump
    // for each request, and image_index 0 starts it from its first frame.
    if (Eq(Get(self, var::make_jump), 1)) {
        Set(self, var::sprite_index, Get(self, var::jump));
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, 0.4);
        Set(self, var::make_jump, 0);
        aiming::JumpSmoke(self, other, r, {.place = place});
    }
    frame.Line(19);
    // An active figure with no gamepad and no keyboard leaves without a sound. Its skin is reset
    // in the next step, as that line has already run in this one.
    if (Eq(Get(self, var::pad_num), -1) && Eq(Get(self, var::active), 1) &&
        Ne(Get(self, var::player_number), GetGlobal(var::with_keyboard))) {
        Set(self, var::active, 0);
        Set(self, var::visible, 0);
        Set(self, var::player_ready, 0);
        here::Smoke(self, other, Get(self, var::player_number), Get(self, var::locked));
    }
    frame.Line(20);
    // Reads visible after the check above, so a figure dropped in this step lets out no more fire.
    if (Eq(Get(self, var::skin), here::kEnigma) && Truth(Get(self, var::visible)) && Eq(Get(self, var::locked), 0))
        here::Fire(self, other, d);
    return result;
}

// Ends the wait that Browsing started, so a direction still held browses once more at the next
// step.
ScriptValue* tsl_Script_PlayerMenuAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    script::Set(self, game::var::switch_menu_item, 1);
    return result;
}

// Runs at the end of an animation and returns a finished jump to the idle sprite at its slower
// pace. The idle animation's own end changes nothing, so it goes on looping.
ScriptValue* tsl_Script_PlayerMenuEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    if (!Eq(Get(self, var::sprite_index), Get(self, var::jump))) return result;
    Set(self, var::sprite_index, Get(self, var::idle));
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0.1);
    return result;
}

void tsl_Object_o_PlayerMenu_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    player_menu::Run(self, other, game::row::PlayerMenuCreate);
}
void tsl_Object_o_PlayerMenu_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    player_menu::Run(self, other, game::row::PlayerMenu);
}
void tsl_Object_o_PlayerMenu_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    player_menu::Run(self, other, game::row::PlayerMenuAlarm0);
}
// Other_7 is GameMaker's animation end event, which is what brings the figure out of its jump.
void tsl_Object_o_PlayerMenu_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    player_menu::Run(self, other, game::row::PlayerMenuEnd);
}
