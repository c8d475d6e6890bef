// The pause page's run banner (seed, level, time, and the loop once the areas
// repeat) and the gun cards of the first two players at the screen's edges,
// shown only while the menu takes input. The cards stand still while the
// panel slides; the banner moves with it.
#include <initializer_list>

#include "game/GameMediaRefs.h"
#include "game/common/EngineParts.h"
#include "game/common/GameText.h"
#include "game/hud/HudParts.h"

namespace hud {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kWhite = 0xFFFFFF;
constexpr double kCentre = 1, kMiddle = 1;
constexpr double kCardFont = 0;  // the game's first font
constexpr double kCard = game::sprite::s_pause_banner_card;

// A card's pieces, for the left card; the right one stands 386 further right
// and its values 387 further right and a pixel higher.
struct Stat {
    const VariableRefEntry* value;
    game::SpriteIndex icon;
    double iconX, iconY;  // the icons are not in their rows' order
    double valueY;
};
const Stat kStats[5] = {{&var::pause_weapon_bullets, game::sprite::s_pause_banner_stats_icon_1, 30, 113, 117},
                        {&var::pause_weapon_damage, game::sprite::s_pause_banner_stats_icon_2, 29, 123, 129},
                        {&var::pause_weapon_reload, game::sprite::s_pause_banner_stats_icon_3, 28, 136, 141},
                        {&var::pause_weapon_distance, game::sprite::s_pause_banner_stats_icon_4, 29, 150, 153},
                        {&var::pause_weapon_speed, game::sprite::s_pause_banner_stats_icon_5, 33, 160, 165}};
constexpr double kCardX = 14, kCardY = 86, kGunX = 47, kGunY = 100, kValueX = 59;
constexpr double kRightShift = 386;
constexpr double kPlayerObject = game::object::o_Player;

// A built-in whose result is not used: a draw or a draw setting.

}  // namespace

// Whether `id` names a live instance: an object index (the 0 of a slot no
// level has filled yet) names none here.
bool PauseLiveId(CInstance* self, CInstance* other, double id) {
    using namespace script;
    return Ge(id, kFirstInstanceId) && Truth(BuiltinReal(self, other, builtin::instance_exists, id));
}

double PauseId(CInstance* self, const VariableRefEntry& v, int32_t element) {
    script::Value value;
    if (!script::Read(self, v.slot, *value, element) || !script::IsNumber(*value)) return -1;
    return value.Real();
}

bool PausePlayer(CInstance* self, CInstance* other, double id) {
    return PauseLiveId(self, other, id) && script::Eq(script::GetOf(int32_t(id), var::object_index), kPlayerObject);
}

namespace {

// Card e (0 left, 1 right) of the e-th joined player. A slot that names no
// live player (the pause may open before the level fills it) shows no gun.
void Card(CInstance* self, CInstance* other, int32_t e) {
    using namespace script;
    const double shift = kRightShift * e;
    Call(self, other, builtin::draw_sprite, kCard, 0, kCardX + shift, kCardY);
    const double player = Get(self, var::story_ui_text, e);
    if (PausePlayer(self, other, player)) {
        const double gun = GetOf(int32_t(player), var::player_gun);
        if (PauseLiveId(self, other, gun))
            Call(self, other, builtin::draw_sprite, GetOf(int32_t(gun), var::outline), 0, kGunX + shift, kGunY);
    }
    for (const Stat& s : kStats) Call(self, other, builtin::draw_sprite, s.icon, 0, s.iconX + shift, s.iconY);
    Value value;
    for (const Stat& s : kStats) {
        Read(self, s.value->slot, *value, e);
        Call(self, other, builtin::draw_text, kValueX + (shift + e), s.valueY - e, value);
    }
}

}  // namespace

void PauseBanner(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::popup_stone_x), y = Get(self, var::popup_stone_y_current);
    const double plate = Get(self, var::inventory_banner_sprite), plateY = y + Get(self, var::inventory_banner_y);
    for (double dx : {6.0, 101.0, 196.0}) Call(self, other, builtin::draw_sprite, plate, 0, x + dx, plateY);
    // Kept for the cards' values, but the font.
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    Call(self, other, builtin::draw_set_colour, kWhite);
    Call(self, other, builtin::draw_set_halign, kCentre);
    Call(self, other, builtin::draw_set_valign, kMiddle);
    const double textY = y + Get(self, var::inventory_banner_text_y);
    Value text;
    Read(self, var::menu_banner_seed.slot, *text);
    Call(self, other, builtin::draw_text, x + 50, textY, text);
    Read(self, var::menu_banner_level.slot, *text);
    Call(self, other, builtin::draw_text, x + 145, textY, text);
    Read(self, var::menu_banner_time.slot, *text);
    // The loop shown is the one before: the first repeat of the areas is loop 1.
    const double loop = GetGlobal(var::loop_number);
    if (Gt(loop, 1)) {
        Value word, number;
        Join(text, " ");
        LanguageText(self, other, "loop", word);
        Join(text, word.Get());
        Join(text, " ");
        NumberText(self, other, loop - 1, number);
        Join(text, number.Get());
    }
    Call(self, other, builtin::draw_text, x + 240, textY, text);
    if (!Eq(GetGlobal(var::menu_lock), 0)) return;
    Call(self, other, builtin::draw_set_font, kCardFont);
    Card(self, other, 0);
    if (Gt(GetGlobal(var::players), 1)) Card(self, other, 1);
}

}  // namespace hud
