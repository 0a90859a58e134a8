// SPDX-License-Identifier: GPL-3.0-or-later
// The report option of the command-line tool:
//     varidex --report FILE [--transform NAME] [--crlf] [--format text|json] [--extended]
//         [--simple-effects]
// opens FILE as File > Open does, runs the analysis of the Results command and prints the text
// that the results window's Copy gives (LF line ends, CR LF with --crlf), or the same results
// as one JSON document. --extended adds the extended statistics section after the text, as
// Copy does with View > Extended statistics checked; --simple-effects adds the simple effects
// to it and to the JSON. Messages go to standard error, one per line.
// The exit status is TExitStatus::AnalysisFailed when the file was opened but the analysis
// could not run (an empty cell, fewer than two data rows or columns), or ran without the
// transform asked for (refused for the data).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/CommandLine.h"

// args are the arguments after "--report". Writes the report to out, its numbers in format.
TExitStatus RunReport(const std::vector<std::string>& args, const TLocaleFormat& format,
                      std::ostream& out);
TExitStatus RunReport(const std::vector<std::string>& args, const TLocaleFormat& format);
