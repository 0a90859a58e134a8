#include "app/ReportCommand.h"

#include <iostream>

#include "app/CommandGuard.h"
#include "app/CommandLine.h"
#include "app/Document.h"
#include "results/ResultsJson.h"
#include "results/ResultsText.h"
#include "sheet/Transforms.h"

const char* const ReportArguments = "FILE [--transform NAME] [--crlf] [--format text|json]";
const char* const ReportHelp =
    "Open the data file FILE as File > Open does (it must hold a design: a .vrz file), run\n"
    "the analysis of the Results command and print the results window's text. NAME is one of\n"
    "none, sqrt, log, reciprocal, arcsin, -sqrt, -log, -reciprocal. --crlf ends lines with\n"
    "CR LF instead of LF; --format json prints the same results as one JSON document.\n"
    "Exit status 1 when the analysis cannot run (empty cells, fewer than 2 rows or columns)\n"
    "or runs without the transform asked for (refused for the data).";

namespace {

int ReportUsage(const std::string& problem) {
    std::cerr << "varidex: " << problem << '\n'
              << "Usage: varidex --report " << ReportArguments << '\n';
    return CommandFailed;
}

}  // namespace

int RunReport(const std::vector<std::string>& args, std::ostream& out) {
    std::string file;
    int transform = 0;
    bool crlf = false;
    bool json = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--crlf") {
            crlf = true;
        } else if (arg == "--transform" || arg == "--format") {
            if (i + 1 >= args.size()) return ReportUsage(arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "--transform") {
                if (!TransformFromName(value, transform))
                    return ReportUsage("unknown transform " + value);
            } else if (value == "json" || value == "text") {
                json = value == "json";
            } else {
                return ReportUsage("unknown format " + value);
            }
        } else if (arg.rfind("--", 0) == 0) {
            return ReportUsage("unknown option " + arg);
        } else if (file.empty()) {
            file = arg;
        } else {
            return ReportUsage("only one data file can be reported");
        }
    }
    if (file.empty()) return ReportUsage("--report needs a data file");

    ReadLocaleFormat();
    TCommandPlatformServices services;
    TDocument doc;
    if (!OpenFileForCommand(doc, file)) return CommandFailed;
    // A text file has no design; opening it has already said so.
    if (doc.DesignUnspecified) return CommandFailed;

    doc.TransformCode = transform;
    const int messagesBefore = services.MessageCount;
    if (!doc.ComputeResults()) {
        if (services.MessageCount == messagesBefore)
            Platform().ShowMessage(AnalysisNotRunMessage(doc.Sheet), TMessageKind::Error);
        return ReportAnalysisFailed;
    }

    if (json)
        out << ResultsJson(doc.Design, doc.Results.Transform, doc.Results, services.Messages);
    else if (crlf)
        out << ResultsText(doc.Results, "\r\n");
    else  // the lines as they are kept, without a copy of the whole text
        out << doc.Results.Memo.Text() << ResultsDetailsText(doc.Results, "\n");
    out.flush();
    if (!out) {
        std::cerr << "varidex: the report could not be written\n";
        return CommandFailed;
    }
    // The numbers are those of the untransformed data: the run did not do what was asked.
    if (doc.Results.Transform != transform) return ReportAnalysisFailed;
    return CommandSucceeded;
}

int RunReport(const std::vector<std::string>& args) { return RunReport(args, std::cout); }
