// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/QQPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graph/GraphData.h"
#include "stats/NumberFormat.h"
#include "stats/ShapiroWilk.h"

const char* const QQCaption = "Normal Q-Q plot of the residuals";
const char* const QQHorizontalCaption = "Theoretical quantiles";
const char* const QQVerticalCaption = "Sample quantiles";

namespace {

constexpr double CoordinateLimit = 1e9;

int Pixel(double x) {
    if (std::isnan(x)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(x, -CoordinateLimit, CoordinateLimit)));
}

// Quantile type 7 of sorted values (R's default): linear between the order statistics.
double SortedQuantile(const std::vector<double>& sorted, double p) {
    const double h = (static_cast<double>(sorted.size()) - 1) * p;
    const std::size_t lo = static_cast<std::size_t>(std::floor(h));
    const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (h - static_cast<double>(lo)) * (sorted[hi] - sorted[lo]);
}

// A value axis: its drawn range, tick spacing and labels.
struct TAxis {
    double Lo = 0, Hi = 1, Spacing = 0;
    int Decimals = 0;
    std::vector<double> Ticks;
};

// The range of lo..hi, with a twentieth of its width added on either side so that no point
// sits on the frame, rounded out to the ticks as the means graph rounds its own; a range
// without width is widened by one on either side. A range that would get fewer than four
// steps gets a spacing a half or a fifth as large, rounded out to that.
TAxis AxisFor(double lo, double hi) {
    const double margin = hi > lo ? (hi - lo) / 20 : 1;
    lo -= margin;
    hi += margin;
    TAxis axis;
    RoundedRange(lo, hi, axis.Lo, axis.Hi, axis.Spacing);
    const double steps = axis.Spacing > 0 ? (hi - lo) / axis.Spacing : 0;
    if (steps > 0 && steps < 4) {
        axis.Spacing /= steps < 2 ? 5 : 2;
        axis.Lo = std::floor(lo / axis.Spacing) * axis.Spacing;
        axis.Hi = std::ceil(hi / axis.Spacing) * axis.Spacing;
    }
    axis.Decimals = TickDecimals(axis.Spacing);
    axis.Ticks = TickValues(axis.Lo, axis.Hi, axis.Spacing);
    return axis;
}

void Line(ICanvas& canvas, int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

}   // namespace

TQQPlotData MakeQQPlotData(std::vector<double> values) {
    values.erase(std::remove_if(values.begin(), values.end(),
                                [](double v) { return !std::isfinite(v); }),
                 values.end());
    TQQPlotData data;
    if (values.empty()) return data;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double a = n <= 10 ? 3.0 / 8.0 : 0.5;
    data.Theoretical.reserve(n);
    for (std::size_t i = 1; i <= n; ++i)
        data.Theoretical.push_back(
            NormalQuantile((static_cast<double>(i) - a) / (static_cast<double>(n) + 1 - 2 * a)));
    const double y1 = SortedQuantile(values, 0.25), y3 = SortedQuantile(values, 0.75);
    const double x1 = NormalQuantile(0.25), x3 = NormalQuantile(0.75);
    data.Slope = (y3 - y1) / (x3 - x1);
    data.Intercept = y1 - data.Slope * x1;
    data.Sample = std::move(values);
    return data;
}

