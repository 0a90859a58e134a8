// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Pairwise.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "design/ConditionLayout.h"
#include "sheet/HugePages.h"
#include "stats/Distributions.h"
#include "stats/HugeBlock.h"
#include "stats/NumberFormat.h"

namespace {

// Appends the t test of a pair line: lead (" t(" or " PAIRED t("), then "df)=t  p< p".
void AppendTTest(std::string& line, const char* lead, double df, double t, double p,
                 const TLocaleFormat& format) {
    line.append(lead);
    AppendFixed(line, df, 0, format);
    line.append(")=");
    AppendFixed(line, t, 2, format);
    line.append("  p< ");
    AppendFixed(line, p, 4, format);
}

// Level name `level` (from 0) of a factor; a level without a stored name gets the default
// name ("a3"), so that a sheet wider than the design never reads past the names.
std::string LevelName(const TFactor& factor, int level, char prefix) {
    if (level >= 0 && level < static_cast<int>(factor.LevelNames.size()))
        return factor.LevelNames[static_cast<std::size_t>(level)];
    std::string name(1, prefix);
    name.append(std::to_string(level + 1));
    return name;
}

// The buffer's values condition by condition (column-major, NaN for an empty cell), so that
// the pair loops read two contiguous arrays instead of striding through the buffer for every
// pair. Conditions beyond the buffer's columns are empty.
class TConditionColumns {
public:
    TConditionColumns(const TCellBuffer* buffer, int conditions)
        : rows_(buffer ? buffer->DataRows : 0), values_(nullptr, TFreeBlock{0}) {
        const std::size_t rows = static_cast<std::size_t>(Rows());
        const int columns = conditions > 0 ? conditions : 0;
        // Left unset here: every value is written once below, by the thread filling its column.
        // From a few pages on, the copy takes a block of huge pages, 2 MB at least: a page
        // fault for each 4 KB of fresh memory costs more than the copy itself.
        const std::size_t count = rows * static_cast<std::size_t>(columns);
        const std::size_t bytes = count * sizeof(double);
        const std::size_t block = bytes >= HugeCopyFrom ? std::max(bytes, HugeBlockMinimum) : bytes;
        values_ =
            std::unique_ptr<double[], TFreeBlock>(static_cast<double*>(AllocateHugeBlock(block)),
                                                  TFreeBlock{block});
        // Columns from .. to (from 1), a row of them at a time: the few values of a row that
        // the columns take share a cache line or two of the buffer, where a column at a time
        // would read a line (and a page) of the buffer for every value. Each value is as
        // GetCellValue gives it, NaN where it gives none.
        const auto fill = [this, buffer, rows](int from, int to) {
            constexpr double none = std::numeric_limits<double>::quiet_NaN();
            const int stored = buffer ? std::min(to, buffer->DataColumns) : from - 1;
            for (int j = std::max(from, stored + 1); j <= to; ++j)
                std::fill_n(&values_[static_cast<std::size_t>(j - 1) * rows], rows, none);
            if (stored < from) return;
            const std::size_t width = static_cast<std::size_t>(buffer->DataColumns);
            const std::size_t size = buffer->Values.size();
            const double* const all = buffer->Values.data();
            double* const first = &values_[static_cast<std::size_t>(from - 1) * rows];
            for (std::size_t r = 0; r < rows; ++r) {
                const std::size_t at = r * width + static_cast<std::size_t>(from - 1);
                double* out = first + r;
                for (std::size_t k = 0; k <= static_cast<std::size_t>(stored - from);
                     ++k, out += rows) {
                    const double v = at + k < size ? all[at + k] : none;
                    *out = IsMissingValue(v) ? none : v;
                }
            }
        };
        // A large copy is made on two cores: the calling thread and a second one take the next
        // few columns not yet taken until none is left, so that a thread which starts late (or
        // cannot be started) only takes fewer. The fill neither throws nor allocates, so the
        // second thread always runs to its end.
        if (count >= ParallelCopyFrom && std::thread::hardware_concurrency() >= 2) {
            std::atomic<int> next{1};
            const auto take = [&next, &fill, columns] {
                for (;;) {
                    const int from = next.fetch_add(CopyColumnsPerTake);
                    if (from > columns) return;
                    fill(from, std::min(from + CopyColumnsPerTake - 1, columns));
                }
            };
            std::jthread second;
            try {
                second = std::jthread(take);
            } catch (const std::system_error&) {
                // No thread to be had: the calling thread takes every column.
            }
            take();
            return;
        }
        for (int from = 1; from <= columns; from += CopyColumnsPerTake)
            fill(from, std::min(from + CopyColumnsPerTake - 1, columns));
    }
    int Rows() const { return rows_ > 0 ? rows_ : 0; }
    const double* Column(int j) const {
        return values_.get() + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(Rows());
    }

private:
    // Values from which the copy is shared with a second thread (8 MB of doubles); a smaller
    // one takes less time than starting the thread and waiting for its end.
    static constexpr std::size_t ParallelCopyFrom = std::size_t{1} << 20;
    static constexpr int CopyColumnsPerTake = 8;

    // Bytes from which the copy takes a block of huge pages.
    static constexpr std::size_t HugeCopyFrom = std::size_t{1} << 16;

    struct TFreeBlock {
        std::size_t Bytes;
        void operator()(double* values) const noexcept { FreeHugeBlock(values, Bytes); }
    };

