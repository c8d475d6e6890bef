// The hunting spear's gun and crosshair, the take-button prompt, blinking,
// the level's end and the enigma hero's black-fire trail.
#include "game/GameMediaRefs.h"
#include "game/common/EngineParts.h"
#include "game/player/PlayerParts.h"

namespace player {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kHunting = 4;             // global tournament: the hunting mode
constexpr double kPromptRise = 17;         // the take prompt's height above the player
constexpr double kPromptDepth = 200;       // ... and how far in front of it
constexpr int32_t kBlinkAlarm = 6;         // delta_alarm entry of the next blink toggle
constexpr double kBlinkSeconds = 0.1;
constexpr double kBlinkAlpha = 0.3;
constexpr int32_t kEndTeleportAlarm = 3;   // delta_alarm entry of the end teleport's delay
constexpr double kEndDelayMin = 1, kEndDelayMax = 1.8;  // seconds
constexpr int32_t kEndTeleport = game::object::o_end_teleport;
constexpr double kTeleportDepth = -999;
constexpr double kTeleportImageSpeed = 0.25;
constexpr double kBeamSprite =
    game::sprite::s_end_teleport_beaming;  // the teleport's beam, after its appearing animation
constexpr double kBeamedImageSpeed = 0.1;
constexpr double kEnigma = 8;              // skin of the hero with the black fire
constexpr int32_t kEnigmaFire = game::object::o_enigma_fire;

int32_t Id(CInstance* self, const VariableRefEntry& v) { return Real_ToInt32(script::Get(self, v)); }

// In the hunting mode a player in its move state shows its gun and
// crosshair only while it holds the spear.
void HuntingSpear(CInstance* self) {
    using namespace script;
    if (!Eq(GetGlobal(var::tournament), kHunting) || !Eq(GetGlobal(var::t_on), 1) ||
        !Eq(Get(self, var::state), game::row::PlayerMoveState))
        return;
    const double shown = Eq(Get(self, var::got_spear), 0) ? 0 : 1;
    SetOf(Id(self, var::player_gun), var::visible, shown);
    SetOf(Id(self, var::crosshair), var::visible, shown);
}

// The prompt rides above the player, its text on it; a level whose doors
// take no one keeps it hidden whatever showed it.
void TakePrompt(CInstance* self) {
    using namespace script;
    const int32_t button = Id(self, var::take_button);
    SetOf(button, var::x, Get(self, var::x));
    SetOf(button, var::y, Get(self, var::y) - kPromptRise);
    SetOf(button, var::depth, Get(self, var::depth) - kPromptDepth);
    const int32_t text = Id(self, var::take_button_text);
    SetOf(text, var::x, Get(self, var::x));
    SetOf(text, var::y, GetOf(button, var::y));
    SetOf(text, var::depth, GetOf(button, var::depth) + 1);
    if (Eq(GetGlobal(var::door_no_entry), 1) && Eq(GetOf(button, var::visible), 1)) SetOf(button, var::visible, 0);
}

void ShowAlpha(CInstance* self, double alpha) {
    using namespace script;
    Set(self, var::player_alpha, alpha);
    Set(self, var::image_alpha, alpha);
    SetOf(Id(self, var::player_gun), var::image_alpha, alpha);
    SetOf(Id(self, var::gun_tip), var::image_alpha, alpha);
}

// While the player blinks its alpha toggles each time alarm 6 has raised
// player_set_blink again; once it stops, the alpha goes back to 1 once.
void Blink(CInstance* self) {
    using namespace script;
    const double alpha = Get(self, var::player_alpha);
    if (Eq(Get(self, var::player_blink), 1)) {
        if (!Eq(Get(self, var::player_set_blink), 1)) return;
        Set(self, var::player_set_blink, 0);
        Set(self, var::delta_alarm, GetGlobal(var::qf_speed) * kBlinkSeconds, kBlinkAlarm);
        ShowAlpha(self, Eq(alpha, 1) ? kBlinkAlpha : 1);
    } else if (!Eq(alpha, 1)) {
        ShowAlpha(self, 1);
    }
}

// A finished tournament level takes each player out through its own end
// teleport after a delay of 1 to 1.8 s; while the teleport beams, the
// player and what it carries are hidden and it stands frozen, for good.
void TournamentEnd(CInstance* self, CInstance* other) {
    using namespace script;
    if (Eq(Get(self, var::start_ending), 0)) {
        Set(self, var::start_ending, 1);
        const double delay = BuiltinReal(self, other, builtin::random_range, kEndDelayMin, kEndDelayMax);
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, GetGlobal(var::qf_speed) * delay),
            kEndTeleportAlarm);
    }
    if (Eq(Get(self, var::teleport_appear), 1)) {
        Set(self, var::teleport_appear, 0);
        const double teleport = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                            Get(self, var::y), kTeleportDepth, kEndTeleport);
        Set(self, var::teleport, teleport);
        SetOf(Real_ToInt32(teleport), var::depth, -Get(self, var::y) - 8);
        SetOf(Real_ToInt32(teleport), var::delta_image_speed, kTeleportImageSpeed);
    }
    const int32_t teleport = Id(self, var::teleport);
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, teleport))) return;
    SetOf(teleport, var::x, Get(self, var::x));
    SetOf(teleport, var::y, Get(self, var::y));
    if (!Eq(GetOf(teleport, var::sprite_index), kBeamSprite)) return;
    Set(self, var::visible, 0);
    for (const VariableRefEntry* carried : {&var::player_gun, &var::gun_tip, &var::player_shadow, &var::crosshair})
        SetOf(Id(self, *carried), var::visible, 0);
    Set(self, var::player_freeze, 1);
    SetGlobal(var::hide_ingame_ui, 1);
    Set(self, var::delta_image_speed, kBeamedImageSpeed);
    Set(self, var::sprite_index, Get(self, var::idle));
    Set(self, var::image_xscale, 1);
    if (Eq(Get(self, var::skin), kEnigma)) Set(self, var::spawn_black_fire, 0);
}

}  // namespace

void SpearPromptBlink(CInstance* self, CInstance*, const StepLocals&) {
    HuntingSpear(self);
    TakePrompt(self);
    Blink(self);
}

void LevelEnd(CInstance* self, CInstance* other, const StepLocals&) {
    using namespace script;
    if (Eq(GetGlobal(var::t_on), 1))
        TournamentEnd(self, other);
    else
        SetGlobal(var::hide_ingame_ui, 1);
}

// A fire particle every spawn_black_fire_count_max units of time, a little
// off the player's feet and just behind it.
void BlackFireTrail(CInstance* self, CInstance* other, const StepLocals& s) {
    using namespace script;
    const double count = Get(self, var::spawn_black_fire_count);
    if (Lt(count + s.dtr, Get(self, var::spawn_black_fire_count_max))) {
        Set(self, var::spawn_black_fire_count, count + s.dtr);
        return;
    }
    Set(self, var::spawn_black_fire_count, 0);
    const double x = Get(self, var::x) + BuiltinReal(self, other, builtin::irandom_range, -5, 5);
    const double y = Get(self, var::y) + BuiltinReal(self, other, builtin::irandom_range, -2, 2);
    Value r;
    Builtin(self, other, r, builtin::instance_create_depth, x, y, Get(self, var::depth) + 1, kEnigmaFire);
}

}  // namespace player
