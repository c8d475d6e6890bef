// The open pause popup's menu through the real start-up: a level is entered,
// the pause screen is put where its set-up leaves it (open, unlocked), and
// the players' sticks and popup keys move the menu cursor, the strips and
// their windows; the selected entry's texts reach the controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/RunStateSupport.h"

namespace pause_menu {

using runstatetest::LevelRun;
using runstatetest::Num;
namespace var = game::var;

// Clicks() counts the starts of this sound, so a step's click count tells whether the move changed
// anything.
constexpr int32_t kMoveSound = game::sound::snd_menu_back;
constexpr int32_t kMenuInventoryItem = game::object::o_menu_inventory_item;
constexpr int32_t kFirst = 3;                // the frame the level is entered and paused

// One player's page as the pause set-up leaves it.
struct Page {
    double items = 0;
    double artefacts = 0;
    // First entry shown in the window, counted from 0. Start 7 with a cursor at 12 selects row 19
    // of the strip.
    double itemStart = 0;
    double artefactStart = 0;
};

// A stick or popup key held by a slot's player from frame `first` to `last`.
struct Hold {
    int32_t slot;
    // A pointer to one of the var:: references, which outlive the run; the hold does not own it.
    const VariableRefEntry* axis;
    double value;
    int32_t first;
    // Inclusive, so first equal to last holds the push for exactly one frame.
    int32_t last;
};

// What the pause set-up and the popup's content leave before the first
// paused step.
struct PauseSetUp {
    int32_t players = 1;
    // Slot numbers, not rows. With {2} the only player sits in slot 2 while their page is still
    // pages[0] and their menu row is row 0.
    std::vector<int32_t> slots;  // empty: 0 .. players-1
    // The case tables use 1 for a seeded run and 2 for a daily one. In a daily run the menu passes
    // over an entry: index 3 with one player, index 2 with two.
    double run = 0;
    std::vector<Page> pages;  // row k: the player of the k-th used slot
    // Selected entry at the top level. With one player, 0 is the item strip and 1 the artefact
    // strip; with two players, 0 is the entry that has player columns.
    double popupIndex = 0;
    double hIndex = 0;
    // Strip selected inside a player's page: 0 for items, 1 for artefacts.
    double vIndex = 0;
    // 0 at the top level, 1 inside a player's page, which OnPage sets together with select.
    double depth = 0;
    double select = 0;
    // Cursor of each page by row, used in place of hIndex once inside a page.
    std::vector<double> h2 = {0, 0, 0, 0};
    // The highest index, not the number of entries: 4 gives the five entries 0 to 4, and a move
    // down from 4 wraps to 0.
    double indexCount = -1;  // -1: 4 with one player, 3 with more
    // The cursor's last position in the window, so the window is one wider: 12 gives 13 entries, 5
    // gives 6.
    double hCount = -1;      // -1: 12 with one player, 5 with more
    // Slot of the player whose popup keys also push the menu; -1 leaves the popup keys without
    // effect for everyone.
    double withKeyboard = -1;
    int32_t inventoryItems = 1;  // o_menu_inventory_items on the pause screen
    double gate = 1;            // switch_menu_item
    bool entryTexts = true;     // the entries' texts name their numbers, not the game's own
    bool pagesFilled = true;    // false: a tournament's pause, whose set-up fills no pages (rows name no player)
    double tOn = 0;
};

// Item numbers in the grids: the player's number times 100 plus the row;
// artefacts 1000 on. Cells past a strip keep the grid's starting value.
double ItemAt(int32_t player, int32_t row) { return 100.0 * player + row; }
// Player 1, row 4 gives 1104. The extra 1000 keeps artefacts apart from items, which NameEntry
// relies on to choose the key.
double ArtefactAt(int32_t player, int32_t row) { return 1000.0 + 100.0 * player + row; }

// The language's texts of an entry replaced by ones that name its number
// ("name N", "description N"), so a line shows which entry was looked up;
// an artefact's name then carries the weight the collection log gives (one
// blank for a number past the log's artefacts, such as a second player's).
void NameEntry(CInstance* c, double number) {
    using namespace script;
    // Item numbers stay below 1000 here, since slots run from 0 to 3 and the longest strip has 20
    // rows.
    const bool artefact = number >= 1000;
    // The key takes the number without the 1000, while the text keeps it whole: 1104 is stored
    // under artefact_name_104 as "name 1104".
    const std::string n = Num(artefact ? number - 1000 : number), shown = Num(number);
    Value texts, r;
    ReadGlobal(var::lan_map.slot, *texts);
    const std::string keys[2] = {(artefact ? "artefact_name_" : "item_name_") + n,
                                 (artefact ? "artefact_des_" : "item_des_") + n};
    const std::string values[2] = {"name " + shown, "description " + shown};
    for (int32_t k = 0; k < 2; ++k)
        Builtin(c, c, r, game::builtin::ds_map_replace, texts, keys[k].c_str(), values[k].c_str());
}

// The catalogue's runs for the entry objects, and the last item_number the
// catalogue was asked about.
struct CatalogueSeen {
    int32_t switches = 0;
    int32_t texts = 0;
    // Starts at a value that no lookup in these tests gives. An empty cell leaves -1, so -99 can
    // only mean that the catalogue was not asked.
    double number = -99;
};

// A value that is no string, or has no characters behind it, becomes "(no text)", so the
// comparison fails with a readable line instead of reading a null pointer.
std::string Text(CInstance* c, const VariableRefEntry& v) {
    script::Value value;
    script::Read(c, v.slot, *value);
    return value->Kind() == kKindString && value->GetStringText() ? value->GetStringText() : "(no text)";
}

// Drives one paused level through the LevelRun hooks: Use() stores the set-up, the setUp hook
// applies it, beforeStep writes the sticks and afterStep reports a line of state. The hooks
// capture this, so a run is handed to helpers by reference; a copy would keep hooks that act on
// the first object.
struct PauseMenuRun : LevelRun {
    // Read again when the setUp hook runs, so pages may still be changed after Use(). Players,
    // slots, run and tOn are copied to the level in Use() and have to be right by then.
    PauseSetUp pause;
    std::vector<Hold> holds;
    std::set<int32_t> reportFrames;  // empty: every frame from the first paused one
    // Shared with the watcher lambda, which holds its own reference, so the count does not depend
    // on how long this object lives.
    std::shared_ptr<int32_t> rebuilds = std::make_shared<int32_t>(0);
    // The total as it stood before the current step. Look() subtracts it to get the rebuilds of
    // that step alone.
    int32_t rebuildsBefore = 0;

