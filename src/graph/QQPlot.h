// SPDX-License-Identifier: GPL-3.0-or-later
// The normal Q-Q plot of the model's residuals: the sorted residuals against the normal
// quantiles of their plotting positions, with the reference line through the quartiles, drawn
// through the canvas like the means graph (and saved or copied the same way).
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "graph/Canvas.h"
#include "graph/GraphOptions.h"
#include "graph/GraphRenderer.h"

// The plotted points, ascending in both coordinates, and the reference line
// y = Intercept + Slope * x.
struct TQQPlotData {
    std::vector<double> Theoretical;   // normal quantiles (R: qnorm(ppoints(n)))
    std::vector<double> Sample;        // the residuals, sorted
    double Intercept = std::numeric_limits<double>::quiet_NaN();
    double Slope = std::numeric_limits<double>::quiet_NaN();

    bool Empty() const { return Sample.empty(); }
};

// The texts of the plot: its caption and the two axes' captions.
extern const char* const QQCaption;
extern const char* const QQHorizontalCaption;
extern const char* const QQVerticalCaption;

// The points and the line of a set of values, as R's qqnorm(y) and qqline(y) give them: the
// sorted values against qnorm(ppoints(n)), ppoints(n) being (i - a) / (n + 1 - 2a) with
// a = 3/8 for n <= 10 and 1/2 above; the line through the points of the first and third
// quartiles of the values (quantile type 7) and qnorm(.25), qnorm(.75). Values that are no
// finite number are left out; none left gives an empty plot.
TQQPlotData MakeQQPlotData(std::vector<double> values);

// Draws the plot at the request's size (the copy at twice the size), with the graph settings'
// fonts, line thickness, grid lines, first line's marker and colour for the points and the
// second line's colour for the reference line. An empty plot draws nothing (L.Drawn false).
// The output step is OutputGraphPicture's, as for the means graph.
TGraphLayout DrawQQPlot(IPicture& picture, const TQQPlotData& data, const TGraphOptions& options,
                        const TGraphDrawRequest& request, const TLocaleFormat& format);
