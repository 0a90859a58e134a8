// SPDX-License-Identifier: GPL-3.0-or-later
// The graph's plotted table, its building from the design and the condition records, and the
// automatic vertical range.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graph/GraphOptions.h"
#include "results/ResultRecords.h"
#include "stats/Messages.h"
#include "stats/NumberFormat.h"

struct TDesign;

// The plotted table. Positions (p) and columns (k) count from 1. With n lines, columns 1..n hold
// the means and columns n+1..2n the error values of the same lines.
struct TGraphData {
    static constexpr int MaxPositions = 2000;
    static constexpr int MaxLines = 50;   // a line factor has at most 50 levels
    static constexpr int MaxColumns = 2 * MaxLines;
    static constexpr std::size_t MaxNameLength = 255;

    std::int32_t ColumnCount = 0;
    std::int32_t PositionCount = 0;
    // Index 0 unused in both.
    std::vector<std::string> PositionNames;
    std::vector<std::string> LineNames;
    // The factor whose levels the lines are, heading the legend; empty with one factor, where
    // the one line already bears the factor's name.
    std::string LineFactorName;
    bool Ready = false;

    // Makes room for the given counts (capped at the capacities) and sets both counts. Values
    // are NaN and names empty until filled.
    void Reset(int positionCount, int columnCount);

    // Outside the stored table: NaN, and writes are ignored.
    float Value(int p, int k) const;
    void SetValue(int p, int k, float value);
    void SetPositionName(int p, const std::string& name);   // cut to MaxNameLength
    void SetLineName(int k, const std::string& name);       // cut to MaxNameLength
    const std::string& PositionName(int p) const;           // empty outside
    const std::string& LineName(int k) const;

private:
    int storedPositions_ = 0, storedColumns_ = 0;
    std::vector<float> values_;   // storedPositions_ rows of storedColumns_, both from 1
};

// Item texts of the arrangement selector, in index order.
const std::array<std::string, 6>& ArrangementTexts();
// Item texts of the error selector, in index order. The last, the within-subject interval
// (MoreyErrorIndex), is offered only for designs with a within-subject factor.
const std::array<std::string, 6>& ErrorTexts();
constexpr int MoreyErrorIndex = 5;

// Rebuilds the table from the design (factor names, level counts and level names) and the
// condition records of the last run (record j - 1 is condition j), writes the caption and the
// automatic range and sets Ready. Means and spreads are plotted unrounded, as the records hold
// them (the grid's two decimals are for reading only); a condition without a record, or a value
// that is no finite number, is reported in messages ("\"text\" is an invalid float") and leaves
// the table not ready. Returns AutoRange's result, false after such a failure. Drawing is the
// caller's business. format writes the messages' numbers.
bool ReadGraf(TGraphData& data, TGraphOptions& options, const TGraphSelection& selection,
              const TDesign& design, const std::vector<TConditionResult>& conditions,
              TMessages& messages, const TLocaleFormat& format);

// Sets RangeMin, RangeMax and TickSpacing from the table. False, with nothing changed, when the
// table has no column or no position.
bool AutoRange(const TGraphData& data, TGraphOptions& options);
// The range drawn for values from lo to hi and its tick spacing (AutoTickSpacing): lo rounded
// down and hi up to the spacing, both left as they are when there is no spacing.
void RoundedRange(double lo, double hi, double& minimum, double& maximum, double& spacing);
// The tick spacing chosen for a value range hi - lo, following its magnitude: a tenth of the
// decade that holds a range up to 1 (0.003 gets 0.001), 1 up to 10, 10 up to 100, and above
// that 1, 2.5 or 5 times a power of ten (range 250 gets 25, 4000 gets 500). Zero for an empty
// range or one that is not a number.
double AutoTickSpacing(double range);