    int rows_;
    std::unique_ptr<double[], TFreeBlock> values_;
};

// Sums of all values of one condition, taken of values minus a shift.
struct TShiftedSums {
    double N = 0, Sum = 0, SumSq = 0;
};

// Sums over the observations where both conditions of a pair have a value, the values taken
// minus one common shift.
struct TPairedSums {
    double Paired = 0;
    double D = 0, DD = 0;          // sum and sum of squares of the differences
    double Sum1 = 0, SumSq1 = 0;   // paired values of the first condition
    double Sum2 = 0, SumSq2 = 0;
};

// Adds rows from .. to - 1 of two conditions (value r of a condition at [r * stride]) to the
// sums over the rows where both have a value. Stretches taken one after the other give the
// sums of all their rows, bit for bit.
void AddPairedRows(const double* first, const double* second, std::size_t stride, int from, int to,
                   double shift, TPairedSums& s) {
    for (int r = from; r < to; ++r) {
        const std::size_t at = static_cast<std::size_t>(r) * stride;
        const double vi = first[at], vj = second[at];
        if (IsMissingValue(vi) || IsMissingValue(vj)) continue;
        const double xi = vi - shift, xj = vj - shift;
        const double d = vi - vj;
        s.Paired += 1;
        s.D += d;
        s.DD += d * d;
        s.Sum1 += xi;
        s.SumSq1 += xi * xi;
        s.Sum2 += xj;
        s.SumSq2 += xj * xj;
    }
}

TPairedSums PairedSums(const double* first, const double* second, int rows, double shift) {
    TPairedSums s;
    AddPairedRows(first, second, 1, 0, rows, shift, s);
    return s;
}

// The running sums of two conditions that both have a value in every row (CompletePairedSums).
struct TCompleteSums {
    bool SecondSums = false;   // the second side's sums are taken in the loop
    double Shift = 0;
    double D0 = 0, D1 = 0, DD0 = 0, DD1 = 0, S2 = 0, SS2 = 0;
};

TCompleteSums StartCompleteSums(const TConditionSums& si, const TConditionSums& sj,
                                bool withSideSums) {
    TCompleteSums c;
    c.SecondSums = withSideSums &&
                   std::bit_cast<std::uint64_t>(si.Ref) != std::bit_cast<std::uint64_t>(sj.Ref);
    c.Shift = si.Ref;
    return c;
}

// Adds rows from .. to - 1 (value r at [r * stride]); from is even, and to is even unless it
// is the last row's end, so that stretches taken one after the other pair the rows as one
// loop over all of them does, and give its sums bit for bit.
void AddCompleteRows(const double* first, const double* second, std::size_t stride, int from,
                     int to, TCompleteSums& c) {
    const double shift = c.Shift;
    double d0 = c.D0, d1 = c.D1, dd0 = c.DD0, dd1 = c.DD1, s2 = c.S2, ss2 = c.SS2;
    int r = from;
    if (c.SecondSums) {
        for (; r + 1 < to; r += 2) {
            const std::size_t at = static_cast<std::size_t>(r) * stride;
            const double a = first[at] - second[at];
            const double b = first[at + stride] - second[at + stride];
            const double x = second[at] - shift;
            const double y = second[at + stride] - shift;
            d0 += a;
            dd0 += a * a;
            d1 += b;
            dd1 += b * b;
            s2 += x;
            ss2 += x * x;
            s2 += y;
            ss2 += y * y;
        }
    } else {
        for (; r + 1 < to; r += 2) {
            const std::size_t at = static_cast<std::size_t>(r) * stride;
            const double a = first[at] - second[at];
            const double b = first[at + stride] - second[at + stride];
            d0 += a;
            dd0 += a * a;
            d1 += b;
            dd1 += b * b;
        }
    }
    if (r < to) {
        const std::size_t at = static_cast<std::size_t>(r) * stride;
        const double a = first[at] - second[at];
        const double x = second[at] - shift;
        d0 += a;
        dd0 += a * a;
        s2 += x;
        ss2 += x * x;
    }
    c.D0 = d0;
    c.D1 = d1;
    c.DD0 = dd0;
    c.DD1 = dd1;
    c.S2 = s2;
    c.SS2 = ss2;
}

TPairedSums FinishCompleteSums(const TCompleteSums& c, int rows, const TConditionSums& si,
                               const TConditionSums& sj, bool withSideSums) {
    TPairedSums s;
    s.Paired = rows;
    s.D = c.D0 + c.D1;
    s.DD = c.DD0 + c.DD1;
    if (withSideSums) {
        s.Sum1 = si.Sum;
        s.SumSq1 = si.SumSq;
        s.Sum2 = c.SecondSums ? c.S2 : sj.Sum;
        s.SumSq2 = c.SecondSums ? c.SS2 : sj.SumSq;
    }
    return s;
}

// The sums of two conditions that both have a value in every row, in one pass: no test per
// value, and the differences accumulated in two interleaved halves so that the additions do not
// wait on each other. With side sums (for Cohen's d) the first side's are those of the first
// pass; the second side's are taken of its values minus the first side's shift, in row order as
// the first pass takes them, in the same loop. When both conditions have the same shift they
// are the second condition's first-pass sums, bit for bit, and the loop needs only the
// differences.
TPairedSums CompletePairedSums(const double* first, const double* second, int rows,
                               const TConditionSums& si, const TConditionSums& sj,
                               bool withSideSums) {
    TCompleteSums c = StartCompleteSums(si, sj, withSideSums);
    AddCompleteRows(first, second, 1, 0, rows, c);
    return FinishCompleteSums(c, rows, si, sj, withSideSums);
}

// The paired sums of every pair that takes a paired test, taken in one pass over the
// observation-major buffer in blocks of rows that stay in cache: for many rows and few
// conditions, where the column-major copy would double the memory the data take.
class TPairedSumsTable {
public:
    // Whether the table serves a run better than the copy: the buffer holds every condition,
    // the copy would be large and the pairs few.
    static bool Suits(const TCellBuffer* buffer, int rows, int cols) {
        if (!buffer || cols < 2 || buffer->DataColumns != cols || buffer->DataRows != rows)
            return false;
        const std::size_t values = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
        const std::size_t pairs =
            static_cast<std::size_t>(cols) * static_cast<std::size_t>(cols - 1) / 2;
        return buffer->Values.size() == values && values >= PairedSumsTableFromValues &&
               pairs <= 4096;
    }

    TPairedSumsTable(const TCellBuffer& buffer, const TDesign& design, bool withinOnly,
                     const std::vector<TConditionSums>& sums, int rows, int cols)
        : cols_(cols) {
        struct TEntry {
            int I, J;
            bool Complete;
            TCompleteSums Running;
        };
        std::vector<TEntry> entries;
        sums_.resize(static_cast<std::size_t>(cols) * static_cast<std::size_t>(cols - 1) / 2);
        for (int i = 1; i < cols; ++i) {
            const TConditionSums& si = sums[static_cast<std::size_t>(i - 1)];
            for (int j = i + 1; j <= cols; ++j) {
                if (!withinOnly && !SameWithinBlock(design, i, j)) continue;
                const TConditionSums& sj = sums[static_cast<std::size_t>(j - 1)];
                const bool complete = si.N == rows && sj.N == rows;
                entries.push_back({i, j, complete, StartCompleteSums(si, sj, withinOnly)});
            }
        }
        // About 64 KB of rows a block, an even number of them.
        const int block = std::max(2, (8192 / cols) & ~1);
        const double* values = buffer.Values.data();
        const std::size_t stride = static_cast<std::size_t>(cols);
        for (int from = 0; from < rows; from += block) {
            const int to = std::min(rows, from + block);
            for (TEntry& e : entries) {
                const double* first = values + (e.I - 1);
                const double* second = values + (e.J - 1);
                if (e.Complete)
                    AddCompleteRows(first, second, stride, from, to, e.Running);
                else
                    AddPairedRows(first, second, stride, from, to,
                                  sums[static_cast<std::size_t>(e.I - 1)].Ref,
                                  sums_[Index(e.I, e.J)]);
            }
        }
        for (const TEntry& e : entries)
            if (e.Complete)
                sums_[Index(e.I, e.J)] =
                    FinishCompleteSums(e.Running, rows, sums[static_cast<std::size_t>(e.I - 1)],
                                       sums[static_cast<std::size_t>(e.J - 1)], withinOnly);
    }

