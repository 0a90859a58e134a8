// The renderer's geometry, drawn on a recording canvas, against values worked out by hand
// from the layout rules. The standard picture is 800 x 600 with the default settings and the
// recording canvas's metrics (text 24 pixels high, 9 pixels per character at 18 points):
//   t = 3, g = 6, r = 5 - 1 = 4, hh = (24 + 1) div 2 + 1 = 13, top = 41, bottom = 542,
//   legend: tw = 18 ("b1"), sw = 24, lw = 18 + 18 + 24 = 60; yl = 9 ("6") + 6 + 8 = 23,
//   left = 23 + 10 + 26 = 59, right = 800 - 4 - 12 - 60 = 724, step = 665 div 2 = 332,
//   right = 723, scale = 501 / 6 = 83.5 for the range 0..6.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/ScriptedPlatformServices.h"
#include "graph/GraphRenderer.h"
#include "graph/RecordingCanvas.h"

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

}  // namespace

TEST(GraphRenderer, LayoutOfTheStandardPicture) {
    TScriptedPlatformServices script;
    TRecordingCanvas canvas;
    const TGraphData data = StandardData();
    const TGraphLayout L = DrawGraph(canvas, data, StandardOptions(), Request());
    ASSERT_TRUE(L.Drawn);
    EXPECT_EQ(canvas.Width(), 800);
    EXPECT_EQ(canvas.Height(), 600);
    EXPECT_EQ(L.HalfRow, 13);
    EXPECT_EQ(L.Radius, 4);
    EXPECT_EQ(L.Top, 41);
    EXPECT_EQ(L.Bottom, 542);
    EXPECT_EQ(L.LegendWidth, 60);
    EXPECT_EQ(L.LabelWidth, 23);
    EXPECT_EQ(L.Left, 59);
    EXPECT_EQ(L.Step, 332);
    EXPECT_EQ(L.Right, 723);
    EXPECT_DOUBLE_EQ(L.Scale, 83.5);

    const auto rects = canvas.Of("Rectangle");
    ASSERT_GE(rects.size(), 2u);
    // Legend box first, at xL = right + 2g = 735; then the frame, g outside the plot.
    EXPECT_EQ(rects[0].Points, Box(735, 19, 795, 84));
    EXPECT_TRUE(rects[0].BrushClear);
    const auto frame = std::find_if(rects.begin(), rects.end(), [](const TCanvasCall& c) {
        return c.Points == Box(53, 35, 729, 548);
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
    TScriptedPlatformServices script;
    TRecordingCanvas canvas;
    DrawGraph(canvas, StandardData(), StandardOptions(), Request());
    // Line k: text at (xL + sw + 2t, 2 k hh), transparent; swatch at ym = 2 k hh + hh from
    // xL + t to xL + sw + t; marker centred at xL + sw div 2 + t.
    const TCanvasCall* b1 = canvas.TextCall("b1");
    const TCanvasCall* b2 = canvas.TextCall("b2");
    ASSERT_TRUE(b1 && b2);
    EXPECT_EQ(b1->Points[0], (TCanvasPoint{765, 26}));
    EXPECT_EQ(b2->Points[0], (TCanvasPoint{765, 52}));
    EXPECT_TRUE(b1->BrushClear);
    const auto lines = canvas.Of("Line");
    const auto swatch = std::find_if(lines.begin(), lines.end(), [](const TCanvasCall& c) {
        return c.Points == std::vector<TCanvasPoint>{{738, 39}, {762, 39}};
    });
    ASSERT_NE(swatch, lines.end());
    EXPECT_EQ(swatch->Pen, (TRGBColor{0, 0, 255}));
    const auto ellipses = canvas.Of("Ellipse");
    ASSERT_FALSE(ellipses.empty());
    EXPECT_EQ(ellipses[0].Points, Box(746, 35, 754, 43));   // line 1: circle, unfilled
    EXPECT_EQ(ellipses[0].Brush, ColorWhite);
    EXPECT_FALSE(ellipses[0].BrushClear);
    const auto rects = canvas.Of("Rectangle");
    EXPECT_EQ(rects[1].Points, Box(746, 61, 754, 69));       // line 2: square at ym = 65
    EXPECT_EQ(rects[1].Pen, (TRGBColor{255, 0, 0}));
}

TEST(GraphRenderer, VerticalLabelsGridLinesAndCaptions) {
    TScriptedPlatformServices script;
    TRecordingCanvas canvas;
    DrawGraph(canvas, StandardData(), StandardOptions(), Request());
    // y = bottom - nearest(v * 83.5): 1 -> 84 (83.5 to even), 2 -> 167, 3 -> 250 (250.5 to even).
    struct TLabel {
        const char* Text;
        int Y;
    };
    const TLabel labels[] = {{"0", 542}, {"1", 458}, {"2", 375}, {"3", 292}, {"6", 41}};
    const auto lines = canvas.Of("Line");
    for (const TLabel& label : labels) {
        SCOPED_TRACE(label.Text);
        const TCanvasCall* text = canvas.TextCall(label.Text);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Points[0], (TCanvasPoint{59 - 23, label.Y - 13}));
        EXPECT_FALSE(text->BrushClear);   // white box behind the label
        EXPECT_EQ(text->Brush, ColorWhite);
        const auto grid = std::find_if(lines.begin(), lines.end(), [&](const TCanvasCall& c) {
            return c.Points == std::vector<TCanvasPoint>{{59, label.Y}, {723, label.Y}};
        });
        ASSERT_NE(grid, lines.end());
        EXPECT_EQ(grid->Pen, ColorSilver);
        EXPECT_EQ(grid->PenWidth, 1);
    }
    EXPECT_EQ(NumberTexts(canvas), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6"}));

    const TCanvasCall* caption = canvas.TextCall("ANOVA");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Font.Size, 20);   // two points larger: 5 x 10 pixels wide
    EXPECT_EQ(caption->Points[0], (TCanvasPoint{59 + 332 - 25, 4}));
    EXPECT_EQ(canvas.TextCall("DV")->Points[0], (TCanvasPoint{5, 41 + 250 + 9}));
    EXPECT_EQ(canvas.TextCall("Level")->Points[0], (TCanvasPoint{59 + 332 - 22, 542 + 26 + 6 + 2}));
    EXPECT_EQ(canvas.TextCall("Level")->Font.Size, 18);
    // Position labels below the ticks, and the ticks with their grid lines.
    EXPECT_EQ(canvas.TextCall("a2")->Points[0], (TCanvasPoint{391 - 9, 542 + 12 + 4}));
    const auto tick = std::find_if(lines.begin(), lines.end(), [](const TCanvasCall& c) {
        return c.Points == std::vector<TCanvasPoint>{{391, 542}, {391, 554}};
    });
    ASSERT_NE(tick, lines.end());
    EXPECT_EQ(tick->Pen, ColorBlack);
    EXPECT_EQ(tick->PenWidth, 3);
    const auto vgrid = std::find_if(lines.begin(), lines.end(), [](const TCanvasCall& c) {
        return c.Points == std::vector<TCanvasPoint>{{391, 41}, {391, 542}};
    });
    ASSERT_NE(vgrid, lines.end());
    EXPECT_EQ(vgrid->Pen, ColorSilver);
}

TEST(GraphRenderer, LabelDecimalsFollowTheSpacing) {
    struct TCase {
        double Spacing;
        int Decimals;
    };
    const TCase cases[] = {{0.1, 1}, {0.25, 2}, {2.5, 1}, {0.05, 2}, {25, 0}, {10, 0}, {1, 0}};
    for (const TCase& c : cases) EXPECT_EQ(TickDecimals(c.Spacing), c.Decimals) << c.Spacing;

    TScriptedPlatformServices script;
    TRecordingCanvas canvas;
    TGraphOptions options = StandardOptions();
    options.RangeMax = 1;
    options.TickSpacing = 0.25;
    options.GridLines = false;
    DrawGraph(canvas, StandardData(), options, Request());
    EXPECT_EQ(NumberTexts(canvas),
              (std::vector<std::string>{"0.00", "0.25", "0.50", "0.75", "1.00"}));
    EXPECT_TRUE(canvas.Of("Line").size() > 0);
    for (const auto& line : canvas.Of("Line")) EXPECT_NE(line.Pen, ColorSilver);
}

TEST(GraphRenderer, NegativeRangeLabelsStartAtTheBottom) {
    TScriptedPlatformServices script;
    TRecordingCanvas canvas;
    TGraphOptions options = StandardOptions();
    options.RangeMin = -0.4;
    options.RangeMax = 0.5;
    options.TickSpacing = 0.1;
    DrawGraph(canvas, StandardData(), options, Request());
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
    EXPECT_EQ(canvas.TextCall("-0.4")->Points[0].Y, 542 - 13);
}

TEST(GraphRenderer, EqualRangeEndsUseScaleOne) {
    TScriptedPlatformServices script;
    TRecordingCanvas canvas;
    TGraphOptions options = StandardOptions();
    options.RangeMin = 3;
    options.RangeMax = 3;
    options.TickSpacing = 0;
    const TGraphLayout L = DrawGraph(canvas, StandardData(), options, Request());
    EXPECT_DOUBLE_EQ(L.Scale, 1.0);
    const auto polylines = canvas.Of("Polyline");
    ASSERT_EQ(polylines.size(), 2u);
    // Line 2 (2, 5, 4): y = bottom - (value - 3).
    const int bottom = L.Bottom;
    EXPECT_EQ(polylines[1].Points, (std::vector<TCanvasPoint>{
                                       {L.Left, bottom + 1},
                                       {L.Left + L.Step, bottom - 2},
                                       {L.Left + 2 * L.Step, bottom - 1}}));
    // No spacing: no labels and no horizontal grid lines.
    EXPECT_TRUE(NumberTexts(canvas).empty());
    for (const auto& line : canvas.Of("Line"))
        EXPECT_FALSE(line.Pen == ColorSilver && line.Points[0].Y == line.Points[1].Y);
}

TEST(GraphRenderer, StraightRunDropsItsMiddlePoint) {
    TScriptedPlatformServices script;
    TRecordingCanvas canvas;
    DrawGraph(canvas, StandardData(), StandardOptions(), Request());
    const auto polylines = canvas.Of("Polyline");
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(polylines[0].Points, (std::vector<TCanvasPoint>{{59, 458}, {723, 292}}));
    EXPECT_EQ(polylines[0].Pen, (TRGBColor{0, 0, 255}));
    EXPECT_EQ(polylines[0].PenWidth, 3);
    // 5 * 83.5 = 417.5 rounds to 418; 4 * 83.5 = 334.
    EXPECT_EQ(polylines[1].Points,
              (std::vector<TCanvasPoint>{{59, 375}, {391, 124}, {723, 208}}));
    EXPECT_EQ(polylines[1].Pen, (TRGBColor{255, 0, 0}));
}

TEST(GraphRenderer, MarkersFollowTheRadius) {
    TScriptedPlatformServices script;
    {
        TRecordingCanvas canvas;
        TGraphOptions options = StandardOptions();
        options.Fills[1] = true;
        DrawGraph(canvas, StandardData(), options, Request());
        // Line 1 circles (3 points + legend), line 2 filled red squares; markers come last.
        const auto ellipses = canvas.Of("Ellipse");
        ASSERT_EQ(ellipses.size(), 4u);
        EXPECT_EQ(ellipses[2].Points, Box(391 - 4, 375 - 4, 391 + 4, 375 + 4));
        EXPECT_EQ(ellipses[2].Brush, ColorWhite);
        EXPECT_EQ(ellipses[2].Pen, (TRGBColor{0, 0, 255}));
        const auto rects = canvas.Of("Rectangle");
        ASSERT_EQ(rects.size(), 2u + 1u + 3u);   // legend box, legend marker, frame, points
        EXPECT_EQ(rects.back().Points, Box(723 - 4, 208 - 4, 723 + 4, 208 + 4));
        EXPECT_EQ(rects.back().Brush, (TRGBColor{255, 0, 0}));
        EXPECT_EQ(canvas.Calls.back().Op, "Rectangle");
    }
    {
        // Marker size 1 with thickness 3: r = 0, no markers anywhere; the legend keeps its
        // swatches of 12 pixels.
        TRecordingCanvas canvas;
        TGraphOptions options = StandardOptions();
        options.MarkerSize = 1;
        const TGraphLayout L = DrawGraph(canvas, StandardData(), options, Request());
        EXPECT_EQ(L.Radius, 0);
        EXPECT_EQ(L.SwatchLength, 12);
        EXPECT_TRUE(canvas.Of("Ellipse").empty());
        EXPECT_TRUE(canvas.Of("Polygon").empty());
        EXPECT_EQ(canvas.Of("Rectangle").size(), 2u);
        const int xL = L.Right + 2 * L.Gap;
        const auto lines = canvas.Of("Line");
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const TCanvasCall& c) {
            return c.Points == std::vector<TCanvasPoint>{{xL + 3, 39}, {xL + 15, 39}};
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
    TScriptedPlatformServices script;
    TRecordingCanvas canvas;
    const TGraphLayout L = DrawGraph(canvas, StandardData(), StandardOptions(), Request(3));
    ASSERT_TRUE(L.ErrorBars);
    // Line 2 at a2: mean 5 at y = 542 - 418 = 124, value 4 -> e = nearest(334) = 334; the bar
    // reaches above the picture.
    const auto lines = canvas.Of("Line");
    const auto bar = std::find_if(lines.begin(), lines.end(), [](const TCanvasCall& c) {
        return c.Points == std::vector<TCanvasPoint>{{391, 124 - 334}, {391, 124 + 334}};
    });
    ASSERT_NE(bar, lines.end());
    EXPECT_EQ(bar->Pen, (TRGBColor{255, 0, 0}));
    // Line 1 at a1: mean 1 at 458, value 0.5 -> e = nearest(41.75) = 42.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const TCanvasCall& c) {
        return c.Points == std::vector<TCanvasPoint>{{59, 416}, {59, 500}};
    }));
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
    DrawGraph(plain, StandardData(), StandardOptions(), Request(0));
    for (const auto& c : plain.Of("Line")) EXPECT_NE(c.Points, bar->Points);
}

