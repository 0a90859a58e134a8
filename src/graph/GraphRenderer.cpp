// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/GraphRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "files/TextFileIO.h"
#include "stats/NumberFormat.h"
#include "stats/Utf8.h"

namespace {

// Pixel coordinates far outside any picture are held at this distance, so that integer
// geometry never overflows whatever the range and values are.
constexpr double CoordinateLimit = 1e9;

// Nearest integer, ties to even; not-a-number gives 0.
int NearestInt(double x) {
    if (std::isnan(x)) return 0;
    x = std::clamp(x, -CoordinateLimit, CoordinateLimit);
    return static_cast<int>(std::nearbyint(x));
}

int ClampCoordinate(std::int64_t v) {
    const auto limit = static_cast<std::int64_t>(CoordinateLimit);
    return static_cast<int>(std::clamp(v, -limit, limit));
}

// Vertical labels beyond this count are not drawn at all.
constexpr int MaxTickLabels = 200;

TGraphFont WithSize(TGraphFont font, int size) {
    font.Size = size;
    return font;
}

std::string Lowercase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The extension of a file name with its dot, empty when it has none.
std::string Extension(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::size_t dot = fileName.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return fileName.substr(dot);
    return {};
}

}   // namespace

// The values of the vertical labels, bottom first: lo, then from the first multiple of the
// spacing above lo (found by truncation toward zero) by repeated addition up to hi. None when
// there is no spacing, the range is not finite, or more labels than fit any picture.
std::vector<double> TickValues(double lo, double hi, double sp) {
    std::vector<double> values;
    if (!(sp > 0 && std::isfinite(sp) && std::isfinite(lo) && std::isfinite(hi))) return values;
    const double first = sp * std::trunc((lo + sp) / sp);
    const double count = first <= hi ? std::floor((hi - first) / sp) + 2 : 1;
    if (count > MaxTickLabels) return values;
    values.push_back(lo);
    double v = first;
    for (int i = 0; v <= hi && i < MaxTickLabels; ++i) {
        values.push_back(v);
        const double next = v + sp;
        if (next == v) break;   // the spacing is lost against the value
        v = next;
    }
    return values;
}

TRGBColor PaletteColor(int index, bool grayscale) {
    static const TRGBColor colors[10] = {{0, 0, 255}, {255, 0, 0},   {0, 128, 0},   {255, 255, 0},
                                         {0, 255, 0}, {255, 0, 255}, {0, 255, 255}, {128, 128, 128},
                                         {0, 0, 0},   {128, 0, 0}};
    if (index < 1 || index > 10) return ColorBlack;
    if (grayscale) {
        const int g = NearestInt((index - 1) * 255.0 / 10.0);
        return {g, g, g};
    }
    return colors[index - 1];
}

TRGBColor LineColor(const TGraphOptions& options, int k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    if (options.Colors[i] != 0) return PaletteColor(options.Colors[i], options.Grayscale);
    const TRGBColor own = options.OwnColors[i];
    if (!options.Grayscale) return own;
    const int g = std::clamp(NearestInt(0.299 * own.R + 0.587 * own.G + 0.114 * own.B), 0, 255);
    return {g, g, g};
}

int PaletteIndexOf(TRGBColor color) {
    for (int index = 1; index <= 10; ++index)
        if (PaletteColor(index, false) == color) return index;
    return 0;
}

TLineStyles LoadLineStyles(const TGraphOptions& options) {
    TLineStyles styles;
    const std::size_t size = TLineStyles::Capacity + 1;
    styles.Shape.resize(size);
    styles.Fill.assign(size, false);
    styles.Color.assign(size, ColorBlack);
    for (std::size_t k = 0; k < size; ++k) styles.Shape[k] = static_cast<int>(k % 8) + 1;
    for (std::size_t k = 1; k <= 8; ++k) {
        styles.Shape[k] = options.Shapes[k - 1];
        styles.Fill[k] = options.Fills[k - 1];
        styles.Color[k] = LineColor(options, static_cast<int>(k));
    }
    return styles;
}