TGraphLayout DrawQQPlot(IPicture& picture, const TQQPlotData& data, const TGraphOptions& options,
                        const TGraphDrawRequest& request, const TLocaleFormat& format) {
    TGraphLayout L;
    if (data.Empty()) return L;
    const int s = request.Copy ? 2 : 1;
    const int t0 = std::max(1, options.LineThickness);
    const int t = t0 * s, g = (t0 + 3) * s;
    L.Drawn = true;
    L.Pixel = s;
    L.Thickness = t;
    L.Gap = g;
    L.Width = std::max(0, request.ClientWidth) * s;
    L.Height = std::max(0, request.ClientHeight) * s;
    // The points are the plot: they keep a visible size when the graph's markers are off.
    L.Radius = std::max(options.MarkerSize - t0 / 2, 2) * s;
    L.Positions = static_cast<int>(data.Sample.size());
    picture.SetSize(L.Width, L.Height);

    TGraphFont font = options.GraphFont;
    font.Color = ColorBlack;
    font.Size *= s;
    TGraphFont captionFont = font;
    captionFont.Size += 2 * s;

    const TAxis xAxis = AxisFor(data.Theoretical.front(), data.Theoretical.back());
    const TAxis yAxis = AxisFor(data.Sample.front(), data.Sample.back());

    // Rows: the caption at the top; below the frame the horizontal labels, then the caption.
    picture.SetFont(captionFont);
    const int captionWidth = picture.TextWidth(QQCaption);
    const int captionBottom = 4 * s + picture.TextHeight(QQCaption);
    picture.SetFont(font);
    const int th = picture.TextHeight("X");
    const int hh = std::max((th + 1) / 2, L.Radius + s) + s;
    L.HalfRow = hh;
    L.Top = std::max(2 * hh + 15 * s, captionBottom + g + t / 2 + s);
    const int labelsOffset = 2 * g + 4 * s;
    const int captionOffset = labelsOffset + th + s;
    L.Bottom = std::min(L.Height - 6 * s - 4 * hh, L.Height - 2 * s - th - captionOffset);

    // Columns: the vertical caption, the vertical labels, the frame.
    int labelWidth = 0;
    for (double v : yAxis.Ticks)
        labelWidth =
            std::max(labelWidth, picture.TextWidth(FormatFixed(v, yAxis.Decimals, format)));
    L.LabelWidth = labelWidth + g + std::max(8 * s, t / 2 + 2 * s);
    const int verticalWidth = picture.TextWidth(QQVerticalCaption);
    L.Left = std::max(L.LabelWidth + 10 * s + 2 * hh, 5 * s + verticalWidth + hh + L.LabelWidth);
    // The last horizontal label may stand half its width right of the frame.
    const int lastLabel =
        xAxis.Ticks.empty()
            ? 0
            : picture.TextWidth(FormatFixed(xAxis.Ticks.back(), xAxis.Decimals, format));
    L.Right = L.Width - std::max(L.Radius + 2 * g, lastLabel / 2 + g);
    if (options.Square) {
        if (L.Right - L.Left > L.Bottom - L.Top)
            L.Right = L.Left + (L.Bottom - L.Top);
        else
            L.Bottom = L.Top + (L.Right - L.Left);
    }
    L.Lo = yAxis.Lo;
    L.Hi = yAxis.Hi;
    L.Decimals = yAxis.Decimals;
    L.Scale = (L.Bottom - L.Top) / (yAxis.Hi - yAxis.Lo);
    const double xScale = (L.Right - L.Left) / (xAxis.Hi - xAxis.Lo);
    const auto X = [&](double x) { return L.Left + Pixel((x - xAxis.Lo) * xScale); };
    const auto Y = [&](double y) { return L.Bottom - Pixel((y - yAxis.Lo) * L.Scale); };
    if (!picture.HasPicture()) return L;

    // Background and frame.
    picture.SetPenColor(ColorBlack);
    picture.SetPenWidth(t);
    picture.SetBrushColor(ColorWhite);
    picture.SetBrushClear(false);
    picture.FillRect(0, 0, L.Width, L.Height);
    picture.SetBrushClear(true);
    picture.Rectangle(L.Left - g, L.Top - g, L.Right + g, L.Bottom + g);
    picture.SetBrushColor(ColorWhite);

    // Vertical labels with their grid lines, bottom up, each written when it clears the last.
    int freeAbove = 1 << 30;
    for (double v : yAxis.Ticks) {
        const int y = Y(v);
        if (options.GridLines) {
            picture.SetPenWidth(s);
            picture.SetPenColor(ColorSilver);
            Line(picture, L.Left, y, L.Right, y);
            picture.SetPenWidth(t);
            picture.SetPenColor(ColorBlack);
        }
        if (y - hh + th <= freeAbove) {
            picture.TextOut(L.Left - L.LabelWidth, y - hh, FormatFixed(v, yAxis.Decimals, format));
            freeAbove = y - hh;
        }
    }
    // Horizontal labels with their ticks and grid lines, left to right, each written when it
    // clears the last.
    int freeFrom = -(1 << 30);
    for (double v : xAxis.Ticks) {
        const int x = X(v);
        if (options.GridLines) {
            picture.SetPenWidth(s);
            picture.SetPenColor(ColorSilver);
            Line(picture, x, L.Top, x, L.Bottom);
            picture.SetPenWidth(t);
            picture.SetPenColor(ColorBlack);
        }
        Line(picture, x, L.Bottom + g, x, L.Bottom + 2 * g);
        const std::string text = FormatFixed(v, xAxis.Decimals, format);
        const int w = picture.TextWidth(text);
        if (x - w / 2 >= freeFrom) {
            picture.TextOut(x - w / 2, L.Bottom + labelsOffset, text);
            freeFrom = x - w / 2 + w + g;
        }
    }
    // Captions.
    picture.TextOut(5 * s,
                    std::min(L.Top + (L.Bottom - L.Top) / 2 + verticalWidth / 2, L.Bottom - hh),
                    QQVerticalCaption);
    picture.TextOut(L.Left + (L.Right - L.Left) / 2 - picture.TextWidth(QQHorizontalCaption) / 2,
                    L.Bottom + captionOffset, QQHorizontalCaption);
    picture.SetFont(captionFont);
    const int cx = std::max(L.Left + (L.Right - L.Left) / 2 - captionWidth / 2, L.Left - g);
    picture.TextOut(cx, 4 * s, QQCaption);
    picture.SetFont(font);

    // The line and the points stay inside the frame.
    const int inset = t / 2 + 1;
    picture.SetClip(L.Left - g + inset, L.Top - g + inset, L.Right + g - inset,
                    L.Bottom + g - inset);
    // The reference line, cut to the plot area here as well: not every surface clips.
    double x0 = xAxis.Lo, x1 = xAxis.Hi;
    if (data.Slope != 0) {
        const double xa = (yAxis.Lo - data.Intercept) / data.Slope;
        const double xb = (yAxis.Hi - data.Intercept) / data.Slope;
        x0 = std::max(x0, std::min(xa, xb));
        x1 = std::min(x1, std::max(xa, xb));
    }
    if (std::isfinite(data.Slope) && std::isfinite(data.Intercept) && x0 < x1) {
        picture.SetPenColor(PaletteColor(options.Colors[1], options.Grayscale));
        Line(picture, X(x0), Y(data.Intercept + data.Slope * x0), X(x1),
             Y(data.Intercept + data.Slope * x1));
    }
    const TRGBColor color = PaletteColor(options.Colors[0], options.Grayscale);
    picture.SetPenColor(color);
    picture.SetBrushClear(false);
    picture.SetBrushColor(options.Fills[0] ? color : ColorWhite);
    for (std::size_t i = 0; i < data.Sample.size(); ++i)
        DrawMarker(picture, options.Shapes[0], X(data.Theoretical[i]), Y(data.Sample[i]), L.Radius);
    picture.ClearClip();
    picture.SetBrushColor(ColorWhite);
    picture.SetPenColor(ColorBlack);
    return L;
}
