// The report option of the command-line tool:
//     varidex --report FILE [--transform NAME] [--crlf] [--format text|json] [--extended]
// opens FILE as File > Open does, runs the analysis of the Results command and prints the text
// that the results window's Copy gives (LF line ends, CR LF with --crlf), or the same results
// as one JSON document. --extended adds the extended statistics section after the text, as
// Copy does with View > Extended statistics checked. Messages go to standard error, one per line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Exit status when the file was opened but the analysis could not run (an empty cell, fewer
// than two data rows or columns), or ran without the transform asked for (refused for the data). Success is 0 and a usage error or a file that cannot be
// opened or has no design is CommandFailed (2).
constexpr int ReportAnalysisFailed = 1;

extern const char* const ReportArguments;
extern const char* const ReportHelp;

// args are the arguments after "--report". Writes the report to out.
int RunReport(const std::vector<std::string>& args, std::ostream& out);
int RunReport(const std::vector<std::string>& args);
