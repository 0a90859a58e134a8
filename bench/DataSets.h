// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark data sets: their designs and a generator that writes each as a native data
// file (for Varidex) and as a long-format CSV (for the reference computation in R), from a
// fixed random seed so that every run measures the same numbers.
#pragma once

#include <string>
#include <vector>

#include "design/Design.h"

struct TBenchDataSet {
    std::string Name;   // "a" .. "d", also the file's base name
    std::string Description;
    TDesignKind Kind = OneBetween;
    int Levels[3] = {0, 0, 0};   // A, B, C (0: absent)
    int Rows = 0;                // observations per condition (sheet rows)
    // The R formula of the analysis, on the columns S (subject), A, B, C and y.
    std::string Formula;
};

const std::vector<TBenchDataSet>& BenchDataSets();
TDesign BenchDesign(const TBenchDataSet& set);

// Writes <folder>/<name>.vrz and <folder>/<name>.csv for every data set; false with a message
// on standard error when a file cannot be written.
bool GenerateBenchData(const std::string& folder);

// Writes the large sheet: 2000 conditions (three between factors, 20 x 10 x 10) of 9999
// observations each, as one native data file.
bool GenerateLargeSheet(const std::string& path);
