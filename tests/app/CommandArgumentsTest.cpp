// SPDX-License-Identifier: GPL-3.0-or-later
// The command table and its one argument parser: every command's usage error names the problem
// and prints the synopsis that --help lists; the order in which problems are found; the values
// of the graph's options; the exit statuses.
#include "app/CommandArguments.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "support/CommandRun.h"

namespace {

// The synopsis line --help prints for the command, without its indent.
std::string HelpSynopsis(const std::string& command) {
    std::istringstream help(RunTool({"--help"}).Out);
    const std::string start = "  varidex " + command;
    for (std::string line; std::getline(help, line);)
        if (line.rfind(start, 0) == 0 && (line.size() == start.size() || line[start.size()] == ' '))
            return line.substr(2);
    return "<none>";
}

// The numbers are fixed because scripts test them and --help prints them: 0 for success, 1 for a
// failed analysis, 2 for every other failure.
TEST(CommandTable, ExitStatusesKeepTheirNumbers) {
    EXPECT_EQ(ExitCode(TExitStatus::Succeeded), 0);
    EXPECT_EQ(ExitCode(TExitStatus::AnalysisFailed), 1);
    EXPECT_EQ(ExitCode(TExitStatus::Failed), 2);
}

// Each command's usage error, in process: the problem, then the synopsis line of --help.
TEST(CommandTable, UsageErrorsPrintTheProblemAndTheSynopsisOfHelp) {
    // Args begins with the command word, which HelpSynopsis then looks up.
    struct TCase {
        std::vector<std::string> Args;
        const char* Problem;
    };
    const TCase cases[] = {
        {{"--export", "out.csv"}, "--export needs an output file and a data file"},
        {{"--export", "out.dat", "in.vrz"},
         "the output file out.dat must end in .vrz, .csv or .txt"},
        {{"--report"}, "--report needs a data file"},
        {{"--report", "a", "--format", "xml"}, "unknown format xml"},
        {{"--report", "a", "--separator", ";"}, "the table options need --value COL"},
        {{"--version", "x"}, "--version takes no arguments"},
    };
    for (const TCase& c : cases) {
        const TRun run = RunTool(c.Args);
        EXPECT_EQ(run.Status, 2) << c.Problem;
        EXPECT_EQ(run.Out, "");
        const std::string synopsis = HelpSynopsis(c.Args[0]);
        EXPECT_NE(synopsis, "<none>");
        // The whole of stderr is compared: the program-name prefix, the problem, a newline, then
        // "Usage: " and the same synopsis that --help prints.
        EXPECT_EQ(run.Err, "varidex: " + std::string(c.Problem) + "\nUsage: " + synopsis + "\n");
    }
    // The graph's usage errors are printed by the desktop module from the same table.
    const std::string graphSynopsis = HelpSynopsis(GraphCommandName);
    EXPECT_NE(graphSynopsis, "<none>");
    // UsageError is called directly because the graph command cannot run in this process. Its
    // output is captured to show that it uses the same format and table.
    testing::internal::CaptureStderr();
    EXPECT_EQ(UsageError(GraphCommandName, "the problem"), TExitStatus::Failed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "varidex: the problem\nUsage: " + graphSynopsis + "\n");

    // An unknown word in the command's place has no synopsis to show, so it gets the pointer to
    // --help instead.
    TRun run = RunTool({"--bogus", "x"});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "varidex: unknown option --bogus\nRun 'varidex --help' for the options.\n");
    // In this process nothing can draw: the graph needs the desktop module.
    run = RunTool({GraphCommandName, "out.png", "in.vrz"});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "varidex: --graph is not available in this build\n");
}

