// The room layout table as the game's generator sees it: every layout
// written into level_array keeps the rules the interpreter and the level
// builds rely on, the hand-drawn layouts stand as drawn, and numbers outside
// the table leave level_array as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/generator/GeneratorSupport.h"

namespace layouts_data {

using namespace gentest;

// The room layout scripts are run inside the game's own runtime, and what they leave in
// level_array is compared with rules and drawings kept here. ReadLayouts calls MapsData for each
// layout number in one run, turns the array into text and parses that text back into rows;
// AllLayouts keeps the result for the whole process, so the tests share one table. Check walks
// such a table and returns its faults as text, an empty string meaning none, which lets one test
// run it on the real table and another on copies with a fault put in. The last two tests call
// MapsData directly, to see which arguments write and whose array is written.
constexpr int kLayouts = 160;
// One layout is 17 * 28 = 476 characters. Rows are counted from 0 and positions in a row from 1,
// so position x of a row string is index x - 1 throughout.
constexpr int kRows = 17;
constexpr int kWidth = 28;
// The object created in the argument test, where an instance without any generator set-up is
// wanted.
constexpr int32_t kLevelObject = game::object::o_LevelObject;

using Layout = std::vector<std::string>;

// level_array of the instance as text: its length, then each element (a
// row string, "number" or "missing"), or "unset" / "not-an-array".
std::string LevelArray(CInstance* self) {
    // The text is built in std::string copies before v is freed, because GetStringText returns a
    // pointer and not a copy. There is a single exit, so Free runs for each outcome, including
    // "unset" and "not-an-array".
    ScriptValue v;
    v.InitUnset();
    const bool found = script::Read(self, game::var::level_array.slot, v);
    std::string text;
    if (!found || v.Kind() == kKindUnset || v.Kind() == kKindUndefined) {
        text = "unset";
    } else if (v.Kind() != kKindArray || !v.arr || v.arr->rowCount < 1) {
        text = "not-an-array";
    } else {
        // The row strings are the elements of the array's first row, so their count is
        // rows[0].length. A complete layout therefore gives "17 " followed by 17 words parted by
        // single spaces; no row holds a space, which is what lets ReadLayouts split the text
        // again.
        const int32_t length = v.arr->rows[0].length;
        text = std::to_string(length);
        for (int32_t k = 0; k < length; ++k) {
            const ScriptValue* e = v.ArrayElementArg(k);
            const char* s = e ? e->GetStringText() : nullptr;
            text += " ";
            text += s ? std::string(s) : (e ? "number" : "missing");
        }
    }
    v.Free();
    return text;
}

// The instance is passed as both self and other, so the level_array to look at afterwards is the
// one on that same instance. The return value is the script's own result, which the tests expect
// to be 0 whether or not a layout was written.
double MapsData(CInstance* self, double layout) {
    return script::ScriptReal(self, self, game::row::MapsData, layout);
}

// Layout numbers from the table's own notation: "1-5, 8-10, 12".
std::set<int> Numbers(const std::string& text) {
    // "1-5, 8-10, 12" is cut at the commas into "1-5", " 8-10" and " 12"; std::stoi skips the
    // leading blank. Ranges include both ends, so the second part adds 8, 9 and 10. Repeated
    // numbers collapse in the set. A dash is read as a range, so negative numbers can't be
    // written, and an empty part between two commas would make stoi throw.
    std::set<int> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        const size_t dash = part.find('-');
        const int first = std::stoi(part.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
        for (int n = first; n <= last; ++n) out.insert(n);
    }
    return out;
}

// Every layout as the game's instance holds it after MapsData, read in one
// run of the game: "n length row0 ... row16" per layout.
std::map<int, Layout> ReadLayouts(std::string* problems) {
    // The text travels out of the run as report lines such as "layout 0 result 0 17 <row 0> ...",
    // since the body can only hand back what it reports.
    GeneratorRun run;
    run.body = [&run](CInstance* c) {
        CInstance* gen = Build(c, Spec(0, 1, 0, 1));
        if (!gen) return run.Report("no generator");
        for (int n = 0; n < kLayouts; ++n) {
            const double r = MapsData(gen, n);
            run.Report("layout " + std::to_string(n) + " result " + Num(r) + " " + LevelArray(gen));
        }
    };
    std::map<int, Layout> out;
    std::stringstream lines(run.Go());
    std::string line;
    while (std::getline(lines, line)) {
        // The words come in the order label, number, label, result, length. If the array was
        // "unset", reading the length fails and leaves 0, so the line is noted as a problem and no
        // rows are read. The line "no generator" fails at the number, which then becomes 0, and it
        // ends up as a problem of layout 0 with a table of one entry.
        std::stringstream words(line);
        std::string word, result;
        int n = -1, length = 0;
        words >> word >> n >> word >> result >> length;
        // The result is compared as text, and the line is cut to 40 characters to keep the message
        // short. The entry is still stored below, so a short layout is reported again by Check and
        // not taken for a missing one.
        if (result != "0" || length != kRows)
            *problems += "layout " + std::to_string(n) + ": " + line.substr(0, 40) + "\n";
        Layout rows;
        while (words >> word) rows.push_back(word);
        out[n] = rows;
    }
    return out;
}

// The layouts, read once for the tests that look at them.
const std::map<int, Layout>& AllLayouts(std::string* problems) {
    // The string must be declared before the table, because the table's initializer writes into
    // it. The initializer runs on the first call only, but the problems are copied out on each
    // call, so a test sees them even when another test triggered the reading.
    static std::string found;
    static const std::map<int, Layout> layouts = ReadLayouts(&found);
    *problems = found;
    return layouts;
}

// x starts at 1 and y at 0, which is the way the rules and messages name cells.
struct Pos {
    int x, y;  // position 1..28, row 0..16
};

// Anything outside the grid, or past the end of a short row, reads as ".", the room's outside.
// Rules can therefore ask for the neighbours of a border cell without a bounds check of their own.
char At(const Layout& l, int x, int y) {
    if (y < 0 || y >= int(l.size()) || x < 1 || x > int(l[y].size())) return '.';
    return l[y][x - 1];
}

// Cells come out row by row from the top, left to right within a row. An empty result means the
// character does not occur, and the size serves as its count.
std::vector<Pos> Find(const Layout& l, char c) {
    std::vector<Pos> out;
    for (int y = 0; y < int(l.size()); ++y)
        for (int x = 1; x <= int(l[y].size()); ++x)
            if (l[y][x - 1] == c) out.push_back({x, y});
    return out;
}

// Regions of cells that are not "." joined through shared edges.
int Regions(const Layout& l) {
    // The columns are indexed by x from 1 to 28 directly, so the rows need at least 29 entries.
    std::vector<std::vector<bool>> seen(kRows, std::vector<bool>(kWidth + 2, false));
    int regions = 0;
    for (int y = 0; y < kRows; ++y)
        for (int x = 1; x <= kWidth; ++x) {
            // Each unseen cell that belongs to the room starts a new region, and the flood fill
            // below then marks all of that region, so the scan counts it once.
            if (seen[y][x] || At(l, x, y) == '.') continue;
            ++regions;
            std::vector<Pos> stack{{x, y}};
            // Cells are marked when they are pushed, not when they are popped; otherwise a cell
            // with two visited neighbours could be pushed twice.
            seen[y][x] = true;
            while (!stack.empty()) {
                const Pos p = stack.back();
                stack.pop_back();
                for (const Pos d : {Pos{1, 0}, Pos{-1, 0}, Pos{0, 1}, Pos{0, -1}}) {
                    const int nx = p.x + d.x, ny = p.y + d.y;
                    // The range tests stand first because seen is indexed with the same numbers.
                    // Only the four edge neighbours are tried, so two cells that touch at a corner
                    // belong to different regions.
                    if (ny < 0 || ny >= kRows || nx < 1 || nx > kWidth || seen[ny][nx] || At(l, nx, ny) == '.')
                        continue;
                    seen[ny][nx] = true;
                    stack.push_back({nx, ny});
                }
            }
        }
    return regions;
}

// Whether every cell a player has to reach (floor, chests, enemies) is
// reached from the hatch without crossing a solid cell: the room's outside,
// the door, a boulder wall or, in the dungeon, a "+" block.
bool WalkableFromHatch(const Layout& l, bool dungeon) {
    // Dirt "x" is not solid here, so a part of the room behind dirt still counts as reached. A "+"
    // stops the walk only when dungeon is set; elsewhere it can be crossed.
    auto solid = [dungeon](char c) {
        return c == '.' || c == 'd' || c == 'i' || c == 'j' || c == 'k' || c == 'm' || (c == '+' && dungeon);
    };
    const std::vector<Pos> hatch = Find(l, 'h');
    // Without exactly one hatch there is no starting point. Check then reports the hatch count and
    // this rule as well.
    if (hatch.size() != 1) return false;
    std::vector<std::vector<bool>> seen(kRows, std::vector<bool>(kWidth + 2, false));
    std::vector<Pos> stack{hatch[0]};
    seen[hatch[0].y][hatch[0].x] = true;
    while (!stack.empty()) {
        const Pos p = stack.back();
        stack.pop_back();
        for (const Pos d : {Pos{1, 0}, Pos{-1, 0}, Pos{0, 1}, Pos{0, -1}}) {
            const int nx = p.x + d.x, ny = p.y + d.y;
            if (ny < 0 || ny >= kRows || nx < 1 || nx > kWidth || seen[ny][nx] || solid(At(l, nx, ny))) continue;
            seen[ny][nx] = true;
            stack.push_back({nx, ny});
        }
    }
    // Only floor, the hatch, chests and enemies have to be reached. Dirt, "+", boulders and the
    // door are left out of the list, so a pocket of dirt that the walk never enters is no fault by
    // this rule.
    for (int y = 0; y < kRows; ++y)
        for (int x = 1; x <= kWidth; ++x)
            if (std::string("0hc123456zae").find(At(l, x, y)) != std::string::npos && !seen[y][x]) return false;
    return true;
}

// Position x moves to 29 - x. The width is even, so no position stays in place: a hatch at 15 goes
// to 14, and a layout with one hatch can never equal its own mirror.
Layout MirrorLeftRight(const Layout& l) {
    Layout out = l;
    for (std::string& row : out) std::reverse(row.begin(), row.end());
    return out;
}
// Row y moves to row 16 - y, while the characters within a row keep their order.
Layout MirrorTopBottom(const Layout& l) { return Layout(l.rbegin(), l.rend()); }

// The non-"." outline of a layout.
Layout Outline(const Layout& l) {
    // The hatch and "+" become plain "0", so only the shape is compared. Layout 6 needs this: its
    // hatch at position 15 would land on 14 when mirrored, though its outline is symmetric.
    Layout out = l;
    for (std::string& row : out)
        for (char& c : row) c = c == '.' ? '.' : '0';
    return out;
}

// Which kind of level and area each number serves.
struct Use {
    // The defaults mark a number that no list names. Area -1 is also kept for the tutorial layout,
    // so area may be used as an index only where kind is 'l', 's' or 'b'.
    int area = -1;
    char kind = '?';  // 'l' locked, 's' secret, 'b' boss, 't' tutorial
};

std::array<Use, kLayouts> Uses() {
    // A number that stays at '?' is reported by Check as serving no level. A number named in two
    // lists is not noticed: the later assignment wins. The lists must stay below 160, since the
    // array is indexed without a check.
    std::array<Use, kLayouts> uses{};
    const char* locked[6] = {"2, 4, 8, 10-15, 17-19, 31-32, 36, 48-49",
                             "0-1, 3, 9, 20-21, 27, 33-35, 37-38, 45-47, 50, 62-67",
                             "5, 22-26, 28-30, 39-44, 51, 68-73",
                             "85-103",
                             "105-116, 121-131",
                             "133-155"};
    const char* secret[6] = {"52-53, 58-59, 74-75", "54-55, 76-77", "56-57, 60, 78-79",
                             "81-84", "117-120", "156-159"};
    // One boss layout for each area, in the same area order as the two lists above.
    const int boss[6] = {6, 7, 16, 80, 104, 132};
    for (int a = 0; a < 6; ++a) {
        for (int n : Numbers(locked[a])) uses[n] = {a, 'l'};
        for (int n : Numbers(secret[a])) uses[n] = {a, 's'};
        uses[boss[a]] = {a, 'b'};
    }
    uses[61] = {-1, 't'};
    return uses;
}

// The hand-drawn layouts, as drawn.
const std::map<int, Layout>& Drawn() {
    // These rows are written out here and not read from the game, which makes them an independent
    // reference. Each entry needs 17 strings of 28 characters to match what the game gives. Layout
    // 6 has to stay in the map, because the last test looks it up with at(6) as the rows the other
    // instance must keep.
    static const std::map<int, Layout> drawn = {
    {0,
     {
         "............................",
         ".....d..............00......",
         "....0000............000.....",
         "...000000..........00c00....",
         "...0e0e000.........00000....",
         "...0000000..........00e00...",
         "....0e0.0............00e0...",
         "....000..............0e00...",
         "..000e00............00000...",
         "..00e0e00..........00e00....",
         "..000e0000........00e0e000..",
         "...00000e0000000000e0e0e00..",
         ".....00e0e00000000e0e00000..",
         "......00e0000000000e00.00...",
         ".......00e0000h000000.......",
         "........000000000000........",
         "............................",
     }},
    {1,
     {
         "............................",
         "...d........................",
         "..0000......................",
         "..0000...0000000000.........",
         "..0000..00xxxxxxx000........",
         "...00..000xxxxxxxx000.......",
         "...00.0000xx0000xx0000......",
         "...00.0000xx0c20xx0000......",
         "...0000000xx0120xx0000000...",
         "...0000000xx0000xx0000000...",
         "......0000xxxxxxx00000.00...",
         "......0000xxxxxxxx0000.00...",
         ".......000xx0000xx000..00...",
         "........00xx0210xx00..00000.",
         ".........0000000000...00h00.",
         "......................00000.",
         "............................",
     }},
    {6,
     {
         "............................",
         "............................",
         "............................",
         "............................",
         "........000000000000........",
         "......0000000000000000......",
         ".....000000000000000000.....",
         ".....000000000000000000.....",
         "....++++000000000000++++....",
         "....+++00000000000000+++....",
         "....++++000000000000++++....",
         "....+++00000000000000+++....",
         ".....000000000000000000.....",
         ".....000000000000000000.....",
         "......00000000h0000000......",
         "........000000000000........",
         "............................",
     }},
    {19,
     {
         "............................",
         "............................",
         "..0000000..........000000...",
         ".000000000........00001100..",
         ".x0000000000000000001100000.",
         ".xxx00000000010010000000xxx.",
         ".+++++++++00000100+++++++++.",
         ".++++xxxx+++0000+++xxxx++++.",
         "..+++0000++++++++++0000++++.",
         "..+++0e00++++++++++0ee0+++..",
         "..+++0000+++xxxx+++0000++...",
         ".+++++++++++0000+++++++++...",
         ".+++++++++++00c0+++++++++d..",
         ".000++++++++0000++++++++000.",
         ".0h0++++++++++++++++++++000.",
         ".000++++++++++++++++++++000.",
         "............................",
     }},
    {22,
     {
         "............................",
         ".xxxxx......................",
         ".x000xx............x0d.xx...",
         ".x020xxx..........xx0000xx..",
         ".x000x000........00xx00+xx..",
         ".xxxxx0600......0000xxxxx0..",
         ".000x.00000....00000.xx000..",
         ".040...00000..00100...x000..",
         ".000....0020xx00000....000..",
         "..00.....000xxx0000....000..",
         "..000....xxxxxxxxx0...x000..",
         ".x0000..xx00000000x..x0030..",
         ".00h00..x00610z600x..00c00..",
         ".0000x...000000000x..x000x..",
         ".x0xxx....xx0xxxxx...+x0++..",
         "............................",
         "............................",
     }},
    {61,
     {
         "............................",
         "..0000000...................",
         ".000000000..................",
         ".000000000..................",
         ".0000000000000xx......d.....",
         ".00000000000000xx...x0000...",
         "..00000000000000x...00000x..",
         "..00000000000000...0000000x.",
         "..x0000000000000..000000000.",
         ".xx00000000000000x000000000.",
         ".x000000000000000x000000e00.",
         ".0000000000010000x000000000.",
         ".0000h0000000000..000000000.",
         ".x00000000000000..000000000.",
         "..00000000000xx....00000xx..",
         "...xx000000xxx......x000x...",
         "............................",
     }},
    {74,
     {
         "............................",
         "............................",
         "............................",
         ".....................000....",
         "....................00000...",
         "............d.....xx00c00...",
         "..........xx0000000x00000...",
         ".........xx000000000x000....",
         "........x000000..0xxxxx.....",
         "........x00h000..0x..xx.....",
         "........x000000000...xx.....",
         "........xx0000000x...xx.....",
         ".........xx00000xx..xxx.....",
         "..............xxxxxxxxx.....",
         ".................xxxxx......",
         "............................",
         "............................",
     }},
    {88,
     {
         "............................",
         "............................",
         "...xx0000...................",
         "..x0000000..................",
         "..00440400x.........d.......",
         ".x0400z4000........0000x....",
         ".0040c40e00.......x0000xx...",
         ".04040a4z00.......x000000x..",
         ".00e4z0040.......xx00x0000..",
         ".04044e000.......x000xx0xx..",
         ".044z0000.......000000000x..",
         ".0004040........00000000xx..",
         ".x000z00.......00000h000x...",
         "..x000000000000000000000....",
         "...00000000000000000000.....",
         "....000000000000000000......",
         "............................",
     }},
    {114,
     {
         "............................",
         ".....i................i.....",
         ".000000000........000000000.",
         ".0000c0000...d....000000000.",
         ".00+00000000000000004000+00.",
         ".00000004000000030040050000.",
         ".00000000000000000000000000.",
         ".00002000000000000000000000.",
         ".0000000000m....mj000000000.",
         ".004050000k.......000000000.",
         ".000000000.......j000000000.",
         ".000002000ki....i0000000000.",
         ".00000000000000000000+00000.",
         ".00003000000000000000000h00.",
         ".00000000300000000000000000.",
         ".00000000000000000000000000.",
         "............................",
     }},
    {128,
     {
         "....d.......................",
         ".x000000xx..................",
         ".x000000xx..................",
         ".x000000xx..................",
         "..000000k....xxxxxx.........",
         ".j000000.....000xxx.........",
         ".0000000.....000000.........",
         ".0000000000000000x0.........",
         ".00..00000000000000.........",
         ".00..00000000000000.........",
         ".00xx00000000000000.........",
         ".0000000..00000..00.........",
         ".0000000..00000..00.........",
         ".00000000000h000000.........",
         ".....00000000000000.........",
         ".....000000000000...........",
         "............................",
     }},
    {142,
     {
         "............................",
         "............................",
         "...................xx0000...",
         "......d...........xx000000..",
         ".....00000x.....0000000.00x.",
         "...x00000000000000000z0x000.",
         "..x00000040000000000000x000.",
         ".x0000000z0000c000..0000040.",
         ".x0000000000000000...0000z0.",
         ".000z00000xx0000000..004000.",
         ".004000..xx000h00000000000x.",
         ".x00000...0000000000000000..",
         "..000000..000000xx0000000x..",
         "..0040z000000x.xx00040z00...",
         "...000zz0000000000000000....",
         "....x000000000000000x.......",
         "............................",
     }},
    };
    // The map lives as long as the process, so callers may hold the reference and iterate over it
    // directly.
    return drawn;
}

// Faults are collected and not thrown, so one call lists everything that is wrong, one line per
// fault in the form "number: text". The fault test searches for these texts, so rewording a
// message means changing its expected text too. Number -1 stands for the table as a whole.
std::string Check(const std::map<int, Layout>& table) {
    std::string problems;
    auto bad = [&problems](int n, const std::string& what) { problems += std::to_string(n) + ": " + what + "\n"; };
    const std::array<Use, kLayouts> uses = Uses();
    for (int n = 0; n < kLayouts; ++n)
        if (uses[n].kind == '?') bad(n, "serves no level");
    // Which layouts hold each character, in the table's notation.
    const std::vector<std::pair<char, const char*>> holders = {
        {'x', "1-5, 8-10, 12-15, 17-45, 47-79, 81-103, 105-113, 117-119, 121-131, 133-159"},
        {'+', "6, 11, 15, 19, 22-26, 28, 30-32, 40, 42-44, 48, 53, 78-79, 105, 109-110, 114, 116, 119-126, 129-131"},
        {'z', "4-5, 13, 20, 22-24, 28, 32, 45, 47, 88, 103, 105, 107-108, 134, 136-138, 140-144"},
        {'3', "3, 9-10, 15, 18, 22, 25-30, 45, 86, 89, 102-103, 105, 108-116, 134-135, 137-138, 140-141, 143-144"},
        {'d', "0-5, 8-15, 17-79, 81-103, 105-131, 133-159"},
        {'4', "20-22, 30, 44, 47, 85-89, 103, 106-110, 113-114, 134, 137-138, 140, 142-143"},
        {'1', "1-2, 4-5, 12, 15, 19, 21-22, 28, 30-32, 47, 61, 85, 89, 102-103, 105, 107, 109-113, 115, 133-137, "
              "139-140, 143-144"},
        {'c', "0-5, 8-15, 18-32, 44-48, 59, 74-79, 83-89, 102-103, 105-116, 119-120, 133-144, 158-159"},
        {'2', "1, 5, 10, 12, 15, 18, 22, 28, 30-31, 46, 48, 87, 102, 105-116, 133-134, 136, 138, 140, 144"},
        {'e', "0, 19, 31, 45, 47, 61, 88, 103, 139"},
        {'i', "105-107, 110, 112, 114, 117-119, 124"},
        {'a', "12, 20-21, 24, 28, 45, 48, 88, 103"},
        {'5', "21, 25, 28, 47, 89, 102, 107-109, 113-114, 116"},
        {'m', "106-107, 111, 114, 120, 130"},
        {'k', "107, 110, 114-115, 117, 125, 128, 131"},
        {'j', "108, 110, 114-115, 117, 123, 125, 128"},
        {'6', "22, 24"},
    };
    // These numbers also occur in the no-enemy list below, so what this group adds is that a chest
    // is forbidden as well.
    const std::set<int> conditional = Numbers("33-35, 41-43, 62-73, 93-101, 121-129");
    // Compared with the locked layouts only, and in both directions: a listed layout must have no
    // enemy and an unlisted one must have at least one.
    const std::set<int> noEnemyLocked = Numbers("8, 11, 14, 17, 33-43, 49-51, 62-73, 90-101, 121-131, 145-155");
    const std::set<int> combination = Numbers("17, 36-40, 90-91, 130-131, 145-146");
    // Indexed by area. Layout 22, for example, is in area 2 and may hold "6", while the same digit
    // in layout 19 of area 0 would be a fault.
    const std::string digitsByArea[6] = {"123", "12345", "123456", "12345", "12345", "1234"};
    const std::string enemies = "123456zae";
    // Maps the complete rows to the layout's number. It finds exact repeats during the loop and
    // mirrored ones after it.
    std::map<Layout, int> seen;
    int secretChests = 0;
    for (int n = 0; n < kLayouts; ++n) {
        const auto it = table.find(n);
        if (it == table.end()) {
            bad(n, "missing");
            continue;
        }
        const Layout& l = it->second;
        const Use use = uses[n];
        // 1: 17 rows of 28 characters out of the twenty.
        if (l.size() != size_t(kRows)) {
            // The rules that follow index rows such as l[16] directly, so a layout of the wrong
            // size is reported and skipped. The same holds for a row of the wrong length.
            bad(n, "rows " + std::to_string(l.size()));
            continue;
        }
        // All rows joined into one string, for rules that ask whether or how often a character
        // occurs and not where.
        std::string all;
        bool sized = true;
        for (const std::string& row : l) {
            sized = sized && row.size() == size_t(kWidth);
            all += row;
        }
        if (!sized) {
            bad(n, "a row is not 28 long");
            continue;
        }
        if (all.find_first_not_of(".0x+zh3d41c2eia5mkj6") != std::string::npos) bad(n, "a character outside the set");
        // 2: the border of ".".
        if (l[16] != std::string(kWidth, '.')) bad(n, "row 16");
        for (const std::string& row : l)
            if (row.front() != '.' || row.back() != '.') bad(n, "position 1 or 28");
        // Row 0 is all "." except for the two layouts whose door stands in it: position 22 in
        // layout 127 and position 5 in layout 128, each one more than the index used here.
        std::string top(kWidth, '.');
        if (n == 127) top[21] = 'd';
        if (n == 128) top[4] = 'd';
        if (l[0] != top) bad(n, "row 0");
        // 3: one hatch, ringed by floor.
        const std::vector<Pos> hatch = Find(l, 'h');
        if (hatch.size() != 1) {
            bad(n, "hatches " + std::to_string(hatch.size()));
        } else {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    // All eight neighbours must be plain floor, so a chest, an enemy or dirt
                    // beside the hatch is a fault. Layout 26 is the one exception, with its chest
                    // directly above the hatch. A hatch at the grid's edge fails too, because At
                    // gives "." there.
                    const char want = n == 26 && dx == 0 && dy == -1 ? 'c' : '0';
                    if (At(l, hatch[0].x + dx, hatch[0].y + dy) != want) bad(n, "the hatch's ring");
                }
        }
        // 4: the door, floor below it, "." above it.
        const std::vector<Pos> doors = Find(l, 'd');
        // Having no door is accepted at this point; locked and secret layouts are held to exactly
        // one further down.
        if (doors.size() > 1) bad(n, "doors");
        for (const Pos d : doors) {
            if (At(l, d.x, d.y + 1) != '0') bad(n, "below the door");
            // A door in row 0 has nothing above it, so there the layout number is checked instead.
            // In layout 0 the door is at position 6 of row 1: row 2 has floor at that position and
            // row 0 has ".", so both rules hold. Layout 31 is expected to have "+" above its door.
            if (d.y == 0 ? (n != 127 && n != 128) : At(l, d.x, d.y - 1) != (n == 31 ? '+' : '.'))
                bad(n, "above the door");
        }
        // 5: at most two chests.
        const auto chests = std::count(all.begin(), all.end(), 'c');
        if (chests > 2) bad(n, "chests");
        // The comparison works both ways: layouts 5, 9 and 21 must have two chests, and any other
        // layout with two is reported.
        if ((chests == 2) != (n == 5 || n == 9 || n == 21)) bad(n, "two chests");
        // 7: one region, three in layout 20.
        if (Regions(l) != (n == 20 ? 3 : 1)) bad(n, "regions " + std::to_string(Regions(l)));
        // Which layouts hold which character.
        for (const auto& [c, list] : holders)
            if ((all.find(c) != std::string::npos) != (Numbers(list).count(n) == 1))
                bad(n, std::string("holds '") + c + "' or lacks it against the table");
        // Letters and digits both count as enemies here, whatever area the layout belongs to.
        const bool anyEnemy = all.find_first_of(enemies) != std::string::npos;
        // The groups.
        if (conditional.count(n) && (anyEnemy || chests > 0)) bad(n, "a conditional layout holds enemies or a chest");
        if (use.kind == 'l') {
            if (doors.size() != 1) bad(n, "a locked layout without its door");
            // Counts whatever is not "." out of the 476 characters. The limits are inclusive: 391
            // dots give 85 cells and 132 dots give 344, and both still pass.
            const auto cells = all.size() - size_t(std::count(all.begin(), all.end(), '.'));
            if (cells < 85 || cells > 344) bad(n, "cells " + std::to_string(cells));
            // A fault is reported when both sides agree: enemies in a listed layout, or none in an
            // unlisted one.
            if (anyEnemy == (noEnemyLocked.count(n) == 1)) bad(n, "enemies against the locked group's list");
            for (char c : all)
                if (c >= '1' && c <= '6' && digitsByArea[use.area].find(c) == std::string::npos)
                    bad(n, std::string("digit ") + c + " has no enemy in its area");
        }
        if (use.kind == 's') {
            if (anyEnemy) bad(n, "a secret layout holds enemies");
            if (doors.size() != 1) bad(n, "a secret layout without its door");
            if (chests > 1) bad(n, "a secret layout with two chests");
            // Adds 1 for a layout with a chest; the sum is checked after the loop.
            secretChests += chests > 0;
        }
        if (use.kind == 'b') {
            if (all.find_first_not_of(".0h+") != std::string::npos) bad(n, "a boss layout holds more than floor");
            if (n != 6 && all.find('+') != std::string::npos) bad(n, "'+' in a boss layout but 6");
            // Symmetry left to right is judged on the full 28 positions, so the arena has to be
            // centred in the grid's width.
            const Layout outline = Outline(l);
            if (MirrorLeftRight(outline) != outline) bad(n, "boss outline not symmetric left to right");
            // The blank rows above and below are cut off first, because the arena is not centred
            // in the height. Layout 6 fills rows 4 to 15, so row 4 is compared with row 15 and row
            // 8 with row 11; on the uncut 17 rows, row 4 would meet row 12 and fail.
            int first = kRows, last = -1;
            for (int y = 0; y < kRows; ++y)
                if (outline[y].find('0') != std::string::npos) first = std::min(first, y), last = std::max(last, y);
            const Layout span(outline.begin() + first, outline.begin() + last + 1);
            if (MirrorTopBottom(span) != span) bad(n, "boss outline not symmetric top to bottom");
        }
        // Characters tied to areas.
        auto only = [&](const std::string& chars, const std::set<int>& areas) {
            for (char c : chars)
                if (all.find(c) != std::string::npos && n != 61 && !areas.count(use.area))
                    bad(n, std::string("'") + c + "' outside its areas");
        };
        only("+", {0, 2, 4});
        only("ijkm", {4});
        only("6", {2});
        only("e", {0, 1, 3, 5});
        only("a", {0, 1, 2, 3});
        only("5", {1, 2, 3, 4});
        // A player can reach everything of the room from the hatch.
        if (!WalkableFromHatch(l, use.area == 4)) bad(n, "not all of the room is reached from the hatch");
        // 6: no two alike, also mirrored or turned.
        if (seen.count(l)) bad(n, "equals " + std::to_string(seen[l]));
        // Stored after the comparison, so a layout is not reported as equal to itself. When rows
        // repeat, the later number replaces the earlier one in the map.
        seen[l] = n;
    }
    // The number agrees with the chest list above: of the secret layouts it names 59, 74 to 79,
    // 83, 84, 119, 120, 158 and 159, which makes 1 + 6 + 2 + 2 + 2 = 13.
    if (secretChests != 13) bad(-1, "secret layouts with a chest: " + std::to_string(secretChests));
    // This needs the completed map, so it runs after the loop. Each pair is reported from both
    // sides. The third variant is a half turn. A layout that equals its own top-to-bottom mirror
    // or half turn would be reported as well, since it finds itself in the map.
    for (const auto& [n, l] : table)
        for (const Layout& v : {MirrorLeftRight(l), MirrorTopBottom(l), MirrorLeftRight(MirrorTopBottom(l))})
            if (seen.count(v)) bad(n, "mirrored or turned equals " + std::to_string(seen[v]));
    // Boss shapes: 104 a rectangle of 24 by 12, 132 the same widened by one
    // column on each side in its rows 5 to 14, 16 and 80 ovals 12 and 14 wide.
    auto widest = [&table](int n) {
        // The width of a row is taken from its first to its last room cell, with any gaps between
        // them included. Blank rows are skipped, as they have no such cells.
        size_t w = 0;
        for (const std::string& row : table.at(n)) {
            const size_t a = row.find_first_not_of('.'), b = row.find_last_not_of('.');
            if (a != std::string::npos) w = std::max(w, b - a + 1);
        }
        return int(w);
    };
    if (table.count(16) && widest(16) != 12) bad(16, "widest row " + std::to_string(widest(16)));
    if (table.count(80) && widest(80) != 14) bad(80, "widest row " + std::to_string(widest(80)));
    if (table.count(104) && table.count(132)) {
        const Layout& a = table.at(104);
        const Layout& b = table.at(132);
        int rows = 0;
        for (int y = 0; y < kRows; ++y) {
            // Blank rows of 104 do not count towards its twelve, and 132 is not compared in them.
            if (a[y].find_first_not_of('.') == std::string::npos) continue;
            ++rows;
            // The room has to fill indexes 2 to 25, that is positions 3 to 26, which is 24 cells
            // without a gap.
            if (a[y].substr(0, 2) != ".." || a[y].substr(26) != ".." ||
                a[y].substr(2, 24).find('.') != std::string::npos)
                bad(104, "row " + std::to_string(y) + " is not 24 wide");
            std::string widened = a[y];
            // Indexes 1 and 26 are positions 2 and 27, so these rows become 26 wide, while the
            // arena's first and last rows keep their 24. The entire row is then compared, so the
            // hatch of 132 must stand where the hatch of 104 does.
            if (y >= 5 && y <= 14) widened[1] = widened[26] = '0';
            if (b[y] != widened) bad(132, "row " + std::to_string(y) + " is not 104's row widened");
        }
        if (rows != 12) bad(104, "rows " + std::to_string(rows));
        const std::vector<Pos> h = Find(a, 'h');
        // In the row string this is index 14 of row 13.
        if (h.size() != 1 || h[0].x != 15 || h[0].y != 13) bad(104, "the hatch is not at (15, 13)");
    }
    // The boss doors stand in row 3 (columns 10 and 18 in the graveyard, 14
    // elsewhere): the arena's top row is floor below them.
    const std::vector<std::pair<int, std::vector<int>>> bossDoors = {
        {6, {14}}, {7, {10, 18}}, {16, {14}}, {80, {14}}, {104, {14}}, {132, {14}}};
    // The layout itself has "." where the door goes, as boss layouts may hold no "d". This check
    // is what ties the arena's position to the door: shifting an arena down one row would keep its
    // symmetry but leave no floor in row 4.
    for (const auto& [n, columns] : bossDoors) {
        if (!table.count(n)) continue;
        for (int x : columns)
            if (At(table.at(n), x, 3) != '.' || At(table.at(n), x, 4) != '0')
                bad(n, "no floor below the boss door in column " + std::to_string(x));
    }
    // The combination wall: row 6 dirt over columns 11 to 18 (131: from 10).
    for (int n : combination) {
        if (!table.count(n)) continue;
        const std::string& row = table.at(n)[6];
        // The wall is eight cells wide, indexes 10 to 17 of the row, or nine in layout 131.
        const int first = n == 131 ? 10 : 11;
        for (int x = first; x <= 18; ++x)
            if (row[x - 1] != 'x') bad(n, "row 6 column " + std::to_string(x) + " is not dirt");
        // The run ends there, so the holes split it into the combination's groups.
        if (row[first - 2] == 'x' || row[18] == 'x') bad(n, "row 6 dirt runs past the wall");
    }
    return problems;
}

