// The tutorial's control board and its eagle guide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/run/LoadingStateSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace tutorial_test {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Eq;
using script::GetOf;
using script::Set;
using script::SetGlobal;

// Checks the tutorial's key pictures, its control board and its eagle guide by turning what they
// do into text and comparing it with expected lines. Layout and single handlers are checked inside
// a GeneratorRun body, on objects made by hand. Timed behaviour hangs on a LevelRun or, for the
// whole lesson, a LoadingRun: beforeStep writes globals such as paused, afterStep reads the
// objects and reports what changed. The globals for players and keys must be set before a board is
// made, because its sets are read straight afterwards.
constexpr int32_t kBoard = game::object::o_tutorial_controls, kEagle = game::object::o_tutorial_eagle,
                  kItem = game::object::o_tutorial_item, kWall = game::object::o_tutorial_wall;
constexpr int32_t kEnemy = game::object::o_Enemy,
                  kPickup = game::object::o_item;

using gametest::Find;
// Gives null when no instance is alive, which the timelines use to wait for the eagle to appear.
inline CInstance* First(int32_t object) {
    std::vector<int32_t> ids = gameharness::LiveInstances(object);
    return ids.empty() ? nullptr : InstanceHash::Find(ids[0]);
}
using gametest::Make;
// Passing an object index instead of an instance id makes instance_destroy remove all instances of
// that object.
inline void DestroyAll(CInstance* by, int32_t object) { script::BuiltinReal(by, by, builtin::instance_destroy, object); }

inline std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// ---------------------------------------------------------------------------
// Key pictures and widths

