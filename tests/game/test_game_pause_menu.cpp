// The open pause popup's menu through the real start-up: a level is entered,
// the pause screen is put where its set-up leaves it (open, unlocked), and
// the players' sticks and popup keys move the menu cursor, the strips and
// their windows; the selected entry's texts reach the controller.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/game/RunStateSupport.h"

namespace pause_menu {

using runstatetest::LevelRun;
using runstatetest::Num;
namespace var = game::var;

// The sound whose starts Clicks counts as cursor moves; a push that leaves the cursor where it was
// is expected to start none.
constexpr int32_t kMoveSound = 178;
constexpr int32_t kMenuGenerator = 863;      // o_MainMenuGenerator
constexpr int32_t kMenuInventoryItem = 860;  // o_menu_inventory_item
// Reports begin at this frame and the table's pushes land on it, so the first paused step is the
// one under test.
constexpr int32_t kFirst = 3;                // the frame the level is entered and paused

// One player's page as the pause set-up leaves it.
struct Page {
    // A count that serves twice: it is written as the player's found total and it sets how many
    // grid rows are filled, so the two agree.
    double items = 0;
    double artefacts = 0;
    // Goes into column 1 of the player's pause_player row, and artefactStart into column 2; Look
    // prints the pair as "starts".
    double itemStart = 0;
    double artefactStart = 0;
};

// A stick or popup key held by a slot's player from frame `first` to `last`.
struct Hold {
    // The player's slot number, not the row on the pause screen; the two differ once slots leaves
    // gaps.
    int32_t slot;
    // Kept as a pointer and read during the run, so it has to name an entry that outlives the run,
    // as those in game::var do.
    const VariableRefEntry* axis;
    double value;
    int32_t first;
    // Inclusive: first 3 and last 3 hold the axis for one step.
    int32_t last;
};

// What the pause set-up and the popup's content leave before the first
// paused step.
struct PauseSetUp {
    int32_t players = 1;
    // With slots {1, 3}, row 0 of the pause screen is the player of slot 1 and row 1 that of slot
    // 3.
    std::vector<int32_t> slots;  // empty: 0 .. players-1
    double run = 0;
    std::vector<Page> pages;  // row k: the player of the k-th used slot
    double popupIndex = 0;
    double hIndex = 0;
    double vIndex = 0;
    // At 0 a vertical push moves popup_index through the entries; at 1 it moves popup_v_index
    // between the two strips of the page chosen by select.
    double depth = 0;
    double select = 0;
    // One horizontal cursor per page row, used inside a page; hIndex is the cursor of the
    // one-player strips. SetUpPause reads four elements, so a replacement must keep that length.
    std::vector<double> h2 = {0, 0, 0, 0};
    // Despite its name this is the index of the last entry, not the number of entries: with 4, a
    // push down from entry 4 wraps to 0.
    double indexCount = -1;  // -1: 4 with one player, 3 with more
    double hCount = -1;      // -1: 12 with one player, 5 with more
    double withKeyboard = -1;
    bool inventoryItem = true;  // an o_menu_inventory_item is on the pause screen
};

// Item numbers in the grids: the player's number times 100 plus the row;
// artefacts 1000 on. Cells past a strip keep the grid's starting value.
double ItemAt(int32_t player, int32_t row) { return 100.0 * player + row; }
// The ranges keep the grids and players apart in a report: row 2 of slot 1 is item 102 but
// artefact 1102.
double ArtefactAt(int32_t player, int32_t row) { return 1000.0 + 100.0 * player + row; }

// Checks the kind before taking the text, so a variable holding a number or undefined gives a
// readable mark in the report instead of a null pointer.
std::string Text(CInstance* c, const VariableRefEntry& v) {
    script::Value value;
    script::Read(c, v.slot, *value);
    return value->Kind() == kKindString && value->GetStringText() ? value->GetStringText() : "(no text)";
}

// Lays a paused menu over a running level and reports one line per chosen frame. Call Use and fill
// holds and reportFrames before Run, since the callbacks read them while the run goes on. The
// callbacks capture this, so a copied or moved object would still drive the one it came from.
struct PauseMenuRun : LevelRun {
    PauseSetUp pause;
    std::vector<Hold> holds;
    std::set<int32_t> reportFrames;  // empty: every frame from the first paused one
    // Shared with the script watcher, which holds its own reference, so the counter stays valid
    // however long the harness keeps that watcher.
    std::shared_ptr<int32_t> rebuilds = std::make_shared<int32_t>(0);
    int32_t rebuildsBefore = 0;

