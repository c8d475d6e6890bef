// The layout pools refilled by area or all at once, in the generated game's
// real start-up on the lists the controller's creation made.
#include "game/common/GameScript.h"
#include "tests/game/settings/SettingsGameSupport.h"

namespace layout_pools {

using settingsgame::Num;
using settingsgame::SettingsRun;
namespace var = game::var;
namespace builtin = game::builtin;

// Stands in for leftover content: it matches no entry in the expected pools, so a 999 or an extra
// count in the report shows that a list was not cleared.
constexpr double kMarker = 999;

// A list's entries, space-separated.
std::string Entries(CInstance* self, int32_t list) {
    // The global array holds list handles, not entries, so the handle is fetched first and every
    // list call goes through it. An empty list gives an empty string.
    const double handle = script::GetGlobal(var::custom_maps, list);
    const double size = script::BuiltinReal(self, self, builtin::ds_list_size, handle);
    std::string text;
    for (double i = 0; i < size; ++i)
        text += (text.empty() ? "" : " ") + Num(script::BuiltinReal(self, self, builtin::ds_list_find_value, handle, i));
    return text;
}

// Covers all ten lists, not just the six that get filled, so the report also shows what a reset
// does to lists 6 to 9.
std::string Sizes(CInstance* self) {
    std::string text;
    for (int32_t list = 0; list < 10; ++list) {
        const double handle = script::GetGlobal(var::custom_maps, list);
        text += (list ? " " : "") + Num(script::BuiltinReal(self, self, builtin::ds_list_size, handle));
    }
    return text;
}

// Appends one marker without clearing, so an empty list becomes size 1 and a filled one grows by
// one.
void MarkEveryList(CInstance* self) {
    script::Value r;
    for (int32_t list = 0; list < 10; ++list)
        script::Builtin(self, self, r, builtin::ds_list_add, script::GetGlobal(var::custom_maps, list), kMarker);
}

// The run's inventory reset in the controller's creation has filled the six
// pools already: a test of one pool alone starts from empty lists.
void EmptyEveryList(CInstance* self) {
    script::Value r;
    for (int32_t list = 0; list < 10; ++list)
        script::Builtin(self, self, r, builtin::ds_list_clear, script::GetGlobal(var::custom_maps, list));
}

TEST(GameLayoutPools, OnePoolOrAllOfThemRefillInTheirOrder) {
    SettingsRun run;
    run.each = [&](int32_t frame, CInstance* self, CInstance* other) {
        // The callback can run for several frames; acting on a single one keeps each report line
        // from appearing twice.
        if (frame != 1) return;
        script::Value r;
        // Emptying must come before marking: each list then holds exactly one marker, so size 1
        // afterwards means untouched. List 2 ends at 22 with no 999, which shows it was cleared
        // before being filled.
        EmptyEveryList(self);
        MarkEveryList(self);
        script::Script(self, other, r, game::row::ResetCustomMaps, 2);
        run.harness.Report("pool 2 alone: sizes " + Sizes(self) + "; list 1 " + Entries(self, 1) + "; pool 2 " +
                           Entries(self, 2));
        // Values on both sides of the pool range 0 to 5 refill everything. Marking again before
        // each call makes clearing visible: lists 6 to 9 go from 1 to 0, and pool 0 returns to 17
        // rather than growing.
        for (double k : {-1.0, 6.0}) {
            MarkEveryList(self);
            script::Script(self, other, r, game::row::ResetCustomMaps, k);
            // Index 13 is the 14th entry, where 17 follows 32. It pins the fill order, which is
            // not ascending and which sizes alone would miss.
            const double pool0 = script::GetGlobal(var::custom_maps, 0);
            run.harness.Report("k " + Num(k) + ": sizes " + Sizes(self) + "; 14th of pool 0 " +
                               Num(script::BuiltinReal(self, other, builtin::ds_list_find_value, pool0, 13)));
        }
        // Pool 2 is left out because its entries are already in the first report line. These are
        // the contents left by the k 6 call.
        for (int32_t pool : {0, 1, 3, 4, 5}) run.harness.Report("pool " + std::to_string(pool) + ": " + Entries(self, pool));
    };
    EXPECT_EQ(run.Run(3),
              "pool 2 alone: sizes 1 1 22 1 1 1 1 1 1 1; list 1 999; pool 2 5 22 23 24 25 26 28 29 30 39 40 41 42 43 44 "
              "51 68 69 70 71 72 73\n"
              "k -1: sizes 17 22 22 19 23 23 0 0 0 0; 14th of pool 0 17\n"
              "k 6: sizes 17 22 22 19 23 23 0 0 0 0; 14th of pool 0 17\n"
              "pool 0: 2 4 8 10 11 12 13 14 15 18 19 31 32 17 36 48 49\n"
              "pool 1: 0 1 3 9 20 21 27 37 38 33 34 35 45 46 47 50 62 63 64 65 66 67\n"
              "pool 3: 85 86 87 88 89 90 91 92 93 94 95 96 97 98 99 100 101 102 103\n"
              "pool 4: 105 106 107 108 109 110 111 112 113 114 115 116 121 122 123 124 125 126 127 128 129 130 131\n"
              "pool 5: 133 134 135 136 137 138 139 140 141 142 143 144 145 146 147 148 149 150 151 152 153 154 155\n");
}

}  // namespace layout_pools
