#include "graph/QtGraphCommand.h"

#include <QGuiApplication>
#include <charconv>
#include <iostream>

#include "app/CommandLine.h"
#include "app/Document.h"
#include "design/ComputeAnova.h"
#include "engine/Anova.h"
#include "graph/GraphRenderer.h"
#include "graph/QtCanvas.h"
#include "sheet/Transforms.h"

namespace {

constexpr const char* GraphArguments =
    "OUT.png FILE [--error none|sd|se|var|ci] [--arrangement AxB|BxA|AxC|CxA|BxC|CxB] "
    "[--held N] [--size WIDTHxHEIGHT] [--transform NAME]";

int GraphUsage(const std::string& problem) {
    std::cerr << "varidex: " << problem << '\n'
              << "Usage: varidex " << GraphCommandName << ' ' << GraphArguments << '\n';
    return GraphUsageOrFileError;
}

// A whole decimal number in first..last, nothing else.
bool ParseInt(const std::string& text, int first, int last, int& value) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || v < first || v > last) return false;
    value = v;
    return true;
}

// "WIDTHxHEIGHT", both 1..MaxGraphSide.
bool ParseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!ParseInt(text.substr(0, x), 1, MaxGraphSide, w) ||
        !ParseInt(text.substr(x + 1), 1, MaxGraphSide, h))
        return false;
    width = w;
    height = h;
    return true;
}

}  // namespace

bool ParseGraphCommand(const std::vector<std::string>& args, TGraphCommand& command,
                       std::string& problem) {
    static const char* const errorNames[] = {"none", "sd", "se", "var", "ci"};
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0) {
            files.push_back(arg);
            continue;
        }
        if (arg != "--error" && arg != "--arrangement" && arg != "--held" && arg != "--size" &&
            arg != "--transform") {
            problem = "unknown option " + arg;
            return false;
        }
        if (i + 1 >= args.size()) {
            problem = arg + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        bool ok = false;
        if (arg == "--error") {
            for (int e = 0; e < 5; ++e)
                if (value == errorNames[e]) {
                    command.Selection.ErrorIndex = e;
                    ok = true;
                }
        } else if (arg == "--arrangement") {
            const auto& texts = ArrangementTexts();
            for (int a = 0; a < static_cast<int>(texts.size()); ++a)
                if (value == texts[static_cast<std::size_t>(a)]) {
                    command.Selection.Arrangement = a;
                    command.ArrangementGiven = ok = true;
                }
        } else if (arg == "--held") {
            ok = ParseInt(value, 1, 99, command.Selection.HeldLevel);
            command.HeldGiven = ok;
        } else if (arg == "--size") {
            ok = ParseSize(value, command.Width, command.Height);
        } else {
            ok = TransformFromName(value, command.TransformCode);
        }
        if (!ok) {
            problem = "invalid value " + value + " for " + arg;
            if (arg == "--size")
                problem += " (WIDTHxHEIGHT, each 1.." + std::to_string(MaxGraphSide) + ")";
            if (arg == "--held") problem += " (1..99)";
            return false;
        }
    }
    if (files.size() != 2) {
        problem = std::string(GraphCommandName) + " needs an output image and a data file";
        return false;
    }
    command.Out = files[0];
    command.File = files[1];
    return true;
}

int RunGraphCommand(const std::vector<std::string>& args, int& argc, char** argv) {
    TGraphCommand command;
    std::string problem;
    if (!ParseGraphCommand(args, command, problem)) return GraphUsage(problem);

    ReadLocaleFormat();
    TCommandPlatformServices services;
    TDocument doc;
    if (!OpenFileForCommand(doc, command.File)) return GraphUsageOrFileError;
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
    if (!doc.ComputeResults()) return GraphAnalysisFailed;

    TGraphData& data = GraphData();
    TGraphOptions& options = GraphOptions();
    ReadGraf(data, options, selection, model, doc.Design, doc.Results.Grid);
    if (!data.Ready) return GraphAnalysisFailed;

    // The drawing needs fonts but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TQtCanvas canvas;
    TGraphDrawRequest request;
    request.ClientWidth = command.Width;
    request.ClientHeight = command.Height;
    request.ErrorIndex = selection.ErrorIndex;
    request.FileName = command.Out;
    const TGraphLayout layout = DrawGraph(canvas, data, options, request);
    if (layout.SavedAs.empty()) {
        if (!layout.OutputFailed)
            std::cerr << "varidex: the graph has nothing to draw\n";
        return GraphUsageOrFileError;
    }
    return GraphWritten;
}
