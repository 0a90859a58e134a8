// The command-line tool: options that work on data files without opening any window.
//     varidex --export OUT FILE    open FILE as File > Open does, save it as OUT
//     varidex --version | --help
// Messages go to standard error. Exit status 0 on success, 2 on a refused or failed command
// or a usage error.
#pragma once

#include <string>
#include <vector>

#include "app/PlatformServices.h"
#include "stats/NumberFormat.h"

class TDocument;

constexpr int CommandSucceeded = 0;
constexpr int CommandFailed = 2;

// args are the program's arguments without the program name. handled is false when the
// arguments are not options (no arguments, or a data file to open in the desktop program);
// the return value is then 0 and nothing was done.
int RunCommandLine(const std::vector<std::string>& args, bool& handled);

// Services of a command: messages to standard error, questions answered Yes silently, and a save
// dialog that returns the name and filter index set here.
class TCommandPlatformServices : public TConsolePlatformServices {
public:
    TCommandPlatformServices();
    ~TCommandPlatformServices() override;
    TCommandPlatformServices(const TCommandPlatformServices&) = delete;
    TCommandPlatformServices& operator=(const TCommandPlatformServices&) = delete;

    std::string SaveName;
    int SaveFilterIndex = 1;
    int MessageCount = 0;
    std::vector<std::string> Messages;   // every message shown, in order

    void ShowMessage(const std::string& text, TMessageKind kind) override;
    TAnswer Ask(const std::string& text, TButtons buttons, TMessageKind kind) override;
    bool RunSaveDialog(TFileDialog& dialog) override;

private:
    IPlatformServices* previous_;
};

// Reads the decimal and thousands separators of the user's locale into LocaleFormat().
void ReadLocaleFormat();

// Opens a data file into doc as File > Open does. Reports on standard error and returns false
// when there is no such file or the file was refused. valuesOnly reads the data cells straight
// into the document's cell buffer (TDocument::OpenTextFileValues), for an analysis alone.
bool OpenFileForCommand(TDocument& doc, const std::string& file, bool valuesOnly = false);
