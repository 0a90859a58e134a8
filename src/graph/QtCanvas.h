// The graph's canvas on a Qt raster image: whole-pixel drawing without antialiasing, text in
// the chosen font, and output as a bitmap or a PNG file.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>

#include "graph/Canvas.h"

class QPainter;

class TQtCanvas : public IPicture {
public:
    void SetSize(int width, int height) override;
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }

    void SetPenColor(TRGBColor color) override { pen_ = color; }
    void SetPenWidth(int width) override { penWidth_ = width; }
    void SetBrushColor(TRGBColor color) override {
        brush_ = color;
        brushClear_ = false;
    }
    void SetBrushClear(bool clear) override { brushClear_ = clear; }
    void SetFont(const TGraphFont& font) override;
    TGraphFont Font() const override { return font_; }

    void FillRect(int left, int top, int right, int bottom) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Polygon(const std::vector<TCanvasPoint>& points) override;
    void Polyline(const std::vector<TCanvasPoint>& points) override;
    void MoveTo(int x, int y) override { at_ = QPoint(x, y); }
    void LineTo(int x, int y) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;

    bool HasPicture() const override { return !image_.isNull(); }
    TImage ToImage() const override;
    bool SavePng(const std::string& path, std::string& error) const override;

    const QImage& Image() const { return image_; }

    // The Qt font for a graph font: its family, a pixel size of points at 96 dots per inch.
    static QFont ToQFont(const TGraphFont& font);

private:
    // Prepares a painter on the image with the current pen and, for closed shapes, the brush.
    void Begin(QPainter& painter, bool withBrush) const;

    QImage image_;
    TRGBColor pen_ = ColorBlack;
    int penWidth_ = 1;
    TRGBColor brush_ = ColorWhite;
    bool brushClear_ = false;
    TGraphFont font_;
    QFont qfont_ = ToQFont(TGraphFont{});
    QPoint at_;
};
