// Grid region operations (set, add, multiply over a rectangle; sum, maximum
// and mean over a rectangle) against a plain std::vector<double> loop doing
// the same work on a grid of the same size. The grid's statistics visit its
// cells column by column, as their results depend on that order; the plain
// loops walk their row-major array in its own storage order, row by row, as
// a plain loop over such an array would. Every operation is also measured
// against the same plain loop over cells of the grid's own 16-byte size,
// and each prints its time over both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsGrid.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr int kSize = 512;
// The region: most of the grid, clipped on every side.
constexpr int kX1 = 8, kY1 = 8, kX2 = kSize - 9, kY2 = kSize - 9;
constexpr int64_t kRegionCells = int64_t{kX2 - kX1 + 1} * (kY2 - kY1 + 1);

ScriptValue Number(double d) {
    ScriptValue v;
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindReal;
    v.real = d;
    return v;
}

volatile double g_operand = 1.0;  // read at run time, so no loop folds it away

CDS_Grid2D* NewGrid() {
    auto* g = new CDS_Grid2D(kSize, kSize);
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y) g->Cell(x, y)->real = (x * 7 + y * 3) % 101;
    return g;
}

std::vector<double> NewPlain() {
    std::vector<double> cells(static_cast<size_t>(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) cells[static_cast<size_t>(x) + static_cast<size_t>(y) * kSize] = (x * 7 + y * 3) % 101;
    return cells;
}

// ---------------------------------------------------------------------------
// Changes over a rectangle

void BM_GridSetRegion(benchmark::State& state) {
    CDS_Grid2D* g = NewGrid();
    for (auto _ : state) {
        g->OpRegion(GridOp_Set, kX1, kY1, kX2, kY2, Number(g_operand));
        benchmark::DoNotOptimize(g->Cells());
    }
    state.SetItemsProcessed(state.iterations() * kRegionCells);
    delete g;
}

void BM_PlainSetRegion(benchmark::State& state) {
    std::vector<double> c = NewPlain();
    for (auto _ : state) {
        const double v = g_operand;
        for (int y = kY1; y <= kY2; ++y)
            for (int x = kX1; x <= kX2; ++x) c[static_cast<size_t>(x) + static_cast<size_t>(y) * kSize] = v;
        benchmark::DoNotOptimize(c.data());
    }
    state.SetItemsProcessed(state.iterations() * kRegionCells);
}

void BM_GridAddRegion(benchmark::State& state) {
    CDS_Grid2D* g = NewGrid();
    for (auto _ : state) {
        g->OpRegion(GridOp_Add, kX1, kY1, kX2, kY2, Number(g_operand));
        benchmark::DoNotOptimize(g->Cells());
    }
    state.SetItemsProcessed(state.iterations() * kRegionCells);
    delete g;
}

void BM_PlainAddRegion(benchmark::State& state) {
    std::vector<double> c = NewPlain();
    for (auto _ : state) {
        const double v = g_operand;
        for (int y = kY1; y <= kY2; ++y)
            for (int x = kX1; x <= kX2; ++x) c[static_cast<size_t>(x) + static_cast<size_t>(y) * kSize] += v;
        benchmark::DoNotOptimize(c.data());
    }
    state.SetItemsProcessed(state.iterations() * kRegionCells);
}

void BM_GridMultiplyRegion(benchmark::State& state) {
    CDS_Grid2D* g = NewGrid();
    for (auto _ : state) {
        g->OpRegion(GridOp_Multiply, kX1, kY1, kX2, kY2, Number(g_operand));
        benchmark::DoNotOptimize(g->Cells());
    }
    state.SetItemsProcessed(state.iterations() * kRegionCells);
    delete g;
}

void BM_PlainMultiplyRegion(benchmark::State& state) {
    std::vector<double> c = NewPlain();
    for (auto _ : state) {
        const double v = g_operand;
        for (int y = kY1; y <= kY2; ++y)
            for (int x = kX1; x <= kX2; ++x) c[static_cast<size_t>(x) + static_cast<size_t>(y) * kSize] *= v;
        benchmark::DoNotOptimize(c.data());
    }
    state.SetItemsProcessed(state.iterations() * kRegionCells);
}

// ---------------------------------------------------------------------------
// Statistics over a rectangle (the grid column by column, the plain array row by row)

void BM_GridGetSum(benchmark::State& state) {
    CDS_Grid2D* g = NewGrid();
    ScriptValue r = Number(0);
    for (auto _ : state) {
        g->GetSum(r, kX1, kY1, kX2, kY2);
        benchmark::DoNotOptimize(r.real);
    }
    state.SetItemsProcessed(state.iterations() * kRegionCells);
    delete g;
}

void BM_PlainGetSum(benchmark::State& state) {
    std::vector<double> c = NewPlain();
    for (auto _ : state) {
        double total = 0;
        for (int y = kY1; y <= kY2; ++y)
            for (int x = kX1; x <= kX2; ++x) total += c[static_cast<size_t>(x) + static_cast<size_t>(y) * kSize];
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kRegionCells);
}

void BM_GridGetMax(benchmark::State& state) {
    CDS_Grid2D* g = NewGrid();
    ScriptValue r = Number(0);
    for (auto _ : state) {
        g->GetMax(r, kX1, kY1, kX2, kY2);
        benchmark::DoNotOptimize(r.real);
    }
    state.SetItemsProcessed(state.iterations() * kRegionCells);
    delete g;
}

void BM_PlainGetMax(benchmark::State& state) {
    std::vector<double> c = NewPlain();
    for (auto _ : state) {
        // The first of equal cells stays the best, as in the grid.
        const double* best = nullptr;
        for (int y = kY1; y <= kY2; ++y)
            for (int x = kX1; x <= kX2; ++x) {
                const double* p = &c[static_cast<size_t>(x) + static_cast<size_t>(y) * kSize];
                if (!best || *best < *p) best = p;
            }
        benchmark::DoNotOptimize(*best);
    }
    state.SetItemsProcessed(state.iterations() * kRegionCells);
}

void BM_GridGetMean(benchmark::State& state) {
    CDS_Grid2D* g = NewGrid();
    ScriptValue r = Number(0);
    for (auto _ : state) {
        g->GetMean(r, kX1, kY1, kX2, kY2);
        benchmark::DoNotOptimize(r.real);
    }
    state.SetItemsProcessed(state.iterations() * kRegionCells);
    delete g;
}

void BM_PlainGetMean(benchmark::State& state) {
    std::vector<double> c = NewPlain();
    for (auto _ : state) {
        double total = 0;
        int64_t n = 0;
        for (int y = kY1; y <= kY2; ++y)
            for (int x = kX1; x <= kX2; ++x) {
                total += c[static_cast<size_t>(x) + static_cast<size_t>(y) * kSize];
                ++n;
            }
        benchmark::DoNotOptimize(total / static_cast<double>(n));
    }
    state.SetItemsProcessed(state.iterations() * kRegionCells);
}

// The same plain loops over cells of the grid's own size (16-byte script
// values, numbers written as numbers), with none of the grid's checks: the
// memory any grid of script values must move.
std::vector<ScriptValue> NewCells() {
    std::vector<ScriptValue> cells(static_cast<size_t>(kSize) * kSize, Number(0));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) cells[static_cast<size_t>(x) + static_cast<size_t>(y) * kSize].real = (x * 7 + y * 3) % 101;
    return cells;
}

