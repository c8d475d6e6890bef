// The tutorial's control board: one set of control pictures per player on a
// PC (the gamepad set first when someone plays with a pad), the full and the
// half controller sets on the split-controller console, one set elsewhere;
// key pictures laid out in rows by their widths. Two sets can take turns
// every three seconds; the Step follows the controller kinds in use on the
// split-controller console only.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/TutorialCalls.h"
#include "game/common/GameScript.h"

namespace tutorial_controls {

namespace var = game::var;
namespace builtin = game::builtin;

// Every picture on the board, key cap or not, is an instance of this one object; only its sprite
// differs.
constexpr int32_t kItem = game::object::o_tutorial_item;
constexpr double kSplitConsole = 21;
constexpr double kPs4 = 14;
// Goes through Seconds() wherever it is stored in delta_alarm; the alarm does not hold plain
// seconds.
constexpr double kSwapSeconds = 3;

// The offset is counted from the board's own x and y, not from the room's corner.
struct Placed {
    double dx, dy;
    game::SpriteIndex sprite;
};

// The 8-item controller sets: the ability and fire buttons differ by
// platform, the rest is shared.
constexpr game::SpriteIndex kPadButtons[] = {game::sprite::s_tutorial_controls_pad_buttons_1,
                                             game::sprite::s_tutorial_controls_pad_buttons_2};
constexpr game::SpriteIndex kPs4Buttons[] = {game::sprite::s_tutorial_controls_ps4_buttons_1,
                                             game::sprite::s_tutorial_controls_ps4_buttons_2};
constexpr game::SpriteIndex kFullButtons[] = {game::sprite::s_tutorial_controls_full_buttons_1,
                                              game::sprite::s_tutorial_controls_full_buttons_2};
// The sprite 0 in the first two rows is never drawn: ControllerSet puts the platform's button pair
// there for k below 2. Those two rows must therefore stay first.
constexpr Placed kControllerSet[8] = {{33, 17, 0},
                                      {91, 17, 0},
                                      {33, 40, game::sprite::s_tutorial_controls_controller_set_1},
                                      {91, 40, game::sprite::s_tutorial_controls_controller_set_2},
                                      {52, 17, game::sprite::s_tutorial_controls_lay_row},
                                      {112, 17, game::sprite::s_tutorial_controls_lay_row_2},
                                      {52, 40, game::sprite::s_tutorial_controls_lay_row_3},
                                      {112, 40, game::sprite::s_tutorial_controls_controller_set_6}};
// HalfSet repeats this size as its loop bound and as the last index 9 it stores, so all three have
// to change together.
constexpr Placed kHalfSet[10] = {
    {73, 40, game::sprite::s_tutorial_controls_half_set_1}, {83, 40, game::sprite::s_tutorial_controls_half_set_2},
    {93, 40, game::sprite::s_tutorial_controls_half_set_3}, {73, 17, game::sprite::s_tutorial_controls_half_set_4},
    {83, 17, game::sprite::s_tutorial_controls_half_set_2}, {93, 17, game::sprite::s_tutorial_controls_half_set_8},
    {27, 28, game::sprite::s_tutorial_controls_half_set_9}, {114, 40, game::sprite::s_tutorial_controls_lay_row},
    {114, 17, game::sprite::s_tutorial_controls_lay_row_2}, {46, 28, game::sprite::s_tutorial_controls_lay_row_3}};

// A key's place in a row of four: the first stands H to the left of B + 22,
// H being half the row's total width rounded up; each next one is half the
// previous width down plus half its own up further on.
struct Row {
    double x[4];
};
// Four letters of width 11 at base 26 total 44, so half is 22 and the row stands at 26, 37, 48,
// 59. If the first key is 24 wide, the total is 57, half becomes 29, and the places are 19, 37,
// 48, 59: the wide cap pushes the start to the left.
inline Row LayRow(const double (&w)[4], double base) {
    Row r{};
    const double half = std::ceil((w[0] + w[1] + w[2] + w[3]) * 0.5);
    r.x[0] = base - (half - 22);
    // Rounding one half down and the other up keeps the places whole and the spacing exact: two
    // caps of width 11 stand 5 + 6 = 11 apart. Rounding both the same way would give 10 or 12.
    for (int32_t n = 1; n < 4; ++n) r.x[n] = r.x[n - 1] + std::floor(w[n - 1] * 0.5) + std::ceil(w[n] * 0.5);
    return r;
}

// The order here is the order on screen from left to right, and it ties each width to its key by
// index. The table holds pointers to the variables, so the bindings themselves are read when a set
// is built.
const VariableRefEntry* const kMoveKeys[4] = {&var::bind_key_up, &var::bind_key_left, &var::bind_key_down,
                                              &var::bind_key_right};
const VariableRefEntry* const kAimKeys[4] = {&var::bind_key_aim_up, &var::bind_key_aim_left, &var::bind_key_aim_down,
                                             &var::bind_key_aim_right};

// Carries the instance pair through the set builders. Each builder must leave two things behind:
// the item ids in tut_img under (item, set), numbered from 0 without gaps, and the last item
// number in img_num for that set. ShowSet finds the items through nothing else.
struct Board {
    CInstance* self;
    CInstance* other;

