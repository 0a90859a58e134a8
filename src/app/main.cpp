// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: the command-line tool when options are given (before any display is needed),
// otherwise the desktop program. The windows, the graph drawing and Qt live in a module that is
// loaded only for those (GuiModule.h); the command table says which commands need it.
#include "app/CommandLine.h"
#include "app/GuiModule.h"

int main(int argc, char** argv) {
    bool handled = false;
    const int status = RunCommandLine(argc, argv, handled);
    if (handled) return status;

    return RunGuiModule(argc, argv);
}