    // Totals over the whole run, unlike the rebuild count. They can be compared with fixed numbers
    // because the description tests make one push and report one frame.
    std::shared_ptr<CatalogueSeen> catalogue = std::make_shared<CatalogueSeen>();

    PauseMenuRun() {
        auto seen = catalogue;
        harness.WatchScript(game::row::SwitchItem, [seen](CInstance* self, CInstance*, int, ScriptValue**) {
            ++seen->switches;
            // Read from the instance running the script, so with several display objects the last
            // one to run leaves its number.
            seen->number = script::Get(self, var::item_number);
        });
        harness.WatchScript(game::row::GetItemText, [seen](CInstance*, CInstance*, int, ScriptValue**) { ++seen->texts; });
        auto count = rebuilds;
        harness.WatchScript(game::row::PopupContent, [count](CInstance*, CInstance*, int, ScriptValue**) { ++*count; });
        setUp = [this](int32_t, CInstance* c) { SetUpPause(c); };
        beforeStep = [this](int32_t frame, CInstance*) {
            // Has to be taken before the controller steps; taken afterwards, the difference would
            // always be 0.
            rebuildsBefore = *rebuilds;
            SetAxes(frame);
        };
        afterStep = [this](int32_t frame, CInstance* c) {
            // Frames before the pause are dropped even when reportFrames is empty. With the set
            // filled, only the frames named in it give a line, and the tests count on that when
            // they index the lines.
            if (frame < kFirst || (!reportFrames.empty() && !reportFrames.count(frame))) return;
            harness.Report(std::to_string(frame) + ": " + Look(frame, c));
        };
    }

    // The position in the result is the menu row and the value is the slot: two players give {0,
    // 1}, while slots {2} gives {2}, so row 0 belongs to slot 2.
    std::vector<int32_t> Slots() const {
        std::vector<int32_t> slots = pause.slots;
        if (slots.empty())
            for (int32_t k = 0; k < pause.players; ++k) slots.push_back(k);
        return slots;
    }

    // The level entered, and the pause screen over it.
    void Use(const PauseSetUp& setUp) {
        // Kept whole for SetUpPause, because the popup's state can only be written once the
        // controller instance exists.
        pause = setUp;
        level.players = setUp.players;
        level.slots = setUp.slots;
        level.run = setUp.run;
        level.tOn = setUp.tOn;
    }

    // Runs from the setUp hook with the controller instance, after the level has its players. It
    // overwrites the popup's state, fills the grids by slot and the pause rows by row, and creates
    // the display objects last.
    void SetUpPause(CInstance* c) {
        using namespace script;
        SetGlobal(var::paused, 1);
        SetGlobal(var::menu_lock, 0);
        Set(c, var::popup_close, 0);
        Set(c, var::popup_end, 1);
        // 1 lets the next push move at once. 0 holds every push back until the sticks rest or the
        // repeat delay runs out.
        Set(c, var::switch_menu_item, pause.gate);
        SetGlobal(var::with_keyboard, pause.withKeyboard);
        const bool one = pause.players < 2;
        Set(c, var::popup_menu_index_count, pause.indexCount >= 0 ? pause.indexCount : one ? 4 : 3);
        // One player gets a window of 13 entries and several players get 6 on their pages, because
        // the width set below is this value plus one.
        const double hCount = pause.hCount >= 0 ? pause.hCount : one ? 12 : 5;
        Set(c, var::popup_menu_h_index_count, hCount);
        // What the pause screen's set-up leaves for the entries' rebuild after a move.
        Set(c, var::pause_max_items, hCount + 1);
        Set(c, var::pause_index_depth, pause.depth);
        Set(c, var::pause_player_select, pause.select);
        SetGlobal(var::popup_index, pause.popupIndex);
        SetGlobal(var::popup_h_index, pause.hIndex);
        SetGlobal(var::popup_v_index, pause.vIndex);
        // Four cells are written whatever the number of players, so no row's cursor depends on
        // what the level start left there.
        for (int32_t k = 0; k < 4; ++k) SetGlobal(var::popup_h2_index, pause.h2[size_t(k)], k);
        const double items = GetGlobal(var::list_items_grid), artefacts = GetGlobal(var::artefacts_grid);
        const std::vector<int32_t> slots = Slots();
        // Two numberings meet in this loop: k is the row in pause_player, n the slot in the grids
        // and the found counts. They differ as soon as slots is given, as with {2}, where k is 0
        // and n is 2.
        for (size_t k = 0; k < slots.size(); ++k) {
            const int32_t n = slots[k];
            // A row beyond the given pages counts as one with nothing found and both windows at 0.
            const Page page = k < pause.pages.size() ? pause.pages[k] : Page{};
            // Column 0 holds the player's id, column 1 the item window's start and column 2 the
            // artefact window's start. With -1 in column 0 the row names nobody, and a move that
            // read the player through it would show up as a failure.
            Set(c, var::pause_player, pause.pagesFilled ? playerIds[size_t(n)] : -1.0, Element(int32_t(k), 0));
            Set(c, var::pause_player, page.itemStart, Element(int32_t(k), 1));
            Set(c, var::pause_player, page.artefactStart, Element(int32_t(k), 2));
            // Indexed by slot, not by row, to match the grid columns filled below.
            SetGlobal(var::list_items_found, page.items, n);
            SetGlobal(var::artefacts_found, page.artefacts, n);
            // Only found rows are written. A lookup in an empty strip therefore meets the grid's
            // starting value, which the catalogue reports as -1.
            for (int32_t row = 0; row < int32_t(page.items); ++row) {
                controllerstep::Call(c, "ds_grid_set", {items, double(n), double(row), ItemAt(n, row)});
                if (pause.entryTexts) NameEntry(c, ItemAt(n, row));
            }
            for (int32_t row = 0; row < int32_t(page.artefacts); ++row) {
                controllerstep::Call(c, "ds_grid_set", {artefacts, double(n), double(row), ArtefactAt(n, row)});
                if (pause.entryTexts) NameEntry(c, ArtefactAt(n, row));
            }
        }
        // A marker for "nothing written". After a step, "before" means no lookup took place, while
        // a single blank means a lookup that met an empty cell.
        Value before("before");
        Write(c, var::menu_i_name.slot, *before);
        Write(c, var::menu_i_des.slot, *before);
        // Each of these objects does its own lookup after a horizontal move: two give 2/2
        // catalogue runs, and none leaves the texts as they were.
        for (int32_t k = 0; k < pause.inventoryItems; ++k)
            controllerstep::Call(c, "instance_create_depth", {0, 0, 0, kMenuInventoryItem});
    }

