// The command-line graph's options:
//     varidex --graph OUT.png|OUT.svg|OUT.pdf FILE [--error none|sd|se|var|ci]
//                     [--arrangement AxB|BxA|AxC|CxA|BxC|CxB] [--held N]
//                     [--size WIDTHxHEIGHT] [--transform NAME]
// The drawing itself needs Qt and lives in QtGraphCommand.
#pragma once

#include <string>
#include <vector>

#include "graph/GraphData.h"

constexpr const char* GraphCommandName = "--graph";
extern const char* const GraphArguments;
extern const char* const GraphHelp;

// Exit statuses: the graph was written; the analysis failed; a usage error, a data file that
// could not be opened or an image that could not be written.
constexpr int GraphWritten = 0;
constexpr int GraphAnalysisFailed = 1;
constexpr int GraphUsageOrFileError = 2;

// The image area of the graph window at its opening size.
constexpr int DefaultGraphWidth = 1056;
constexpr int DefaultGraphHeight = 512;
constexpr int MaxGraphSide = 8000;

struct TGraphCommand {
    std::string Out;
    std::string File;
    TGraphSelection Selection;
    bool ArrangementGiven = false;
    bool HeldGiven = false;
    int Width = DefaultGraphWidth;
    int Height = DefaultGraphHeight;
    int TransformCode = 0;
};

// Reads the arguments that follow "--graph". False with the problem described on a usage error.
bool ParseGraphCommand(const std::vector<std::string>& args, TGraphCommand& command,
                       std::string& problem);

// Prints a usage error for "--graph" on standard error and returns GraphUsageOrFileError.
int GraphUsage(const std::string& problem);

// Stands in for "--graph" where the program's entry point has not taken it (a build or a
// caller without drawing): reports that the option cannot run here.
int GraphCommandUnavailable(const std::vector<std::string>& args);
