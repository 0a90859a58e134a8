// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's geometry, drawn on a recording canvas, against values worked out by hand
// from the layout rules. The standard picture is 800 x 600 with the default settings and the
// recording canvas's metrics (text 24 pixels high, 9 pixels per character at 18 points):
//   t = 3, g = 6, r = 5 - 1 = 4, hh = (24 + 1) div 2 + 1 = 13, top = 41 (the 20-point
//   caption ends at 4 + 26 = 30, and 30 + g + t div 2 + 1 = 38 is less);
//   below the plot: names at bottom + max(2g + 4, 24 - 13 + 1) = bottom + 16, the horizontal
//   caption at bottom + max(2hh + g + 2, 16 + 24 + 1) = bottom + 41, so
//   bottom = min(600 - 6 - 52, 600 - 2 - 24 - 41) = 533;
//   legend: tw = 18 ("b1"), sw = 24, lw = 18 + 18 + 24 = 60; yl = 9 ("6") + 6 + 8 = 23,
//   left = max(23 + 10 + 26, 5 + 18 ("DV") + 13 + 23) = 59, right = 800 - 4 - 12 - 60 - 6
//   = 718 (the legend keeps g from the edge), step = 659 div 2 = 329, right = 717,
//   scale = 492 / 6 = 82 for the range 0..6.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "graph/GraphRenderer.h"
#include "graph/RecordingCanvas.h"
#include "stats/Utf8.h"
#include "support/MessageTexts.h"

namespace {

// Three positions a1..a3 and two lines b1, b2; line 1 rises straight (1, 2, 3), line 2 does not.
TGraphData StandardData() {
    TGraphData data;
    data.Reset(3, 4);
    const float means[2][3] = {{1, 2, 3}, {2, 5, 4}};
    const float errors[2][3] = {{0.5f, 0.5f, 0.5f}, {1, 4, 1}};
    for (int p = 1; p <= 3; ++p) {
        data.SetPositionName(p, std::string("a").append(std::to_string(p)));
        for (int l = 1; l <= 2; ++l) {
            data.SetValue(p, l, means[l - 1][p - 1]);
            data.SetValue(p, 2 + l, errors[l - 1][p - 1]);
        }
    }
    data.SetLineName(1, "b1");
    data.SetLineName(2, "b2");
    data.Ready = true;
    return data;
}

// The hand-computed geometry below uses an 18-point graph font (24-pixel text lines on the
// recording canvas).
TGraphOptions StandardOptions() {
    TGraphOptions options;
    options.GraphFont.Size = 18;
    options.RangeMin = 0;
    options.RangeMax = 6;
    options.TickSpacing = 1;
    return options;
}

TGraphDrawRequest Request(int errorIndex = 0) {
    TGraphDrawRequest request;
    request.ClientWidth = 800;
    request.ClientHeight = 600;
    request.ErrorIndex = errorIndex;
    return request;
}

std::vector<TCanvasPoint> Box(int l, int t, int r, int b) { return {{l, t}, {r, b}}; }

// Texts drawn, in order, that consist of digits, signs and points only.
std::vector<std::string> NumberTexts(const TRecordingCanvas& canvas) {
    std::vector<std::string> out;
    for (const auto& c : canvas.Of("Text"))
        if (!c.Text.empty() && c.Text.find_first_not_of("-0123456789.") == std::string::npos)
            out.push_back(c.Text);
    return out;
}

}   // namespace

TEST(GraphRenderer, LayoutOfTheStandardPicture) {
    TRecordingCanvas canvas;
    const TGraphData data = StandardData();
    const TGraphLayout L = DrawGraph(canvas, data, StandardOptions(), Request(), TLocaleFormat{});
    ASSERT_TRUE(L.Drawn);
    EXPECT_EQ(canvas.Width(), 800);
    EXPECT_EQ(canvas.Height(), 600);
    EXPECT_EQ(L.HalfRow, 13);
    EXPECT_EQ(L.Radius, 4);
    EXPECT_EQ(L.Top, 41);
    EXPECT_EQ(L.Bottom, 533);
    EXPECT_EQ(L.LegendWidth, 60);
    EXPECT_EQ(L.LabelWidth, 23);
    EXPECT_EQ(L.Left, 59);
    EXPECT_EQ(L.Step, 329);
    EXPECT_EQ(L.Right, 717);
    EXPECT_DOUBLE_EQ(L.Scale, 82);

    const auto rects = canvas.Of("Rectangle");
    ASSERT_GE(rects.size(), 2u);
    // Legend box first, at xL = right + 2g = 729, its top level with the frame's, two rows
    // from top + 1 and g below them; then the frame, g outside the plot.
    EXPECT_EQ(rects[0].Points, Box(729, 35, 789, 42 + 52 + 6));
    EXPECT_TRUE(rects[0].BrushClear);
    const auto frame = std::find_if(rects.begin(), rects.end(), [](const TCanvasCall& c) {
        return c.Points == Box(53, 35, 723, 539);
    });
    ASSERT_NE(frame, rects.end());
    EXPECT_TRUE(frame->BrushClear);
    EXPECT_EQ(frame->Pen, ColorBlack);
    EXPECT_EQ(frame->PenWidth, 3);
    // White background over the whole picture comes first.
    ASSERT_FALSE(canvas.Calls.empty());
    EXPECT_EQ(canvas.Calls[0].Op, "FillRect");
    EXPECT_EQ(canvas.Calls[0].Points, Box(0, 0, 800, 600));
    EXPECT_EQ(canvas.Calls[0].Brush, ColorWhite);
}