TEST(GameLayoutsData, EveryLayoutKeepsTheTablesRules) {
    std::string problems;
    const std::map<int, Layout>& table = AllLayouts(&problems);
    // The test stops here if the table is incomplete, because the lookups with at() below would
    // throw; the reading problems are printed to show why.
    ASSERT_EQ(table.size(), size_t(kLayouts)) << problems;
    EXPECT_EQ(problems, "");
    EXPECT_EQ(Check(table), "");
    for (const auto& [n, rows] : Drawn()) EXPECT_EQ(table.at(n), rows) << "layout " << n << " is not as drawn";
}

// The rules themselves catch what they are for: a table with single faults
// put in fails with the fault named.
TEST(GameLayoutsData, TheRulesNameEachFaultPutIn) {
    std::string problems;
    const std::map<int, Layout>& good = AllLayouts(&problems);
    ASSERT_EQ(good.size(), size_t(kLayouts)) << problems;
    // put changes a copy of the real table. expected need only occur somewhere in the report,
    // since one change can break several rules at once.
    struct Fault {
        const char* name;
        std::function<void(std::map<int, Layout>&)> put;
        const char* expected;  // a text the report holds
    };
    // The indexes are layout, row and position - 1, so t[17][6][13] is reported as column 14. The
    // island in layout 61 touches the room only at a corner, so it also proves that regions are
    // joined through edges alone. For the mirror fault no number is expected, as the pair is
    // reported under both 3 and 4.
    const std::vector<Fault> faults = {
        {"second hatch", [](auto& t) { t[1][15][24] = 'h'; }, "1: hatches 2"},
        {"hatch in dirt", [](auto& t) { t[0][13][13] = 'x'; }, "0: the hatch's ring"},
        {"row 16", [](auto& t) { t[2][16][10] = '0'; }, "2: row 16"},
        {"door over dirt", [](auto& t) { t[0][2][5] = 'x'; }, "0: below the door"},
        {"mirror", [](auto& t) { t[3] = MirrorLeftRight(t[4]); }, "mirrored or turned equals"},
        {"island", [](auto& t) { t[61][15][26] = '0'; }, "61: regions 2"},
        {"enemy in a conditional layout", [](auto& t) { t[33][6][6] = 'z'; }, "33: a conditional layout holds"},
        {"wall gap", [](auto& t) { t[17][6][13] = '0'; }, "17: row 6 column 14 is not dirt"},
        {"wall too long", [](auto& t) { t[36][6][18] = 'x'; }, "36: row 6 dirt runs past the wall"},
        {"boss door", [](auto& t) { t[7][4][9] = '.'; }, "7: no floor below the boss door in column 10"},
        {"boss hatch", [](auto& t) {
             // Swapping the hatch with the cell above it keeps the count at one and moves it from
             // (15, 13) to (15, 12), so the hatch count rule stays silent and the position rule
             // has to speak.
             std::swap(t[104][13][14], t[104][12][14]);
         }, "104: the hatch is not at (15, 13)"},
    };
    for (const Fault& f : faults) {
        // Each fault starts from a fresh copy, so an earlier one can't produce the expected text
        // for a later one. The shared table itself is never changed.
        std::map<int, Layout> t = good;
        f.put(t);
        const std::string report = Check(t);
        EXPECT_NE(report.find(f.expected), std::string::npos) << f.name << ":\n" << report;
    }
}