TEST(TutorialButtons, EveryBindableKeyHasItsPictureAndTheRestTheBlankCap) {
    struct Case {
        const char* name;
        double code;  // NAN: no argument at all
        double sprite, width;
    };
    // The modifier keys differ in which code has a picture: 16 has one while 160 and 161 get the
    // blank cap, whereas 162 to 165 have pictures and 17 and 18 get the blank cap. 65.5 matches no
    // key, but 65.000001 still counts as 65 because the comparison allows a small tolerance.
    const std::vector<Case> cases = {
        {"0", 48, game::sprite::s_tutorial_key_0, 11},
        {"9", 57, game::sprite::s_tutorial_key_9, 11},
        {"A", 65, game::sprite::s_tutorial_key_a, 11},
        {"I", 73, game::sprite::s_tutorial_key_i, 11},
        {"Y", 89, game::sprite::s_tutorial_key_y, 11},
        {"J", 74, game::sprite::s_tutorial_key_j, 11},
        {"X", 88, game::sprite::s_tutorial_key_x, 11},
        {"Z", 90, game::sprite::s_tutorial_key_z, 11},
        {"up", 38, game::sprite::s_tutorial_key_up, 11},
        {"down", 40, game::sprite::s_tutorial_key_down, 11},
        {"left", 37, game::sprite::s_tutorial_key_left, 11},
        {"right", 39, game::sprite::s_tutorial_key_right, 11},
        {"left alt", 164, game::sprite::s_tutorial_key_alt_l, 21},
        {"right alt", 165, game::sprite::s_tutorial_key_alt_r, 22},
        {"backspace", 8, game::sprite::s_tutorial_key_bsp, 21},
        {"left ctrl", 162, game::sprite::s_tutorial_key_ctrl_l, 26},
        {"right ctrl", 163, game::sprite::s_tutorial_key_ctrl_r, 27},
        {"delete", 46, game::sprite::s_tutorial_key_dl, 15},
        {"end", 35, game::sprite::s_tutorial_key_en, 17},
        {"home", 36, game::sprite::s_tutorial_key_hom, 22},
        {"insert", 45, game::sprite::s_tutorial_key_ins, 27},
        {"page down", 34, game::sprite::s_tutorial_key_pgdn, 33},
        {"page up", 33, game::sprite::s_tutorial_key_pgu, 22},
        {"tab", 9, game::sprite::s_tutorial_key_tb, 17},
        {"shift", 16, game::sprite::s_tutorial_key_shft, 24},
        {"space", 32, game::sprite::s_tutorial_key_spc, 24},
        {"control", 17, game::sprite::s_tutorial_key_unknown, 11},
        {"alt", 18, game::sprite::s_tutorial_key_unknown, 11},
        {"left shift", 160, game::sprite::s_tutorial_key_unknown, 11},
        {"right shift", 161, game::sprite::s_tutorial_key_unknown, 11},
        {"enter", 13, game::sprite::s_tutorial_key_unknown, 11},
        {"escape", 27, game::sprite::s_tutorial_key_unknown, 11},
        {"F1", 112, game::sprite::s_tutorial_key_unknown, 11},
        {"left mouse", 1, game::sprite::s_tutorial_key_unknown, 11},
        {"pad face 1", 32769, game::sprite::s_tutorial_key_unknown, 11},
        {"65.5", 65.5, game::sprite::s_tutorial_key_unknown, 11},
        {"within the epsilon of A", 65.000001, game::sprite::s_tutorial_key_a, 11},
        {"no argument", NAN, game::sprite::s_tutorial_key_unknown, 11},
    };
    gentest::GeneratorRun run;
    run.body = [&run, &cases](CInstance* c) {
        for (const Case& k : cases) {
            double sprite, width;
            // NAN is only the table's mark for a call with no argument; it must not reach the
            // script as a key code.
            if (std::isnan(k.code)) {
                sprite = script::ScriptReal(c, c, game::row::GetTutorialButtonSprite);
                width = script::ScriptReal(c, c, game::row::GetTutorialButtonWidth);
            } else {
                sprite = script::ScriptReal(c, c, game::row::GetTutorialButtonSprite, k.code);
                width = script::ScriptReal(c, c, game::row::GetTutorialButtonWidth, k.code);
            }
            run.Report(std::string(k.name) + ": " + Num(sprite) + " " + Num(width));
        }
        // A text is no key code.
        run.Report("text: " + Num(script::ScriptReal(c, c, game::row::GetTutorialButtonSprite, "65")) + " " +
                   Num(script::ScriptReal(c, c, game::row::GetTutorialButtonWidth, "65")));
        // The 54 bindable keys each have a picture of their own.
        std::vector<double> seen;
        // Scans a full byte of key codes, so a picture given to a code outside the table above
        // would change the count.
        for (int32_t code = 0; code < 256; ++code) {
            const double sprite = script::ScriptReal(c, c, game::row::GetTutorialButtonSprite, code);
            if (sprite != game::sprite::s_tutorial_key_unknown) seen.push_back(sprite);
        }
        // Sorting puts equal sprites side by side, where adjacent_find can see them, and makes
        // front and back the lowest and highest index.
        std::sort(seen.begin(), seen.end());
        const bool distinct = std::adjacent_find(seen.begin(), seen.end()) == seen.end();
        run.Report("pictured " + Num(double(seen.size())) + " distinct " + Num(distinct) + " from " +
                   Num(seen.empty() ? 0 : seen.front()) + " to " + Num(seen.empty() ? 0 : seen.back()));
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ": " + Num(k.sprite) + " " + Num(k.width) + "\n";
    // 54 distinct sprites between 3117 and 3170 leave no gap, since 3170 - 3117 + 1 = 54: no
    // picture in that range is unused and none serves two keys.
    expected += "text: 3116 11\npictured 54 distinct 1 from 3117 to 3170\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The board's sets by platform, players, pads and the mouse option

struct Bindings {
    // Both arrays run up, left, down, right, the order in which Bind pairs them with the global
    // variables and in which the board places the keys of a row.
    double move[4] = {87, 65, 83, 68};   // W A S D
    double aim[4] = {38, 37, 40, 39};    // the arrows
    double ability = 81, fire = 69;      // Q E
};

// Writes the bindings to the globals the board takes its pictures and widths from, so it has to
// run before the board is made. Index n means the same direction in all four arrays.
void Bind(const Bindings& b) {
    const VariableRefEntry* move[4] = {&var::bind_key_up, &var::bind_key_left, &var::bind_key_down, &var::bind_key_right};
    const VariableRefEntry* aim[4] = {&var::bind_key_aim_up, &var::bind_key_aim_left, &var::bind_key_aim_down,
                                      &var::bind_key_aim_right};
    for (int32_t n = 0; n < 4; ++n) {
        SetGlobal(*move[n], b.move[n]);
        SetGlobal(*aim[n], b.aim[n]);
    }
    SetGlobal(var::bind_key_nmm_ability, b.ability);
    SetGlobal(var::bind_key_nmm_fire, b.fire);
}

// The defaults describe one player with keyboard and mouse on a PC. A pad entry of -1 means that
// the player has no pad; 0 and up are pad numbers, so 0 must not be used for "none".
struct BoardSetUp {
    double console = 0, players = 1, noMouse = 0, withKeyboard = 0;
    double pads[4] = {-1, -1, -1, -1};
    double full = 0, half = 0;
};

// Writes each of these globals for each case, including those at their default, so nothing a
// previous case set can leak into the next board.
void Ready(const BoardSetUp& b) {
    SetGlobal(var::os_console, b.console);
    SetGlobal(var::players, b.players);
    SetGlobal(var::no_mouse, b.noMouse);
    SetGlobal(var::with_keyboard, b.withKeyboard);
    for (int32_t i = 0; i < 4; ++i) SetGlobal(var::player_gamepad, b.pads[i], i);
    SetGlobal(var::switch_gamepad_full, b.full);
    SetGlobal(var::switch_gamepad_half, b.half);
}

// Each set: its last index, then each item's offset from the board, sprite
// and (when hidden) "h"; then the swap timer and tutorial_active.
std::string DescribeBoard(CInstance* board, int32_t sets) {
    std::string out;
    for (int32_t s = 0; s < sets; ++s) {
        // img_num holds the last index and not a count: 7 stands for eight items, hence the <= in
        // the loop below.
        const double last = Get(board, var::img_num, s);
        out += "set " + Num(s) + " last " + Num(last) + ":";
        for (int32_t k = 0; k <= int32_t(last); ++k) {
            // The item comes first and the set second in tut_img. An id that finds nothing, or
            // finds another kind of object, is written as "missing", so a broken set shows up in
            // the comparison and is not dereferenced.
            CInstance* item = Find(Get(board, var::tut_img, script::Element(k, s)));
            if (!item || item->objectIndex != kItem) {
                out += " missing";
                continue;
            }
            out += " " + Num(item->x - board->x) + "," + Num(item->y - board->y) + "=" + Num(Get(item, var::sprite_index));
            if (!Get(item, var::visible)) out += "h";
            // The "d" marks an item whose depth differs from the board's. No expected set contains
            // one, so a wrong depth fails the test.
            if (item->depth != board->depth) out += "d";
        }
        out += "\n";
    }
    // The number of live items covers what the sets do not list: a pad set of 8 and a
    // keyboard-only set of 14 must leave exactly 22, so a stray item is noticed.
    out += "timer " + Num(Get(board, var::delta_alarm, 0)) + " active " + Num(Get(board, var::tutorial_active)) +
           " alarms " + Num(Get(board, var::delta_alarms)) + " items " +
           Num(double(gameharness::LiveInstances(kItem).size()));
    return out;
}

const char* const kPadSet = "set 0 last 7: 33,17=3171 91,17=3172 33,40=3187 91,40=3188 52,17=3181 112,17=3182 52,40=3184 112,40=3183";
// Item 0 is not a key of the movement row, which takes items 1 to 4. Four widths of 11 make 44,
// half of that is 22, and the row then steps by 11: 24, 35, 46, 57.
std::string KeyMouseSet(int32_t s, bool hidden) {
    const std::string h = hidden ? "h" : "";
    // W A S D are all 11 wide: H 22, so the row starts at 24.
    return "set " + Num(s) + " last 7: 98,28=3185" + h + " 24,37=3150" + h + " 35,37=3127" + h + " 46,37=3146" + h +
           " 57,37=3130" + h + " 112,19=3181" + h + " 84,19=3182" + h + " 40,21=3184" + h;
}
// Without a mouse the set has 14 items: the movement row is items 0 to 3 from offset 26, and the
// aim row is items 4 to 7 from offset 85. Both step by 11 as long as the keys are letters and
// arrows.
std::string KeyOnlySet(int32_t s, bool hidden) {
    const std::string h = hidden ? "h" : "";
    return "set " + Num(s) + " last 13: 26,22=3150" + h + " 37,22=3127" + h + " 48,22=3146" + h + " 59,22=3130" + h +
           " 85,22=3153" + h + " 96,22=3155" + h + " 107,22=3154" + h + " 118,22=3156" + h + " 32,43=3144" + h +
           " 91,43=3131" + h + " 42,6=3184" + h + " 101,6=3183" + h + " 57,43=3181" + h + " 117,43=3182" + h;
}

TEST(TutorialBoard, TheSetsFollowThePlatformPlayersPadsAndMouse) {
    struct Case {
        const char* name;
        BoardSetUp setUp;
        int32_t sets;
        std::string expected;
    };
    std::vector<Case> cases;
    {
        Case c{"one keyboard-and-mouse player", {}, 1, KeyMouseSet(0, false) + "\ntimer 0 active 0 alarms 1 items 8"};
        cases.push_back(c);
        // Assigning a whole new case puts setUp back to its defaults, so each block below states
        // only what differs. push_back has already copied the case before.
        c = {"one keyboard-only player", {}, 1, KeyOnlySet(0, false) + "\ntimer 0 active 0 alarms 1 items 14"};
        c.setUp.noMouse = 1;
        cases.push_back(c);
        c = {"a pad at number 3 in a one-player game", {}, 1, std::string(kPadSet) + "\ntimer 0 active 0 alarms 1 items 8"};
        // The pad belongs to the last of the four entries although there is one player: the search
        // for a pad does not stop at the number of players.
        c.setUp.pads[3] = 0;
        cases.push_back(c);
        c = {"the keyboard player's own pad does not count", {}, 1,
             KeyMouseSet(0, false) + "\ntimer 0 active 0 alarms 1 items 8"};
        // Entry 2 has a pad, but with_keyboard names that same player, so the pad is left out and
        // the board stays a keyboard set.
        c.setUp.pads[2] = 1, c.setUp.withKeyboard = 2;
        cases.push_back(c);
        c = {"a pad and a keyboard-and-mouse player take turns", {}, 2,
             std::string(kPadSet) + "\n" + KeyMouseSet(1, true) + "\ntimer 180 active 0 alarms 1 items 16"};
        // One pad and one keyboard player give two sets that share the place on the board. The
        // second starts hidden and the timer starts at 180, three seconds of 60 steps.
        c.setUp.players = 2, c.setUp.pads[0] = 0, c.setUp.withKeyboard = 1;
        cases.push_back(c);
        c = {"two pads: set 1 is still a keyboard set", {}, 2,
             std::string(kPadSet) + "\n" + KeyOnlySet(1, true) + "\ntimer 180 active 0 alarms 1 items 22"};
        // Both players hold pads and with_keyboard is -1, yet the second set shows keys. Set 0 is
        // the only one that takes the pad pictures.
        c.setUp.players = 2, c.setUp.pads[0] = 0, c.setUp.pads[1] = 1, c.setUp.withKeyboard = -1, c.setUp.noMouse = 1;
        cases.push_back(c);
        c = {"three players with a pad: only set 1 hides", {}, 3,
             std::string(kPadSet) + "\n" + KeyMouseSet(1, true) + "\n" + KeyMouseSet(2, false) +
                 "\ntimer 180 active 0 alarms 1 items 24"};
        // Of the three sets only set 1 begins hidden. Sets 1 and 2 have the same offsets, so set 2
        // is drawn in the same place from the start; 3 x 8 items make 24.
        c.setUp.players = 3, c.setUp.pads[1] = 0, c.setUp.withKeyboard = 0;
        cases.push_back(c);
        c = {"four players with a pad", {}, 4,
             std::string(kPadSet) + "\n" + KeyOnlySet(1, true) + "\n" + KeyOnlySet(2, false) + "\n" +
                 KeyOnlySet(3, false) + "\ntimer 180 active 0 alarms 1 items 50"};
        // One pad set and three keyboard-only sets: 8 + 3 x 14 = 50 items.
        c.setUp.players = 4, c.setUp.pads[3] = 2, c.setUp.noMouse = 1;
        cases.push_back(c);
        c = {"two keyboard players, no pad: all shown, no turns", {}, 2,
             KeyMouseSet(0, false) + "\n" + KeyMouseSet(1, false) + "\ntimer 0 active 0 alarms 1 items 16"};
        // With no pad there is nothing to take turns with: the timer stays at 0 and no set is
        // hidden.
        c.setUp.players = 2;
        cases.push_back(c);
        c = {"another console: the pad set alone, whatever the players", {}, 1,
             std::string(kPadSet) + "\ntimer 0 active 0 alarms 1 items 8"};
        // Three players would give three sets on a PC; with os_console at 1 the board makes a
        // single pad set and arms no timer, even with both switch_gamepad globals on.
        c.setUp.console = 1, c.setUp.players = 3, c.setUp.full = 1, c.setUp.half = 1;
        cases.push_back(c);
    }
    gentest::GeneratorRun run;
    run.body = [&run, &cases](CInstance* c) {
        run.Report("os_type " + Num(Get(c, var::os_type)));
        Bind(Bindings{});
        for (const Case& k : cases) {
            Ready(k.setUp);
            SetGlobal(var::qf_speed, 60);
            CInstance* board = Find(Make(c, kBoard, 64, 64, 9));
            run.Report(std::string(k.name) + ":\n" + (board ? DescribeBoard(board, k.sets) : "no board"));
            DestroyAll(c, kBoard);
            // The items are removed as well as the board, so the item count of the next case
            // begins at zero.
            DestroyAll(c, kItem);
        }
    };
    std::string expected = "os_type 0\n";
    for (const Case& k : cases) expected += std::string(k.name) + ":\n" + k.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// The rows of four keys: H = ceil(total / 2), the first key at B - (H - 22),
// each next one half the previous width down and half its own up further.
TEST(TutorialBoard, KeyRowsAreLaidOutByTheirWidths) {
    struct Case {
        const char* name;
        double keys[4];
        double noMouse;
        const char* expected;  // the movement row's offsets
    };
    // For widths 24 17 22 33 the total is 96 and H is 48, so with B at 26 the first key stands at
    // 26 - (48 - 22) = 0. The next offsets add 12 + 9, 8 + 11 and 11 + 17, which gives 21, 40 and
    // 68. For 17 17 17 22 the total 73 rounds up to H 37, and the row starts at 11. With a mouse B
    // is 24, two less.
    const std::vector<Case> cases = {
        {"four 17 px keys, keyboard only", {35, 35, 35, 35}, 1, "14 31 48 65"},
        {"24 17 22 33, keyboard only", {16, 35, 36, 34}, 1, "0 21 40 68"},
        {"17 17 17 22 (odd total), keyboard only", {35, 9, 35, 36}, 1, "11 28 45 64"},
        {"four 17 px keys, keyboard and mouse", {35, 35, 35, 35}, 0, "12 29 46 63"},
        {"four letters, keyboard and mouse", {87, 65, 83, 68}, 0, "24 35 46 57"},
    };
    gentest::GeneratorRun run;
    run.body = [&run, &cases](CInstance* c) {
        for (const Case& k : cases) {
            Bindings b;
            for (int32_t n = 0; n < 4; ++n) b.move[n] = k.keys[n];
            // The aim row: ctrl-l, space, alt-r, page down (26 24 22 33: H 53, first at 54).
            const double aim[4] = {162, 32, 165, 34};
            // The aim keys stay the same in all cases. With B at 85 they start at 85 - (53 - 22) =
            // 54 and go on by 13 + 12, 12 + 11 and 11 + 17 to 79, 102 and 130.
            for (int32_t n = 0; n < 4; ++n) b.aim[n] = aim[n];
            Bind(b);
            BoardSetUp setUp;
            setUp.noMouse = k.noMouse;
            Ready(setUp);
            CInstance* board = Find(Make(c, kBoard, 64, 64, 9));
            std::string row, aimRow;
            // The keyboard-and-mouse set has another item at index 0, so its movement row starts
            // at 1; the keyboard-only set starts with the row itself.
            const int32_t first = k.noMouse ? 0 : 1;
            for (int32_t n = 0; n < 4; ++n) {
                CInstance* item = board ? Find(Get(board, var::tut_img, script::Element(first + n, 0))) : nullptr;
                row += (n ? " " : "") + (item ? Num(item->x - board->x) : std::string("?"));
                // Only the keyboard-only set has an aim row, at items 4 to 7. In the other case
                // aimRow stays empty and the report leaves the aim part out.
                CInstance* a = board && k.noMouse ? Find(Get(board, var::tut_img, script::Element(4 + n, 0))) : nullptr;
                if (a) aimRow += (n ? " " : "") + Num(a->x - board->x) + "=" + Num(Get(a, var::sprite_index));
            }
            run.Report(std::string(k.name) + ": " + row + (aimRow.empty() ? "" : " aim " + aimRow));
            DestroyAll(c, kBoard);
            DestroyAll(c, kItem);
        }
    };
    std::string expected;
    for (const Case& k : cases)
        expected += std::string(k.name) + ": " + k.expected +
                    (k.noMouse ? " aim 54=3160 79=3170 102=3158 130=3166" : "") + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The sets taking turns: every 3 s of game time, through pauses

std::string SwapTimeline(double dtr, bool paused) {
    // Runs a board with one pad set and one keyboard set for 420 frames and returns the swaps on
    // one line. In "f182=01" the frame is followed by the visibility of set 0 and then of set 1.
    runstatetest::LevelRun run;
    *run.dtr = dtr;
    double boardId = -1;
    double shown = -1;
    run.setUp = [&](int32_t, CInstance* c) {
        Bind(Bindings{});
        BoardSetUp b;
        b.players = 2, b.pads[0] = 0, b.withKeyboard = 1;
        Ready(b);
        // The Step acts on the split-controller console only: these change nothing here.
        SetGlobal(var::switch_gamepad_full, 1);
        boardId = Make(c, kBoard, 64, 64, 9);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        // The pause covers frames 100 to 299. A board that stopped for it would swap 200 frames
        // late, so an unchanged timeline shows that the timer runs on.
        if (paused) SetGlobal(var::paused, frame >= 100 && frame < 300 ? 1 : 0);
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        CInstance* board = Find(boardId);
        if (!board) return;
        // The first item of each set speaks for its whole set here; the hiding of the other items
        // is checked where the board is described.
        const double first0 = GetOf(int32_t(Get(board, var::tut_img, script::Element(0, 0))), var::visible);
        const double first1 = GetOf(int32_t(Get(board, var::tut_img, script::Element(0, 1))), var::visible);
        // shown starts at -1, which is no visibility, so the first frame with a board is reported
        // as well. After that a line appears only when set 0 changes.
        if (first0 != shown) run.harness.Report("f" + Num(frame) + "=" + Num(first0) + Num(first1));
        shown = first0;
    };
    std::string report = run.Run(420);
    // Report ends its lines with a line break; turning them into spaces is why the expected
    // timelines end in one.
    for (char& ch : report)
        if (ch == '\n') ch = ' ';
    return report;
}

// With dtr 1 the 180 units take frames 3 to 182, both counted, and the next swap follows 180
// frames later at 362. With dtr 3 each step takes off 3, so 60 frames are enough: 3 to 62, then
// every 60.
TEST(TutorialBoard, TwoSetsTakeTurnsEveryThreeSeconds) {
    // Made before frame 3; the End Step of frame 3 is the first to count.
    EXPECT_EQ(SwapTimeline(1, false), "f3=10 f182=01 f362=10 ");
    EXPECT_EQ(SwapTimeline(3, false), "f3=10 f62=01 f122=10 f182=01 f242=10 f302=01 f362=10 ");
    // The board takes no part in the pause.
    EXPECT_EQ(SwapTimeline(1, true), "f3=10 f182=01 f362=10 ");
}

// ---------------------------------------------------------------------------
// The eagle in the tutorial level the real loading builds

// A shadow's draw in a frame: sprite, frame, place, scales, angle, colour
// and alpha as its Draw gave them to draw_sprite_ext.
std::string ShadowDrawn(const gameharness::GameHarness& h, int32_t shadow, int32_t frame) {
    // Joins several draws of one frame with "; ", so a shadow drawn twice does not match the
    // expected text. Numbers are rounded to three places to keep floating-point noise out of the
    // comparison.
    std::string out;
    for (const gameharness::DrawCall& d : h.draws) {
        if (d.frame != frame || d.instance != shadow) continue;
        out += (out.empty() ? "" : "; ") + d.function;
        for (double n : d.numbers) out += " " + Num(std::round(n * 1000) / 1000);
    }
    return out.empty() ? "not drawn" : out;
}

// What changed on the eagle and its companions, frame by frame: the phase,
// sprites, the bubble's switches, the walls, the sounds, the flight and the
// landing. Frames are counted from the first in which the eagle exists.
std::string EagleTimeline(double dtr, bool pauseInPhase4, int32_t frames) {
    // Plays the whole lesson in the loaded level and returns it as text. The test stands in for
    // the player at two fixed points, t20 for the enemy's death and t120 for the taken pickup;
    // what happens between and after them is the guide's own doing.
    loadingtest::LoadingRun run;
    run.BuildLevelInGenerator();
    // The level's player plays with the keyboard, as a one-player game on a
    // PC does, and reads its own (idle) keys: a player with no device would
    // never have its keys written, and the pause and the results read them.
    run.scriptedInput = false;
    *run.dtr = dtr;
    run.setUp = [](int32_t, CInstance*) {
        for (int32_t n = 0; n < 4; ++n) SetGlobal(var::artefacts_weight, 0, n);
    };
    run.beforeLoad = [](int32_t, CInstance* c) {
        loadingtest::OrdinaryFirstLevel(c);
        SetGlobal(var::with_keyboard, 0);
        SetGlobal(var::tutorial_level, 1);
        SetGlobal(var::tutorial, 1);
    };
    // The Begin Step sets dtr from the real frame time, and the guide steps
    // before the controller: its own Step gets the test's dtr as well.
    auto held = run.dtr;
    run.harness.WatchEvent(game::event::o_tutorial_eagle_Step_0,
                           [held](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
    // Reports the guide's blow at the moment it falls, so the line lands between the phase changes
    // around it. Its first argument, 656, is the object placed below.
    run.harness.WatchScript(game::row::HitStaticEnemy, [&run](CInstance*, CInstance*, int argc, ScriptValue** args) {
        std::string call = "hit static";
        for (int i = 0; i < argc; ++i) call += " " + Num(ScriptValue_ToReal(*args[i]));
        run.harness.Report(call);
    });
    // -1 means "has not happened yet" for all three; each is set once and then serves as a fixed
    // point for later frames.
    int32_t seen = -1, paused = -1, landedAt = -1;
    std::string last;
    double pickup = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* e = First(kEagle);
        if (!e) return;
        if (seen < 0) {
            seen = frame;
            // A static enemy for the blow, and a pickup still lying about.
            Make(c, 656, 200, 120);
            script::Value r;
            CInstance* foe = First(kEnemy);
            // The enemy is the caller of DropLoot, so the loot has to be dropped before the
            // enemies are destroyed below. The pickup has to lie there for phase 3 to have
            // something to wait for.
            if (foe) script::Script(foe, foe, r, game::row::DropLoot, 0, 0, 0, 0, 100, 0, 180, 3.5, 250, 200, -1);
            pickup = double(gameharness::LiveInstances(kPickup).size());
            // The level's tutorial enemy walks into the lone player, whose
            // last life would end the run before the guide is done; its death
            // is played by the write below.
            DestroyAll(c, kEnemy);
        }
        const int32_t t = frame - seen;
        // Written before the step, so the guide acts on it in the same frame: the t20 line already
        // reads phase 2 and phase 1 does not appear in the timeline.
        if (t == 20) Set(e, var::tutorial_phase, 1);  // the tutorial enemy's death
        // The guide has been in phase 3 since t101, or t47 at dtr 3, and may not move on while the
        // pickup exists. Removing it here lets phase 4 begin in this same frame, and "left 1"
        // confirms that nothing took it earlier.
        if (t == 120) {
            run.harness.Report("pickups dropped " + Num(pickup) + " left " + Num(double(gameharness::LiveInstances(kPickup).size())));
            DestroyAll(c, kPickup);
        }
        // Phase 4 begins during the step of t120, so this first sees it before the step of t121.
        // The check on paused makes the pause happen once, although phase 4 lasts much longer.
        if (pauseInPhase4 && Eq(Get(e, var::tutorial_phase), 4) && paused < 0) {
            paused = frame;
            run.harness.Report("t" + Num(t) + " paused for 60 frames");
        }
        // After the 60 frames this goes on writing 0, which ends the pause and keeps the game
        // running for the rest of the lesson.
        if (paused >= 0) SetGlobal(var::paused, frame < paused + 60 ? 1 : 0);
    };
    // The flight: each step's move against spd x dtr, and the shadow a step behind.
    double fromX = 0, fromY = 0, worstMove = 0, worstTrail = 0;
    int32_t moves = 0;
    run.afterStep = [&](int32_t frame, CInstance*) {
        CInstance* e = First(kEagle);
        if (!e || seen < 0) return;
        CInstance* shadow = Find(Get(e, var::shadow));
        CInstance* bubble = Find(Get(e, var::text_bubble));
        CInstance* speak = Find(Get(e, var::speak_sprite));
        if (frame == seen) {
            run.harness.Report("made: shadow " + (shadow ? Num(shadow->x) + "," + Num(shadow->y) + " " + Num(shadow->depth) : "none") +
                               " bubble " + (bubble ? Num(bubble->x) + "," + Num(bubble->y) + " " + Num(bubble->depth) : "none") +
                               " speak " + (speak ? Num(speak->x) + "," + Num(speak->y) + " " + Num(speak->depth) : "none") +
                               " wall " + (First(kWall) ? Num(First(kWall)->x) + "," + Num(First(kWall)->y) : "none") +
                               " dir " + Num(std::round(Get(e, var::dir) * 100) / 100) + " alarm1 in 60-180 " +
                               Num(Get(e, var::delta_alarm, 1) >= 59 && Get(e, var::delta_alarm, 1) <= 180));
        }
        const double phase = Get(e, var::tutorial_phase);
        // The step that lands already reads phase 7, so it is let in while landedAt is unset. From
        // t210 to t376 that makes 167 moves; without the landing step it would be 166.
        if (Eq(phase, 6) || (Eq(phase, 7) && landedAt < 0)) {
            // Keeps the largest deviation of a step's length from dtr, so a single move that is
            // too long or too short spoils the result for the whole flight.
            worstMove = std::max(worstMove, std::fabs(std::hypot(e->x - fromX, e->y - fromY) - dtr));
            // The shadow stands where the eagle stood before this step's move.
            if (shadow) worstTrail = std::max(worstTrail, std::hypot(shadow->x - fromX, shadow->y - fromY));
            ++moves;
        }
        // Stored after the comparisons and in all phases: the first move of the flight needs the
        // place where the eagle stood before take-off.
        fromX = e->x, fromY = e->y;
        const std::string state =
            "phase " + Num(phase) + " sprite " + Num(Get(e, var::sprite_index)) + " shadow " +
            (shadow ? Num(Get(shadow, var::sprite_index)) + " x" + Num(Get(shadow, var::image_xscale)) : "-") +
            " appear " + (bubble ? Num(Get(bubble, var::appear)) + " disappear " + Num(Get(bubble, var::disappear)) + " lit " + Num(Get(bubble, var::bubble_on, 0)) : "-") +
            " walls " + Num(double(gameharness::LiveInstances(kWall).size())) + " xscale " + Num(Get(e, var::image_xscale));
        // Only a changed state is written, so a missing t means that nothing in the line moved. A
        // flicker of a single frame would add two lines and fail the test.
        if (state != last) run.harness.Report("t" + Num(frame - seen) + " " + state);
        last = state;
        if (Eq(phase, 7) && landedAt < 0) {
            landedAt = frame;
            const double d = std::hypot(e->x - 125, e->y - 154);
            // The flight ends with the first step that comes within 10 of the target, so the
            // distance left is at least 10 - dtr. The start is 176.57 away: 167 moves of 1 leave
            // 9.57, and 56 moves of 3 leave 8.57.
            run.harness.Report("landed within 10 " + Num(d < 10) + " beyond " + Num(10 - dtr) + " " + Num(d >= 10 - dtr) +
                               " moves " + Num(moves) + " each spd x dtr " + Num(worstMove < 1e-3) +
                               " shadow a step behind " + Num(worstTrail < 1e-3) + " speed " +
                               Num(Get(e, var::delta_image_speed)));
        }
        // The shadow's draw of the frame before, tinted by the area at half alpha.
        if (shadow && frame == seen + 2)
            run.harness.Report("shadow drawn at the start, area " + Num(GetGlobal(var::world_number)) + " place " +
                               Num(GetGlobal(var::level_location)) + ": " + ShadowDrawn(run.harness, shadow->id, frame - 1));
        // Looks one frame past the landing, when the shadow has caught up on its one step: its
        // drawn place is the eagle's final one, and the scale of -1 mirrors it.
        if (shadow && landedAt >= 0 && frame == landedAt + 2)
            run.harness.Report("shadow drawn landed: " + ShadowDrawn(run.harness, shadow->id, frame - 1));
        // No expected timeline holds this line. It appears only if the overlay goes on talking
        // after the guide has left phase 0, and then the comparison fails.
        if (speak && Get(speak, var::delta_image_speed) > 0 && phase > 0.5)
            run.harness.Report("t" + Num(frame - seen) + " speak still talking");
        if (frame == seen + frames)
            run.harness.Report("at the end: phase " + Num(phase) + " at " + Num(std::round(e->x)) + "," +
                               Num(std::round(e->y)));
    };
    run.harness.WatchScript(game::row::PlaySound, [&run, &seen](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        // Other objects play sounds in the level too; only the eagle's are kept. Four arguments
        // are read below, so shorter calls are passed over.
        if (!self || self->objectIndex != kEagle || argc < 4) return;
        // FramesStarted counts the current frame as well, so one less is its index; taking seen
        // off gives the same t as in the state lines. seen is captured by reference because it is
        // set only once the eagle exists.
        std::string call = "t" + Num(run.harness.FramesStarted() - 1 - seen) + " sound";
        for (int i = 0; i < 4; ++i) call += " " + Num(ScriptValue_ToReal(*args[i]));
        run.harness.Report(call);
    });
    // The eagle is made in the loading's frame; the test's frames count from there.
    return run.Run(100 + frames);
}

// The guide's whole lesson: murmur, bubble, the wait for the pickup, the
// clearing, the take-off and the flight of 1 x dtr a step that lands within
// 10 of (125, 154), mirrored with its shadow. The bubble opens its first
// piece at its first appear tick and takes the guide's close at its next step. The loading leaves
// the tutorial in area 1, so the shadow is tinted (0, 22, 49) at half alpha.
const char* const kEagleMade =
    "made: shadow 296,198 0 bubble 321,173 -999 speak 292,199 -199 wall 312,160 dir 165.57 alarm1 in 60-180 1\n"
    "t0 phase 0 sprite 3190 shadow 5089 x1 appear 0 disappear 0 lit 0 walls 1 xscale 1\n"
    "shadow drawn at the start, area 1 place 3: draw_sprite_ext 5089 -1 296 198 1 1 0 3216896 0.5\n"
    "t20 phase 2 sprite 3193 shadow 3196 x1 appear 1 disappear 0 lit 0 walls 1 xscale 1\n";

TEST(TutorialEagle, ItGuidesThroughTheRealTutorialLevel) {
    // The wait of phase 4 takes the 90 steps from t120 to t209. Take-off comes one step later,
    // with the sound and phase 6 in the same frame. The mirrored scale appears only on landing, in
    // the same line as phase 7.
    EXPECT_EQ(EagleTimeline(1, false, 500),
              std::string(kEagleMade) +
                  "t25 phase 2 sprite 3193 shadow 3196 x1 appear 1 disappear 0 lit 1 walls 1 xscale 1\n"
                  "t101 phase 3 sprite 3190 shadow 3194 x1 appear 1 disappear 0 lit 1 walls 1 xscale 1\n"
                  "pickups dropped 1 left 1\n"
                  "t120 phase 4 sprite 3190 shadow 3194 x1 appear 0 disappear 0 lit 0 walls 1 xscale 1\n"
                  "hit static 656 999 0 0 0 -1\n"
                  "t209 phase 5 sprite 3190 shadow 3194 x1 appear 0 disappear 0 lit 0 walls 0 xscale 1\n"
                  "t210 sound 399 12 0 -1\n"
                  "t210 phase 6 sprite 3192 shadow 3194 x1 appear 0 disappear 0 lit 0 walls 0 xscale 1\n"
                  "t376 phase 7 sprite 3190 shadow 3194 x-1 appear 0 disappear 0 lit 0 walls 0 xscale -1\n"
                  "landed within 10 1 beyond 9 1 moves 167 each spd x dtr 1 shadow a step behind 1 speed 0.1\n"
                  "shadow drawn landed: draw_sprite_ext 3194 -1 134.268 156.385 -1 1 0 3216896 0.5\n"
                  "at the end: phase 7 at 134,156\n");
}

TEST(TutorialEagle, ASlowFrameRateRunsTheSameLessonInGameTime) {
    // At dtr 3: the talking animation (8 frames at 0.1) in 27 steps, the 1.5 s
    // wait in 30, and 56 moves of 3 px.
    EXPECT_EQ(EagleTimeline(3, false, 300),
              std::string(kEagleMade) +
                  "t21 phase 2 sprite 3193 shadow 3196 x1 appear 1 disappear 0 lit 1 walls 1 xscale 1\n"
                  "t47 phase 3 sprite 3190 shadow 3194 x1 appear 1 disappear 0 lit 1 walls 1 xscale 1\n"
                  "pickups dropped 1 left 1\n"
                  "t120 phase 4 sprite 3190 shadow 3194 x1 appear 0 disappear 0 lit 0 walls 1 xscale 1\n"
                  "hit static 656 999 0 0 0 -1\n"
                  "t149 phase 5 sprite 3190 shadow 3194 x1 appear 0 disappear 0 lit 0 walls 0 xscale 1\n"
                  "t150 sound 399 12 0 -1\n"
                  "t150 phase 6 sprite 3192 shadow 3194 x1 appear 0 disappear 0 lit 0 walls 0 xscale 1\n"
                  "t205 phase 7 sprite 3190 shadow 3194 x-1 appear 0 disappear 0 lit 0 walls 0 xscale -1\n"
                  "landed within 10 1 beyond 7 1 moves 56 each spd x dtr 1 shadow a step behind 1 speed 0.1\n"
                  "shadow drawn landed: draw_sprite_ext 3194 -1 133.3 156.136 -1 1 0 3216896 0.5\n"
                  "at the end: phase 7 at 133,156\n");
}

TEST(TutorialEagle, APauseDuringTheWaitHoldsTheRestOfTheLessonBack) {
    // Sixty paused frames in the 1.5 s wait: the clearing, the take-off and
    // the landing all come sixty frames later than without the pause.
    EXPECT_EQ(EagleTimeline(1, true, 560),
              std::string(kEagleMade) +
                  "t25 phase 2 sprite 3193 shadow 3196 x1 appear 1 disappear 0 lit 1 walls 1 xscale 1\n"
                  "t101 phase 3 sprite 3190 shadow 3194 x1 appear 1 disappear 0 lit 1 walls 1 xscale 1\n"
                  "pickups dropped 1 left 1\n"
                  "t120 phase 4 sprite 3190 shadow 3194 x1 appear 0 disappear 0 lit 0 walls 1 xscale 1\n"
                  "t121 paused for 60 frames\n"
                  "hit static 656 999 0 0 0 -1\n"
                  "t269 phase 5 sprite 3190 shadow 3194 x1 appear 0 disappear 0 lit 0 walls 0 xscale 1\n"
                  "t270 sound 399 12 0 -1\n"
                  "t270 phase 6 sprite 3192 shadow 3194 x1 appear 0 disappear 0 lit 0 walls 0 xscale 1\n"
                  "t436 phase 7 sprite 3190 shadow 3194 x-1 appear 0 disappear 0 lit 0 walls 0 xscale -1\n"
                  "landed within 10 1 beyond 9 1 moves 167 each spd x dtr 1 shadow a step behind 1 speed 0.1\n"
                  "shadow drawn landed: draw_sprite_ext 3194 -1 134.268 156.385 -1 1 0 3216896 0.5\n"
                  "at the end: phase 7 at 134,156\n");
}

// ---------------------------------------------------------------------------
// The murmur, the speak overlay and the pause, on an eagle of the running level

// Murmurs 1 to 4 of an eagle in phase 0: each plays sound 398 and sets the
// overlay talking at 0.2, each comes as many steps after the one before as
// its timer was armed with (over dtr), the overlay plays its 4 frames once
// and rests on frame 0. After murmur 2 a 50-frame pause freezes both; after
// murmur 4 a 30-frame pause takes in the enemy's death (phase 1), which the
// guide only acts on once the pause is over, and it murmurs no more.
std::string MurmurTimeline(double dtr, int32_t frames) {
    // Follows one hand-made eagle through four murmurs, two pauses and its waking. The delays are
    // drawn anew on each run, so the report does not print them: it says whether each lies in
    // range and whether the next murmur came when the delay said it should.
    runstatetest::LevelRun run;
    *run.dtr = dtr;
    // As in the full lesson, the guide steps before the controller, so its Step event gets the
    // test's dtr written just before it runs.
    auto held = run.dtr;
    run.harness.WatchEvent(game::event::o_tutorial_eagle_Step_0,
                           [held](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
    constexpr int32_t kFirstPause = 50, kSecondPause = 30;
    // A murmur's frame together with the delay armed at it is all that is needed to work out when
    // the next one is due.
    struct Murmur {
        int32_t frame;
        double armed;
    };
    std::vector<Murmur> murmurs;
    double eagleId = -1, firstArmed = -1;
    int32_t made = -1, pause1 = -1, pause2 = -1, woken = -1, talkFrom = -1, frozenAt = -1;
    bool frozen = true, alarmRanOut = false;
    std::string reported;
    // Turns a delay into whole steps, rounded up: 100 at dtr 3 takes 34 steps. The small
    // subtraction keeps a quotient that lies a hair above a whole number from costing an extra
    // step.
    const auto steps = [dtr](double armed) { return int32_t(std::ceil(armed / dtr - 1e-9)); };
    run.setUp = [&](int32_t frame, CInstance* c) {
        SetGlobal(var::level_location, 3);
        SetGlobal(var::world_number, 3);  // the shadow's tint: (32, 19, 23)
        eagleId = Make(c, kEagle, 296, 198);
        made = frame;
        // The first murmur follows from the delay armed when the eagle is made, so that value is
        // kept before any step counts it down.
        if (CInstance* e = Find(eagleId)) firstArmed = Get(e, var::delta_alarm, 1);
    };
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!self || self->objectIndex != kEagle || argc < 4) return;
        const int32_t frame = run.harness.FramesStarted() - 1;
        // Any sound of the eagle other than the murmur is reported by its distance from the death
        // and leaves here, so it neither joins the list of murmurs nor restarts the talk
        // measurement.
        if (ScriptValue_ToReal(*args[0]) != 398) {
            run.harness.Report("sound " + Num(ScriptValue_ToReal(*args[0])) + " " + Num(frame - woken) +
                               " frames after the death");
            return;
        }
        const int32_t n = int32_t(murmurs.size()) + 1;
        std::string line = "murmur " + Num(n) + ": sound";
        for (int i = 0; i < 4; ++i) line += " " + Num(ScriptValue_ToReal(*args[i]));
        CInstance* speak = Find(Get(self, var::speak_sprite));
        line += " speak " + (speak ? Num(Get(speak, var::delta_image_speed)) : std::string("none"));
        // Read while the murmur's sound is being played, so the handler has to arm the next delay
        // and set the overlay's speed before it calls PlaySound. In the other order the spent
        // timer would be read here.
        const double armed = Get(self, var::delta_alarm, 1);
        line += " next in 1-3 s " + Num(armed >= 60 && armed <= 180 && armed == std::round(armed));
        // When it came: the steps its timer needed, and the paused frames.
        const int32_t expected = murmurs.empty() ? made + steps(firstArmed) - 1 : murmurs.back().frame + steps(murmurs.back().armed);
        // The first delay starts counting in the frame the eagle is made, hence the - 1: made in
        // frame 3 with 60, it is due in frame 62. Later ones count from the following frame: armed
        // with 60 in frame 100, due in 160. Paused frames are not in this sum, so the pause after
        // murmur 2 makes murmur 3 exactly 50 late.
        const int32_t late = frame - expected;
        line += late == 0 ? " on time" : " " + Num(late) + " frames late";
        // Not in any expected line: a murmur after the enemy's death would add these words and
        // fail the test.
        if (woken >= 0) line += " after waking";
        run.harness.Report(line);
        murmurs.push_back({frame, armed});
        talkFrom = frame;
    });
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* e = Find(eagleId);
        if (!e) return;
        // The pause is tied to the murmur and not to a fixed frame, because the delays are random.
        // Starting 5 frames later catches the overlay in mid-talk: 5 steps of 0.2 put it on frame
        // 1, and at dtr 3 five steps of 0.6 put it on frame 3.
        if (murmurs.size() == 2 && pause1 < 0) pause1 = murmurs[1].frame + 5;
        if (murmurs.size() == 4 && pause2 < 0) pause2 = murmurs[3].frame + 3;
        const bool in1 = pause1 >= 0 && frame >= pause1 && frame < pause1 + kFirstPause;
        const bool in2 = pause2 >= 0 && frame >= pause2 && frame < pause2 + kSecondPause;
        SetGlobal(var::paused, in1 || in2 ? 1 : 0);
        // The death falls 10 frames into a pause of 30, which leaves 20 paused frames. That is why
        // phase 2 is expected 20 frames after the death, at either dtr.
        if (pause2 >= 0 && frame == pause2 + 10) {
            Set(e, var::tutorial_phase, 1);  // the tutorial enemy's death
            woken = frame;
        }
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        CInstance* e = Find(eagleId);
        if (!e) return;
        CInstance* speak = Find(Get(e, var::speak_sprite));
        CInstance* shadow = Find(Get(e, var::shadow));
        if (frame == made + 2 && shadow)
            run.harness.Report("shadow drawn: " + ShadowDrawn(run.harness, shadow->id, frame - 1));
        if (speak && talkFrom >= 0) {
            const double index = Get(speak, var::image_index);
            // Frozen: in the pause the frame stays where it was, the speed saved.
            if (pause1 >= 0 && frame > pause1 && frame < pause1 + kFirstPause) {
                // Notes that at least one paused frame was looked at. frozen starts as true, so
                // without this mark a pause that was not reached would count as a success.
                if (frozenAt < 0) frozenAt = frame;
                frozen = frozen && Eq(index, Get(speak, var::image_index)) && Eq(Get(speak, var::image_speed), 0) &&
                         Eq(Get(speak, var::pause_image_speed), 0.2) && Eq(Get(speak, var::pause_started), 1);
                if (frame == pause1 + 1)
                    run.harness.Report("overlay paused on frame " + Num(std::round(index * 1000) / 1000));
            }
            // A talk is over when the overlay rests on frame 0 with no speed, outside a pause.
            // Four frames at 0.2 take 20 steps; at 0.6 they take 6.67, so 7.
            if (Eq(Get(speak, var::delta_image_speed), 0) && Eq(index, 0) && Eq(Get(speak, var::pause_started), 0)) {
                run.harness.Report("talk " + Num(double(murmurs.size())) + " took " + Num(frame - talkFrom) + " frames");
                // Stops the finished talk from being reported again in the frames that follow,
                // until the next murmur sets a new start.
                talkFrom = -1;
            }
        }
        if (woken >= 0) {
            const std::string phase = "phase " + Num(Get(e, var::tutorial_phase));
            // The phase is reported on change only. A phase that begins and ends within one frame
            // stays unseen, which is why 3 is missing from the expected lines.
            if (phase != reported) run.harness.Report(phase + " " + Num(frame - woken) + " frames after the death");
            reported = phase;
            // Once the timer has reached 0 after the waking it has to stay there; if it is armed
            // again, the branch below reports it and clears the mark.
            if (Eq(Get(e, var::delta_alarm, 1), 0)) alarmRanOut = true;
            else if (alarmRanOut) alarmRanOut = false, run.harness.Report("alarm 1 armed again");
        }
        // The summary comes in the run's last frame, so the timer has had the whole rest of the
        // lesson in which it could have been armed again.
        if (frame == frames - 1)
            run.harness.Report("overlay frozen through the pause " + Num(frozen && frozenAt >= 0) +
                               "; murmur timer ran out after waking and stayed so " + Num(alarmRanOut));
    };
    return run.Run(frames);
}

TEST(TutorialEagle, ItMurmursEveryOneToThreeSecondsUntilWokenAndTheOverlayTalksOnce) {
    // A colour is packed with red lowest, then green times 256, then blue times 65536. For (32,
    // 19, 23) that is 32 + 4864 + 1507328 = 1512224.
    const std::string colour = Num(32 + 19 * 256 + 23 * 65536);
    struct Case {
        double dtr;
        int32_t frames;
        int32_t talk;           // steps of 0.2 x dtr over the overlay's 4 frames
        double pausedOn;        // the overlay's frame 5 steps into murmur 2
        // No pickup lies about: the animation's end (phase 3) and the Step
        // that finds none (phase 4) come in one frame.
        const char* afterWaking;
    };
    // Both rows count from the death. At dtr 1 phase 4 comes at 101, phase 5 at 190 after 90
    // counted steps, and the flight runs from 191 to 357, again 167 moves. The fourth talk spans
    // the second pause, so it takes 20 + 30 = 50 frames, or 7 + 30 = 37 at dtr 3.
    const Case cases[] = {
        {1, 1100, 20, 1,
         "phase 2 20 frames after the death\n"
         "talk 4 took 50 frames\n"
         "phase 4 101 frames after the death\n"
         "phase 5 190 frames after the death\n"
         "sound 399 191 frames after the death\n"
         "phase 6 191 frames after the death\n"
         "phase 7 357 frames after the death\n"},
        {3, 600, 7, 3,
         "phase 2 20 frames after the death\n"
         "talk 4 took 37 frames\n"
         "phase 4 47 frames after the death\n"
         "phase 5 76 frames after the death\n"
         "sound 399 77 frames after the death\n"
         "phase 6 77 frames after the death\n"
         "phase 7 132 frames after the death\n"},
    };
    for (const Case& k : cases) {
        const std::string talk = Num(k.talk);
        EXPECT_EQ(MurmurTimeline(k.dtr, k.frames),
                  "shadow drawn: draw_sprite_ext 5089 -1 296 198 1 1 0 " + colour + " 0.5\n"
                  "murmur 1: sound 398 12 0 -1 speak 0.2 next in 1-3 s 1 on time\n"
                  "talk 1 took " + talk + " frames\n"
                  "murmur 2: sound 398 12 0 -1 speak 0.2 next in 1-3 s 1 on time\n"
                  "overlay paused on frame " + Num(k.pausedOn) + "\n"
                  "talk 2 took " + Num(k.talk + 50) + " frames\n"
                  "murmur 3: sound 398 12 0 -1 speak 0.2 next in 1-3 s 1 50 frames late\n"
                  "talk 3 took " + talk + " frames\n"
                  "murmur 4: sound 398 12 0 -1 speak 0.2 next in 1-3 s 1 on time\n"
                  "phase 1 0 frames after the death\n" +
                  k.afterWaking +
                  "overlay frozen through the pause 1; murmur timer ran out after waking and stayed so 1\n")
            << "dtr " << k.dtr;
    }
}

// The guide's handlers one at a time, on eagles made by hand.
TEST(TutorialEagle, ItsHandlersActOnlyWhereTheirPhaseAndSpriteSaySo) {
    gentest::GeneratorRun run;
    run.body = [&run](CInstance* c) {
        using script::ScriptReal;
        namespace row = game::row;
        // The bubble's height by language: the larger scripts sit 12 above, the rest 25.
        std::string bubbles = "bubble by language:";
        // The eagle stands at y 198, so 173 is 25 above it and 186 is 12 above it. The values 5
        // and 6 are the two sides of the change.
        for (double lan : {0.0, 5.0, 6.0, 9.0, 10.0, 6.000001}) {
            SetGlobal(var::lan_number, lan);
            CInstance* e = Find(Make(c, kEagle, 296, 198));
            // The bubble is found through the id its own eagle holds, since the eagles of the
            // earlier languages are still alive at the same spot until the loop is done.
            CInstance* b = e ? Find(Get(e, var::text_bubble)) : nullptr;
            bubbles += " " + Num(lan) + "=" + (b ? Num(b->x) + "," + Num(b->y) : std::string("none"));
        }
        run.Report(bubbles);
        SetGlobal(var::lan_number, 0);
        DestroyAll(c, kEagle);
        CInstance* e = Find(Make(c, kEagle, 296, 198));
        CInstance* speak = e ? Find(Get(e, var::speak_sprite)) : nullptr;
        // A missing eagle leaves speak null too, so this one check covers both. The report then
        // lacks the expected lines, and the test fails without touching a null pointer.
        if (!speak) return run.Report("no eagle");
        run.Report("overlay made still on frame " + Num(Get(speak, var::image_index)) + " speeds " +
                   Num(Get(speak, var::delta_image_speed)) + " " + Num(Get(speak, var::image_speed)));
        // A murmur while the overlay still talks: the same speed, the animation runs on.
        Set(speak, var::delta_image_speed, 0.2);
        // Frame 2 lies in the middle of the animation, so a murmur that restarted it would show up
        // as frame 0.
        Set(speak, var::image_index, 2);
        // Both murmur lines count sounds from this point. The first handler call brings the count
        // to 1, and it is still 1 after the call in phase 3, which therefore played nothing.
        const size_t sounds = run.harness.sounds.size();
        ScriptReal(e, e, row::TutorialEagleAlarm1);
        run.Report("murmur mid-talk: frame " + Num(Get(speak, var::image_index)) + " speed " +
                   Num(Get(speak, var::delta_image_speed)) + " sounds " +
                   Num(double(run.harness.sounds.size() - sounds)) +
                   (run.harness.sounds.size() > sounds ? " " + Num(run.harness.sounds.back().sound) : ""));
        // Out of phase 0 the murmur does nothing and is not armed again.
        Set(e, var::tutorial_phase, 3);
        // Set takes the value before the index: this puts timer 1 at 0. The handler is called
        // directly and not by its timer, so any other value afterwards could only come from arming
        // it again.
        Set(e, var::delta_alarm, 0, 1);
        Set(speak, var::delta_image_speed, 0);
        ScriptReal(e, e, row::TutorialEagleAlarm1);
        run.Report("murmur in phase 3: timer " + Num(Get(e, var::delta_alarm, 1)) + " overlay speed " +
                   Num(Get(speak, var::delta_image_speed)) + " sounds " +
                   Num(double(run.harness.sounds.size() - sounds)));
        // The end of any sprite but the talking one changes nothing.
        for (double sprite : {3190.0, 3192.0, 3194.0}) {
            // Phase 3 and the sprite are expected to come out unchanged for all three, so the
            // handler goes by the sprite whose animation ended and does not simply move the phase
            // on.
            Set(e, var::sprite_index, sprite);
            ScriptReal(e, e, row::TutorialEagleEnd);
            run.Report("end of " + Num(sprite) + ": phase " + Num(Get(e, var::tutorial_phase)) + " sprite " +
                       Num(Get(e, var::sprite_index)));
        }
        Set(e, var::tutorial_phase, 2);
        // The same handler with the talking sprite does act: the phase goes from 2 to 3, the eagle
        // returns to sprite 3190 and its shadow changes to 3194.
        Set(e, var::sprite_index, game::sprite::s_tutorial_eagle_talk);
        ScriptReal(e, e, row::TutorialEagleEnd);
        CInstance* shadow = Find(Get(e, var::shadow));
        run.Report("end of 3193: phase " + Num(Get(e, var::tutorial_phase)) + " sprite " +
                   Num(Get(e, var::sprite_index)) + " shadow " + (shadow ? Num(Get(shadow, var::sprite_index)) : "-"));
        // The leave with no wall and no static enemy left: only the phase moves on.
        DestroyAll(c, kWall);
        // With the wall and the enemy both gone, the handler meets an empty level and still has to
        // finish its work.
        DestroyAll(c, 656);
        // The eagle is in phase 3 here, not in the waiting phase 4, and is still expected in phase
        // 5: the handler sets the phase outright and does not count it up by one.
        ScriptReal(e, e, row::TutorialEagleAlarm0);
        run.Report("leave with nothing to clear: phase " + Num(Get(e, var::tutorial_phase)));
        DestroyAll(c, kEagle);
    };
    EXPECT_EQ(run.Go(),
              "bubble by language: 0=321,173 5=321,173 6=321,186 9=321,186 10=321,186 6.000001=321,186\n"
              "overlay made still on frame 0 speeds 0 0\n"
              "murmur mid-talk: frame 2 speed 0.2 sounds 1 398\n"
              "murmur in phase 3: timer 0 overlay speed 0 sounds 1\n"
              "end of 3190: phase 3 sprite 3190\n"
              "end of 3192: phase 3 sprite 3192\n"
              "end of 3194: phase 3 sprite 3194\n"
              "end of 3193: phase 3 sprite 3190 shadow 3194\n"
              "leave with nothing to clear: phase 5\n");
}

}  // namespace tutorial_test