TEST(GraphRenderer, LegendEntries) {
    TRecordingCanvas canvas;
    DrawGraph(canvas, StandardData(), StandardOptions(), Request(), TLocaleFormat{});
    // Line k: text at (xL + sw + 2t, top + 1 + 2 (k - 1) hh), transparent; swatch at
    // ym = that + hh from xL + t to xL + sw + t; marker centred at xL + sw div 2 + t.
    const TCanvasCall* b1 = canvas.TextCall("b1");
    const TCanvasCall* b2 = canvas.TextCall("b2");
    ASSERT_TRUE(b1 && b2);
    EXPECT_EQ(b1->Points[0], (TCanvasPoint{759, 42}));
    EXPECT_EQ(b2->Points[0], (TCanvasPoint{759, 68}));
    EXPECT_TRUE(b1->BrushClear);
    const auto lines = canvas.Of("Line");
    const auto swatch = std::find_if(lines.begin(), lines.end(), [](const TCanvasCall& c) {
        return c.Points == std::vector<TCanvasPoint>{{732, 55}, {756, 55}};
    });
    ASSERT_NE(swatch, lines.end());
    EXPECT_EQ(swatch->Pen, (TRGBColor{0, 0, 255}));
    const auto ellipses = canvas.Of("Ellipse");
    ASSERT_FALSE(ellipses.empty());
    EXPECT_EQ(ellipses[0].Points, Box(740, 51, 748, 59));   // line 1: circle, unfilled
    EXPECT_EQ(ellipses[0].Brush, ColorWhite);
    EXPECT_FALSE(ellipses[0].BrushClear);
    const auto rects = canvas.Of("Rectangle");
    EXPECT_EQ(rects[1].Points, Box(740, 77, 748, 85));   // line 2: square at ym = 81
    EXPECT_EQ(rects[1].Pen, (TRGBColor{255, 0, 0}));
}

// Names too long for half the picture are cut short with "…" at a character boundary, so that
// the plot keeps at least half the width and its points are drawn; names that fit stay whole.
TEST(GraphRenderer, LongLegendNamesAreCutShortAndLeaveThePlotHalfTheWidth) {
    const std::string umlauts = [] {
        std::string text;
        for (int i = 0; i < 80; ++i) text += "\u00e4";   // two bytes each
        return text;
    }();
    struct TCase {
        const char* Label;
        std::string Line1, Heading;
    };
    const TCase cases[] = {
        {"ascii", std::string(200, 'x'), "B"},
        {"multi-byte", umlauts, "B"},
        {"long heading", "b1", std::string(300, 'h')},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TGraphData data = StandardData();
        data.SetLineName(1, c.Line1);
        data.LineFactorName = c.Heading;
        TRecordingCanvas canvas;
        const TGraphLayout L =
            DrawGraph(canvas, data, StandardOptions(), Request(), TLocaleFormat{});
        ASSERT_TRUE(L.Drawn);
        EXPECT_LE(L.LegendWidth, 800 / 2);
        EXPECT_GE(L.Right, 800 / 2 - L.Radius - 3 * L.Gap);
        // Every point of both lines is drawn inside the plot.
        EXPECT_FALSE(canvas.Of("Ellipse").empty());
        for (const std::string* name :
             std::initializer_list<const std::string*>{&data.LineName(1), &data.LineFactorName}) {
            if (static_cast<int>(name->size()) * 18 / 2 <= 800 / 2 - 60) {
                EXPECT_NE(canvas.TextCall(*name), nullptr) << "a name that fits stays whole";
                continue;
            }
            std::optional<TCanvasCall> cut;
            for (const auto& call : canvas.Of("Text"))
                if (call.Text.size() > 3 &&
                    call.Text.compare(call.Text.size() - 3, 3, "\u2026") == 0 &&
                    name->compare(0, call.Text.size() - 3, call.Text, 0, call.Text.size() - 3) == 0)
                    cut = call;
            ASSERT_TRUE(cut) << "no cut-short text for " << name->substr(0, 10);
            EXPECT_TRUE(IsValidUtf8(cut->Text));
            EXPECT_LE(static_cast<int>(cut->Text.size()) * 18 / 2, 800 / 2);
        }
    }
}