    const TPairedSums& Of(int i, int j) const { return sums_[Index(i, j)]; }

private:
    std::size_t Index(int i, int j) const {
        const std::size_t a = static_cast<std::size_t>(i - 1);
        return a * static_cast<std::size_t>(cols_) - a * (a + 1) / 2 +
               static_cast<std::size_t>(j - i - 1);
    }

    int cols_;
    std::vector<TPairedSums> sums_;
};

}   // namespace

std::string ConditionName(const TDesign& design, int j) {
    // A column beyond the design's conditions (a sheet whose design is not yet given) reads
    // as further levels of A.
    const TConditionLayout layout = design.Layout();
    const TConditionLevels levels = layout.LevelsOf(j >= 1 ? j - 1 : 0);
    std::string name = "[";
    name.append(LevelName(design.A(), levels[0], 'a'));
    if (layout.Levels(1) > 1) name.append("_").append(LevelName(design.B(), levels[1], 'b'));
    if (layout.Levels(2) > 1) name.append("_").append(LevelName(design.C(), levels[2], 'c'));
    name.append("]");
    return name;
}

std::string PairLabel(const TDesign& design, int i, int j) {
    return ConditionName(design, i) + "vs" + ConditionName(design, j);
}

double PooledSD(double n1, double sd1, double n2, double sd2) {
    if (n1 < 2 || n2 < 2) return 0;
    return std::sqrt(((n1 - 1) * sd1 * sd1 + (n2 - 1) * sd2 * sd2) / (n1 + n2));
}

TCohensDSide CohensDSide(double n, double sumSq, double sum) {
    TCohensDSide side;
    double variance, se;
    side.N = n;
    SummaryStats(n, sumSq, sum, side.Mean, variance, side.SD, se);
    return side;
}

double CohensD(const TCohensDSide& first, const TCohensDSide& second) {
    const double pooled = PooledSD(first.N, first.SD, second.N, second.SD);
    if (!(pooled > 0)) return 0;
    return std::fabs(first.Mean - second.Mean) / pooled;
}

double CohensD(double n1, double sumSq1, double sum1, double n2, double sumSq2, double sum2) {
    return CohensD(CohensDSide(n1, sumSq1, sum1), CohensDSide(n2, sumSq2, sum2));
}

TTukeyBasis TukeyBasis(const std::vector<TConditionSums>& sums, double errorMS) {
    TTukeyBasis basis;
    double reciprocals = 0;
    double firstCount = 0;
    for (const TConditionSums& s : sums) {
        if (s.N > 1) {
            if (basis.K == 0) firstCount = s.N;
            basis.UnequalCounts = basis.UnequalCounts || s.N != firstCount;
            ++basis.K;
            basis.DfQ += static_cast<int>(std::lround(s.N - 1));
            reciprocals += 1.0 / s.N;
        }
    }
    // An error mean square that rounding has made negative (or that is not a number) has no
    // square root; such a run gets no Q, as one without an error term.
    if (basis.K > 0 && errorMS > 0 && std::isfinite(errorMS)) {
        const double harmonic = basis.K / reciprocals;
        basis.QDenom = std::sqrt(errorMS / harmonic);
        basis.ErrorMS = errorMS;
    }
    return basis;
}

TTukeyQ TukeyQ(const TTukeyBasis& basis, double n1, double n2, double meanDiff) {
    TTukeyQ q;
    if (!(n1 >= 1 && n2 >= 1 && basis.QDenom != 0 && basis.DfQ >= 5 && basis.K >= 2 &&
          basis.K <= 10))
        return q;
    q.Has = true;
    q.Q = basis.UnequalCounts
              ? std::fabs(meanDiff) / std::sqrt(basis.ErrorMS / 2 * (1 / n1 + 1 / n2))
              : std::fabs(meanDiff) / basis.QDenom;
    double crit05 = 0, crit01 = 0;
    TukeyQCrit(basis.DfQ, basis.K, crit05, crit01);
    if (q.Q >= crit01)
        q.Stars = "**";
    else if (q.Q >= crit05)
        q.Stars = "*";
    return q;
}

void AppendPairLine(std::string& line, const std::string& first, const std::string& second,
                    const TPairResult& pair, const TLocaleFormat& format) {
    line.append(first).append("vs").append(second);
    const bool paired = pair.Test == TPairTest::Paired;
    // A paired test outside fully within-subject designs is marked; those designs (the ones
    // with Cohen's d) pair every test.
    AppendTTest(line, paired && !pair.HasD ? " PAIRED t(" : " t(", pair.DF, pair.T, pair.P, format);
    if (paired) line.append(" ");
    if (pair.HasQ) {
        line.append("  Q=");
        AppendFixed(line, pair.Q, 4, format);
        line.append(pair.Stars);
    }
    if (pair.HasD) {
        line.append("  CohensD = ");
        AppendFixed(line, pair.D, 4, format);
    }
}