    PauseMenuRun() {
        standins::Use(harness, "tsl_Script_SwitchItem");
        standins::Use(harness, "tsl_Script_GetItemText");
        auto count = rebuilds;
        harness.WatchScript(game::row::PopupContent, [count](CInstance*, CInstance*, int, ScriptValue**) { ++*count; });
        setUp = [this](int32_t, CInstance* c) { SetUpPause(c); };
        beforeStep = [this](int32_t frame, CInstance*) {
            // Taken before the step so that Look can report the rebuilds of this frame alone,
            // without those of start-up and earlier frames.
            rebuildsBefore = *rebuilds;
            SetAxes(frame);
        };
        afterStep = [this](int32_t frame, CInstance* c) {
            // Frames before the pause are dropped even when reportFrames is empty, as the menu is
            // not yet set up there.
            if (frame < kFirst || (!reportFrames.empty() && !reportFrames.count(frame))) return;
            harness.Report(std::to_string(frame) + ": " + Look(frame, c));
        };
    }

    std::vector<int32_t> Slots() const {
        std::vector<int32_t> slots = pause.slots;
        if (slots.empty())
            for (int32_t k = 0; k < pause.players; ++k) slots.push_back(k);
        return slots;
    }

    // The level entered, and the pause screen over it.
    void Use(const PauseSetUp& setUp) {
        // The parameter hides the setUp callback assigned in the constructor; that callback later
        // reads this copy, so nothing is applied to the game yet.
        pause = setUp;
        level.players = setUp.players;
        level.slots = setUp.slots;
        level.run = setUp.run;
    }

    // Runs as the level's set-up callback, once player instances and grids exist. It writes the
    // state that a finished opening would leave, then the cursors, then each player's strips.
    void SetUpPause(CInstance* c) {
        using namespace script;
        // The loading sweeps the menu scene away before a level runs.
        controllerstep::Call(c, "instance_destroy", {kMenuGenerator});
        SetGlobal(var::paused, 1);
        SetGlobal(var::menu_lock, 0);
        Set(c, var::popup_close, 0);
        Set(c, var::popup_end, 1);
        // The gate that lets a stick move the menu. A step that takes a push leaves it at 0 and
        // starts delta_alarm 2, which is why it has to be 1 beforehand.
        Set(c, var::switch_menu_item, 1);
        SetGlobal(var::with_keyboard, pause.withKeyboard);
        const bool one = pause.players < 2;
        Set(c, var::popup_menu_index_count, pause.indexCount >= 0 ? pause.indexCount : one ? 4 : 3);
        Set(c, var::popup_menu_h_index_count, pause.hCount >= 0 ? pause.hCount : one ? 12 : 5);
        Set(c, var::pause_index_depth, pause.depth);
        Set(c, var::pause_player_select, pause.select);
        SetGlobal(var::popup_index, pause.popupIndex);
        SetGlobal(var::popup_h_index, pause.hIndex);
        SetGlobal(var::popup_v_index, pause.vIndex);
        for (int32_t k = 0; k < 4; ++k) SetGlobal(var::popup_h2_index, pause.h2[size_t(k)], k);
        const double items = GetGlobal(var::list_items_grid), artefacts = GetGlobal(var::artefacts_grid);
        const std::vector<int32_t> slots = Slots();
        // Two numberings meet here: k is the row on the pause screen and indexes pause_player,
        // while n is the slot and indexes the found counts and the grid columns. Mixing them goes
        // unnoticed with slots 0, 1 but not with 1, 3.
        for (size_t k = 0; k < slots.size(); ++k) {
            const int32_t n = slots[k];
            // A player without a page of their own gets empty strips instead of reading past the
            // end of pages.
            const Page page = k < pause.pages.size() ? pause.pages[k] : Page{};
            Set(c, var::pause_player, playerIds[size_t(n)], Element(int32_t(k), 0));
            Set(c, var::pause_player, page.itemStart, Element(int32_t(k), 1));
            Set(c, var::pause_player, page.artefactStart, Element(int32_t(k), 2));
            SetGlobal(var::list_items_found, page.items, n);
            SetGlobal(var::artefacts_found, page.artefacts, n);
            for (int32_t row = 0; row < int32_t(page.items); ++row)
                controllerstep::Call(c, "ds_grid_set", {items, double(n), double(row), ItemAt(n, row)});
            for (int32_t row = 0; row < int32_t(page.artefacts); ++row)
                controllerstep::Call(c, "ds_grid_set", {artefacts, double(n), double(row), ArtefactAt(n, row)});
        }
        // A marker text: a report that still shows "before" means the step did not write the
        // selected entry's name or description.
        Value before("before");
        Write(c, var::menu_i_name.slot, *before);
        Write(c, var::menu_i_des.slot, *before);
        if (pause.inventoryItem) controllerstep::Call(c, "instance_create_depth", {0, 0, 0, kMenuInventoryItem});
    }

