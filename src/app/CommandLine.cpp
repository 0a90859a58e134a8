#include "app/CommandLine.h"

#include <clocale>
#include <iostream>

#include "app/CommandGuard.h"
#include "app/Document.h"
#include "app/ReportCommand.h"
#include "app/TableCommand.h"
#include "files/DataBlock.h"
#include "files/FileFormat.h"
#include "files/NativeFile.h"
#include "files/TextFileIO.h"
#include "graph/GraphCommand.h"
#include "stats/NumberFormat.h"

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

// What of FILE's data cells an export cannot carry: data columns past a native file's design,
// values on lines without a separator, and characters other than numbers and separators.
// Nothing is measured for a file that cannot be read or has a bad header; opening it says so.
TDataBlockLoss ExportLoss(const std::string& file) {
    std::string text, error;
    const TFileFormat format = FormatFromExtension(file);
    if (format == TFileFormat::Unknown || !ReadTextFile(file, text, error)) return {};
    std::string_view block = text;
    TDataBlockSize size = MeasureDataBlock(block);
    std::int64_t kept = size.Widest;
    if (format == TFileFormat::Native) {
        const TNativeHeader header = ParseNativeHeader(text);
        if (header.Status != TNativeHeader::Ok) return {};
        block.remove_prefix(header.DataStart);
        TDesign design;
        ApplyNativeHeader(design, header);
        TMessages messages;
        design.Kind = KindFromFactors(design, messages);
        Platform().ShowMessages(messages);
        kept = ConditionCount(design);
    }
    return MeasureDataBlockLoss(block, kept);
}

void WarnAboutExportLoss(const TDataBlockLoss& loss, const std::string& file,
                         const std::string& out) {
    const auto count = [](std::int64_t n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    if (loss.CellsBeyond > 0)
        std::cerr << "varidex: warning: " << count(loss.CellsBeyond, "cell")
                  << " of " << file
                  << " lie in data columns beyond its design's conditions and are not in "
                  << out << ".\n";
    if (loss.LonelyValues > 0)
        std::cerr << "varidex: warning: " << count(loss.LonelyValues, "line") << " of " << file
                  << " hold values without a separator; they are no data rows and are not in "
                  << out << ".\n";
    if (loss.OtherCharacters > 0)
        std::cerr << "varidex: warning: " << file << " holds "
                  << count(loss.OtherCharacters, "character")
                  << " other than numbers and separators (letters, quotes, exponents); they "
                     "were read as separators and are not in "
                  << out << ".\n";
}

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
    // The conversion is lossy and the save replaces the target: never the input itself.
    const std::string written = ChangeFileExt(out, FormatExtension(format));
    if (IsSameFile(written, file)) {
        std::cerr << "varidex: the output file " << written << " is the data file " << file
                  << " itself; nothing was written. Export to another file.\n";
        return CommandFailed;
    }
    // A long table is reshaped, not converted cell by cell: nothing of it is dropped unsaid.
    const TDataBlockLoss loss = table.Used ? TDataBlockLoss{} : ExportLoss(file);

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
    WarnAboutExportLoss(loss, file, written);
    return CommandSucceeded;
}

int RunVersion(const std::vector<std::string>& args) {
    if (!args.empty()) return UsageError("--version takes no arguments", FindCommand("--version"));
    std::cout << "Varidex " << VARIDEX_VERSION << '\n';
    return OutputWritten(std::cout) ? CommandSucceeded : CommandFailed;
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
    return OutputWritten(std::cout) ? CommandSucceeded : CommandFailed;
}

}  // namespace

TCommandPlatformServices::TCommandPlatformServices() : previous_(&Platform()) {
    SetPlatform(this);
}

TCommandPlatformServices::~TCommandPlatformServices() { SetPlatform(previous_); }

void TCommandPlatformServices::ShowMessage(const std::string& text, TMessageKind kind) {
    ++MessageCount;
    Messages.push_back(text);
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
        const std::string kind = OtherFileKind(file);
        Platform().ShowMessage(kind.empty() ? "No such data file: " + file
                                            : "Unable to open the file " + file + ": it is " +
                                                  kind + ", not a data file.",
                               TMessageKind::Error);
        return false;
    }
    return valuesOnly ? doc.OpenTextFileValues(file) : doc.OpenTextFile(file);
}

int RunCommandLine(const std::vector<std::string>& args, bool& handled) {
    handled = !args.empty() && args[0].rfind("--", 0) == 0;
    if (!handled) return CommandSucceeded;
    const TCommand* command = FindCommand(args[0]);
    if (!command) return UsageError("unknown option " + args[0], nullptr);
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    return RunGuarded([&] { return command->Run(rest); });
}
