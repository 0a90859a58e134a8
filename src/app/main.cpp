// Program entry: the command-line tool when options are given (before any display is needed),
// otherwise the desktop program. The windows, the graph drawing and Qt live in a module that is
// loaded only for those (GuiModule.h).
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GuiModule.h"
#include "graph/GraphCommand.h"

int main(int argc, char** argv) {
    // The graph option draws with Qt, so it is run by the module rather than by the core tool.
    if (argc > 1 && std::string(argv[1]) == GraphCommandName) return RunGuiModule(argc, argv);
    bool handled = false;
    const int status = RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), handled);
    if (handled) return status;

    return RunGuiModule(argc, argv);
}
