#include "graph/QtGraphCommand.h"

#include <QGuiApplication>
#include <iostream>

#include "app/CommandGuard.h"
#include "app/CommandLine.h"
#include "app/Document.h"
#include "app/TableCommand.h"
#include "results/ComputeAnova.h"
#include "engine/Anova.h"
#include "graph/GraphRenderer.h"
#include "graph/QtCanvas.h"
#include "stats/NumberFormat.h"

namespace {

QtMessageHandler previousHandler = nullptr;

// Without a session (a script run as root, a cron job) Qt notes on standard error that
// XDG_RUNTIME_DIR is not set and picks a folder of its own; the offscreen drawing never uses
// that folder, so the notice is dropped. Every other message goes on as before.
void DropRuntimeDirNotice(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (previousHandler) previousHandler(type, context, text);
}

}  // namespace

namespace {

int DrawGraphCommand(const std::vector<std::string>& arguments, int& argc, char** argv) {
    TGraphCommand command;
    std::string problem;
    std::vector<std::string> args = arguments;
    TTableCommandOptions table;
    if (!ExtractTableOptions(args, table, problem) || !ParseGraphCommand(args, command, problem))
        return GraphUsage(problem);

    ReadLocaleFormat();
    TCommandPlatformServices services;
    TDocument doc;
    // A data file needs its numbers alone: it goes straight into the cell buffer. A long table
    // is reshaped into the sheet first.
    const bool valuesOnly = !table.Used;
    if (!OpenDataForCommand(doc, command.File, table, valuesOnly)) return GraphUsageOrFileError;
    // A text file has no design; opening it has already said so.
    if (doc.DesignUnspecified) return GraphUsageOrFileError;

    // The selectors the graph window would offer for this design.
    TANOVAModel model;
    LoadModel(doc.Design, model);
    TGraphSelection& selection = command.Selection;
    if (model.FactorCount == 2 && selection.Arrangement > 1)
        return GraphUsage("the arrangement " + ArrangementTexts()[selection.Arrangement] +
                          " needs a design with three factors");
    if (model.FactorCount == 3) {
        const int heldLevels[6] = {model.CLevels, model.CLevels, model.BLevels,
                                   model.BLevels, model.ALevels, model.ALevels};
        const int levels = heldLevels[selection.Arrangement];
        if (selection.HeldLevel > levels)
            return GraphUsage("the held level " + std::to_string(selection.HeldLevel) +
                              " is past the held factor's " + std::to_string(levels) +
                              " levels");
    } else if (command.HeldGiven && selection.HeldLevel != 1) {
        return GraphUsage("--held needs a design with three factors");
    }

    doc.TransformCode = command.TransformCode;
    doc.Results.KeepPairs = false;   // the graph reads the descriptive grid only
    const int messagesBefore = services.MessageCount;
    if (!(valuesOnly ? doc.ComputeResultsFromValues() : doc.ComputeResults())) {
        if (services.MessageCount == messagesBefore)
            Platform().ShowMessage(AnalysisNotRunMessage(doc.Buffer.get()), TMessageKind::Error);
        return GraphAnalysisFailed;
    }

    TGraphData data;
    TGraphOptions options;
    TMessages messages;
    ReadGraf(data, options, selection, model, doc.Design, doc.Results.Grid, messages);
    Platform().ShowMessages(messages);
    if (!data.Ready) return GraphAnalysisFailed;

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
    request.Format = PictureFormatOf(command.Out);
    TGraphLayout layout = DrawGraph(canvas, data, options, request);
    OutputGraphPicture(canvas, request, layout);
    Platform().ShowMessages(layout.Messages);
    if (layout.SavedAs.empty()) {
        if (!layout.OutputFailed)
            std::cerr << "varidex: the graph has nothing to draw\n";
        return GraphUsageOrFileError;
    }
    // Drawn from the untransformed data: the run did not do what was asked.
    if (doc.Results.Transform != command.TransformCode) return GraphAnalysisFailed;
    return GraphWritten;
}

}  // namespace

int RunGraphCommand(const std::vector<std::string>& args, int& argc, char** argv) {
    return RunGuarded([&] { return DrawGraphCommand(args, argc, argv); });
}
