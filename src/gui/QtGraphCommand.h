// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line graph: runs the analysis of a data file and writes its means graph as a PNG
// image, an SVG drawing or a PDF document, by OUT's extension, without any window or display
// (options in app/CommandArguments.h).
#pragma once

#include <string>
#include <vector>

// Runs "--graph" with the arguments that follow it; argc and argv are the program's, for the
// Qt application object the drawing needs. Returns the exit status.
int RunGraphCommand(const std::vector<std::string>& args, int& argc, char** argv);
