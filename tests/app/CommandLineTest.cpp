// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool: option dispatch, usage errors and --export, in process and through
// the program itself without any display.
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "stats/NumberFormat.h"
#include "support/CommandRun.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

// A fixture of the file tests (tests/data/files/).
std::string TestDataPath(const std::string& name) {
    return std::string(VARIDEX_TEST_DATA) + "/files/" + name;
}

const std::string ExampleCsv = "5.1,6.2,7.0,4.8,5.9,6.6\r\n5.3,,7.4,4.4,6.1,6.9\r\n";

TEST(CommandLine, NoOptionsLeaveTheDesktopProgramToRun) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"data.vrz"},
          std::vector<std::string>{"-"}}) {
        const TRun run = RunTool(args);
        EXPECT_FALSE(run.Handled);
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Out + run.Err, "");
    }
}

TEST(CommandLine, VersionAndHelp) {
    TRun run = RunTool({"--version"});
    EXPECT_TRUE(run.Handled);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out.rfind("Varidex ", 0), 0u);

    run = RunTool({"--help"});
    EXPECT_EQ(run.Status, 0);
    for (const char* option : {"--export OUT FILE", "--version", "--help"})
        EXPECT_NE(run.Out.find(option), std::string::npos) << option;
}

TEST(CommandLine, UsageErrorsExitWithTwo) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Error;
    };
    const TCase cases[] = {
        {{"--bogus"}, "varidex: unknown option --bogus"},
        {{"--export", "out.csv"}, "varidex: --export needs an output file and a data file"},
        {{"--export", "a.csv", "b.vrz", "c"}, "varidex: --export needs an output file"},
        {{"--export", "out.dat", "in.vrz"}, "varidex: the output file out.dat must end in"},
        {{"--version", "x"}, "varidex: --version takes no arguments"},
    };
    for (const TCase& c : cases) {
        const TRun run = RunTool(c.Args);
        EXPECT_TRUE(run.Handled);
        EXPECT_EQ(run.Status, 2) << c.Args[0];
        EXPECT_EQ(run.Err.rfind(c.Error, 0), 0u) << run.Err;
    }
}

TEST(CommandLine, ExportWritesTheFormatOfTheOutputExtension) {
    TTempFolder dir;
    const std::string example = TestDataPath("example.vrz");

    TRun run = RunTool({"--export", dir.File("out.csv"), example});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");   // the export question is answered without a word
    EXPECT_EQ(ReadBytes(dir.File("out.csv")), ExampleCsv);

    run = RunTool({"--export", dir.File("copy.vrz"), example});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadBytes(dir.File("copy.vrz")), ReadBytes(example));

    run = RunTool({"--export", dir.File("out.TXT"), dir.File("out.csv")});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadBytes(dir.File("out.txt")),
              "5.1\t6.2\t7.0\t4.8\t5.9\t6.6\r\n5.3\t\t7.4\t4.4\t6.1\t6.9\r\n");
}

TEST(CommandLine, ExportRefusalsAndFailuresExitWithTwo) {
    TTempFolder dir;
    WriteBytes(dir.File("in.csv"), "1,2\r\n");
    WriteBytes(dir.File("empty.csv"), "");

    // A text file has no design, so it cannot become a native file.
    TRun run = RunTool({"--export", dir.File("out.vrz"), dir.File("in.csv")});
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("varidex: Unable to save this data as an Varidex format file until "
                           "you have specified the conditions (a .vrz file holds one; a long "
                           "table gets one from --value, --subject, --between and --within)"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(ReadBytes(dir.File("out.vrz")), "<missing>");

    run = RunTool({"--export", dir.File("out.csv"), dir.File("missing.csv")});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "varidex: No such data file: " + dir.File("missing.csv") + "\n");

    run = RunTool({"--export", dir.File("out.csv"), TestDataPath("version_a.vrz")});
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("#Version:B"), std::string::npos);

    run = RunTool({"--export", dir.File("out.csv"), dir.File("empty.csv")});
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("varidex: nothing was written to " + dir.File("out.csv")),
              std::string::npos);

    run = RunTool({"--export", dir.File("no/such/folder/out.csv"), dir.File("in.csv")});
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("Unable to save the file " + dir.File("no/such/folder/out.csv") +
                           ": No such file or directory."),
              std::string::npos)
        << run.Err;
}

