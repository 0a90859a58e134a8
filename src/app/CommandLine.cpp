// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <string_view>

#include "app/CommandArguments.h"
#include "app/CommandGuard.h"
#include "app/Document.h"
#include "app/GuiModule.h"
#include "app/ReportCommand.h"
#include "app/StandardStreams.h"
#include "app/TableCommand.h"
#include "files/DataBlock.h"
#include "files/DataFileOpener.h"
#include "files/FileFormat.h"
#include "files/NativeFile.h"
#include "files/TextFileIO.h"
#include "stats/NumberFormat.h"

#ifndef VARIDEX_VERSION
#error "VARIDEX_VERSION must be defined by the build"
#endif

namespace {

// One command of the tool. Run gets the arguments that follow the command's name and the
// user's number format; a command without Run draws with Qt and is run by the desktop module.
struct TCommand {
    const char* Name;
    const char* Arguments;   // the synopsis after the name
    const char* Help;        // the lines --help prints under the synopsis
    TExitStatus (*Run)(const std::vector<std::string>& args, const TLocaleFormat& format);
};

TExitStatus RunExport(const std::vector<std::string>& args, const TLocaleFormat& format);
TExitStatus RunVersion(const std::vector<std::string>& args, const TLocaleFormat& format);
TExitStatus RunHelp(const std::vector<std::string>& args, const TLocaleFormat& format);

// Each line of Help fits in 80 columns with the indent --help gives it.
const TCommand Commands[] = {
    {"--report", "FILE [OPTION]...",
     "Print the results text of the data file FILE, a .vrz file that holds a\n"
     "design (- reads it from standard input), as the results window shows it.\n"
     "  --transform=NAME  none, sqrt, log, reciprocal, arcsin, -sqrt, -log or\n"
     "                    -reciprocal\n"
     "  --format=FORMAT   text (default) or json\n"
     "  --extended        add the EXTENDED STATISTICS section to the text\n"
     "  --simple-effects  add the simple effects (each factor's pairs at every\n"
     "                    level of another) to the extended section and JSON\n"
     "  --crlf            end the lines with CR LF",
     RunReport},
    {GraphCommandName, "OUT FILE [OPTION]...",
     "Write the means graph of FILE to OUT, as PNG, SVG or PDF by OUT's\n"
     "extension (.png, .svg or .pdf); OUT - writes it to standard output.\n"
     "  --error=BARS       none (default), sd, se, var, ci or morey, the\n"
     "                     within-subject 95% interval (within factors only)\n"
     "  --arrangement=AxB  the horizontal and line factors: AxB (default), BxA,\n"
     "                     or with three factors AxC, CxA, BxC, CxB\n"
     "  --held=N           the level of the third factor (default 1)\n"
     "  --plot=PLOT        means (default) or qq, the normal Q-Q plot of the\n"
     "                     residuals\n"
     "  --size=WxH         in pixels (default 1056x512)\n"
     "  --transform=NAME   as for --report\n"
     "  --format=TYPE      png (default), svg or pdf: the picture's type when\n"
     "                     OUT is -; otherwise it must match OUT's extension",
     nullptr},
    {"--export", "OUT FILE",
     "Open FILE as File > Open does and save it as OUT in the format of OUT's\n"
     "extension: .vrz (native; FILE must hold a design), .csv or .txt (data\n"
     "cells only). OUT - writes the native format to standard output.",
     RunExport},
    {"--version", "", "Print the program's version (also -V).", RunVersion},
    {"--help", "", "Print this help (also -h).", RunHelp},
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

namespace {

// The locale that setlocale(LC_NUMERIC, "") takes: the first of LC_ALL, LC_NUMERIC and LANG
// that is set and not empty; none is the C locale.
std::string_view NumericLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
            return value;
    return "C";
}

// True for the C locale under its names, whose numbers have a point and no thousands
// separator: the C library's own, and its UTF-8 form unless locales come from elsewhere
// (LOCPATH). Loading them would cost a few hundred microseconds of every command's start.
bool IsCNumericLocale(std::string_view name) {
    if (name == "C" || name == "POSIX") return true;
    return (name == "C.UTF-8" || name == "C.utf8") && std::getenv("LOCPATH") == nullptr;
}

}   // namespace

// The decimal and thousands separators of the user's locale, as the desktop program reads them.
TLocaleFormat ReadLocaleFormat() {
    TLocaleFormat format;
    if (IsCNumericLocale(NumericLocaleName())) return format;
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
    TDataFileOpener opener;
    if (!opener.Open(file) || !opener.ReadHeader()) return {};
    std::int64_t kept = -1;   // every column, the widest line's
    if (opener.Native()) {
        TDesign design;
        ApplyNativeHeader(design, opener.Header());
        TMessages messages;
        design.Kind = KindFromFactors(design, messages);
        platform.ShowMessages(messages);
        kept = ConditionCount(design);
    }
    TDataBlockLossMeasure loss(kept >= 0 ? kept : std::numeric_limits<std::int64_t>::max());
    std::string error;
    if (!opener.Read(loss, error)) return {};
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

TExitStatus RunExport(const std::vector<std::string>& args, const TLocaleFormat& format) {
    TExportArguments exported;
    std::string problem;
    if (!ParseExportArguments(args, exported, problem)) return UsageError("--export", problem);
    // "-": the native file goes to standard output once it is complete.
    TStandardStreamFile toOutput;
    if (exported.Out == "-") {
        if (!toOutput.Make("stdout", ".vrz", problem)) {
            std::cerr << "varidex: " << problem << '\n';
            return TExitStatus::Failed;
        }
        exported.Out = toOutput.Path();
    }
    const std::string& out = exported.Out;
    const std::string& file = exported.File;
    // The conversion is lossy and the save replaces the target: never the input itself.
    const std::string written = ChangeFileExt(out, FormatExtension(exported.Format));
    if (const std::string refusal = SameFileRefusal(written, file); !refusal.empty()) {
        std::cerr << "varidex: " << refusal << " Export to another file.\n";
        return TExitStatus::Failed;
    }
    TCommandPlatformServices services;
    // A long table is reshaped, not converted cell by cell: nothing of it is dropped unsaid.
    const TDataBlockLoss loss = exported.Table.Used ? TDataBlockLoss{} : ExportLoss(file, services);

    TDocument doc(services, format);
    // The cells go from the file straight into the saved one, without a sheet of them.
    if (!OpenDataForCommand(doc, file, exported.Table, TOpenFor::Export))
        return TExitStatus::Failed;
    const int messagesBefore = services.MessageCount;
    if (!doc.SaveAs(out, exported.Format)) {
        if (services.MessageCount == messagesBefore)
            std::cerr << "varidex: nothing was written to " << out
                      << ": the sheet has no data cells.\n";
        return TExitStatus::Failed;
    }
    WarnAboutExportLoss(loss, file, written);
    if (!toOutput.Path().empty() && !toOutput.CopyTo(std::cout, problem)) {
        std::cerr << "varidex: " << problem << '\n';
        return TExitStatus::Failed;
    }
    return TExitStatus::Succeeded;
}

TExitStatus RunVersion(const std::vector<std::string>& args, const TLocaleFormat& /*format*/) {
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
TExitStatus RunHelp(const std::vector<std::string>& /*args*/, const TLocaleFormat& /*format*/) {
    std::cout << "Usage: varidex [FILE]\n"
                 "  or:  varidex COMMAND [ARGUMENT]...\n\n"
                 "Analysis of variance for small balanced experiments. Without a command the\n"
                 "desktop program starts and opens FILE when one is given.\n\n"
                 "Commands:\n";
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
    std::cout << "\nTable options, for --report, --graph and --export: FILE is a long table,\n"
                 "one row per value; COL is a header name or a column number from 1.\n"
                 "  --value=COL          the values (needed with any other table option)\n"
                 "  --subject=COL        the subjects (needed for within-subject factors)\n"
                 "  --between=COL[,COL]  between-subject factors\n"
                 "  --within=COL[,COL]   within-subject factors\n"
                 "  --drop-incomplete    leave out subjects without a value in every condition\n"
                 "  --separator=SEP      , or ; or tab (found in the file when not given)\n"
                 "  --decimal-comma      the numbers are written with a decimal comma\n"
                 "  --header=yes|no      line 1 is the header, or data (found when not given)\n"
                 "  --levels=COL=L,L,... the levels of factor COL in this order (repeatable;\n"
                 "                       else numbers ascending, other names as first seen;\n"
                 "                       \\, is a comma inside a level)\n"
                 "\nAn option's value follows it after = or as the next argument. -- ends the\n"
                 "options; the arguments after it are file names.\n"
                 "\nExamples:\n"
                 "  varidex --report data.vrz\n"
                 "  varidex --report data.vrz --format=json > results.json\n"
                 "  varidex --report - --extended < data.vrz\n"
                 "  varidex --graph means.svg data.vrz --error=se\n"
                 "  varidex --export data.vrz long.csv --value=rt --subject=id --within=cond\n"
                 "\nExit status:\n"
                 "  0  success\n"
                 "  1  the analysis could not run (empty cells, fewer than 2 rows or columns),\n"
                 "     or ran without the transform asked for (refused for the data)\n"
                 "  2  a usage error, a file that cannot be read or has no design, or a\n"
                 "     command refused or failed\n"
                 "\nMessages go to standard error, after \"varidex: \".\n"
                 "The user guide is in /usr/share/doc/varidex/guide.html (Help > User guide).\n";
    return OutputWritten(std::cout) ? TExitStatus::Succeeded : TExitStatus::Failed;
}

// Runs the command named by args[0]; argv (null when run in this process alone) goes to the
// desktop module for a command that draws. The number format is the user's locale's, read
// here once for the command, unless one is given.
int RunCommand(const std::vector<std::string>& given, bool& handled, char** argv,
               const std::optional<TLocaleFormat>& givenFormat) {
    handled = !given.empty() && IsCommandWord(given[0]);
    if (!handled) return ExitCode(TExitStatus::Succeeded);
    const std::vector<std::string> args = NormalizeCommandWord(given);
    const TCommand* command = FindCommand(args[0]);
    if (!command) return ExitCode(UsageError("", "unknown option " + args[0]));
    if (!command->Run) {
        if (!argv) {
            std::cerr << "varidex: " << command->Name << " is not available in this build\n";
            return ExitCode(TExitStatus::Failed);
        }
        // The desktop module reads the command in its long form.
        std::vector<std::string> words(args);
        words.insert(words.begin(), argv[0]);
        std::vector<char*> normal;
        for (std::string& word : words) normal.push_back(word.data());
        normal.push_back(nullptr);
        return RunGuiModule(static_cast<int>(words.size()), normal.data());
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    const TLocaleFormat format = givenFormat ? *givenFormat : ReadLocaleFormat();
    return ExitCode(RunGuarded([&] { return command->Run(rest, format); }));
}

}   // namespace

void TCommandPlatformServices::ShowMessage(const std::string& text, TMessageKind) {
    ++MessageCount;
    Messages.push_back(text);
    std::cerr << "varidex: " << CommandWording(text) << '\n';
}

std::string CommandWording(const std::string& message) {
    // The desktop program's advice names its buttons; a command names the options instead.
    static const struct {
        const char* Desktop;
        const char* Command;
    } advice[] = {
        {" [press the 'Design' button]",
         " (a .vrz file holds one; a long table gets one from --value, --subject, --between "
         "and --within)"},
    };
    std::string text = message;
    for (const auto& a : advice) {
        const auto at = text.find(a.Desktop);
        if (at != std::string::npos) text.replace(at, std::string(a.Desktop).size(), a.Command);
    }
    return text;
}

TAnswer TCommandPlatformServices::Ask(const std::string&, TButtons, TMessageKind) {
    return TAnswer::Yes;
}

bool OpenFileForCommand(TDocument& doc, const std::string& file, TOpenFor purpose) {
    // The desktop program passes over a name of no file in silence; a command says so.
    const TDataFileCheck check = CheckDataFile(file);
    if (check.State == TDataFileState::Missing || check.State == TDataFileState::NotAFile) {
        doc.Platform().ShowMessage(check.Message, TMessageKind::Error);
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
    return RunCommand(args, handled, argv, std::nullopt);
}

int RunCommandLine(const std::vector<std::string>& args, bool& handled,
                   const TLocaleFormat& format) {
    return RunCommand(args, handled, nullptr, format);
}