TEST(GraphRenderer, OddColumnCountTurnsBarsOff) {
    TScriptedPlatformServices script;
    TRecordingCanvas canvas;
    TGraphData data = StandardData();
    data.ColumnCount = 3;
    const TGraphLayout L = DrawGraph(canvas, data, StandardOptions(), Request(1));
    EXPECT_TRUE(L.Drawn);
    EXPECT_FALSE(L.ErrorBars);
    EXPECT_EQ(script.MessageTexts(),
              std::vector<std::string>{"Error bars require even number of lines."});
    EXPECT_EQ(canvas.Of("Polyline").size(), 1u);
}

TEST(GraphRenderer, PaletteAndGreyLevels) {
    const TRGBColor colors[10] = {{0, 0, 255},   {255, 0, 0},     {0, 128, 0}, {255, 255, 0},
                                  {0, 255, 0},   {255, 0, 255},   {0, 255, 255},
                                  {128, 128, 128}, {0, 0, 0},     {128, 0, 0}};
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

    TScriptedPlatformServices script;
    TRecordingCanvas canvas;
    TGraphOptions options = StandardOptions();
    options.Grayscale = true;
    options.Colors[0] = 2;
    DrawGraph(canvas, StandardData(), options, Request());
    EXPECT_EQ(canvas.Of("Polyline")[0].Pen, (TRGBColor{26, 26, 26}));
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
    TScriptedPlatformServices script;
    {
        // Wide picture: the width shrinks to the height 501; the legend moves left with it.
        TRecordingCanvas canvas;
        TGraphOptions options = StandardOptions();
        options.Square = true;
        const TGraphLayout L = DrawGraph(canvas, StandardData(), options, Request());
        EXPECT_EQ(L.Step, 250);
        EXPECT_EQ(L.Right, 559);
        EXPECT_EQ(L.Bottom, 542);
        EXPECT_EQ(canvas.Of("Rectangle")[0].Points, Box(571, 19, 631, 84));
    }
    {
        // Tall picture: the height shrinks to the width.
        TRecordingCanvas canvas;
        TGraphOptions options = StandardOptions();
        options.Square = true;
        TGraphDrawRequest request = Request();
        request.ClientWidth = 400;
        request.ClientHeight = 900;
        const TGraphLayout L = DrawGraph(canvas, StandardData(), options, request);
        // right = 400 - 4 - 12 - 60 = 324, width 265 -> bottom = 41 + 265, step 132.
        EXPECT_EQ(L.Bottom, 306);
        EXPECT_EQ(L.Right, 59 + 264);
    }
    {
        TRecordingCanvas canvas;
        TGraphOptions options = StandardOptions();
        options.ShowLegend = false;
        const TGraphLayout L = DrawGraph(canvas, StandardData(), options, Request());
        EXPECT_EQ(L.LegendWidth, 0);
        EXPECT_EQ(L.Step, (800 - 4 - 12 - 59) / 2);
        EXPECT_EQ(canvas.Of("Rectangle").size(), 1u + 3u);   // frame and line 2's markers
        EXPECT_EQ(canvas.TextCall("b1"), nullptr);
    }
}

