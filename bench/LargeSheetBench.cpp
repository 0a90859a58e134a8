// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the largest sheet into the cell buffer: 2000 columns x 9999 rows of numbers, built
// in memory once, then read by ReadCells2Buffer in the timed loop. The last cell's value is
// checked after every read, so that a read that stops early shows as an error, not a speed-up.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "sheet/CellBuffer.h"
#include "sheet/Sheet.h"

namespace {

constexpr int Columns = 2000, Rows = 9999;

// Data rows start at sheet row 4; every cell holds a number with two decimals.
TSheet& LargeSheet() {
    static TSheet sheet = [] {
        TSheet s(Columns + 1, Rows + 4);
        for (int r = 4; r < Rows + 4; ++r)
            for (int c = 1; c <= Columns; ++c)
                s.SetCell(c, r, std::to_string((r * 7 + c) % 1000) + ".25");
        return s;
    }();
    return sheet;
}

void BM_ReadCells2BufferLargeSheet(benchmark::State& state) {
    TSheet& sheet = LargeSheet();
    TCellBuffer buffer;
    for (auto _ : state) {
        TMessages messages;
        ReadCells2Buffer(sheet, buffer, messages, TLocaleFormat{});
        benchmark::DoNotOptimize(buffer.Values.data());
        double value = 0;
        if (!GetCellValue(&buffer, Rows, Columns, value) ||
            value != ((Rows + 3) * 7 + Columns) % 1000 + 0.25) {
            state.SkipWithError("the last cell was not read");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{Columns} * Rows);
}

}   // namespace

BENCHMARK(BM_ReadCells2BufferLargeSheet)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
