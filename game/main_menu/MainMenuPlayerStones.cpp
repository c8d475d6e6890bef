// The stone over each menu figure: a free slot shows how to join (or that it
// is closed), an occupied one the player's number, hero, hero arrows, ready
// state and, on desktop, the input device.
#include <cmath>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/EngineParts.h"
#include "game/common/MenuScene.h"
#include "game/main_menu/MainMenuDrawParts.h"

namespace main_menu_draw {

// The game's sources are compiled in batches: this file's names stay in a namespace of its own.
namespace stones {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr game::SpriteIndex kClosedSlot = game::sprite::s_main_menu_player_stones_closed_slot;
constexpr game::SpriteIndex kPadJoin[2] = {game::sprite::s_main_menu_player_stones_pad_join_1,
                                           game::sprite::s_main_menu_player_stones_pad_join_2},
                            kKeyJoin[2] = {game::sprite::s_main_menu_player_stones_key_join_1,
                                           game::sprite::s_main_menu_player_stones_key_join_2};
constexpr game::SpriteIndex kNumberPlate[4] = {
    game::sprite::s_main_menu_player_stones_number_plate_1, game::sprite::s_main_menu_player_stones_number_plate_2,
    game::sprite::s_main_menu_player_stones_number_plate_3, game::sprite::s_main_menu_player_stones_number_plate_4};
constexpr game::SpriteIndex kDesktopFrame = game::sprite::s_main_menu_player_stones_desktop_frame,
                            kConsoleFrame = game::sprite::s_main_menu_player_stones_console_frame,
                            kArrowLeft = game::sprite::s_main_menu_player_stones_arrow_left,
                            kArrowRight = game::sprite::s_main_menu_player_stones_arrow_right;
constexpr double kReadyKey = 3666, kLockedMark = 3667, kReadyMark = 3668;
constexpr double kKeyboardIcon = game::sprite::s_main_menu_player_stones_keyboard_icon,
                 kPadIcon = game::sprite::s_main_menu_player_stones_pad_icon;

void Sprite(CInstance* self, CInstance* other, double sprite, double x, double y) {
    Call(self, other, builtin::draw_sprite, sprite, 0, x, y);
}

// How a free slot joins: its gamepad, the keyboard, or both with "/" between.
void JoinPrompt(CInstance* self, CInstance* other, int32_t slot, int32_t figure) {
    using namespace script;
    const bool pad = Ne(GetGlobal(var::player_gamepad, slot), -1);
    const int32_t phase = Eq(GetOf(kMainController, var::show_join_buttons), 1) ? 0 : 1;
    if (Ne(GetGlobal(var::os_console), 0)) {
        Line(212);
        if (pad) Sprite(self, other, GetOf(figure, phase == 0 ? var::btn_join0 : var::btn_join1), 28, 19);
        return;
    }
    const bool keyboardFree = Eq(GetGlobal(var::menu_keyboard_free), 1);
    Line(210);
    if (pad && keyboardFree) {
        Engrave(self, other, "/", 36, 26, kStoneLabel);
        Sprite(self, other, kPadJoin[phase], 16, 19);
        Sprite(self, other, kKeyJoin[phase], 40, 19);
    } else if (pad) {
        Sprite(self, other, kPadJoin[phase], 28, 19);
    } else if (keyboardFree) {
        Sprite(self, other, kKeyJoin[phase], 28, 19);
    }
}

void Occupied(CInstance* self, CInstance* other, int32_t figure, double number) {
    using namespace script;
    Line(220);
    for (int32_t n = 0; n < 4; ++n)
        if (Eq(number, n)) Sprite(self, other, kNumberPlate[n], 16, 1);
    Line(221);
    const double locked = GetOf(figure, var::locked);
    Value hero;
    combat::ReturnStoneCharSprite(self, other, hero, {.hero = GetOf(figure, var::skin), .locked = locked});
    Call(self, other, builtin::draw_sprite, hero, 0, 16, 1);
    Line(222);
    const bool desktop = Eq(GetGlobal(var::os_console), 0);
    Sprite(self, other, desktop ? kDesktopFrame : kConsoleFrame, 15, 0);
    Line(223);
    Sprite(self, other, kArrowLeft, 8, 17);
    Sprite(self, other, kArrowRight, 62, 17);
    Line(224);
    const bool keyboardPlayer = Eq(GetGlobal(var::with_keyboard), number);
    double mark;
    if (Ne(locked, 0))
        mark = kLockedMark;
    else if (Ne(GetOf(figure, var::player_ready), 0))
        mark = kReadyMark;
    else if (keyboardPlayer)
        mark = kReadyKey;
    else
        mark = -1;
    // Nothing gives the figures a sprite of their own for a pad player who is
    // not ready: a figure without one shows no mark rather than ending the game.
    Value own;
    if (mark < 0 && Read(InstanceHash::Find(figure), var::btn_unready.slot, *own) && IsNumber(*own)) mark = own.Real();
    if (mark >= 0) Sprite(self, other, mark, 16, 40);
    Line(225);
    if (desktop) Sprite(self, other, keyboardPlayer ? kKeyboardIcon : kPadIcon, 43, 32);
}

}  // namespace stones

double PlayerStone(CInstance* self, CInstance* other, int32_t slot) {
    using namespace script;
    using namespace stones;
    Line(200);
    Call(self, other, builtin::draw_set_font, kSeedFont);
    Call(self, other, builtin::draw_set_halign, kCentre);
    Call(self, other, builtin::draw_set_valign, kMiddle);
    // The figures live and die with the menu's scene; a figure already gone,
    // or not yet set up by its creation, leaves its stone blank and unshown
    // rather than reading what it does not hold.
    const double id = Get(self, var::menu_player, slot);
    if (id < kFirstInstanceId || !Truth(BuiltinReal(self, other, builtin::instance_exists, id))) return -1;
    const int32_t figure = int32_t(std::trunc(id));
    if (!menuscene::FigureSetUp(InstanceHash::Find(figure))) return -1;
    Line(201);
    if (Eq(GetOf(figure, var::active), 0)) {
        const double tournament = GetGlobal(var::t_on);
        if (Eq(tournament, 1) || (Eq(tournament, 0) && Eq(GetOf(kMainController, var::already_two), 0))) {
            JoinPrompt(self, other, slot, figure);
        } else {
            Line(202);
            Sprite(self, other, kClosedSlot, 21, 11);
        }
    } else {
        Occupied(self, other, figure, GetOf(figure, var::player_number));
    }
    return GetOf(figure, var::player_number);
}

}  // namespace main_menu_draw
