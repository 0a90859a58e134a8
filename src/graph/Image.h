// SPDX-License-Identifier: GPL-3.0-or-later
// A bitmap as the program hands it around (the clipboard, the picture files), apart from the
// canvas that draws it.
#pragma once

#include <cstdint>
#include <vector>

// A bitmap in 0xAARRGGBB pixels, row by row from the top.
struct TImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
};
