// SPDX-License-Identifier: GPL-3.0-or-later
// Faults and bad input on the command line: memory exhaustion, exports over their own input or
// losing data, refusals that must say why, unwritable standard output, names that are no
// files, and the desktop program started without a display. Most cases run the program itself
// in a child process, so that a limit or an abort cannot touch the test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandGuard.h"
#include "app/CommandLine.h"
#include "sheet/Sheet.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

const std::string Header =
    "#Version:B\r\n#Factor1:2:A:a1:a2:b\r\n#Factor2:0:B:b\r\n#Factor3:0:C:b\r\n#UNUSEDv:2\r\n";

struct TRun {
    int Status = -1;   // exit status; -1 when the program ended by a signal
    int Signal = 0;
    std::string Out, Err;
};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs the program through the shell; prefix goes before it (a ulimit, env settings), and
// stdout may be sent elsewhere (/dev/full).
TRun RunProgram(const TTempFolder& dir, const std::string& prefix,
                const std::vector<std::string>& args, const std::string& stdoutTo = "") {
    std::string command = prefix + " " + Quoted(VARIDEX_BINARY);
    for (const std::string& arg : args) command += " " + Quoted(arg);
    const std::string out = stdoutTo.empty() ? dir.File("stdout") : stdoutTo;
    command += " >" + Quoted(out) + " 2>" + Quoted(dir.File("stderr")) + " </dev/null";
    // The shell reports a signal as 128 + its number; exec keeps the program's own status.
    const int raw = std::system(("exec 2>/dev/null; " + command).c_str());
    TRun run;
    if (WIFEXITED(raw)) {
        run.Status = WEXITSTATUS(raw);
        if (run.Status > 128) {
            run.Signal = run.Status - 128;
            run.Status = -1;
        }
    }
    if (stdoutTo.empty()) run.Out = ReadBytes(dir.File("stdout"));
    run.Err = ReadBytes(dir.File("stderr"));
    return run;
}

int LineCount(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

class CommandFault : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(VARIDEX_BINARY)) GTEST_SKIP() << "no " << VARIDEX_BINARY;
    }
    TTempFolder dir;
};