    // Sets the four axes of each present player to 0 first and then applies the holds of this
    // frame. A hold thus ends by itself, and no input from an earlier frame lingers.
    void SetAxes(int32_t frame) {
        for (int32_t slot = 0; slot < 4; ++slot) {
            CInstance* p = PlayerIn(slot);
            // A slot without a player has no instance to write to.
            if (!p) continue;
            for (const VariableRefEntry* axis : {&var::xaxis, &var::yaxis, &var::popup_xaxis, &var::popup_yaxis})
                script::Set(p, *axis, 0);
        }
        // Holds are applied in the order they were added, so the later one wins on the same axis.
        // A tap of 1 added after a drift of 0.3 gives 1 in its frame and 0.3 again in the next.
        for (const Hold& h : holds)
            if (frame >= h.first && frame <= h.last)
                if (CInstance* p = PlayerIn(h.slot)) script::Set(p, *h.axis, h.value);
    }
    // The address of axis is kept until the run ends, so it must name a lasting reference such as
    // var::yaxis and not a temporary.
    void Tap(int32_t slot, const VariableRefEntry& axis, double value, int32_t frame) {
        holds.push_back({slot, &axis, value, frame, frame});
    }

    // Goes through the sounds of the whole run and picks out one frame, so it can be asked about a
    // frame only after that frame's step.
    int32_t Clicks(int32_t frame) const {
        int32_t n = 0;
        for (const gameharness::SoundStart& s : harness.sounds)
            if (s.frame == frame && s.sound == kMoveSound) ++n;
        return n;
    }

    // The menu's state after the controller's step of `frame`.
    std::string Look(int32_t frame, CInstance* c) {
        using namespace script;
        // The h2 cursor and both window starts are shown for this row alone. At the top level
        // these set-ups leave it at 0, inside OnPage it is 1.
        const int32_t row = int32_t(Get(c, var::pause_player_select));
        // Field() finds values by these labels, with one blank on each side. The blank before
        // "index" comes from the "3: " that afterStep puts in front. The two texts stand in quotes
        // because they contain blanks, and catalogue comes last as runs of SwitchItem, runs of
        // GetItemText and the last number.
        return "index " + Num(GetGlobal(var::popup_index)) + " h " + Num(GetGlobal(var::popup_h_index)) + " v " +
               Num(GetGlobal(var::popup_v_index)) + " h2 " + Num(GetGlobal(var::popup_h2_index, row)) + " starts " +
               Num(Get(c, var::pause_player, Element(row, 1))) + "/" +
               Num(Get(c, var::pause_player, Element(row, 2))) + " clicks " + std::to_string(Clicks(frame)) +
               " rebuilds " + std::to_string(*rebuilds - rebuildsBefore) + " gate " +
               Num(Get(c, var::switch_menu_item)) + " alarm " + Num(Get(c, var::delta_alarm, 2)) + " name '" +
               Text(c, var::menu_i_name) + "' des '" + Text(c, var::menu_i_des) + "' catalogue " +
               std::to_string(catalogue->switches) + "/" + std::to_string(catalogue->texts) + "/" +
               Num(catalogue->number);
    }
};

// The fields of a Look line, for expectations that name only some of them.
std::string Field(const std::string& line, const std::string& name) {
    // The blanks on both sides keep "h" from matching "h2". The first match counts, so the label
    // "name" is found before the word "name" inside the text that follows it.
    const size_t at = line.find(" " + name + " ");
    // A label that is not in the line gives a text no expectation holds, so a renamed label fails
    // the test visibly.
    if (at == std::string::npos) return "(no " + name + ")";
    // Skips the blank before the name, the name and the blank after it.
    const size_t from = at + name.size() + 2;
    // A quoted text runs to the next quote, so "Full heal. At full health, +1 max life too." comes
    // back whole; a text with a quote inside would be cut there.
    if (line[from] == '\'') return line.substr(from + 1, line.find('\'', from + 1) - from - 1);
    // For the last field of a line no blank follows. find then gives npos, and substr stops at the
    // end of the line.
    return line.substr(from, line.find(' ', from) - from);
}

std::vector<std::string> Lines(const std::string& report) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < report.size()) {
        // At a last line without a newline this is npos; substr takes the rest and the loop ends
        // below.
        const size_t end = report.find('\n', from);
        lines.push_back(report.substr(from, end - from));
        if (end == std::string::npos) break;
        // With a newline at the very end, from reaches the size and the loop stops, so "a\nb\n"
        // gives two lines and not a third empty one.
        from = end + 1;
    }
    return lines;
}

// One move from a set-up state: the menu's state after the step.
struct VerticalCase {
    const char* name;
    PauseSetUp pause;
    double push;  // the stick's yaxis in the one step: positive is down
    // Expected values are texts because Field() returns text and the two are compared as they
    // stand.
    const char* index;
    const char* h;
    const char* v;
    const char* h2;
    int32_t clicks;
};

// One row with both windows at 0. Zero items or artefacts makes that strip empty, which is what
// the skipping cases need.
PauseSetUp OnePlayer(double items, double artefacts, double index, double run = 0) {
    PauseSetUp p;
    p.pages = {{items, artefacts, 0, 0}};
    p.popupIndex = index;
    p.run = run;
    return p;
}
// Both players get the same count in both strips; found = 0 shows that the top menu of several
// players skips nothing for empty strips.
PauseSetUp TwoPlayers(double index, double run = 0, double found = 3) {
    PauseSetUp p;
    p.players = 2;
    p.pages = {{found, found, 0, 0}, {found, found, 0, 0}};
    p.popupIndex = index;
    p.run = run;
    return p;
}
// A tournament round of two: its pause menu has no players entry and no pages.
PauseSetUp TournamentPause(double index) {
    PauseSetUp p = TwoPlayers(index);
    p.pagesFilled = false;
    p.tOn = 1;
    // The highest index, so the menu has the entries 0 to 2 and wraps between those two.
    p.indexCount = 2;
    return p;
}
// Inside the page of row 1 (the player of slot 1) with its strip v.
PauseSetUp OnPage(double items, double artefacts, double v, double h2 = 0) {
    PauseSetUp p;
    p.players = 2;
    // Row 0 gets counts of its own (3 and 2), so a step that looked at the wrong row would give
    // another result in many of the cases.
    p.pages = {{3, 2, 0, 0}, {items, artefacts, 0, 0}};
    p.depth = 1;
    p.select = 1;
    p.vIndex = v;
    // Only row 1 gets the cursor, since that is the row select names.
    p.h2 = {0, h2, 0, 0};
    return p;
}
// Takes the set-up by value and returns the changed copy, so these helpers can be nested inside a
// table entry.
PauseSetUp WithH(PauseSetUp p, double h) {
    p.hIndex = h;
    return p;
}

