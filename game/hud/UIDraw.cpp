// The controller's GUI draw: the starting draw state, then every block of
// the GUI under its own condition, in a fixed order, a later block over an
// earlier one. The blocks' contents are in their own files; the draw keeps
// no state of its own and restores no draw setting.
#include "game/hud/HudParts.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr double kFirstLoadState = game::row::FirstLoadState;
constexpr double kSwitchConsole = 21;  // os_type of the console without a version text
constexpr double kLeft = 0, kCentre = 1, kRight = 2, kTop = 0, kMiddle = 1, kBottom = 2;
constexpr double kWhite = 0xFFFFFF;

bool Exists(CInstance* self, CInstance* other, int32_t object) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, object));
}

}  // namespace

ScriptValue* tsl_Script_UIDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using hud::Call;
    using hud::HudLine;
    Frame frame(__func__);
    result->SetReal(0.0);
    HudLine(4);
    Call(self, other, builtin::draw_set_font, 0);
    HudLine(5);
    Call(self, other, builtin::draw_set_colour, BuiltinReal(self, other, builtin::make_colour_rgb, 237, 228, 249));
    HudLine(6);
    Call(self, other, builtin::draw_set_valign, kTop);
    HudLine(7);
    Call(self, other, builtin::draw_set_halign, kCentre);

    // 1: the level's HUD, only while a level is built and the HUD is shown.
    HudLine(9);
    if (Exists(self, other, kLevelGenerator) && Eq(GetGlobal(var::hide_ingame_ui), 0)) {
        HudLine(10);
        hud::PlayerPanels(self, other);
        HudLine(75);
        if (Eq(GetGlobal(var::t_on), 0)) {
            hud::StatusBar(self, other);
            HudLine(287);
            if (Eq(GetGlobal(var::run), 2)) hud::DailyStrip(self, other);
        }
        HudLine(307);
        if (Eq(GetGlobal(var::t_on), 0) && Gt(GetGlobal(var::countdown_time), 0)) hud::LevelTitle(self, other);
        HudLine(382);
        Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
        HudLine(383);
        Call(self, other, builtin::draw_set_halign, kCentre);
        HudLine(386);
        if (Eq(GetGlobal(var::t_on), 1) && Gt(GetGlobal(var::countdown_time), 0)) hud::RoundIntro(self, other);
        HudLine(483);
        Call(self, other, builtin::draw_set_valign, kTop);
        HudLine(484);
        if (Eq(Get(self, var::loading), 0) && Exists(self, other, kBoss)) hud::BossBar(self, other);
        HudLine(510);
        Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
        HudLine(511);
        Call(self, other, builtin::draw_set_halign, kCentre);
        HudLine(512);
        Call(self, other, builtin::draw_set_valign, kBottom);
        HudLine(514);
        if (Eq(GetGlobal(var::t_on), 0) && Eq(GetGlobal(var::paused), 0)) hud::ItemDescriptions(self, other);
    }
    // 2-4: the daily board, the result screens, the level end's hints.
    HudLine(630);
    if (Eq(Get(self, var::daily_score_show), 1)) hud::DailyBoard(self, other);
    HudLine(681);
    if (Eq(GetGlobal(var::show_scores), 1)) hud::Results(self, other);
    HudLine(989);
    if (Eq(GetGlobal(var::levelend), 1) && Eq(GetGlobal(var::show_unlocks), 1) && Eq(GetGlobal(var::paused), 0))
        hud::LevelEndHints(self, other);
    // 5, 6: the menus' hint rows.
    HudLine(1039);
    Call(self, other, builtin::draw_set_halign, kLeft);
    HudLine(1040);
    Call(self, other, builtin::draw_set_valign, kMiddle);
    HudLine(1041);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    HudLine(1043);
    if (Exists(self, other, kMainMenuGenerator) && Eq(Get(self, var::mm_popup_mode), 0)) hud::MenuHints(self, other);
    // 7: the popup and pause panel.
    HudLine(1161);
    if (Eq(GetGlobal(var::paused), 1) ||
        (Exists(self, other, kMainMenuGenerator) && Eq(Get(self, var::mm_popup_mode), 1)))
        hud::HudPopup(self, other);
    // 8, 9: the settings the corner texts start from, then the version.
    HudLine(2064);
    Call(self, other, builtin::draw_set_colour, kWhite);
    HudLine(2065);
    Call(self, other, builtin::draw_set_halign, kRight);
    HudLine(2066);
    Call(self, other, builtin::draw_set_valign, kTop);
    HudLine(2067);
    Call(self, other, builtin::draw_set_font, 0);
    HudLine(2071);
    if (Exists(self, other, kMainMenuGenerator) && Ne(Get(self, var::os_type), kSwitchConsole))
        hud::VersionText(self, other);
    // 10-13: the fade, the first load inside it, the loading screen.
    HudLine(2078);
    Call(self, other, builtin::draw_set_halign, kLeft);
    HudLine(2079);
    if (Eq(Get(self, var::start_black), 1)) {
        hud::BlackFade(self, other);
        // The first load's line shows only on the fade.
        HudLine(2083);
        if (Eq(Get(self, var::state), kFirstLoadState)) hud::FirstLoadScreen(self, other);
    }
    HudLine(2093);
    if (Eq(Get(self, var::loading), 1)) hud::LoadingScreen(self, other);
    // 14: the debug overlay, over everything.
    HudLine(2153);
    if (Eq(GetGlobal(var::dev_ui), 1)) hud::DebugOverlay(self, other);
    return result;
}
