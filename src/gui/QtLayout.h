// SPDX-License-Identifier: GPL-3.0-or-later
// Layout sizes shared by the program's windows.
#pragma once

// Converts a layout size of the form designs (made at 144 pixels per inch) to device-
// independent pixels; the display scaling then applies on top.
constexpr int LayoutPixels(int size) { return (size * 96 + 72) / 144; }