// GoogleTest finds this by the type of the parameter and prints the case's name in place of its
// raw bytes.
void PrintTo(const VerticalCase& c, std::ostream* os) { *os << c.name; }

class VerticalMoves : public ::testing::TestWithParam<VerticalCase> {};

// Slot 0 makes the push even where the open page belongs to slot 1, so these cases also show that
// the page's owner need not be the one who moves.
TEST_P(VerticalMoves, OneMoveLandsOnTheEntryOrStripTheRulesGive) {
    const VerticalCase& c = GetParam();
    PauseMenuRun run;
    run.Use(c.pause);
    run.Tap(0, var::yaxis, c.push, kFirst);
    run.reportFrames = {kFirst};
    const std::vector<std::string> lines = Lines(run.Run(kFirst + 1));
    // Stops the test here if there is no line, since the next statement reads lines[0].
    ASSERT_EQ(lines.size(), 1u) << run.harness.output;
    const std::string& line = lines[0];
    EXPECT_EQ(Field(line, "index"), c.index) << line;
    EXPECT_EQ(Field(line, "h"), c.h) << line;
    EXPECT_EQ(Field(line, "v"), c.v) << line;
    EXPECT_EQ(Field(line, "h2"), c.h2) << line;
    EXPECT_EQ(Field(line, "clicks"), std::to_string(c.clicks)) << line;
    // One rebuild is expected even where the cursor stays and nothing clicks, as in
    // PageWithoutArtefactsStays.
    EXPECT_EQ(Field(line, "rebuilds"), "1") << line;
    EXPECT_EQ(Field(line, "gate"), "0") << line;
    // The delay a vertical move arms. A stick held down from frame 3 moves again at 3 + 21 = 24.
    EXPECT_EQ(Field(line, "alarm"), "21") << line;
}

constexpr double kDown = 1, kUp = -1;

// With one player a move passes over strips 0 and 1 when they are empty: down from 4 with nothing
// found wraps to 0, passes 0 and 1 and lands on 2. Up from 0 wraps straight to 4. Landing on a
// shorter strip pulls the cursor to its last entry: 5 items and cursor 9 give 4, while 13 items
// leave 9 alone. Inside a page v switches between the two strips, and stays without a click if the
// other one is empty.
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
        // The rows name no player: a move reads none.
        VerticalCase{"TournamentDownOneEntry", TournamentPause(0), kDown, "1", "0", "0", "0", 1},
        VerticalCase{"TournamentDownFromTheLastWraps", TournamentPause(2), kDown, "0", "0", "0", "0", 1},
        VerticalCase{"TournamentUpFromTheFirstWraps", TournamentPause(0), kUp, "2", "0", "0", "0", 1},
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


// Taps of one axis by one slot on every other frame from kFirst, so the
// rest check opens the gate between them; returns the frames tapped.
std::vector<int32_t> Taps(PauseMenuRun& run, int32_t slot, const VariableRefEntry& axis, double value, int32_t count,
                          int32_t from = kFirst) {
    std::vector<int32_t> frames;
    for (int32_t k = 0; k < count; ++k) {
        // Three taps from frame 3 fall on 3, 5 and 7. A second series has to start at least two
        // frames after the last tap, or no frame of rest lies between them.
        run.Tap(slot, axis, value, from + 2 * k);
        frames.push_back(from + 2 * k);
    }
    return frames;
}

struct WalkStep {
    double cursor;
    double start;
    // 0 for a push at the end of the strip, where neither the cursor nor the window has anywhere
    // to go.
    int32_t clicks;
};

// Must match the text WalkReport builds character for character, since the two are compared as
// whole strings.
std::string WalkLine(int32_t frame, const WalkStep& s, double number) {
    return std::to_string(frame) + ": cursor " + Num(s.cursor) + " start " + Num(s.start) + " clicks " +
           std::to_string(s.clicks) + " name 'name " + Num(number) + "' des 'description " + Num(number) + "'";
}

// Reduces the Look lines to what a walk changes. The cursor is h at the top level with one player
// and h2 inside a page.
std::string WalkReport(const std::string& report, bool onePlayer) {
    std::string text;
    for (const std::string& line : Lines(report)) {
        if (line.empty()) continue;
        const std::string frame = line.substr(0, line.find(':'));
        // starts reads "items/artefacts"; only the part before the slash is kept, so this report
        // suits walks along an item strip.
        text += frame + ": cursor " + Field(line, onePlayer ? "h" : "h2") + " start " +
                Field(line, "starts").substr(0, Field(line, "starts").find('/')) + " clicks " +
                Field(line, "clicks") + " name '" + Field(line, "name") + "' des '" + Field(line, "des") + "'\n";
    }
    return text;
}

