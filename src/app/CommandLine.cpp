#include "app/CommandLine.h"

#include <clocale>
#include <iostream>

#include "app/Document.h"
#include "app/ReportCommand.h"
#include "app/TableCommand.h"
#include "files/FileFormat.h"
#include "files/TextFileIO.h"
#include "graph/GraphCommand.h"

#ifndef VARIDEX_VERSION
#error "VARIDEX_VERSION must be defined by the build"
#endif

namespace {

// One option of the tool. Run gets the arguments that follow the option's name.
struct TCommand {
    const char* Name;
    const char* Arguments;
    const char* Help;
    int (*Run)(const std::vector<std::string>& args);
};

int RunExport(const std::vector<std::string>& args);
int RunVersion(const std::vector<std::string>& args);
int RunHelp(const std::vector<std::string>& args);

const TCommand Commands[] = {
    {"--export", "OUT FILE [--value COL ...]",
     "Open the data file FILE as File > Open does and save it as OUT, in the format of OUT's\n"
     "extension: .vrz (native, needs a file with a design), .csv or .txt (data cells only).\n"
     "The table options of --report read FILE as a long table.",
     RunExport},
    {"--report", ReportArguments, ReportHelp, RunReport},
    // Run by the program's entry point, which draws with Qt; listed here for the help.
    {"--graph", GraphArguments, GraphHelp, GraphCommandUnavailable},
    {"--version", "", "Print the program's version.", RunVersion},
    {"--help", "", "Print this help.", RunHelp},
};

const TCommand* FindCommand(const std::string& name) {
    for (const TCommand& command : Commands)
        if (name == command.Name) return &command;
    return nullptr;
}

std::string Synopsis(const TCommand& command) {
    std::string text = std::string("varidex ") + command.Name;
    if (*command.Arguments) text += std::string(" ") + command.Arguments;
    return text;
}

int UsageError(const std::string& problem, const TCommand* command) {
    std::cerr << "varidex: " << problem << '\n';
    if (command)
        std::cerr << "Usage: " << Synopsis(*command) << '\n';
    else
        std::cerr << "Run 'varidex --help' for the options.\n";
    return CommandFailed;
}

}  // namespace

// The decimal and thousands separators of the user's locale, as the desktop program reads them.
void ReadLocaleFormat() {
    if (!std::setlocale(LC_NUMERIC, "")) return;
    const std::lconv* conv = std::localeconv();
    TLocaleFormat format;
    if (conv && conv->decimal_point && conv->decimal_point[0] && !conv->decimal_point[1])
        format.DecimalSeparator = conv->decimal_point[0];
    if (conv && conv->thousands_sep && conv->thousands_sep[0] && !conv->thousands_sep[1])
        format.ThousandSeparator = conv->thousands_sep[0];
    std::setlocale(LC_NUMERIC, "C");
    SetLocaleFormat(format);
}

namespace {

int RunExport(const std::vector<std::string>& arguments) {
    const TCommand* self = FindCommand("--export");
    std::vector<std::string> args = arguments;
    TTableCommandOptions table;
    std::string problem;
    if (!ExtractTableOptions(args, table, problem)) return UsageError(problem, self);
    if (args.size() != 2) return UsageError("--export needs an output file and a data file", self);
    const std::string& out = args[0];
    const std::string& file = args[1];
    const TFileFormat format = FormatFromExtension(out);
    if (format == TFileFormat::Unknown)
        return UsageError("the output file " + out + " must end in .vrz, .csv or .txt", self);

    ReadLocaleFormat();
    TCommandPlatformServices services;
    TDocument doc;
    if (!OpenDataForCommand(doc, file, table)) return CommandFailed;
    services.SaveName = out;
    services.SaveFilterIndex = format == TFileFormat::Native           ? 1
                               : format == TFileFormat::CommaDelimited ? 2
                                                                       : 3;
    const int messagesBefore = services.MessageCount;
    if (!doc.Save1Click()) {
        if (services.MessageCount == messagesBefore)
            std::cerr << "Nothing was written to " << out << ": the sheet has no data cells.\n";
        return CommandFailed;
    }
    return CommandSucceeded;
}

int RunVersion(const std::vector<std::string>& args) {
    if (!args.empty()) return UsageError("--version takes no arguments", FindCommand("--version"));
    std::cout << "Varidex " << VARIDEX_VERSION << '\n';
    return CommandSucceeded;
}

int RunHelp(const std::vector<std::string>& /*args*/) {
    std::cout << "Usage: varidex [FILE]\n"
                 "       varidex OPTION ...\n\n"
                 "Without options the desktop program starts and opens FILE when one is given.\n\n"
                 "Options:\n";
    for (const TCommand& command : Commands) {
        std::cout << "  " << Synopsis(command) << '\n';
        std::string help = command.Help;
        std::string::size_type start = 0;
        while (start <= help.size()) {
            auto end = help.find('\n', start);
            if (end == std::string::npos) end = help.size();
            std::cout << "      " << help.substr(start, end - start) << '\n';
            start = end + 1;
        }
    }
    std::cout << "\nMessages go to standard error. The exit status is 0 on success and "
              << CommandFailed << " when a command is refused or fails.\n";
    return CommandSucceeded;
}

}  // namespace

TCommandPlatformServices::TCommandPlatformServices() : previous_(&Platform()) {
    SetPlatform(this);
}

TCommandPlatformServices::~TCommandPlatformServices() { SetPlatform(previous_); }

void TCommandPlatformServices::ShowMessage(const std::string& text, TMessageKind kind) {
    ++MessageCount;
    TConsolePlatformServices::ShowMessage(text, kind);
}

TAnswer TCommandPlatformServices::Ask(const std::string&, TButtons, TMessageKind) {
    return TAnswer::Yes;
}

bool TCommandPlatformServices::RunSaveDialog(TFileDialog& dialog) {
    if (SaveName.empty()) return false;
    dialog.FileName = SaveName;
    dialog.FilterIndex = SaveFilterIndex;
    return true;
}

bool OpenFileForCommand(TDocument& doc, const std::string& file, bool valuesOnly) {
    if (!IsExistingFile(file)) {
        Platform().ShowMessage("No such data file: " + file, TMessageKind::Error);
        return false;
    }
    return valuesOnly ? doc.OpenTextFileValues(file) : doc.OpenTextFile(file);
}

int RunCommandLine(const std::vector<std::string>& args, bool& handled) {
    handled = !args.empty() && args[0].rfind("--", 0) == 0;
    if (!handled) return CommandSucceeded;
    const TCommand* command = FindCommand(args[0]);
    if (!command) return UsageError("unknown option " + args[0], nullptr);
    return command->Run(std::vector<std::string>(args.begin() + 1, args.end()));
}
