// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program's windows and the state they share, created once at start-up and kept
// until the program ends: the graph table and settings, the main window, the results window,
// the about box, the design dialog, the graph window and the graph settings dialog (created in
// that order). The program object reads the settings file at start-up and writes it when the
// main window closes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graph/GraphData.h"
#include "gui/ProgramContext.h"

class IPlatformServices;
class TMainForm;
class TResultsForm;
class TAboutForm;
class TANOVAForm;
class TGraphForm;
class TGraphSettingsForm;

class TProgramWindows {
public:
    // Creates the windows, which show their boxes and dialogs and use the clipboard through
    // platform (it must outlive them), and runs the start-up steps that follow: the settings
    // are read from settingsPath (empty: no settings file is read or written), then the file
    // named by the first argument is opened, or else the design button and the recent-file
    // menu are brought up to date. The main window is not shown yet; its first showing
    // reopens the most recent file. The context (the number format, the recovery folder) is
    // what the program read at start-up; by default points and no recovery copies.
    TProgramWindows(IPlatformServices& platform, const std::vector<std::string>& arguments,
                    std::string settingsPath, const TProgramContext& context = {});
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

    // The settings file into the graph settings and the dialog's controls, the recent files,
    // the three windows' sizes, then the sheet font and the results window's choice of
    // extended statistics. Nothing changes when there is no file, except that the sheet and
    // the results window take the settings' sheet font and choice.
    void ReadSettings();
    // The graph settings, the recent files, the three windows' normal sizes and the extended
    // statistics choice into the settings file. False when it could not be written (the
    // reason is on standard error).
    bool WriteSettings();

    // Where the settings are read and written; empty: nowhere.
    const std::string SettingsPath;
    // The graph window's table and the settings that the graph window, its settings dialog
    // and the settings file share. Declared before the windows, which keep references to them.
    TGraphData GraphData;
    TGraphOptions GraphOptions;

    // The top-level windows, destroyed in reverse order: the results window first and the
    // main window last, because the other two read the main window's document.
    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TGraphForm> GraphForm;
    std::unique_ptr<TResultsForm> ResultsForm;
    // The dialogs, owned by the window they are modal to: the about box and the design dialog
    // by the main window, the graph settings dialog by the graph window.
    TAboutForm* AboutForm = nullptr;
    TANOVAForm* ANOVAForm = nullptr;
    TGraphSettingsForm* GraphSettingsForm = nullptr;
};

// The desktop program: the application object, the platform services, the locale's number
// separators, the windows, and the event loop. Returns the program's exit code.
int RunDesktopProgram(int argc, char** argv);