TEST(CommandLine, ProgramExportsWithoutADisplay) {
    // A build without the desktop program (VARIDEX_GUI off) has no binary to run.
    if (!std::filesystem::exists(VARIDEX_BINARY)) GTEST_SKIP() << "no " << VARIDEX_BINARY;
    TTempFolder dir;
    // No display of any kind: the tool must not need one.
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") + VARIDEX_BINARY +
        "' --export '" + dir.File("out.csv") + "' '" + TestDataPath("example.vrz") + "' 2>'" +
        dir.File("err.txt") + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadBytes(dir.File("err.txt"));
    EXPECT_EQ(ReadBytes(dir.File("out.csv")), ExampleCsv);

    const std::string refused = std::string("'") + VARIDEX_BINARY + "' --export '" +
                                dir.File("x.vrz") + "' '" + dir.File("out.csv") + "' 2>/dev/null";
    const int refusedStatus = std::system(refused.c_str());
    ASSERT_TRUE(WIFEXITED(refusedStatus));
    EXPECT_EQ(WEXITSTATUS(refusedStatus), 2);
}

// The shared objects the dynamic loader brought into a run of the program (LD_DEBUG=files
// writes one "file=NAME [n];  needed by" or "dynamically loaded by" line for each).
std::string LoadedLibraries(const TTempFolder& dir, const std::string& arguments) {
    const std::string log = dir.File("loaded.txt");
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files '" +
                                std::string(VARIDEX_BINARY) + "' " + arguments + " >/dev/null 2>'" +
                                log + "'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status)) << arguments;
    return ReadBytes(log);
}

TEST(CommandLine, CommandsWithoutWindowsLoadNoQtLibrary) {
    if (!std::filesystem::exists(VARIDEX_BINARY)) GTEST_SKIP() << "no " << VARIDEX_BINARY;
    TTempFolder dir;
    const std::string data = "'" + TestDataPath("example.vrz") + "'";
    const std::string commands[] = {
        "--report " + data,
        "--report " + data + " --format json",
        "--export '" + dir.File("out.csv") + "' " + data,
        "--help",
        "--version",
        "--bogus",
    };
    for (const std::string& arguments : commands) {
        const std::string loaded = LoadedLibraries(dir, arguments);
        // The loader did report: the C library at least is always there.
        EXPECT_NE(loaded.find("file=libc.so"), std::string::npos) << arguments << "\n" << loaded;
        EXPECT_EQ(loaded.find("libQt6"), std::string::npos) << arguments << "\n" << loaded;
        EXPECT_EQ(loaded.find("varidex-gui"), std::string::npos) << arguments;
    }
    // The graph draws with Qt: its run loads the desktop module and Qt through it.
    const std::string graph = LoadedLibraries(dir, "--graph '" + dir.File("graph.png") +
                                                       "' '" VARIDEX_TEST_DATA "/graph/two.vrz'");
    EXPECT_NE(graph.find("varidex-gui.so"), std::string::npos) << graph;
    EXPECT_NE(graph.find("libQt6Gui"), std::string::npos) << graph;
    EXPECT_TRUE(std::filesystem::exists(dir.File("graph.png")));
}

// The number format belongs to each run, not to the process: reports made one after another
// with different formats each keep their own decimal mark, in the ANOVA lines, the descriptive
// grid and the extended section alike.
TEST(CommandLine, EachReportWritesItsOwnNumberFormat) {
    const std::string file = std::string(VARIDEX_TEST_DATA) + "/results/between.vrz";
    const struct {
        TLocaleFormat Format;
        const char* Effect;
        const char* Mean;
        const char* Extended;
    } cases[] = {
        {{',', '.'},
         "Level F(2,9) = 25,9 p<0,000184 SS=73,50 MSe=1,42\n",
         "Mean\t4,50\t6,75\t10,50\n",
         "25,9412"},
        {{'.', ','},
         "Level F(2,9) = 25.9 p<0.000184 SS=73.50 MSe=1.42\n",
         "Mean\t4.50\t6.75\t10.50\n",
         "25.9412"},
        {{',', ' '},
         "Level F(2,9) = 25,9 p<0,000184 SS=73,50 MSe=1,42\n",
         "Mean\t4,50\t6,75\t10,50\n",
         "25,9412"},
    };
    for (const auto& c : cases) {
        const TRun run = RunTool({"--report", file, "--extended"}, c.Format);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Out.find(c.Effect), std::string::npos) << run.Out;
        EXPECT_NE(run.Out.find(c.Mean), std::string::npos) << run.Out;
        EXPECT_NE(run.Out.find(c.Extended), std::string::npos) << run.Out;
    }
}