    double Width(const VariableRefEntry& key) const {
        return tutorial::GetTutorialButtonWidth(self, other, {.key = script::GetGlobal(key)});
    }
    double Cap(const VariableRefEntry& key) const {
        return tutorial::GetTutorialButtonSprite(self, other, {.key = script::GetGlobal(key)});
    }
    // Keeps the order of the keys, so w[n], the row's x[n] and keys[n] all belong to the same key.
    void Widths(const VariableRefEntry* const (&keys)[4], double (&w)[4]) const {
        for (int32_t n = 0; n < 4; ++n) w[n] = Width(*keys[n]);
    }
    // Item k of set s at the board's offset (dx, dy), drawn with `sprite`.
    void Item(int32_t k, int32_t s, double dx, double dy, double sprite) const {
        using namespace script;
        const double id = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x) + dx,
                                      Get(self, var::y) + dy, Get(self, var::depth), kItem);
        // Without this entry the picture would still be drawn, but no later switch between sets
        // could hide it.
        Set(self, var::tut_img, id, Element(k, s));
        SetOf(int32_t(id), var::sprite_index, sprite);
    }
    // A key picture: the sprite is looked up once the item exists.
    void KeyItem(int32_t k, int32_t s, double dx, double dy, const VariableRefEntry& key) const {
        using namespace script;
        const double id = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x) + dx,
                                      Get(self, var::y) + dy, Get(self, var::depth), kItem);
        Set(self, var::tut_img, id, Element(k, s));
        SetOf(int32_t(id), var::sprite_index, Cap(key));
    }
    void ControllerSet(int32_t s, const double (&buttons)[2]) const {
        for (int32_t k = 0; k < 8; ++k) {
            const Placed& p = kControllerSet[k];
            Item(k, s, p.dx, p.dy, k < 2 ? buttons[k] : p.sprite);
        }
        // The last index, not the count: eight items give 7, because ShowSet runs up to and
        // including it.
        script::Set(self, var::img_num, 7, s);
    }
    void HalfSet(int32_t s) const {
        for (int32_t k = 0; k < 10; ++k) Item(k, s, kHalfSet[k].dx, kHalfSet[k].dy, kHalfSet[k].sprite);
        script::Set(self, var::img_num, 9, s);
    }
    // Fourteen items: 0 to 3 the move keys, 4 to 7 the aim keys, 8 and 9 ability and fire, 10 to
    // 13 fixed pictures. The numbers must stay unique within the set, or one id would overwrite
    // another in tut_img.
    void KeyboardOnlySet(int32_t s) const {
        double wm[4], wa[4];
        Widths(kMoveKeys, wm);
        Widths(kAimKeys, wa);
        // With narrow keys only, the move row stands at 26, 37, 48, 59 and the aim row at 85, 96,
        // 107, 118. Wider bindings shift each row on its own.
        const Row move = LayRow(wm, 26), aim = LayRow(wa, 85);
        for (int32_t n = 0; n < 4; ++n) KeyItem(n, s, move.x[n], 22, *kMoveKeys[n]);
        for (int32_t n = 0; n < 4; ++n) KeyItem(4 + n, s, aim.x[n], 22, *kAimKeys[n]);
        KeyItem(8, s, 32, 43, var::bind_key_nmm_ability);
        KeyItem(9, s, 91, 43, var::bind_key_nmm_fire);
        Item(10, s, 42, 6, game::sprite::s_tutorial_controls_lay_row_3);
        Item(11, s, 101, 6, game::sprite::s_tutorial_controls_controller_set_6);
        Item(12, s, 57, 43, game::sprite::s_tutorial_controls_lay_row);
        Item(13, s, 117, 43, game::sprite::s_tutorial_controls_lay_row_2);
        script::Set(self, var::img_num, 13, s);
    }
    // Eight items. The move keys take numbers 1 to 4 because item 0 is a fixed picture, and item 0
    // is also the one ItemShown is asked about.
    void KeyboardMouseSet(int32_t s) const {
        double wm[4];
        Widths(kMoveKeys, wm);
        const Row move = LayRow(wm, 24);
        Item(0, s, 98, 28, game::sprite::s_tutorial_controls_lay_row_4);
        for (int32_t n = 0; n < 4; ++n) KeyItem(1 + n, s, move.x[n], 37, *kMoveKeys[n]);
        Item(5, s, 112, 19, game::sprite::s_tutorial_controls_lay_row);
        Item(6, s, 84, 19, game::sprite::s_tutorial_controls_lay_row_2);
        Item(7, s, 40, 21, game::sprite::s_tutorial_controls_lay_row_3);
        script::Set(self, var::img_num, 7, s);
    }
};

}  // namespace tutorial_controls

