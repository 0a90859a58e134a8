// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface the graph renderer paints on: a picture with a pen, a brush and a font,
// origin at the top-left corner, x to the right and y downward, all in whole pixels. The
// program draws on a Qt image that also keeps the drawing for vector output (SVG, PDF); the
// tests record the calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph/GraphFont.h"
#include "graph/Image.h"

struct TCanvasPoint {
    int X = 0, Y = 0;
    bool operator==(const TCanvasPoint&) const = default;
};

class ICanvas {
public:
    virtual ~ICanvas() = default;

    // Resizes the picture; its content is undefined until painted.
    virtual void SetSize(int width, int height) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    virtual void SetPenColor(TRGBColor color) = 0;
    virtual void SetPenWidth(int width) = 0;
    // Setting the brush colour makes the brush solid.
    virtual void SetBrushColor(TRGBColor color) = 0;
    // Solid brushes fill closed shapes and give text a background box; a clear brush does neither.
    virtual void SetBrushClear(bool clear) = 0;
    virtual void SetFont(const TGraphFont& font) = 0;
    virtual TGraphFont Font() const = 0;

    // Boxes are left, top, right, bottom.
    virtual void FillRect(int left, int top, int right, int bottom) = 0;
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    virtual void Polygon(const std::vector<TCanvasPoint>& points) = 0;
    virtual void Polyline(const std::vector<TCanvasPoint>& points) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;

    // Drawing after SetClip stays inside the box (left, top, right, bottom); ClearClip lifts the
    // limit. Surfaces that cannot clip draw everything.
    virtual void SetClip(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {}
    virtual void ClearClip() {}

    // (x, y) is the top-left corner of the text.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual int TextWidth(const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) = 0;
};

// The file formats a picture can be written in: a bitmap, or the same drawing as vectors with
// its text kept as text.
enum class TPictureFormat { Png, Svg, Pdf };

// A canvas that holds a picture which can be handed out: as a bitmap or SVG for the clipboard,
// or as a PNG, SVG or PDF file.
class IPicture : public ICanvas {
public:
    // False while the image has no pixels (never sized, or sized to nothing).
    virtual bool HasPicture() const = 0;
    virtual TImage ToImage() const = 0;
    // Writes the picture as PNG to path, replacing the file only once the new one is complete.
    // On failure returns false with a message naming the file and the reason in error; an
    // existing file is left as it was.
    virtual bool SavePng(const std::string& path, std::string& error) const = 0;
    // Writes the picture in the given format, with the same promises as SavePng. Surfaces that
    // keep only pixels write PNG alone.
    virtual bool SavePicture(const std::string& path, TPictureFormat format,
                             std::string& error) const {
        if (format == TPictureFormat::Png) return SavePng(path, error);
        error = "Unable to save the file " + path + ": this picture has no vector form.";
        return false;
    }
    // The drawing as an SVG document; empty when there is none.
    virtual std::string ToSvg() const { return {}; }
};
