// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of one analysis run on the data sets of DataSets.h, step by step:
//     varidex_bench --generate FOLDER            writes the data sets
//     varidex_bench --formula NAME               prints the R formula of data set NAME
//     varidex_bench --large FILE                 writes the 2000 x 9999 sheet
//     varidex_bench --data FOLDER [benchmark flags]
// Each step works on the result of the one before, prepared outside the timed loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/DataSets.h"
#include "engine/AnovaReport.h"
#include "files/DataBlock.h"
#include "files/NativeFile.h"
#include "files/TextFileIO.h"
#include "graph/GraphData.h"
#include "graph/GraphRenderer.h"
#include "results/ComputeAnova.h"
#include "results/Descriptives.h"
#include "results/ResultsText.h"
#include "sheet/CellBuffer.h"
#include "sheet/SheetRoutines.h"
#include "stats/NumberFormat.h"

namespace {

// Folder of the generated data sets, set from --data in main before any benchmark runs; each step
// opens the file at this folder, "/", the set's name and ".vrz".
std::string dataFolder;

// The renderer's surface without pixels: text metrics as a typical font, every drawing call
// counted so that none is optimised away.
class TNullPicture : public IPicture {
public:
    // Total drawing work over the picture's whole life: one per shape, move or line, one per point
    // of a polygon or polyline and one per character of text; BM_Graph divides it by the iteration
    // count.
    long Calls = 0;
    void SetSize(int width, int height) override { w_ = width, h_ = height; }
    int Width() const override { return w_; }
    int Height() const override { return h_; }
    void SetPenColor(TRGBColor) override {}
    void SetPenWidth(int) override {}
    void SetBrushColor(TRGBColor) override {}
    void SetBrushClear(bool) override {}
    void SetFont(const TGraphFont& font) override { font_ = font; }
    TGraphFont Font() const override { return font_; }
    void FillRect(int, int, int, int) override { ++Calls; }
    void Rectangle(int, int, int, int) override { ++Calls; }
    void Ellipse(int, int, int, int) override { ++Calls; }
    void Polygon(const std::vector<TCanvasPoint>& p) override { Calls += long(p.size()); }
    void Polyline(const std::vector<TCanvasPoint>& p) override { Calls += long(p.size()); }
    void MoveTo(int, int) override { ++Calls; }
    void LineTo(int, int) override { ++Calls; }
    void TextOut(int, int, const std::string& t) override { Calls += long(t.size()); }
    // Half the font size per character, so at size 10 a 12-character label measures 60.
    int TextWidth(const std::string& t) override { return int(t.size()) * font_.Size / 2; }
    // The same for any text: at size 10 every line is 16 high.
    int TextHeight(const std::string&) override { return font_.Size + 6; }
    // True once SetSize has given both sides a positive size, although ToImage then still returns
    // an empty image and SavePng always fails with "no image".
    bool HasPicture() const override { return w_ > 0 && h_ > 0; }
    TImage ToImage() const override { return TImage{}; }
    bool SavePng(const std::string&, std::string& error) const override {
        error = "no image";
        return false;
    }

private:
    int w_ = 0, h_ = 0;
    TGraphFont font_;
};

// Opens a native file as the main window does: read, header, size, data block, labels.
bool OpenNative(const std::string& path, TSheet& sheet, TDesign& design) {
    std::string text, error;
    // An unreadable file fails the open; the error text is dropped.
    if (!ReadTextFile(path, text, error)) return false;
    const TNativeHeader header = ParseNativeHeader(text);
    if (header.Status != TNativeHeader::Ok) return false;
    // The data block is the text from the header's DataStart offset on, viewed without a copy.
    const std::string_view block = std::string_view(text).substr(header.DataStart);
    // The block is measured before the header is applied, so a block that fails DataBlockFits
    // returns false with design and sheet unchanged.
    if (!DataBlockFits(MeasureDataBlock(block))) return false;
    ApplyNativeHeader(design, header);
    TMessages messages;   // the data sets' designs are valid: nothing to show
    // The kind is derived only after ApplyNativeHeader has set the factors it is derived from.
    design.Kind = KindFromFactors(design, messages);
    ReadDataBlock(sheet, block, '.');
    THeaderRows headerRows;
    LabelSheetHeaders(sheet, design, false, headerRows);
    return true;
}

// True only for the three kinds whose factors are all within subjects; passed to DescriptiveStats
// as its withinOnly argument.
bool WithinOnly(const TDesign& design) {
    return design.Kind == OneWithin || design.Kind == TwoWithin || design.Kind == ThreeWithin;
}

// Everything one data set's steps start from, made once.
struct TPrepared {
    TSheet Sheet;
    TDesign Design;
    // The numbers read from Sheet; ComputeANOVA and DescriptiveStats both read them.
    TCellBuffer Buffer;
    // The error df and MS of the prepared ANOVA, so that DescriptiveStats can be timed alone
    // without rerunning the ANOVA.
    double ErrorDf = 0, ErrorMS = 0;
    // The whole outcome of one run (report lines, effects, descriptives, conditions) that
    // BM_ResultsText and BM_Graph start from.
    TResults Results;
};

// Builds a data set's TPrepared on its first request, in the order a run takes (open, buffer,
// ANOVA, descriptives), and returns that same object to every later request for the set; the cost
// thus falls outside the timed loops.
TPrepared& Prepared(const TBenchDataSet& set) {
    static std::map<std::string, std::unique_ptr<TPrepared>> cache;
    // A null slot marks a set not yet prepared; operator[] creates it on first use.
    auto& slot = cache[set.Name];
    if (!slot) {
        slot = std::make_unique<TPrepared>();
        TPrepared& p = *slot;
        if (!OpenNative(dataFolder + "/" + set.Name + ".vrz", p.Sheet, p.Design)) {
            std::fprintf(stderr, "cannot open data set %s in %s\n", set.Name.c_str(),
                         dataFolder.c_str());
            // Any failure ends the process with code 2, since every later step needs this data.
            std::exit(2);
        }
        ReadCells2Buffer(p.Sheet, p.Buffer, p.Results.Messages, TLocaleFormat{});
        TAnovaOutcome anova = ComputeANOVA(&p.Buffer, p.Design);
        if (!anova.Ran) {
            std::fprintf(stderr, "the analysis of data set %s did not run\n", set.Name.c_str());
            std::exit(2);
        }
        // The report lines go into the memo, so Results holds the ANOVA text as after a full run.
        p.Results.Memo.AddLines(AnovaReportLines(anova.Record, TLocaleFormat{}));
        p.ErrorDf = anova.Record.ErrorDf;
        p.ErrorMS = anova.Record.ErrorMS;
        // ErrorDf and ErrorMS are copied out before the effects are moved away from the record.
        p.Results.Effects = std::move(anova.Record.Effects);
        DescriptiveStats(&p.Buffer, p.Design, false, WithinOnly(p.Design), p.ErrorDf, p.ErrorMS,
                         p.Results, TLocaleFormat{});
    }
    return *slot;
}

// Each iteration starts from an empty sheet and design, so reading and parsing the file from disk
// are all inside the timed loop.
void BM_OpenNativeFile(benchmark::State& state, const TBenchDataSet* set) {
    const std::string path = dataFolder + "/" + set->Name + ".vrz";
    for (auto _ : state) {
        TSheet sheet;
        TDesign design;
        if (!OpenNative(path, sheet, design)) state.SkipWithError("open failed");
        // Using the row count keeps the open from being dropped as unused work.
        benchmark::DoNotOptimize(sheet.RowCount());
    }
}

void BM_ReadCells2Buffer(benchmark::State& state, const TBenchDataSet* set) {
    TPrepared& p = Prepared(*set);
    // Declared once, outside the loop, so each iteration after the first reads into a buffer
    // already filled by the one before.
    TCellBuffer buffer;
    for (auto _ : state) {
        // A fresh list each iteration, so messages do not pile up across iterations.
        TMessages messages;
        ReadCells2Buffer(p.Sheet, buffer, messages, TLocaleFormat{});
        benchmark::DoNotOptimize(buffer.Values.data());
    }
}

// Times the ANOVA together with formatting its report lines into a memo that is thrown away.
void BM_RunANOVA(benchmark::State& state, const TBenchDataSet* set) {
    TPrepared& p = Prepared(*set);
    for (auto _ : state) {
        TResultsMemo memo;
        const TAnovaOutcome anova = ComputeANOVA(&p.Buffer, p.Design);
        memo.AddLines(AnovaReportLines(anova.Record, TLocaleFormat{}));
        benchmark::DoNotOptimize(anova.Record.ErrorMS);
    }
}

void BM_DescriptiveStats(benchmark::State& state, const TBenchDataSet* set) {
    TPrepared& p = Prepared(*set);
    // Worked out once before the loop, so only DescriptiveStats itself is timed.
    const bool withinOnly = WithinOnly(p.Design);
    for (auto _ : state) {
        // Each iteration starts from empty results, as a new run does.
        TResults results;
        DescriptiveStats(&p.Buffer, p.Design, false, withinOnly, p.ErrorDf, p.ErrorMS, results,
                         TLocaleFormat{});
        benchmark::DoNotOptimize(results.Pairs.size());
    }
}

// The goal figure: the ANOVA and the descriptive statistics with the pairwise comparisons.
void BM_AnovaAndDescriptives(benchmark::State& state, const TBenchDataSet* set) {
    TPrepared& p = Prepared(*set);
    const bool withinOnly = WithinOnly(p.Design);
    for (auto _ : state) {
        TResults results;
        // Unlike BM_DescriptiveStats, the error df and MS come from this iteration's ANOVA, so
        // both steps are timed as one run chains them.
        TAnovaOutcome anova = ComputeANOVA(&p.Buffer, p.Design);
        results.Memo.AddLines(AnovaReportLines(anova.Record, TLocaleFormat{}));
        results.Effects = std::move(anova.Record.Effects);
        DescriptiveStats(&p.Buffer, p.Design, false, withinOnly, anova.Record.ErrorDf,
                         anova.Record.ErrorMS, results, TLocaleFormat{});
        benchmark::DoNotOptimize(results.Pairs.size());
    }
}

void BM_ResultsText(benchmark::State& state, const TBenchDataSet* set) {
    TPrepared& p = Prepared(*set);
    for (auto _ : state) {
        const std::string text = ResultsText(p.Results);
        benchmark::DoNotOptimize(text.data());
    }
    // One more call after the timed loop reports the text's length as the "bytes" counter.
    state.counters["bytes"] = double(ResultsText(p.Results).size());
}

void BM_Graph(benchmark::State& state, const TBenchDataSet* set) {
    TPrepared& p = Prepared(*set);
    // Kept outside the loop, so Calls sums over all iterations and the counter below gives calls
    // per drawing.
    TNullPicture picture;
    for (auto _ : state) {
        TGraphData data;
        TGraphOptions options;
        TGraphSelection selection;
        selection.ErrorIndex = 2;   // standard error bars
        TMessages messages;
        // The graph data is read anew each iteration from the design and the prepared conditions.
        ReadGraf(data, options, selection, p.Design, p.Results.Conditions, messages,
                 TLocaleFormat{});
        TGraphDrawRequest request;
        request.ClientWidth = 1056;
        // A fixed client size, so every iteration lays out the same graph.
        request.ClientHeight = 568;
        request.ErrorIndex = selection.ErrorIndex;
        const TGraphLayout layout = DrawGraph(picture, data, options, request, TLocaleFormat{});
        if (!layout.Drawn) state.SkipWithError("graph not drawn");
    }
    state.counters["calls"] = double(picture.Calls) / double(state.iterations());
}

// The number conversion alone, over the data cells of data set a.
void BM_TextToNumber(benchmark::State& state) {
    // Data set a is the first entry of BenchDataSets.
    TPrepared& p = Prepared(BenchDataSets().front());
    std::vector<std::string_view> cells;
    // Rows from TSheet::FixedRows on and columns from 1 on; the views point into the cached sheet,
    // which lives until the program ends.
    for (int r = TSheet::FixedRows; r < p.Sheet.RowCount(); ++r)
        for (int c = 1; c < p.Sheet.ColCount(); ++c) cells.push_back(p.Sheet.Cell(c, r));
    const TLocaleFormat format;
    for (auto _ : state) {
        double sum = 0;
        for (const std::string_view cell : cells) {
            double v = 0;
            // Cells that do not convert add nothing; the sum exists only so the conversions cannot
            // be optimised away.
            if (TextToNumber(cell, v, format)) sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Items are cells times iterations, so the report shows cells per second.
    state.SetItemsProcessed(state.iterations() * std::int64_t(cells.size()));
}

}   // namespace

int main(int argc, char** argv) {
    // The three tool modes take exactly two arguments and run before any data folder is needed.
    if (argc == 3 && std::strcmp(argv[1], "--generate") == 0)
        return GenerateBenchData(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--large") == 0)
        return GenerateLargeSheet(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--formula") == 0) {
        for (const TBenchDataSet& set : BenchDataSets())
            if (set.Name == argv[2]) {
                std::printf("%s\n", set.Formula.c_str());
                return 0;
            }
        // An unknown set name returns 2 with nothing printed.
        return 2;
    }
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // --data and its folder are taken out of the arguments handed to the library; a --data
        // with no folder after it leaves the folder empty, which ends in the usage message.
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            dataFolder = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    if (dataFolder.empty()) {
        std::fprintf(stderr, "usage: %s --generate FOLDER | --data FOLDER [benchmark flags]\n",
                     argv[0]);
        return 2;
    }
    using Step = void (*)(benchmark::State&, const TBenchDataSet*);
    // Every step is registered for every data set under "set/step", for example "b/RunANOVA", in
    // the order of BenchDataSets.
    const std::pair<const char*, Step> steps[] = {
        {"OpenNativeFile", BM_OpenNativeFile},
        {"ReadCells2Buffer", BM_ReadCells2Buffer},
        {"RunANOVA", BM_RunANOVA},
        {"DescriptiveStats", BM_DescriptiveStats},
        {"AnovaAndDescriptives", BM_AnovaAndDescriptives},
        {"ResultsText", BM_ResultsText},
        {"Graph", BM_Graph},
    };
    for (const TBenchDataSet& set : BenchDataSets())
        for (const auto& [name, step] : steps)
            benchmark::RegisterBenchmark((set.Name + "/" + name).c_str(), step, &set)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2);
    // Registered once, named after data set a, the only set it reads.
    benchmark::RegisterBenchmark("a/TextToNumber", BM_TextToNumber)->Unit(benchmark::kMillisecond);

    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Initialize removes the arguments it knows; any left over make the program return 2 before
    // anything runs.
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