// What the walk along one item strip should show: right until nothing
// moves, then left until nothing moves, the window as given.
std::string ExpectedWalk(const std::vector<int32_t>& frames, double count, double width, double start,
                         double firstItem, int32_t rights, int32_t lefts) {
    // A small model of the strip, worked out apart from the game's code: the cursor moves first,
    // and the window shifts only when the cursor stands at its edge.
    std::string text;
    double cursor = 0;
    // Runs on through both loops, so frames needs at least rights + lefts entries.
    size_t f = 0;
    for (int32_t k = 0; k < rights; ++k, ++f) {
        int32_t clicks = 0;
        // The cursor stops at the strip's end or the window's edge, whichever comes first: 20
        // entries in a window of 13 give min(19, 12) = 12.
        if (cursor < std::min(count - 1, width - 1)) {
            cursor += 1;
            clicks = 1;
        } else if (start + width < count) {
            // Only while entries lie beyond the window. Start 2 with 13 shown of 20 gives 15 < 20
            // and moves to 3; start 7 gives 20 < 20, which is false, and the push does nothing.
            start += 1;
            clicks = 1;
        }
        // The selected entry is the window's start plus the cursor: 0 + 7 + 12 = 19.
        text += WalkLine(frames[f], {cursor, start, clicks}, firstItem + start + cursor) + "\n";
    }
    for (int32_t k = 0; k < lefts; ++k, ++f) {
        int32_t clicks = 0;
        if (cursor > 0) {
            cursor -= 1;
            clicks = 1;
        } else if (start > 0) {
            // Reached only with the cursor at 0, so going left the cursor crosses the whole window
            // before the strip shifts.
            start -= 1;
            clicks = 1;
        }
        text += WalkLine(frames[f], {cursor, start, clicks}, firstItem + start + cursor) + "\n";
    }
    return text;
}

// Of the 14 pushes right, 12 bring the cursor to 12 and two do nothing. Of the 20 pushes left, 12
// bring it back to 0, seven shift the window from 7 to 0 and the last does nothing.
TEST(GamePauseMenu, TheTwentyItemStripWalksItsCursorToTheWindowsEndThenBackAndTheWindowToTheStart) {
    PauseMenuRun run;
    PauseSetUp p;
    p.pages = {{20, 0, 7, 0}};  // the set-up shows the last 13 of 20
    run.Use(p);
    std::vector<int32_t> frames = Taps(run, 0, var::xaxis, 1, 14);
    // Starts two frames after the last right tap, so the gate has a frame of rest to open in
    // before the direction changes.
    for (int32_t f : Taps(run, 0, var::xaxis, -1, 20, frames.back() + 2)) frames.push_back(f);
    run.reportFrames = std::set<int32_t>(frames.begin(), frames.end());
    const std::string report = run.Run(frames.back() + 1);
    const std::string expected = ExpectedWalk(frames, 20, 13, 7, ItemAt(0, 0), 14, 20);
    EXPECT_EQ(WalkReport(report, true), expected) << run.harness.output;
    // The walk's turning points, as the pause screen shows them.
    EXPECT_NE(expected.find(std::to_string(frames[11]) + ": cursor 12 start 7 clicks 1 name 'name 19'"),
              std::string::npos);
    EXPECT_NE(expected.find(std::to_string(frames[13]) + ": cursor 12 start 7 clicks 0 name 'name 19'"),
              std::string::npos);
    EXPECT_NE(expected.find(std::to_string(frames.back()) + ": cursor 0 start 0 clicks 0 name 'name 0'"),
              std::string::npos);
}

TEST(GamePauseMenu, APlayersPageStripHasAWindowOfSixEntries) {
    PauseMenuRun run;
    run.Use(OnPage(10, 3, 0));
    // Takes effect although Use() has already run, because SetUpPause reads the pages only when
    // the level is set up.
    run.pause.pages[1].itemStart = 4;  // the last 6 of 10
    std::vector<int32_t> frames = Taps(run, 0, var::xaxis, 1, 7);
    // The pushes left come from the other player, so the walk also shows that both can move the
    // same page.
    for (int32_t f : Taps(run, 1, var::xaxis, -1, 10, frames.back() + 2)) frames.push_back(f);
    run.reportFrames = std::set<int32_t>(frames.begin(), frames.end());
    const std::string report = run.Run(frames.back() + 1);
    // Seven rights are five cursor moves and two without effect. Ten lefts are five cursor moves,
    // four window shifts and one without effect.
    const std::string expected = ExpectedWalk(frames, 10, 6, 4, ItemAt(1, 0), 7, 10);
    EXPECT_EQ(WalkReport(report, false), expected) << run.harness.output;
    // Slot 1's items begin at 100, so start 4 with cursor 5 gives 109, the last of the ten.
    EXPECT_NE(expected.find(std::to_string(frames[6]) + ": cursor 5 start 4 clicks 0 name 'name 109'"),
              std::string::npos);
}

// One horizontal move from a set-up state.
struct HorizontalCase {
    const char* name;
    PauseSetUp pause;
    double push;  // the stick's xaxis: positive is right
    const char* h;
    const char* h2;
    // Window starts of the selected row as "items/artefacts". Only the strip that was pushed may
    // change its half.
    const char* starts;
    int32_t clicks;
    const char* text;  // menu_i_name afterwards
};
void PrintTo(const HorizontalCase& c, std::ostream* os) { *os << c.name; }

// With two players, entry 0 is where h picks a player's column; on the other entries a push
// sideways leaves h alone.
PauseSetUp AtTop(double index, double h) {
    PauseSetUp p = TwoPlayers(index);
    p.hIndex = h;
    return p;
}
// Changes row 0 only, so it fits the one-player set-ups; p must already have a page.
PauseSetUp WithStarts(PauseSetUp p, double items, double artefacts) {
    p.pages[0].itemStart = items;
    p.pages[0].artefactStart = artefacts;
    return p;
}

class HorizontalMoves : public ::testing::TestWithParam<HorizontalCase> {};

TEST_P(HorizontalMoves, OneMoveChangesWhatTheRulesGive) {
    const HorizontalCase& c = GetParam();
    PauseMenuRun run;
    run.Use(c.pause);
    run.Tap(0, var::xaxis, c.push, kFirst);
    run.reportFrames = {kFirst};
    const std::vector<std::string> lines = Lines(run.Run(kFirst + 1));
    ASSERT_EQ(lines.size(), 1u) << run.harness.output;
    const std::string& line = lines[0];
    EXPECT_EQ(Field(line, "h"), c.h) << line;
    EXPECT_EQ(Field(line, "h2"), c.h2) << line;
    EXPECT_EQ(Field(line, "starts"), c.starts) << line;
    EXPECT_EQ(Field(line, "clicks"), std::to_string(c.clicks)) << line;
    // Tells three outcomes apart: "before" for no lookup, a blank for an empty cell, and a name
    // for the entry found.
    EXPECT_EQ(Field(line, "name"), c.text) << line;
    EXPECT_EQ(Field(line, "rebuilds"), "1") << line;
    EXPECT_EQ(Field(line, "gate"), "0") << line;
    // Expected also where nothing clicks: a push that moves nothing still shuts the gate and arms
    // the delay. The horizontal delay is 15, against 21 for a vertical move.
    EXPECT_EQ(Field(line, "alarm"), "15") << line;
}

