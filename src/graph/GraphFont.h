// SPDX-License-Identifier: GPL-3.0-or-later
// Colours and the font the user chooses for the graph and the sheet.
#pragma once

#include <string>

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
