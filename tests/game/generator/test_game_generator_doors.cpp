// The level's doors: the kinds an area level gets by its place in the area,
// the run's counters and chances and the seeded draws; each door in the
// first gap of the floor's top edge under its drawn column pair, with the
// cells in front of it kept clear; the fixed doors of boss levels, the shop
// and single-layout levels; the door lists' end; the notch fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/generator/Doors.h"
#include "game/generator/GeneratorSteps.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace generator_doors {

using namespace gentest;
using generator::GenLocals;

constexpr int32_t kDoorShadow = game::object::o_door_shadow;

// What the watched rows saw: each door and shadow as its Create ran, with
// the generator's d_type at that moment, and the bound of every irand draw.
struct Made {
    // The values are copied while the event runs, so the record still holds after a door has been
    // moved, hidden or destroyed.
    int32_t object;
    // x and y are room positions, not cells: DoorsText turns them into cells with (x - 32) / 16,
    // so x 256 and y 80 give cell 14,3. The kind is read from the generator and not from the door,
    // so it tells which kind was being placed at that moment.
    double x, y, depth, kind;
};
// One record is filled for a whole run and both lists only grow, so a test has to clear it just
// before the step it wants to look at. Without that the draws and doors of the set-up or of the
// case before would show in the text.
struct Seen {
    std::vector<Made> made;
    std::vector<double> bounds;
    void Clear() {
        made.clear();
        bounds.clear();
    }
};

// Call this before run.Go(). The hooks and the test body share ownership of the record, so it
// lives as long as whichever holds it last.
std::shared_ptr<Seen> Watch(GeneratorRun& run) {
    auto seen = std::make_shared<Seen>();
    auto record = [seen](int32_t object) {
        return [seen, object](CInstance* self, CInstance*) {
            // The watched Create events belong to parents, so they also run for other objects that
            // inherit them; without this check those would be recorded as doors or shadows.
            if (self->objectIndex == object)
                seen->made.push_back(
                    {object, self->x, self->y, self->depth, script::GetOf(kLevelGenerator, var::d_type)});
        };
    };
    // o_door's Create comes from its parent, o_door_shadow's from o_Delta.
    run.harness.WatchEvent(game::event::o_LevelObject_Anim_Create_0, record(game::object::o_door));
    run.harness.WatchEvent(game::event::o_Delta_Create_0, record(kDoorShadow));
    run.harness.WatchScript(game::row::irand, [seen](CInstance*, CInstance*, int argc, ScriptValue** args) {
        // A draw without an argument is kept as -99999 instead of being dropped, so it would stand
        // out in the compared text.
        seen->bounds.push_back(argc > 0 ? ScriptValue_ToReal(*args[0]) : -99999);
    });
    return seen;
}

// The console lines the generator writes while a test listens.
std::vector<std::string>* g_console = nullptr;
// Takes the place of show_debug_message while a test listens. It gives back 0 as its result, and
// with g_console null it swallows the line. An argument that yields no text is kept as "?", so the
// number of lines stays right.
void ConsoleLine(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0);
    const char* text = argc > 0 ? args[0].GetStringText() : nullptr;
    if (g_console) g_console->push_back(text ? text : "?");
}

// An empty list becomes "-", which keeps an empty section visible between the " | " separators of
// the expected texts.
std::string Join(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : " ") + p;
    return text.empty() ? "-" : text;
}

std::string CellText(double x, double y) { return Num(x) + "," + Num(y); }

// Each door as "kind@cell", "+s" when its shadow follows it on its cell at
// depth 9 with the same kind; a door not at depth 0 or a stray shadow says so.
std::string DoorsText(const Seen& seen) {
    // Works on the order of creation: a shadow counts as a door's own when it is the very next
    // entry. A door of kind 0 at x 256, y 80, followed by its matching shadow, reads "0@14,3+s".
    std::vector<std::string> parts;
    for (size_t i = 0; i < seen.made.size(); ++i) {
        const Made& m = seen.made[i];
        const std::string cell = CellText((m.x - 32) / 16, (m.y - 32) / 16);
        // Shadows that belong to a door are consumed further down, so a shadow met here had no
        // door directly before it.
        if (m.object == kDoorShadow) {
            parts.push_back("stray shadow " + Num(m.kind) + "@" + cell);
            continue;
        }
        std::string text = Num(m.kind) + "@" + cell;
        if (m.depth != 0) text += " depth " + Num(m.depth);
        if (i + 1 < seen.made.size() && seen.made[i + 1].object == kDoorShadow) {
            const Made& s = seen.made[i + 1];
            text += (s.x == m.x && s.y == m.y && s.depth == 9 && s.kind == m.kind) ? "+s" : "+bad shadow";
            // Steps over the shadow just judged, which would otherwise be reported a second time
            // as a stray one.
            ++i;
        }
        parts.push_back(text);
    }
    return Join(parts);
}

// A cell of a grid, through the built-in's bound entry (whole grids are read often).
double GridCell(CInstance* gen, double grid, int32_t x, int32_t y) {
    return script::BuiltinReal(gen, gen, game::builtin::ds_grid_get, grid, x, y);
}

// The cells come row by row, so cell x,y is at index y * kGridWidth + x. Placed and the notch test
// index the result that way.
std::vector<double> GridCells(CInstance* gen, double grid) {
    std::vector<double> cells;
    for (int32_t y = 0; y < kGridHeight; ++y)
        for (int32_t x = 0; x < kGridWidth; ++x)
            cells.push_back(GridCell(gen, grid, x, y));
    return cells;
}