namespace tutorial_board {

// Shows or hides every item of set s (0 to img_num[s] inclusive).
void ShowSet(CInstance* self, int32_t s, double shown) {
    using namespace script;
    // The small addition keeps a stored 7 that reads as 6.999999 from being floored to 6, which
    // would leave the last item out. The set must have been built before, since both img_num and
    // tut_img are read for it.
    const int32_t last = int32_t(std::floor(Get(self, game::var::img_num, s) + 1e-5));
    for (int32_t k = 0; k <= last; ++k) SetOf(int32_t(Get(self, game::var::tut_img, Element(k, s))), game::var::visible, shown);
}

// Visible of item k of set s.
double ItemShown(CInstance* self, int32_t k, int32_t s) {
    using namespace script;
    // One item can speak for its whole set because ShowSet gives all items of a set the same
    // visibility.
    return GetOf(int32_t(Get(self, game::var::tut_img, Element(k, s))), game::var::visible);
}

}  // namespace tutorial_board

ScriptValue* tsl_Script_TutorialControlsCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace tutorial_controls;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    Value r;
    // Runs first so that the values set below win over anything the parent event assigns.
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    Set(self, var::pause_started, 0);
    // Tells the Step that the two sets are already taking turns on the split-controller console.
    // The PC branch below starts its turns without setting it, as the Step returns early there.
    Set(self, var::tutorial_active, 0);
    bool padPlayerSeen = false, keyboardSetMade = false;
    const Board board{self, other};
    const double osType = Get(self, var::os_type);
    const bool pc = Eq(GetGlobal(var::os_console), 0);
    frame.Line(3);
    if (pc) {
        frame.Line(4);
        // Every player number, whatever the count: the keyboard player's own pad does not count.
        for (int32_t i = 0; i < 4; ++i)
            if (Ne(GetGlobal(var::player_gamepad, i), -1) && Ne(GetGlobal(var::with_keyboard), i))
                padPlayerSeen = true;
        frame.Line(5);
        // Set numbers follow player numbers. With two players and a pad in use, set 0 is the
        // controller and set 1 the keyboard; with a single player on a pad only the controller set
        // is made and keyboardSetMade stays false.
        for (int32_t s = 0; Lt(s, GetGlobal(var::players)); ++s) {
            if (padPlayerSeen && s == 0) {
                board.ControllerSet(0, kPadButtons);
            } else {
                if (Eq(GetGlobal(var::no_mouse), 1))
                    board.KeyboardOnlySet(s);
                else
                    board.KeyboardMouseSet(s);
                keyboardSetMade = true;
            }
        }
    } else {
        frame.Line(6);
        if (Eq(osType, kPs4)) {
            board.ControllerSet(0, kPs4Buttons);
        } else if (Eq(osType, kSplitConsole)) {
            // Both sets are built at the same place on the board, so one of them has to be hidden
            // further down.
            board.ControllerSet(0, kFullButtons);
            board.HalfSet(1);
        } else {
            board.ControllerSet(0, kPadButtons);
        }
    }
    frame.Line(7);
    // The other consoles have a single set, so there is nothing to hide and no turn to arm.
    if (!pc && Ne(osType, kSplitConsole)) return result;
    const bool full = Eq(GetGlobal(var::switch_gamepad_full), 1), half = Eq(GetGlobal(var::switch_gamepad_half), 1);
    // From here on sets are only hidden, never shown, which relies on new items starting out
    // visible.
    if (Gt(GetGlobal(var::players), 1)) {
        bool alternate = false;
        if (Eq(osType, kSplitConsole)) {
            if (full && half) {
                Set(self, var::delta_alarm, Seconds(kSwapSeconds), 0);
                Set(self, var::tutorial_active, 1);
                alternate = true;
            } else if (half) {
                tutorial_board::ShowSet(self, 0, 0);
            } else {
                tutorial_board::ShowSet(self, 1, 0);
            }
        } else if (padPlayerSeen && keyboardSetMade) {
            // Both flags are needed: together they prove that set 0 is the controller and that a
            // keyboard set 1 exists for the alarm to switch to.
            Set(self, var::delta_alarm, Seconds(kSwapSeconds), 0);
            alternate = true;
        }
        // Set 0 has the first turn; the alarm armed above brings in set 1 three seconds later.
        if (alternate) tutorial_board::ShowSet(self, 1, 0);
    } else if (Eq(osType, kSplitConsole)) {
        // A lone player with the full controller loses set 1, otherwise set 0, which is the same
        // choice the Step makes later.
        tutorial_board::ShowSet(self, full ? 1 : 0, 0);
    }
    return result;
}

