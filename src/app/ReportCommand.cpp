// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ReportCommand.h"

#include <iostream>

#include "app/CommandArguments.h"
#include "app/CommandLine.h"
#include "app/Document.h"
#include "app/StandardStreams.h"
#include "app/TableCommand.h"
#include "results/ExtendedReport.h"
#include "results/ResultsJson.h"
#include "results/ResultsText.h"
#include "stats/NumberFormat.h"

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

}   // namespace

TExitStatus RunReport(const std::vector<std::string>& args, const TLocaleFormat& format,
                      std::ostream& out) {
    TReportArguments report;
    std::string problem;
    if (!ParseReportArguments(args, report, problem)) return UsageError("--report", problem);

    // "-": standard input, kept in a temporary file while the report runs.
    TStandardStreamFile input;
    if (report.File == "-") {
        std::string error;
        if (!input.Make("stdin", report.Table.Used ? ".csv" : ".vrz", error) ||
            !input.ReadStandardInput(error)) {
            std::cerr << "varidex: " << error << '\n';
            return TExitStatus::Failed;
        }
        report.File = input.Path();
    }

    TCommandPlatformServices services;
    TDocument doc(services, format);
    // No report keeps what it does not print: the text streams its lines (nothing is written
    // before the analysis has got past the ANOVA, whose failure leaves a few lines at most in
    // the buffer) and records no pairs. The JSON and the extended section list the pairs with
    // adjusted p values: the run keeps each pair's p value alone and the pairs are made again
    // as they are written. The JSON forms no lines at all.
    const char* const eol = report.CrLf ? "\r\n" : "\n";
    TStreamSink toOutput(out);
    const TExitStatus analysed =
        OpenAndAnalyse(doc, services, report.File, report.Table, report.Transform,
                       [&](TDocument& opened) {
        opened.Results.KeepPairs = false;
        opened.Results.ReplayPairs = report.Json || report.Extended;
        opened.Results.ExtendedFigures = report.Json || report.Extended;
        opened.Results.KeepSimpleEffects = report.SimpleEffects;
        opened.Results.KeepResiduals = false;   // no Q-Q plot
        if (report.Json)
            opened.Results.Memo.DiscardLines();
        else
            opened.Results.Memo.StreamTo(&toOutput, eol);
        return TExitStatus::Succeeded;
        });
    if (analysed != TExitStatus::Succeeded) return analysed;

    if (report.Json) {
        WriteResultsJson(doc.Design, doc.Results.Transform, doc.Results, services.Messages,
                         toOutput);
    } else {
        doc.Results.Memo.Flush();
        out << ResultsDetailsText(doc.Results, eol);
        if (report.Extended) {
            TResultsMemo extended;
            extended.StreamTo(&toOutput, eol);
            AppendExtendedStatistics(doc.Results, extended, format, report.SimpleEffects);
            extended.Flush();
        }
    }
    out.flush();
    if (!out) {
        std::cerr << "varidex: the report could not be written\n";
        return TExitStatus::Failed;
    }
    // The numbers are those of the untransformed data: the run did not do what was asked.
    return AnalysisOutcome(doc, report.Transform);
}

TExitStatus RunReport(const std::vector<std::string>& args, const TLocaleFormat& format) {
    return RunReport(args, format, std::cout);
}
