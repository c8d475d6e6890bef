// The player panels along the top: frame, hero, lives and the skull marks.
// Each slot that holds a player gets its panel; the panels draw with the
// frame's starting state (font 0, centre, top) and set nothing of it.
#include "game/GameMediaRefs.h"
#include "game/common/GameText.h"
#include "game/hud/HudParts.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kGoldenSkull = game::object::o_goldenskull;
constexpr double kFirstFrame = game::sprite::s_player_panels_first_frame;  // slot n's frame is 3403 + n
constexpr double kGoldMark = game::sprite::s_player_panels_gold_mark;
constexpr double kSkull = game::sprite::s_player_panels_skull;
constexpr double kSkullKeeper = 3;  // the tournament mode with the golden skull
constexpr double kWhite = 0xFFFFFF;
// The portrait: the top-left 32 x 24 of the player's frame, whatever its origin.
constexpr double kPortraitWidth = 32, kPortraitHeight = 24;

const VariableRefEntry* const kSlotIds[4] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                             &var::player3_id};

// The golden skull is on this player: only while a skull-keeper round runs,
// and only once a skull is known to exist.
bool CarriesGoldenSkull(CInstance* self, CInstance* other, double id) {
    using namespace script;
    if (!(Eq(GetGlobal(var::tournament), kSkullKeeper) && Eq(GetGlobal(var::t_on), 1) &&
          Eq(GetGlobal(var::levelend), 0)))
        return false;
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kGoldenSkull))) return false;
    return Eq(GetOf(kGoldenSkull, var::follow_id), id);
}

void Panel(CInstance* self, CInstance* other, int32_t n, double id) {
    using namespace script;
    const int32_t p = int32_t(id);
    const double x = Get(self, var::ui_p, n);
    hud::Call(self, other, builtin::draw_sprite, kFirstFrame + n, 0.0, x, 19.0);
    // Mirrored about the same box: x - 15 to x + 17 for either facing.
    const double scale = GetOf(p, var::image_xscale);
    hud::Call(self, other, builtin::draw_sprite_part_ext, GetOf(p, var::sprite_index), GetOf(p, var::image_index), 0.0,
         0.0, kPortraitWidth, kPortraitHeight, x - 16 * scale + 1, 1.0, scale, 1.0, kWhite, 1.0);
    if (CarriesGoldenSkull(self, other, id)) hud::Call(self, other, builtin::draw_sprite, kGoldMark, 0.0, x + 7, 2.0);
    if (Eq(GetOf(p, var::player_lives), 0))
        hud::Call(self, other, builtin::draw_sprite, kSkull, 0.0, x + Get(self, var::ui_skull_x),
             13 + Get(self, var::ui_skull_y));
    Value lives, most, text;
    ReadOf(p, var::player_lives.slot, *lives);
    ReadOf(p, var::player_lives_max.slot, *most);
    Builtin(self, other, text, builtin::string, lives);
    Join(text, "|");
    Value mostText;
    Builtin(self, other, mostText, builtin::string, most);
    Join(text, mostText.Get());
    hud::Call(self, other, builtin::draw_text, x + 4, 24.0, text);
}

}  // namespace

namespace hud {

void PlayerPanels(CInstance* self, CInstance* other) {
    using namespace script;
    for (int32_t n = 0; n < 4; ++n) {
        const double id = Get(self, *kSlotIds[n]);
        if (Ne(id, -1)) Panel(self, other, n, id);
    }
}

}  // namespace hud
