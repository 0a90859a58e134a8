// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool: options that work on data files without opening any window.
//     varidex --export OUT FILE    open FILE as File > Open does, save it as OUT
//     varidex --report FILE        print the results (ReportCommand.h)
//     varidex --graph OUT FILE     write the means graph (drawn by the desktop module)
//     varidex --version | --help
// Every command is listed once, in the command table of CommandLine.cpp: its name, its
// synopsis and help lines and its handler. --help and every usage error are printed from that
// table. The arguments are read by one parser (CommandArguments.h). Messages go to standard
// error.
#pragma once

#include <string>
#include <vector>

#include "app/PlatformServices.h"
#include "stats/NumberFormat.h"

class TDocument;

// The exit status of every command: success; a data file that was opened but whose analysis
// could not run, or ran without the transform asked for; a usage error, a refused or failed
// command, or a file that cannot be opened.
enum class TExitStatus { Succeeded = 0, AnalysisFailed = 1, Failed = 2 };

constexpr int ExitCode(TExitStatus status) { return static_cast<int>(status); }

// The option that draws with Qt: the desktop module runs it (GuiModule.h).
constexpr const char* GraphCommandName = "--graph";

// argc and argv are the program's. handled is false when the arguments are not options (no
// arguments, or a data file to open in the desktop program); the return value is then 0 and
// nothing was done. A command that draws is handed to the desktop module with argc and argv.
int RunCommandLine(int argc, char** argv, bool& handled);

// The same for the arguments without the program name, in this process alone and with the
// number format given in place of the locale's: a command that draws is not available here.
int RunCommandLine(const std::vector<std::string>& args, bool& handled,
                   const TLocaleFormat& format);

// A usage error of the command named command ("--report"): prints the problem and the
// command's synopsis on standard error and returns TExitStatus::Failed.
TExitStatus UsageError(const std::string& command, const std::string& problem);

// Services of a command: messages to standard error after "varidex: " and questions answered
// Yes silently.
class TCommandPlatformServices : public TConsolePlatformServices {
public:
    int MessageCount = 0;
    std::vector<std::string> Messages;   // every message shown, in order

    void ShowMessage(const std::string& text, TMessageKind kind) override;
    TAnswer Ask(const std::string& text, TButtons buttons, TMessageKind kind) override;
};

// A message of the document as a command prints it: advice that names the desktop program's
// buttons names the command's options instead.
std::string CommandWording(const std::string& message);

// The decimal and thousands separators of the user's locale. Read once per command, by the
// command dispatcher (and by the desktop module for the command it runs).
TLocaleFormat ReadLocaleFormat();

// What a command opens a data file for: the sheet (as File > Open), the numbers alone for an
// analysis (TDocument::OpenTextFileValues), or a save alone (TDocument::OpenTextFileForExport).
enum class TOpenFor { Sheet, Values, Export };

// Opens a data file into doc as File > Open does. Reports on standard error and returns false
// when there is no such file (CheckDataFile's message) or the file was refused.
bool OpenFileForCommand(TDocument& doc, const std::string& file,
                        TOpenFor purpose = TOpenFor::Sheet);
