// The boss's life bar at the bottom of the GUI: the frame, the life line
// scaled to the life left, the name over a dark-red shadow and one skull per
// boss level after it, name and skulls centred together. The boss moves the
// whole bar by its life_bar_y and hides it with life_bar_invisible.
#include "game/GameMediaRefs.h"
#include "game/common/EngineParts.h"
#include "game/hud/HudParts.h"

namespace hud {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kBoss = game::object::o_Boss;  // its first instance is the bar's boss
constexpr double kLevelSkull = game::sprite::s_boss_bar_level_skull;
constexpr double kSkullStep = 6;
constexpr double kCentre = 1;
constexpr double kWhite = 0xFFFFFF;
constexpr double kNameShadow = 108 | (21 << 8) | (55 << 16);  // make_colour_rgb(108, 21, 55)

}  // namespace

// The caller has seen that the loading screen is down and a boss exists.
void BossBar(CInstance* self, CInstance* other) {
    using namespace script;
    CInstance* boss = InstanceHash::Find(Real_ToInt32(BuiltinReal(self, other, builtin::instance_find, kBoss, 0)));
    if (!boss) return;
    // A boss whose creation has not set its bar up yet has none to show.
    Value r, name, hidden;
    if (!Read(boss, var::life_bar_invisible.slot, *hidden) || !IsNumber(*hidden) ||
        Ne(ScriptValue_ToReal(*hidden), 0))
        return;
    const double y = Get(boss, var::life_bar_y);
    Builtin(self, other, r, builtin::draw_sprite, Get(self, var::boss_life_bar_sprite), 0, 151, 251 + y);
    Builtin(self, other, r, builtin::draw_sprite_ext, Get(self, var::boss_life_line_sprite), 0, 153, 253 + y,
            Get(boss, var::boss_life_bar), 1, 0, kWhite, 1);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_x6y5));
    Read(boss, var::show_name2.slot, *name);
    const double nameWidth = BuiltinReal(self, other, builtin::string_width, name);
    // The skull row is odd in width, so its half always rounds to even.
    const double skulls = (Get(boss, var::boss_level) + 1) * kSkullStep + 3;
    const double nameX = 240 - BuiltinReal(self, other, builtin::round, skulls * 0.5);
    const double firstSkull = nameX + BuiltinReal(self, other, builtin::round, nameWidth * 0.5) + 5;
    Call(self, other, builtin::draw_set_halign, kCentre);
    Call(self, other, builtin::draw_set_colour, kNameShadow);
    Builtin(self, other, r, builtin::draw_text, nameX, Get(self, var::boss_life_bar_text_shadow_y) + y, name);
    Call(self, other, builtin::draw_set_colour, kWhite);
    Builtin(self, other, r, builtin::draw_text, nameX, Get(self, var::boss_life_bar_text_y) + y, name);
    const double skullY = Get(self, var::boss_life_bar_skull_y);
    // Up to the level, read again for each skull; a level that is no number draws none.
    for (int32_t i = 0;; ++i) {
        const double level = Get(boss, var::boss_level);
        if (!(Lt(i, level) || Eq(i, level))) break;
        Builtin(self, other, r, builtin::draw_sprite, kLevelSkull, 0, firstSkull + kSkullStep * i,
                skullY + Get(boss, var::life_bar_y));
    }
}

}  // namespace hud
