// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop part of the program (windows, the Qt canvas and "--graph") lives in a module
// beside the program, loaded only when a window is opened or a graph drawn, so that the other
// commands start without Qt's libraries.
#pragma once

#include <string>
#include <vector>

// The module's entry, as the program's main would be: the graph command when the first argument
// is "--graph", otherwise the desktop program. Returns the exit status.
extern "C" int VaridexGuiMain(int argc, char** argv);
using TGuiMain = int (*)(int argc, char** argv);
constexpr const char* GuiMainName = "VaridexGuiMain";

// Where the module is looked for, in order: beside the program file, then at the place the
// installation puts it relative to the program's folder.
std::vector<std::string> GuiModuleCandidates(const std::string& programPath);

// Loads the module and runs its entry with the program's arguments. When it cannot be loaded,
// says so on standard error and returns the command-line tool's failure status.
int RunGuiModule(int argc, char** argv);