namespace {

// Step 1: the heading, and the figures of the studentized range into results.
TTukeyBasis PairwiseHeading(const std::vector<TConditionSums>& sums, double errorMS,
                            TResults& results) {
    const TTukeyBasis basis = TukeyBasis(sums, errorMS);
    results.TukeyHeading = basis.Active();
    results.DfQ = basis.DfQ;
    results.MeansCompared = basis.K;
    results.QDenominator = basis.QDenom;
    results.Memo.Add("");
    results.Memo.Add(basis.Active() ? "PAIRWISE COMPARISONS [Q=TukeyHSD: *=p<0.05 **=p<0.01]"
                                    : "PAIRWISE COMPARISONS");
    return basis;
}

// What every pair of one run shares.
struct TPairContext {
    const TCellBuffer* Buffer;
    const TDesign& Design;
    bool WithinOnly;
    const std::vector<TConditionSums>& Sums;
    const TTukeyBasis& Basis;
    int Rows;
    int Cols;
    // The paired tests read the column-major copy or, for many rows and few conditions, a
    // table of their sums (TPairedData; made before the pairs).
    const TConditionColumns* Columns;
    const TPairedSumsTable* Table;
    TTProbabilityCache Probabilities;   // the pairs share one df or a few
    TMessages* Messages;
    // A replay takes each pair's p from here, in order, instead of working it out again.
    const double* StoredP = nullptr;
    // Whether the records need Cohen's d (a run that keeps only the p values does not).
    bool WithD = true;
    // A replay takes t, d and whether t is undefined of each paired test of two complete
    // conditions from here, in order (TPairReplay::KeptT), instead of the data.
    const double* KeptT = nullptr;
    const double* KeptD = nullptr;
    const std::uint8_t* KeptUndefined = nullptr;
};

// Whether the paired test of conditions i and j reads two conditions with a value in every
// row: its record has t and d kept by a run that replays its pairs.
bool KeepsPairedTest(const TPairContext& run, int i, int j) {
    return run.Rows >= 2 && run.Sums[static_cast<std::size_t>(i - 1)].N == run.Rows &&
           run.Sums[static_cast<std::size_t>(j - 1)].N == run.Rows;
}

// Step 2a: a paired test over the rows where both conditions have a value; false when fewer
// than two rows do. completeSide is the first side of Cohen's d when both conditions are
// complete (the same for every second condition).
bool PairedTest(TPairContext& run, int i, int j, const TCohensDSide& completeSide,
                TPairResult& pair) {
    const TConditionSums& si = run.Sums[static_cast<std::size_t>(i - 1)];
    const TConditionSums& sj = run.Sums[static_cast<std::size_t>(j - 1)];
    const bool complete = si.N == run.Rows && sj.N == run.Rows;
    if (run.KeptT && KeepsPairedTest(run, i, j)) {
        // Made again from what the first pass kept: every row is paired, so df is rows - 1;
        // an undefined t reads t = 0, p = 1 as OneSampleT gives it.
        pair.Test = TPairTest::Paired;
        pair.DF = static_cast<double>(run.Rows) - 1.0;
        pair.T = *run.KeptT++;
        pair.P = 1.0;
        pair.Undefined = *run.KeptUndefined++ != 0;
        if (run.WithinOnly && run.WithD) {
            pair.HasD = true;
            pair.D = *run.KeptD++;
        }
        return true;
    }
    TPairedSums s;
    if (run.Table) {
        s = run.Table->Of(i, j);
    } else {
        const double* first = run.Columns->Column(i);
        const double* second = run.Columns->Column(j);
        s = complete
                ? CompletePairedSums(first, second, run.Rows, si, sj, run.WithinOnly && run.WithD)
                : PairedSums(first, second, run.Rows, si.Ref);
    }
    if (s.Paired <= 1) return false;
    pair.Test = TPairTest::Paired;
    pair.Undefined = s.DD == 0;
    OneSampleT(s.Paired, s.DD, std::fabs(s.D), pair.T, pair.P, pair.DF, run.Messages,
               &run.Probabilities, !run.StoredP);
    if (run.WithinOnly && run.WithD) {
        pair.HasD = true;
        pair.D = CohensD(complete ? completeSide : CohensDSide(s.Paired, s.SumSq1, s.Sum1),
                         CohensDSide(s.Paired, s.SumSq2, s.Sum2));
    }
    return true;
}

// Step 2b: an independent test from the two conditions' sums.
void IndependentTest(TPairContext& run, int i, int j, TPairResult& pair) {
    const TConditionSums& si = run.Sums[static_cast<std::size_t>(i - 1)];
    const TConditionSums& sj = run.Sums[static_cast<std::size_t>(j - 1)];
    // The second condition's sums moved from its own shift to the first one's:
    // sum(x - s) = sum(x - r) + n (r - s) and
    // sum((x - s)^2) = sum((x - r)^2) + 2 (r - s) sum(x - r) + n (r - s)^2,
    // so that an independent pair costs no pass over the data.
    const double delta = sj.Ref - si.Ref;
    const TShiftedSums all1{si.N, si.Sum, si.SumSq};
    TShiftedSums all2;
    all2.N = sj.N;
    all2.Sum = sj.Sum + sj.N * delta;
    all2.SumSq = sj.SumSq + 2.0 * delta * sj.Sum + sj.N * delta * delta;
    pair.Test = TPairTest::Independent;
    TwoSampleT(all1.N, all2.N, all1.SumSq, all2.SumSq, all1.Sum, all2.Sum, pair.T, pair.P, pair.DF,
               run.Messages, &run.Probabilities, !run.StoredP);
    pair.T = std::fabs(pair.T);
    // Each condition's spread in its own shift, where a constant condition sums to exactly 0.
    const bool constant1 = si.SumSq * si.N == si.Sum * si.Sum;
    const bool constant2 = sj.SumSq * sj.N == sj.Sum * sj.Sum;
    pair.Undefined = pair.DF >= 1 && constant1 && constant2 && pair.Difference == 0;
}

// Step 2: the record of pair (i, j); false when the pair is not compared.
bool PairRecord(TPairContext& run, int i, int j, const TCohensDSide& completeSide,
                TPairResult& pair) {
    const TConditionSums& si = run.Sums[static_cast<std::size_t>(i - 1)];
    const TConditionSums& sj = run.Sums[static_cast<std::size_t>(j - 1)];
    pair.First = i;
    pair.Second = j;
    // The difference of the full condition means, formed from the shifted sums.
    pair.Difference = 0;
    if (si.N > 0 && sj.N > 0) pair.Difference = (si.Ref - sj.Ref) + (si.Sum / si.N - sj.Sum / sj.N);

    const bool paired = run.WithinOnly || SameWithinBlock(run.Design, i, j);
    if (!run.WithinOnly && !(si.N > 1 && sj.N > 1)) return false;
    if (paired) {
        if (!PairedTest(run, i, j, completeSide, pair)) return false;
    } else {
        IndependentTest(run, i, j, pair);
    }
    if (run.StoredP) {
        // An undefined t reads p = 1 (and is stored as NaN, as the adjustments take it).
        const double p = *run.StoredP++;
        if (!pair.Undefined) pair.P = p;
    }
    TTukeyQ q = TukeyQ(run.Basis, si.N, sj.N, pair.Difference);
    pair.HasQ = q.Has;
    pair.Q = q.Q;
    pair.Stars = std::move(q.Stars);
    return true;
}

// Whether any pair of the run takes a paired test.
bool NeedsColumns(const TDesign& design, bool withinOnly, int cols) {
    return cols >= 2 && (withinOnly || SameWithinBlock(design, 1, 2));
}

// What the paired tests of a run read: nothing when none is paired, else the table of their
// sums or the column-major copy.
struct TPairedData {
    std::unique_ptr<TConditionColumns> Columns;
    std::unique_ptr<TPairedSumsTable> Table;
    TPairedData(const TCellBuffer* buffer, const TDesign& design, bool withinOnly,
                const std::vector<TConditionSums>& sums, int rows, int cols) {
        if (!NeedsColumns(design, withinOnly, cols)) return;
        if (TPairedSumsTable::Suits(buffer, rows, cols))
            Table =
                std::make_unique<TPairedSumsTable>(*buffer, design, withinOnly, sums, rows, cols);
        else
            Columns = std::make_unique<TConditionColumns>(buffer, cols);
    }
};

// A stretch of consecutive pairs in the loop's order: Count pairs (compared or not) from pair
// (I, J) on.
struct TPairBlock {
    int I = 1, J = 2;
    std::size_t Count = 0;
};

std::vector<TPairBlock> PairBlocks(int cols, std::size_t size) {
    std::vector<TPairBlock> blocks;
    TPairBlock block;
    for (int i = 1; i < cols; ++i) {
        for (int j = i + 1; j <= cols;) {
            if (block.Count == 0) block = {i, j, 0};
            const std::size_t left = static_cast<std::size_t>(cols - j + 1);
            const std::size_t take = std::min(size - block.Count, left);
            block.Count += take;
            j += static_cast<int>(take);
            if (block.Count == size) {
                blocks.push_back(block);
                block.Count = 0;
            }
        }
    }
    if (block.Count > 0) blocks.push_back(block);
    return blocks;
}

// Step 3: the compared pairs' records of one block in order, handed to visit.
template <class Visit>
void VisitBlock(TPairContext& run, const TPairBlock& block, Visit&& visit) {
    int i = block.I, j = block.J;
    auto sideOf = [&run](int c) {
        const TConditionSums& s = run.Sums[static_cast<std::size_t>(c - 1)];
        return CohensDSide(s.N, s.SumSq, s.Sum);
    };
    TCohensDSide completeSide = sideOf(i);
    for (std::size_t n = 0; n < block.Count; ++n, ++j) {
        if (j > run.Cols) {
            ++i;
            j = i + 1;
            completeSide = sideOf(i);
        }
        TPairResult pair;
        if (PairRecord(run, i, j, completeSide, pair)) visit(pair);
    }
}

// What one block of pairs gives the results: its lines (each ended by '\n', with the offset
// after each), its records or p values, and the messages of its p values.
struct TPairBlockOutput {
    std::string Lines;
    std::vector<std::size_t> LineEnds;
    std::vector<TPairResult> Pairs;
    std::vector<double> P;
    std::vector<double> KeptT, KeptD;
    std::vector<std::uint8_t> KeptUndefined;
    TPairSummary Summary;
    TMessages Messages;
    void Clear() {
        Lines.clear();
        LineEnds.clear();
        Pairs.clear();
        P.clear();
        KeptT.clear();
        KeptD.clear();
        KeptUndefined.clear();
        Summary = TPairSummary();
        Messages.clear();
    }
};

// Pairs per block: a few milliseconds of work, a few hundred kilobytes of lines.
constexpr std::size_t PairBlockSize = 2048;

// Threads that make the blocks, the calling thread among them: one per core (a few at most);
// the calling thread alone on a machine with one core or for a list of one block.
int PairWorkers(std::size_t blocks) {
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2 || blocks < 2) return 1;
    return static_cast<int>(std::min(cores, 8u));
}