// The generator's grids made to hold only what the test writes: no doors,
// grid and free_grid empty, fresh door lists and door grid (those of a
// reset before are freed).
void Reset(CInstance* gen, GenLocals& locals) {
    // Given an object instead of an instance, instance_destroy removes all instances of it, so the
    // doors the real build made go as well as those of an earlier case.
    Call(gen, "instance_destroy", {double(game::object::o_door)});
    Call(gen, "instance_destroy", {double(kDoorShadow)});
    Call(gen, "ds_grid_clear", {script::Get(gen, var::grid), 0});
    Call(gen, "ds_grid_clear", {script::Get(gen, var::free_grid), 0});
    // A doorGrid of 0 or more marks lists and a grid that an earlier Reset made. They must be
    // freed before locals is overwritten and the generator's list variables are set anew, because
    // the handles are lost after that.
    if (locals.doorGrid >= 0) {
        Call(gen, "ds_list_destroy", {script::Get(gen, var::door_x_list)});
        Call(gen, "ds_list_destroy", {script::Get(gen, var::door_types)});
        Call(gen, "ds_grid_destroy", {locals.doorGrid});
    }
    locals = GenLocals{};
    generator::MakeDoorLists(gen, gen, locals);
    generator::MakeDoorGrid(gen, gen, locals);
}

// A generator built for the level, then reset.
CInstance* Bench(CInstance* c, const LevelSpec& spec, GenLocals& locals) {
    // The real build comes first because Reset clears grid and free_grid through the generator's
    // own variables, which must hold live grids by then. Gives nullptr when no generator was
    // built; the callers report that and stop.
    Sweep(c);
    CInstance* gen = Build(c, spec);
    if (!gen) return nullptr;
    // Fresh locals keep Reset from freeing handles that the caller's locals may still hold from
    // another bench.
    locals = GenLocals{};
    Reset(gen, locals);
    return gen;
}

// Corners in cells, both ends included: {12, 4, 13, 7} is two columns wide and four rows high.
struct Rect {
    int32_t x1, y1, x2, y2;
};

// The floor as the layout step leaves it: the rectangles in grid, free_grid a copy.
void LayFloor(CInstance* gen, const std::vector<Rect>& floor) {
    // Adds to what grid already holds, so call Reset first for a floor of just these rectangles.
    // The closing copy overwrites the whole of free_grid, so marks meant for free_grid have to be
    // written afterwards.
    const double grid = script::Get(gen, var::grid);
    for (const Rect& r : floor)
        Call(gen, "ds_grid_set_region", {grid, double(r.x1), double(r.y1), double(r.x2), double(r.y2), 1});
    Call(gen, "ds_grid_copy", {script::Get(gen, var::free_grid), grid});
}

// Appends to door_types in the order given, which is the order in which PlaceAreaDoors takes the
// kinds. The count passed to PlaceAreaDoors has to match the number added here.
void AddKinds(CInstance* gen, const std::vector<double>& kinds) {
    for (double k : kinds) Call(gen, "ds_list_add", {script::Get(gen, var::door_types), k});
}

std::string ListText(CInstance* gen, double list) {
    std::vector<std::string> parts;
    const double n = Call(gen, "ds_list_size", {list});
    for (int32_t i = 0; i < n; ++i) parts.push_back(Num(Call(gen, "ds_list_find_value", {list, double(i)})));
    return Join(parts);
}

// ---------------------------------------------------------------------------
// Door kinds

struct KindsCase {
    const char* name;
    // The initialisers are positional and run area, level, loop, while Spec takes seed, loop,
    // area, level. {"rift last", 5, 6, 1, ...} therefore means area 5, level 6, loop 1.
    double area, level, loop;
    std::function<void()> setUp;  // after the neutral run, on top of the base below
    // Which seeded draws (0 to 99, in order) the case needs: the seed taken
    // is the first whose first four irand(99) draws pass.
    std::function<bool(const std::vector<double>&)> draws;
    // The kinds are the numeric door codes, 0 for next, 1 boss, 2 workshop, 5 secret and 6 hidden.
    // The bounds tell how many draws were made, so a case also fails when a door's draw is made or
    // skipped out of turn, even if the kinds come out right.
    const char* expected;  // kinds; the bounds drawn; boss, workshop, secret, hidden counters; workshop_level
};

// The base of every case: no workshop chance, the full secret-door chance.
void Base() {
    // With this chance at 0 a workshop door joins only in cases that call Shop. A case's own
    // set-up runs after this and so can override both values.
    script::SetGlobal(var::shop_loop_chance, 0);
    script::SetGlobal(var::mp_locked_doors_chance, 1);
}
void G(const VariableRefEntry& v, double d) { script::SetGlobal(v, d); }
void Shop() { G(var::shop_loop_chance, 1); }
// Holding the key removes the secret door together with its draw. The hidden door's draw is still
// made, but its result no longer counts: "invisible key blocks both" needs a second draw below 10,
// which is under the hidden door's bound of 20, and still expects kind 0 alone after two draws.
void Key() { script::SetGlobal(var::artefact_invisible_key, 1, 2); }
void Counters(double boss, double workshop, double secret) {
    G(var::boss_doors, boss);
    G(var::workshop_doors, workshop);
    G(var::secret_doors, secret);
}
// For cases whose outcome does not hang on the draws; the search then stops at seed 0.
bool Any(const std::vector<double>&) { return true; }
using D = const std::vector<double>&;