// The program's own argc and argv reach the same table; a start without even the program's
// name is no command.
TEST(CommandTable, ProgramArgumentsReachTheSameTable) {
    // These are writable arrays rather than literals because argv holds non-const char pointers.
    char program[] = "varidex";
    char version[] = "--version";
    char* argv[] = {program, version, nullptr};
    bool handled = false;
    testing::internal::CaptureStdout();
    // argc is 2, so the terminating nullptr is not counted. The captured output must begin with
    // "Varidex ".
    EXPECT_EQ(RunCommandLine(2, argv, handled), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Varidex ", 0), 0u);
    EXPECT_TRUE(handled);

    char* none[] = {nullptr};
    // With argc 0 the function returns 0 and leaves handled false: no command was taken.
    EXPECT_EQ(RunCommandLine(0, none, handled), 0);
    EXPECT_FALSE(handled);
}

// The first problem found is the one reported: the table options are read first, wherever they
// stand; then the command's options and operands in order. A value is the next argument,
// whatever it looks like.
TEST(CommandArguments, ProblemsInTheOrderTheyAreFound) {
    // Here Args leave out the command word, and the kind chooses which parser receives them.
    enum TCommandKind { Report, Graph, Export };
    struct TCase {
        TCommandKind Command;
        std::vector<std::string> Args;
        const char* Problem;   // empty: accepted
    };
    // These cases trace the order rules. In {"--bogus", "--value"}, the table options are read
    // first, so the missing value wins over the unknown option. In {"--transform", "--crlf", "a"},
    // --crlf is taken as the transform's value. {"a", "b", "--bogus"} reports the second file,
    // while {"--bogus", "a", "b"} reports the option, whichever comes first. After "--", "--crlf"
    // becomes the output file.
    const TCase cases[] = {
        {Report, {"--bogus", "--value"}, "--value needs a value"},
        {Report, {"a", "--value", ""}, "--value needs a value"},
        {Report, {"a", "--value", "v", "--between", "x,,y"}, "invalid value x,,y for --between"},
        {Report,
         {"a", "--value", "v", "--separator", ";;"},
         "invalid value ;; for --separator (, ; or tab)"},
        {Report, {"a", "--drop-incomplete"}, "the table options need --value COL"},
        {Report,
         {"a", "--value", "v", "--levels", "t"},
         "invalid value t for --levels (FACTOR=L,L,...)"},
        {Report,
         {"a", "--value", "v", "--levels", "=a,b"},
         "invalid value =a,b for --levels (FACTOR=L,L,...)"},
        {Report,
         {"a", "--value", "v", "--levels", "t=a,,b"},
         "invalid value t=a,,b for --levels (FACTOR=L,L,...)"},
        {Report,
         {"a", "--value", "v", "--levels", "t=a,b", "--levels=t=b,a"},
         "--levels names t twice"},
        {Report, {"a", "--transform", "--value", "v"}, "--transform needs a value"},
        {Report, {"--transform", "--crlf", "a"}, "unknown transform --crlf"},
        {Report, {"a", "b", "--bogus"}, "only one data file can be reported"},
        {Report, {"--bogus", "a", "b"}, "unknown option --bogus"},
        {Report, {"", "a"}, ""},   // an empty argument names no file
        {Report, {"-", "--crlf", "--extended", "--format", "json"}, ""},
        {Report, {"-", "--extended", "--simple-effects"}, ""},
        {Report, {"-", "--simple-effects", "--format=json"}, ""},
        {Report, {"-", "--simple-effects"}, "--simple-effects needs --extended or --format=json"},
        {Graph, {"out.png", "a", "b", "--bogus"}, "unknown option --bogus"},
        {Graph, {"out.png", "a", "b"}, "--graph needs an output image and a data file"},
        {Graph, {"out.png", "a", "--error", "--size"}, "invalid value --size for --error"},
        {Graph, {"out.png", "a", "--held", "100"}, "invalid value 100 for --held (1..99)"},
        {Graph,
         {"out.png", "a", "--size", "0x10"},
         "invalid value 0x10 for --size (WIDTHxHEIGHT, each 1..8000)"},
        {Graph, {"dir/.png", "a"}, "the output image dir/.png has no file name"},
        {Graph, {"out.png", "a", "--value", "v", "--within", "w"}, ""},
        {Export, {"out.csv", "in.vrz", "--crlf"}, "unknown option --crlf"},
        {Export, {"--crlf", "in.vrz"}, "unknown option --crlf"},
        {Export, {"out.csv"}, "--export needs an output file and a data file"},
        {Export,
         {"--", "--crlf", "in.vrz"},
         "the output file --crlf must end in .vrz, .csv or .txt"},
        {Export, {"out.TXT", "in.csv", "--value", "v"}, ""},
    };
    for (const TCase& c : cases) {
        std::string problem;
        bool accepted = false;
        if (c.Command == Report) {
            TReportArguments report;
            accepted = ParseReportArguments(c.Args, report, problem);
        } else if (c.Command == Graph) {
            TGraphCommand graph;
            accepted = ParseGraphCommand(c.Args, graph, problem);
        } else {
            TExportArguments exported;
            accepted = ParseExportArguments(c.Args, exported, problem);
        }
        // An empty Problem means the case must be accepted and must leave problem empty. Any other
        // text means it is refused with exactly that text.
        EXPECT_EQ(accepted, *c.Problem == 0) << c.Problem;
        EXPECT_EQ(problem, c.Problem);
    }
}

TEST(CommandArguments, ReportAndExportValues) {
    TReportArguments report;
    std::string problem;
    // The C++ string "0\\,5" holds a backslash before the comma, so the comma stays inside the
    // level "0,5". In "--levels=b=x" only the first "=" separates the option from its value.
    ASSERT_TRUE(
        ParseReportArguments({"--format", "json", "in.csv", "--transform", "-sqrt", "--value", "rt",
                              "--within", "a,b", "--separator", "tab", "--decimal-comma",
                              "--extended", "--levels", "dose=0\\,5,1,2", "--levels=b=x"},
                             report, problem))
        << problem;
    EXPECT_EQ(report.File, "in.csv");
    EXPECT_TRUE(report.Json);
    EXPECT_TRUE(report.Extended);
    EXPECT_FALSE(report.CrLf);
    // A leading minus on the transform name selects the inverse, as "-sqrt" does here.
    EXPECT_EQ(report.Transform, TTransform::InverseSquareRoot);
    // Used is true because --value was given. Any table option without --value is refused.
    EXPECT_TRUE(report.Table.Used);
    EXPECT_EQ(report.Table.Value, "rt");
    EXPECT_EQ(report.Table.Within, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(report.Table.Separator, '\t');
    EXPECT_TRUE(report.Table.DecimalComma);
    EXPECT_FALSE(report.Table.DropIncomplete);
    ASSERT_EQ(report.Table.Levels.size(), 2u);
    EXPECT_EQ(report.Table.Levels[0].first, "dose");
    EXPECT_EQ(report.Table.Levels[0].second, (std::vector<std::string>{"0,5", "1", "2"}));
    EXPECT_EQ(report.Table.Levels[1].second, (std::vector<std::string>{"x"}));

    TExportArguments exported;
    ASSERT_TRUE(ParseExportArguments({"out.TXT", "in.vrz"}, exported, problem)) << problem;
    EXPECT_EQ(exported.Out, "out.TXT");
    EXPECT_EQ(exported.File, "in.vrz");
    // The extension is matched regardless of case, so ".TXT" selects the tab-delimited format. No
    // table option was given, so Used stays false.
    EXPECT_EQ(exported.Format, TFileFormat::TabDelimited);
    EXPECT_FALSE(exported.Table.Used);
}

TEST(GraphCommandOptions, ValuesMapOntoTheGraphWindowsSelectors) {
    TGraphCommand command;
    std::string problem;
    // Options and operands are interleaved, and the two operands are still taken in order as
    // output and data file. The test fixes "var" at error index 3 and "CxA" at arrangement 3.
    ASSERT_TRUE(ParseGraphCommand({"--error", "var", "out.png", "--arrangement", "CxA", "--held",
                                   "4", "in.vrz", "--size", "640x480", "--transform", "-log"},
                                  command, problem))
        << problem;
    EXPECT_EQ(command.Out, "out.png");
    EXPECT_EQ(command.File, "in.vrz");
    EXPECT_EQ(command.Selection.ErrorIndex, 3);
    EXPECT_EQ(command.Selection.Arrangement, 3);
    EXPECT_EQ(command.Selection.HeldLevel, 4);
    EXPECT_EQ(command.Width, 640);
    EXPECT_EQ(command.Height, 480);
    EXPECT_EQ(command.Transform, TTransform::InverseLog);

    // With only the two operands, every selector keeps its default. The held level starts at 1,
    // not 0.
    TGraphCommand defaults;
    ASSERT_TRUE(ParseGraphCommand({"out.png", "in.vrz"}, defaults, problem));
    EXPECT_EQ(defaults.Selection.ErrorIndex, 0);
    EXPECT_EQ(defaults.Selection.Arrangement, 0);
    EXPECT_EQ(defaults.Selection.HeldLevel, 1);
    EXPECT_EQ(defaults.Width, DefaultGraphWidth);
    EXPECT_EQ(defaults.Height, DefaultGraphHeight);
    EXPECT_EQ(defaults.Transform, TTransform::None);
    EXPECT_EQ(defaults.View, TGraphView::Means);
}

TEST(GraphCommandOptions, PlotAndTheWithinSubjectInterval) {
    struct TCase {
        std::vector<std::string> Args;
        TGraphView View;
        int ErrorIndex;
    } cases[] = {
        {{"out.png", "in.vrz", "--plot", "qq"}, TGraphView::QQ, 0},
        {{"--plot=qq", "out.svg", "in.vrz"}, TGraphView::QQ, 0},
        {{"out.pdf", "in.vrz", "--plot=means", "--error=morey"},
         TGraphView::Means,
         MoreyErrorIndex},
    };
    for (const TCase& c : cases) {
        TGraphCommand command;
        std::string problem;
        ASSERT_TRUE(ParseGraphCommand(c.Args, command, problem)) << problem;
        EXPECT_EQ(command.View, c.View);
        EXPECT_EQ(command.Selection.ErrorIndex, c.ErrorIndex);
    }
    // Plot names are matched with case. An empty value gets the same message, with nothing between
    // "value" and "for".
    for (const char* bad : {"QQ", "normal", ""}) {
        TGraphCommand command;
        std::string problem;
        EXPECT_FALSE(ParseGraphCommand({"out.png", "in.vrz", "--plot", bad}, command, problem));
        EXPECT_EQ(problem, "invalid value " + std::string(bad) + " for --plot");
    }
}

}   // namespace
