// Program entry: the command-line tool when options are given (before any display is needed),
// otherwise the desktop program.
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/QtProgram.h"

int main(int argc, char** argv) {
    bool handled = false;
    const int status = RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), handled);
    if (handled) return status;

    return RunDesktopProgram(argc, argv);
}
