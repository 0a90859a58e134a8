// The drawing surface the graph renderer paints on: a raster image with a pen, a brush and a
// font, origin at the top-left corner, x to the right and y downward, all in whole pixels.
// The program draws on a Qt image; the tests record the calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/PlatformServices.h"

struct TRGBColor {
    int R = 0, G = 0, B = 0;
    bool operator==(const TRGBColor&) const = default;
};

constexpr TRGBColor ColorBlack{0, 0, 0};
constexpr TRGBColor ColorWhite{255, 255, 255};
constexpr TRGBColor ColorSilver{192, 192, 192};

// A font as the user chose it: a family name, a size in points and a colour. The default is
// the 24-pixel Arial of a layout made at 144 pixels per inch, that is 12 points.
struct TGraphFont {
    std::string Name = "Arial";
    int Size = 12;
    TRGBColor Color = ColorBlack;
    bool Bold = false;
    bool Italic = false;
    bool operator==(const TGraphFont&) const = default;
};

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

    // (x, y) is the top-left corner of the text.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual int TextWidth(const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) = 0;
};

// A canvas that holds a picture which can be handed out: as a bitmap for the clipboard or as a
// PNG file.
class IPicture : public ICanvas {
public:
    // False while the image has no pixels (never sized, or sized to nothing).
    virtual bool HasPicture() const = 0;
    virtual TImage ToImage() const = 0;
    // Writes the picture as PNG to path, replacing the file only once the new one is complete.
    // On failure returns false with a message naming the file and the reason in error; an
    // existing file is left as it was.
    virtual bool SavePng(const std::string& path, std::string& error) const = 0;
};
