// SPDX-License-Identifier: GPL-3.0-or-later
// The graph's canvas on a Qt raster image: whole-pixel drawing without antialiasing, text in
// the chosen font, and output as a bitmap or a PNG file. Every drawing call is also kept, so
// that the same drawing can be played again on Qt's SVG generator or PDF writer: vector files
// with their text as text, laid out with the image's font metrics.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

#include "graph/Canvas.h"

class QPainter;
class QIODevice;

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
    void SetClip(int left, int top, int right, int bottom) override;
    void ClearClip() override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;

    bool HasPicture() const override { return !image_.isNull(); }
    TImage ToImage() const override;
    bool SavePng(const std::string& path, std::string& error) const override;
    bool SavePicture(const std::string& path, TPictureFormat format,
                     std::string& error) const override;
    std::string ToSvg() const override;

    const QImage& Image() const { return image_; }

    // The Qt font for a graph font: its family, a pixel size of points at 96 dots per inch.
    static QFont ToQFont(const TGraphFont& font);

    // One drawing call with everything it needs, in picture pixels.
    struct TPaintCall {
        enum class TKind { Fill, Rectangle, Ellipse, Polygon, Polyline, Line, Text, Clip, NoClip };
        TKind Kind = TKind::Fill;
        QRect Box;         // Fill, Rectangle, Ellipse, Clip; Text: its background
        QPolygon Points;   // Polygon, Polyline, Line (two points)
        QColor Pen, Brush;
        int PenWidth = 1;
        bool Brushed = false;   // closed shapes filled, text on a background box
        QString Text;
        QFont Font;
        QPoint Baseline;   // Text: the start of its baseline
    };

private:
    // Paints one call on the image, inside the clip in force.
    void Paint(const TPaintCall& call);
    TPaintCall Shape(TPaintCall::TKind kind) const;
    // Plays the kept drawing on a vector device; false with the reason when it fails.
    bool WriteSvg(QIODevice& device) const;
    bool WritePdf(QIODevice& device) const;

    QImage image_;
    std::vector<TPaintCall> calls_;
    std::optional<QRect> clip_;
    TRGBColor pen_ = ColorBlack;
    int penWidth_ = 1;
    TRGBColor brush_ = ColorWhite;
    bool brushClear_ = false;
    TGraphFont font_;
    QFont qfont_ = ToQFont(TGraphFont{});
    QPoint at_;
};
