// SPDX-License-Identifier: GPL-3.0-or-later
// A canvas that keeps every drawing call with the pen, brush and font in force, for checking
// the renderer's geometry. Text metrics are simple and exact: a character is Size / 2 pixels
// wide and a line of text Size + 6 pixels high (24 pixels for 18 points).
#pragma once

#include <string>
#include <vector>

#include "graph/Canvas.h"

// One recorded drawing call. Add copies the pen, pen width, brush, clear flag and font in force at
// that moment into each record, so later Set calls never change calls already recorded.
struct TCanvasCall {
    std::string Op;                     // "FillRect", "Rectangle", "Ellipse", "Polygon",
                                        // "Polyline", "Line", "Text", "Clip", "NoClip"
    std::vector<TCanvasPoint> Points;   // boxes as (left, top), (right, bottom)
    // Empty for every operation except "Text", which carries the string given to TextOut.
    std::string Text;
    TRGBColor Pen;
    int PenWidth = 0;
    TRGBColor Brush;
    // True only while SetBrushClear(true) is in force; any later SetBrushColor turns it back to
    // false, so a shape drawn after that is recorded as filled.
    bool BrushClear = false;
    TGraphFont Font;
};

// Records every call in Calls and draws nothing. Text is measured from the current font alone, so
// layout code can be checked with exact numbers.
class TRecordingCanvas : public IPicture {
public:
    std::vector<TCanvasCall> Calls;
    // Mutable because SavePicture is const. Each successful save appends one entry here and one to
    // SavedFormats, so the same index in both describes one save.
    mutable std::vector<std::string> SavedPaths;
    mutable std::vector<TPictureFormat> SavedFormats;
    // When set, SavePicture (and SavePng through it) fills in the error, returns false and records
    // nothing.
    bool FailSave = false;

    // Copies, in recording order, of the calls with exactly this operation name; "Line" gives one
    // entry per LineTo.
    std::vector<TCanvasCall> Of(const std::string& op) const {
        std::vector<TCanvasCall> out;
        for (const auto& c : Calls)
            if (c.Op == op) out.push_back(c);
        return out;
    }
    // The first Text call with exactly this string. The pointer points into Calls, so any further
    // recorded call or a SetSize can leave it dangling.
    const TCanvasCall* TextCall(const std::string& text) const {
        for (const auto& c : Calls)
            if (c.Op == "Text" && c.Text == text) return &c;
        return nullptr;
    }

    // Clearing here means a renderer that sizes the canvas before it draws leaves only that
    // drawing's calls.
    void SetSize(int width, int height) override {
        width_ = width;
        height_ = height;
        Calls.clear();
    }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetPenColor(TRGBColor color) override { pen_ = color; }
    void SetPenWidth(int width) override { penWidth_ = width; }
    // Choosing a colour also ends a clear brush, as BrushClear describes.
    void SetBrushColor(TRGBColor color) override {
        brush_ = color;
        clear_ = false;
    }
    void SetBrushClear(bool clear) override { clear_ = clear; }
    void SetFont(const TGraphFont& font) override { font_ = font; }
    TGraphFont Font() const override { return font_; }

    void FillRect(int l, int t, int r, int b) override { Box("FillRect", l, t, r, b); }
    void Rectangle(int l, int t, int r, int b) override { Box("Rectangle", l, t, r, b); }
    void Ellipse(int l, int t, int r, int b) override { Box("Ellipse", l, t, r, b); }
    void Polygon(const std::vector<TCanvasPoint>& points) override { Add("Polygon", points); }
    void Polyline(const std::vector<TCanvasPoint>& points) override { Add("Polyline", points); }
    // Records nothing; it only sets the start of the next LineTo.
    void MoveTo(int x, int y) override { at_ = {x, y}; }
    // Each LineTo records one two-point "Line" and becomes the start of the next, so a chain of
    // LineTo calls gives one segment per call.
    void LineTo(int x, int y) override {
        Add("Line", {at_, {x, y}});
        at_ = {x, y};
    }
    void SetClip(int l, int t, int r, int b) override { Box("Clip", l, t, r, b); }
    void ClearClip() override { Add("NoClip", {}); }
    void TextOut(int x, int y, const std::string& text) override { Add("Text", {{x, y}}, text); }
    // Multiplies before dividing, so the rounding happens once: "abc" at size 9 gives 3 * 9 / 2 =
    // 13.
    int TextWidth(const std::string& text) override {
        return static_cast<int>(text.size()) * font_.Size / 2;
    }
    // The same for any text, one line at the current font size: size 18 gives 24.
    int TextHeight(const std::string&) override { return font_.Size + 6; }

    // False for a new canvas and after SetSize with a zero side.
    bool HasPicture() const override { return width_ > 0 && height_ > 0; }
    TImage ToImage() const override {
        TImage image;
        image.Width = width_;
        image.Height = height_;
        // The product is formed in std::size_t, so large sizes do not overflow int; every pixel is
        // the same value.
        image.Pixels.assign(static_cast<std::size_t>(width_) * height_, 0xFFFFFFFFu);
        return image;
    }
    // Delegates to SavePicture, so FailSave and the saved lists apply to PNG saves too.
    bool SavePng(const std::string& path, std::string& error) const override {
        return SavePicture(path, TPictureFormat::Png, error);
    }
    bool SavePicture(const std::string& path, TPictureFormat format,
                     std::string& error) const override {
        if (FailSave) {
            error = "Unable to save the file " + path + ": Permission denied.";
            return false;
        }
        SavedPaths.push_back(path);
        SavedFormats.push_back(format);
        return true;
    }
    std::string ToSvg() const override { return "<svg/>"; }

private:
    // Boxes are stored as the two corners in the order given; nothing is normalised, so a box with
    // right < left is recorded as such.
    void Box(const char* op, int l, int t, int r, int b) { Add(op, {{l, t}, {r, b}}); }
    void Add(const char* op, std::vector<TCanvasPoint> points, std::string text = {}) {
        Calls.push_back(
            {op, std::move(points), std::move(text), pen_, penWidth_, brush_, clear_, font_});
    }

    int width_ = 0, height_ = 0;
    TRGBColor pen_, brush_;
    // New recorded calls carry width 1 until SetPenWidth is called, unlike the 0 that TCanvasCall
    // defaults to.
    int penWidth_ = 1;
    bool clear_ = false;
    TGraphFont font_;
    // The start of a LineTo that comes before any MoveTo.
    TCanvasPoint at_;
};