// Two conditions of many rows open within a small address space, but the analysis copies
// them several times: under a range of limits every run ends with a status and at most one
// message, never with an abort; somewhere in the range the analysis itself runs out.
TEST_F(CommandFault, OutOfMemoryEndsEveryCommandWithOneMessage) {
    std::string text = Header;
    for (int i = 0; i < 300'000; ++i)
        text += std::to_string(i % 97) + "." + std::to_string(i % 13) + "\t" +
                std::to_string(i % 89) + "\r\n";
    const std::string file = dir.File("rows.vrz");
    WriteBytes(file, text);
    // A sanitizer build reserves its shadow memory up front and cannot start under a limit.
    const TRun roomy = RunProgram(dir, "ulimit -v 400000;", {"--report", file});
    if (roomy.Status != 0) GTEST_SKIP() << "cannot run in 400 MB of address space: " << roomy.Err;
    bool analysisRanOut = false;
    struct TCase {
        std::vector<std::string> Args;
        int Step;   // KB between the limits tried
    } cases[] = {
        {{"--report", file}, 4'000},
        {{"--report", file, "--format", "json"}, 12'000},
        {{"--export", dir.File("out.csv"), file}, 12'000},
        // The graph's analysis runs out in a window of a few MB just above what its read of
        // the file into the sheet needs.
        {{"--graph", dir.File("out.png"), file}, 2'000},
    };
    for (const TCase& c : cases) {
        const std::vector<std::string>& args = c.Args;
        for (int limit = 64'000; limit <= 140'000; limit += c.Step) {
            const TRun run = RunProgram(dir, "ulimit -v " + std::to_string(limit) + ";", args);
            // Below some limit the system cannot even load the program's libraries.
            if (run.Status == 127 &&
                run.Err.find("error while loading shared libraries") != std::string::npos)
                continue;
            EXPECT_EQ(run.Signal, 0) << args[0] << " at " << limit << " KB: " << run.Err;
            EXPECT_TRUE(run.Status == 0 || run.Status == 2)
                << args[0] << " at " << limit << " KB: " << run.Status << " " << run.Err;
            if (run.Status == 2) {
                EXPECT_EQ(LineCount(run.Err), 1) << args[0] << " at " << limit << ": " << run.Err;
                if (run.Err == std::string(OutOfMemoryMessage) + "\n") analysisRanOut = true;
            }
        }
    }
    EXPECT_TRUE(analysisRanOut) << "no limit stopped the analysis itself";
}

// A file given as both input and output is refused whatever name leads to it, and stays as it
// was; the same file under another extension's name is a different file.
TEST_F(CommandFault, ExportOverItsOwnInputIsRefused) {
    const std::string original = Header + "1.5e3\t2\t7\r\n3\t4\t9\r\n";
    const std::string file = dir.File("data.vrz");
    WriteBytes(file, original);
    std::filesystem::create_symlink(file, dir.File("soft.vrz"));
    std::filesystem::create_hard_link(file, dir.File("hard.vrz"));
    const std::string csv = dir.File("names.csv");
    const std::string csvText = "name,\"quoted, field\"\r\nanna,1.5\r\n";
    WriteBytes(csv, csvText);
    struct TCase {
        std::string Out, In;
    } cases[] = {{file, file},
                 {dir.File("soft.vrz"), file},
                 {file, dir.File("hard.vrz")},
                 {dir.Path() + "/./data.vrz", file},
                 {csv, csv}};
    for (const TCase& c : cases) {
        const TRun run = RunProgram(dir, "", {"--export", c.Out, c.In});
        EXPECT_EQ(run.Status, 2) << c.Out;
        EXPECT_EQ(run.Err, "varidex: the output file " + c.Out + " is the data file " + c.In +
                               " itself; nothing was written. Export to another file.\n");
    }
    EXPECT_EQ(ReadBytes(file), original);
    EXPECT_EQ(ReadBytes(csv), csvText);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("soft.vrz")));
}

// An export that drops what the file held says so on standard error; a clean one says nothing.
TEST_F(CommandFault, ExportWarnsAboutWhatItDrops) {
    const std::string lossy = dir.File("lossy.vrz");
    // Three fields where the design has two conditions, and "1.5e3" reads as "1.5" and "3".
    WriteBytes(lossy, Header + "1.5e3\t2\r\n3\t4\t9\r\n5\t6\r\n12345\r\n");
    TRun run = RunProgram(dir, "", {"--export", dir.File("out.vrz"), lossy});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err,
              "varidex: warning: 2 cells of " + lossy +
                  " lie in data columns beyond its design's conditions and are not in " +
                  dir.File("out.vrz") +
                  ".\n"
                  "varidex: warning: 1 line of " +
                  lossy +
                  " hold values without a separator; they are no data rows and are not in " +
                  dir.File("out.vrz") +
                  ".\n"
                  "varidex: warning: " +
                  lossy +
                  " holds 1 character other than numbers and separators (letters, quotes, "
                  "exponents); they were read as separators and are not in " +
                  dir.File("out.vrz") + ".\n");
    EXPECT_EQ(ReadBytes(dir.File("out.vrz")), Header + "1.5\t3\r\n3\t4\r\n5\t6\r\n");

    const std::string names = dir.File("names.csv");
    WriteBytes(names, "\"x\",\"y\"\r\n1,2\r\n");
    run = RunProgram(dir, "", {"--export", dir.File("out.txt"), names});
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Err.find("holds 6 characters other than numbers and separators"),
              std::string::npos)
        << run.Err;

    const std::string clean = dir.File("clean.vrz");
    WriteBytes(clean, Header + "1\t2\r\n3\t\r\n");
    run = RunProgram(dir, "", {"--export", dir.File("clean.csv"), clean});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");

    // Level names a native file cannot keep are saved changed, and the export says how.
    const std::string times = dir.File("times.csv");
    WriteBytes(times,
               "id,time,y\r\ns1,8:00,1\r\ns1,9:00,2\r\ns2,8:00,3\r\ns2,9:00,5\r\n"
               "s3,8:00,2\r\ns3,9:00,2\r\n");
    run = RunProgram(dir, "",
                     {"--export", dir.File("times.vrz"), times, "--value=y", "--subject=id",
                      "--within=time"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err,
              "varidex: A .vrz file cannot keep ':' or line breaks in factor and level names; "
              "saved \"8:00\" as \"8;00\", \"9:00\" as \"9;00\".\n");
    EXPECT_NE(ReadBytes(dir.File("times.vrz")).find(":time:8;00:9;00:w"), std::string::npos);
}

// Refusals that used to end with a status and no word.
TEST_F(CommandFault, EveryRefusalSaysWhy) {
    const std::string oneRow = dir.File("one.vrz");
    WriteBytes(oneRow, Header + "1\t2\r\n");
    const std::string digits = dir.File("digits.vrz");
    WriteBytes(digits, Header + std::string(2'000'000, '7') + "\r\n");
    const std::string tabs = dir.File("tabs.vrz");
    WriteBytes(tabs, Header + std::string(19'999'999, '\t'));
    std::filesystem::create_directory(dir.File("folder.vrz"));
    ASSERT_EQ(::mkfifo(dir.File("fifo.vrz").c_str(), 0600), 0);
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        std::string Err;
    } cases[] = {
        {{"--report", oneRow},
         1,
         "Unable to perform ANOVA - the data has 1 data row and 2 data columns; at least 2 of "
         "each are needed.\n"},
        {{"--graph", dir.File("g.png"), oneRow},
         1,
         "Unable to perform ANOVA - the data has 1 data row and 2 data columns; at least 2 of "
         "each are needed.\n"},
        {{"--report", digits},
         1,
         "Unable to perform ANOVA - the data has 0 data rows and 2 data columns; at least 2 of "
         "each are needed. A line of a data file is a data row only when a separator (a tab, a "
         "comma, a blank) stands between its values.\n"},
        {{"--report", tabs},
         2,
         "Unable to open the file " + tabs +
             ": its 1 data lines of up to 20000000 fields are "
             "more than the sheet can hold (at most 20000000 cells, and at most 30000012 with the "
             "header rows and the label column; these lines need 100000005).\n"},
        {{"--report", dir.File("folder.vrz")},
         2,
         "Unable to open the file " + dir.File("folder.vrz") +
             ": it is a folder, not a data "
             "file.\n"},
        {{"--export", dir.File("x.csv"), dir.File("fifo.vrz")},
         2,
         "Unable to open the file " + dir.File("fifo.vrz") +
             ": it is a named pipe (FIFO), not "
             "a data file.\n"},
        {{"--graph", dir.Path() + "/", oneRow},
         2,
         "varidex: the output image " + dir.Path() + "/ has no file name\n"},
        {{"--graph", dir.File(".png"), oneRow},
         2,
         "varidex: the output image " + dir.File(".png") + " has no file name\n"},
    };
    for (const TCase& c : cases) {
        const TRun run = RunProgram(dir, "", c.Args);
        EXPECT_EQ(run.Status, c.Status) << c.Args[0] << " " << c.Args.back() << ": " << run.Err;
        // Every message of a command starts with the program's name.
        const std::string err = c.Err.rfind("varidex: ", 0) == 0 ? c.Err : "varidex: " + c.Err;
        EXPECT_EQ(run.Err.substr(0, err.size()), err) << c.Args.back();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("g.png")));
}

