// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a long table of 200,000 rows: reading (decoding, libcsv, detection) and reshaping
// into the sheet's conditions, timed separately and together; and the command line's way, the
// used columns alone read and reshaped into the value buffer. The table is a mixed design of
// 1000 subjects in 2 groups, 5 x 4 within conditions and 10 trials each, with a text column,
// rows in a shuffled order and semicolons with decimal commas, as experiment software writes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/LongColumns.h"
#include "files/LongTable.h"
#include "files/TableReader.h"
#include "files/TextFileIO.h"
#include "sheet/CellBuffer.h"
#include "sheet/Sheet.h"

namespace {

const std::string& LongTableText() {
    static const std::string text = [] {
        std::mt19937 rng(15);
        std::vector<std::string> lines;
        lines.reserve(200'000);
        for (int s = 0; s < 1000; ++s)
            for (int a = 0; a < 5; ++a)
                for (int b = 0; b < 4; ++b)
                    for (int t = 0; t < 10; ++t) {
                        const int value = 300 + static_cast<int>(rng() % 4000);
                        std::string line = "p";
                        line += std::to_string(s);
                        line += s % 2 ? ";drug;a" : ";ctl;a";
                        line += std::to_string(a);
                        line += ";b";
                        line += std::to_string(b);
                        line += ";";
                        line += std::to_string(t + 1);
                        line += ";";
                        line += std::to_string(value / 10);
                        line += ",";
                        line += std::to_string(value % 10);
                        line += ";\"note; ";
                        line += std::to_string(t);
                        line += "\"\r\n";
                        lines.push_back(std::move(line));
                    }
        std::shuffle(lines.begin(), lines.end(), rng);
        std::string all = "subject;group;load;cue;trial;rt;note\r\n";
        for (const std::string& line : lines) all += line;
        return all;
    }();
    return text;
}

TLongSpec Spec() {
    TLongSpec spec;
    spec.Subject = 0;
    spec.Between = {1};
    spec.Within = {2, 3};
    spec.Value = 5;
    return spec;
}

void BM_ReadTable(benchmark::State& state) {
    const std::string& bytes = LongTableText();
    for (auto _ : state) {
        TTable table;
        std::string error;
        const std::string text = DecodeFileText(bytes);
        if (!ReadTable(text, {}, table, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(table.Rows.data());
    }
    state.counters["rows"] = 200'000;
}

void BM_ReshapeLongTable(benchmark::State& state) {
    TTable table;
    std::string error;
    ReadTable(LongTableText(), {}, table, error);
    for (auto _ : state) {
        TTableImport result;
        if (!ReshapeLongTable(table, Spec(), '.', result, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(result.Columns.data());
    }
}

// What --value reads: the used columns alone, in parts of 256 KB as from a file.
void BM_ReadLongColumns(benchmark::State& state) {
    const std::string& bytes = LongTableText();
    const TLongSpec spec = Spec();
    for (auto _ : state) {
        TLongColumns columns;
        std::string error;
        const auto choose = [&spec](const TLongColumns&, int& value, std::vector<int>& names) {
            value = spec.Value;
            names = NameColumnsOf(spec);
        };
        if (!ReadLongColumns(bytes, {}, choose, columns, error, 256 * 1024))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(columns.Rows);
    }
    state.counters["rows"] = 200'000;
}

// --report and --graph on a long table: the used columns read, reshaped and put into the
// value buffer, without texts.
void BM_LongColumnsIntoBuffer(benchmark::State& state) {
    const std::string& bytes = LongTableText();
    const TLongSpec spec = Spec();
    for (auto _ : state) {
        auto columns = std::make_shared<TLongColumns>();
        TTableImport result;
        std::string error;
        const auto choose = [&spec](const TLongColumns&, int& value, std::vector<int>& names) {
            value = spec.Value;
            names = NameColumnsOf(spec);
        };
        if (!ReadLongColumns(bytes, {}, choose, *columns, error, 256 * 1024) ||
            !ReshapeLongColumns(columns, spec, '.', result, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        TCellBuffer buffer;
        result.Cells->FillBuffer(buffer, TLocaleFormat{'.', ','});
        benchmark::DoNotOptimize(buffer.Values.data());
    }
}

// What Data > Import table... and --value do after the file is read into memory.
void BM_ImportLongTable(benchmark::State& state) {
    const std::string& bytes = LongTableText();
    for (auto _ : state) {
        TTable table;
        TTableImport result;
        std::string error;
        const std::string text = DecodeFileText(bytes);
        if (!ReadTable(text, {}, table, error) ||
            !ReshapeLongTable(table, Spec(), '.', result, error))
            state.SkipWithError(error.c_str());
        TSheet sheet;
        FillSheet(sheet, result);
        benchmark::DoNotOptimize(sheet.Revision());
    }
}

}   // namespace

BENCHMARK(BM_ReadTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReshapeLongTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportLongTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLongColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongColumnsIntoBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