// Runs ChooseDoorTypes alone, on one generator kept for the whole table. The cases sit on both
// sides of each bound. For the first secret door at full chance, level 0 takes a draw below 10,
// level 1 one of 29 but not 30, and level 4 one of 49 but not 50. The boss door's bound moves with
// the level: on level 3 it is 70 - 3, so 68 brings the door and 67 does not.
TEST(DoorKinds, EachKindJoinsByItsRuleAndDraw) {
    // Areas have 6 levels; the draws are r, then those of the workshop,
    // secret and hidden doors whose conditions hold.
    const std::vector<KindsCase> cases = {
        // The area's last level: the boss door; a hidden door may join.
        {"last, hidden", 1, 6, 1, nullptr, [](D d) { return d[1] < 20; }, "1 6 | 99 99 | 1 0 0 1 0"},
        {"last, no hidden", 1, 6, 1, nullptr, [](D d) { return d[1] >= 20; }, "1 | 99 99 | 1 0 0 0 0"},
        {"past the last", 1, 7, 1, nullptr, [](D d) { return d[1] < 20; }, "6 | 99 99 | 0 0 0 1 0"},
        // A boss door before the last when r > 70 - level_number.
        {"boss before last", 1, 3, 1, Key, [](D d) { return d[0] > 67; }, "0 1 | 99 99 | 1 0 0 0 0"},
        {"boss at the bound", 1, 3, 1, Key, [](D d) { return d[0] == 67; }, "0 | 99 99 | 0 0 0 0 0"},
        {"no boss on level 2", 1, 2, 1, Key, [](D d) { return d[0] == 99; }, "0 | 99 99 | 0 0 0 0 0"},
        {"two boss doors given", 1, 4, 1, [] { Key(); Counters(2, 0, 0); }, [](D d) { return d[0] == 99; },
         "0 | 99 99 | 2 0 0 0 0"},
        {"rift boss only last", 5, 4, 1, Key, [](D d) { return d[0] == 99; }, "0 | 99 99 | 0 0 0 0 0"},
        {"rift last", 5, 6, 1, Key, Any, "1 | 99 99 | 1 0 0 0 0"},
        // Workshop door.
        {"swamp early, no workshop draw", 0, 2, 1, [] { Shop(); Key(); }, Any, "0 | 99 99 | 0 0 0 0 0"},
        {"swamp loop 2 workshop", 0, 2, 2, [] { Shop(); Key(); }, [](D d) { return d[1] > 70; },
         "0 2 | 99 99 99 | 0 1 0 0 1"},
        {"workshop at the bound", 0, 2, 2, [] { Shop(); Key(); }, [](D d) { return d[1] == 70; },
         "0 | 99 99 99 | 0 0 0 0 0"},
        {"level before last always", 1, 5, 1, [] { Shop(); Key(); },
         [](D d) { return d[0] <= 65 && d[1] <= 55; }, "0 2 | 99 99 99 | 0 1 0 0 1"},
        {"second workshop", 1, 1, 2, [] { Shop(); Key(); Counters(0, 1, 0); }, [](D d) { return d[1] < 8; },
         "0 2 | 99 99 99 | 0 2 0 0 1"},
        {"second workshop, loop 3", 1, 1, 3, [] { Shop(); Key(); Counters(0, 1, 0); },
         [](D d) { return d[1] < 8; }, "0 | 99 99 99 | 0 1 0 0 0"},
        {"second workshop missed", 1, 1, 2, [] { Shop(); Key(); Counters(0, 1, 0); },
         [](D d) { return d[1] == 8; }, "0 | 99 99 99 | 0 1 0 0 0"},
        {"no third workshop", 1, 5, 1, [] { Shop(); Key(); Counters(0, 2, 0); }, [](D d) { return d[0] <= 65; },
         "0 | 99 99 | 0 2 0 0 0"},
        {"no workshop chance", 1, 5, 1, Key, [](D d) { return d[0] <= 65; }, "0 | 99 99 | 0 0 0 0 0"},
        // Secret door beside the next door alone: d < round(min(20 + 10 level, 50) x chance).
        {"secret level 0", 1, 0, 1, nullptr, [](D d) { return d[1] < 10 && d[2] >= 20; },
         "0 5 | 99 99 99 | 0 0 1 0 0"},
        {"secret level 0 missed", 1, 0, 1, nullptr, [](D d) { return d[1] == 10 && d[2] >= 20; },
         "0 | 99 99 99 | 0 0 0 0 0"},
        {"secret level 1", 1, 1, 1, nullptr, [](D d) { return d[1] == 29 && d[2] >= 20; },
         "0 5 | 99 99 99 | 0 0 1 0 0"},
        {"secret level 1 missed", 1, 1, 1, nullptr, [](D d) { return d[1] == 30 && d[2] >= 20; },
         "0 | 99 99 99 | 0 0 0 0 0"},
        {"secret capped at 50", 1, 4, 1, nullptr, [](D d) { return d[0] <= 66 && d[1] == 49 && d[2] >= 20; },
         "0 5 | 99 99 99 | 0 0 1 0 0"},
        {"secret cap missed", 1, 4, 1, nullptr, [](D d) { return d[0] <= 66 && d[1] == 50 && d[2] >= 20; },
         "0 | 99 99 99 | 0 0 0 0 0"},
        {"second secret", 1, 4, 1, [] { Counters(0, 0, 1); },
         [](D d) { return d[0] <= 66 && d[1] == 19 && d[2] >= 20; }, "0 5 | 99 99 99 | 0 0 2 0 0"},
        {"second secret missed", 1, 4, 1, [] { Counters(0, 0, 1); },
         [](D d) { return d[0] <= 66 && d[1] == 20 && d[2] >= 20; }, "0 | 99 99 99 | 0 0 1 0 0"},
        // round(2.5) is 2: halves go to the even neighbour.
        {"secret chance rounds to even", 1, 0, 1, [] { G(var::mp_locked_doors_chance, 0.25); },
         [](D d) { return d[1] == 2 && d[2] >= 20; }, "0 | 99 99 99 | 0 0 0 0 0"},
        {"secret chance 0", 1, 0, 1, [] { G(var::mp_locked_doors_chance, 0); },
         [](D d) { return d[1] == 0 && d[2] >= 20; }, "0 | 99 99 99 | 0 0 0 0 0"},
        {"secrets capped", 1, 0, 1, [] { Counters(0, 0, 2); }, [](D d) { return d[1] >= 20; },
         "0 | 99 99 | 0 0 2 0 0"},
        {"locked doors raise the cap", 1, 0, 1, [] { Counters(0, 0, 2); G(var::add_locked_doors, 1); },
         [](D d) { return d[1] < 20 && d[2] >= 20; }, "0 5 | 99 99 99 | 0 0 3 0 0"},
        {"no secret beside a boss door", 1, 4, 1, nullptr, [](D d) { return d[0] > 66 && d[1] >= 20; },
         "0 1 | 99 99 | 1 0 0 0 0"},
        {"invisible key blocks both", 1, 0, 1, Key, [](D d) { return d[1] < 10; }, "0 | 99 99 | 0 0 0 0 0"},
        // Hidden door.
        {"hidden", 1, 0, 1, [] { G(var::mp_locked_doors_chance, 0); }, [](D d) { return d[2] == 19; },
         "0 6 | 99 99 99 | 0 0 0 1 0"},
        {"hidden missed", 1, 0, 1, [] { G(var::mp_locked_doors_chance, 0); }, [](D d) { return d[2] == 20; },
         "0 | 99 99 99 | 0 0 0 0 0"},
        {"challenge 0 blocks hidden", 1, 0, 1, [] { G(var::mp_locked_doors_chance, 0); G(var::run, 3); },
         [](D d) { return d[2] < 20; }, "0 | 99 99 99 | 0 0 0 0 0"},
        {"challenge 1 keeps hidden", 1, 0, 1,
         [] { G(var::mp_locked_doors_chance, 0); G(var::run, 3); G(var::challenge, 1); },
         [](D d) { return d[2] < 20; }, "0 6 | 99 99 99 | 0 0 0 1 0"},
        {"three doors, no hidden draw", 1, 4, 1, Shop, [](D d) { return d[0] > 66 && d[1] > 60; },
         "0 1 2 | 99 99 | 1 1 0 0 1"},
    };
    GeneratorRun run;
    auto seen = Watch(run);
    run.body = [&run, &cases, seen](CInstance* c) {
        using namespace script;
        GenLocals locals;
        CInstance* gen = Bench(c, Spec(0, 1, 1, 0), locals);
        if (!gen) return run.Report("no generator");
        // Bench has just made a pair of door lists. They are freed here because each case makes
        // its own pair and frees it at its end.
        Call(gen, "ds_list_destroy", {Get(gen, var::door_x_list)});
        Call(gen, "ds_list_destroy", {Get(gen, var::door_types)});
        for (const KindsCase& k : cases) {
            LevelSpec spec = Spec(0, k.loop, k.area, k.level);
            spec.setUp = [&k] {
                // The base goes first so that the case has the last word, as in "hidden", which
                // puts the secret-door chance back to 0.
                Base();
                if (k.setUp) k.setUp();
            };
            ReadyRun(c, spec);
            Value r;
            double seed = -1;
            // Takes the lowest seed that fits, so a case uses the same seed on each run. The
            // narrowest conditions pass for about one seed in two hundred: a first draw up to 66,
            // a second of exactly 49 and a third of 20 or more is roughly 0.67 x 0.01 x 0.8. That
            // leaves some twenty fitting seeds among 4000.
            for (int32_t s = 0; s < 4000 && seed < 0; ++s) {
                Script(gen, gen, r, game::row::InitiateGenerator, s);
                std::vector<double> d;
                // Four draws cover what the conditions look at, which goes no further than d[2].
                for (int32_t j = 0; j < 4; ++j) d.push_back(ScriptReal(gen, gen, game::row::irand, 99));
                if (k.draws(d)) seed = s;
                // The trial draws pass through the watched irand too, so they are thrown away here
                // instead of piling up over the search.
                seen->Clear();
            }
            // The extra line matches nothing in the expected text, so a case without a fitting
            // seed fails the test instead of passing unnoticed.
            if (seed < 0) {
                run.Report(std::string(k.name) + ": no seed");
                continue;
            }
            // Seeds again because the search has used up the first four draws. From here
            // ChooseDoorTypes meets the very numbers the case's condition accepted; a draw added
            // between this line and that call would shift them all by one.
            Script(gen, gen, r, game::row::InitiateGenerator, seed);
            generator::MakeDoorLists(gen, gen, locals);
            // Cleared after the lists are made, so the bounds hold nothing but the draws of
            // ChooseDoorTypes.
            seen->Clear();
            const int32_t count = generator::ChooseDoorTypes(gen, gen);
            std::vector<std::string> bounds;
            for (double b : seen->bounds) bounds.push_back(Num(b));
            // The handle is kept because it is needed three times: for the text, for the count
            // check and for freeing the list.
            const double kinds = Get(gen, var::door_types);
            std::string line = std::string(k.name) + ": " + ListText(gen, kinds) + " | " + Join(bounds) + " | " +
                               Num(GetGlobal(var::boss_doors)) + " " + Num(GetGlobal(var::workshop_doors)) + " " +
                               Num(GetGlobal(var::secret_doors)) + " " + Num(GetGlobal(var::hidden_doors)) + " " +
                               Num(GetGlobal(var::workshop_level));
            // The returned count is what the placement is told to place, so it must equal the
            // list's length. It enters the line only when the two differ.
            if (count != Call(gen, "ds_list_size", {kinds})) line += " count " + std::to_string(count);
            run.Report(line);
            Call(gen, "ds_list_destroy", {Get(gen, var::door_x_list)});
            Call(gen, "ds_list_destroy", {kinds});
        }
    };
    std::string expected;
    for (const KindsCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// Bench ends in Reset, which calls MakeDoorLists, so this reads the lists before any kind is
// chosen or column taken. The 27 columns from 2 to 28 are the stock the placement draws from. The
// codes, in the order listed, are the numbers that stand before the "@" in the door texts of the
// other tests.
TEST(DoorKinds, TheListsAndKindsAreMadeForEveryLevel) {
    GeneratorRun run;
    run.body = [&run](CInstance* c) {
        using namespace script;
        GenLocals locals;
        CInstance* gen = Bench(c, Spec(3, 1, 2, 1), locals);
        if (!gen) return run.Report("no generator");
        run.Report("columns " + ListText(gen, Get(gen, var::door_x_list)));
        run.Report("kinds " + ListText(gen, Get(gen, var::door_types)));
        std::vector<std::string> codes;
        for (const VariableRefEntry* v : {&var::d_type_next, &var::d_type_boss, &var::d_type_workshop,
                                          &var::d_type_world, &var::d_type_world2, &var::d_type_secret,
                                          &var::d_type_hidden})
            codes.push_back(Num(Get(gen, *v)));
        run.Report("codes " + Join(codes));
    };
    EXPECT_EQ(run.Go(),
              "columns 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28\n"
              "kinds -\n"
              "codes 0 1 2 3 4 5 6\n");
}

// ---------------------------------------------------------------------------
// Area-level placement

struct PlaceCase {
    // The floors are drawn so that the expected text holds for whatever seed the generator happens
    // to have.
    const char* name;
    std::vector<Rect> floor;
    std::vector<double> kinds;
    // doors | door_grid ones | free_grid t_door | floor taken in free_grid | grid changes | draws
    const char* expected;
};

// What the placement left, beside the floor the test laid.
std::string Placed(CInstance* gen, const GenLocals& locals, const Seen& seen, const std::vector<double>& before) {
    // LayFloor makes grid and free_grid equal, so a later difference between them, or between grid
    // and the copy taken before, is the placement's work. In "middle band, row 2" cell 13,3 was
    // cleared in both grids: it is listed as a grid change but not as taken, since the two still
    // agree.
    std::vector<std::string> marks, doorCells, taken, changed;
    const std::vector<double> after = GridCells(gen, script::Get(gen, var::grid));
    const double freeGrid = script::Get(gen, var::free_grid);
    for (int32_t y = 0; y < kGridHeight; ++y) {
        for (int32_t x = 0; x < kGridWidth; ++x) {
            const double mark = GridCell(gen, locals.doorGrid, x, y);
            const double freeCell = GridCell(gen, freeGrid, x, y);
            const double cell = after[size_t(y * kGridWidth + x)];
            if (mark != 0) marks.push_back(CellText(x, y) + (mark == 1 ? "" : "=" + Num(mark)));
            // The door's own cell also differs from grid, so it is sorted out first and not listed
            // again as taken floor.
            if (freeCell == 2000) doorCells.push_back(CellText(x, y));
            else if (freeCell != cell) taken.push_back(CellText(x, y) + "=" + Num(freeCell));
            if (cell != before[size_t(y * kGridWidth + x)]) changed.push_back(CellText(x, y) + "=" + Num(cell));
        }
    }
    // Just whether there were draws is told, because the number of tries before the right column
    // pair comes up depends on the seed.
    return DoorsText(seen) + " | " + Join(marks) + " | " + Join(doorCells) + " | " + Join(taken) + " | " +
           Join(changed) + " | " + (seen.bounds.empty() ? "no draws" : "draws");
}

// The cases also pin the door's row. In columns 8 to 19 a gap in rows 0 to 2 puts the door one row
// lower, on the first floor row, whose two cells are cleared in grid: a floor starting at row 3
// gives 12,3 with 12,3 and 13,3 set to 0. A gap in row 3 keeps its row. In columns 7 and 20 the
// gaps in rows 1 and 2 stay where they are, and in column 2 the gap in row 0 moves to row 1.
TEST(DoorPlacement, EachDoorTakesTheFirstGapUnderItsColumnsWithItsMarks) {
    // A floor two columns wide leaves one column pair a gap, so the drawn
    // columns end there whatever the seed.
    const std::vector<PlaceCase> cases = {
        {"middle band, row 3", {{12, 4, 13, 7}}, {0}, "0@12,3+s | 12,4 13,4 | 12,3 | 12,4=0 13,4=0 | - | draws"},
        {"middle band, row 2", {{12, 3, 13, 7}}, {1},
         "1@12,3+s | 12,4 13,4 | 12,3 | 12,4=0 13,4=0 | 12,3=0 13,3=0 | draws"},
        {"middle band, row 1", {{8, 2, 9, 7}}, {2}, "2@8,2+s | 8,3 9,3 | 8,2 | 8,3=0 9,3=0 | 8,2=0 9,2=0 | draws"},
        {"middle band, row 0", {{19, 1, 20, 7}}, {5},
         "5@19,1+s | 19,2 20,2 | 19,1 | 19,2=0 20,2=0 | 19,1=0 20,1=0 | draws"},
        {"column 7, row 1", {{7, 2, 8, 7}}, {6}, "6@7,1+s | 7,2 8,2 | 7,1 | 7,2=0 8,2=0 | - | draws"},
        {"column 20, row 2", {{20, 3, 21, 7}}, {0}, "0@20,2+s | 20,3 21,3 | 20,2 | 20,3=0 21,3=0 | - | draws"},
        {"column 2, row 0", {{2, 1, 3, 7}}, {0}, "0@2,1+s | 2,2 3,2 | 2,1 | 2,2=0 3,2=0 | 2,1=0 3,1=0 | draws"},
        {"column 27", {{27, 6, 28, 9}}, {0}, "0@27,5+s | 27,6 28,6 | 27,5 | 27,6=0 28,6=0 | - | draws"},
        {"topmost gap", {{12, 4, 13, 5}, {12, 9, 13, 12}}, {0},
         "0@12,3+s | 12,4 13,4 | 12,3 | 12,4=0 13,4=0 | - | draws"},
        {"gap below row 14 given up", {{4, 16, 5, 17}, {14, 6, 15, 9}}, {0},
         "0@14,5+s | 14,6 15,6 | 14,5 | 14,6=0 15,6=0 | - | draws"},
        // No pair left: the door is left out without a draw.
        {"only a gap below row 14", {{10, 16, 11, 17}}, {0}, "- | - | - | - | - | no draws | door 0 (kind 0)"},
        {"only columns 28 and 29", {{28, 4, 29, 9}}, {5}, "- | - | - | - | - | no draws | door 0 (kind 5)"},
        {"one floor column", {{12, 4, 12, 9}}, {1}, "- | - | - | - | - | no draws | door 0 (kind 1)"},
        {"second door without a gap", {{12, 4, 13, 7}}, {0, 6},
         "0@12,3+s | 12,4 13,4 | 12,3 | 12,4=0 13,4=0 | - | draws | door 1 (kind 6)"},
    };
    GeneratorRun run;
    auto seen = Watch(run);
    run.body = [&run, &cases, seen](CInstance* c) {
        using namespace script;
        GenLocals locals;
        CInstance* gen = Bench(c, Spec(0, 1, 0, 1), locals);
        if (!gen) return run.Report("no generator");
        for (size_t k = 0; k < cases.size(); ++k) {
            Reset(gen, locals);
            LayFloor(gen, cases[k].floor);
            AddKinds(gen, cases[k].kinds);
            // Taken after the floor is laid, so the floor itself does not count as a change.
            const std::vector<double> before = GridCells(gen, Get(gen, var::grid));
            seen->Clear();
            std::vector<std::string> console;
            // The console list is local to this pass of the loop, so g_console must be null again
            // before the pass ends.
            g_console = &console;
            BuiltinRoutine original = nullptr;
            // Replaced around this one call only, and the pointer received here is what puts the
            // real routine back afterwards. Leaving ConsoleLine in place would swallow the
            // engine's later messages.
            controllerstep::Replace("show_debug_message", ConsoleLine, &original);
            generator::PlaceAreaDoors(gen, gen, locals, int32_t(cases[k].kinds.size()));
            controllerstep::Replace("show_debug_message", original);
            g_console = nullptr;
            std::string line = std::string(cases[k].name) + ": " + Placed(gen, locals, *seen, before);
            // One console line per door left out.
            const std::string lead = "LevelGenerator: no gap left in the floor's top edge for ";
            // The known lead is cut off to leave "door 0 (kind 5)". Any other line keeps its full
            // text behind "? " and so makes the case fail.
            for (const std::string& text : console)
                line += " | " + (text.compare(0, lead.size(), lead) == 0 ? text.substr(lead.size()) : "? " + text);
            run.Report(line);
        }
    };
    std::string expected;
    for (const PlaceCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// Checks rules instead of fixed positions, since the columns differ from seed to seed. Every
// broken rule adds its own words to the seed's line, so one failing run shows them all.
TEST(DoorPlacement, DoorsOfOneLevelNeverShareOrTouchColumnsAndComeInListOrder) {
    GeneratorRun run;
    auto seen = Watch(run);
    run.body = [&run, seen](CInstance* c) {
        using namespace script;
        // Deliberately unsorted, so doors placed in the order of their codes would fail the check
        // on list order.
        const std::vector<double> kinds = {6, 1, 0, 2};
        GenLocals locals;
        CInstance* gen = Bench(c, Spec(0, 1, 0, 1), locals);
        if (!gen) return run.Report("no generator");
        for (int32_t s = 0; s < 12; ++s) {
            Reset(gen, locals);
            Value r;
            // Seeded after Reset and right before the placement, so that the seed number alone
            // decides the column picks.
            Script(gen, gen, r, game::row::InitiateGenerator, s);
            // A floor the whole width of the candidates: every pair has a gap in row 4.
            LayFloor(gen, {{1, 5, 29, 10}});
            AddKinds(gen, kinds);
            const double columns = Get(gen, var::door_x_list);
            seen->Clear();
            generator::PlaceAreaDoors(gen, gen, locals, int32_t(kinds.size()));
            std::string fault;
            std::set<double> used;
            size_t doors = 0;
            // Columns 2 to 28, the full list that Reset has just made.
            double listSize = 27;
            for (const Made& m : seen->made) {
                if (m.object != game::object::o_door) continue;
                const double x = (m.x - 32) / 16, row = (m.y - 32) / 16;
                if (doors < kinds.size() && m.kind != kinds[doors]) fault += " kind " + Num(m.kind);
                if (row != 4) fault += " row " + Num(row);
                // A door covers its column and the one to the right, so columns 2 to 27 are the
                // possible left halves.
                if (x < 2 || x + 1 > 28) fault += " column " + Num(x);
                // Both halves are remembered: after a door at 4, one at 5 is caught through column
                // 5 and one at 3 through column 4.
                if (used.count(x) || used.count(x + 1)) fault += " shared " + Num(x);
                used.insert(x);
                used.insert(x + 1);
                // A placed door must take both its columns off the list, or a later door could
                // draw them again. ds_list_find_index gives -1 for a value that is not there.
                if (Call(gen, "ds_list_find_index", {columns, x}) != -1 ||
                    Call(gen, "ds_list_find_index", {columns, x + 1}) != -1)
                    fault += " still listed " + Num(x);
                ++doors;
            }
            // Each door's column pick draws over the list as it stands.
            for (double b : seen->bounds) {
                // A pick over n columns draws with bound n - 1. The bound either repeats, when the
                // same door draws again, or drops by 2, when the door before has taken its pair.
                // Thus 26 26 24 22 20 is accepted: the first 24 equals 27 - 3 and sets the size to
                // 25, after which another 24 would count as a repeat.
                if (b != listSize - 1 && b != listSize - 3) fault += " bound " + Num(b);
                if (b == listSize - 3) listSize -= 2;
            }
            if (doors != kinds.size()) fault += " doors " + std::to_string(doors);
            // Four doors at two columns each leave 19 of the 27.
            if (Call(gen, "ds_list_size", {columns}) != 27 - 2.0 * doors) fault += " list " + ListText(gen, columns);
            // d_type keeps the kind of the last door placed, here 2.
            if (Get(gen, var::d_type) != kinds.back()) fault += " d_type " + Num(Get(gen, var::d_type));
            run.Report("seed " + std::to_string(s) + (fault.empty() ? " ok" : fault));
        }
    };
    std::string expected;
    for (int32_t s = 0; s < 12; ++s) expected += "seed " + std::to_string(s) + " ok\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Fixed doors through the real creation script

struct FixedCase {
    // A null setUp means that the case needs nothing beyond its area, level and location.
    const char* name;
    double area, level, location;
    std::function<void()> setUp;
    const char* expected;  // doors | boss_doors | the doors not visible
};

// Here the doors come from the whole real build and not from a single step. Boss levels get kind
// 3, and area 1 a second door of kind 4. The shop's door becomes a boss door on the last level and
// is counted, so boss_doors goes from 1 to 2. The rift's boss door stands invisible and without a
// shadow, while a tournament and an unknown area or location get no door.
TEST(DoorPlacement, BossShopAndLayoutLevelsGetTheirFixedDoors) {
    const std::vector<FixedCase> cases = {
        {"swamp boss", 0, 6, 1, nullptr, "3@14,3+s | 0 | -"},
        {"graveyard boss", 1, 6, 1, nullptr, "3@10,3+s 4@18,3+s | 0 | -"},
        {"red forest boss", 2, 6, 1, nullptr, "3@14,3+s | 0 | -"},
        {"lake boss", 3, 6, 1, nullptr, "3@14,3+s | 0 | -"},
        {"dungeon boss", 4, 6, 1, nullptr, "3@14,3+s | 0 | -"},
        {"rift boss", 5, 6, 1, nullptr, "3@14,3 | 0 | 14,3"},
        {"boss of no area", 7, 6, 1, nullptr, "- | 0 | -"},
        {"shop", 2, 3, 2, nullptr, "0@18,4+s | 0 | -"},
        {"shop of the last level", 2, 6, 2, [] { script::SetGlobal(var::boss_doors, 1); }, "1@18,4+s | 2 | -"},
        // The layouts' door cell is where the chosen layout draws its door.
        {"tutorial", 0, 0, 3, [] { script::SetGlobal(var::tutorial_level, 1); }, "2@23,4+s | 0 | -"},
        {"secret level", 3, 2, 3, [] { script::SetGlobal(var::level_hidden, 1); }, "0@13,1+s | 0 | -"},
        {"locked level past the last", 3, 6, 3, nullptr, "1@14,1+s | 1 | -"},
        {"no such location", 0, 1, 4, nullptr, "- | 0 | -"},
        {"tournament", 0, 6, 1, [] { script::SetGlobal(var::t_on, 1); }, "- | 0 | -"},
    };
    GeneratorRun run;
    auto seen = Watch(run);
    run.body = [&run, &cases, seen](CInstance* c) {
        using namespace script;
        for (const FixedCase& k : cases) {
            // The level before goes first, so that the search for invisible doors below meets only
            // the doors of this one.
            Sweep(c);
            LevelSpec spec = Spec(5, 1, k.area, k.level, k.location);
            spec.setUp = k.setUp;
            // Cleared after the sweep and before the build, so the record holds this level's doors
            // in the order they were made.
            seen->Clear();
            CInstance* gen = Build(c, spec);
            if (!gen) return run.Report("no generator");
            std::vector<std::string> hidden;
            // The record shows a door as its Create ran; visibility may change later in the build,
            // so it is read from the finished instances.
            for (CInstance* i : LevelInstances())
                if (i->objectIndex == game::object::o_door && !Truth(Get(i, var::visible)))
                    hidden.push_back(CellText((i->x - 32) / 16, (i->y - 32) / 16));
            run.Report(std::string(k.name) + ": " + DoorsText(*seen) + " | " + Num(GetGlobal(var::boss_doors)) +
                       " | " + Join(hidden));
        }
    };
    std::string expected;
    for (const FixedCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Notch fill

struct NotchCase {
    // Floor and walls are kept apart because LayFloor writes 1 for floor, while the walls are
    // written as 50 afterwards.
    const char* name;
    std::vector<Rect> floor;
    std::vector<Rect> walls;  // t_wall cells beside the floor
    const char* expected;     // cells that changed in grid | free_grid cells that differ from grid
};

// Filling one tip bares the next cell, so the spike goes from 8,5 over 8,6 to 8,7 and ends at row
// 8, where the floor has neighbours on both sides. A wall beside the tip or diagonally above it
// keeps the cell. The lone cells show the reach: columns 1 and 28 and row 17 are filled, columns 0
// and 29 and row 0 are left alone.
TEST(NotchFill, SpikesOneCellWideAreEatenFromTheTipDown) {
    const std::vector<NotchCase> cases = {
        {"three-cell spike", {{5, 8, 12, 12}, {8, 5, 8, 7}}, {}, "8,5=0 8,6=0 8,7=0 | -"},
        {"spike under a wall", {{5, 8, 12, 12}, {8, 7, 8, 7}}, {{7, 6, 7, 6}}, "- | -"},
        {"spike beside a wall", {{5, 8, 12, 12}, {8, 7, 8, 7}}, {{9, 7, 9, 7}}, "- | -"},
        {"two wide", {{5, 8, 12, 12}, {8, 5, 9, 7}}, {}, "- | -"},
        {"lone cells at the edges", {{0, 5, 0, 5}, {1, 10, 1, 10}, {28, 10, 28, 10}, {29, 5, 29, 5}, {10, 0, 10, 0},
                                     {14, 17, 14, 17}},
         {}, "1,10=0 28,10=0 14,17=0 | -"},
        {"floor's corners", {{5, 8, 12, 12}}, {}, "- | -"},
    };
    GeneratorRun run;
    run.body = [&run, &cases](CInstance* c) {
        using namespace script;
        GenLocals locals;
        CInstance* gen = Bench(c, Spec(0, 1, 0, 1), locals);
        if (!gen) return run.Report("no generator");
        for (const NotchCase& k : cases) {
            Reset(gen, locals);
            LayFloor(gen, k.floor);
            // The walls go into both grids, so the two are still equal when the fill starts and a
            // difference afterwards comes from the fill.
            for (const Rect& r : k.walls)
                for (const VariableRefEntry* g : {&var::grid, &var::free_grid})
                    Call(gen, "ds_grid_set_region",
                         {Get(gen, *g), double(r.x1), double(r.y1), double(r.x2), double(r.y2), 50});
            // Taken once the walls stand, or they would be listed as changed cells.
            const std::vector<double> before = GridCells(gen, Get(gen, var::grid));
            generator::FillNotches(gen, gen);
            const std::vector<double> after = GridCells(gen, Get(gen, var::grid));
            const std::vector<double> freeCells = GridCells(gen, Get(gen, var::free_grid));
            std::vector<std::string> changed, apart;
            for (int32_t y = 0; y < kGridHeight; ++y)
                for (int32_t x = 0; x < kGridWidth; ++x) {
                    const size_t i = size_t(y * kGridWidth + x);
                    if (after[i] != before[i]) changed.push_back(CellText(x, y) + "=" + Num(after[i]));
                    // A fill has to reach both grids; a cell emptied in one alone shows up here.
                    if (freeCells[i] != after[i]) apart.push_back(CellText(x, y));
                }
            run.Report(std::string(k.name) + ": " + Join(changed) + " | " + Join(apart));
        }
    };
    std::string expected;
    for (const NotchCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// Runs the whole door step on a floor made by hand, once for an area level and once as a
// tournament. In the tournament the spike stays, no door is made and nothing is drawn, yet the
// door lists must be gone in both runs.
TEST(NotchFill, TheDoorStepFillsNotchesOnlyOutsideTournamentsAndEndsTheListsAlways) {
    GeneratorRun run;
    auto seen = Watch(run);
    run.body = [&run, seen](CInstance* c) {
        using namespace script;
        for (double tOn : {0.0, 1.0}) {
            GenLocals locals;
            LevelSpec spec = Spec(9, 1, 1, 0);
            // One next door: no workshop chance, the key blocks the others.
            spec.setUp = [] {
                Base();
                Key();
            };
            CInstance* gen = Bench(c, spec, locals);
            if (!gen) return run.Report("no generator");
            // A floor with a door's gap and a spike beside it.
            LayFloor(gen, {{4, 6, 5, 9}, {10, 6, 14, 9}, {12, 4, 12, 5}});
            // Set after Bench, so both runs start from the same ordinary build and t_on reaches
            // the door step alone.
            SetGlobal(var::t_on, tOn);
            seen->Clear();
            generator::PlaceDoors(gen, gen, locals);
            // The two answers are added up, so 0 means that neither list exists any more. The
            // handles can still be read because the generator's variables keep the old numbers.
            const double lists = Call(gen, "ds_exists", {Get(gen, var::door_x_list), 2}) +
                                 Call(gen, "ds_exists", {Get(gen, var::door_types), 2});
            size_t doors = 0;
            for (const Made& m : seen->made) doors += m.object == game::object::o_door;
            // The kinds' draws, then the column picks over the 27 columns
            // (as many as it takes to meet a pair with a gap).
            std::vector<std::string> bounds;
            // The first two bounds are the kinds' draws and stay even though they are equal. From
            // the third on, a bound equal to the one before is dropped: 99 99 26 26 26 becomes 99
            // 99 26, whatever the number of tries. The test on i also keeps i - 1 from running
            // below 0.
            for (size_t i = 0; i < seen->bounds.size(); ++i)
                if (i < 2 || seen->bounds[i] != seen->bounds[i - 1]) bounds.push_back(Num(seen->bounds[i]));
            // The spike's two cells are written side by side: "00" when both were filled and "11"
            // when both are still floor.
            run.Report("t_on " + Num(tOn) + ": spike " + Num(Cell(gen, 12, 4)) + Num(Cell(gen, 12, 5)) + " doors " +
                       std::to_string(doors) + " draws " + Join(bounds) + " lists " + Num(lists));
        }
    };
    EXPECT_EQ(run.Go(),
              "t_on 0: spike 00 doors 1 draws 99 99 26 lists 0\n"
              "t_on 1: spike 11 doors 0 draws - lists 0\n");
}

}  // namespace generator_doors