    // Clears the four axes of the present players before applying the holds, so a hold ends by
    // itself after its last frame and no earlier value leaks into a step. Where two holds cover
    // the same axis, the later one in the list wins.
    void SetAxes(int32_t frame) {
        for (int32_t slot = 0; slot < 4; ++slot) {
            CInstance* p = PlayerIn(slot);
            if (!p) continue;
            for (const VariableRefEntry* axis : {&var::xaxis, &var::yaxis, &var::popup_xaxis, &var::popup_yaxis})
                script::Set(p, *axis, 0);
        }
        for (const Hold& h : holds)
            if (frame >= h.first && frame <= h.last)
                if (CInstance* p = PlayerIn(h.slot)) script::Set(p, *h.axis, h.value);
    }
    // A hold of a single frame, enough for one move because the step reads the axis while the gate
    // is open.
    void Tap(int32_t slot, const VariableRefEntry& axis, double value, int32_t frame) {
        holds.push_back({slot, &axis, value, frame, frame});
    }

    int32_t Clicks(int32_t frame) const {
        int32_t n = 0;
        for (const gameharness::SoundStart& s : harness.sounds)
            if (s.frame == frame && s.sound == kMoveSound) ++n;
        return n;
    }

    // The menu's state after the controller's step of `frame`.
    std::string Look(int32_t frame, CInstance* c) {
        using namespace script;
        // The h2 cursor and the strip starts are read for the selected row, so a case on another
        // page must put its values in that row. Outside a page the cases leave select at 0 and see
        // row 0.
        const int32_t row = int32_t(Get(c, var::pause_player_select));
        return "index " + Num(GetGlobal(var::popup_index)) + " h " + Num(GetGlobal(var::popup_h_index)) + " v " +
               Num(GetGlobal(var::popup_v_index)) + " h2 " + Num(GetGlobal(var::popup_h2_index, row)) + " starts " +
               Num(Get(c, var::pause_player, Element(row, 1))) + "/" +
               Num(Get(c, var::pause_player, Element(row, 2))) + " clicks " + std::to_string(Clicks(frame)) +
               " rebuilds " + std::to_string(*rebuilds - rebuildsBefore) + " gate " +
               Num(Get(c, var::switch_menu_item)) + " alarm " + Num(Get(c, var::delta_alarm, 2)) + " name '" +
               Text(c, var::menu_i_name) + "' des '" + Text(c, var::menu_i_des) + "'";
    }
};

// The fields of a Look line, for expectations that name only some of them.
std::string Field(const std::string& line, const std::string& name) {
    // The spaces on both sides keep "h" from matching inside "h2". In "3: index 1 h 0 v 0" the
    // name "h" is found after the 1, and its value starts three characters on.
    const size_t at = line.find(" " + name + " ");
    if (at == std::string::npos) return "(no " + name + ")";
    const size_t from = at + name.size() + 2;
    // A quoted value runs to the closing quote, so a text with spaces comes back whole; a bare
    // value ends at the next space.
    if (line[from] == '\'') return line.substr(from + 1, line.find('\'', from + 1) - from - 1);
    return line.substr(from, line.find(' ', from) - from);
}

// A newline at the end of the report adds no empty line, so the number of lines equals the number
// of reported frames. An unfinished last line is still kept.
std::vector<std::string> Lines(const std::string& report) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < report.size()) {
        const size_t end = report.find('\n', from);
        lines.push_back(report.substr(from, end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return lines;
}

// One move from a set-up state: the menu's state after the step.
struct VerticalCase {
    const char* name;
    PauseSetUp pause;
    // The expected values below are strings because they are compared with the printed Look line.
    double push;  // the stick's yaxis in the one step: positive is down
    const char* index;
    const char* h;
    const char* v;
    const char* h2;
    int32_t clicks;
};

PauseSetUp OnePlayer(double items, double artefacts, double index, double run = 0) {
    PauseSetUp p;
    p.pages = {{items, artefacts, 0, 0}};
    p.popupIndex = index;
    p.run = run;
    return p;
}
// The same found count fills both strips of both players; 0 gives the cases in which several
// players' empty strips are not skipped.
PauseSetUp TwoPlayers(double index, double run = 0, double found = 3) {
    PauseSetUp p;
    p.players = 2;
    p.pages = {{found, found, 0, 0}, {found, found, 0, 0}};
    p.popupIndex = index;
    p.run = run;
    return p;
}
// Inside the page of row 1 (the player of slot 1) with its strip v.
PauseSetUp OnPage(double items, double artefacts, double v, double h2 = 0) {
    PauseSetUp p;
    p.players = 2;
    p.pages = {{3, 2, 0, 0}, {items, artefacts, 0, 0}};
    p.depth = 1;
    p.select = 1;
    p.vIndex = v;
    // Placed in element 1 to match select, since Look prints the cursor of the selected row.
    p.h2 = {0, h2, 0, 0};
    return p;
}
PauseSetUp WithH(PauseSetUp p, double h) {
    p.hIndex = h;
    return p;
}

// Lets the test library print a failing case by name instead of dumping the struct's bytes.
void PrintTo(const VerticalCase& c, std::ostream* os) { *os << c.name; }

class VerticalMoves : public ::testing::TestWithParam<VerticalCase> {};

TEST_P(VerticalMoves, OneMoveLandsOnTheEntryOrStripTheRulesGive) {
    const VerticalCase& c = GetParam();
    PauseMenuRun run;
    run.Use(c.pause);
    // Slot 0 pushes even in the page cases, where the selected page belongs to slot 1.
    run.Tap(0, var::yaxis, c.push, kFirst);
    run.reportFrames = {kFirst};
    const std::vector<std::string> lines = Lines(run.Run(kFirst + 1));
    // Guards the lines[0] below, and shows the harness output if the paused frame was never
    // reported.
    ASSERT_EQ(lines.size(), 1u) << run.harness.output;
    const std::string& line = lines[0];
    EXPECT_EQ(Field(line, "index"), c.index) << line;
    EXPECT_EQ(Field(line, "h"), c.h) << line;
    EXPECT_EQ(Field(line, "v"), c.v) << line;
    EXPECT_EQ(Field(line, "h2"), c.h2) << line;
    EXPECT_EQ(Field(line, "clicks"), std::to_string(c.clicks)) << line;
    // These last three hold for the cases that stay put as well: a push with nowhere to go starts
    // no sound, yet still rebuilds the content once, closes the gate and sets the alarm.
    EXPECT_EQ(Field(line, "rebuilds"), "1") << line;
    EXPECT_EQ(Field(line, "gate"), "0") << line;
    EXPECT_EQ(Field(line, "alarm"), "21") << line;
}

constexpr double kDown = 1, kUp = -1;

// With one player, entry 0 is the item strip and 1 the artefact strip, and a move passes over an
// empty one: down from 4 with both empty goes 0, 1, 2 and stops at 2. Run 2 also steps over entry
// 3 with one player and entry 2 with several. Landing on a short strip pulls the cursor to its
// last cell: h 9 on 5 items becomes 4. The names become test names, so they must stay unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    GamePauseMenu, VerticalMoves,
    ::testing::Values(
        VerticalCase{"DownOneEntry", OnePlayer(3, 2, 0), kDown, "1", "0", "0", "0", 1},
        VerticalCase{"DownFromTheLastWrapsToTheItems", OnePlayer(3, 2, 4), kDown, "0", "0", "0", "0", 1},
        VerticalCase{"UpFromTheItemsWrapsToTheLast", OnePlayer(3, 2, 0), kUp, "4", "0", "0", "0", 1},
        VerticalCase{"UpOneEntry", OnePlayer(3, 2, 3), kUp, "2", "0", "0", "0", 1},
        VerticalCase{"DownWrapSkipsBothEmptyStrips", OnePlayer(0, 0, 4), kDown, "2", "0", "0", "0", 1},
        VerticalCase{"UpSkipsBothEmptyStripsToTheLast", OnePlayer(0, 0, 2), kUp, "4", "0", "0", "0", 1},
        VerticalCase{"DownWrapSkipsEmptyItems", OnePlayer(0, 2, 4), kDown, "1", "0", "0", "0", 1},
        VerticalCase{"DownSkipsEmptyArtefacts", OnePlayer(2, 0, 0), kDown, "2", "0", "0", "0", 1},
        VerticalCase{"UpSkipsEmptyArtefacts", OnePlayer(2, 0, 2), kUp, "0", "0", "0", "0", 1},
        VerticalCase{"UpFromEntryOneWithEmptyItemsToTheLast", OnePlayer(0, 2, 1), kUp, "4", "0", "0", "0", 1},
        VerticalCase{"UpWrapFromEntryZeroSkipsNothing", OnePlayer(0, 0, 0), kUp, "4", "0", "0", "0", 1},
        VerticalCase{"DailyOnePlayerDownStepsOverThree", OnePlayer(3, 2, 2, 2), kDown, "4", "0", "0", "0", 1},
        VerticalCase{"DailyOnePlayerUpStepsOverThree", OnePlayer(3, 2, 4, 2), kUp, "2", "0", "0", "0", 1},
        VerticalCase{"SeededOnePlayerDownTakesThree", OnePlayer(3, 2, 2, 1), kDown, "3", "0", "0", "0", 1},
        VerticalCase{"DailySeveralDownStepsOverTwo", TwoPlayers(1, 2), kDown, "3", "0", "0", "0", 1},
        VerticalCase{"DailySeveralUpStepsOverTwo", TwoPlayers(3, 2), kUp, "1", "0", "0", "0", 1},
        VerticalCase{"SeveralDownTakesTwo", TwoPlayers(1), kDown, "2", "0", "0", "0", 1},
        VerticalCase{"SeveralDownFromTheLastWraps", TwoPlayers(3), kDown, "0", "0", "0", "0", 1},
        VerticalCase{"SeveralSkipNoEmptyStrip", TwoPlayers(3, 0, 0), kDown, "0", "0", "0", "0", 1},
        VerticalCase{"SeveralUpSkipsNoEmptyStrip", TwoPlayers(1, 0, 0), kUp, "0", "0", "0", "0", 1},
        VerticalCase{"PageDownToArtefacts", OnPage(3, 2, 0), kDown, "0", "0", "1", "0", 1},
        VerticalCase{"PageDownBackToItems", OnPage(3, 2, 1), kDown, "0", "0", "0", "0", 1},
        VerticalCase{"PageUpToItems", OnPage(3, 2, 1), kUp, "0", "0", "0", "0", 1},
        VerticalCase{"PageUpWrapsToArtefacts", OnPage(3, 2, 0), kUp, "0", "0", "1", "0", 1},
        VerticalCase{"PageWithoutArtefactsStays", OnPage(3, 0, 0), kDown, "0", "0", "0", "0", 0},
        VerticalCase{"PageWithoutItemsStays", OnPage(0, 2, 1), kUp, "0", "0", "1", "0", 0},
        VerticalCase{"ShortItemStripPullsTheCursorBack", WithH(OnePlayer(5, 2, 4), 9), kDown, "0", "4", "0", "0", 1},
        VerticalCase{"ShortArtefactStripPullsTheCursorBack", WithH(OnePlayer(5, 3, 0), 9), kDown, "1", "2", "0", "0",
                     1},
        VerticalCase{"LongStripKeepsTheCursor", WithH(OnePlayer(13, 2, 4), 9), kDown, "0", "9", "0", "0", 1},
        VerticalCase{"CursorInsideAShortStripStays", WithH(OnePlayer(5, 2, 4), 3), kDown, "0", "3", "0", "0", 1},
        VerticalCase{"OtherEntriesPullNothing", WithH(OnePlayer(5, 2, 1), 9), kDown, "2", "9", "0", "0", 1},
        VerticalCase{"ShortPageStripPullsTheCursorBack", OnPage(4, 3, 0, 5), kDown, "0", "0", "1", "2", 1},
        VerticalCase{"ShortPageItemStripPullsTheCursorBack", OnPage(4, 3, 1, 5), kDown, "0", "0", "0", "3", 1},
        VerticalCase{"LongPageStripKeepsTheCursor", OnPage(4, 6, 0, 5), kDown, "0", "0", "1", "5", 1}),
    [](const ::testing::TestParamInfo<VerticalCase>& info) { return std::string(info.param.name); });

}  // namespace pause_menu