// The user's number format is the C library's for the locale that the environment names,
// whichever variable names it and whether or not it is read from the locale files: the C
// locale under its names, a locale given by LC_ALL over LC_NUMERIC over LANG, empty variables
// passed over, and locales that are not installed. A locale of decimal commas is made for the
// test in a folder of its own (LOCPATH) when the system can compile one.
TEST(CommandLine, LocaleFormatIsTheCLibrarysForTheEnvironment) {
    const char* const variables[] = {"LC_ALL", "LC_NUMERIC", "LANG", "LOCPATH"};
    std::vector<std::optional<std::string>> saved;
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    const TTempFolder dir;
    {
        std::ofstream source(dir.File("comma.src"));
        source << "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\nLC_NUMERIC\n"
                  "decimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\n"
                  "END LC_NUMERIC\n";
    }
    // (localedef ends with status 1 for the categories the source leaves out.)
    [[maybe_unused]] const int status =
        std::system(("localedef -c -i '" + dir.File("comma.src") + "' -f UTF-8 '" +
                     dir.File("xx_COMMA.UTF-8") + "' >/dev/null 2>&1")
                        .c_str());
    const auto libraryFormat = [] {
        TLocaleFormat format;
        if (std::setlocale(LC_NUMERIC, "")) {
            const std::lconv* conv = std::localeconv();
            if (conv->decimal_point[0] && !conv->decimal_point[1])
                format.DecimalSeparator = conv->decimal_point[0];
            if (conv->thousands_sep[0] && !conv->thousands_sep[1])
                format.ThousandSeparator = conv->thousands_sep[0];
        }
        std::setlocale(LC_NUMERIC, "C");
        return format;
    };
    ::setenv("LOCPATH", dir.Path().c_str(), 1);
    ::setenv("LC_ALL", "xx_COMMA.UTF-8", 1);
    const bool comma = libraryFormat().DecimalSeparator == ',';
    const char* const own = comma ? dir.Path().c_str() : nullptr;
    // LC_ALL, LC_NUMERIC, LANG, LOCPATH; nullptr leaves the variable unset.
    const std::vector<std::vector<const char*>> cases = {
        {nullptr, nullptr, nullptr, nullptr},
        {nullptr, nullptr, "C", nullptr},
        {nullptr, nullptr, "C.UTF-8", nullptr},
        {nullptr, nullptr, "C.utf8", nullptr},
        {"POSIX", nullptr, "de_DE.UTF-8", nullptr},
        {"", "", "C.UTF-8", nullptr},
        {"", "C.UTF-8", "de_DE.UTF-8", nullptr},
        {nullptr, nullptr, "no_SUCH.locale", nullptr},
        {nullptr, nullptr, "C.UTF-8", "/nonexistent"},
        {"xx_COMMA.UTF-8", "C", "C", own},
        {"", "xx_COMMA.UTF-8", "C.UTF-8", own},
        {"", "", "xx_COMMA.UTF-8", own},
        {"C", "xx_COMMA.UTF-8", "xx_COMMA.UTF-8", own},
        {nullptr, "POSIX", "xx_COMMA.UTF-8", own},
        {nullptr, nullptr, "C.UTF-8", own},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < c.size(); ++i) {
            if (c[i])
                ::setenv(variables[i], c[i], 1);
            else
                ::unsetenv(variables[i]);
        }
        const TLocaleFormat expected = libraryFormat();
        const TLocaleFormat format = ReadLocaleFormat();
        const std::string name = std::string(c[0] ? c[0] : "-") + " " + (c[1] ? c[1] : "-") + " " +
                                 (c[2] ? c[2] : "-") + " " + (c[3] ? c[3] : "-");
        EXPECT_EQ(format.DecimalSeparator, expected.DecimalSeparator) << name;
        EXPECT_EQ(format.ThousandSeparator, expected.ThousandSeparator) << name;
    }
    if (comma) {
        ::setenv("LOCPATH", dir.Path().c_str(), 1);
        ::setenv("LANG", "C", 1);
        ::setenv("LC_ALL", "xx_COMMA.UTF-8", 1);
        EXPECT_EQ(ReadLocaleFormat().DecimalSeparator, ',');   // the made locale is read
    }
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i])
            ::setenv(variables[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(variables[i]);
    }
}

}   // namespace
