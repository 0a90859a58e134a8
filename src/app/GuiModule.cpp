// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GuiModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <iostream>

#include "app/CommandLine.h"
#include "prefs/Settings.h"

#ifndef VARIDEX_GUI_MODULE
#define VARIDEX_GUI_MODULE "varidex-gui.so"
#endif
#ifndef VARIDEX_GUI_MODULE_DIR
#define VARIDEX_GUI_MODULE_DIR "../lib/varidex"
#endif

// Builds the two module paths from the program's folder, keeping its trailing slash:
// "/usr/bin/varidex" gives "/usr/bin/varidex-gui.so" and "/usr/bin/../lib/varidex/varidex-gui.so".
// A path with no slash gives no candidates.
std::vector<std::string> GuiModuleCandidates(const std::string& programPath) {
    const std::size_t slash = programPath.rfind('/');
    if (slash == std::string::npos) return {};
    const std::string folder = programPath.substr(0, slash + 1);
    return {folder + VARIDEX_GUI_MODULE,
            folder + VARIDEX_GUI_MODULE_DIR + "/" + VARIDEX_GUI_MODULE};
}

// Tries the candidates in order and returns the exit code of the first module that loads and has
// the entry. Otherwise it reports the last problem recorded and returns the failure code.
int RunGuiModule(int argc, char** argv) {
    const std::string program = ProgramPath();
    std::string problem = "the program file is unknown";
    for (const std::string& path : GuiModuleCandidates(program)) {
        // A module that is not there is no reason to stop; one that is there but fails is.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* error = ::dlerror();
            problem = error ? error : path + ": cannot be loaded";
            // The file exists, so the load error stands and no later candidate is tried.
            if (::access(path.c_str(), F_OK) == 0) break;
            continue;
        }
        auto entry = reinterpret_cast<TGuiMain>(::dlsym(module, GuiMainName));
        if (!entry) {
            problem = path + ": no entry " + GuiMainName;
            break;
        }
        return entry(argc, argv);
    }
    std::cerr << "varidex: the desktop part of the program cannot be loaded (" << problem << ")\n";
    return ExitCode(TExitStatus::Failed);
}
