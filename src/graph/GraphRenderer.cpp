#include "graph/GraphRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

TGraphLayout DrawGraph(IPicture& picture, const TGraphData& data, const TGraphOptions& options,
                       const TGraphDrawRequest& request) {
    TGraphLayout L;
    // Preparation.
    if (!data.Ready) return L;
    const TLineStyles styles = LoadLineStyles(options);
    const int m = data.PositionCount;
    if (data.ColumnCount < 1 || m < 1) return L;
    bool errorBars = request.ErrorIndex >= 1;
    if (errorBars && data.ColumnCount % 2 != 0) {
        L.Messages.push_back({"Error bars require even number of lines.", TMessageKind::Information});
        errorBars = false;
    }
    const int n = data.ColumnCount / 2;
    // The copy is the same graph at twice the size: every length below, the font, the line
    // widths and the markers are multiplied by s.
    const int s = request.Copy ? 2 : 1;
    const int W = std::max(0, request.ClientWidth) * s;
    const int H = std::max(0, request.ClientHeight) * s;
    picture.SetSize(W, H);

    const int t0 = std::max(1, options.LineThickness);
    const int t = t0 * s;
    const int g = (t0 + 3) * s;
    const int r = (options.MarkerSize - t0 / 2) * s;
    L.Drawn = true;
    L.ErrorBars = errorBars;
    L.Width = W;
    L.Height = H;
    L.Thickness = t;
    L.Gap = g;
    L.Positions = m;
    L.Lines = n;
    L.Pixel = s;
    const double lo = options.RangeMin, hi = options.RangeMax, sp = options.TickSpacing;
    L.Lo = lo;
    L.Hi = hi;
    L.Radius = r;
    const int d = TickDecimals(sp);
    L.Decimals = d;
    TGraphFont font = options.GraphFont;
    font.Color = ColorBlack;   // all graph text is black
    font.Size *= s;
    const TGraphFont captionFont = WithSize(font, font.Size + 2 * s);

    // Layout. Texts are kept apart by construction: the caption above the frame, the vertical
    // caption left of the widest vertical label, the position names and the horizontal caption
    // in two bands below the frame, the legend right of it and above the position names.
    picture.SetFont(captionFont);
    const int captionWidth = picture.TextWidth(options.Caption);
    const int captionBottom = 4 * s + picture.TextHeight(options.Caption);
    picture.SetFont(font);
    const int th = picture.TextHeight("X");
    int hh = (th + 1) / 2;
    if (r + s > hh) hh = r + s;
    hh = hh + s;
    L.HalfRow = hh;
    const int top = std::max(2 * hh + 15 * s, captionBottom + g + t / 2 + s);
    // Position names start below the frame and below the lowest vertical label; the horizontal
    // caption below them.
    const int namesOffset = std::max(2 * g + 4 * s, th - hh + s);
    const int captionOffset = std::max(2 * hh + g + 2 * s, namesOffset + th + s);
    int bottom = std::min(H - 6 * s - 4 * hh, H - 2 * s - th - captionOffset);

    const std::vector<double> ticks = TickValues(lo, hi, sp);
    int labelWidth = picture.TextWidth(FormatFixed(hi, d));
    for (double v : ticks) labelWidth = std::max(labelWidth, picture.TextWidth(FormatFixed(v, d)));
    const int yl = labelWidth + g + std::max(8 * s, t / 2 + 2 * s);
    L.LabelWidth = yl;
    const int verticalWidth =
        options.VerticalCaption.empty() ? 0 : picture.TextWidth(options.VerticalCaption);
    int left = yl + 10 * s + 2 * hh;
    if (verticalWidth > 0) left = std::max(left, 5 * s + verticalWidth + hh + yl);

    // Legend: a heading with the line factor's name, then one row per line, in as many columns
    // as the height beside the plot needs, at most half the picture wide. Lines that do not
    // fit are counted in a last row ("+12").
    int lw = 0, sw = 0, columns = 0, perColumn = 0, shown = 0, colStep = 0, legendRows = 0;
    const int rowsTop = top + s;
    const bool heading = !data.LineFactorName.empty();
    std::string more;
    if (options.ShowLegend) {
        int tw = 0;
        for (int k = 1; k <= n; ++k) tw = std::max(tw, picture.TextWidth(data.LineName(k)));
        sw = std::max(6 * r, 12 * s);
        const int column = 3 * g + tw + sw;
        colStep = column - g;
        perColumn = std::max(1, (bottom - rowsTop) / (2 * hh) - (heading ? 1 : 0));
        columns = (n + perColumn - 1) / perColumn;
        const int maxColumns = column < W / 2 ? 1 + (W / 2 - column) / colStep : 1;
        shown = n;
        if (columns > maxColumns) {
            columns = maxColumns;
            shown = columns * perColumn - 1;
            more = "+" + std::to_string(n - shown);
            tw = std::max(tw, picture.TextWidth(more));
        }
        lw = column + (columns - 1) * colStep;
        if (heading) lw = std::max(lw, 2 * t + picture.TextWidth(data.LineFactorName) + g);
        legendRows = std::min(n, perColumn) + (heading ? 1 : 0);
    }
    L.LegendWidth = lw;
    L.SwatchLength = sw;
    L.LegendColumns = columns;
    L.LegendShown = shown;
    // The legend keeps a margin of g from the picture's right edge.
    int right = W - r - 2 * g - lw - (lw > 0 ? g : 0);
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
    // Position names far apart enough not to touch: every stride-th one is written.
    int nameWidth = 0;
    for (int p = 1; p <= m; ++p)
        nameWidth = std::max(nameWidth, picture.TextWidth(data.PositionName(p)));
    int stride = 1;
    if (m > 1) stride = step > 0 ? std::max(1, (nameWidth + g + step - 1) / step) : m;
    L.LabelStride = stride;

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
            picture.Rectangle(xL, top - g, xL + lw, rowsTop + legendRows * 2 * hh + g);
            picture.SetBrushColor(ColorWhite);
            picture.SetBrushClear(true);
            if (heading) picture.TextOut(xL + 2 * t, rowsTop, data.LineFactorName);
            const int first = heading ? 1 : 0;
            for (int k = 1; k <= shown; ++k) {
                const int x = xL + (k - 1) / perColumn * colStep;
                const int ty = rowsTop + (first + (k - 1) % perColumn) * 2 * hh;
                picture.SetBrushClear(true);
                picture.TextOut(x + sw + 2 * t, ty, data.LineName(k));
                const int ym = ty + hh;
                picture.SetPenColor(styles.Color[k]);
                line(x + t, ym, x + sw + t, ym);
                if (r > 0) {
                    picture.SetBrushClear(false);
                    picture.SetBrushColor(styles.Fill[k] ? styles.Color[k] : ColorWhite);
                    DrawMarker(picture, styles.Shape[k], x + sw / 2 + t, ym, r);
                    picture.SetBrushColor(ColorWhite);
                }
                picture.SetPenColor(ColorBlack);
            }
            if (!more.empty()) {
                const int x = xL + (columns - 1) * colStep;
                const int ty = rowsTop + (first + perColumn - 1) * 2 * hh;
                picture.SetBrushClear(true);
                picture.TextOut(x + sw + 2 * t, ty, more);
            }
        }

        // 3. Frame, g pixels outside the plot area; later text gets white boxes.
        picture.SetPenColor(ColorBlack);
        picture.SetBrushClear(true);
        picture.Rectangle(left - g, top - g, right + g, bottom + g);
        picture.SetBrushColor(ColorWhite);
        picture.SetPenColor(ColorBlack);

        // 4. Horizontal grid lines at every tick value and the vertical labels, bottom up, each
        // written when it clears the one below.
        {
            int freeAbove = 1 << 30;   // the top of the last label written
            for (const double v : ticks) {
                const int y = ClampCoordinate(static_cast<std::int64_t>(bottom) -
                                              NearestInt((v - lo) * L.Scale));
                if (options.GridLines) {
                    picture.SetPenWidth(s);
                    picture.SetPenColor(ColorSilver);
                    line(left, y, right, y);
                    picture.SetPenWidth(t);
                    picture.SetPenColor(ColorBlack);
                }
                if (y - hh + th <= freeAbove) {
                    picture.TextOut(left - yl, y - hh, FormatFixed(v, d));
                    freeAbove = y - hh;
                }
            }
        }

        // 5. Vertical caption, written horizontally between the left edge and the labels,
        // never lower than the lowest label.
        {
            const std::string& text = options.VerticalCaption;
            const int y = std::min(top + (bottom - top) / 2 + verticalWidth / 2, bottom - hh);
            picture.TextOut(5 * s, y, text);
        }
        // 6. Caption, two points larger, centred over the plot but not left of the frame.
        {
            picture.SetFont(captionFont);
            int x = left + (right - left) / 2 - captionWidth / 2;
            x = std::max(std::min(x, right + g - captionWidth), left - g);
            picture.TextOut(x, 4 * s, options.Caption);
            picture.SetFont(font);
        }
        // 7. Horizontal caption.
        {
            const std::string& text = options.HorizontalCaption;
            const int w = picture.TextWidth(text) / 2;
            picture.TextOut(left + (right - left) / 2 - w, bottom + captionOffset, text);
        }

        // 8. Horizontal axis: a tick (and grid line) per position, a name per stride.
        for (int p = 1; p <= m; ++p) {
            picture.SetPenColor(ColorBlack);
            const int x = L.PositionX(p);
            if (options.GridLines) {
                picture.SetPenColor(ColorSilver);
                picture.SetPenWidth(s);
                picture.MoveTo(x, top);
                picture.LineTo(x, bottom);
                picture.SetPenWidth(t);
                picture.SetPenColor(ColorBlack);
                picture.LineTo(x, bottom + 2 * g);
            } else {
                line(x, bottom, x, bottom + 2 * g);
            }
            if ((p - 1) % stride != 0) continue;
            const std::string& name = data.PositionName(p);
            const int w = picture.TextWidth(name) / 2;
            picture.TextOut(x - w, bottom + namesOffset, name);
        }

        // Lines, bars and markers stay inside the frame: a value outside the range is cut at
        // the frame's inner edge.
        const int inset = t / 2 + 1;
        picture.SetClip(left - g + inset, top - g + inset, right + g - inset, bottom + g - inset);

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

        // 10. Error bars, mean ± error value, with caps as wide as the markers.
        if (errorBars) {
            const int cap = std::max(r, t);
            for (int k = 1; k <= n; ++k) {
                picture.SetPenColor(styles.Color[k]);
                for (int p = 1; p <= m; ++p) {
                    const TCanvasPoint pt = L.PlotPoint(data, p, k);
                    const int e = NearestInt(static_cast<double>(data.Value(p, n + k)) * L.Scale);
                    const int y1 = ClampCoordinate(static_cast<std::int64_t>(pt.Y) - e);
                    const int y2 = ClampCoordinate(static_cast<std::int64_t>(pt.Y) + e);
                    line(pt.X, y1, pt.X, y2);
                    if (e != 0) {
                        line(pt.X - cap, y1, pt.X + cap, y1);
                        line(pt.X - cap, y2, pt.X + cap, y2);
                    }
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
        picture.ClearClip();
    }
    return L;
}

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
        if (!picture.HasPicture()) {
            L.Messages.push_back({"The graph has no picture to save: its window has no room.",
                                  TMessageKind::Error});
            L.OutputFailed = true;
        } else if (!picture.SavePicture(path, request.Format, error)) {
            L.Messages.push_back({error, TMessageKind::Error});   // names the file and the reason
            L.OutputFailed = true;
        } else {
            L.SavedAs = path;
        }
    }
}
