// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtCanvas.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QSvgGenerator>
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
    // A QRect built from two corner points includes both of them, so the right and bottom edges,
    // which lie just outside the shape, are pulled in by one. For example, edges 10 and 20 give a
    // box from x 10 to 19, 10 pixels wide.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The vector files are laid out in the image's pixels: 96 of them to the inch.
constexpr int PixelsPerInch = 96;

using TKind = TQtCanvas::TPaintCall::TKind;

// Paints one call; the clip calls are the caller's business.
void PaintCall(QPainter& painter, const TQtCanvas::TPaintCall& call) {
    // Fill and Text return before the pen set-up below. A Text call paints its background box with
    // the brush only when Brushed is set.
    switch (call.Kind) {
        case TKind::Fill: painter.fillRect(call.Box, call.Brush); return;
        case TKind::Text:
            if (call.Brushed) painter.fillRect(call.Box, call.Brush);
            painter.setFont(call.Font);
            painter.setPen(call.Pen);
            painter.drawText(call.Baseline, call.Text);
            return;
        case TKind::Clip:
        case TKind::NoClip: return;
        default: break;
    }
    QPen pen(call.Pen);
    // A width of zero or less is drawn as one pixel. Round caps and joins are used for every
    // outlined shape.
    pen.setWidth(std::max(1, call.PenWidth));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    if (call.Brushed)
        painter.setBrush(call.Brush);
    else
        painter.setBrush(Qt::NoBrush);
    switch (call.Kind) {
        case TKind::Rectangle: painter.drawRect(call.Box); break;
        case TKind::Ellipse: painter.drawEllipse(call.Box); break;
        case TKind::Polygon: painter.drawPolygon(call.Points); break;
        case TKind::Polyline:
            // A one-point polyline is drawn as a point so that it still leaves a dot.
            if (call.Points.size() == 1)
                painter.drawPoint(call.Points[0]);
            else
                painter.drawPolyline(call.Points);
            break;
        // Line calls always carry two points, which LineTo supplies.
        case TKind::Line: painter.drawLine(call.Points[0], call.Points[1]); break;
        default: break;
    }
}

// Plays calls on a painter that stays open for the whole drawing.
void PlayCalls(QPainter& painter, const std::vector<TQtCanvas::TPaintCall>& calls) {
    // Clip calls change the painter's state in the order they were kept. A shape played after a
    // Clip call is therefore cut just as it was on the image.
    for (const auto& call : calls) {
        if (call.Kind == TKind::Clip)
            painter.setClipRect(call.Box);
        else if (call.Kind == TKind::NoClip)
            painter.setClipping(false);
        else
            PaintCall(painter, call);
    }
}

// text with every character that XML 1.0 does not allow (controls other than tab, line feed
// and carriage return; U+FFFE, U+FFFF; a surrogate without its pair) replaced by U+FFFD, so
// that the SVG file stays well-formed whatever a name holds.
QString XmlSafeText(const QString& text) {
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is copied as a whole. A surrogate that is not part of a pair falls
        // through and fails the isSurrogate test below. For example, "A" followed by U+0001
        // becomes "A" followed by U+FFFD.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            safe += c;
            safe += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        const bool allowed = (u >= 0x20 || u == 0x09 || u == 0x0A || u == 0x0D) &&
                             !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF;
        safe += allowed ? c : QChar(0xFFFD);
    }
    return safe;
}

}   // namespace

QFont TQtCanvas::ToQFont(const TGraphFont& font) {
    QFont qfont(QString::fromStdString(font.Name));
    // Points are turned into pixels at 96 per inch. For example, 12 pt gives 16 px and 7.5 pt
    // gives 10 px. A size that rounds to 0 is raised to 1.
    qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(font.Size * 96.0 / 72.0))));
    qfont.setBold(font.Bold);
    qfont.setItalic(font.Italic);
    return qfont;
}

void TQtCanvas::SetSize(int width, int height) {
    // The kept calls and the clip start afresh with each new size, so the vector files hold only
    // the drawing made since then.
    calls_.clear();
    clip_.reset();
    // Below 1 in either dimension the image is null. The drawing calls, SetClip and ClearClip then
    // keep nothing.
    if (width < 1 || height < 1) {
        image_ = QImage();
        return;
    }
    image_ = QImage(width, height, QImage::Format_RGB32);
    // The null check covers an image that could not be allocated.
    if (!image_.isNull()) image_.fill(Qt::white);
}

