/*
 * Parses and reports on the arguments that follow the command-line graph option. ParseGraphCommand
 * walks the arguments once: a word not starting with "--" is collected as a file name, and each
 * known option takes the next word as its value and writes it into the TGraphCommand. The first
 * unknown option, missing value or bad value stops parsing with a message in problem. Exactly two
 * file names must remain: the output image first, then the data file. GraphUsage and
 * GraphCommandUnavailable print to standard error and return the usage-or-file exit status.
 */
#include "graph/GraphCommand.h"

#include <charconv>
#include <iostream>

#include "sheet/Transforms.h"

const char* const GraphArguments =
    "OUT.png|OUT.svg|OUT.pdf FILE [--error none|sd|se|var|ci] "
    "[--arrangement AxB|BxA|AxC|CxA|BxC|CxB] [--held N] [--size WIDTHxHEIGHT] [--transform NAME] "
    "[--value COL ...]";
const char* const GraphHelp =
    "Open the data file FILE as File > Open does (it must hold a design), run the analysis of\n"
    "the Graph command and write the means graph, WIDTHxHEIGHT pixels (default 1056x512): as\n"
    "SVG when OUT ends in .svg, as PDF when it ends in .pdf, otherwise as a PNG image (OUT with\n"
    "its extension replaced by .png). --error chooses the error bars\n"
    "(default none), --arrangement the horizontal and line factors (default AxB; the last four\n"
    "need three factors), --held the level of the third factor (default 1). NAME as for\n"
    "--report. Exit status 1 when the analysis cannot run. The table options of --report read\n"
    "FILE as a long table.";

namespace {

// A whole decimal number in first..last, nothing else.
bool ParseInt(const std::string& text, int first, int last, int& value) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first non-digit, so the ptr != end test rejects trailing text: "12a"
    // fails. An empty text or "+5" fails through ec, since from_chars takes no plus sign.
    if (ec != std::errc() || ptr != end || v < first || v > last) return false;
    value = v;
    return true;
}

// "WIDTHxHEIGHT", both 1..MaxGraphSide.
bool ParseSize(const std::string& text, int& width, int& height) {
    // The split is at the first 'x', so "10x20x30" leaves "20x30" for the height, which ParseInt
    // rejects; width and height are written only once both parts parse.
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
        // Only a "--" prefix marks an option, so a single-dash word such as "-h" is taken as a
        // file name.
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
            // The loop does not break; the names are distinct, so at most one matches.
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
            // ParseInt writes HeldLevel only on success, and HeldGiven follows ok.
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
    // Options may stand before, between or after the files: "a.png --size 800x600 d.txt" gives Out
    // "a.png" and File "d.txt".
    if (files.size() != 2) {
        problem = std::string(GraphCommandName) + " needs an output image and a data file";
        return false;
    }
    // "/some/folder/" or ".png" would become the hidden file ".png".
    const std::string image = files[0].substr(files[0].find_last_of('/') + 1);
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, keeping the whole name. A
    // last dot at index 0 means nothing stands before the extension.
    if (image.empty() || image.find_last_of('.') == 0) {
        problem = "the output image " + files[0] + " has no file name";
        return false;
    }
    command.Out = files[0];
    command.File = files[1];
    return true;
}

int GraphUsage(const std::string& problem) {
    std::cerr << "varidex: " << problem << '\n'
              << "Usage: varidex " << GraphCommandName << ' ' << GraphArguments << '\n';
    return GraphUsageOrFileError;
}

// The arguments are ignored; any call prints the same message.
int GraphCommandUnavailable(const std::vector<std::string>& /*args*/) {
    std::cerr << "varidex: " << GraphCommandName << " is not available in this build\n";
    return GraphUsageOrFileError;
}
