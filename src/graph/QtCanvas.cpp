/*
 * Implements the graph canvas on a Qt RGB32 image. SetSize makes a white image, and each drawing
 * call then opens its own QPainter on it, takes the pen and brush from the stored state through
 * Begin, and draws one shape. Any call made before SetSize, or after a size below one pixel, draws
 * nothing. Shapes take their boxes by edges, and text is placed by its top-left corner in the font
 * given to SetFont. The finished image leaves as ARGB pixel rows through ToImage, or as PNG bytes
 * through SavePng.
 */
#include "graph/QtCanvas.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "files/TextFileIO.h"

namespace {

QColor ToQColor(TRGBColor color) { return QColor(color.R, color.G, color.B); }

QPolygon ToQPolygon(const std::vector<TCanvasPoint>& points) {
    QPolygon polygon;
    polygon.reserve(static_cast<int>(points.size()));
    for (const TCanvasPoint& p : points) polygon << QPoint(p.X, p.Y);
    return polygon;
}

// Boxes are given by their edges, the right and bottom ones just outside the shape.
QRect OutlineBox(int left, int top, int right, int bottom) {
    // A QRect built from two corners includes both of them, so the far corners step back one
    // pixel. Edges 10, 10, 20, 20 give a box from 10 to 19, ten pixels wide, which is the same
    // area FillRect covers.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

QFont TQtCanvas::ToQFont(const TGraphFont& font) {
    QFont qfont(QString::fromStdString(font.Name));
    // Points become pixels at 96 per 72, so a 10-point font is 13.33 pixels, rounded to 13. A size
    // that rounds below 1 still gives 1 pixel.
    qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(font.Size * 96.0 / 72.0))));
    qfont.setBold(font.Bold);
    qfont.setItalic(font.Italic);
    return qfont;
}

void TQtCanvas::SetSize(int width, int height) {
    // A side below 1 leaves a null image, which every drawing call and both outputs treat as no
    // picture.
    if (width < 1 || height < 1) {
        image_ = QImage();
        return;
    }
    image_ = QImage(width, height, QImage::Format_RGB32);
    // If the image cannot be allocated it stays null and the fill is skipped. Otherwise every
    // pixel starts white.
    if (!image_.isNull()) image_.fill(Qt::white);
}

void TQtCanvas::SetFont(const TGraphFont& font) {
    font_ = font;
    qfont_ = ToQFont(font);
}

void TQtCanvas::Begin(QPainter& painter, bool withBrush) const {
    // With antialiasing off, lines fall on whole pixels. A pen width below 1 is drawn as 1.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QPen pen(ToQColor(pen_));
    pen.setWidth(std::max(1, penWidth_));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    // Only closed shapes are filled. Polyline and LineTo pass false, so a line never fills the
    // area it bounds.
    if (withBrush && !brushClear_)
        painter.setBrush(ToQColor(brush_));
    else
        painter.setBrush(Qt::NoBrush);
}

void TQtCanvas::FillRect(int left, int top, int right, int bottom) {
    // A clear brush makes FillRect draw nothing. The rectangle is right - left by bottom - top
    // pixels, so the right and bottom edges themselves stay unpainted.
    if (image_.isNull() || brushClear_) return;
    QPainter painter(&image_);
    painter.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(brush_));
}

void TQtCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (image_.isNull()) return;
    QPainter painter(&image_);
    Begin(painter, true);
    painter.drawRect(OutlineBox(left, top, right, bottom));
}

void TQtCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (image_.isNull()) return;
    QPainter painter(&image_);
    Begin(painter, true);
    painter.drawEllipse(OutlineBox(left, top, right, bottom));
}

void TQtCanvas::Polygon(const std::vector<TCanvasPoint>& points) {
    if (image_.isNull() || points.empty()) return;
    QPainter painter(&image_);
    Begin(painter, true);
    painter.drawPolygon(ToQPolygon(points));
}

void TQtCanvas::Polyline(const std::vector<TCanvasPoint>& points) {
    if (image_.isNull() || points.empty()) return;
    QPainter painter(&image_);
    Begin(painter, false);
    // A single point makes no segment, so it is drawn as one dot with the pen.
    if (points.size() == 1)
        painter.drawPoint(QPoint(points[0].X, points[0].Y));
    else
        painter.drawPolyline(ToQPolygon(points));
}

void TQtCanvas::LineTo(int x, int y) {
    const QPoint to(x, y);
    if (!image_.isNull()) {
        QPainter painter(&image_);
        Begin(painter, false);
        painter.drawLine(at_, to);
    }
    // The position moves to the end point even when there is no image, so the next LineTo starts
    // from here.
    at_ = to;
}

void TQtCanvas::TextOut(int x, int y, const std::string& text) {
    if (image_.isNull() || text.empty()) return;
    const QString qtext = QString::fromStdString(text);
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(qfont_);
    const QFontMetrics metrics(qfont_);
    // A solid brush puts the text on a box of its colour.
    if (!brushClear_)
        painter.fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()),
                         ToQColor(brush_));
    // Text takes the font's colour, not the pen's.
    painter.setPen(ToQColor(font_.Color));
    // y is the top of the text. The baseline sits one ascent below it, and the background box
    // spans the text's advance by the font's height.
    painter.drawText(QPoint(x, y + metrics.ascent()), qtext);
}

int TQtCanvas::TextWidth(const std::string& text) {
    return QFontMetrics(qfont_).horizontalAdvance(QString::fromStdString(text));
}

// The height depends only on the font, so every text gets the same height.
int TQtCanvas::TextHeight(const std::string& /*text*/) { return QFontMetrics(qfont_).height(); }

TImage TQtCanvas::ToImage() const {
    TImage out;
    if (image_.isNull()) return out;
    // After the conversion each pixel is four bytes, so each row is copied from its scan line as
    // Width * 4 bytes.
    const QImage argb = image_.convertToFormat(QImage::Format_ARGB32);
    out.Width = argb.width();
    out.Height = argb.height();
    out.Pixels.resize(static_cast<std::size_t>(out.Width) * out.Height);
    for (int y = 0; y < out.Height; ++y)
        std::memcpy(out.Pixels.data() + static_cast<std::size_t>(y) * out.Width,
                    argb.constScanLine(y), static_cast<std::size_t>(out.Width) * 4);
    return out;
}

bool TQtCanvas::SavePng(const std::string& path, std::string& error) const {
    if (image_.isNull()) {
        error = "Unable to save the file " + path + ": the picture is empty.";
        return false;
    }
    // The PNG is encoded in memory first, so the file is written only once encoding has succeeded.
    QByteArray png;
    {
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image_.save(&buffer, "PNG")) {
            error = "Unable to save the file " + path + ": the PNG image could not be made.";
            return false;
        }
    }
    // The same replace-on-success writer as the data files: the old picture stays whole when
    // the new one cannot be written completely.
    return WriteTextFileReplacing(path, std::string_view(png.constData(), png.size()), error);
}
