// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's argument parser, and the arguments of each command read by it. The words
// after a command's name are read in two passes: first the long-table options (TableCommand.h)
// wherever they stand, then, in order, the command's own options and its operands. An option
// with a value takes the next argument, whatever it is, or the text after "=" in the same
// argument ("--error=sd"). "--" ends the options: what follows is operands only. "-" alone is
// an operand: standard input as FILE of --report, standard output as OUT of --export (not of
// --graph, which writes files only). Each problem is worded as the usage error prints it
// ("--error needs a value").
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/TableCommand.h"
#include "files/FileFormat.h"
#include "graph/GraphData.h"

// Takes an option's value (empty for a flag) or an operand; returns the problem, or an empty
// text when it is fine.
using TTakeArgument = std::function<std::string(const std::string& value)>;

struct TCommandOption {
    std::string Name;
    bool TakesValue = false;
    TTakeArgument Take;
};

// What a command accepts.
struct TCommandSyntax {
    TTableCommandOptions* Table = nullptr;   // takes the table options, into *Table
    std::vector<TCommandOption> Options;
    // An argument that starts with "--" and is no option: a usage error ("unknown option"), or,
    // for a command without options of its own, one more operand.
    bool OtherOptionsAreOperands = false;
    TTakeArgument TakeOperand;
};

// The program's arguments with the command word in its long form: "-h" is "--help", "-V"
// "--version", and "--report=FILE" is "--report" followed by "FILE".
std::vector<std::string> NormalizeCommandWord(const std::vector<std::string>& args);

// Whether the first argument asks for a command (an option word) rather than naming a file
// for the desktop program ("--" starts the desktop program with the file after it).
bool IsCommandWord(const std::string& arg);

// The graph format asked for by OUT's extension, in any case: 'p' PNG, 's' SVG, 'd' PDF, 0
// for any other extension or none.
char GraphFormatFromName(const std::string& out);

// Reads args by syntax. False with the problem described on a usage error.
bool ParseCommandArguments(const std::vector<std::string>& args, const TCommandSyntax& syntax,
                           std::string& problem);

// varidex --report FILE [--transform NAME] [--crlf] [--format text|json] [--extended]
//     [--simple-effects]
struct TReportArguments {
    std::string File;
    TTableCommandOptions Table;
    TTransform Transform = TTransform::None;
    bool CrLf = false;
    bool Json = false;
    bool Extended = false;
    bool SimpleEffects = false;   // with --extended or JSON only
};

bool ParseReportArguments(const std::vector<std::string>& args, TReportArguments& report,
                          std::string& problem);

// The image area of the graph window at its opening size.
constexpr int DefaultGraphWidth = 1056;
constexpr int DefaultGraphHeight = 512;
constexpr int MaxGraphSide = 8000;

// varidex --graph OUT.png|OUT.svg|OUT.pdf|- FILE [--error none|sd|se|var|ci|morey]
//                 [--arrangement AxB|BxA|AxC|CxA|BxC|CxB] [--held N] [--plot means|qq]
//                 [--size WIDTHxHEIGHT] [--transform NAME] [--format png|svg|pdf]
struct TGraphCommand {
    std::string Out;   // "-": standard output
    std::string File;
    char Format = 0;   // 'p', 's' or 'd' as GraphFormatFromName: OUT's, or --format's for "-"
    TTableCommandOptions Table;
    TGraphSelection Selection;
    TGraphView View = TGraphView::Means;
    bool ArrangementGiven = false;
    bool HeldGiven = false;
    int Width = DefaultGraphWidth;
    int Height = DefaultGraphHeight;
    TTransform Transform = TTransform::None;
};

bool ParseGraphCommand(const std::vector<std::string>& args, TGraphCommand& command,
                       std::string& problem);

// varidex --export OUT FILE
struct TExportArguments {
    std::string Out;
    std::string File;
    TTableCommandOptions Table;
    TFileFormat Format = TFileFormat::Unknown;   // OUT's, by its extension
};

bool ParseExportArguments(const std::vector<std::string>& args, TExportArguments& exported,
                          std::string& problem);