// Makes blocks 0 .. count - 1 with make(worker, block, output) and hands each output to
// write(output) in order, on the calling thread. With more than one worker, workers - 1
// threads are started here and joined before the return; they and the calling thread each take
// the next block not yet taken, but never more than 2 x workers blocks ahead of the one to be
// written, into one of as many outputs, which are reused. The calling thread writes the next
// block whenever it is made, and makes one itself whenever there is none to write, so that no
// more threads are at work than workers and none of them waits on a writer that is not
// running. A thread that cannot be started leaves its blocks to the others. An exception in a
// thread stops the others and is thrown again here; one in write or in the calling thread's
// make stops the threads too.
template <class Make, class Write>
void MakeBlocksInOrder(std::size_t count, int workers, Make&& make, Write&& write) {
    if (workers < 2) {
        TPairBlockOutput output;
        for (std::size_t b = 0; b < count; ++b) {
            output.Clear();
            make(0, b, output);
            write(output);
        }
        return;
    }
    const std::size_t slots = 2 * static_cast<std::size_t>(workers);
    std::vector<TPairBlockOutput> outputs(slots);
    std::vector<char> ready(slots, 0);
    std::mutex mutex;
    std::condition_variable made, freed;
    // Blocks taken and blocks written; only the calling thread changes written.
    std::size_t next = 0, written = 0;
    bool stop = false;
    std::exception_ptr failure;
    auto work = [&](int worker) {
        for (;;) {
            std::size_t b = 0;
            {
                std::unique_lock lock(mutex);
                freed.wait(lock, [&] { return stop || next >= count || next < written + slots; });
                if (stop || next >= count) return;
                b = next++;
            }
            TPairBlockOutput& output = outputs[b % slots];
            try {
                output.Clear();
                make(worker, b, output);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                stop = true;
                made.notify_all();
                freed.notify_all();
                return;
            }
            {
                std::lock_guard lock(mutex);
                ready[b % slots] = 1;
            }
            made.notify_all();
        }
    };
    {
        std::vector<std::jthread> pool;
        // Declared after the pool, so that on every way out the threads are told to stop
        // before the pool joins them.
        struct TStopper {
            std::mutex& Mutex;
            bool& Stop;
            std::condition_variable& Freed;
            ~TStopper() {
                {
                    std::lock_guard lock(Mutex);
                    Stop = true;
                }
                Freed.notify_all();
            }
        } stopper{mutex, stop, freed};
        pool.reserve(static_cast<std::size_t>(workers - 1));
        for (int w = 1; w < workers; ++w) {
            try {
                pool.emplace_back(work, w);
            } catch (const std::system_error&) {
                break;   // no more threads to be had: those there are make the blocks
            }
        }
        while (written < count) {
            const std::size_t slot = written % slots;
            std::size_t b = count;   // a block for this thread to make, if any
            {
                std::unique_lock lock(mutex);
                if (stop) break;   // a thread failed
                if (!ready[slot]) {
                    if (next >= count || next >= written + slots) {
                        // Every block up to the next to be written is being made elsewhere.
                        made.wait(lock, [&] { return stop || ready[slot] != 0; });
                        continue;
                    }
                    b = next++;
                }
            }
            if (b < count) {
                TPairBlockOutput& output = outputs[b % slots];
                output.Clear();
                make(0, b, output);
                std::lock_guard lock(mutex);
                ready[b % slots] = 1;
                continue;
            }
            write(outputs[slot]);
            {
                std::lock_guard lock(mutex);
                ready[slot] = 0;
                ++written;
            }
            freed.notify_all();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

// The lines of a run's pairs kept as what makes them again (a window shows half a million lines
// without holding their text): the blocks' p values are worked out a few blocks at a time after
// the run, kept (8 bytes a pair), and a block's lines are formed again from them whenever they
// are read, the same lines as the run would have written. Everything the pairs need is its own:
// the paired tests read the column-major copy or the table of sums made for the run, never the
// run's buffer, which may be rewritten meanwhile.
class TPairLineBlocks final : public TDeferredLines {
public:
    TPairLineBlocks(const TDesign& design, bool withinOnly, const std::vector<TConditionSums>& sums,
                    const TTukeyBasis& basis, int rows, int cols, TPairedData paired,
                    std::vector<std::string> names, std::vector<TPairBlock> blocks,
                    const TLocaleFormat& format)
        : design_(design),
          sums_(sums),
          basis_(basis),
          paired_(std::move(paired)),
          names_(std::move(names)),
          blocks_(std::move(blocks)),
          format_(format),
          run_{nullptr,
               design_,
               withinOnly,
               sums_,
               basis_,
               rows,
               cols,
               paired_.Columns.get(),
               paired_.Table.get(),
               {},
               nullptr} {
        starts_.reserve(blocks_.size() + 1);
        starts_.push_back(0);
        std::size_t pairs = 0;
        for (const TPairBlock& block : blocks_) pairs += block.Count;
        p_.reserve(pairs);
    }

    void Next(std::size_t steps, TMessages& messages) override {
        // The p values alone: no Cohen's d, no line.
        run_.StoredP = nullptr;
        run_.WithD = false;
        run_.Messages = &messages;
        for (std::size_t n = 0; n < steps && !Done(); ++n) {
            const std::size_t before = p_.size();
            try {
                VisitBlock(run_, blocks_[Worked()], [&](const TPairResult& pair) {
                    p_.push_back(pair.Undefined ? std::numeric_limits<double>::quiet_NaN()
                                                : pair.P);
                });
                starts_.push_back(p_.size());
            } catch (...) {
                p_.resize(before);   // the block is in whole or not at all
                throw;
            }
        }
    }
    bool Done() const override { return stopped_ || Worked() >= blocks_.size(); }
    void Stop() override { stopped_ = true; }
    std::size_t LineCount() const override { return p_.size(); }
    std::size_t BlockCount() const override { return Worked(); }
    std::size_t BlockStart(std::size_t b) const override { return starts_[b]; }
    void FormBlock(std::size_t b, std::string& text, std::vector<std::size_t>& ends) override {
        text.clear();
        ends.clear();
        TMessages messages;   // the p values' messages came when they were worked out
        run_.StoredP = p_.data() + starts_[b];
        run_.WithD = true;
        run_.Messages = &messages;
        VisitBlock(run_, blocks_[b], [&](const TPairResult& pair) {
            AppendPairLine(text, names_[static_cast<std::size_t>(pair.First)],
                           names_[static_cast<std::size_t>(pair.Second)], pair, format_);
            ends.push_back(text.size());
            text.push_back('\n');
        });
        run_.StoredP = nullptr;
    }

private:
    std::size_t Worked() const { return starts_.size() - 1; }

    const TDesign design_;
    const std::vector<TConditionSums> sums_;
    const TTukeyBasis basis_;
    const TPairedData paired_;
    const std::vector<std::string> names_;
    const std::vector<TPairBlock> blocks_;
    const TLocaleFormat format_;
    TPairContext run_;
    // Each compared pair's p in order (NaN where t is undefined) of the blocks worked out, and
    // where each block's start among them; the last entry is their count.
    std::vector<double> p_;
    std::vector<std::size_t> starts_;
    bool stopped_ = false;
};

// Every compared pair's record in order, handed to visit.
template <class Visit>
void VisitPairs(TPairContext& run, Visit&& visit) {
    for (int i = 1; i < run.Cols; ++i) {
        const TConditionSums& si = run.Sums[static_cast<std::size_t>(i - 1)];
        const TCohensDSide completeSide = CohensDSide(si.N, si.SumSq, si.Sum);
        for (int j = i + 1; j <= run.Cols; ++j) {
            TPairResult pair;
            if (PairRecord(run, i, j, completeSide, pair)) visit(pair);
        }
    }
}

}   // namespace

void PairwiseComparisons(const TCellBuffer* buffer, const TDesign& design, bool withinOnly,
                         double errorMS, const std::vector<TConditionSums>& sums, TResults& results,
                         const TLocaleFormat& format) {
    const TTukeyBasis basis = PairwiseHeading(sums, errorMS, results);

    const int cols = static_cast<int>(sums.size());
    // The number of pairs grows with the square of the conditions: a 50 x 50 x 50 design would
    // ask for 7.8 billion lines, more than any memory holds. Such listings are left out.
    if (cols > MaxPairwiseConditions) {
        results.Memo.Add("Pairwise comparisons are not listed for more than " +
                         std::to_string(MaxPairwiseConditions) + " conditions (this design has " +
                         std::to_string(cols) + ").");
        return;
    }
    const int rows = buffer && buffer->DataRows > 0 ? buffer->DataRows : 0;
    TPairedData paired(buffer, design, withinOnly, sums, rows, cols);
    // Names are built once per condition, not once per pair.
    std::vector<std::string> names(static_cast<std::size_t>(cols) + 1);
    for (int j = 1; j <= cols; ++j) names[static_cast<std::size_t>(j)] = ConditionName(design, j);
    const std::size_t pairCount =
        static_cast<std::size_t>(cols) * static_cast<std::size_t>(cols > 0 ? cols - 1 : 0) / 2;
    // A replay keeps the p values alone (8 bytes a pair), for the lists written later.
    std::shared_ptr<TPairReplay> replay;
    if (!results.KeepPairs && results.ReplayPairs) {
        replay = std::make_shared<TPairReplay>();
        replay->Buffer = buffer;
        replay->Design = design;
        replay->WithinOnly = withinOnly;
        replay->Sums = sums;
        replay->Basis = basis;
        replay->P.reserve(pairCount);
        if (rows >= 2 && std::all_of(sums.begin(), sums.end(),
                                     [rows](const TConditionSums& c) { return c.N == rows; })) {
            // Every paired test keeps its t (and d): as many as the pairs in a within design.
            const std::size_t kept = withinOnly ? pairCount : 0;
            replay->KeptT.reserve(kept);
            replay->KeptUndefined.reserve(kept);
            replay->KeptD.reserve(kept);
        }
    }
    const bool lines = !results.Memo.Discards();
    const bool keep = results.KeepPairs;

    // The pairs in blocks, made on the cores there are and written in order: each pair's line
    // is written from its record as the record is made.
    std::vector<TPairBlock> blocks = PairBlocks(cols, PairBlockSize);
    // A memo that allows it gets the pairs' lines as what makes them again, the first block's
    // p values now and the rest later, when the run needs neither the records nor the p values.
    if (lines && !keep && !replay && blocks.size() > 1 && results.Memo.AllowsDeferred()) {
        results.Memo.Defer(std::make_unique<TPairLineBlocks>(design, withinOnly, sums, basis, rows,
                                                             cols, std::move(paired),
                                                             std::move(names), std::move(blocks),
                                                             format));
        results.Memo.MakeDeferred(1, results.Messages);
        return;
    }
    results.Memo.Reserve(pairCount, 2 * names[static_cast<std::size_t>(cols)].size() + 50);
    if (results.KeepPairs) results.Pairs.reserve(results.Pairs.size() + pairCount);
    const int workers = PairWorkers(blocks.size());
    // Room for a block's lines, taken once in each output (the outputs are reused) and mapped
    // in at once: a page fault for each 4 KB would cost more than forming the lines in it.
    std::size_t longestName = 0;
    for (const std::string& name : names) longestName = std::max(longestName, name.size());
    const std::size_t blockBytes = PairBlockSize * (2 * longestName + 64);
    std::vector<TPairContext> contexts;
    for (int w = 0; w < workers; ++w)
        contexts.push_back({buffer,
                            design,
                            withinOnly,
                            sums,
                            basis,
                            rows,
                            cols,
                            paired.Columns.get(),
                            paired.Table.get(),
                            {},
                            nullptr});
    auto make = [&](int worker, std::size_t b, TPairBlockOutput& out) {
        TPairContext& run = contexts[static_cast<std::size_t>(worker)];
        run.Messages = &out.Messages;
        // A replay keeps d with t, so that its records need no pass over the data.
        run.WithD = lines || keep || replay;
        if (lines && out.Lines.capacity() < blockBytes) {
            out.Lines.reserve(blockBytes);
            PrefaultPages(out.Lines.data(), out.Lines.capacity());
            out.LineEnds.reserve(PairBlockSize);
            PrefaultPages(out.LineEnds.data(), out.LineEnds.capacity() * sizeof(std::size_t));
        }
        VisitBlock(run, blocks[b], [&](TPairResult& pair) {
            if (lines) {
                AppendPairLine(out.Lines, names[static_cast<std::size_t>(pair.First)],
                               names[static_cast<std::size_t>(pair.Second)], pair, format);
                out.LineEnds.push_back(out.Lines.size());
                out.Lines.push_back('\n');
            }
            if (replay) {
                out.P.push_back(pair.Undefined ? std::numeric_limits<double>::quiet_NaN() : pair.P);
                out.Summary.Add(pair);
                if (pair.Test == TPairTest::Paired &&
                    KeepsPairedTest(run, pair.First, pair.Second)) {
                    out.KeptT.push_back(pair.T);
                    out.KeptUndefined.push_back(pair.Undefined ? 1 : 0);
                    if (pair.HasD) out.KeptD.push_back(pair.D);
                }
            }
            if (keep) out.Pairs.push_back(std::move(pair));
        });
    };
    auto write = [&](TPairBlockOutput& out) {
        results.Memo.AddFormed(out.Lines, out.LineEnds);
        results.Messages.insert(results.Messages.end(), out.Messages.begin(), out.Messages.end());
        if (replay) {
            replay->P.insert(replay->P.end(), out.P.begin(), out.P.end());
            replay->KeptT.insert(replay->KeptT.end(), out.KeptT.begin(), out.KeptT.end());
            replay->KeptD.insert(replay->KeptD.end(), out.KeptD.begin(), out.KeptD.end());
            replay->KeptUndefined.insert(replay->KeptUndefined.end(), out.KeptUndefined.begin(),
                                         out.KeptUndefined.end());
            replay->Summary.Merge(out.Summary);
        }
        if (keep)
            results.Pairs.insert(results.Pairs.end(), std::make_move_iterator(out.Pairs.begin()),
                                 std::make_move_iterator(out.Pairs.end()));
    };
    MakeBlocksInOrder(blocks.size(), workers, make, write);
    results.PairReplay = std::move(replay);
}

TPairSummary PairSummary(const TResults& results) {
    if (results.PairReplay) return results.PairReplay->Summary;
    TPairSummary summary;
    for (const TPairResult& pair : results.Pairs) summary.Add(pair);
    return summary;
}

void ForEachPair(const TResults& results,
                 const std::function<void(std::size_t, const TPairResult&)>& visit) {
    if (!results.PairReplay) {
        for (std::size_t i = 0; i < results.Pairs.size(); ++i) visit(i, results.Pairs[i]);
        return;
    }
    const TPairReplay& replay = *results.PairReplay;
    const int rows = replay.Buffer && replay.Buffer->DataRows > 0 ? replay.Buffer->DataRows : 0;
    const int cols = static_cast<int>(replay.Sums.size());
    // The data are read again only for paired tests whose t was not kept: those of a
    // condition with an empty cell.
    const bool allKept =
        rows >= 2 && std::all_of(replay.Sums.begin(), replay.Sums.end(),
                                 [rows](const TConditionSums& s) { return s.N == rows; });
    const TPairedData paired(allKept ? nullptr : replay.Buffer, replay.Design, replay.WithinOnly,
                             replay.Sums, rows, allKept ? 0 : cols);
    TMessages messages;   // the first run has reported whatever the records can tell
    TPairContext run{
        replay.Buffer, replay.Design,  replay.WithinOnly,    replay.Sums,        replay.Basis,
        rows,          cols,           paired.Columns.get(), paired.Table.get(), {},
        &messages,     replay.P.data()};
    run.KeptT = replay.KeptT.data();
    run.KeptD = replay.KeptD.data();
    run.KeptUndefined = replay.KeptUndefined.data();
    std::size_t index = 0;
    VisitPairs(run, [&](const TPairResult& pair) { visit(index++, pair); });
}

std::vector<double> PairPValues(const TResults& results) {
    if (results.PairReplay)
        return std::vector<double>(results.PairReplay->P.begin(), results.PairReplay->P.end());
    std::vector<double> p;
    p.reserve(results.Pairs.size());
    for (const TPairResult& pair : results.Pairs)
        p.push_back(pair.Undefined ? std::numeric_limits<double>::quiet_NaN() : pair.P);
    return p;
}

// Multiplicity adjustments --------------------------------------------------------------------

namespace {

// A p value as it takes part in an adjustment: a negative one (every paired difference equal
// and not zero, so t is infinite) counts as 0.
double RankedP(double p) { return p < 0 ? 0.0 : p; }

// Adjusted values keep the marker of such a pair, and a missing p stays missing.
double Marked(double original, double adjusted) {
    if (std::isnan(original)) return original;
    return original < 0 ? original : adjusted;
}

// Sorts items by key(item), a 64-bit number, keeping the order of equal keys, with other
// (as many items) as room to move them through: one counting pass for all six 11-bit digits,
// then one pass per digit in which the keys differ.
template <class Items, class Key>
void RadixSort(Items& items, Items& other, Key key) {
    if (items.size() < 2) return;
    constexpr int Bits = 11, Digits = (64 + Bits - 1) / Bits;
    constexpr std::size_t Radix = std::size_t{1} << Bits;
    std::vector<std::size_t> counts(Digits * Radix, 0);
    for (const auto& item : items) {
        const std::uint64_t k = key(item);
        for (int d = 0; d < Digits; ++d)
            ++counts[static_cast<std::size_t>(d) * Radix + ((k >> (Bits * d)) & (Radix - 1))];
    }
    for (int d = 0; d < Digits; ++d) {
        std::size_t* const count = counts.data() + static_cast<std::size_t>(d) * Radix;
        if (std::find(count, count + Radix, items.size()) != count + Radix) continue;
        std::size_t at = 0;
        for (std::size_t c = 0; c < Radix; ++c) {
            const std::size_t n = count[c];
            count[c] = at;
            at += n;
        }
        for (const auto& item : items)
            other[count[(key(item) >> (Bits * d)) & (Radix - 1)]++] = item;
        items.swap(other);
    }
}

}   // namespace

std::size_t CountedPValues(const std::vector<double>& p) {
    return static_cast<std::size_t>(
        std::count_if(p.begin(), p.end(), [](double v) { return !std::isnan(v); }));
}

double BonferroniAdjusted(double p, double m) { return Marked(p, std::min(1.0, m * RankedP(p))); }

std::vector<double> BonferroniAdjusted(const std::vector<double>& p) {
    const double m = static_cast<double>(CountedPValues(p));
    std::vector<double> adjusted(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) adjusted[i] = BonferroniAdjusted(p[i], m);
    return adjusted;
}

THolmAdjustment::THolmAdjustment(const std::vector<double>& p)
    : THolmAdjustment(p.data(), p.size()) {}

THolmAdjustment::THolmAdjustment(const double* p, std::size_t count) {
    // Ascending p, ties in the order given (as R's order()); the i-th smallest (from 0) is
    // multiplied by m − i and the results made non-decreasing along that order. Once a product
    // reaches 1 every later value is 1: only the p values below a threshold tau need sorting,
    // when the first one at or above it, which ranks k-th or later, gives (m − k)·tau ≥ 1
    // (rounding keeps the order of the products, so that holds for the computed ones too).
    // tau is the first of 2/m, 4/m, 8/m, ... that does; one pass counts the p values by the
    // first of those thresholds each lies below, so that k of every threshold is a sum.
    const std::span<const double> values(p, count);
    std::size_t m = 0;
    for (const double v : values) m += std::isnan(v) ? 0 : 1;
    const double first = m > 0 ? 2.0 / static_cast<double>(m) : 1.0;
    std::array<std::size_t, Thresholds + 1> below{};
    for (const double v : values)
        if (!std::isnan(v)) ++below[ThresholdOf(RankedP(v), first)];
    double tau = first;
    std::size_t k = below[0];
    for (std::size_t t = 1; k != m && static_cast<double>(m - k) * tau < 1.0; ++t) {
        tau *= 2;
        k += below[t];
    }
    tau_ = tau;
    // The p values below tau in the order given, each with its place in that order; sorted
    // by p, each one's adjusted value goes back to its place. Tied p values get one adjusted
    // value (a later one's product is no larger), so their order among themselves does not
    // matter; the sort keeps it all the same.
    TRankedList sorted(k);
    std::size_t place = 0;
    for (const double v : values)
        if (!std::isnan(v) && RankedP(v) < tau) {
            sorted[place] = {RankedP(v), place};
            ++place;
        }
    ranked_.resize(k);
    // The p values are not negative, so their bits sort as the numbers do (0 written as +0).
    RadixSort(sorted, ranked_, [](const TRanked& r) {
        return r.P == 0 ? std::uint64_t{0} : std::bit_cast<std::uint64_t>(r.P);
    });
    double running = 0.0;
    for (std::size_t rank = 0; rank < sorted.size(); ++rank) {
        running =
            std::max(running, std::min(1.0, (static_cast<double>(m - rank)) * sorted[rank].P));
        ranked_[sorted[rank].Index].P = running;
    }
}

std::size_t THolmAdjustment::ThresholdOf(double v, double first) {
    // The thresholds are first · 2^t, exact doublings of a normal number: v < first · 2^t
    // holds for every t above the difference of the two binary exponents, never below it, and
    // at it when v's significand is below first's. Infinity lies below none.
    if (v < first) return 0;
    if (std::isinf(v)) return Thresholds;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    const std::uint64_t firstBits = std::bit_cast<std::uint64_t>(first);
    constexpr std::uint64_t Significand = (std::uint64_t{1} << 52) - 1;
    const std::uint64_t t = (bits >> 52) - (firstBits >> 52) +
                            ((bits & Significand) >= (firstBits & Significand) ? 1 : 0);
    return static_cast<std::size_t>(std::min<std::uint64_t>(t, Thresholds));
}

double THolmAdjustment::Next(double p) {
    if (std::isnan(p)) return p;
    double adjusted = 1.0;
    if (RankedP(p) < tau_ && at_ < ranked_.size()) adjusted = ranked_[at_++].P;
    return Marked(p, adjusted);
}

THolmAdjustment PairHolmAdjustment(const TResults& results) {
    if (results.PairReplay)
        return THolmAdjustment(results.PairReplay->P.data(), results.PairReplay->P.size());
    return THolmAdjustment(PairPValues(results));
}

std::vector<double> HolmAdjusted(const std::vector<double>& p) {
    THolmAdjustment holm(p);
    std::vector<double> adjusted;
    adjusted.reserve(p.size());
    for (double v : p) adjusted.push_back(holm.Next(v));
    return adjusted;
}