TEST(GraphRenderer, CopyDrawsTwiceTheSizeWithUnscaledText) {
    TScriptedPlatformServices script;
    TRecordingCanvas canvas;
    TGraphDrawRequest request = Request();
    request.Copy = true;
    const TGraphLayout L = DrawGraph(canvas, StandardData(), StandardOptions(), request);
    EXPECT_EQ(canvas.Width(), 1600);
    EXPECT_EQ(canvas.Height(), 1200);
    EXPECT_EQ(L.HalfRow, 13);
    EXPECT_EQ(L.Bottom, 1200 - 6 - 52);
    EXPECT_EQ(canvas.Of("Polyline")[0].PenWidth, 3);
    ASSERT_TRUE(script.ClipboardImage.has_value());
    EXPECT_EQ(script.ClipboardImage->Width, 1600);
    EXPECT_EQ(script.ClipboardImage->Height, 1200);
    EXPECT_TRUE(L.Copied);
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

    TScriptedPlatformServices script;
    TRecordingCanvas canvas;
    TGraphDrawRequest request = Request();
    request.FileName = "/tmp/out/graph.jpg";
    TGraphLayout L = DrawGraph(canvas, StandardData(), StandardOptions(), request);
    EXPECT_EQ(canvas.SavedPaths, std::vector<std::string>{"/tmp/out/graph.png"});
    EXPECT_EQ(L.SavedAs, "/tmp/out/graph.png");
    EXPECT_TRUE(script.Messages.empty());

    canvas.FailSave = true;
    L = DrawGraph(canvas, StandardData(), StandardOptions(), request);
    EXPECT_TRUE(L.OutputFailed);
    EXPECT_TRUE(L.SavedAs.empty());
    ASSERT_EQ(script.Messages.size(), 1u);
    EXPECT_NE(script.Messages[0].Text.find("/tmp/out/graph.png"), std::string::npos);
    EXPECT_NE(script.Messages[0].Text.find("Permission denied"), std::string::npos);
}

