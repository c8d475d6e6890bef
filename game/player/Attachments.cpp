// A player's pad, aim assist and first aim, and the objects that follow it:
// the button prompt and its text, the marker, the shadow and the crosshair.
#include <cstdint>

#include "game/AimingCalls.h"
#include "game/GameMediaRefs.h"
#include "game/player/PlayerParts.h"

namespace player {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kIngameButton = game::object::o_ingame_button;
constexpr int32_t kIngameButtonText = game::object::o_ingame_button_text;
constexpr int32_t kPlayerMarker = game::object::o_player_marker;
constexpr int32_t kShadowPlayer = game::object::o_shadow_player;
constexpr double kPadPrompt = game::sprite::s_attachments_pad_prompt;  // the pad's take-button picture
constexpr double kShadowSprite = game::sprite::s_attachments_shadow;
constexpr double kCrosshairDepth = -15000, kMarkerDepth = -1000;
constexpr double kCrosshairDistance = 50;

// Each player's colour: red, blue, green, yellow.
constexpr double kCrosshairObjects[4] = {game::object::o_crosshair_red, game::object::o_crosshair_blue,
                                         game::object::o_crosshair_green, game::object::o_crosshair_yellow};
constexpr double kMarkerSprites[4] = {game::sprite::s_attachments_marker_1, game::sprite::s_attachments_marker_2,
                                      game::sprite::s_attachments_marker_3, game::sprite::s_attachments_marker_4};

// The player's number as an index of the per-player tables, or -1 outside them.
int32_t Slot(CInstance* self) {
    const double n = script::Get(self, var::player_number);
    for (int32_t k = 0; k < 4; ++k)
        if (script::Eq(n, k)) return k;
    return -1;
}

double Number(CInstance* self) { return script::Get(self, var::player_number); }

// Writes a variable of the instance that the player's field names. A field
// that no section has set yet names nothing, so nothing is written (read as
// a number it would name object 0 and write all of its instances).
void SetOnAttached(CInstance* self, const VariableRefEntry& field, const VariableRefEntry& v, double value) {
    script::Value id;
    if (!script::Read(self, field.slot, *id) || !script::IsNumber(*id)) return;
    script::SetOf(static_cast<int32_t>(id.Real()), v, value);
}

}  // namespace

void CreatePad(CInstance* self, CInstance*, CreateLocals&) {
    using namespace script;
    // The pad of the run's first level stays the player's for the run.
    const auto pn = static_cast<int32_t>(Number(self));
    const double old = GetGlobal(var::old_player_pad, pn);
    if (Ne(old, -1)) {
        Set(self, var::player_pad, old);
        return;
    }
    Set(self, var::player_pad, GetGlobal(var::set_player_pad, pn));
    SetGlobal(var::old_player_pad, Get(self, var::player_pad), pn);
}

void CreateAutoaim(CInstance* self, CInstance*, CreateLocals&) {
    using namespace script;
    Set(self, var::autoaim, GetGlobal(var::autoaim, static_cast<int32_t>(Number(self))));
    Set(self, var::autoaim_10_active, 1);
}

void CreateFireDir(CInstance* self, CInstance* other, CreateLocals&) {
    using namespace script;
    // Aim keys alone start the aim straight left; anyone else anywhere.
    if (Eq(GetGlobal(var::with_keyboard), Number(self)) && Eq(GetGlobal(var::no_mouse), 1))
        Set(self, var::fire_dir, 180);
    else
        Set(self, var::fire_dir, BuiltinReal(self, other, builtin::irandom, 359));
    Set(self, var::fire_new_dir, Get(self, var::fire_dir));
}

void CreateAttachments(CInstance* self, CInstance* other, CreateLocals&) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double button = script::BuiltinReal(self, other, builtin::instance_create_depth, x, y - 18, 0, kIngameButton);
    Set(self, var::take_button, button);
    const auto b = static_cast<int32_t>(button);
    SetOf(b, var::visible, 0);
    SetOf(b, var::delta_image_speed, 0.07);
    // The keyboard player sees the key it has bound to the action.
    const double prompt =
        Eq(GetGlobal(var::with_keyboard), Number(self)) ? aiming::SetInteractButtonSprite(self, other) : kPadPrompt;
    SetOf(b, var::sprite_index, prompt);
    const double text = script::BuiltinReal(self, other, builtin::instance_create_depth, GetOf(b, var::x),
                                            GetOf(b, var::y), 0, kIngameButtonText);
    Set(self, var::take_button_text, text);
    SetOf(static_cast<int32_t>(text), var::visible, 0);
    Set(self, var::show_gun_description, 0);

    const double marker =
        script::BuiltinReal(self, other, builtin::instance_create_depth, x, y - 18, kMarkerDepth, kPlayerMarker);
    Set(self, var::player_marker, marker);
    const int32_t slot = Slot(self);
    if (slot >= 0) SetOf(static_cast<int32_t>(marker), var::sprite_index, kMarkerSprites[slot]);
    const double shadow = script::BuiltinReal(self, other, builtin::instance_create_depth,
                                              x + Get(self, var::image_xscale), y + 7, 0, kShadowPlayer);
    Set(self, var::player_shadow, shadow);
    SetOf(static_cast<int32_t>(shadow), var::sprite_index, kShadowSprite);
}

void CreateCrosshair(CInstance* self, CInstance* other, CreateLocals&) {
    using namespace script;
    // A number outside the four players has no colour, so no crosshair.
    const int32_t slot = Slot(self);
    if (slot < 0) {
        Set(self, var::crosshair, -4);
        return;
    }
    Set(self, var::crosshair_obj, kCrosshairObjects[slot]);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double crosshair = script::BuiltinReal(self, other, builtin::instance_create_depth, x, y, kCrosshairDepth,
                                                 kCrosshairObjects[slot]);
    Set(self, var::crosshair, crosshair);
    const auto cross = static_cast<int32_t>(crosshair);
    if (Eq(GetGlobal(var::with_mouse), Number(self)) || Eq(GetGlobal(var::no_mouse), 0)) {
        SetOf(cross, var::x, Get(self, var::mouse_x));
        SetOf(cross, var::y, Get(self, var::mouse_y));
        return;
    }
    const double dir = Get(self, var::crosshair_dir);
    SetOf(cross, var::x, x + BuiltinReal(self, other, builtin::lengthdir_x, kCrosshairDistance, dir));
    SetOf(cross, var::y, y + BuiltinReal(self, other, builtin::lengthdir_y, kCrosshairDistance, dir));
}

void HideInStory(CInstance* self, CInstance*, CreateLocals&) {
    using namespace script;
    Set(self, var::visible, 0);
    for (const VariableRefEntry* field :
         {&var::player_gun, &var::player_shadow, &var::crosshair, &var::player_marker, &var::gun_tip})
        SetOnAttached(self, *field, var::visible, 0);
    Set(self, var::delta_image_speed, 0.1);
}

void CreateMouseCrosshair(CInstance* self, CInstance*, CreateLocals&) {
    using namespace script;
    // Every other crosshair is out of the way until the Step places it.
    if (Eq(GetGlobal(var::with_keyboard), Number(self)) && Eq(GetGlobal(var::no_mouse), 0) &&
        Gt(Get(self, var::player_lives), 0)) {
        SetOnAttached(self, var::crosshair, var::visible, 1);
        return;
    }
    SetOnAttached(self, var::crosshair, var::x, 0);
    SetOnAttached(self, var::crosshair, var::y, 0);
}

}  // namespace player
