// The status bar's gun and ability widgets of one column: the held gun's
// outline, shaded while it reloads, with the special charge's two bars; the
// ability icon, its ready flash under it, greyed with its time while the
// ability is not available.
#include "game/hud/StatusBarPen.h"

namespace hud::bar {

constexpr double kChargeFrame = 3444;
constexpr double kRefillColour = Rgb(110, 110, 110), kChargeColour = Rgb(255, 196, 37);
constexpr double kFlashShader = 1;
constexpr double kTimeAlpha = 0.65;

}  // namespace hud::bar

namespace hud {

void StatusBarGun(CInstance* self, CInstance* other, CInstance* p, double gunX, double chargeX, int32_t line) {
    using namespace script;
    using namespace bar;
    Pen pen(self, other);
    HudLine(line);
    Value held;
    Read(p, var::player_gun.slot, *held);
    // A player between guns shows none, but still its charge.
    if (CInstance* gun = LiveInstance(held.Get())) {
        const double outline = Get(gun, var::outline);
        pen.Sprite(line, outline, 0, gunX, 11);
        // No shade while paused or once the player is down; held fire shades even a ready gun.
        HudLine(line + 1);
        if ((Eq(Get(gun, var::cooldown_end), 0) || Eq(Get(p, var::key_fire), 1)) && Eq(GetGlobal(var::paused), 0) &&
            Gt(Get(p, var::player_lives), 0))
            pen.Call(line + 2, builtin::draw_sprite_ext, outline, 0, gunX, 11, 1, 1, 0, kGrey,
                     Get(p, var::gun_reload_time));
    }
    HudLine(line + 4);
    if (!Gt(Get(p, var::gun_special), 0)) return;
    pen.Sprite(line + 5, kChargeFrame, 0, chargeX, 1);
    // Both bars grow up from y 17; a full one reaches y 3. The charge lies over its refill.
    const double barX = chargeX + 2;
    const double refill = 16 - 13 * Get(p, var::gun_active_bar_refill);
    pen.Call(line + 6, builtin::draw_rectangle_colour, barX, 17, barX + 1, refill, kRefillColour, kRefillColour,
             kRefillColour, kRefillColour, 0);
    const double charge = 16 - 13 * Get(p, var::gun_active_bar);
    pen.Call(line + 7, builtin::draw_rectangle_colour, barX, 17, barX + 1, charge, kChargeColour, kChargeColour,
             kChargeColour, kChargeColour, 0);
}

void StatusBarAbility(CInstance* self, CInstance* other, CInstance* p, double x, bool alignTime, int32_t line) {
    using namespace script;
    using namespace bar;
    Pen pen(self, other);
    HudLine(line);
    const double sprite = Get(p, var::ability_sprite);
    // The flash and the icon are tested apart: a ready flash may lie under a greyed icon.
    if (Eq(Get(p, var::ab_ready), 1)) {
        const double scale = Get(p, var::ab_icon_scale);
        pen.Call(line + 1, builtin::shader_set, kFlashShader);
        pen.Call(line + 2, builtin::draw_sprite_ext, sprite, 0, x, 29, scale, scale, 0, kWhite,
                 Get(p, var::ab_icon_alpha));
        pen.Call(line + 3, builtin::shader_reset);
    }
    HudLine(line + 5);
    if (Eq(Get(p, var::ability_available), 1)) {
        pen.Sprite(line + 6, sprite, 0, x, 29);
        return;
    }
    pen.Call(line + 8, builtin::draw_sprite_ext, sprite, 0, x, 29, 1, 1, 0, kGrey, 1);
    if (alignTime) {
        pen.Call(line + 9, builtin::draw_set_halign, kCentre);
        pen.Call(line + 10, builtin::draw_set_valign, kMiddle);
    }
    pen.Call(line + 11, builtin::draw_set_alpha, kTimeAlpha);
    // The time as the player's step left it, a text or a number.
    Value time;
    Read(p, var::ability_time.slot, *time);
    pen.Call(line + 12, builtin::draw_text, x, 28, time);
    pen.Call(line + 13, builtin::draw_set_alpha, 1);
}

}  // namespace hud
