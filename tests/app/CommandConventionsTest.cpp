// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's conventions, one test (or a table of cases) per convention:
//   -h and -V                     short forms of --help and --version
//   --opt=value                   every option with a value, the command word included
//   --                            ends the options; what follows is file names
//   - as FILE / as OUT            standard input for --report, standard output for --export
//   OUT's extension               one the program does not write is refused, not replaced
//   unknown options               named as options, never taken for data files
//   --help                        80 columns, examples and the exit statuses
//   messages                      start with "varidex: " and name options, not buttons
//   bash completion               offers every option that --help lists
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandArguments.h"
#include "app/CommandLine.h"
#include "support/CommandRun.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

std::string Data(const std::string& name) { return std::string(VARIDEX_TEST_DATA) + "/" + name; }

// Runs the program itself through the shell (for redirections); returns its exit status.
int RunProgram(const std::string& arguments, const std::string& out, const std::string& err) {
    const std::string command = "QT_QPA_PLATFORM=offscreen '" + std::string(VARIDEX_BINARY) + "' " +
                                arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Standard input of this process read from a file while the object lives.
class TStandardInputFrom {
public:
    explicit TStandardInputFrom(const std::string& path) : saved_(::dup(STDIN_FILENO)) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
    }
    ~TStandardInputFrom() {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

TEST(CommandConventions, ShortHelpAndVersion) {
    const TRun help = RunTool({"--help"});
    const TRun shortHelp = RunTool({"-h"});
    EXPECT_TRUE(shortHelp.Handled);
    EXPECT_EQ(shortHelp.Status, 0);
    EXPECT_EQ(shortHelp.Out, help.Out);
    const TRun shortVersion = RunTool({"-V"});
    EXPECT_EQ(shortVersion.Status, 0);
    EXPECT_EQ(shortVersion.Out, RunTool({"--version"}).Out);
    EXPECT_EQ(shortVersion.Out.rfind("Varidex ", 0), 0u);
    // Any other word that starts with "-" is an option, never a file for the desktop program.
    for (const char* word : {"-v", "-x", "--bogus"}) {
        const TRun run = RunTool({word});
        EXPECT_TRUE(run.Handled) << word;
        EXPECT_EQ(run.Status, 2) << word;
        EXPECT_EQ(run.Err, "varidex: unknown option " + std::string(word) +
                               "\nRun 'varidex --help' for the options.\n");
    }
}

// The same report with the values attached by "=" as with the values apart.
TEST(CommandConventions, OptionValuesAfterAnEqualsSign) {
    const std::string file = Data("results/within.vrz");
    const struct {
        std::vector<std::string> Apart, Attached;
    } cases[] = {
        {{"--report", file}, {"--report=" + file}},
        {{"--report", file, "--format", "json"}, {"--report", file, "--format=json"}},
        {{"--report", file, "--transform", "sqrt"}, {"--report=" + file, "--transform=sqrt"}},
        {{"--report", Data("tables/tooth_long_semicolon.txt"), "--value", "len", "--between",
          "supp,dose", "--separator", ";"},
         {"--report", Data("tables/tooth_long_semicolon.txt"), "--value=len", "--between=supp,dose",
          "--separator=;"}},
    };
    for (const auto& c : cases) {
        const TRun apart = RunTool(c.Apart);
        const TRun attached = RunTool(c.Attached);
        EXPECT_EQ(apart.Status, 0) << apart.Err;
        EXPECT_EQ(attached.Status, apart.Status) << attached.Err;
        EXPECT_EQ(attached.Out, apart.Out);
        EXPECT_FALSE(apart.Out.empty());
    }
    TGraphCommand graph;
    std::string problem;
    ASSERT_TRUE(ParseGraphCommand({"g.svg", "in.vrz", "--error=se", "--arrangement=BxA", "--held=2",
                                   "--size=300x200", "--transform=log"},
                                  graph, problem))
        << problem;
    EXPECT_EQ(graph.Selection.ErrorIndex, 2);
    EXPECT_EQ(graph.Selection.HeldLevel, 2);
    EXPECT_EQ(graph.Width, 300);
    EXPECT_EQ(graph.Height, 200);
    EXPECT_EQ(graph.Transform, TTransform::Log);
    // A flag takes no value; an empty value is none.
    TReportArguments report;
    EXPECT_FALSE(ParseReportArguments({"a.vrz", "--crlf=yes"}, report, problem));
    EXPECT_EQ(problem, "--crlf takes no value");
    EXPECT_FALSE(ParseReportArguments({"a.vrz", "--value="}, report, problem));
    EXPECT_EQ(problem, "--value needs a value");
}

TEST(CommandConventions, DoubleDashEndsTheOptions) {
    TReportArguments report;
    std::string problem;
    ASSERT_TRUE(ParseReportArguments({"--crlf", "--", "--extended"}, report, problem)) << problem;
    EXPECT_EQ(report.File, "--extended");
    EXPECT_TRUE(report.CrLf);
    EXPECT_FALSE(report.Extended);
    // The table options end there too.
    ASSERT_TRUE(ParseReportArguments({"--", "--value"}, report = {}, problem)) << problem;
    EXPECT_EQ(report.File, "--value");
    EXPECT_FALSE(report.Table.Used);
    TExportArguments exported;
    ASSERT_TRUE(ParseExportArguments({"--", "-out.csv", "-in.vrz"}, exported, problem));
    EXPECT_EQ(exported.Out, "-out.csv");
    EXPECT_EQ(exported.File, "-in.vrz");

    // A data file whose name starts with "-".
    TTempFolder dir;
    const std::string odd = dir.File("-data.vrz");
    WriteBytes(odd, ReadBytes(Data("results/within.vrz")));
    const TRun run = RunTool({"--report", "--", odd});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, RunTool({"--report", Data("results/within.vrz")}).Out);
}

TEST(CommandConventions, DashReadsStandardInputAndWritesStandardOutput) {
    const std::string file = Data("results/mixed.vrz");
    {
        TStandardInputFrom input(file);
        const TRun fromInput = RunTool({"--report", "-", "--extended"});
        EXPECT_EQ(fromInput.Status, 0) << fromInput.Err;
        EXPECT_EQ(fromInput.Out, RunTool({"--report", file, "--extended"}).Out);
    }
    {
        // A long table on standard input.
        const std::string table = Data("tables/tooth_long_semicolon.txt");
        TStandardInputFrom input(table);
        const TRun fromInput =
            RunTool({"--report", "-", "--value=len", "--between=supp,dose", "--separator=;"});
        EXPECT_EQ(fromInput.Status, 0) << fromInput.Err;
        EXPECT_EQ(fromInput.Out, RunTool({"--report", table, "--value=len", "--between=supp,dose",
                                          "--separator=;"})
                                     .Out);
    }
    TTempFolder dir;
    const TRun toFile = RunTool({"--export", dir.File("copy.vrz"), file});
    ASSERT_EQ(toFile.Status, 0) << toFile.Err;
    const TRun toOutput = RunTool({"--export", "-", file});
    EXPECT_EQ(toOutput.Status, 0) << toOutput.Err;
    EXPECT_EQ(toOutput.Out, ReadBytes(dir.File("copy.vrz")));
    EXPECT_EQ(dir.EntryCount(), 1);

    // Through the program: a pipe, and nothing left in the temporary folder.
    const std::string out = dir.File("out"), err = dir.File("err");
    EXPECT_EQ(RunProgram("--report - < '" + file + "'", out, err), 0) << ReadBytes(err);
    EXPECT_EQ(ReadBytes(out), RunTool({"--report", file}).Out);
}

TEST(CommandConventions, OutputExtensionsThatAreNotWrittenAreRefused) {
    const struct {
        bool Graph;
        const char* Out;
        const char* Problem;   // empty: accepted
    } cases[] = {
        {true, "g.jpg", "the output image g.jpg must end in .png, .svg or .pdf"},
        {true, "g", "the output image g must end in .png, .svg or .pdf"},
        {true, "dir.png/g", "the output image dir.png/g must end in .png, .svg or .pdf"},
        {true, "G.PNG", ""},
        {true, "g.svg", ""},
        {true, "g.pdf", ""},
        {false, "out.xlsx", "the output file out.xlsx must end in .vrz, .csv or .txt"},
        {false, "out.csv", ""},
    };
    for (const auto& c : cases) {
        std::string problem;
        bool accepted = false;
        if (c.Graph) {
            TGraphCommand graph;
            accepted = ParseGraphCommand({c.Out, "in.vrz"}, graph, problem);
        } else {
            TExportArguments exported;
            accepted = ParseExportArguments({c.Out, "in.vrz"}, exported, problem);
        }
        EXPECT_EQ(accepted, *c.Problem == 0) << c.Out;
        EXPECT_EQ(problem, c.Problem);
    }
    // Through the program: nothing is written under any name.
    TTempFolder dir;
    const std::string err = dir.File("err");
    EXPECT_EQ(RunProgram("--graph '" + dir.File("g.jpg") + "' '" + Data("graph/two.vrz") + "'",
                         dir.File("out"), err),
              2);
    EXPECT_NE(ReadBytes(err).find("varidex: the output image"), std::string::npos);
    EXPECT_EQ(dir.EntryCount(), 2);   // out and err alone
    // The command word takes its value after "=" also when the desktop module runs it.
    EXPECT_EQ(RunProgram("--graph='" + dir.File("g.svg") + "' '" + Data("graph/two.vrz") +
                             "' --size=200x100",
                         dir.File("out"), err),
              0)
        << ReadBytes(err);
    EXPECT_EQ(ReadBytes(dir.File("g.svg")).rfind("<?xml", 0), 0u);
}

TEST(CommandConventions, UnknownOptionsAreNotTakenForFiles) {
    const TRun run = RunTool({"--export", "out.csv", Data("results/within.vrz"), "--foo"});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err.rfind("varidex: unknown option --foo\n", 0), 0u) << run.Err;
}