void DrawMarker(ICanvas& canvas, int shape, int x, int y, int r) {
    auto line = [&](int x1, int y1, int x2, int y2) {
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    switch (shape) {
        case 1: canvas.Ellipse(x - r, y - r, x + r, y + r); break;
        case 2: canvas.Rectangle(x - r, y - r, x + r, y + r); break;
        case 3: canvas.Polygon({{x, y - r}, {x - r, y}, {x, y + r}, {x + r, y}}); break;
        case 4: canvas.Polygon({{x, y - r}, {x - r, y + r}, {x + r, y + r}}); break;
        case 5: canvas.Polygon({{x, y + r}, {x - r, y - r}, {x + r, y - r}}); break;
        case 6:
            line(x - r, y - r, x + r, y + r);
            line(x + r, y - r, x - r, y + r);
            break;
        case 7:
            line(x, y - r, x, y + r);
            line(x + r, y, x - r, y);
            break;
        case 8:
            line(x - r, y - r, x + r, y + r);
            line(x + r, y - r, x - r, y + r);
            line(x, y - r, x, y + r);
            line(x + r, y, x - r, y);
            break;
        default: break;
    }
}

int TickDecimals(double spacing) {
    if (!std::isfinite(spacing) || spacing == std::trunc(spacing)) return 0;
    // Up to five decimals, or two past the first significant digit of a smaller spacing, so
    // that 0.0001 and 0.000002 get labels of their own.
    const int leading = static_cast<int>(-std::floor(std::log10(std::fabs(spacing))));
    const int most = std::clamp(leading + 2, 5, 15);
    const double scaled = std::nearbyint(std::clamp(spacing * std::pow(10.0, most), -1e15, 1e15));
    auto digits = static_cast<long long>(std::fabs(scaled));
    if (digits == 0) return most;
    int zeros = 0;
    while (digits % 10 == 0) {
        digits /= 10;
        ++zeros;
    }
    return std::max(0, most - zeros);
}

std::string PngFileName(const std::string& fileName) {
    return PictureFileName(fileName, TPictureFormat::Png);
}

std::string PictureFileName(const std::string& fileName, TPictureFormat format) {
    const char* extension = format == TPictureFormat::Svg   ? ".svg"
                            : format == TPictureFormat::Pdf ? ".pdf"
                                                            : ".png";
    return fileName.substr(0, fileName.size() - Extension(fileName).size()) + extension;
}

TPictureFormat PictureFormatOf(const std::string& fileName) {
    const std::string extension = Lowercase(Extension(fileName));
    if (extension == ".svg") return TPictureFormat::Svg;
    if (extension == ".pdf") return TPictureFormat::Pdf;
    return TPictureFormat::Png;
}

int TGraphLayout::PositionX(int p) const {
    // A single position has no spacing to go by; it stands in the middle of the plot.
    if (Positions == 1) return Left + (Right - Left) / 2;
    return ClampCoordinate(static_cast<std::int64_t>(Left) +
                           static_cast<std::int64_t>(p - 1) * Step);
}

TCanvasPoint TGraphLayout::PlotPoint(const TGraphData& data, int p, int k) const {
    const int dy = NearestInt((static_cast<double>(data.Value(p, k)) - Lo) * Scale);
    return {PositionX(p), ClampCoordinate(static_cast<std::int64_t>(Bottom) - dy)};
}

namespace {

// What the drawing steps share beyond the geometry handed back in TGraphLayout.
struct TDrawPlan {
    TLineStyles Styles;
    TGraphFont Font;              // all graph text, black, at the picture's scale
    TGraphFont CaptionFont;       // two points larger
    std::vector<double> Ticks;    // values of the vertical labels, bottom first
    TLocaleFormat NumberFormat;   // of the vertical labels
    int TextHeight = 0;
    int CaptionWidth = 0;
    int VerticalWidth = 0;   // of the vertical caption, 0 when there is none
    int NamesOffset = 0;     // position names below the frame's bottom
    int CaptionOffset = 0;   // horizontal caption below the frame's bottom
    // The legend's rows: the top of the first, the rows per column and the columns' distance.
    int RowsTop = 0, PerColumn = 0, ColumnStep = 0, LegendRows = 0;
    bool Heading = false;   // the line factor's name heads the legend
    std::string More;       // "+12" for the lines the legend has no room for
    // The legend's texts as drawn: the heading, then one per line shown, each cut short with
    // "…" where the whole text would leave the plot less than half the picture's width.
    std::string HeadingText;
    std::vector<std::string> LineTexts;
};

void DrawLine(ICanvas& canvas, int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// The sizes every length follows: the picture, line thickness, gap and marker radius, all
// multiplied by the pixel size (2 for the double-size copy), and the fonts.
void SetSizes(TGraphLayout& L, TDrawPlan& plan, const TGraphData& data,
              const TGraphOptions& options, const TGraphDrawRequest& request, bool errorBars) {
    const int s = request.Copy ? 2 : 1;
    const int t0 = std::max(1, options.LineThickness);
    L.Drawn = true;
    L.ErrorBars = errorBars;
    L.Width = std::max(0, request.ClientWidth) * s;
    L.Height = std::max(0, request.ClientHeight) * s;
    L.Thickness = t0 * s;
    L.Gap = (t0 + 3) * s;
    L.Positions = data.PositionCount;
    L.Lines = data.ColumnCount / 2;
    L.Pixel = s;
    L.Lo = options.RangeMin;
    L.Hi = options.RangeMax;
    L.Radius = (options.MarkerSize - t0 / 2) * s;
    L.Decimals = TickDecimals(options.TickSpacing);
    plan.Font = options.GraphFont;
    plan.Font.Color = ColorBlack;   // all graph text is black
    plan.Font.Size *= s;
    plan.CaptionFont = WithSize(plan.Font, plan.Font.Size + 2 * s);
}

// The caption's band at the top, the half row height, and the bands of the position names
// and the horizontal caption below the frame.
void LayoutRows(IPicture& picture, TGraphLayout& L, TDrawPlan& plan, const TGraphOptions& options) {
    const int s = L.Pixel, g = L.Gap, t = L.Thickness, r = L.Radius, H = L.Height;
    picture.SetFont(plan.CaptionFont);
    plan.CaptionWidth = picture.TextWidth(options.Caption);
    const int captionBottom = 4 * s + picture.TextHeight(options.Caption);
    picture.SetFont(plan.Font);
    const int th = picture.TextHeight("X");
    plan.TextHeight = th;
    int hh = (th + 1) / 2;
    if (r + s > hh) hh = r + s;
    hh = hh + s;
    L.HalfRow = hh;
    L.Top = std::max(2 * hh + 15 * s, captionBottom + g + t / 2 + s);
    // Position names start below the frame and below the lowest vertical label; the horizontal
    // caption below them.
    plan.NamesOffset = std::max(2 * g + 4 * s, th - hh + s);
    plan.CaptionOffset = std::max(2 * hh + g + 2 * s, plan.NamesOffset + th + s);
    L.Bottom = std::min(H - 6 * s - 4 * hh, H - 2 * s - th - plan.CaptionOffset);
}

// The vertical labels' values and width, and the frame's left edge right of them and of the
// vertical caption.
void LayoutVerticalLabels(IPicture& picture, TGraphLayout& L, TDrawPlan& plan,
                          const TGraphOptions& options) {
    const int s = L.Pixel, g = L.Gap, t = L.Thickness, hh = L.HalfRow, d = L.Decimals;
    plan.Ticks = TickValues(L.Lo, L.Hi, options.TickSpacing);
    int labelWidth = picture.TextWidth(FormatFixed(L.Hi, d, plan.NumberFormat));
    for (double v : plan.Ticks)
        labelWidth = std::max(labelWidth, picture.TextWidth(FormatFixed(v, d, plan.NumberFormat)));
    const int yl = labelWidth + g + std::max(8 * s, t / 2 + 2 * s);
    L.LabelWidth = yl;
    plan.VerticalWidth =
        options.VerticalCaption.empty() ? 0 : picture.TextWidth(options.VerticalCaption);
    L.Left = yl + 10 * s + 2 * hh;
    if (plan.VerticalWidth > 0) L.Left = std::max(L.Left, 5 * s + plan.VerticalWidth + hh + yl);
}

// text as it fits into width: whole, or cut after its last whole character that leaves room
// for "…" (nothing but "…" when not even one character fits).
std::string ElideText(IPicture& picture, const std::string& text, int width) {
    if (picture.TextWidth(text) <= width) return text;
    static const std::string ellipsis = "\u2026";
    // Character boundaries, so that a cut never splits a multi-byte character.
    std::vector<std::size_t> ends;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t n = Utf8SequenceLength(text, pos, TUtf8Rule::LeadAndContinuations);
        pos += n > 0 ? n : 1;
        ends.push_back(pos);
    }
    // The longest prefix that fits, found by bisection over the boundaries.
    std::size_t lo = 0, hi = ends.size();   // prefixes of ends[0..lo) fit; ends[hi..) do not
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (picture.TextWidth(text.substr(0, ends[mid - 1]) + ellipsis) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return (lo > 0 ? text.substr(0, ends[lo - 1]) : std::string()) + ellipsis;
}

// Legend: a heading with the line factor's name, then one row per line, in as many columns
// as the height beside the plot needs, at most half the picture wide. Lines that do not
// fit are counted in a last row ("+12"). Texts too long for half the picture are cut short.
void LayoutLegend(IPicture& picture, TGraphLayout& L, TDrawPlan& plan, const TGraphData& data,
                  const TGraphOptions& options) {
    const int s = L.Pixel, g = L.Gap, r = L.Radius, hh = L.HalfRow, n = L.Lines, W = L.Width;
    int lw = 0, sw = 0, columns = 0, perColumn = 0, shown = 0, colStep = 0, legendRows = 0;
    plan.RowsTop = L.Top + s;
    plan.Heading = !data.LineFactorName.empty();
    plan.HeadingText = data.LineFactorName;
    plan.LineTexts.clear();
    if (options.ShowLegend) {
        sw = std::max(6 * r, 12 * s);
        // The widest text a one-column legend of half the picture's width holds.
        const int room = std::max(0, W / 2 - 3 * g - sw);
        int tw = 0;
        for (int k = 1; k <= n; ++k) {
            plan.LineTexts.push_back(ElideText(picture, data.LineName(k), room));
            tw = std::max(tw, picture.TextWidth(plan.LineTexts.back()));
        }
        const int column = 3 * g + tw + sw;
        colStep = column - g;
        perColumn = std::max(1, (L.Bottom - plan.RowsTop) / (2 * hh) - (plan.Heading ? 1 : 0));
        columns = (n + perColumn - 1) / perColumn;
        const int maxColumns = column < W / 2 ? 1 + (W / 2 - column) / colStep : 1;
        shown = n;
        if (columns > maxColumns) {
            columns = maxColumns;
            shown = columns * perColumn - 1;
            plan.More = "+" + std::to_string(n - shown);
            tw = std::max(tw, picture.TextWidth(plan.More));
        }
        lw = column + (columns - 1) * colStep;
        if (plan.Heading) {
            plan.HeadingText =
                ElideText(picture, data.LineFactorName, std::max(0, W / 2 - 2 * L.Thickness - g));
            lw = std::max(lw, 2 * L.Thickness + picture.TextWidth(plan.HeadingText) + g);
        }
        legendRows = std::min(n, perColumn) + (plan.Heading ? 1 : 0);
    }
    L.LegendWidth = lw;
    L.SwatchLength = sw;
    L.LegendColumns = columns;
    L.LegendShown = shown;
    plan.PerColumn = perColumn;
    plan.ColumnStep = colStep;
    plan.LegendRows = legendRows;
}

// The plot area's right edge (left of the legend), squared when asked for, the positions'
// spacing and the vertical scale.
void LayoutPlotArea(TGraphLayout& L, const TGraphOptions& options) {
    const int g = L.Gap, lw = L.LegendWidth, m = L.Positions;
    // The legend keeps a margin of g from the picture's right edge.
    int right = L.Width - L.Radius - 2 * g - lw - (lw > 0 ? g : 0);
    const int left = L.Left, top = L.Top;
    int bottom = L.Bottom;
    if (options.Square) {
        if (right - left > bottom - top)
            right = left + (bottom - top);
        else
            bottom = top + (right - left);
    }
    int step = 0;
    if (m > 1) {
        step = (right - left) / (m - 1);
        right = left + step * (m - 1);
    }
    const double scale = L.Lo < L.Hi ? (bottom - top) / (L.Hi - L.Lo) : 1.0;
    L.Bottom = bottom;
    L.Right = right;
    L.Step = step;
    L.Scale = std::isfinite(scale) ? scale : 1.0;
}

// Position names far apart enough not to touch: every stride-th one is written.
void ChooseLabelStride(IPicture& picture, TGraphLayout& L, const TGraphData& data) {
    const int m = L.Positions;
    int nameWidth = 0;
    for (int p = 1; p <= m; ++p)
        nameWidth = std::max(nameWidth, picture.TextWidth(data.PositionName(p)));
    int stride = 1;
    if (m > 1) stride = L.Step > 0 ? std::max(1, (nameWidth + L.Gap + L.Step - 1) / L.Step) : m;
    L.LabelStride = stride;
}

// 1. Background.
void DrawBackground(IPicture& picture, const TGraphLayout& L) {
    picture.SetPenColor(ColorBlack);
    picture.SetPenWidth(L.Thickness);
    picture.SetBrushColor(ColorWhite);
    picture.SetBrushClear(false);
    picture.FillRect(0, 0, L.Width, L.Height);
    picture.SetBrushColor(ColorBlack);
    picture.SetBrushClear(true);
}

// 2. Legend.
void DrawLegend(IPicture& picture, const TGraphLayout& L, const TDrawPlan& plan,
                const TGraphData& data) {
    const int g = L.Gap, t = L.Thickness, r = L.Radius, hh = L.HalfRow, sw = L.SwatchLength;
    const TLineStyles& styles = plan.Styles;
    const int xL = L.Right + 2 * g;
    picture.Rectangle(xL, L.Top - g, xL + L.LegendWidth,
                      plan.RowsTop + plan.LegendRows * 2 * hh + g);
    picture.SetBrushColor(ColorWhite);
    picture.SetBrushClear(true);
    if (plan.Heading) picture.TextOut(xL + 2 * t, plan.RowsTop, plan.HeadingText);
    const int first = plan.Heading ? 1 : 0;
    for (int k = 1; k <= L.LegendShown; ++k) {
        const int x = xL + (k - 1) / plan.PerColumn * plan.ColumnStep;
        const int ty = plan.RowsTop + (first + (k - 1) % plan.PerColumn) * 2 * hh;
        picture.SetBrushClear(true);
        picture.TextOut(x + sw + 2 * t, ty, plan.LineTexts[k - 1]);
        const int ym = ty + hh;
        picture.SetPenColor(styles.Color[k]);
        DrawLine(picture, x + t, ym, x + sw + t, ym);
        if (r > 0) {
            picture.SetBrushClear(false);
            picture.SetBrushColor(styles.Fill[k] ? styles.Color[k] : ColorWhite);
            DrawMarker(picture, styles.Shape[k], x + sw / 2 + t, ym, r);
            picture.SetBrushColor(ColorWhite);
        }
        picture.SetPenColor(ColorBlack);
    }
    if (!plan.More.empty()) {
        const int x = xL + (L.LegendColumns - 1) * plan.ColumnStep;
        const int ty = plan.RowsTop + (first + plan.PerColumn - 1) * 2 * hh;
        picture.SetBrushClear(true);
        picture.TextOut(x + sw + 2 * t, ty, plan.More);
    }
}

// 3. Frame, g pixels outside the plot area; later text gets white boxes.
void DrawFrame(IPicture& picture, const TGraphLayout& L) {
    const int g = L.Gap;
    picture.SetPenColor(ColorBlack);
    picture.SetBrushClear(true);
    picture.Rectangle(L.Left - g, L.Top - g, L.Right + g, L.Bottom + g);
    picture.SetBrushColor(ColorWhite);
    picture.SetPenColor(ColorBlack);
}

// 4. Horizontal grid lines at every tick value and the vertical labels, bottom up, each
// written when it clears the one below.
void DrawVerticalLabels(IPicture& picture, const TGraphLayout& L, const TDrawPlan& plan,
                        const TGraphOptions& options) {
    const int hh = L.HalfRow;
    int freeAbove = 1 << 30;   // the top of the last label written
    for (const double v : plan.Ticks) {
        const int y =
            ClampCoordinate(static_cast<std::int64_t>(L.Bottom) - NearestInt((v - L.Lo) * L.Scale));
        if (options.GridLines) {
            picture.SetPenWidth(L.Pixel);
            picture.SetPenColor(ColorSilver);
            DrawLine(picture, L.Left, y, L.Right, y);
            picture.SetPenWidth(L.Thickness);
            picture.SetPenColor(ColorBlack);
        }
        if (y - hh + plan.TextHeight <= freeAbove) {
            picture.TextOut(L.Left - L.LabelWidth, y - hh,
                            FormatFixed(v, L.Decimals, plan.NumberFormat));
            freeAbove = y - hh;
        }
    }
}

// 5. Vertical caption, written horizontally between the left edge and the labels, never
// lower than the lowest label.
void DrawVerticalCaption(IPicture& picture, const TGraphLayout& L, const TDrawPlan& plan,
                         const TGraphOptions& options) {
    const int y =
        std::min(L.Top + (L.Bottom - L.Top) / 2 + plan.VerticalWidth / 2, L.Bottom - L.HalfRow);
    picture.TextOut(5 * L.Pixel, y, options.VerticalCaption);
}

// 6. Caption, two points larger, centred over the plot but not left of the frame.
void DrawCaption(IPicture& picture, const TGraphLayout& L, const TDrawPlan& plan,
                 const TGraphOptions& options) {
    picture.SetFont(plan.CaptionFont);
    int x = L.Left + (L.Right - L.Left) / 2 - plan.CaptionWidth / 2;
    x = std::max(std::min(x, L.Right + L.Gap - plan.CaptionWidth), L.Left - L.Gap);
    picture.TextOut(x, 4 * L.Pixel, options.Caption);
    picture.SetFont(plan.Font);
}

// 7. Horizontal caption.
void DrawHorizontalCaption(IPicture& picture, const TGraphLayout& L, const TDrawPlan& plan,
                           const TGraphOptions& options) {
    const std::string& text = options.HorizontalCaption;
    const int w = picture.TextWidth(text) / 2;
    picture.TextOut(L.Left + (L.Right - L.Left) / 2 - w, L.Bottom + plan.CaptionOffset, text);
}

// 8. Horizontal axis: a tick (and grid line) per position, a name per stride.
void DrawHorizontalAxis(IPicture& picture, const TGraphLayout& L, const TDrawPlan& plan,
                        const TGraphData& data, const TGraphOptions& options) {
    const int g = L.Gap;
    for (int p = 1; p <= L.Positions; ++p) {
        picture.SetPenColor(ColorBlack);
        const int x = L.PositionX(p);
        if (options.GridLines) {
            picture.SetPenColor(ColorSilver);
            picture.SetPenWidth(L.Pixel);
            picture.MoveTo(x, L.Top);
            picture.LineTo(x, L.Bottom);
            picture.SetPenWidth(L.Thickness);
            picture.SetPenColor(ColorBlack);
            picture.LineTo(x, L.Bottom + 2 * g);
        } else {
            DrawLine(picture, x, L.Bottom, x, L.Bottom + 2 * g);
        }
        if ((p - 1) % L.LabelStride != 0) continue;
        const std::string& name = data.PositionName(p);
        const int w = picture.TextWidth(name) / 2;
        picture.TextOut(x - w, L.Bottom + plan.NamesOffset, name);
    }
}

// 9. Lines. An inner point whose two neighbouring differences are equal lies on a straight
// run and is left out; the compared differences are taken in the table's 32-bit floats, so a
// run counts as straight only when it is exactly so there.
void DrawLines(IPicture& picture, const TGraphLayout& L, const TDrawPlan& plan,
               const TGraphData& data) {
    const int m = L.Positions;
    for (int k = 1; k <= L.Lines; ++k) {
        picture.SetPenColor(plan.Styles.Color[k]);
        picture.SetBrushColor(plan.Styles.Color[k]);
        std::vector<TCanvasPoint> points;
        points.reserve(static_cast<std::size_t>(m));
        for (int p = 1; p <= m; ++p) {
            if (p > 1 && p < m) {
                const float before = data.Value(p, k) - data.Value(p - 1, k);
                const float after = data.Value(p + 1, k) - data.Value(p, k);
                if (before == after) continue;
            }
            points.push_back(L.PlotPoint(data, p, k));
        }
        picture.Polyline(points);
    }
}

// 10. Error bars, mean ± error value, with caps as wide as the markers.
void DrawErrorBars(IPicture& picture, const TGraphLayout& L, const TDrawPlan& plan,
                   const TGraphData& data) {
    const int n = L.Lines;
    const int cap = std::max(L.Radius, L.Thickness);
    for (int k = 1; k <= n; ++k) {
        picture.SetPenColor(plan.Styles.Color[k]);
        for (int p = 1; p <= L.Positions; ++p) {
            const TCanvasPoint pt = L.PlotPoint(data, p, k);
            const int e = NearestInt(static_cast<double>(data.Value(p, n + k)) * L.Scale);
            const int y1 = ClampCoordinate(static_cast<std::int64_t>(pt.Y) - e);
            const int y2 = ClampCoordinate(static_cast<std::int64_t>(pt.Y) + e);
            DrawLine(picture, pt.X, y1, pt.X, y2);
            if (e != 0) {
                DrawLine(picture, pt.X - cap, y1, pt.X + cap, y1);
                DrawLine(picture, pt.X - cap, y2, pt.X + cap, y2);
            }
        }
    }
}

// 11. Markers on top of lines and bars.
void DrawMarkers(IPicture& picture, const TGraphLayout& L, const TDrawPlan& plan,
                 const TGraphData& data) {
    const TLineStyles& styles = plan.Styles;
    for (int k = 1; k <= L.Lines; ++k) {
        for (int p = 1; p <= L.Positions; ++p) {
            picture.SetBrushClear(false);
            picture.SetPenColor(styles.Color[k]);
            picture.SetBrushColor(styles.Fill[k] ? styles.Color[k] : ColorWhite);
            const TCanvasPoint pt = L.PlotPoint(data, p, k);
            DrawMarker(picture, styles.Shape[k], pt.X, pt.Y, L.Radius);
            picture.SetBrushColor(ColorWhite);
            picture.SetPenColor(ColorBlack);
        }
    }
}

// Steps 1 to 11: the whole picture.
void DrawPicture(IPicture& picture, const TGraphLayout& L, const TDrawPlan& plan,
                 const TGraphData& data, const TGraphOptions& options) {
    DrawBackground(picture, L);
    if (L.LegendWidth > 0) DrawLegend(picture, L, plan, data);
    DrawFrame(picture, L);
    DrawVerticalLabels(picture, L, plan, options);
    DrawVerticalCaption(picture, L, plan, options);
    DrawCaption(picture, L, plan, options);
    DrawHorizontalCaption(picture, L, plan, options);
    DrawHorizontalAxis(picture, L, plan, data, options);

    // Lines, bars and markers stay inside the frame: a value outside the range is cut at
    // the frame's inner edge.
    const int g = L.Gap;
    const int inset = L.Thickness / 2 + 1;
    picture.SetClip(L.Left - g + inset, L.Top - g + inset, L.Right + g - inset,
                    L.Bottom + g - inset);
    DrawLines(picture, L, plan, data);
    if (L.ErrorBars) DrawErrorBars(picture, L, plan, data);
    if (L.Radius > 0) DrawMarkers(picture, L, plan, data);
    picture.ClearClip();
}

}   // namespace

TGraphLayout DrawGraph(IPicture& picture, const TGraphData& data, const TGraphOptions& options,
                       const TGraphDrawRequest& request, const TLocaleFormat& format) {
    TGraphLayout L;
    // Preparation.
    if (!data.Ready) return L;
    TDrawPlan plan;
    plan.NumberFormat = format;
    plan.Styles = LoadLineStyles(options);
    if (data.ColumnCount < 1 || data.PositionCount < 1) return L;
    bool errorBars = request.ErrorIndex >= 1;
    if (errorBars && data.ColumnCount % 2 != 0) {
        L.Messages.push_back(
            {"Error bars require even number of lines.", TMessageKind::Information});
        errorBars = false;
    }
    // The copy is the same graph at twice the size: every length, the font, the line widths
    // and the markers are multiplied by the pixel size.
    SetSizes(L, plan, data, options, request, errorBars);
    picture.SetSize(L.Width, L.Height);

    // Layout. Texts are kept apart by construction: the caption above the frame, the vertical
    // caption left of the widest vertical label, the position names and the horizontal caption
    // in two bands below the frame, the legend right of it and above the position names.
    LayoutRows(picture, L, plan, options);
    LayoutVerticalLabels(picture, L, plan, options);
    LayoutLegend(picture, L, plan, data, options);
    LayoutPlotArea(L, options);
    ChooseLabelStride(picture, L, data);

    if (picture.HasPicture()) DrawPicture(picture, L, plan, data, options);
    return L;
}

// 12. Output, the caller's step after the drawing.
void OutputGraphPicture(IPicture& picture, const TGraphDrawRequest& request, TGraphLayout& L) {
    if (!L.Drawn) return;
    if (request.Copy) {
        if (!picture.HasPicture()) {
            L.Messages.push_back(
                {"You need to load an image before you can copy it to the clipboard.",
                 TMessageKind::Information});
            L.OutputFailed = true;
            return;
        }
        L.CopyReady = true;
    }
    if (!request.FileName.empty()) {
        const std::string path = PictureFileName(request.FileName, request.Format);
        std::string error;
        std::string refusal = SameFileRefusal(path, request.DataFile);
        if (!refusal.empty()) {
            refusal[0] = 'T';   // "the output file" opens the sentence
            L.Messages.push_back(
                {refusal + " Save the graph under another name.", TMessageKind::Error});
            L.OutputFailed = true;
        } else if (!picture.HasPicture()) {
            L.Messages.push_back(
                {"The graph has no picture to save: its window has no room.", TMessageKind::Error});
            L.OutputFailed = true;
        } else if (!picture.SavePicture(path, request.Format, error)) {
            L.Messages.push_back({error, TMessageKind::Error});   // names the file and the reason
            L.OutputFailed = true;
        } else {
            L.SavedAs = path;
        }
    }
}
