// Level grids drawn as pictures for the generator's step tests: a row of
// letters per grid row, each letter a code by the test's legend; and the
// generator's draws, noted as they are made and replayed to learn what they gave.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/generator/GeneratorSupport.h"

namespace gridpicture {

using controllerstep::Call;
using controllerstep::Num;

struct Legend {
    std::vector<std::pair<char, double>> entries;
    double Code(char c) const {
        for (const auto& e : entries)
            if (e.first == c) return e.second;
        ADD_FAILURE() << "no code for '" << c << "'";
        return 0;
    }
};

// Every cell of the grid set to one value.
inline void Fill(CInstance* gen, double grid, double value) {
    Call(gen, "ds_grid_set_region", {grid, 0, 0, gentest::kGridWidth - 1, gentest::kGridHeight - 1, value});
}

// The picture's letters written from cell (x0, y0) on; a space leaves a cell as it is.
inline void Draw(CInstance* gen, double grid, int32_t x0, int32_t y0, const std::vector<std::string>& rows,
                 const Legend& legend) {
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i)
            if (rows[j][i] != ' ')
                Call(gen, "ds_grid_set", {grid, double(x0 + int32_t(i)), double(y0 + int32_t(j)), legend.Code(rows[j][i])});
}

// A cell of any ds_grid (-99999 when there is none).
inline double At(CInstance* gen, double grid, int32_t x, int32_t y) {
    return Call(gen, "ds_grid_get", {grid, double(x), double(y)});
}

// The draws of the level's seeded generator while `on`: "i n" for irand(n),
// "r a b" for irand_range(a, b). With `only` set, the draws of that instance
// alone (the enemies the generator makes draw from streams of their own).
struct DrawLog {
    struct Entry {
        bool range;
        double a, b;
    };
    bool on = false;
    const CInstance* only = nullptr;
    std::vector<Entry> entries;
    bool Noted(const CInstance* self) const { return on && (!only || self == only); }
    void Watch(gameharness::GameHarness& harness) {
        harness.WatchScript(game::row::irand, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (Noted(self)) entries.push_back({false, argc > 0 ? ScriptValue_ToReal(*args[0]) : -99999, 0});
        });
        harness.WatchScript(game::row::irand_range, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (Noted(self))
                entries.push_back({true, argc > 0 ? ScriptValue_ToReal(*args[0]) : -99999,
                                   argc > 1 ? ScriptValue_ToReal(*args[1]) : -99999});
        });
    }
    static std::string Text(const Entry& e) { return e.range ? "r" + Num(e.a) + "," + Num(e.b) : "i" + Num(e.a); }
    std::string Text() const {
        std::string out;
        for (const Entry& e : entries) out += (out.empty() ? "" : " ") + Text(e);
        return out;
    }
    // The values the noted draws gave: the generator reseeded with `seedNumber`
    // makes them again, in the same order with the same bounds.
    std::vector<double> Replay(CInstance* gen, double seedNumber) const {
        script::Value r;
        script::Script(gen, gen, r, game::row::InitiateGenerator, seedNumber);
        std::vector<double> values;
        for (const Entry& e : entries)
            values.push_back(e.range ? script::ScriptReal(gen, gen, game::row::irand_range, e.a, e.b)
                                     : script::ScriptReal(gen, gen, game::row::irand, e.a));
        return values;
    }
};

}  // namespace gridpicture