void TQtCanvas::SetFont(const TGraphFont& font) {
    font_ = font;
    // font_ is what Font() returns, while qfont_ is what TextOut and the measuring calls use.
    qfont_ = ToQFont(font);
}

// Copies the pen and brush in force into the call, so replaying it does not depend on state set
// later.
TQtCanvas::TPaintCall TQtCanvas::Shape(TPaintCall::TKind kind) const {
    TPaintCall call;
    call.Kind = kind;
    call.Pen = ToQColor(pen_);
    call.PenWidth = penWidth_;
    call.Brush = ToQColor(brush_);
    call.Brushed = !brushClear_;
    return call;
}

void TQtCanvas::Paint(const TPaintCall& call) {
    // The call is kept before it is painted. A new painter is opened for each call, so the clip in
    // force is set again every time.
    if (image_.isNull()) return;
    calls_.push_back(call);
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (clip_) painter.setClipRect(*clip_);
    PaintCall(painter, call);
}

void TQtCanvas::FillRect(int left, int top, int right, int bottom) {
    // With a clear brush nothing is drawn or kept. The box runs from left up to right, exclusive:
    // edges 0, 0, 10, 5 fill 10 by 5 pixels.
    if (brushClear_) return;
    TPaintCall call = Shape(TKind::Fill);
    call.Box = QRect(left, top, right - left, bottom - top);
    Paint(call);
}

void TQtCanvas::Rectangle(int left, int top, int right, int bottom) {
    TPaintCall call = Shape(TKind::Rectangle);
    call.Box = OutlineBox(left, top, right, bottom);
    Paint(call);
}

void TQtCanvas::Ellipse(int left, int top, int right, int bottom) {
    TPaintCall call = Shape(TKind::Ellipse);
    call.Box = OutlineBox(left, top, right, bottom);
    Paint(call);
}

void TQtCanvas::Polygon(const std::vector<TCanvasPoint>& points) {
    if (points.empty()) return;
    TPaintCall call = Shape(TKind::Polygon);
    call.Points = ToQPolygon(points);
    Paint(call);
}

void TQtCanvas::Polyline(const std::vector<TCanvasPoint>& points) {
    if (points.empty()) return;
    TPaintCall call = Shape(TKind::Polyline);
    // Open lines are never filled, whatever brush is set.
    call.Brushed = false;
    call.Points = ToQPolygon(points);
    Paint(call);
}

void TQtCanvas::LineTo(int x, int y) {
    const QPoint to(x, y);
    // The line starts at the point set by MoveTo or left by the previous LineTo, which is (0, 0)
    // before either is called. at_ moves on even when the image is null.
    TPaintCall call = Shape(TKind::Line);
    call.Brushed = false;
    call.Points << at_ << to;
    Paint(call);
    at_ = to;
}

void TQtCanvas::SetClip(int left, int top, int right, int bottom) {
    // Inverted edges give an empty box, which hides everything drawn until the clip changes. clip_
    // is stored even when there is no image.
    clip_ = QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    if (image_.isNull()) return;
    TPaintCall call;
    call.Kind = TKind::Clip;
    call.Box = *clip_;
    calls_.push_back(call);
}

void TQtCanvas::ClearClip() {
    clip_.reset();
    if (image_.isNull()) return;
    TPaintCall call;
    call.Kind = TKind::NoClip;
    calls_.push_back(call);
}

void TQtCanvas::TextOut(int x, int y, const std::string& text) {
    if (image_.isNull() || text.empty()) return;
    // Shape decides from the clear flag whether a background box is painted. The pen is then
    // replaced by the font's colour.
    TPaintCall call = Shape(TKind::Text);
    call.Text = QString::fromStdString(text);
    call.Font = qfont_;
    call.Pen = ToQColor(font_.Color);
    const QFontMetrics metrics(qfont_);
    // A solid brush puts the text on a box of its colour.
    call.Box = QRect(x, y, metrics.horizontalAdvance(call.Text), metrics.height());
    // y is the top of the text, so the baseline lies one ascent lower. The box and baseline come
    // from the image font's metrics, and the vector files replay them unchanged.
    call.Baseline = QPoint(x, y + metrics.ascent());
    Paint(call);
}

