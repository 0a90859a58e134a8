// SPDX-License-Identifier: GPL-3.0-or-later
// Entry of the desktop part, built as a module that the varidex program loads only when it
// opens a window or draws (the desktop program and "--graph"): commands that only read and
// write files never load Qt's libraries.
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GuiModule.h"
#include "gui/QtGraphCommand.h"
#include "gui/QtProgram.h"

extern "C" __attribute__((visibility("default"))) int VaridexGuiMain(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == GraphCommandName)
        return RunGraphCommand(std::vector<std::string>(argv + 2, argv + argc), argc, argv);
    return RunDesktopProgram(argc, argv);
}
