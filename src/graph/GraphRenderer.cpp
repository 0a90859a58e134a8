#include "graph/GraphRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/PlatformServices.h"
#include "stats/NumberFormat.h"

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

}  // namespace

TRGBColor PaletteColor(int index, bool grayscale) {
    static const TRGBColor colors[10] = {
        {0, 0, 255},   {255, 0, 0},   {0, 128, 0},     {255, 255, 0},   {0, 255, 0},
        {255, 0, 255}, {0, 255, 255}, {128, 128, 128}, {0, 0, 0},       {128, 0, 0}};
    if (index < 1 || index > 10) return ColorBlack;
    if (grayscale) {
        const int g = NearestInt((index - 1) * 255.0 / 10.0);
        return {g, g, g};
    }
    return colors[index - 1];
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
        styles.Color[k] = PaletteColor(options.Colors[k - 1], options.Grayscale);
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
    const double scaled = std::nearbyint(std::clamp(spacing * 100000.0, -1e15, 1e15));
    auto digits = static_cast<long long>(std::fabs(scaled));
    if (digits == 0) return 5;
    int zeros = 0;
    while (digits % 10 == 0) {
        digits /= 10;
        ++zeros;
    }
    return std::max(0, 5 - zeros);
}

std::string PngFileName(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::size_t dot = fileName.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return fileName.substr(0, dot) + ".png";
    return fileName + ".png";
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

TGraphLayout DrawGraph(IPicture& picture, const TGraphData& data, const TGraphOptions& options,
                       const TGraphDrawRequest& request) {
    TGraphLayout L;
    // Preparation.
    if (!data.Ready) return L;
    const TLineStyles styles = LoadLineStyles(options);
    const int t = std::max(1, options.LineThickness);
    const int g = t + 3;
    const int m = data.PositionCount;
    if (data.ColumnCount < 1 || m < 1) return L;
    bool errorBars = request.ErrorIndex >= 1;
    if (errorBars && data.ColumnCount % 2 != 0) {
        Platform().ShowMessage("Error bars require even number of lines.",
                               TMessageKind::Information);
        errorBars = false;
    }
    const int n = data.ColumnCount / 2;
    const int s = request.Copy ? 2 : 1;
    const int W = std::max(0, request.ClientWidth) * s;
    const int H = std::max(0, request.ClientHeight) * s;
    picture.SetSize(W, H);

    L.Drawn = true;
    L.ErrorBars = errorBars;
    L.Width = W;
    L.Height = H;
    L.Thickness = t;
    L.Gap = g;
    L.Positions = m;
    L.Lines = n;
    const double lo = options.RangeMin, hi = options.RangeMax, sp = options.TickSpacing;
    L.Lo = lo;
    L.Hi = hi;
    const int r = options.MarkerSize - t / 2;
    L.Radius = r;
    const int d = TickDecimals(sp);
    L.Decimals = d;
    TGraphFont font = options.GraphFont;
    font.Color = ColorBlack;   // all graph text is black
    picture.SetFont(font);

    // Layout.
    int hh = (picture.TextHeight("X") + 1) / 2;
    if (r + 1 > hh) hh = r + 1;
    hh = hh + 1;
    L.HalfRow = hh;
    const int top = 2 * hh + 15;
    int bottom = H - 6 - 4 * hh;
    int lw = 0, sw = 0;
    if (options.ShowLegend) {
        int tw = picture.TextWidth(data.LineName(1));
        for (int k = 2; k <= n; ++k) tw = std::max(tw, picture.TextWidth(data.LineName(k)));
        sw = std::max(6 * r, 12);
        lw = 3 * g + tw + sw;
    }
    L.LegendWidth = lw;
    L.SwatchLength = sw;
    const int yl = picture.TextWidth(FormatFixed(hi, d)) + g + 8;
    L.LabelWidth = yl;
    const int left = yl + 10 + 2 * hh;
    int right = W - r - 2 * g - lw;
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
    const double scale = lo < hi ? (bottom - top) / (hi - lo) : 1.0;
    L.Top = top;
    L.Bottom = bottom;
    L.Left = left;
    L.Right = right;
    L.Step = step;
    L.Scale = std::isfinite(scale) ? scale : 1.0;

    auto line = [&](int x1, int y1, int x2, int y2) {
        picture.MoveTo(x1, y1);
        picture.LineTo(x2, y2);
    };

    if (picture.HasPicture()) {
        // 1. Background.
        picture.SetPenColor(ColorBlack);
        picture.SetPenWidth(t);
        picture.SetBrushColor(ColorWhite);
        picture.SetBrushClear(false);
        picture.FillRect(0, 0, W, H);
        picture.SetBrushColor(ColorBlack);
        picture.SetBrushClear(true);

        // 2. Legend.
        if (lw > 0) {
            const int xL = right + 2 * g;
            picture.Rectangle(xL, 2 * hh - 1 - g, xL + lw, (n + 1) * 2 * hh + g);
            picture.SetBrushColor(ColorWhite);
            for (int k = 1; k <= n; ++k) {
                const int ty = 2 * k * hh;
                picture.SetBrushClear(true);
                picture.TextOut(xL + sw + 2 * t, ty, data.LineName(k));
                const int ym = ty + hh;
                picture.SetPenColor(styles.Color[k]);
                line(xL + t, ym, xL + sw + t, ym);
                if (r > 0) {
                    picture.SetBrushClear(false);
                    picture.SetBrushColor(styles.Fill[k] ? styles.Color[k] : ColorWhite);
                    DrawMarker(picture, styles.Shape[k], xL + sw / 2 + t, ym, r);
                    picture.SetBrushColor(ColorWhite);
                }
                picture.SetPenColor(ColorBlack);
            }
        }

        // 3. Frame, g pixels outside the plot area; later text gets white boxes.
        picture.SetPenColor(ColorBlack);
        picture.SetBrushClear(true);
        picture.Rectangle(left - g, top - g, right + g, bottom + g);
        picture.SetBrushColor(ColorWhite);
        picture.SetPenColor(ColorBlack);

        // 4. Vertical labels and horizontal grid lines. The first value above lo is found by
        // truncation toward zero and the next ones by repeated addition. A spacing that would
        // need more labels than fit any picture draws none.
        if (sp > 0 && std::isfinite(sp) && std::isfinite(lo) && std::isfinite(hi)) {
            const double first = sp * std::trunc((lo + sp) / sp);
            const double count = first <= hi ? std::floor((hi - first) / sp) + 2 : 1;
            if (count <= MaxTickLabels) {
                auto gridLine = [&](int y) {
                    picture.SetPenWidth(1);
                    picture.SetPenColor(ColorSilver);
                    line(left, y, right, y);
                    picture.SetPenWidth(t);
                };
                picture.TextOut(left - yl, bottom - hh, FormatFixed(lo, d));
                if (options.GridLines) gridLine(bottom);
                double v = first;
                for (int i = 0; v <= hi && i < MaxTickLabels; ++i) {
                    const int y = ClampCoordinate(static_cast<std::int64_t>(bottom) -
                                                  NearestInt((v - lo) * L.Scale));
                    if (options.GridLines) gridLine(y);
                    picture.TextOut(left - yl, y - hh, FormatFixed(v, d));
                    const double next = v + sp;
                    if (next == v) break;   // the spacing is lost against the value
                    v = next;
                }
            }
        }

        // 5. Vertical caption, written horizontally at the left edge.
        {
            const std::string& text = options.VerticalCaption;
            const int w = picture.TextWidth(text) / 2;
            picture.TextOut(5, top + (bottom - top) / 2 + w, text);
        }
        // 6. Caption, two points larger.
        {
            picture.SetFont(WithSize(font, font.Size + 2));
            const int w = picture.TextWidth(options.Caption) / 2;
            picture.TextOut(left + (right - left) / 2 - w, 4, options.Caption);
            picture.SetFont(font);
        }
        // 7. Horizontal caption.
        {
            const std::string& text = options.HorizontalCaption;
            const int w = picture.TextWidth(text) / 2;
            picture.TextOut(left + (right - left) / 2 - w, bottom + 2 * hh + g + 2, text);
        }

        // 8. Horizontal axis: a tick (and grid line) and a label per position.
        for (int p = 1; p <= m; ++p) {
            picture.SetPenColor(ColorBlack);
            const int x = L.PositionX(p);
            if (options.GridLines) {
                picture.SetPenColor(ColorSilver);
                picture.SetPenWidth(1);
                picture.MoveTo(x, top);
                picture.LineTo(x, bottom);
                picture.SetPenWidth(t);
                picture.SetPenColor(ColorBlack);
                picture.LineTo(x, bottom + 2 * g);
            } else {
                line(x, bottom, x, bottom + 2 * g);
            }
            const std::string& name = data.PositionName(p);
            const int w = picture.TextWidth(name) / 2;
            picture.TextOut(x - w, bottom + 2 * g + 4, name);
        }

        // 9. Lines. An inner point whose two neighbouring differences are equal lies on a
        // straight run and is left out; the compared differences are taken in the table's
        // 32-bit floats, so a run counts as straight only when it is exactly so there.
        for (int k = 1; k <= n; ++k) {
            picture.SetPenColor(styles.Color[k]);
            picture.SetBrushColor(styles.Color[k]);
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

        // 10. Error bars, mean ± error value, without end caps.
        if (errorBars) {
            for (int k = 1; k <= n; ++k) {
                picture.SetPenColor(styles.Color[k]);
                for (int p = 1; p <= m; ++p) {
                    const TCanvasPoint pt = L.PlotPoint(data, p, k);
                    const int e = NearestInt(static_cast<double>(data.Value(p, n + k)) * L.Scale);
                    line(pt.X, ClampCoordinate(static_cast<std::int64_t>(pt.Y) - e), pt.X,
                         ClampCoordinate(static_cast<std::int64_t>(pt.Y) + e));
                }
            }
        }

        // 11. Markers on top of lines and bars.
        if (r > 0) {
            for (int k = 1; k <= n; ++k) {
                for (int p = 1; p <= m; ++p) {
                    picture.SetBrushClear(false);
                    picture.SetPenColor(styles.Color[k]);
                    picture.SetBrushColor(styles.Fill[k] ? styles.Color[k] : ColorWhite);
                    const TCanvasPoint pt = L.PlotPoint(data, p, k);
                    DrawMarker(picture, styles.Shape[k], pt.X, pt.Y, r);
                    picture.SetBrushColor(ColorWhite);
                    picture.SetPenColor(ColorBlack);
                }
            }
        }
    }

    // 12. Output.
    if (request.Copy) {
        if (!picture.HasPicture()) {
            Platform().ShowMessage(
                "You need to load an image before you can copy it to the clipboard.",
                TMessageKind::Information);
            L.OutputFailed = true;
            return L;
        }
        Platform().SetClipboardImage(picture.ToImage());
        L.Copied = true;
    }
    if (!request.FileName.empty()) {
        const std::string path = PngFileName(request.FileName);
        std::string error;
        if (!picture.HasPicture()) {
            Platform().ShowMessage("The graph has no picture to save: its window has no room.",
                                   TMessageKind::Error);
            L.OutputFailed = true;
        } else if (!picture.SavePng(path, error)) {
            Platform().ShowMessage(error, TMessageKind::Error);   // names the file and the reason
            L.OutputFailed = true;
        } else {
            L.SavedAs = path;
        }
    }
    return L;
}
