// SPDX-License-Identifier: GPL-3.0-or-later
// Pairwise comparisons of all conditions: paired or independent t tests, Tukey's studentized
// range statistic with its star markers and, in fully within-subject designs, Cohen's d.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "design/Design.h"
#include "results/Results.h"
#include "sheet/CellBuffer.h"
#include "stats/Moments.h"
#include "stats/NumberFormat.h"

// Running sums of one condition's values. The sums are taken of the values minus Ref (the
// condition's first value), so that data sharing many leading digits keep their precision;
// the mean is Ref + Sum / N.
using TConditionSums = TValueSums;

// "[" + level of A + "_" + level of B (when B has more than one level) + "_" + level of C
// (likewise) + "]" for data column j (from 1).
std::string ConditionName(const TDesign& design, int j);
// ConditionName(i) + "vs" + ConditionName(j).
std::string PairLabel(const TDesign& design, int i, int j);

// sqrt(((n1 - 1) sd1^2 + (n2 - 1) sd2^2) / (n1 + n2)); 0 when either count is below 2.
double PooledSD(double n1, double sd1, double n2, double sd2);
// |mean1 - mean2| / PooledSD from each side's count, sum of squares and sum (taken of values
// shifted by one common amount); 0 when the pooled SD is 0.
double CohensD(double n1, double sumSq1, double sum1, double n2, double sumSq2, double sum2);
// The same in two steps, so that a side shared by many pairs is worked out once: the count,
// mean and SD of one side (SummaryStats of its sums), and d from two sides.
struct TCohensDSide {
    double N = 0, Mean = 0, SD = 0;
};
TCohensDSide CohensDSide(double n, double sumSq, double sum);
double CohensD(const TCohensDSide& first, const TCohensDSide& second);

// What the studentized range needs, worked out once per run over the conditions with more
// than one value.
struct TTukeyBasis {
    int K = 0;           // number of means compared
    int DfQ = 0;         // sum of (n - 1)
    double QDenom = 0;   // sqrt(errorMS / harmonic mean of the counts); 0 when not usable
    // Whether the counts of the means compared differ; then each pair's Q is Tukey-Kramer's,
    // |meanDiff| / sqrt(errorMS / 2 * (1 / n1 + 1 / n2)).
    bool UnequalCounts = false;
    double ErrorMS = 0;
    bool Active() const { return DfQ >= 5 && QDenom != 0; }
};
TTukeyBasis TukeyBasis(const std::vector<TConditionSums>& sums, double errorMS);

// Tukey's studentized range of one pair: Q = |meanDiff| / QDenom, starred "**" or "*" by the
// 1% and 5% critical values. Not given (Has false) unless both counts are at least 1, the
// basis is active and 2 <= K <= 10. meanDiff is the difference of the two condition means.
struct TTukeyQ {
    bool Has = false;
    double Q = 0;
    std::string Stars;   // "", "*" or "**"
};
TTukeyQ TukeyQ(const TTukeyBasis& basis, double n1, double n2, double meanDiff);

// The line of one pair record, appended to line: the label (first + "vs" + second, the two
// condition names), the t test, then "  Q=" + Q with 4 decimals + its stars where the record
// has Q, and Cohen's d where it has one. Numbers are written in format.
void AppendPairLine(std::string& line, const std::string& first, const std::string& second,
                    const TPairResult& pair, const TLocaleFormat& format);

// The paired tests of a run with at least this many values (and at most 4096 pairs) take
// their sums in one pass over the buffer, in blocks of rows, instead of from a column-major
// copy of it.
constexpr std::size_t PairedSumsTableFromValues = std::size_t{1} << 20;

// Above this many conditions the pairs are not listed (2000 conditions give about two million
// pairs); the heading is followed by one line that says so.
constexpr int MaxPairwiseConditions = 2000;

// Appends the heading and one line per compared pair to the results text and records the
// pairs (each line is written from its record as the record is made, so that results that do
// not keep the pairs never hold them all). sums are the first-pass sums of every condition
// (index j - 1 for column j). The lines' numbers are written in format.
void PairwiseComparisons(const TCellBuffer* buffer, const TDesign& design, bool withinOnly,
                         double errorMS, const std::vector<TConditionSums>& sums, TResults& results,
                         const TLocaleFormat& format);

