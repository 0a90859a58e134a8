// SPDX-License-Identifier: GPL-3.0-or-later
// The texts that the results window copies and saves.
#pragma once

#include <string>

#include "results/Results.h"

// Every results line, an empty line, "DESCRIPTIVE DETAILS" and every row of the descriptive
// grid (header rows, hidden rows and the label column included) with its cells joined by tabs.
// Every line ends with eol (CR LF on the clipboard and in saved files).
std::string ResultsText(const TResults& results, const std::string& eol = "\r\n");

// The part of ResultsText after the results lines: the empty line, "DESCRIPTIVE DETAILS" and
// the grid rows.
std::string ResultsDetailsText(const TResults& results, const std::string& eol);

// "Copy results only": the results lines alone, each ended by eol.
std::string ResultsLinesText(const TResults& results, const std::string& eol = "\r\n");

// "Copy descriptives only": the statistics of all condition columns (grid rows 4..11 without
// the label column), tab-separated, every row ended by CR LF: all data cells of the grid, which
// the window selects.
std::string DescriptivesText(TResults& results);
