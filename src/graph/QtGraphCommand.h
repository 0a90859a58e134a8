// The command-line graph: runs the analysis of a data file and writes its means graph as a PNG
// image without any window or display.
//     varidex --graph OUT.png FILE [--error none|sd|se|var|ci]
//                     [--arrangement AxB|BxA|AxC|CxA|BxC|CxB] [--held N]
//                     [--size WIDTHxHEIGHT] [--transform NAME]
#pragma once

#include <string>
#include <vector>

#include "graph/GraphData.h"

constexpr const char* GraphCommandName = "--graph";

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

// Runs "--graph" with the arguments that follow it; argc and argv are the program's, for the
// Qt application object the drawing needs. Returns the exit status.
int RunGraphCommand(const std::vector<std::string>& args, int& argc, char** argv);
