// The graph's plotted table and its appearance settings, the building of the table from the
// design and the descriptive statistics, and the automatic vertical range.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graph/Canvas.h"
#include "stats/Messages.h"

struct TANOVAModel;
struct TDesign;
class TSheet;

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

// Appearance settings. Per-line arrays hold lines 1..8 at indices 0..7.
struct TGraphOptions {
    std::string Caption = "ANOVA";
    std::string VerticalCaption = "DV";
    std::string HorizontalCaption = "Level";
    int LineThickness = 3;   // 1..72
    bool GridLines = true;
    bool ShowLegend = true;
    bool Square = false;
    bool Grayscale = false;
    int MarkerSize = 5;   // 0..72
    std::array<int, 8> Shapes{1, 2, 3, 4, 5, 6, 7, 8};
    std::array<bool, 8> Fills{};
    std::array<int, 8> Colors{1, 2, 3, 4, 5, 6, 5, 8};
    double RangeMin = 0;
    double RangeMax = 0;
    double TickSpacing = 0;   // 0: no vertical labels
    TGraphFont GraphFont;
    TGraphFont SheetFont;
};

// The graph window's three selectors.
struct TGraphSelection {
    int ErrorIndex = 0;    // 0 none, 1 SD, 2 SE, 3 variance, 4 confidence interval
    int Arrangement = 0;   // 0 AxB, 1 BxA, 2 AxC, 3 CxA, 4 BxC, 5 CxB
    int HeldLevel = 1;     // level of the held factor in a three-factor design
};

// Item texts of the arrangement selector, in index order.
const std::array<std::string, 6>& ArrangementTexts();
// Item texts of the error selector, in index order.
const std::array<std::string, 5>& ErrorTexts();

// Rebuilds the table from the design (a model filled by LoadModel and the level names) and the
// descriptive table (row 4 the means, rows 5..8 the spreads, column j condition j), writes the
// caption and the automatic range and sets Ready. A cell that is not a number is reported in
// messages ("\"text\" is an invalid float"), and the table is left not ready. Returns
// AutoRange's result, false after a conversion failure. Drawing is the caller's business.
bool ReadGraf(TGraphData& data, TGraphOptions& options, const TGraphSelection& selection,
              const TANOVAModel& model, const TDesign& design, const TSheet& descriptive,
              TMessages& messages);

// Sets RangeMin, RangeMax and TickSpacing from the table. False, with nothing changed, when the
// table has no column or no position.
bool AutoRange(const TGraphData& data, TGraphOptions& options);
// The tick spacing chosen for a value range hi - lo.
double AutoTickSpacing(double range);
