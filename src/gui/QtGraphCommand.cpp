// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtGraphCommand.h"

#include <QGuiApplication>
#include <iostream>

#include "app/CommandArguments.h"
#include "app/CommandGuard.h"
#include "app/CommandLine.h"
#include "app/Document.h"
#include "app/StandardStreams.h"
#include "app/TableCommand.h"
#include "design/ConditionLayout.h"
#include "files/TextFileIO.h"
#include "graph/GraphRenderer.h"
#include "graph/QQPlot.h"
#include "gui/QtCanvas.h"
#include "results/Results.h"
#include "stats/NumberFormat.h"

namespace {

// Static: a Qt message handler is a plain function with no context to hold the one before it.
QtMessageHandler previousHandler = nullptr;

// Without a session (a script run as root, a cron job) Qt notes on standard error that
// XDG_RUNTIME_DIR is not set and picks a folder of its own; the offscreen drawing never uses
// that folder, so the notice is dropped. Every other message goes on as before.
void DropRuntimeDirNotice(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (previousHandler) previousHandler(type, context, text);
}

}   // namespace

namespace {

TExitStatus DrawGraphCommand(const std::vector<std::string>& args, int& argc, char** argv) {
    TGraphCommand command;
    std::string problem;
    if (!ParseGraphCommand(args, command, problem)) return UsageError(GraphCommandName, problem);

    const TPictureFormat pictureFormat = command.Format == 's'   ? TPictureFormat::Svg
                                         : command.Format == 'd' ? TPictureFormat::Pdf
                                                                 : TPictureFormat::Png;
    // "-": the picture is drawn into a temporary file and copied to standard output.
    TStandardStreamFile toOutput;
    if (command.Out == "-") {
        if (!toOutput.Make("stdout", PictureFileName("", pictureFormat), problem)) {
            std::cerr << "varidex: " << problem << '\n';
            return TExitStatus::Failed;
        }
        command.Out = toOutput.Path();
    }
    // The picture replaces its target: never the data file it is drawn from (a link named
    // like a picture can lead there).
    const std::string refusal =
        SameFileRefusal(PictureFileName(command.Out, pictureFormat), command.File);
    if (!refusal.empty()) {
        std::cerr << "varidex: " << refusal << " Write the graph to another file.\n";
        return TExitStatus::Failed;
    }

    // The descriptive table and the axis labels are written in the user's format, read once.
    const TLocaleFormat format = ReadLocaleFormat();
    TCommandPlatformServices services;
    TDocument doc(services, format);
    TLevelCounts model;
    TGraphSelection& selection = command.Selection;
    // The selectors the graph window would offer for this design.
    const auto offerSelection = [&](TDocument& opened) {
        const TDesign& design = opened.Design;
        model = NormaliseLevelCounts(design.A().Levels, design.B().Levels, design.C().Levels);
        if (model.FactorCount == 2 && selection.Arrangement > 1)
            return UsageError(GraphCommandName, "the arrangement " +
                                                    ArrangementTexts()[selection.Arrangement] +
                                                    " needs a design with three factors");
        if (model.FactorCount == 3) {
            const int heldLevels[6] = {model.C, model.C, model.B, model.B, model.A, model.A};
            const int levels = heldLevels[selection.Arrangement];
            if (selection.HeldLevel > levels)
                return UsageError(GraphCommandName, "the held level " +
                                                        std::to_string(selection.HeldLevel) +
                                                        " is past the held factor's " +
                                                        std::to_string(levels) + " levels");
        } else if (command.HeldGiven && selection.HeldLevel != 1) {
            return UsageError(GraphCommandName, "--held needs a design with three factors");
        }
        if (selection.ErrorIndex == MoreyErrorIndex && IsBetweenOnly(design.Kind))
            return UsageError(GraphCommandName,
                              "--error morey needs a design with a within-subject factor");
        opened.Results.KeepPairs = false;   // the graph reads the condition records only
        opened.Results.KeepResiduals = command.View == TGraphView::QQ;
        return TExitStatus::Succeeded;
    };
    const TExitStatus analysed = OpenAndAnalyse(doc, services, command.File, command.Table,
                                                command.Transform, offerSelection);
    if (analysed != TExitStatus::Succeeded) return analysed;

    TGraphData data;
    TGraphOptions options;
    TQQPlotData qq;
    if (command.View == TGraphView::QQ) {
        qq = MakeQQPlotData(doc.Results.Residuals);
        if (qq.Empty()) {
            std::cerr << "varidex: the Q-Q plot has no residuals to draw: the data columns do "
                         "not match the design's conditions\n";
            return TExitStatus::AnalysisFailed;
        }
    } else {
        TMessages messages;
        ReadGraf(data, options, selection, doc.Design, doc.Results.Conditions, messages, format);
        services.ShowMessages(messages);
        if (!data.Ready) return TExitStatus::AnalysisFailed;
    }

    // The drawing needs fonts but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(DropRuntimeDirNotice);
    QGuiApplication app(argc, argv);
    TQtCanvas canvas;
    TGraphDrawRequest request;
    request.ClientWidth = command.Width;
    request.ClientHeight = command.Height;
    request.ErrorIndex = selection.ErrorIndex;
    request.FileName = command.Out;
    request.Format = pictureFormat;
    request.DataFile = command.File;
    TGraphLayout layout = command.View == TGraphView::QQ
                              ? DrawQQPlot(canvas, qq, options, request, format)
                              : DrawGraph(canvas, data, options, request, format);
    OutputGraphPicture(canvas, request, layout);
    services.ShowMessages(layout.Messages);
    if (layout.SavedAs.empty()) {
        if (!layout.OutputFailed) std::cerr << "varidex: the graph has nothing to draw\n";
        return TExitStatus::Failed;
    }
    if (!toOutput.Path().empty() && !toOutput.CopyTo(std::cout, problem)) {
        std::cerr << "varidex: " << problem << '\n';
        return TExitStatus::Failed;
    }
    // Drawn from the untransformed data: the run did not do what was asked.
    return AnalysisOutcome(doc, command.Transform);
}

}   // namespace

int RunGraphCommand(const std::vector<std::string>& args, int& argc, char** argv) {
    return ExitCode(RunGuarded([&] { return DrawGraphCommand(args, argc, argv); }));
}