// The graph of a refused transform is drawn from the untransformed data: written, but the run
// did not do what was asked, as for --report.
TEST_F(CommandFault, GraphWithARefusedTransformExitsWithOne) {
    const std::string negative = dir.File("negative.vrz");
    WriteBytes(negative, Header + "-1\t2\r\n3\t5\r\n4\t4\r\n");
    TRun run =
        RunProgram(dir, "", {"--graph", dir.File("log.png"), negative, "--transform", "log"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "varidex: No transform applied: some negative values.\n");
    EXPECT_TRUE(std::filesystem::exists(dir.File("log.png")));
    run = RunProgram(dir, "", {"--graph", dir.File("plain.png"), negative});
    EXPECT_EQ(run.Status, 0) << run.Err;
}

TEST_F(CommandFault, OutputThatCannotBeWrittenFails) {
    for (const char* option : {"--version", "--help"}) {
        const TRun run = RunProgram(dir, "", {option}, "/dev/full");
        EXPECT_EQ(run.Status, 2) << option;
        EXPECT_EQ(run.Err, "varidex: the output could not be written\n") << option;
    }
    const TRun report =
        RunProgram(dir, "", {"--report", std::string(VARIDEX_TEST_DATA) + "/results/between.vrz"},
                   "/dev/full");
    EXPECT_EQ(report.Status, 2);
    EXPECT_EQ(report.Err, "varidex: the report could not be written\n");
}

// Without any display Qt would abort the desktop program; it says so and points the way.
TEST_F(CommandFault, DesktopProgramWithoutADisplaySaysSo) {
    const std::string unset = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
    for (const std::string& prefix : {unset, unset + " DISPLAY=:87", unset + " QT_QPA_PLATFORM=xcb",
                                      unset + " QT_QPA_PLATFORM=wayland"}) {
        const TRun run = RunProgram(dir, prefix, {});
        EXPECT_EQ(run.Status, 2) << prefix << ": " << run.Err;
        EXPECT_NE(run.Err.find(NoDisplayMessage), std::string::npos) << prefix << ": " << run.Err;
    }
}

TEST(DisplayAvailable, FollowsQtsChoiceOfPlatform) {
    struct TCase {
        const char* Platform;
        const char* Display;
        const char* Wayland;
        bool Available;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},
        {nullptr, "", "", false},
        {nullptr, ":0", nullptr, true},
        {nullptr, nullptr, "wayland-0", true},
        {"xcb", nullptr, "wayland-0", false},
        {"xcb", ":1", nullptr, true},
        {"wayland", ":1", nullptr, false},
        {"wayland-egl", nullptr, "w", true},
        {"wayland;xcb", ":1", nullptr, true},
        {"offscreen", nullptr, nullptr, true},
        {"vnc:size=800x600", nullptr, nullptr, true},
        {"", ":0", nullptr, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DisplayAvailable(c.Platform, c.Display, c.Wayland), c.Available)
            << (c.Platform ? c.Platform : "(unset)") << " " << (c.Display ? c.Display : "-");
}

TEST(RunGuarded, TurnsExceptionsIntoOneMessageAndStatusTwo) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGuarded([]() -> TExitStatus { throw std::bad_alloc(); }), TExitStatus::Failed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(OutOfMemoryMessage) + "\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGuarded([]() -> TExitStatus { throw std::length_error("too long"); }),
              TExitStatus::Failed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "The command was stopped: too long\n");
    EXPECT_EQ(RunGuarded([] { return TExitStatus::AnalysisFailed; }), TExitStatus::AnalysisFailed);
}

}   // namespace
