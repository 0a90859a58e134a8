// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the graph table as a framed line graph with vertical labels, grid lines, captions,
// position labels, error bars, markers and a legend, then optionally hands the picture to the
// clipboard or writes it as a PNG, SVG or PDF file. The layout keeps every text clear of the
// others and of the plot frame at any picture size.
#pragma once

#include <string>
#include <vector>

#include "graph/Canvas.h"
#include "graph/GraphData.h"
#include "stats/NumberFormat.h"

// Line k (from 1) is drawn with marker Shape[k], filled in its colour when Fill[k], in Color[k].
struct TLineStyles {
    static constexpr int Capacity = 2000;
    std::vector<int> Shape;   // index 0 unused
    std::vector<bool> Fill;
    std::vector<TRGBColor> Color;
};

// Palette index 1..10 to its colour, or to its grey level when grayscale; black otherwise.
TRGBColor PaletteColor(int index, bool grayscale);
// The colour line k (1..8) is drawn in: its palette colour, or its own colour (Colors 0), in
// grey of the same lightness when grayscale.
TRGBColor LineColor(const TGraphOptions& options, int k);
// A colour's palette index, 0 when it is not one of the ten.
int PaletteIndexOf(TRGBColor color);
TLineStyles LoadLineStyles(const TGraphOptions& options);
// Marker of shape 1..8 centred on (x, y) with radius r, outlined by the current pen and (shapes
// 1 to 5) filled by the current brush. Other shapes draw nothing.
void DrawMarker(ICanvas& canvas, int shape, int x, int y, int r);
// The values of the labels of a value axis, lowest first: lo, then from the first multiple of
// the spacing above lo up to hi. None when there is no spacing, the range is not finite, or
// more labels than fit any picture.
std::vector<double> TickValues(double lo, double hi, double spacing);
// Decimals of the vertical labels for a tick spacing.
int TickDecimals(double spacing);
// The path a picture is saved under: the extension replaced by ".png", or ".png" appended.
std::string PngFileName(const std::string& fileName);
// The same for any format: the extension replaced by ".png", ".svg" or ".pdf".
std::string PictureFileName(const std::string& fileName, TPictureFormat format);
// The format a file name asks for by its extension, in any case: ".svg" SVG, ".pdf" PDF, any
// other (or none) PNG.
TPictureFormat PictureFormatOf(const std::string& fileName);

// What the graph window contributes to a draw.
struct TGraphDrawRequest {
    int ClientWidth = 0;   // size of the image area
    int ClientHeight = 0;
    int ErrorIndex = 0;     // error bars when 1 or more
    std::string FileName;   // save when not empty, in Format under its extension
    TPictureFormat Format = TPictureFormat::Png;
    // The data file the graph is drawn from, when there is one: a save never replaces it.
    std::string DataFile;
    // Put a double-size picture on the clipboard, as a bitmap and as SVG: text, line widths,
    // markers and margins all twice their size.
    bool Copy = false;
};

// The geometry of the last draw, and what became of it.
struct TGraphLayout {
    bool Drawn = false;   // false when the table was not ready or empty
    bool ErrorBars = false;
    int Width = 0, Height = 0;   // picture size
    int Thickness = 0, Gap = 0, Radius = 0, HalfRow = 0;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int LegendWidth = 0, SwatchLength = 0, LabelWidth = 0;
    int LegendColumns = 0, LegendShown = 0;   // the legend's columns and the lines it names
    int LabelStride = 1;                      // every how many positions a name is written
    int Pixel = 1;                            // 2 for the double-size copy
    int Step = 0, Decimals = 0, Positions = 0, Lines = 0;
    double Lo = 0, Hi = 0, Scale = 1;
    bool CopyReady = false;      // a copy was asked for and there is a picture to copy
    bool Copied = false;         // the caller put the picture on the clipboard
    std::string SavedAs;         // the file written, empty when none
    bool OutputFailed = false;   // a copy or save was asked for and did not happen
    // What the draw and the output have to tell the user, in order; the caller shows them.
    TMessages Messages;

    // Horizontal pixel of position p.
    int PositionX(int p) const;
    // Pixel of table value (p, k).
    TCanvasPoint PlotPoint(const TGraphData& data, int p, int k) const;
};

// The vertical labels are written in format.
TGraphLayout DrawGraph(IPicture& picture, const TGraphData& data, const TGraphOptions& options,
                       const TGraphDrawRequest& request, const TLocaleFormat& format);

// The step after a draw that drew (L.Drawn), taken by the caller: for request.Copy, whether
// there is a picture to copy (L.CopyReady; a window without room has none, and the message
// "You need to load an image before you can copy it to the clipboard." goes to L.Messages) —
// the caller then puts picture.ToImage() and picture.ToSvg() on the clipboard and sets
// L.Copied; for a file name, the picture written in request.Format under its extension
// (L.SavedAs) or the reason in L.Messages. L.OutputFailed when either cannot happen.
void OutputGraphPicture(IPicture& picture, const TGraphDrawRequest& request, TGraphLayout& L);
