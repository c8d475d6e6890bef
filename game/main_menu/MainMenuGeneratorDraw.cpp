// The main menu's drawing: each tablet (the stone sign, the credits window,
// the sign's shadow, the four player stones) is painted into a surface of its
// own, so that its contents are clipped to it and can be masked, and the
// surface is then drawn into the room. The sign's contents and the player
// stones live in files of their own.
#include "game/GameMediaRefs.h"
#include "game/MainMenuCalls.h"
#include "game/main_menu/MainMenuDrawParts.h"

namespace main_menu_draw {

// The game's sources are compiled in batches: this file's names stay in a namespace of its own.
namespace tablets {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kWhite = 16777215;
constexpr double kNormalBlend = 0, kSubtract = 3, kZero = 1, kSourceAlpha = 5;
constexpr double kSignSprite = game::sprite::s_main_menu_generator_draw_sign,
                 kCreditsMask = game::sprite::s_main_menu_generator_draw_credits_mask,
                 kShadowSprite = game::sprite::s_main_menu_generator_draw_shadow,
                 kShadowMask = game::sprite::s_main_menu_generator_draw_shadow_mask;
constexpr double kTabletWidth = 125, kSignHeight = 124, kCreditsHeight = 83, kShadowHeight = 62;
constexpr double kTabletX = 209, kSignY = 330, kCreditsY = 350, kShadowY = 477;
constexpr double kStoneWidth = 71, kStoneHeight = 53;
constexpr int32_t kSlots = 4;
constexpr double kCreditsPage = 5;
// Where a player stone hangs, by its player's number.
constexpr double kStoneX[kSlots] = {91, 184, 294, 384};
constexpr double kStoneY[kSlots] = {672, 613, 613, 672};

// A tablet's surface, made on demand: when it exists it becomes the draw
// target (cleared unless the tablet paints over its last frame) and its id is
// returned; otherwise it is made, cleared and left, and the tablet is shown
// from the next frame on (this also brings back a surface the device lost).
bool BeginTablet(CInstance* self, CInstance* other, const VariableRefEntry& v, int32_t element, double width,
                 double height, bool clear, int32_t line, double* surface) {
    using namespace script;
    Line(line);
    *surface = Get(self, v, element);
    if (Truth(BuiltinReal(self, other, builtin::surface_exists, *surface))) {
        Call(self, other, builtin::surface_set_target, *surface);
        if (clear) Call(self, other, builtin::draw_clear_alpha, kWhite, 0);
        return true;
    }
    Line(line + 1);
    *surface = BuiltinReal(self, other, builtin::surface_create, width, height);
    Set(self, v, *surface, element);
    Call(self, other, builtin::surface_set_target, *surface);
    Call(self, other, builtin::draw_clear_alpha, kWhite, 0);
    Call(self, other, builtin::surface_reset_target);
    return false;
}

void EndTablet(CInstance* self, CInstance* other, double surface, double x, double y) {
    Call(self, other, builtin::surface_reset_target);
    Call(self, other, builtin::draw_surface, surface, x, y);
}

void Sign(CInstance* self, CInstance* other) {
    using namespace script;
    double surface;
    if (!BeginTablet(self, other, var::menu_stone_surf, NoArrayIndex, kTabletWidth, kSignHeight, true, 1, &surface))
        return;
    Line(3);
    Call(self, other, builtin::draw_sprite, kSignSprite, 0, 0, GetGlobal(var::stone_down));
    Line(4);
    Call(self, other, builtin::draw_set_halign, kCentre);
    Call(self, other, builtin::draw_set_valign, kMiddle);
    Line(5);
    SignContents(self, other);
    Line(6);
    EndTablet(self, other, surface, kTabletX, kSignY);
}

void CreditsWindow(CInstance* self, CInstance* other) {
    using namespace script;
    double surface;
    if (!BeginTablet(self, other, var::menu_credits_surf, NoArrayIndex, kTabletWidth, kCreditsHeight, true, 10,
                     &surface))
        return;
    Line(12);
    Call(self, other, builtin::draw_set_halign, kCentre);
    Call(self, other, builtin::draw_set_valign, kTop);
    Line(13);
    if (Eq(Get(self, var::menu_tournament), 0) && Eq(GetGlobal(var::menu_content), kCreditsPage) &&
        Eq(GetGlobal(var::menu_lock), 0)) {
        Value r;
        main_menu::CreditsText(self, other, r, {.section = GetGlobal(var::credits_move_number), .measure = 0});
        // The mask fades the lines out at the window's edges.
        Line(14);
        Call(self, other, builtin::gpu_set_blendmode, kSubtract);
        Call(self, other, builtin::draw_sprite, kCreditsMask, 0, 0, 0);
        Call(self, other, builtin::gpu_set_blendmode, kNormalBlend);
    }
    Line(15);
    EndTablet(self, other, surface, kTabletX, kCreditsY);
}

void Shadow(CInstance* self, CInstance* other) {
    using namespace script;
    double surface;
    // Not cleared: the shadow is drawn over its last frame and the mask then
    // scales the whole surface by its alpha.
    if (!BeginTablet(self, other, var::menu_stone_sdw_surf, NoArrayIndex, kTabletWidth, kShadowHeight, false, 20,
                     &surface))
        return;
    Line(22);
    Call(self, other, builtin::draw_sprite, kShadowSprite, 0, 0, 0);
    Line(23);
    Call(self, other, builtin::gpu_set_blendmode_ext, kZero, kSourceAlpha);
    Line(24);
    Call(self, other, builtin::draw_sprite, kShadowMask, 0, 0, -GetGlobal(var::stone_shadow_down));
    Line(25);
    Call(self, other, builtin::gpu_set_blendmode, kNormalBlend);
    EndTablet(self, other, surface, kTabletX, kShadowY);
}

void PlayerStones(CInstance* self, CInstance* other) {
    using namespace script;
    Line(30);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    for (int32_t i = 0; i < kSlots; ++i) {
        double surface;
        if (!BeginTablet(self, other, var::menu_p_stone, i, kStoneWidth, kStoneHeight, true, 31, &surface)) continue;
        const double number = PlayerStone(self, other, i);
        Line(40);
        Call(self, other, builtin::surface_reset_target);
        // A stone whose player has no number of a slot is painted but not shown.
        for (int32_t n = 0; n < kSlots; ++n) {
            if (Eq(number, n)) {
                Call(self, other, builtin::draw_surface, surface, kStoneX[n], kStoneY[n]);
                break;
            }
        }
    }
}

}  // namespace tablets

}  // namespace main_menu_draw

ScriptValue* tsl_Script_MainMenuGeneratorDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0);
    main_menu_draw::tablets::Sign(self, other);
    main_menu_draw::tablets::CreditsWindow(self, other);
    main_menu_draw::tablets::Shadow(self, other);
    main_menu_draw::tablets::PlayerStones(self, other);
    return result;
}
