// SPDX-License-Identifier: GPL-3.0-or-later
// The data file of a command, shared by --report, --graph and --export: opened as File > Open
// opens it or, with the long-table options
//     --value COL [--subject COL] [--between COL[,COL]] [--within COL[,COL]]
//     [--drop-incomplete] [--separator ,|;|tab] [--decimal-comma] [--header yes|no]
// (read by CommandArguments.h), read as a long table (COL a header name or a 1-based column
// number) and reshaped into the sheet and its design; then, for --report and --graph, analysed.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "sheet/Transforms.h"

class TDocument;

struct TTableCommandOptions {
    bool Used = false;   // any table option given
    std::string Value, Subject;
    std::vector<std::string> Between, Within;
    bool DropIncomplete = false;
    char Separator = 0;
    bool DecimalComma = false;
    int Header = -1;   // --header: 1 yes, 0 no, -1 found from the text
    // --levels FACTOR=l1,l2,...: a factor column's levels in the order wanted, in the order
    // the options were given.
    std::vector<std::pair<std::string, std::vector<std::string>>> Levels;
};

// Opens file into doc: as a long table when options.Used (into the sheet, whatever the
// purpose), else as File > Open does, for the purpose (see OpenFileForCommand). Messages
// (refusals, averaged cells, subjects left out) go to the platform's message output; false
// when the file cannot be read or reshaped.
bool OpenDataForCommand(TDocument& doc, const std::string& file,
                        const TTableCommandOptions& options, TOpenFor purpose = TOpenFor::Sheet);

// Opens file into doc for an analysis and runs the analysis of the Results command with the
// transform: a long table is reshaped into the sheet, any other data file goes straight into
// the cell buffer (the analysis needs its numbers alone). prepare runs between the two; it may
// refuse the data (any status but Succeeded is returned as it is) or set up the results.
// Failed when the file cannot be opened or holds no design, AnalysisFailed when the analysis
// cannot run; the messages (services counts them) have said why.
TExitStatus OpenAndAnalyse(TDocument& doc, const TCommandPlatformServices& services,
                           const std::string& file, const TTableCommandOptions& options,
                           TTransform transform,
                           const std::function<TExitStatus(TDocument&)>& prepare = {});

// The status of an analysis that has run and written its output: AnalysisFailed when it ran on
// the untransformed data because the transform asked for was refused.
TExitStatus AnalysisOutcome(const TDocument& doc, TTransform transform);