template <typename Change>
void CellRegion(benchmark::State& state, Change change) {
    std::vector<ScriptValue> c = NewCells();
    for (auto _ : state) {
        const double v = g_operand;
        for (int y = kY1; y <= kY2; ++y)
            for (int x = kX1; x <= kX2; ++x) change(c[static_cast<size_t>(x) + static_cast<size_t>(y) * kSize], v);
        benchmark::DoNotOptimize(c.data());
    }
    state.SetItemsProcessed(state.iterations() * kRegionCells);
}
void BM_CellsSetRegion(benchmark::State& state) {
    CellRegion(state, [](ScriptValue& c, double v) { c = Number(v); });
}
void BM_CellsAddRegion(benchmark::State& state) {
    CellRegion(state, [](ScriptValue& c, double v) { c.real += v; });
}
void BM_CellsMultiplyRegion(benchmark::State& state) {
    CellRegion(state, [](ScriptValue& c, double v) { c.real *= v; });
}

// The statistics over the same cells, row by row.
template <typename Visit>
void CellStatistic(benchmark::State& state, Visit visit) {
    const std::vector<ScriptValue> c = NewCells();
    for (auto _ : state) {
        for (int y = kY1; y <= kY2; ++y)
            for (int x = kX1; x <= kX2; ++x) visit(c[static_cast<size_t>(x) + static_cast<size_t>(y) * kSize]);
    }
    state.SetItemsProcessed(state.iterations() * kRegionCells);
}
void BM_CellsGetSum(benchmark::State& state) {
    double total = 0;
    CellStatistic(state, [&total](const ScriptValue& c) { total += c.real; });
    benchmark::DoNotOptimize(total);
}
void BM_CellsGetMax(benchmark::State& state) {
    // The first of equal cells stays the best, as in the grid.
    const ScriptValue* best = nullptr;
    CellStatistic(state, [&best](const ScriptValue& c) {
        if (!best || best->real < c.real) best = &c;
    });
    benchmark::DoNotOptimize(best);
}
void BM_CellsGetMean(benchmark::State& state) {
    double total = 0;
    int64_t n = 0;
    CellStatistic(state, [&](const ScriptValue& c) {
        total += c.real;
        ++n;
    });
    benchmark::DoNotOptimize(total / static_cast<double>(n));
}

BENCHMARK(BM_CellsSetRegion);
BENCHMARK(BM_CellsAddRegion);
BENCHMARK(BM_CellsMultiplyRegion);
BENCHMARK(BM_CellsGetSum);
BENCHMARK(BM_CellsGetMax);
BENCHMARK(BM_CellsGetMean);
BENCHMARK(BM_PlainSetRegion);
BENCHMARK(BM_GridSetRegion);
BENCHMARK(BM_PlainAddRegion);
BENCHMARK(BM_GridAddRegion);
BENCHMARK(BM_PlainMultiplyRegion);
BENCHMARK(BM_GridMultiplyRegion);
BENCHMARK(BM_PlainGetSum);
BENCHMARK(BM_GridGetSum);
BENCHMARK(BM_PlainGetMax);
BENCHMARK(BM_GridGetMax);
BENCHMARK(BM_PlainGetMean);
BENCHMARK(BM_GridGetMean);

}  // namespace

// Prints each grid operation's time over the plain loops': over doubles and
// over 16-byte cells (the changes' goal is against the cells).
int main(int argc, char** argv) {
    MemoryManager::Init();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        for (const char* op : {"SetRegion", "AddRegion", "MultiplyRegion", "GetSum", "GetMax", "GetMean"}) {
            const bool change = std::string(op).find("Region") != std::string::npos;
            r.PrintRatio(std::string("ds_grid/std::vector<double> (") + op + ")", std::string("BM_Grid") + op,
                         std::string("BM_Plain") + op);
            r.PrintRatio(std::string("ds_grid/plain loop over 16-byte cells (") + op + ")", std::string("BM_Grid") + op,
                         std::string("BM_Cells") + op, change ? 2.0 : 0.0);
        }
    });
}