ScriptValue* tsl_Script_TutorialControls(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace tutorial_controls;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    // On a PC the taking of turns is driven by alarm 0 alone.
    if (Ne(Get(self, var::os_type), kSplitConsole)) return result;
    const bool full = Eq(GetGlobal(var::switch_gamepad_full), 1), half = Eq(GetGlobal(var::switch_gamepad_half), 1);
    frame.Line(2);
    if (Gt(GetGlobal(var::players), 1)) {
        if (full && half) {
            // Arms the alarm once. Without this test every Step would set it back to three seconds
            // and it would never run out.
            if (Eq(Get(self, var::tutorial_active), 0)) {
                Set(self, var::delta_alarm, Seconds(kSwapSeconds), 0);
                Set(self, var::tutorial_active, 1);
            }
        } else if (Gt(Get(self, var::delta_alarm, 0), 0)) {
            // The set showing now stays.
            Set(self, var::delta_alarm, 0, 0);
            Set(self, var::tutorial_active, 0);
        }
        // With several players the choice for a lone player below must not run, as it would undo
        // the alarm's switching.
        return result;
    }
    frame.Line(3);
    // Only the first item of the wanted set is tested, so the sets are
    // rewritten once per change of controller kind.
    if (full) {
        // When the player goes from half to full, item 0 of set 0 is still hidden, so both sets
        // are rewritten; on the next Step it is visible and nothing is done.
        if (Eq(tutorial_board::ItemShown(self, 0, 0), 0)) {
            tutorial_board::ShowSet(self, 0, 1);
            tutorial_board::ShowSet(self, 1, 0);
        }
    } else if (Eq(tutorial_board::ItemShown(self, 0, 1), 0)) {
        tutorial_board::ShowSet(self, 0, 0);
        tutorial_board::ShowSet(self, 1, 1);
    }
    return result;
}

ScriptValue* tsl_Script_TutorialControlsAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace tutorial_controls;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    // Rearms itself before switching, so the turns go on until something sets the alarm to 0, as
    // the Step does when only one controller kind is left.
    Set(self, var::delta_alarm, Seconds(kSwapSeconds), 0);
    frame.Line(2);
    // Set 0 decides and both sets are written in each branch, so they always end up opposite.
    // After Create has hidden set 1, the first alarm therefore shows set 1.
    if (Eq(tutorial_board::ItemShown(self, 0, 0), 1)) {
        tutorial_board::ShowSet(self, 0, 0);
        tutorial_board::ShowSet(self, 1, 1);
    } else {
        tutorial_board::ShowSet(self, 0, 1);
        tutorial_board::ShowSet(self, 1, 0);
    }
    return result;
}