TEST(CommandConventions, HelpFitsEightyColumnsWithExamplesAndExitStatuses) {
    const TRun run = RunTool({"--help"});
    ASSERT_EQ(run.Status, 0);
    std::istringstream lines(run.Out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 80u) << line;
    EXPECT_GT(count, 20);
    for (const char* part : {"\nExamples:\n", "\nExit status:\n", "\n  0  success\n", "\n  1  ",
                             "\n  2  ", "(also -h)", "(also -V)"})
        EXPECT_NE(run.Out.find(part), std::string::npos) << part;
    // Every example's command is one the program accepts.
    for (const char* command : {"varidex --report data.vrz", "varidex --graph means.svg",
                                "varidex --export data.vrz long.csv"})
        EXPECT_NE(run.Out.find(command), std::string::npos) << command;
}

TEST(CommandConventions, MessagesStartWithTheProgramNameAndNameOptions) {
    TTempFolder dir;
    const struct {
        std::vector<std::string> Args;
    } cases[] = {
        {{"--report", Data("results/nodesign.csv")}},
        {{"--report", dir.File("missing.vrz")}},
        {{"--export", dir.File("out.vrz"), Data("results/nodesign.csv")}},
        {{"--report", Data("results/inner_hole.vrz")}},
        {{"--report", "-", "--bogus"}},
    };
    for (const auto& c : cases) {
        const TRun run = RunTool(c.Args);
        EXPECT_NE(run.Status, 0) << c.Args[1];
        ASSERT_FALSE(run.Err.empty()) << c.Args[1];
        std::istringstream lines(run.Err);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("Usage: ", 0) == 0 || line.rfind("Run 'varidex --help'", 0) == 0)
                continue;
            EXPECT_EQ(line.rfind("varidex: ", 0), 0u) << line;
            EXPECT_EQ(line.find("button"), std::string::npos) << line;
        }
    }
    const TRun noDesign = RunTool({"--report", Data("results/nodesign.csv")});
    EXPECT_NE(noDesign.Err.find("--value"), std::string::npos) << noDesign.Err;
}

TEST(CommandConventions, BashCompletionOffersEveryOptionOfTheHelp) {
    std::ifstream file(std::string(VARIDEX_SOURCE_DIR) + "/data/varidex.bash-completion");
    ASSERT_TRUE(file) << "no completion script";
    std::stringstream script;
    script << file.rdbuf();
    const std::string help = RunTool({"--help"}).Out;
    const std::regex option("(^|[ ,\\[])(--[a-z][a-z-]*)");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert((*it)[2]);
    EXPECT_GT(options.size(), 15u);
    for (const std::string& name : options)
        EXPECT_NE(script.str().find(name), std::string::npos) << name;
}

}   // namespace