TEST(GraphRenderer, VerticalLabelsGridLinesAndCaptions) {
    TRecordingCanvas canvas;
    DrawGraph(canvas, StandardData(), StandardOptions(), Request(), TLocaleFormat{});
    // y = bottom - nearest(v * 82): 1 -> 451, 2 -> 369, 3 -> 287, 6 -> 41.
    struct TLabel {
        const char* Text;
        int Y;
    };
    const TLabel labels[] = {{"0", 533}, {"1", 451}, {"2", 369}, {"3", 287}, {"6", 41}};
    const auto lines = canvas.Of("Line");
    for (const TLabel& label : labels) {
        SCOPED_TRACE(label.Text);
        const TCanvasCall* text = canvas.TextCall(label.Text);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Points[0], (TCanvasPoint{59 - 23, label.Y - 13}));
        EXPECT_FALSE(text->BrushClear);   // white box behind the label
        EXPECT_EQ(text->Brush, ColorWhite);
        const auto grid = std::find_if(lines.begin(), lines.end(), [&](const TCanvasCall& c) {
            return c.Points == std::vector<TCanvasPoint>{{59, label.Y}, {717, label.Y}};
        });
        ASSERT_NE(grid, lines.end());
        EXPECT_EQ(grid->Pen, ColorSilver);
        EXPECT_EQ(grid->PenWidth, 1);
    }
    EXPECT_EQ(NumberTexts(canvas), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6"}));

    const TCanvasCall* caption = canvas.TextCall("ANOVA");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Font.Size, 20);   // two points larger: 5 x 10 pixels wide
    EXPECT_EQ(caption->Points[0], (TCanvasPoint{59 + 329 - 25, 4}));
    EXPECT_EQ(canvas.TextCall("DV")->Points[0], (TCanvasPoint{5, 41 + 246 + 9}));
    // The horizontal caption below the position names (which end at 533 + 16 + 24).
    EXPECT_EQ(canvas.TextCall("Level")->Points[0], (TCanvasPoint{59 + 329 - 22, 533 + 41}));
    EXPECT_EQ(canvas.TextCall("Level")->Font.Size, 18);
    // Position labels below the ticks, and the ticks with their grid lines.
    EXPECT_EQ(canvas.TextCall("a2")->Points[0], (TCanvasPoint{388 - 9, 533 + 12 + 4}));
    const auto tick = std::find_if(lines.begin(), lines.end(), [](const TCanvasCall& c) {
        return c.Points == std::vector<TCanvasPoint>{{388, 533}, {388, 545}};
    });
    ASSERT_NE(tick, lines.end());
    EXPECT_EQ(tick->Pen, ColorBlack);
    EXPECT_EQ(tick->PenWidth, 3);
    const auto vgrid = std::find_if(lines.begin(), lines.end(), [](const TCanvasCall& c) {
        return c.Points == std::vector<TCanvasPoint>{{388, 41}, {388, 533}};
    });
    ASSERT_NE(vgrid, lines.end());
    EXPECT_EQ(vgrid->Pen, ColorSilver);
}

TEST(GraphRenderer, LabelDecimalsFollowTheSpacing) {
    struct TCase {
        double Spacing;
        int Decimals;
    };
    const TCase cases[] = {{0.1, 1}, {0.25, 2},  {2.5, 1},    {0.05, 2},     {25, 0},  {10, 0},
                           {1, 0},   {0.001, 3}, {0.0001, 4}, {0.000002, 6}, {1e-9, 9}};
    for (const TCase& c : cases) EXPECT_EQ(TickDecimals(c.Spacing), c.Decimals) << c.Spacing;

    TRecordingCanvas canvas;
    TGraphOptions options = StandardOptions();
    options.RangeMax = 1;
    options.TickSpacing = 0.25;
    options.GridLines = false;
    DrawGraph(canvas, StandardData(), options, Request(), TLocaleFormat{});
    EXPECT_EQ(NumberTexts(canvas),
              (std::vector<std::string>{"0.00", "0.25", "0.50", "0.75", "1.00"}));
    EXPECT_TRUE(canvas.Of("Line").size() > 0);
    for (const auto& line : canvas.Of("Line")) EXPECT_NE(line.Pen, ColorSilver);
}

TEST(GraphRenderer, NegativeRangeLabelsStartAtTheBottom) {
    TRecordingCanvas canvas;
    TGraphOptions options = StandardOptions();
    options.RangeMin = -0.4;
    options.RangeMax = 0.5;
    options.TickSpacing = 0.1;
    DrawGraph(canvas, StandardData(), options, Request(), TLocaleFormat{});
    const std::vector<std::string> expected{"-0.4", "-0.3", "-0.2", "-0.1", "0.0",
                                            "0.1",  "0.2",  "0.3",  "0.4",  "0.5"};
    EXPECT_EQ(NumberTexts(canvas), expected);
    // Each label sits above the previous one.
    int previous = 1 << 30;
    for (const std::string& text : expected) {
        const int y = canvas.TextCall(text)->Points[0].Y;
        EXPECT_LT(y, previous) << text;
        previous = y;
    }
    EXPECT_EQ(canvas.TextCall("-0.4")->Points[0].Y, 533 - 13);
}