int TQtCanvas::TextWidth(const std::string& text) {
    return QFontMetrics(qfont_).horizontalAdvance(QString::fromStdString(text));
}

// The height is the font's line height and is the same for any text.
int TQtCanvas::TextHeight(const std::string& /*text*/) { return QFontMetrics(qfont_).height(); }

TImage TQtCanvas::ToImage() const {
    TImage out;
    if (image_.isNull()) return out;
    // The picture is converted to ARGB32 and copied one scan line at a time, 4 bytes per pixel.
    const QImage argb = image_.convertToFormat(QImage::Format_ARGB32);
    out.Width = argb.width();
    out.Height = argb.height();
    out.Pixels.resize(static_cast<std::size_t>(out.Width) * out.Height);
    for (int y = 0; y < out.Height; ++y)
        std::memcpy(out.Pixels.data() + static_cast<std::size_t>(y) * out.Width,
                    argb.constScanLine(y), static_cast<std::size_t>(out.Width) * 4);
    return out;
}

bool TQtCanvas::WriteSvg(QIODevice& device) const {
    QSvgGenerator svg;
    svg.setOutputDevice(&device);
    // Size and view box both equal the image, so one SVG unit is one picture pixel.
    svg.setSize(image_.size());
    svg.setViewBox(QRect(QPoint(0, 0), image_.size()));
    svg.setResolution(PixelsPerInch);
    svg.setTitle("Varidex graph");
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    // The texts are cleaned in a copy, which leaves the kept calls as they are.
    std::vector<TPaintCall> calls = calls_;
    for (TPaintCall& call : calls)
        if (call.Kind == TKind::Text) call.Text = XmlSafeText(call.Text);
    PlayCalls(painter, calls);
    return painter.end();
}

bool TQtCanvas::WritePdf(QIODevice& device) const {
    QPdfWriter pdf(&device);
    pdf.setCreator("Varidex");
    // At 96 dots per inch the painter's units are picture pixels. For example, 800 by 600 pixels
    // gives a page of 600 by 450 points.
    pdf.setResolution(PixelsPerInch);
    // One page the size of the picture, without margins: a pixel is 3/4 of a point.
    const QPageSize page(QSizeF(image_.width() * 72.0 / PixelsPerInch,
                                image_.height() * 72.0 / PixelsPerInch),
                         QPageSize::Point, QString(), QPageSize::ExactMatch);
    pdf.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&pdf)) return false;
    PlayCalls(painter, calls_);
    return painter.end();
}

std::string TQtCanvas::ToSvg() const {
    // An empty string stands for both a null image and a failed drawing.
    if (image_.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !WriteSvg(buffer)) return {};
    return bytes.toStdString();
}

bool TQtCanvas::SavePng(const std::string& path, std::string& error) const {
    return SavePicture(path, TPictureFormat::Png, error);
}

bool TQtCanvas::SavePicture(const std::string& path, TPictureFormat format,
                            std::string& error) const {
    if (image_.isNull()) {
        error = "Unable to save the file " + path + ": the picture is empty.";
        return false;
    }
    // The whole file is made in memory first, and nothing is written to disk when that fails. The
    // buffer is closed at the end of this block, before the bytes are written out.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        bool made = buffer.open(QIODevice::WriteOnly);
        const char* what = "PNG image";
        if (made) {
            switch (format) {
                case TPictureFormat::Png: made = image_.save(&buffer, "PNG"); break;
                case TPictureFormat::Svg:
                    what = "SVG drawing";
                    made = WriteSvg(buffer);
                    break;
                case TPictureFormat::Pdf:
                    what = "PDF document";
                    made = WritePdf(buffer);
                    break;
            }
        }
        if (!made) {
            error = "Unable to save the file " + path + ": the " + what + " could not be made.";
            return false;
        }
    }
    // The same replace-on-success writer as the data files: the old picture stays whole when
    // the new one cannot be written completely.
    return WriteTextFileReplacing(path, std::string_view(bytes.constData(), bytes.size()), error);
}