TEST(GraphRenderer, NothingIsDrawnUntilTheTableIsReady) {
    TScriptedPlatformServices script;
    TRecordingCanvas canvas;
    TGraphData data = StandardData();
    data.Ready = false;
    TGraphDrawRequest request = Request(1);
    request.Copy = true;
    request.FileName = "/tmp/x.png";
    EXPECT_FALSE(DrawGraph(canvas, data, StandardOptions(), request).Drawn);
    data.Ready = true;
    data.PositionCount = 0;
    EXPECT_FALSE(DrawGraph(canvas, data, StandardOptions(), request).Drawn);
    EXPECT_TRUE(canvas.Calls.empty());
    EXPECT_EQ(canvas.Width(), 0);
    EXPECT_TRUE(script.Messages.empty());
    EXPECT_FALSE(script.ClipboardImage.has_value());
    EXPECT_TRUE(canvas.SavedPaths.empty());
}

TEST(GraphRenderer, DegenerateInputsNeverHang) {
    TScriptedPlatformServices script;
    struct TCase {
        const char* Name;
        double Min, Max, Spacing;
        int Labels;   // vertical labels expected
    };
    const TCase cases[] = {
        {"200 labels or fewer are drawn", 0, 199, 1, 200},
        {"more than 200 labels: none", 0, 1000, 0.001, 0},
        {"spacing lost against the values", 1e17, 1e17, 1, 2},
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
        const TGraphLayout L = DrawGraph(canvas, StandardData(), options, Request());
        EXPECT_TRUE(L.Drawn);
        int labels = 0;
        for (const auto& t : canvas.Of("Text"))
            if (t.Points[0].X == L.Left - L.LabelWidth) ++labels;
        EXPECT_EQ(labels, c.Labels);
        EXPECT_EQ(canvas.Of("Polyline").size(), 2u);
    }
}

