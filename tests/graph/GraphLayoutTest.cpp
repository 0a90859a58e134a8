// SPDX-License-Identifier: GPL-3.0-or-later
// The layout keeps its texts apart at any size: on the recording canvas, for one, two and
// three factors and for factors of 50 levels, at a small, the standard and a large picture,
// no text box overlaps another, the plot frame or the picture's edges, the legend stays inside
// the picture with a margin, and lines, bars and markers are drawn inside the frame's clip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/GraphRenderer.h"
#include "graph/RecordingCanvas.h"

namespace {

struct TBox {
    int Left, Top, Right, Bottom;   // right and bottom just outside
    std::string What;
};

bool Overlap(const TBox& a, const TBox& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A table as the graph window builds it: positions prefix1.., lines named by their level.
struct TShape {
    const char* Name;
    int Positions, Lines;
    const char* Caption;
    const char* LineFactor;   // empty with one factor
};

TGraphData Table(const TShape& shape) {
    TGraphData data;
    data.Reset(shape.Positions, 2 * shape.Lines);
    for (int p = 1; p <= shape.Positions; ++p) {
        data.SetPositionName(p, "a" + std::to_string(p));
        for (int l = 1; l <= shape.Lines; ++l) {
            data.SetValue(p, l, static_cast<float>(10 + p % 7 + l * 0.5));
            data.SetValue(p, shape.Lines + l, 1.5f);
        }
    }
    for (int l = 1; l <= shape.Lines; ++l)
        data.SetLineName(l, shape.Lines == 1 ? std::string("A") : "b" + std::to_string(l));
    data.LineFactorName = shape.LineFactor;
    data.Ready = true;
    return data;
}

// Every text's box from the recording canvas's metrics.
std::vector<TBox> TextBoxes(const TRecordingCanvas& canvas) {
    std::vector<TBox> boxes;
    for (const auto& c : canvas.Of("Text")) {
        if (c.Text.empty()) continue;
        const int width = static_cast<int>(c.Text.size()) * c.Font.Size / 2;
        boxes.push_back({c.Points[0].X, c.Points[0].Y, c.Points[0].X + width,
                         c.Points[0].Y + c.Font.Size + 6, c.Text});
    }
    return boxes;
}

}   // namespace

TEST(GraphLayout, NoTextTouchesAnotherOrTheFrameAtAnySize) {
    const TShape shapes[] = {
        {"one factor", 4, 1, "Dose", ""},
        {"two factors", 3, 2, "Group*Time", "Time"},
        {"three factors", 2, 3, "Sex*Age at d1", "Age"},
        {"one factor of 50 levels", 50, 1, "A", ""},
        {"two factors of 50 levels", 50, 50, "A*B", "B"},
        {"three factors of 50 levels", 50, 50, "A*B at c50", "B"},
    };
    const struct { int Width, Height; } sizes[] = {{400, 300}, {1056, 512}, {2400, 1200}};
    for (const TShape& shape : shapes) {
        for (const auto& size : sizes) {
            for (const bool copy : {false, true}) {
                SCOPED_TRACE(std::string(shape.Name) + " at " + std::to_string(size.Width) + "x" +
                             std::to_string(size.Height) + (copy ? ", copied" : ""));
                const TGraphData data = Table(shape);
                TGraphOptions options;
                ASSERT_TRUE(AutoRange(data, options));
                options.Caption = shape.Caption;
                TGraphDrawRequest request;
                request.ClientWidth = size.Width;
                request.ClientHeight = size.Height;
                request.ErrorIndex = 2;
                request.Copy = copy;
                TRecordingCanvas canvas;
                const TGraphLayout L = DrawGraph(canvas, data, options, request, TLocaleFormat{});
                ASSERT_TRUE(L.Drawn);
                const int W = canvas.Width(), H = canvas.Height();

                // The frame, and the band its pen covers.
                const TBox frame{L.Left - L.Gap - L.Thickness / 2, L.Top - L.Gap - L.Thickness / 2,
                                 L.Right + L.Gap + L.Thickness / 2 + 1,
                                 L.Bottom + L.Gap + L.Thickness / 2 + 1, "frame"};
                const std::vector<TBox> texts = TextBoxes(canvas);
                ASSERT_GE(texts.size(), 6u);
                for (std::size_t i = 0; i < texts.size(); ++i) {
                    const TBox& a = texts[i];
                    EXPECT_FALSE(Overlap(a, frame)) << a.What << " on the frame";
                    EXPECT_GE(a.Left, 0) << a.What;
                    EXPECT_GE(a.Top, 0) << a.What;
                    EXPECT_LE(a.Right, W) << a.What;
                    EXPECT_LE(a.Bottom, H) << a.What;
                    for (std::size_t j = i + 1; j < texts.size(); ++j)
                        EXPECT_FALSE(Overlap(a, texts[j])) << a.What << " on " << texts[j].What;
                }

                // The legend: inside the picture with a margin of g, headed by the line factor.
                const auto rects = canvas.Of("Rectangle");
                ASSERT_FALSE(rects.empty());
                const TCanvasCall& legend = rects[0];
                EXPECT_LE(legend.Points[1].X, W - L.Gap);
                EXPECT_LE(legend.Points[1].Y, H - L.Gap);
                EXPECT_GE(legend.Points[0].Y, 0);
                if (*shape.LineFactor) {
                    const TCanvasCall* heading = canvas.TextCall(shape.LineFactor);
                    ASSERT_NE(heading, nullptr);
                    EXPECT_GT(heading->Points[0].X, legend.Points[0].X);
                    EXPECT_GT(heading->Points[0].Y, legend.Points[0].Y);
                }
                EXPECT_GE(L.LegendShown, 1);

                // Lines, bars and markers are drawn inside a clip that lies within the frame.
                bool clipped = false;
                int insideClip = 0;
                for (const auto& c : canvas.Calls) {
                    if (c.Op == "Clip") {
                        clipped = true;
                        EXPECT_GT(c.Points[0].X, L.Left - L.Gap);
                        EXPECT_GT(c.Points[0].Y, L.Top - L.Gap);
                        EXPECT_LT(c.Points[1].X, L.Right + L.Gap);
                        EXPECT_LT(c.Points[1].Y, L.Bottom + L.Gap);
                    } else if (c.Op == "NoClip") {
                        clipped = false;
                    } else if (c.Op == "Polyline") {
                        EXPECT_TRUE(clipped) << "a line outside the clip";
                    }
                    if (clipped && c.Op != "Clip") ++insideClip;
                }
                EXPECT_FALSE(clipped);   // the clip ends with the drawing
                // Every line, two caps and a bar per point, and a marker per point.
                EXPECT_GE(insideClip, shape.Lines * (1 + shape.Positions * 4));
            }
        }
    }
}
