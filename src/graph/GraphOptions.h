// SPDX-License-Identifier: GPL-3.0-or-later
// The graph's appearance settings and the graph window's selectors, apart from the plotted
// table (the settings file keeps them).
#pragma once

#include <array>
#include <string>

#include "graph/GraphFont.h"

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
    // Palette index 1..10 of each line, or 0 for a colour of the line's own in OwnColors.
    std::array<int, 8> Colors{1, 2, 3, 4, 5, 6, 5, 8};
    std::array<TRGBColor, 8> OwnColors{};
    double RangeMin = 0;
    double RangeMax = 0;
    double TickSpacing = 0;   // 0: no vertical labels
    TGraphFont GraphFont;
    TGraphFont SheetFont;
};

// What the graph window shows: the means graph or the Q-Q plot of the model's residuals.
enum class TGraphView { Means, QQ };

// The graph window's three selectors.
struct TGraphSelection {
    // 0 none, 1 SD, 2 SE, 3 variance, 4 confidence interval, 5 within-subject confidence
    // interval (Cousineau-Morey)
    int ErrorIndex = 0;
    int Arrangement = 0;   // 0 AxB, 1 BxA, 2 AxC, 3 CxA, 4 BxC, 5 CxB
    int HeldLevel = 1;     // level of the held factor in a three-factor design
};