constexpr double kRight = 1, kLeft = -1;

// ItemWindowRight has the cursor at the edge, 12, so start goes from 2 to 3 and entry 3 + 12 = 15
// is named. ArtefactWindowLeft has it at 0, so start goes from 7 to 6 and names 1006. On entries
// without a strip a left push still lowers the cursor, but a right push does not raise it, and
// neither looks anything up.
INSTANTIATE_TEST_SUITE_P(
    GamePauseMenu, HorizontalMoves,
    ::testing::Values(
        HorizontalCase{"ColumnRight", AtTop(0, 0), kRight, "1", "0", "0/0", 1, "before"},
        HorizontalCase{"ColumnRightAtTheSecond", AtTop(0, 1), kRight, "1", "0", "0/0", 0, "before"},
        HorizontalCase{"ColumnLeft", AtTop(0, 1), kLeft, "0", "0", "0/0", 1, "before"},
        HorizontalCase{"ColumnLeftAtTheFirst", AtTop(0, 0), kLeft, "0", "0", "0/0", 0, "before"},
        HorizontalCase{"NoColumnsOffTheFirstEntryRight", AtTop(1, 0), kRight, "0", "0", "0/0", 0, "before"},
        HorizontalCase{"NoColumnsOffTheFirstEntryLeft", AtTop(2, 1), kLeft, "1", "0", "0/0", 0, "before"},
        HorizontalCase{"EmptyStripRightMovesNothingButLooksUp", OnePlayer(0, 2, 0), kRight, "0", "0", "0/0", 0, " "},
        HorizontalCase{"ArtefactStripRight", OnePlayer(3, 5, 1), kRight, "1", "0", "0/0", 1, "name 1001 (1.5)"},
        HorizontalCase{"ArtefactWindowLeft", WithStarts(OnePlayer(3, 20, 1), 0, 7), kLeft, "0", "0", "0/6", 1,
                       "name 1006 (0.2)"},
        HorizontalCase{"ItemWindowRight", WithStarts(WithH(OnePlayer(20, 5, 0), 12), 2, 0), kRight, "12", "0",
                       "3/0", 1, "name 15"},
        HorizontalCase{"OtherEntryLeftLowersTheCursorWithoutALookUp", WithH(OnePlayer(3, 2, 2), 3), kLeft, "2", "0",
                       "0/0", 1, "before"},
        HorizontalCase{"OtherEntryRightMovesNothing", WithH(OnePlayer(3, 2, 2), 3), kRight, "3", "0", "0/0", 0,
                       "before"},
        HorizontalCase{"OtherEntryLeftAtZeroMovesNothing", OnePlayer(3, 2, 3), kLeft, "0", "0", "0/0", 0, "before"},
        HorizontalCase{"PageArtefactStripRight", OnPage(2, 4, 1), kRight, "0", "1", "0/0", 1, "name 1101 ( )"},
        HorizontalCase{"PageOtherStripMovesNothing", OnPage(2, 4, 2), kRight, "0", "0", "0/0", 0, "before"}),
    [](const ::testing::TestParamInfo<HorizontalCase>& info) { return std::string(info.param.name); });


