// The desktop program's windows, created once at start-up in their fixed order and kept until
// the program ends: the main window, the results window, the about box, the design dialog, the
// graph window and the graph settings dialog.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TMainForm;
class TResultsForm;
class TAboutForm;
class TANOVAForm;
class TGraphForm;
class TGraphSettingsForm;

class TProgramWindows {
public:
    // Creates the windows and runs the start-up steps that follow their creation: the settings
    // are read, then the file named by the first argument is opened, or else the design button
    // and the recent-file menu are brought up to date. The main window is not shown yet; its
    // first showing reopens the most recent file.
    explicit TProgramWindows(const std::vector<std::string>& arguments);
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TResultsForm> ResultsForm;
    std::unique_ptr<TAboutForm> AboutForm;
    std::unique_ptr<TANOVAForm> ANOVAForm;
    std::unique_ptr<TGraphForm> GraphForm;
    std::unique_ptr<TGraphSettingsForm> GraphSettingsForm;
};

// The desktop program: the application object, the platform services, the locale's number
// separators, the windows, and the event loop. Returns the program's exit code.
int RunDesktopProgram(int argc, char** argv);