TEST(GraphRenderer, EqualRangeEndsUseScaleOne) {
    TRecordingCanvas canvas;
    TGraphOptions options = StandardOptions();
    options.RangeMin = 3;
    options.RangeMax = 3;
    options.TickSpacing = 0;
    const TGraphLayout L = DrawGraph(canvas, StandardData(), options, Request(), TLocaleFormat{});
    EXPECT_DOUBLE_EQ(L.Scale, 1.0);
    const auto polylines = canvas.Of("Polyline");
    ASSERT_EQ(polylines.size(), 2u);
    // Line 2 (2, 5, 4): y = bottom - (value - 3).
    const int bottom = L.Bottom;
    EXPECT_EQ(polylines[1].Points, (std::vector<TCanvasPoint>{{L.Left, bottom + 1},
                                                              {L.Left + L.Step, bottom - 2},
                                                              {L.Left + 2 * L.Step, bottom - 1}}));
    // No spacing: no labels and no horizontal grid lines.
    EXPECT_TRUE(NumberTexts(canvas).empty());
    for (const auto& line : canvas.Of("Line"))
        EXPECT_FALSE(line.Pen == ColorSilver && line.Points[0].Y == line.Points[1].Y);
}

TEST(GraphRenderer, StraightRunDropsItsMiddlePoint) {
    TRecordingCanvas canvas;
    DrawGraph(canvas, StandardData(), StandardOptions(), Request(), TLocaleFormat{});
    const auto polylines = canvas.Of("Polyline");
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(polylines[0].Points, (std::vector<TCanvasPoint>{{59, 451}, {717, 287}}));
    EXPECT_EQ(polylines[0].Pen, (TRGBColor{0, 0, 255}));
    EXPECT_EQ(polylines[0].PenWidth, 3);
    // 2 * 82 = 164, 5 * 82 = 410, 4 * 82 = 328.
    EXPECT_EQ(polylines[1].Points, (std::vector<TCanvasPoint>{{59, 369}, {388, 123}, {717, 205}}));
    EXPECT_EQ(polylines[1].Pen, (TRGBColor{255, 0, 0}));
}

TEST(GraphRenderer, MarkersFollowTheRadius) {
    {
        TRecordingCanvas canvas;
        TGraphOptions options = StandardOptions();
        options.Fills[1] = true;
        DrawGraph(canvas, StandardData(), options, Request(), TLocaleFormat{});
        // Line 1 circles (3 points + legend), line 2 filled red squares; markers come last.
        const auto ellipses = canvas.Of("Ellipse");
        ASSERT_EQ(ellipses.size(), 4u);
        EXPECT_EQ(ellipses[2].Points, Box(388 - 4, 369 - 4, 388 + 4, 369 + 4));
        EXPECT_EQ(ellipses[2].Brush, ColorWhite);
        EXPECT_EQ(ellipses[2].Pen, (TRGBColor{0, 0, 255}));
        const auto rects = canvas.Of("Rectangle");
        ASSERT_EQ(rects.size(), 2u + 1u + 3u);   // legend box, legend marker, frame, points
        EXPECT_EQ(rects.back().Points, Box(717 - 4, 205 - 4, 717 + 4, 205 + 4));
        EXPECT_EQ(rects.back().Brush, (TRGBColor{255, 0, 0}));
        // The last marker is the last thing drawn, inside the frame's clip that ends there.
        ASSERT_GE(canvas.Calls.size(), 2u);
        EXPECT_EQ(canvas.Calls[canvas.Calls.size() - 2].Op, "Rectangle");
        EXPECT_EQ(canvas.Calls.back().Op, "NoClip");
    }
    {
        // Marker size 1 with thickness 3: r = 0, no markers anywhere; the legend keeps its
        // swatches of 12 pixels.
        TRecordingCanvas canvas;
        TGraphOptions options = StandardOptions();
        options.MarkerSize = 1;
        const TGraphLayout L =
            DrawGraph(canvas, StandardData(), options, Request(), TLocaleFormat{});
        EXPECT_EQ(L.Radius, 0);
        EXPECT_EQ(L.SwatchLength, 12);
        EXPECT_TRUE(canvas.Of("Ellipse").empty());
        EXPECT_TRUE(canvas.Of("Polygon").empty());
        EXPECT_EQ(canvas.Of("Rectangle").size(), 2u);
        const int xL = L.Right + 2 * L.Gap;
        const auto lines = canvas.Of("Line");
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const TCanvasCall& c) {
            return c.Points == std::vector<TCanvasPoint>{{xL + 3, 55}, {xL + 15, 55}};
        }));
    }
}