TEST(GraphRenderer, SinglePositionAndEmptyPicture) {
    TScriptedPlatformServices script;
    TGraphData data;
    data.Reset(1, 2);
    data.SetValue(1, 1, 2);
    data.SetValue(1, 2, 1);
    data.Ready = true;
    TRecordingCanvas canvas;
    TGraphLayout L = DrawGraph(canvas, data, StandardOptions(), Request(1));
    ASSERT_TRUE(L.Drawn);
    const auto polylines = canvas.Of("Polyline");
    ASSERT_EQ(polylines.size(), 1u);
    ASSERT_EQ(polylines[0].Points.size(), 1u);
    EXPECT_EQ(polylines[0].Points[0].X, L.Left + (L.Right - L.Left) / 2);

    // An image area without room: nothing to draw, and a copy is refused with the message.
    TGraphDrawRequest request = Request();
    request.ClientWidth = 0;
    request.Copy = true;
    L = DrawGraph(canvas, StandardData(), StandardOptions(), request);
    EXPECT_TRUE(canvas.Calls.empty());
    EXPECT_TRUE(L.OutputFailed);
    EXPECT_EQ(script.MessageTexts(),
              std::vector<std::string>{
                  "You need to load an image before you can copy it to the clipboard."});
    EXPECT_FALSE(script.ClipboardImage.has_value());

    // A tiny picture lays out with negative sizes and still draws without trouble.
    request = Request();
    request.ClientWidth = 3;
    request.ClientHeight = 2;
    L = DrawGraph(canvas, StandardData(), StandardOptions(), request);
    EXPECT_TRUE(L.Drawn);
    EXPECT_FALSE(canvas.Calls.empty());
}