// Numbers that select a layout and numbers that select none, called in a row
// on one fresh instance: what level_array holds after each call.
TEST(GameLayoutsData, OnlyANumberOfTheTableWritesItsRows) {
    // holds describes the state after the call and not whether that call wrote anything.
    struct Step {
        double layout;
        int holds;  // the layout level_array holds afterwards, -1 none
    };
    const std::string dots(kWidth, '.');
    const std::string row1Of0 = ".....d..............00......";
    // The order matters, because level_array is kept from one call to the next. 2.5 comes twice:
    // before any valid call it must leave the variable unset, later it must leave layout 3 in
    // place. 3.000001 and 158.999995 lie close enough to 3 and 159 to select them. 1e300 is far
    // beyond any integer type and must select nothing.
    const std::vector<Step> steps = {
        {-1, -1},  // nothing is written before the first valid call
        {2.5, -1},
        {160, -1},
        {0, 0},
        {159, 159},  // the last layout
        {160, 159},
        {3.000001, 3},
        {2.5, 3},
        {-1, 3},
        {1, 1},
        {7, 7},  // of two valid calls in a row the second stays
        {158.999995, 159},
        {1e300, 159},
    };
    GeneratorRun run;
    run.body = [&run, &steps](CInstance* c) {
        // A fresh instance that has never held level_array.
        const double id = script::BuiltinReal(c, c, game::builtin::instance_create_depth, 0, 0, 0, kLevelObject);
        // The built-in gives the new instance's id as a real, so it is turned into an integer
        // before the lookup.
        CInstance* gen = InstanceHash::Find(int32_t(id));
        if (!gen) return run.Report("no instance");
        for (const Step& s : steps) {
            // The result is reported along with the rows, because it has to be 0 for refused
            // numbers as well as for accepted ones.
            const double r = MapsData(gen, s.layout);
            run.Report("result " + Num(r) + " " + LevelArray(gen));
        }
        // A string argument selects nothing either.
        script::Value text("3");
        script::Value r;
        script::Script(gen, gen, r, game::row::MapsData, text);
        // Forty characters cover the length, the whole of row 0 and the first eight characters of
        // row 1: 3 + 28 + 1 + 8.
        run.Report("after a string: " + LevelArray(gen).substr(0, 40));
    };
    std::map<int, std::string> rows;
    {
        std::string problems;
        // Builds the same text that LevelArray gives, the length and then each row after a space,
        // so the comparison is plain string equality. Reading problems are not looked at here; the
        // first test reports them.
        for (const auto& [n, l] : AllLayouts(&problems)) {
            std::string text = std::to_string(kRows);
            for (const std::string& row : l) text += " " + row;
            rows[n] = text;
        }
    }
    ASSERT_EQ(rows.size(), size_t(kLayouts));
    // Pins the text form to rows written out by hand: "17 " is 3 characters, two rows are 56 and
    // the two spaces after them 2, so 61 are compared. Without this, the expected text would rest
    // on what the game returned alone.
    EXPECT_EQ(rows[0].substr(0, 3 + kWidth * 2 + 2), "17 " + dots + " " + row1Of0 + " ");
    std::string expected;
    for (size_t i = 0; i < steps.size(); ++i) {
        // Layouts are taken by number from the table read earlier, and -1 stands for a variable
        // that was never written.
        const std::string held = steps[i].holds < 0 ? std::string("unset") : rows[steps[i].holds];
        expected += "result 0 " + held + "\n";
    }
    expected += "after a string: " + rows[159].substr(0, 40) + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// level_array as the script runtime hands it over: a number there becomes
// an array, and an array another instance made and handed over is copied
// before the write, so that instance keeps its rows. The table draws nothing.
TEST(GameLayoutsData, LevelArrayIsTheCallersOwnAndNothingIsDrawn) {
    GeneratorRun run;
    // The counter is shared because the watchers hold a copy of the pointer and run outlives the
    // local one, being declared first.
    auto draws = std::make_shared<int>(0);
    for (int32_t row : {game::row::irand, game::row::irand_range})
        run.harness.WatchScript(row, [draws](CInstance*, CInstance*, int, ScriptValue**) { ++*draws; });
    run.body = [&run, draws](CInstance* c) {
        CInstance* gen = Build(c, Spec(0, 1, 0, 1));
        if (!gen) return run.Report("no generator");
        // A plain number is put where the array belongs, so the next call can't rely on finding
        // one. If the number stayed, LevelArray would give "not-an-array" and the report would
        // read "no" instead of "17".
        script::Set(gen, game::var::level_array, 5);
        MapsData(gen, 6);
        run.Report("over a number: " + LevelArray(gen).substr(0, 2));
        // The other instance makes the array; the generator is handed it.
        MapsData(c, 6);
        // The value is read into a local and written to the generator, and the local is freed
        // before the next MapsData call, so it plays no part in what that call finds.
        ScriptValue shared;
        shared.InitUnset();
        script::Read(c, game::var::level_array.slot, shared);
        script::Write(gen, game::var::level_array.slot, shared);
        shared.Free();
        // Only the difference over this one call is reported, so draws made while the generator
        // was built don't count.
        const int before = *draws;
        MapsData(gen, 104);
        run.Report("draws " + std::to_string(*draws - before));
        // Both instances are read after the write. If the write went into a shared array, theirs
        // would show the new rows too and no longer equal layout 6.
        const std::string mine = LevelArray(gen), theirs = LevelArray(c);
        std::string six = std::to_string(kRows);
        for (const std::string& row : Drawn().at(6)) six += " " + row;
        run.Report(std::string("the other keeps layout 6: ") + (theirs == six ? "yes" : "no"));
        // It is enough that the generator's text differs from layout 6 and has 17 rows; that the
        // rows are those of layout 104 is not compared here.
        const bool another = mine != six && mine.substr(0, 2) == "17";
        run.Report(std::string("the generator holds another: ") + (another ? "yes" : "no"));
        // c was handed in by the run, so the array this test put on it is replaced by a number
        // before the body returns.
        script::Set(c, game::var::level_array, 0);
    };
    EXPECT_EQ(run.Go(),
              "over a number: 17\n"
              "draws 0\n"
              "the other keeps layout 6: yes\n"
              "the generator holds another: yes\n");
}

}  // namespace layouts_data