TEST(GraphRenderer, MarkerShapes) {
    TRecordingCanvas canvas;
    canvas.SetSize(10, 10);
    for (int shape = 1; shape <= 9; ++shape) DrawMarker(canvas, shape, 50, 60, 5);
    const std::vector<TCanvasPoint> diamond{{50, 55}, {45, 60}, {50, 65}, {55, 60}};
    const std::vector<TCanvasPoint> up{{50, 55}, {45, 65}, {55, 65}};
    const std::vector<TCanvasPoint> down{{50, 65}, {45, 55}, {55, 55}};
    ASSERT_EQ(canvas.Calls.size(), 1u + 1 + 3 + 2 + 2 + 4);
    EXPECT_EQ(canvas.Calls[0].Op, "Ellipse");
    EXPECT_EQ(canvas.Calls[0].Points, Box(45, 55, 55, 65));
    EXPECT_EQ(canvas.Calls[1].Op, "Rectangle");
    EXPECT_EQ(canvas.Calls[2].Points, diamond);
    EXPECT_EQ(canvas.Calls[3].Points, up);
    EXPECT_EQ(canvas.Calls[4].Points, down);
    EXPECT_EQ(canvas.Calls[5].Points, (std::vector<TCanvasPoint>{{45, 55}, {55, 65}}));
    EXPECT_EQ(canvas.Calls[6].Points, (std::vector<TCanvasPoint>{{55, 55}, {45, 65}}));
    EXPECT_EQ(canvas.Calls[7].Points, (std::vector<TCanvasPoint>{{50, 55}, {50, 65}}));
    EXPECT_EQ(canvas.Calls[8].Points, (std::vector<TCanvasPoint>{{55, 60}, {45, 60}}));
    EXPECT_EQ(canvas.Calls[12].Points, (std::vector<TCanvasPoint>{{55, 60}, {45, 60}}));
}

TEST(GraphRenderer, ErrorBarsSpanTheMeanPlusAndMinusTheValue) {
    TRecordingCanvas canvas;
    const TGraphLayout L =
        DrawGraph(canvas, StandardData(), StandardOptions(), Request(3), TLocaleFormat{});
    ASSERT_TRUE(L.ErrorBars);
    // Line 2 at a2: mean 5 at y = 533 - 410 = 123, value 4 -> e = 328; the bar reaches above
    // the picture (the frame's clip cuts it).
    const auto lines = canvas.Of("Line");
    const auto bar = std::find_if(lines.begin(), lines.end(), [](const TCanvasCall& c) {
        return c.Points == std::vector<TCanvasPoint>{{388, 123 - 328}, {388, 123 + 328}};
    });
    ASSERT_NE(bar, lines.end());
    EXPECT_EQ(bar->Pen, (TRGBColor{255, 0, 0}));
    // Line 1 at a1: mean 1 at 451, value 0.5 -> e = 41; caps as wide as the markers (r = 4)
    // at both ends.
    for (const std::vector<TCanvasPoint>& expected :
         {std::vector<TCanvasPoint>{{59, 410}, {59, 492}},
          std::vector<TCanvasPoint>{{55, 410}, {63, 410}},
          std::vector<TCanvasPoint>{{55, 492}, {63, 492}}})
        EXPECT_TRUE(std::any_of(
            lines.begin(), lines.end(),
            [&](const TCanvasCall& c) {
            return c.Points == expected && c.Pen == TRGBColor{0, 0, 255};
            }))
            << expected[0].X << "," << expected[0].Y;
    // Bars come after the lines and before the markers.
    std::size_t lastPolyline = 0, barIndex = 0, firstMarker = 0;
    for (std::size_t i = 0; i < canvas.Calls.size(); ++i) {
        const auto& c = canvas.Calls[i];
        if (c.Op == "Polyline") lastPolyline = i;
        if (c.Op == "Line" && c.Points == bar->Points) barIndex = i;
        if (c.Op == "Ellipse" && !firstMarker && i > lastPolyline && lastPolyline) firstMarker = i;
    }
    EXPECT_LT(lastPolyline, barIndex);
    EXPECT_LT(barIndex, firstMarker);

    // Without an error choice there are no bars.
    TRecordingCanvas plain;
    DrawGraph(plain, StandardData(), StandardOptions(), Request(0), TLocaleFormat{});
    for (const auto& c : plain.Of("Line")) EXPECT_NE(c.Points, bar->Points);
}

TEST(GraphRenderer, OddColumnCountTurnsBarsOff) {
    TRecordingCanvas canvas;
    TGraphData data = StandardData();
    data.ColumnCount = 3;
    const TGraphLayout L = DrawGraph(canvas, data, StandardOptions(), Request(1), TLocaleFormat{});
    EXPECT_TRUE(L.Drawn);
    EXPECT_FALSE(L.ErrorBars);
    EXPECT_EQ(MessageTexts(L.Messages),
              std::vector<std::string>{"Error bars require even number of lines."});
    EXPECT_EQ(canvas.Of("Polyline").size(), 1u);
}

