#include "app/ReportCommand.h"

#include <iostream>

#include "app/CommandLine.h"
#include "app/Document.h"
#include "results/ExtendedReport.h"
#include "results/ResultsJson.h"
#include "results/ResultsText.h"
#include "sheet/Transforms.h"

const char* const ReportArguments =
    "FILE [--transform NAME] [--crlf] [--format text|json] [--extended]";
const char* const ReportHelp =
    "Open the data file FILE as File > Open does (it must hold a design: a .vrz file), run\n"
    "the analysis of the Results command and print the results window's text. NAME is one of\n"
    "none, sqrt, log, reciprocal, arcsin, -sqrt, -log, -reciprocal. --crlf ends lines with\n"
    "CR LF instead of LF; --format json prints the same results as one JSON document.\n"
    "--extended follows the text with the EXTENDED STATISTICS section (effect sizes,\n"
    "sphericity tests and corrections, adjusted pairwise p values); the JSON always has them.\n"
    "Exit status 1 when the analysis cannot run (empty cells, fewer than 2 rows or columns).";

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
    bool extended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--crlf") {
            crlf = true;
        } else if (arg == "--extended") {
            extended = true;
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
    if (!doc.ComputeResults()) return ReportAnalysisFailed;

    const std::string eol = crlf ? "\r\n" : "\n";
    if (json)
        out << ResultsJson(doc.Design, transform, doc.Results);
    else if (crlf)
        out << ResultsText(doc.Results, eol);
    else  // the lines as they are kept, without a copy of the whole text
        out << doc.Results.Memo.Text() << ResultsDetailsText(doc.Results, eol);
    if (extended && !json) out << ExtendedStatisticsText(doc.Results, eol);
    out.flush();
    if (!out) {
        std::cerr << "varidex: the report could not be written\n";
        return CommandFailed;
    }
    return CommandSucceeded;
}

int RunReport(const std::vector<std::string>& args) { return RunReport(args, std::cout); }