// What the lists of pairs need before their first line: how many pairs were compared, how many
// of them have an undefined t, and whether any has Q, any is paired, any independent.
struct TPairSummary {
    std::size_t Count = 0, Undefined = 0;
    std::size_t Counted = 0;   // p values the adjustments count (defined and a number)
    bool AnyQ = false, AnyPaired = false, AnyIndependent = false;
    void Add(const TPairResult& pair) {
        ++Count;
        if (pair.Undefined) ++Undefined;
        if (!pair.Undefined && !(pair.P != pair.P)) ++Counted;
        AnyQ = AnyQ || pair.HasQ;
        AnyPaired = AnyPaired || pair.Test == TPairTest::Paired;
        AnyIndependent = AnyIndependent || pair.Test != TPairTest::Paired;
    }
    void Merge(const TPairSummary& other) {
        Count += other.Count;
        Undefined += other.Undefined;
        Counted += other.Counted;
        AnyQ = AnyQ || other.AnyQ;
        AnyPaired = AnyPaired || other.AnyPaired;
        AnyIndependent = AnyIndependent || other.AnyIndependent;
    }
};

// What makes the pair records of a run again, in order (TResults::ReplayPairs): the run's
// buffer, which must still hold the run's data when the pairs are replayed, the design, the
// first-pass sums, and each compared pair's p value, so that no p value is worked out twice.
struct TPairReplay {
    const TCellBuffer* Buffer = nullptr;
    TDesign Design;
    bool WithinOnly = false;
    std::vector<TConditionSums> Sums;
    TTukeyBasis Basis;
    // Each compared pair's p in order, NaN where its t is undefined (as the adjustments take
    // it): the 8 bytes a pair that are all the run keeps of the pairs.
    std::vector<double, THugePageAllocator<double>> P;
    // t, Cohen's d (fully within-subject designs only) and whether t is undefined for every
    // paired test of two conditions with a value in every row, in order: those records are made
    // again without a second pass over the data (17 or 25 bytes a pair with P). In blocks of
    // huge pages: a page fault per 2 MB, not per 4 KB.
    std::vector<double, THugePageAllocator<double>> KeptT, KeptD;
    std::vector<std::uint8_t> KeptUndefined;
    TPairSummary Summary;
};

TPairSummary PairSummary(const TResults& results);
// Calls visit(index, record) for every compared pair of the run in order: the kept records
// (results.Pairs), or the records made again from results.PairReplay. Nothing when neither.
void ForEachPair(const TResults& results,
                 const std::function<void(std::size_t, const TPairResult&)>& visit);
// Each compared pair's p value in order, NaN where its t is undefined.
std::vector<double> PairPValues(const TResults& results);
class THolmAdjustment;
// Holm's adjustment of the pairs' p values (THolmAdjustment below), to be walked along the
// pairs in order with each one's p value (NaN where its t is undefined).
THolmAdjustment PairHolmAdjustment(const TResults& results);

// p values adjusted for multiplicity over all the values given, as R's p.adjust(p, "holm")
// and p.adjust(p, "bonferroni") compute them, in the order given. A negative p (the marker of
// a paired comparison whose differences are all equal and not zero) ranks as 0 and keeps its
// marker; a NaN is left out of the count and stays NaN.
std::vector<double> HolmAdjusted(const std::vector<double>& p);
// Holm's values one by one, for the p values handed to Next in the order given to the
// constructor (which keeps no reference to them). Only the p values small enough for their
// product with the count to stay below 1 are sorted (16 bytes each, twice) and their adjusted
// values kept; every other value is 1. For a list of pairs that is a few of them, whatever the
// list's length.
class THolmAdjustment {
public:
    explicit THolmAdjustment(const std::vector<double>& p);
    THolmAdjustment(const double* p, std::size_t count);
    double Next(double p);

private:
    struct TRanked {
        double P;            // the ranked p, then its adjusted value
        std::size_t Index;   // its place among the ranked p values, in the order given
    };
    // In blocks of huge pages: a list of pairs can rank a few hundred thousand.
    using TRankedList = std::vector<TRanked, THugePageAllocator<TRanked>>;
    // Thresholds 2/m · 2^t for t up to where they pass the largest double; the index of the
    // first that v (not NaN, not negative) lies below, Thresholds for none.
    static constexpr std::size_t Thresholds = 2100;
    static std::size_t ThresholdOf(double v, double first);
    // The adjusted values of the p values below tau_ in the order given (in P).
    TRankedList ranked_;
    double tau_ = 0;
    std::size_t at_ = 0;
};
std::vector<double> BonferroniAdjusted(const std::vector<double>& p);
// Bonferroni's adjustment of one p value among m counted ones (BonferroniAdjusted element by
// element).
double BonferroniAdjusted(double p, double m);
// The number of p values an adjustment counts (those that are not NaN).
std::size_t CountedPValues(const std::vector<double>& p);