TEST(GraphRenderer, PaletteAndGreyLevels) {
    const TRGBColor colors[10] = {{0, 0, 255}, {255, 0, 0},   {0, 128, 0},   {255, 255, 0},
                                  {0, 255, 0}, {255, 0, 255}, {0, 255, 255}, {128, 128, 128},
                                  {0, 0, 0},   {128, 0, 0}};
    const int greys[10] = {0, 26, 51, 76, 102, 128, 153, 178, 204, 230};
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(PaletteColor(i, false), colors[i - 1]) << i;
        EXPECT_EQ(PaletteColor(i, true), (TRGBColor{greys[i - 1], greys[i - 1], greys[i - 1]}))
            << i;
    }
    for (int i : {0, 11, -3}) {
        EXPECT_EQ(PaletteColor(i, false), ColorBlack);
        EXPECT_EQ(PaletteColor(i, true), ColorBlack);
    }

    TRecordingCanvas canvas;
    TGraphOptions options = StandardOptions();
    options.Grayscale = true;
    options.Colors[0] = 2;
    DrawGraph(canvas, StandardData(), options, Request(), TLocaleFormat{});
    EXPECT_EQ(canvas.Of("Polyline")[0].Pen, (TRGBColor{26, 26, 26}));
}

// A line may have a colour of its own instead of a palette index; grayscale turns it into the
// grey of its lightness, and a palette colour is found back as its index.
TEST(GraphRenderer, LinesWithColoursOfTheirOwn) {
    const struct {
        int index;   // Colors[1]
        TRGBColor own;
        bool grayscale;
        TRGBColor drawn;
    } cases[] = {
        {0, {255, 128, 0}, false, {255, 128, 0}}, {0, {255, 128, 0}, true, {151, 151, 151}},
        {0, {0, 0, 0}, true, {0, 0, 0}},          {0, {255, 255, 255}, true, {255, 255, 255}},
        {2, {255, 128, 0}, false, {255, 0, 0}},   // an index wins over the own colour
        {2, {255, 128, 0}, true, {26, 26, 26}},
    };
    for (const auto& c : cases) {
        TGraphOptions options = StandardOptions();
        options.Colors[1] = c.index;
        options.OwnColors[1] = c.own;
        options.Grayscale = c.grayscale;
        EXPECT_EQ(LoadLineStyles(options).Color[2], c.drawn) << c.index << " " << c.grayscale;
        EXPECT_EQ(LoadLineStyles(options).Color[1], PaletteColor(1, c.grayscale));
        TRecordingCanvas canvas;
        DrawGraph(canvas, StandardData(), options, Request(), TLocaleFormat{});
        EXPECT_EQ(canvas.Of("Polyline")[1].Pen, c.drawn);
    }
    EXPECT_EQ(PaletteIndexOf({0, 128, 0}), 3);
    EXPECT_EQ(PaletteIndexOf({128, 0, 0}), 10);
    EXPECT_EQ(PaletteIndexOf({0, 129, 0}), 0);
}

TEST(GraphRenderer, LineStylesPastTheEighthLine) {
    TGraphOptions options;
    options.Shapes = {8, 7, 6, 5, 4, 3, 2, 1};
    options.Fills[2] = true;
    const TLineStyles styles = LoadLineStyles(options);
    EXPECT_EQ(styles.Shape[1], 8);
    EXPECT_EQ(styles.Shape[8], 1);
    EXPECT_EQ(styles.Shape[9], 2);
    EXPECT_EQ(styles.Shape[16], 1);
    EXPECT_EQ(styles.Shape[50], 3);
    EXPECT_TRUE(styles.Fill[3]);
    EXPECT_FALSE(styles.Fill[11]);
    EXPECT_EQ(styles.Color[7], (TRGBColor{0, 255, 0}));   // line 7 defaults to index 5
    EXPECT_EQ(styles.Color[9], ColorBlack);
}

TEST(GraphRenderer, SquarePlotAndNoLegend) {
    {
        // Wide picture: the width shrinks to the height 492; the legend moves left with it.
        TRecordingCanvas canvas;
        TGraphOptions options = StandardOptions();
        options.Square = true;
        const TGraphLayout L =
            DrawGraph(canvas, StandardData(), options, Request(), TLocaleFormat{});
        EXPECT_EQ(L.Step, 246);
        EXPECT_EQ(L.Right, 551);
        EXPECT_EQ(L.Bottom, 533);
        EXPECT_EQ(canvas.Of("Rectangle")[0].Points, Box(563, 35, 623, 100));
    }
    {
        // Tall picture: the height shrinks to the width.
        TRecordingCanvas canvas;
        TGraphOptions options = StandardOptions();
        options.Square = true;
        TGraphDrawRequest request = Request();
        request.ClientWidth = 400;
        request.ClientHeight = 900;
        const TGraphLayout L = DrawGraph(canvas, StandardData(), options, request, TLocaleFormat{});
        // right = 400 - 4 - 12 - 60 - 6 = 318, width 259 -> bottom = 41 + 259, step 129.
        EXPECT_EQ(L.Bottom, 300);
        EXPECT_EQ(L.Right, 59 + 258);
    }
    {
        TRecordingCanvas canvas;
        TGraphOptions options = StandardOptions();
        options.ShowLegend = false;
        const TGraphLayout L =
            DrawGraph(canvas, StandardData(), options, Request(), TLocaleFormat{});
        EXPECT_EQ(L.LegendWidth, 0);
        EXPECT_EQ(L.Step, (800 - 4 - 12 - 59) / 2);
        EXPECT_EQ(canvas.Of("Rectangle").size(), 1u + 3u);   // frame and line 2's markers
        EXPECT_EQ(canvas.TextCall("b1"), nullptr);
    }
}

