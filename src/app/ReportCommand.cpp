#include "app/ReportCommand.h"

#include <iostream>

#include "app/CommandGuard.h"
#include "app/CommandLine.h"
#include "app/Document.h"
#include "app/TableCommand.h"
#include "results/ExtendedReport.h"
#include "results/ResultsJson.h"
#include "results/ResultsText.h"
#include "sheet/Transforms.h"
#include "stats/NumberFormat.h"

const char* const ReportArguments =
    "FILE [--transform NAME] [--crlf] [--format text|json] [--extended] [--value COL ...]";
const char* const ReportHelp =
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
    "with --graph and --export as well.";

namespace {

// The text report's lines go to the output as they are formed.
class TStreamSink : public TLineSink {
public:
    explicit TStreamSink(std::ostream& out) : out_(out) {}
    void Write(std::string_view text) override {
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

private:
    std::ostream& out_;
};

// The JSON report reads the records, not the lines.
class TDiscardSink : public TLineSink {
public:
    void Write(std::string_view) override {}
};

int ReportUsage(const std::string& problem) {
    std::cerr << "varidex: " << problem << '\n'
              << "Usage: varidex --report " << ReportArguments << '\n';
    return CommandFailed;
}

}  // namespace

int RunReport(const std::vector<std::string>& arguments, std::ostream& out) {
    std::vector<std::string> args = arguments;
    TTableCommandOptions table;
    std::string problem;
    if (!ExtractTableOptions(args, table, problem)) return ReportUsage(problem);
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
    // A data file needs its numbers alone: it goes straight into the cell buffer. A long table
    // is reshaped into the sheet first.
    const bool valuesOnly = !table.Used;
    if (!OpenDataForCommand(doc, file, table, valuesOnly)) return CommandFailed;
    // A text file has no design; opening it has already said so.
    if (doc.DesignUnspecified) return CommandFailed;

    doc.TransformCode = transform;
    // Neither report keeps what it does not print: the text streams its lines (nothing is
    // written before the analysis has got past the ANOVA, whose failure leaves a few lines at
    // most in the buffer) and records no pairs; the JSON keeps the records and no lines. The
    // extended section lists the pairs again with adjusted p values, so it keeps them too.
    const char* const eol = crlf ? "\r\n" : "\n";
    TStreamSink toOutput(out);
    TDiscardSink discard;
    doc.Results.KeepPairs = json || extended;
    doc.Results.Memo.StreamTo(json ? static_cast<TLineSink*>(&discard) : &toOutput, eol);
    const int messagesBefore = services.MessageCount;
    if (!(valuesOnly ? doc.ComputeResultsFromValues() : doc.ComputeResults())) {
        if (services.MessageCount == messagesBefore)
            Platform().ShowMessage(AnalysisNotRunMessage(doc.Buffer.get()), TMessageKind::Error);
        return ReportAnalysisFailed;
    }

    if (json) {
        out << ResultsJson(doc.Design, doc.Results.Transform, doc.Results, services.Messages);
    } else {
        doc.Results.Memo.Flush();
        out << ResultsDetailsText(doc.Results, eol);
        if (extended) out << ExtendedStatisticsText(doc.Results, eol);
    }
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
