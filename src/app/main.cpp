// Program entry: the command-line tool when options are given (before any display is needed),
// otherwise the desktop program.
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/QtProgram.h"
#include "graph/QtGraphCommand.h"

int main(int argc, char** argv) {
    // The graph option draws with Qt, so it is dispatched here rather than by the core tool.
    if (argc > 1 && std::string(argv[1]) == GraphCommandName)
        return RunGraphCommand(std::vector<std::string>(argv + 2, argv + argc), argc, argv);
    bool handled = false;
    const int status = RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), handled);
    if (handled) return status;

    return RunDesktopProgram(argc, argv);
}