TEST(GraphRenderer, CopyIsTheSameGraphAtTwiceTheSize) {
    TRecordingCanvas single;
    const TGraphLayout one =
        DrawGraph(single, StandardData(), StandardOptions(), Request(), TLocaleFormat{});
    TRecordingCanvas canvas;
    TGraphDrawRequest request = Request(1);
    request.Copy = true;
    TGraphLayout L = DrawGraph(canvas, StandardData(), StandardOptions(), request, TLocaleFormat{});
    OutputGraphPicture(canvas, request, L);
    EXPECT_EQ(canvas.Width(), 1600);
    EXPECT_EQ(canvas.Height(), 1200);
    // Line widths, gaps, markers and fonts are doubled.
    EXPECT_EQ(L.Pixel, 2);
    EXPECT_EQ(L.Thickness, 6);
    EXPECT_EQ(L.Gap, 12);
    EXPECT_EQ(L.Radius, 8);
    EXPECT_EQ(canvas.Of("Polyline")[0].PenWidth, 6);
    EXPECT_EQ(canvas.TextCall("Level")->Font.Size, 36);
    EXPECT_EQ(canvas.TextCall("ANOVA")->Font.Size, 40);
    for (const auto& grid : canvas.Of("Line"))
        if (grid.Pen == ColorSilver) EXPECT_EQ(grid.PenWidth, 2);
    // The plot lies where the single-size one does, doubled; the recording canvas's text
    // height (size + 6) is not quite proportional, so a few pixels of play remain.
    EXPECT_NEAR(L.Left, 2 * one.Left, 6);
    EXPECT_NEAR(L.Right, 2 * one.Right, 6);
    EXPECT_NEAR(L.Top, 2 * one.Top, 6);
    EXPECT_NEAR(L.Bottom, 2 * one.Bottom, 12);
    // The picture is ready for the caller's clipboard; the renderer itself copies nothing.
    EXPECT_TRUE(L.CopyReady);
    EXPECT_FALSE(L.Copied);
    EXPECT_FALSE(L.OutputFailed);
    EXPECT_TRUE(L.Messages.empty());
}

TEST(GraphRenderer, SavingReplacesTheExtension) {
    struct TCase {
        const char* Given;
        const char* Saved;
    };
    const TCase cases[] = {{"/tmp/out/graph.jpg", "/tmp/out/graph.png"},
                           {"/tmp/out/graph", "/tmp/out/graph.png"},
                           {"/tmp/my.dir/graph", "/tmp/my.dir/graph.png"},
                           {"graph.final.png", "graph.final.png"}};
    for (const TCase& c : cases) EXPECT_EQ(PngFileName(c.Given), c.Saved);
    // Each format gets its own extension; a name asks for a format by its extension.
    EXPECT_EQ(PictureFileName("/tmp/my.dir/graph", TPictureFormat::Svg), "/tmp/my.dir/graph.svg");
    EXPECT_EQ(PictureFileName("graph.png", TPictureFormat::Pdf), "graph.pdf");
    EXPECT_EQ(PictureFileName("graph.PDF", TPictureFormat::Pdf), "graph.pdf");
    struct TFormatCase {
        const char* Name;
        TPictureFormat Format;
    };
    const TFormatCase formats[] = {
        {"a.svg", TPictureFormat::Svg}, {"a.SVG", TPictureFormat::Svg},
        {"a.pdf", TPictureFormat::Pdf}, {"a.Pdf", TPictureFormat::Pdf},
        {"a.png", TPictureFormat::Png}, {"a.jpg", TPictureFormat::Png},
        {"a", TPictureFormat::Png},     {"svg.d/a", TPictureFormat::Png}};
    for (const TFormatCase& c : formats) EXPECT_EQ(PictureFormatOf(c.Name), c.Format) << c.Name;

    TRecordingCanvas canvas;
    TGraphDrawRequest request = Request();
    request.FileName = "/tmp/out/graph.jpg";
    TGraphLayout L = DrawGraph(canvas, StandardData(), StandardOptions(), request, TLocaleFormat{});
    EXPECT_TRUE(canvas.SavedPaths.empty());   // drawing writes nothing
    OutputGraphPicture(canvas, request, L);
    EXPECT_EQ(canvas.SavedPaths, std::vector<std::string>{"/tmp/out/graph.png"});
    EXPECT_EQ(L.SavedAs, "/tmp/out/graph.png");
    EXPECT_TRUE(L.Messages.empty());
    request.Format = TPictureFormat::Svg;
    L = DrawGraph(canvas, StandardData(), StandardOptions(), request, TLocaleFormat{});
    OutputGraphPicture(canvas, request, L);
    EXPECT_EQ(L.SavedAs, "/tmp/out/graph.svg");
    EXPECT_EQ(canvas.SavedFormats.back(), TPictureFormat::Svg);
    request.Format = TPictureFormat::Png;

    canvas.FailSave = true;
    L = DrawGraph(canvas, StandardData(), StandardOptions(), request, TLocaleFormat{});
    OutputGraphPicture(canvas, request, L);
    EXPECT_TRUE(L.OutputFailed);
    EXPECT_TRUE(L.SavedAs.empty());
    ASSERT_EQ(L.Messages.size(), 1u);
    EXPECT_EQ(L.Messages[0].Kind, TMessageKind::Error);
    EXPECT_NE(L.Messages[0].Text.find("/tmp/out/graph.png"), std::string::npos);
    EXPECT_NE(L.Messages[0].Text.find("Permission denied"), std::string::npos);
}

