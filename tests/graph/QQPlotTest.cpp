// SPDX-License-Identifier: GPL-3.0-or-later
// The Q-Q plot: its points and reference line against R's qqnorm and qqline, and its drawing
// on the recording canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graph/QQPlot.h"
#include "graph/RecordingCanvas.h"

namespace {

TEST(QQPlot, PointsAndLineAgainstR) {
    struct TCase {
        const char* Name;
        std::vector<double> Values;
        std::vector<double> Theoretical;   // sort(qqnorm(v)$x)
        double Intercept, Slope;           // quantile(v, c(.25, .75)) against qnorm(c(.25, .75))
    };
    const TCase cases[] = {
        // v <- c(2.5, -1, 0.3, 4, -2.2, 1.1): ppoints with a = 3/8 up to 10 values
        {"six values",
         {2.5, -1, 0.3, 4, -2.2, 1.1},
         {-1.2815515655446008, -0.64334540539291685, -0.20189347914185091, 0.20189347914185077,
          0.64334540539291685, 1.2815515655446008},
         0.73750000000000004,
         2.0941756336391628},
        // The residuals of y ~ subj + cell in WithinSubjectTest's mixed design (24 values,
        // a = 1/2); only their order and quartiles matter here.
        {"twenty-four values",
         {-0.91666666666666674, -0.83333333333333448, -0.83333333333333348, -0.66666666666666474,
          -0.50000000000000033, -0.33333333333333448, -0.25000000000000061, -0.24999999999999997,
          -0.24999999999999992, -0.16666666666666921, -0.16666666666666802, -0.16666666666666363,
          0.083333333333333356, 0.16666666666666599,  0.16666666666666646,  0.16666666666666879,
          0.33333333333333148,  0.4166666666666668,   0.41666666666666702,  0.50000000000000067,
          0.66666666666666785,  0.75000000000000022,  0.83333333333333326,  0.83333333333333404},
         {-2.0368341317013887,  -1.5341205443525459,  -1.2581615610630965,  -1.0544724517700528,
          -0.88714655901887585, -0.74159404386151651, -0.6102946101863328,  -0.48877641111466941,
          -0.37409541019772347, -0.26414697682592359, -0.15731068461017067, -0.05224518037594035,
          0.052245180375940496, 0.15731068461017067,  0.26414697682592347,  0.37409541019772358,
          0.48877641111466941,  0.61029461018633246,  0.74159404386151651,  0.88714655901887585,
          1.0544724517700528,   1.2581615610630972,   1.5341205443525459,   2.0368341317013874},
         0.072916666666666352,
         0.50964451261130128},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Order and values that are no number do not matter.
        std::vector<double> values(c.Values.rbegin(), c.Values.rend());
        values.push_back(std::nan(""));
        values.insert(values.begin(), INFINITY);
        const TQQPlotData data = MakeQQPlotData(values);
        ASSERT_EQ(data.Theoretical.size(), c.Theoretical.size());
        ASSERT_EQ(data.Sample.size(), c.Values.size());
        EXPECT_TRUE(std::is_sorted(data.Sample.begin(), data.Sample.end()));
        for (std::size_t i = 0; i < c.Theoretical.size(); ++i)
            EXPECT_NEAR(data.Theoretical[i], c.Theoretical[i], 1e-12) << i;
        EXPECT_NEAR(data.Intercept, c.Intercept, 1e-12);
        EXPECT_NEAR(data.Slope, c.Slope, 1e-12);
    }
    EXPECT_TRUE(MakeQQPlotData({}).Empty());
    EXPECT_TRUE(MakeQQPlotData({std::nan("")}).Empty());
}

TEST(QQPlot, DrawsEveryPointInsideTheFrameWithItsCaptions) {
    const TQQPlotData data = MakeQQPlotData({2.5, -1, 0.3, 4, -2.2, 1.1});
    TGraphOptions options;
    options.Shapes[0] = 2;   // squares: one Rectangle call per point
    TGraphDrawRequest request;
    request.ClientWidth = 800;
    request.ClientHeight = 600;
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "window");
        request.Copy = copy;
        TRecordingCanvas canvas;
        const TGraphLayout L = DrawQQPlot(canvas, data, options, request, TLocaleFormat{});
        ASSERT_TRUE(L.Drawn);
        EXPECT_EQ(canvas.Width(), copy ? 1600 : 800);
        for (const char* caption : {QQCaption, QQHorizontalCaption, QQVerticalCaption})
            EXPECT_NE(canvas.TextCall(caption), nullptr) << caption;
        // The frame first, then one square per point, centred inside the plot area.
        const std::vector<TCanvasCall> boxes = canvas.Of("Rectangle");
        ASSERT_FALSE(boxes.empty());
        int points = 0;
        for (std::size_t i = 1; i < boxes.size(); ++i) {
            ++points;
            const TCanvasPoint a = boxes[i].Points[0], b = boxes[i].Points[1];
            const int x = (a.X + b.X) / 2, y = (a.Y + b.Y) / 2;
            EXPECT_GE(x, L.Left);
            EXPECT_LE(x, L.Right);
            EXPECT_GT(y, L.Top);
            EXPECT_LT(y, L.Bottom);
        }
        EXPECT_EQ(points, 6);
        // The reference line stays inside the plot area, which not every surface clips.
        const std::vector<TCanvasCall> lines = canvas.Of("Line");
        const auto reference = std::find_if(lines.begin(), lines.end(), [&](const TCanvasCall& c) {
            return c.Pen == PaletteColor(options.Colors[1], false);
        });
        ASSERT_NE(reference, lines.end());
        for (const TCanvasPoint& p : reference->Points) {
            EXPECT_GE(p.X, L.Left);
            EXPECT_LE(p.X, L.Right);
            EXPECT_GE(p.Y, L.Top);
            EXPECT_LE(p.Y, L.Bottom);
        }
    }
    // Nothing to plot: nothing drawn.
    TRecordingCanvas canvas;
    EXPECT_FALSE(DrawQQPlot(canvas, TQQPlotData{}, options, request, TLocaleFormat{}).Drawn);
    EXPECT_TRUE(canvas.Calls.empty());
}

}   // namespace