// Pushes by several slots in one step: one move at most, vertical before
// horizontal, down before up, right before left.
struct PushInStep {
    int32_t slot;
    const VariableRefEntry* axis;
    double value;
};
struct ChoiceCase {
    const char* name;
    PauseSetUp pause;
    // All of these are held in the same single frame. Their order in the list does not decide
    // which one wins, as each sets a variable of its own.
    std::vector<PushInStep> pushes;
    const char* index;
    const char* h;
    int32_t clicks;
    const char* gate;
    const char* alarm;  // the repeat delay the move armed (-1: the pause holds it, no move)
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// number is the slot whose popup keys push the menu; it matches the slot used in the pushes of the
// cases.
PauseSetUp KeyboardPlayer(PauseSetUp p, double number) {
    p.withKeyboard = number;
    return p;
}

class MoveChoice : public ::testing::TestWithParam<ChoiceCase> {};

// Checks gate and alarm as well as the move, so a push that was ignored (alarm -1) can be told
// from one that was taken without moving anything (alarm 15 or 21).
TEST_P(MoveChoice, AStepMakesTheOneMoveThatComesFirst) {
    const ChoiceCase& c = GetParam();
    PauseMenuRun run;
    run.Use(c.pause);
    for (const PushInStep& push : c.pushes) run.Tap(push.slot, *push.axis, push.value, kFirst);
    run.reportFrames = {kFirst};
    const std::vector<std::string> lines = Lines(run.Run(kFirst + 1));
    ASSERT_EQ(lines.size(), 1u) << run.harness.output;
    const std::string& line = lines[0];
    EXPECT_EQ(Field(line, "index"), c.index) << line;
    EXPECT_EQ(Field(line, "h"), c.h) << line;
    EXPECT_EQ(Field(line, "clicks"), std::to_string(c.clicks)) << line;
    EXPECT_EQ(Field(line, "gate"), c.gate) << line;
    EXPECT_EQ(Field(line, "alarm"), c.alarm) << line;
}

// A stick pushes only beyond 0.4: 0.4 itself does nothing and 0.41 moves. The popup keys do not
// share that limit, as 0.2 is enough for the keyboard player. Down comes before up whichever
// player or device it is from, and a vertical push leaves no room for a horizontal one in the same
// step.
INSTANTIATE_TEST_SUITE_P(
    GamePauseMenu, MoveChoice,
    ::testing::Values(
        ChoiceCase{"DownWinsOverTheKeyboardsUp",
                   KeyboardPlayer(TwoPlayers(1), 1),
                   {{0, &var::yaxis, 0.9}, {1, &var::popup_yaxis, -1}},
                   "2", "0", 1, "0", "21"},
        ChoiceCase{"TheKeyboardsDownWinsOverAStickUp",
                   KeyboardPlayer(TwoPlayers(1), 0),
                   {{0, &var::popup_yaxis, 1}, {1, &var::yaxis, -0.9}},
                   "2", "0", 1, "0", "21"},
        ChoiceCase{"TwoPlayersDownMakeOneMove", TwoPlayers(0), {{0, &var::yaxis, 1}, {1, &var::yaxis, 1}}, "1", "0",
                   1, "0", "21"},
        ChoiceCase{"VerticalWinsOverHorizontal", AtTop(0, 0), {{1, &var::xaxis, 1}, {0, &var::yaxis, 1}}, "1", "0", 1,
                   "0", "21"},
        ChoiceCase{"RightWinsOverLeft", AtTop(0, 0), {{0, &var::xaxis, -1}, {1, &var::xaxis, 1}}, "0", "1", 1, "0",
                   "15"},
        ChoiceCase{"AStickAtTheThresholdIsNoPush", AtTop(0, 0), {{0, &var::xaxis, 0.4}, {1, &var::yaxis, -0.4}}, "0",
                   "0", 0, "1", "-1"},
        ChoiceCase{"AStickJustBeyondPushes", AtTop(0, 0), {{0, &var::xaxis, 0.41}}, "0", "1", 1, "0", "15"},
        ChoiceCase{"TheKeyboardPlayersPopupKeysPush", KeyboardPlayer(AtTop(0, 0), 1), {{1, &var::popup_xaxis, 0.2}},
                   "0", "1", 1, "0", "15"},
        ChoiceCase{"OtherPlayersPopupKeysDoNotPush", KeyboardPlayer(AtTop(0, 0), 1), {{0, &var::popup_xaxis, 1}},
                   "0", "0", 0, "1", "-1"},
        ChoiceCase{"AShutGateTakesNoMove", [] {
                       PauseSetUp p = TwoPlayers(0);
                       // Shut before the step. With sticks pushed it stays at 0 and no delay is
                       // armed, so the pushes are dropped.
                       p.gate = 0;
                       return p;
                   }(),
                   {{0, &var::yaxis, 1}, {1, &var::xaxis, 1}}, "0", "0", 0, "0", "-1"},
        ChoiceCase{"AShutGateOpensWhenAllRest", [] {
                       PauseSetUp p = TwoPlayers(0);
                       // The same shut gate with nobody pushing: the step opens it but makes no
                       // move, so the next push can be taken one frame later at the earliest.
                       p.gate = 0;
                       return p;
                   }(),
                   {}, "0", "0", 0, "1", "-1"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// The frames in which a move clicked, over a run of the given frames.
std::string ClickFrames(PauseMenuRun& run, int32_t frames) {
    // Relies on reportFrames being empty, so that every paused frame gives a line; with a filled
    // set, clicks in other frames would be lost.
    const std::string report = run.Run(frames);
    std::string text;
    for (const std::string& line : Lines(report))
        if (!line.empty() && Field(line, "clicks") != "0") text += (text.empty() ? "" : " ") + line.substr(0, line.find(':'));
    // Frame numbers parted by blanks, such as "3 24 45 66", and an empty text when nothing
    // clicked.
    return text;
}

// The gaps are the armed delays: 21 frames for down and up (3, 24, 45, 66) and 15 for right (3,
// 18, 33, 48, 63). The next moves would fall on 87 and 78, past the end of the run.
TEST(GamePauseMenu, AHeldStickMovesAtOnceThenAfterEachRepeatDelay) {
    struct Case {
        const char* name;
        const VariableRefEntry* axis;
        double value;
        const char* clicks;
    };
    // Down steps through the one player's five entries; right walks a
    // strip of 20 from its start.
    for (const Case& c : {Case{"down", &var::yaxis, 1, "3 24 45 66"}, Case{"up", &var::yaxis, -1, "3 24 45 66"},
                          Case{"right", &var::xaxis, 1, "3 18 33 48 63"}}) {
        SCOPED_TRACE(c.name);
        PauseMenuRun run;
        // Neither strip is empty, so the vertical moves skip nothing, and 20 items leave room for
        // all five moves to the right.
        run.Use(OnePlayer(20, 3, 0));
        run.holds.push_back({0, c.axis, c.value, kFirst, 70});
        EXPECT_EQ(ClickFrames(run, 70), c.clicks) << run.harness.output;
    }
}

// The tap at frame 5 tells the outcomes apart. If frame 4 counted as rest, the gate is open and 5
// clicks; if not, the tap is lost and the next move waits for the delay of the first, at 24.
TEST(GamePauseMenu, LettingGoOpensTheGateAtOnceButTheKeyboardPlayersStickMustReadZero) {
    struct Case {
        const char* name;
        double withKeyboard;
        const VariableRefEntry* axis;  // what the taps push
        const VariableRefEntry* drift;  // the stick that stays off centre
        double driftValue;
        const char* clicks;
    };
    for (const Case& c : {
             // The limits differ by device. A pad's stick rests anywhere inside the push
             // threshold, so 0.3 still lets the gate open, while 0.1 or -0.05 on the keyboard
             // player's stick keeps it shut.
             Case{"a pad's stick at rest inside the threshold", -1, &var::yaxis, &var::yaxis, 0.3, "3 5 24"},
             Case{"a pad's stick sideways inside the threshold", -1, &var::yaxis, &var::xaxis, -0.3, "3 5 24"},
             Case{"the keyboard player at rest", 0, &var::popup_yaxis, &var::yaxis, 0, "3 5 24"},
             Case{"the keyboard player's drifting stick", 0, &var::popup_yaxis, &var::yaxis, 0.1, "3 24"},
             Case{"the keyboard player's sideways drift", 0, &var::popup_yaxis, &var::xaxis, -0.05, "3 24"},
             Case{"the keyboard player's held left key", 0, &var::popup_yaxis, &var::popup_xaxis, 0, "3 5 24"},
         }) {
        SCOPED_TRACE(c.name);
        PauseMenuRun run;
        PauseSetUp p = OnePlayer(3, 2, 0);
        p.withKeyboard = c.withKeyboard;
        run.Use(p);
        // Added before the taps, so that a tap on the same axis overrides the drift in its own
        // frame.
        run.holds.push_back({0, c.drift, c.driftValue, kFirst, 30});
        // 24 is the first frame plus the vertical delay of 21, when the gate opens even without
        // rest.
        for (int32_t frame : {kFirst, kFirst + 2, 24}) run.Tap(0, *c.axis, 1, frame);
        EXPECT_EQ(ClickFrames(run, 30), c.clicks) << run.harness.output;
    }
}

TEST(GamePauseMenu, AHeldStickOfAnotherPlayerKeepsTheGateShutForEveryone) {
    PauseMenuRun run;
    // At the top menu off entry 0 a right push moves nothing but still
    // takes its turn at the gate.
    run.Use(AtTop(1, 0));
    // Begins one frame after the first tap, so that tap still finds an open gate and nobody else
    // pushing. From then on 0.5 is beyond the threshold and there is no frame of rest.
    run.holds.push_back({1, &var::xaxis, 0.5, kFirst + 1, 40});
    for (int32_t frame : {kFirst, kFirst + 2, kFirst + 4}) run.Tap(0, var::yaxis, 1, frame);
    // The taps at 5 and 7 meet a shut gate. When the delay runs out, the held stick takes the turn
    // itself without a click, so frame 3 stays the only one.
    EXPECT_EQ(ClickFrames(run, 40), "3") << run.harness.output;
}


// The selected entry's texts after one push.
struct DescriptionCase {
    const char* name;
    PauseSetUp pause;
    // The slot that pushes, which need not own the strip: ArtefactOnAPlayersPage pushes with slot
    // 0 on slot 1's page.
    int32_t slot;
    const VariableRefEntry* axis;
    double value;
    const char* text;
    const char* description;
    const char* catalogue;  // SwitchItem runs / GetItemText runs / the last item_number
};
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

// Sets how many display objects stand on the pause screen, and so how many times the entry is
// looked up.
PauseSetUp Inventory(PauseSetUp p, int32_t objects) {
    p.inventoryItems = objects;
    return p;
}
// Leaves the language's texts in place, so these cases show that the number leads to the game's
// own entry.
PauseSetUp GameTexts(PauseSetUp p) {
    p.entryTexts = false;
    return p;
}
// Meant for one player: the page stays row 0 while grid column and found counts move to the given
// slot.
PauseSetUp InSlot(PauseSetUp p, int32_t slot) {
    p.slots = {slot};
    return p;
}
// Works on row 1, so p must come from OnPage, which has two pages and four cursors.
PauseSetUp PageAt(PauseSetUp p, double h2, double artefactStart) {
    p.h2[1] = h2;
    p.pages[1].artefactStart = artefactStart;
    return p;
}

class EntryDescription : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(EntryDescription, TheSelectedEntrysTextsReachTheController) {
    const DescriptionCase& c = GetParam();
    PauseMenuRun run;
    run.Use(c.pause);
    run.Tap(c.slot, *c.axis, c.value, kFirst);
    run.reportFrames = {kFirst};
    const std::vector<std::string> lines = Lines(run.Run(kFirst + 1));
    ASSERT_EQ(lines.size(), 1u) << run.harness.output;
    const std::string& line = lines[0];
    EXPECT_EQ(Field(line, "name"), c.text) << line;
    EXPECT_EQ(Field(line, "des"), c.description) << line;
    // Separates a lookup that found nothing (1/1/-1) from no lookup at all (0/0/-99), which the
    // texts alone would not do if a blank were written without asking.
    EXPECT_EQ(Field(line, "catalogue"), c.catalogue) << line;
}

// The number is start plus cursor in the player's own column. A left move from cursor 4 with start
// 7 gives 7 + 3 = 10; on slot 1's page, start 2 and cursor 1 moved right give 1100 + 2 + 2 = 1104;
// slot 2 gives 200 + 1 = 201. A push that cannot move still looks its entry up again, while
// vertical moves and column switches look nothing up.
INSTANTIATE_TEST_SUITE_P(
    GamePauseMenu, EntryDescription,
    ::testing::Values(
        DescriptionCase{"ItemAfterARightMove", OnePlayer(5, 2, 0), 0, &var::xaxis, 1, "name 1", "description 1",
                        "1/1/1"},
        DescriptionCase{"ItemAfterALeftMove", WithStarts(WithH(OnePlayer(20, 2, 0), 4), 7, 0), 0, &var::xaxis, -1,
                        "name 10", "description 10", "1/1/10"},
        DescriptionCase{"TheSameEntryAgainWhenNothingMoves", OnePlayer(5, 2, 0), 0, &var::xaxis, -1, "name 0",
                        "description 0", "1/1/0"},
        DescriptionCase{"ArtefactOnAPlayersPage", PageAt(OnPage(3, 6, 1), 1, 2), 0, &var::xaxis, 1, "name 1104 ( )",
                        "description 1104", "1/1/1104"},
        DescriptionCase{"TheOnlyPlayerInSlotTwo", InSlot(OnePlayer(4, 2, 0), 2), 2, &var::xaxis, 1, "name 201",
                        "description 201", "1/1/201"},
        DescriptionCase{"AnItemInTheGamesOwnWords", GameTexts(OnePlayer(5, 2, 0)), 0, &var::xaxis, 1, "Red juice",
                        "Full heal. At full health, +1 max life too.", "1/1/1"},
        DescriptionCase{"AnArtefactInTheGamesOwnWords", GameTexts(OnePlayer(3, 5, 1)), 0, &var::xaxis, 1,
                        "Infected bandages (1.5)", "Lose 1 heart at the start of each level, never the last.", "1/1/1001"},
        DescriptionCase{"AnEmptyCellGivesSpaces", OnePlayer(0, 2, 0), 0, &var::xaxis, 1, " ", " ", "1/1/-1"},
        DescriptionCase{"EveryDisplayObjectLoadsTheEntry", Inventory(OnePlayer(5, 2, 0), 2), 0, &var::xaxis, 1,
                        "name 1", "description 1", "2/2/1"},
        DescriptionCase{"NoDisplayObjectNothingWritten", Inventory(OnePlayer(5, 2, 0), 0), 0, &var::xaxis, 1,
                        "before", "before", "0/0/-99"},
        DescriptionCase{"NoDisplayObjectNotEvenSpaces", Inventory(OnePlayer(0, 2, 0), 0), 0, &var::xaxis, 1,
                        "before", "before", "0/0/-99"},
        DescriptionCase{"AVerticalMoveLooksNothingUp", OnePlayer(5, 2, 0), 0, &var::yaxis, 1, "before", "before",
                        "0/0/-99"},
        DescriptionCase{"AColumnSwitchLooksNothingUp", AtTop(0, 0), 0, &var::xaxis, 1, "before", "before",
                        "0/0/-99"}),
    [](const ::testing::TestParamInfo<DescriptionCase>& info) { return std::string(info.param.name); });

}  // namespace pause_menu