TEST(GraphRenderer, NothingIsDrawnUntilTheTableIsReady) {
    TRecordingCanvas canvas;
    TGraphData data = StandardData();
    data.Ready = false;
    TGraphDrawRequest request = Request(1);
    request.Copy = true;
    request.FileName = "/tmp/x.png";
    for (bool ready : {false, true}) {
        data.Ready = ready;
        if (ready) data.PositionCount = 0;
        TGraphLayout L = DrawGraph(canvas, data, StandardOptions(), request, TLocaleFormat{});
        EXPECT_FALSE(L.Drawn);
        OutputGraphPicture(canvas, request, L);   // a draw that did not happen has no output
        EXPECT_FALSE(L.CopyReady);
        EXPECT_FALSE(L.OutputFailed);
        EXPECT_TRUE(L.Messages.empty());
    }
    EXPECT_TRUE(canvas.Calls.empty());
    EXPECT_EQ(canvas.Width(), 0);
    EXPECT_TRUE(canvas.SavedPaths.empty());
}

TEST(GraphRenderer, DegenerateInputsNeverHang) {
    struct TCase {
        const char* Name;
        double Min, Max, Spacing;
        int Labels;   // vertical labels expected
    };
    const TCase cases[] = {
        // 200 values 2.47 pixels apart (492 / 199): every tenth 24-pixel label is written.
        {"200 labels or fewer are drawn", 0, 199, 1, 20},
        {"more than 200 labels: none", 0, 1000, 0.001, 0},
        // The value twice at the same place: written once.
        {"spacing lost against the values", 1e17, 1e17, 1, 1},
        {"reversed range", 6, 0, 1, 1},
        {"not a number", std::nan(""), 5, 1, 0},
        {"infinite top", 0, HUGE_VAL, 1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingCanvas canvas;
        TGraphOptions options = StandardOptions();
        options.RangeMin = c.Min;
        options.RangeMax = c.Max;
        options.TickSpacing = c.Spacing;
        options.GridLines = false;
        const TGraphLayout L =
            DrawGraph(canvas, StandardData(), options, Request(), TLocaleFormat{});
        EXPECT_TRUE(L.Drawn);
        int labels = 0;
        for (const auto& t : canvas.Of("Text"))
            if (t.Points[0].X == L.Left - L.LabelWidth) ++labels;
        EXPECT_EQ(labels, c.Labels);
        EXPECT_EQ(canvas.Of("Polyline").size(), 2u);
    }
}

TEST(GraphRenderer, SinglePositionAndEmptyPicture) {
    TGraphData data;
    data.Reset(1, 2);
    data.SetValue(1, 1, 2);
    data.SetValue(1, 2, 1);
    data.Ready = true;
    TRecordingCanvas canvas;
    TGraphLayout L = DrawGraph(canvas, data, StandardOptions(), Request(1), TLocaleFormat{});
    ASSERT_TRUE(L.Drawn);
    const auto polylines = canvas.Of("Polyline");
    ASSERT_EQ(polylines.size(), 1u);
    ASSERT_EQ(polylines[0].Points.size(), 1u);
    EXPECT_EQ(polylines[0].Points[0].X, L.Left + (L.Right - L.Left) / 2);

    // An image area without room: nothing to draw, and a copy is refused with the message.
    TGraphDrawRequest request = Request();
    request.ClientWidth = 0;
    request.Copy = true;
    L = DrawGraph(canvas, StandardData(), StandardOptions(), request, TLocaleFormat{});
    OutputGraphPicture(canvas, request, L);
    EXPECT_TRUE(canvas.Calls.empty());
    EXPECT_TRUE(L.OutputFailed);
    EXPECT_FALSE(L.CopyReady);
    EXPECT_EQ(MessageTexts(L.Messages),
              std::vector<std::string>{
                  "You need to load an image before you can copy it to the clipboard."});

    // A tiny picture lays out with negative sizes and still draws without trouble.
    request = Request();
    request.ClientWidth = 3;
    request.ClientHeight = 2;
    L = DrawGraph(canvas, StandardData(), StandardOptions(), request, TLocaleFormat{});
    EXPECT_TRUE(L.Drawn);
    EXPECT_FALSE(canvas.Calls.empty());
}
