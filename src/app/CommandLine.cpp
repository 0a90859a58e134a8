#include "app/CommandLine.h"

#include <clocale>
#include <cstdint>
#include <iostream>
#include <limits>

#include "app/CommandArguments.h"
#include "app/CommandGuard.h"
#include "app/Document.h"
#include "app/GuiModule.h"
#include "app/ReportCommand.h"
#include "app/TableCommand.h"
#include "files/DataBlock.h"
#include "files/FileFormat.h"
#include "files/NativeFile.h"
#include "files/TextFileIO.h"
#include "stats/NumberFormat.h"

#ifndef VARIDEX_VERSION
#error "VARIDEX_VERSION must be defined by the build"
#endif

namespace {

// One command of the tool. Run gets the arguments that follow the command's name; a command
// without Run draws with Qt and is run by the desktop module.
struct TCommand {
    const char* Name;
    const char* Arguments;   // the synopsis after the name
    const char* Help;        // the lines --help prints under the synopsis
    TExitStatus (*Run)(const std::vector<std::string>& args);
};

TExitStatus RunExport(const std::vector<std::string>& args);
TExitStatus RunVersion(const std::vector<std::string>& args);
TExitStatus RunHelp(const std::vector<std::string>& args);

const TCommand Commands[] = {
    {"--export", "OUT FILE [--value COL ...]",
     "Open the data file FILE as File > Open does and save it as OUT, in the format of OUT's\n"
     "extension: .vrz (native, needs a file with a design), .csv or .txt (data cells only).\n"
     "The table options of --report read FILE as a long table.",
     RunExport},
    {"--report",
     "FILE [--transform NAME] [--crlf] [--format text|json] [--extended] [--value COL ...]",
     "Open the data file FILE as File > Open does (it must hold a design: a .vrz file), run\n"
     "the analysis of the Results command and print the results window's text. NAME is one of\n"
     "none, sqrt, log, reciprocal, arcsin, -sqrt, -log, -reciprocal. --crlf ends lines with\n"
     "CR LF instead of LF; --format json prints the same results as one JSON document.\n"
     "--extended follows the text with the EXTENDED STATISTICS section (effect sizes,\n"
     "sphericity tests and corrections, adjusted pairwise p values); the JSON always has them.\n"
     "Exit status 1 when the analysis cannot run (empty cells, fewer than 2 rows or columns)\n"
     "or runs without the transform asked for (refused for the data).\n"
     "With --value COL [--subject COL] [--between COL[,COL]] [--within COL[,COL]]\n"
     "[--drop-incomplete] [--separator ,|;|tab] [--decimal-comma] FILE is read as a long table\n"
     "(COL: a header name or a 1-based column number), one row per value; these options work\n"
     "with --graph and --export as well.",
     RunReport},
    {GraphCommandName,
     "OUT.png|OUT.svg|OUT.pdf FILE [--error none|sd|se|var|ci] "
     "[--arrangement AxB|BxA|AxC|CxA|BxC|CxB] [--held N] [--size WIDTHxHEIGHT] [--transform NAME] "
     "[--value COL ...]",
     "Open the data file FILE as File > Open does (it must hold a design), run the analysis of\n"
     "the Graph command and write the means graph, WIDTHxHEIGHT pixels (default 1056x512): as\n"
     "SVG when OUT ends in .svg, as PDF when it ends in .pdf, otherwise as a PNG image (OUT with\n"
     "its extension replaced by .png). --error chooses the error bars\n"
     "(default none), --arrangement the horizontal and line factors (default AxB; the last four\n"
     "need three factors), --held the level of the third factor (default 1). NAME as for\n"
     "--report. Exit status 1 when the analysis cannot run. The table options of --report read\n"
     "FILE as a long table.",
     nullptr},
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

}   // namespace

TExitStatus UsageError(const std::string& command, const std::string& problem) {
    std::cerr << "varidex: " << problem << '\n';
    if (const TCommand* found = FindCommand(command))
        std::cerr << "Usage: " << Synopsis(*found) << '\n';
    else
        std::cerr << "Run 'varidex --help' for the options.\n";
    return TExitStatus::Failed;
}

// The decimal and thousands separators of the user's locale, as the desktop program reads them.
TLocaleFormat ReadLocaleFormat() {
    TLocaleFormat format;
    if (!std::setlocale(LC_NUMERIC, "")) return format;
    const std::lconv* conv = std::localeconv();
    if (conv && conv->decimal_point && conv->decimal_point[0] && !conv->decimal_point[1])
        format.DecimalSeparator = conv->decimal_point[0];
    if (conv && conv->thousands_sep && conv->thousands_sep[0] && !conv->thousands_sep[1])
        format.ThousandSeparator = conv->thousands_sep[0];
    std::setlocale(LC_NUMERIC, "C");
    return format;
}

namespace {

// What of FILE's data cells an export cannot carry: data columns past a native file's design,
// values on lines without a separator, and characters other than numbers and separators.
// Nothing is measured for a file that cannot be read or has a bad header; opening it says so.
TDataBlockLoss ExportLoss(const std::string& file, IPlatformServices& platform) {
    TTextFileParts text;
    std::string error;
    const TFileFormat format = FormatFromExtension(file);
    if (format == TFileFormat::Unknown ||
        !text.Open(file, 0, format == TFileFormat::Native ? NativeHeaderLines : 0, error))
        return {};
    std::size_t blockStart = 0;
    std::int64_t kept = -1;   // every column, the widest line's
    if (format == TFileFormat::Native) {
        const TNativeHeader header = ParseNativeHeader(text.Start());
        if (header.Status != TNativeHeader::Ok) return {};
        blockStart = header.DataStart;
        TDesign design;
        ApplyNativeHeader(design, header);
        TMessages messages;
        design.Kind = KindFromFactors(design, messages);
        platform.ShowMessages(messages);
        kept = ConditionCount(design);
    }
    TDataBlockLossMeasure loss(kept >= 0 ? kept : std::numeric_limits<std::int64_t>::max());
    if (!text.ReadParts(
            blockStart, [&](std::string_view part) { loss.Add(part); }, error))
        return {};
    return loss.Finish();
}

void WarnAboutExportLoss(const TDataBlockLoss& loss, const std::string& file,
                         const std::string& out) {
    const auto count = [](std::int64_t n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    if (loss.CellsBeyond > 0)
        std::cerr << "varidex: warning: " << count(loss.CellsBeyond, "cell") << " of " << file
                  << " lie in data columns beyond its design's conditions and are not in " << out
                  << ".\n";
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

TExitStatus RunExport(const std::vector<std::string>& args) {
    TExportArguments exported;
    std::string problem;
    if (!ParseExportArguments(args, exported, problem)) return UsageError("--export", problem);
    const std::string& out = exported.Out;
    const std::string& file = exported.File;
    // The conversion is lossy and the save replaces the target: never the input itself.
    const std::string written = ChangeFileExt(out, FormatExtension(exported.Format));
    if (IsSameFile(written, file)) {
        std::cerr << "varidex: the output file " << written << " is the data file " << file
                  << " itself; nothing was written. Export to another file.\n";
        return TExitStatus::Failed;
    }
    TCommandPlatformServices services;
    // A long table is reshaped, not converted cell by cell: nothing of it is dropped unsaid.
    const TDataBlockLoss loss = exported.Table.Used ? TDataBlockLoss{} : ExportLoss(file, services);

    TDocument doc(services, ReadLocaleFormat());
    // The cells go from the file straight into the saved one, without a sheet of them.
    if (!OpenDataForCommand(doc, file, exported.Table, TOpenFor::Export))
        return TExitStatus::Failed;
    services.SaveName = out;
    services.SaveFilterIndex = exported.Format == TFileFormat::Native           ? 1
                               : exported.Format == TFileFormat::CommaDelimited ? 2
                                                                                : 3;
    const int messagesBefore = services.MessageCount;
    if (!doc.Save1Click()) {
        if (services.MessageCount == messagesBefore)
            std::cerr << "Nothing was written to " << out << ": the sheet has no data cells.\n";
        return TExitStatus::Failed;
    }
    WarnAboutExportLoss(loss, file, written);
    return TExitStatus::Succeeded;
}

TExitStatus RunVersion(const std::vector<std::string>& args) {
    TCommandSyntax syntax;
    syntax.OtherOptionsAreOperands = true;
    syntax.TakeOperand = [](const std::string&) {
        return std::string("--version takes no arguments");
    };
    std::string problem;
    if (!ParseCommandArguments(args, syntax, problem)) return UsageError("--version", problem);
    std::cout << "Varidex " << VARIDEX_VERSION << '\n';
    return OutputWritten(std::cout) ? TExitStatus::Succeeded : TExitStatus::Failed;
}

// Arguments after --help are passed over.
TExitStatus RunHelp(const std::vector<std::string>& /*args*/) {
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
              << ExitCode(TExitStatus::Failed) << " when a command is refused or fails.\n";
    return OutputWritten(std::cout) ? TExitStatus::Succeeded : TExitStatus::Failed;
}

// Runs the command named by args[0]; argv (null when run in this process alone) goes to the
// desktop module for a command that draws.
int RunCommand(const std::vector<std::string>& args, bool& handled, int argc, char** argv) {
    handled = !args.empty() && args[0].rfind("--", 0) == 0;
    if (!handled) return ExitCode(TExitStatus::Succeeded);
    const TCommand* command = FindCommand(args[0]);
    if (!command) return ExitCode(UsageError("", "unknown option " + args[0]));
    if (!command->Run) {
        if (argv) return RunGuiModule(argc, argv);
        std::cerr << "varidex: " << command->Name << " is not available in this build\n";
        return ExitCode(TExitStatus::Failed);
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    return ExitCode(RunGuarded([&] { return command->Run(rest); }));
}

}   // namespace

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

bool OpenFileForCommand(TDocument& doc, const std::string& file, TOpenFor purpose) {
    if (!IsExistingFile(file)) {
        const std::string kind = OtherFileKind(file);
        doc.Platform().ShowMessage(kind.empty() ? "No such data file: " + file
                                                : "Unable to open the file " + file + ": it is " +
                                                      kind + ", not a data file.",
                                   TMessageKind::Error);
        return false;
    }
    switch (purpose) {
        case TOpenFor::Values: return doc.OpenTextFileValues(file);
        case TOpenFor::Export: return doc.OpenTextFileForExport(file);
        case TOpenFor::Sheet: break;
    }
    return doc.OpenTextFile(file);
}

int RunCommandLine(int argc, char** argv, bool& handled) {
    // A program started without even its own name (argc 0) has no arguments either.
    std::vector<std::string> args;
    if (argc > 1) args.assign(argv + 1, argv + argc);
    return RunCommand(args, handled, argc, argv);
}

int RunCommandLine(const std::vector<std::string>& args, bool& handled) {
    return RunCommand(args, handled, 0, nullptr);
}
